// Values from outside written through the record functions: each is
// stored exactly or refused with a message, never stored as something
// else, whether it is bound at once or queued as a literal of a grouped
// batch, and a refused value never takes queued rows or a canary table
// with it.
#include "test_records_fixture.h"

#include <optional>

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

const QString kNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

class RecordValues : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    DatabaseRecord canary;
    canary.Column(QStringLiteral("label"), QStringLiteral("canary"));
    ASSERT_GT(db->InsertRecord(QStringLiteral("plain"), canary), 0);
  }
  void expectCanaryWhole() {
    EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='canary'")), 1) << "the canary row is gone";
  }
  QString artistText(qint64 id, const QString& column) {
    RecordSetPtr row = scratch.query(QStringLiteral("select ") + column + QStringLiteral(" from artist where id_artist=") +
                                     QString::number(id));
    return row && row->RecordCount() == 1 ? row->IdxField(1).StringValue() : QStringLiteral("<no row>");
  }
};

TEST_P(RecordValues, ANulCharacterIsStoredWholeOrRefused) {
  const QByteArray bytes("p\0q", 3);
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), kNul);
  record.BlobColumn(QStringLiteral("picture"), bytes);
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  if (isPostgres()) {
    EXPECT_EQ(id, -1);
    EXPECT_EQ(db->ErrorCode(), Database::kBadParameter);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().contains(QStringLiteral("NUL"))) << alerts().first().toStdString();
    EXPECT_EQ(scratch.count(QStringLiteral("artist")), 0);
  } else {
    ASSERT_GT(id, 0);
    EXPECT_EQ(artistText(id, QStringLiteral("name")), kNul);
  }

  // The bytes of a binary column keep their NUL on every engine, through
  // the insert and through the copy of a duplicate.
  DatabaseRecord plain;
  plain.Column(QStringLiteral("name"), QStringLiteral("before"));
  plain.BlobColumn(QStringLiteral("picture"), bytes);
  const qint64 other = db->InsertRecord(QStringLiteral("artist"), plain);
  ASSERT_GT(other, 0) << db->ErrorMessage().toStdString();
  const qint64 copy = db->DuplicateOneRecord(QStringLiteral("artist"), other);
  ASSERT_GT(copy, 0) << db->ErrorMessage().toStdString();
  for (qint64 row : {other, copy}) {
    RecordSetPtr set = scratch.query(QStringLiteral("select picture from artist where id_artist=") + QString::number(row));
    ASSERT_TRUE(set && set->RecordCount() == 1);
    EXPECT_EQ(set->IdxField(1).NativeValue(), bytes);
  }

  // An update is refused the same way and changes nothing.
  DatabaseRecord update;
  update.Column(QStringLiteral("name"), kNul);
  db->UpdateRecord(QStringLiteral("artist"), update, other);
  EXPECT_EQ(artistText(other, QStringLiteral("name")), isPostgres() ? QStringLiteral("before") : kNul);
  expectCanaryWhole();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordValues, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
