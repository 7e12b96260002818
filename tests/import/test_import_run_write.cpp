// The import run's write of one row on holders a test fills, as the linked
// records of a row would leave them: a found record written back and
// stamped, nothing for a table without a usable record, and a record the
// row created deleted again under the do-not-store mark, its added count
// taken back.
#include "ImportRunSupport.h"

#include "import/ImportRun.h"

namespace {

using namespace importtest;

class ImportRunWrite : public ImportRunFixture {
protected:
  // The row's record of a table, read and put in edit mode.
  RecordSetPtr editable(const QString& sql) {
    RecordSetPtr record = db->SQLSelect(sql);
    EXPECT_NE(record, nullptr) << sql.toStdString();
    if (record) {
      EXPECT_TRUE(record->Edit()) << db->ErrorMessage().toStdString();
    }
    return record;
  }
};

TEST_P(ImportRunWrite, EachLinkedTableFollowsItsOwnOutcome) {
  WindowImportTabuledText& w = prepare(q("ticket"), 2, {}, {});
  w.tablesInvolved = {q("TICKET"), q("sale"), q("Music Genre"), q("album")};
  for (const QString& table : w.tablesInvolved) w.tablesStats.insert(table, q("0,0,0,0,0"));
  w.linkedTablesRS.assign(4, nullptr);
  w.linkedTablesRSDoNotStore = {false, false, true, false};

  ImportRun run(w);
  run.linkedOutcomes = {ImportRun::LinkedOutcome::None, ImportRun::LinkedOutcome::Modified,
                        ImportRun::LinkedOutcome::Created, ImportRun::LinkedOutcome::None};
  // A found sale, changed by the row.
  w.linkedTablesRS[1] = editable(q("select * from sale where saleid = 1"));
  w.linkedTablesRS[1]->Field(q("note")).StringValue(q("changed by the row"));
  // A genre the row created (and counted), then marked not to be stored.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO \"Music Genre\" (genreid, \"Name; Label\") VALUES (3, 'Blues')")));
  w.NewRecordForTableStat(q("Music Genre"));
  w.linkedTablesRS[2] = editable(q("select * from \"Music Genre\" where genreid = 3"));
  // An album changed in memory whose lookup gave no usable record.
  w.linkedTablesRS[3] = editable(q("select * from album where albumid = 1"));
  w.linkedTablesRS[3]->Field(q("title")).StringValue(q("never written"));

  EXPECT_TRUE(run.writeRow());

  EXPECT_EQ(scratch.count(q("sale"), q("saleid = 1 AND note = 'changed by the row'")), 1);
  EXPECT_EQ(scratch.count(q("sale"), q("saleid = 1 AND _modificationdate IS NOT NULL")), 1);
  EXPECT_EQ(scratch.count(q("\"Music Genre\""), q("genreid = 3")), 0);
  EXPECT_EQ(scratch.count(q("album"), q("title = 'never written'")), 0);
  EXPECT_EQ(w.tablesStats.value(q("TICKET")), q("0,0,0,0,0"));  // the destination: no linked count
  EXPECT_EQ(w.tablesStats.value(q("sale")), q("0,0,0,1,0"));
  EXPECT_EQ(w.tablesStats.value(q("Music Genre")), q("0,0,0,1,0"));
  EXPECT_EQ(w.tablesStats.value(q("album")), q("0,0,0,0,0"));
  EXPECT_TRUE(shown().isEmpty());
}

TEST_P(ImportRunWrite, AFoundRecordUnderTheMarkStaysAsItWas) {
  WindowImportTabuledText& w = prepare(q("ticket"), 2, {}, {});
  w.tablesInvolved = {q("ticket"), q("Music Genre")};
  for (const QString& table : w.tablesInvolved) w.tablesStats.insert(table, q("0,0,0,0,0"));
  w.linkedTablesRS = {nullptr, editable(q("select * from \"Music Genre\" where genreid = 1"))};
  w.linkedTablesRSDoNotStore = {false, true};
  w.linkedTablesRS[1]->Field(q("Name; Label")).StringValue(q("Free Jazz"));
  ImportRun run(w);
  run.linkedOutcomes = {ImportRun::LinkedOutcome::None, ImportRun::LinkedOutcome::Modified};
  EXPECT_TRUE(run.writeRow());
  EXPECT_EQ(scratch.count(q("\"Music Genre\""), q("genreid = 1 AND \"Name; Label\" = 'Jazz'")), 1);
  EXPECT_EQ(w.tablesStats.value(q("Music Genre")), q("0,0,0,1,0"));
}

// A write refused for what the row holds (here the unique default again)
// is kept for the report, neither shown nor counted; a failure of the
// database itself (the table gone) is shown and ends the run.
TEST_P(ImportRunWrite, ARefusedWriteIsNeverCountedAndShownOnlyWhenTheRowIsNotTheCause) {
  WindowImportTabuledText& w = prepare(q("ticket"), 2, {}, {});
  w.tablesInvolved = {q("ticket")};
  w.tablesStats.insert(q("ticket"), q("0,0,0,0,0"));
  ImportRun run(w);
  run.linkedOutcomes = {ImportRun::LinkedOutcome::None};
  run.createDestinationRecord = true;
  run.destinationDR = std::make_shared<DatabaseRecord>();
  EXPECT_TRUE(run.writeRow());
  EXPECT_FALSE(run.rowRefusal());
  run.destinationDR = std::make_shared<DatabaseRecord>();
  EXPECT_FALSE(run.writeRow());
  ASSERT_TRUE(run.rowRefusal());
  EXPECT_FALSE(run.rowRefusal()->reason.isEmpty());
  EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
  EXPECT_EQ(w.tablesStats.value(q("ticket")), q("1,0,0,0,0"));
  // A creating row whose primary key was refused inserts and counts nothing.
  run.badPrimaryKey = true;
  run.destinationDR = std::make_shared<DatabaseRecord>();
  EXPECT_TRUE(run.writeRow());
  EXPECT_EQ(scratch.count(q("ticket")), 1);

  ASSERT_TRUE(scratch.exec(q("DROP TABLE ticket")));
  run.badPrimaryKey = false;
  run.destinationDR = std::make_shared<DatabaseRecord>();
  EXPECT_FALSE(run.writeRow());
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown()[0].startsWith(q("Database Error: "))) << shown()[0].toStdString();
  EXPECT_EQ(w.tablesStats.value(q("ticket")), q("1,0,0,0,0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportRunWrite, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
