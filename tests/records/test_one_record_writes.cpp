// A write meant for one record changes one row or nothing, on SQLite,
// PostgreSQL and MariaDB: the records layer's update and delete of one
// record, on a table whose key the schema model still believes in after
// another program dropped it and stored a second row under the same id.
// The write that would reach both rows is undone and said in words, once;
// a write that finds no row is said too; the caller's own transaction keeps
// what it did before the refused write.
#include "db/ReadOnlyTables.h"
#include "support/Doubles.h"
#include "support/EngineScratch.h"

#include "db/QRXDatabase.h"
#include "db/RecordNames.h"
#include "db/engine/DatabaseRecord.h"
#include "records/QRXDatabaseModule.h"

#include <gtest/gtest.h>

using qrxtest::AnyEngine;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList schema(AnyEngine engine) {
  const QString text = engine == AnyEngine::MariaDB ? q("varchar(40)") : q("text");
  return {q(R"(CREATE TABLE member (
  id INTEGER PRIMARY KEY,
  name %1
))")
              .arg(text),
          q("INSERT INTO member (id, name) VALUES (1, 'ann'), (2, 'bob')")};
}

// What another program does behind the model's back: the key goes, and a
// second row takes id 1.
QStringList dropKeyAndTwin(AnyEngine engine) {
  QStringList statements;
  switch (engine) {
    case AnyEngine::SQLite:
      statements = {q("CREATE TABLE member_copy (id INTEGER, name TEXT)"),
                    q("INSERT INTO member_copy SELECT id, name FROM member"), q("DROP TABLE member"),
                    q("ALTER TABLE member_copy RENAME TO member")};
      break;
    case AnyEngine::PostgreSQL: statements = {q("ALTER TABLE member DROP CONSTRAINT member_pkey")}; break;
    case AnyEngine::MariaDB: statements = {q("ALTER TABLE member DROP PRIMARY KEY")}; break;
  }
  return statements << q("INSERT INTO member (id, name) VALUES (1, 'twin')");
}

void forgetDatabases() {
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases)
    if (database) database->Close();
  QRXDatabaseModule::theQrxDatabases.clear();
}

class OneRecordWrites : public testing::TestWithParam<AnyEngine> {
protected:
  void SetUp() override {
    forgetDatabases();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    db = scratch.database();
    // The model names members by id, as the table was when it was read.
    ASSERT_EQ(db->RecordNamesOf(q("member")).kind(), RecordNames::Kind::Key);
    for (const QString& sql : dropKeyAndTwin(GetParam()))
      ASSERT_TRUE(db->mDatabase->SQLExecute(sql)) << sql.toStdString() << ": " << db->ErrorMessage().toStdString();
  }
  void TearDown() override { forgetDatabases(); }

  QStringList names() { return qrxtest::firstColumnTexts(*db, q("select name from member order by id, name")); }
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
  static DatabaseRecord named(const char* name) {
    DatabaseRecord record;
    record.Column(q("name"), q(name));
    return record;
  }

  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
};

TEST_P(OneRecordWrites, AWriteThatWouldReachSeveralRowsOrNoneIsUndoneAndSaidInWords) {
  const QString several = ReadOnlyTables::kWriteReachesSeveralRecords().replace(q("[1]"), q("2"));
  const QString gone = ReadOnlyTables::kRecordToWriteIsGone();
  const QStringList before = {q("ann"), q("twin"), q("bob")};
  struct Case {
    const char* name;
    std::function<void(QRXDatabase&)> write;
    QString said;
    QStringList after;
  };
  const Case cases[] = {
      {"an update of id 1", [](QRXDatabase& d) { d.UpdateRecord(q("member"), named("changed"), 1); }, several, before},
      {"a delete of id 1", [](QRXDatabase& d) { d.DeleteRecord(q("member"), 1); }, several, before},
      {"an update of an id no row holds", [](QRXDatabase& d) { d.UpdateRecord(q("member"), named("x"), 7); }, gone,
       before},
      {"a delete of an id no row holds", [](QRXDatabase& d) { d.DeleteRecord(q("member"), 7); }, gone, before},
      {"an update of id 2, which one row holds",
       [](QRXDatabase& d) { d.UpdateRecord(q("member"), named("bea"), 2); },
       QString(),
       {q("ann"), q("twin"), q("bea")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::installFreshDoubles();
    c.write(*db);
    EXPECT_EQ(db->ErrorCode(), c.said.isEmpty() ? 0 : ReadOnlyTables::kNotOneRecord);
    EXPECT_EQ(names(), c.after);
    EXPECT_EQ(alerts(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    EXPECT_FALSE(db->InTransaction());
  }
}

TEST_P(OneRecordWrites, TheCallersTransactionKeepsWhatItDidBeforeTheRefusedWrite) {
  db->BeginTransaction();
  {
    QRXDatabase::SilentErrors quiet(*db);
    db->UpdateRecord(q("member"), named("bea"), 2);
    EXPECT_EQ(db->ErrorCode(), 0);
    db->UpdateRecord(q("member"), named("changed"), 1);
    EXPECT_EQ(db->ErrorCode(), ReadOnlyTables::kNotOneRecord);
  }
  EXPECT_TRUE(db->InTransaction());
  db->Commit();
  EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
  EXPECT_EQ(names(), QStringList({q("ann"), q("twin"), q("bea")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, OneRecordWrites,
                         testing::Values(AnyEngine::SQLite, AnyEngine::PostgreSQL, AnyEngine::MariaDB),
                         qrxtest::anyEngineName);

}  // namespace
