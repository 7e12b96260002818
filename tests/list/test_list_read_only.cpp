// Editing a record list on a database that cannot be written: an SQLite
// file made unchangeable, opened again for reading, and a PostgreSQL
// database whose sessions may only read (its transactions read-only by
// default, as on a standby), connected again, which the connection finds
// out. A cell edit and a delete, of one record or of several, are each
// refused once in the read-only words, never as the engine's code, and
// nothing changes.
#include "CellEditingSupport.h"

#include "support/ImmutableFiles.h"

#include <memory>

using namespace listtest;

namespace {

class ReadOnlyList : public CellListFixture {
protected:
  // Makes the database read-only and connects again; false (with the
  // reason) when this machine cannot make it so.
  bool makeReadOnly(QString* why) {
    if (isPostgres()) {
      if (!scratch.exec(q("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(db->DatabaseName()))) {
        *why = q("the database could not be set read-only");
        return false;
      }
    } else {
      frozen = std::make_unique<qrxtest::ImmutableFlag>(scratch.path());
      if (!frozen->isSet()) {
        *why = frozen->refused();
        return false;
      }
    }
    db->Close();
    return db->Connect();
  }
  // The first line of the alert, and what follows it before the engine's
  // own text (or the program's, which no longer sends a write it knows
  // the server refuses).
  QString said() const {
    if (isPostgres())
      return QRXDatabase::kServerDatabaseCannotBeWritten().replace(q("[1]"), db->DatabaseName()) + u'\n' +
             QRXDatabase::kServerRefusesWrites() + u'\n';
    return QRXDatabase::ReadOnlyFileText(scratch.path()) + u'\n' + QRXDatabase::kFileIsReadOnly() + u'\n';
  }
  QString title(qint64 id) {
    const RecordSetPtr rows = scratch.query(q("select title from album where albumid=%1").arg(id));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<no row>");
  }

  std::unique_ptr<qrxtest::ImmutableFlag> frozen;
};

TEST_P(ReadOnlyList, ACellEditAndADeleteAreEachRefusedOnceInWords) {
  QString why;
  if (!makeReadOnly(&why)) GTEST_SKIP() << why.toStdString();
  // Known at connection, for a file as for a server session.
  EXPECT_TRUE(db->mDatabaseIsReadOnly);
  const QString first = title(1);
  const QString before = title(61);
  const qint64 albums = scratch.count(q("album"));
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"),
                          [](CCQRXList& l) { l.mEditableColumns = q("F,T"); });
  drawn(l);
  ASSERT_GT(grid().RowCount(), 0);
  ASSERT_EQ(rowTag(0), 1);

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"cell edit",
       [&] {
         grid().setCell(0, 1, q("Changed"));
         list->inListbox_CellAction(grid(), 0, 1);
       }},
      {"one record", [&] { list->DeleteRecord(1, q("album"), 61); }},
      {"several records",
       [&] {
         list->DeleteRecord(1, q("album"), std::vector<qint64>{62, 63});
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    qrxtest::doubles().dialogs->messages.clear();
    step.act();
    ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
    EXPECT_TRUE(alerts()[0].startsWith(said())) << alerts()[0].toStdString();
    EXPECT_FALSE(alerts()[0].contains(q("Database Error"))) << alerts()[0].toStdString();
    EXPECT_FALSE(alerts()[0].contains(q("25P02"))) << alerts()[0].toStdString();
  }
  endEditing();
  EXPECT_EQ(title(1), first);
  EXPECT_EQ(title(61), before);
  EXPECT_EQ(scratch.count(q("album")), albums);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadOnlyList, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
