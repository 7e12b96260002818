// Lists of tables without a primary key, on SQLite and PostgreSQL. A table
// whose ids repeat (on SQLite with every name of the rowid taken by a
// column) opens read only with one notice: no cell, page, add or delete
// writes to it. A table with a column kept unique and filled is edited
// through that column, one row at a time. And when that column stops being
// unique behind the list's back, a cell written by it would reach two rows:
// the write is undone and said in words.
#include "CellEditingSupport.h"
#include "db/ReadOnlyTables.h"

using namespace listtest;

namespace {

// Every name SQLite could read a rowid by is a column, so only what the
// columns guarantee can name a row, on both engines alike.
const char* kShelf = R"(
CREATE TABLE shelf (
  rowid INTEGER,
  _rowid_ INTEGER,
  oid INTEGER,
  id INTEGER,
  label VARCHAR(20)
))";
const char* kRack = R"(
CREATE TABLE rack (
  rowid INTEGER,
  _rowid_ INTEGER,
  oid INTEGER,
  id INTEGER,
  code VARCHAR(8) NOT NULL UNIQUE,
  label VARCHAR(20)
))";

class KeylessList : public CellListFixture {
protected:
  void SetUp() override {
    CellListFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {kShelf, kRack, "INSERT INTO shelf (id, label) VALUES (1, 'a'), (1, 'b'), (2, 'c')",
                            "INSERT INTO rack (id, code, label) VALUES (1, 'r1', 'a'), (1, 'r2', 'b'), (2, 'r3', 'c')"})
      ASSERT_TRUE(scratch.exec(q(sql))) << sql;
    db->Refresh(true);
  }
  CCQRXList& open(const char* table) {
    CCQRXList& l = makeList(q(table), q("%1.id,%1.label").arg(q(table)), q("%1.label asc").arg(q(table)),
                            [](CCQRXList& c) { c.mEditableColumns = q("T,T"); });
    return drawn(l);
  }
  void edit(qint64 row, qint64 column, const QString& text) {
    grid().setCell(row, column, text);
    list->inListbox_CellAction(grid(), row, column);
  }
  QStringList labels(const char* table) {
    QStringList texts;
    const RecordSetPtr rows = scratch.query(q("select label from %1 order by label").arg(q(table)));
    for (; rows && !rows->IsEOF(); rows->MoveNext()) texts << rows->IdxField(1).StringValue();
    return texts;
  }
};

TEST_P(KeylessList, ATableWhoseIdsRepeatOpensReadOnlyWithOneNoticeAndWritesNothing) {
  CCQRXList& l = open("shelf");
  EXPECT_EQ(alerts(), QStringList({RecordNames::kNoKeyNamesOneRow() + q("\nshelf")}));
  EXPECT_TRUE(l.mPrimaryKeyFieldForTable.isEmpty());
  EXPECT_EQ(column(1), QStringList({q("a"), q("b"), q("c")}));

  // The second row's label typed over, a double click, the add and the
  // delete commands: nothing is written and no page opens.
  edit(1, 1, q("typed"));
  l.inListbox_DoubleClick(grid(), 1);
  l.DoAddRecord();
  l.mSelectedRowIDs->AddElement(1);
  l.DeleteSelectedRecords();
  l.DeleteRecord(l.mListDatabaseIndex, q("shelf"), 1);
  EXPECT_EQ(labels("shelf"), QStringList({q("a"), q("b"), q("c")}));
  EXPECT_TRUE(cells.opened.isEmpty()) << cells.opened.join(q(" | ")).toStdString();
}

TEST_P(KeylessList, ATableWithAUniqueFilledColumnIsEditedThroughItOneRowAtATime) {
  CCQRXList& l = open("rack");
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  ASSERT_EQ(column(1), QStringList({q("a"), q("b"), q("c")}));
  // Rows 0 and 1 share id 1: only the row edited changes.
  edit(1, 1, q("bb"));
  EXPECT_EQ(labels("rack"), QStringList({q("a"), q("bb"), q("c")}));
  l.DeleteRecord(l.mListDatabaseIndex, q("rack"), rowTag(0));
  EXPECT_EQ(labels("rack"), QStringList({q("bb"), q("c")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(KeylessList, ACellWriteThatWouldReachTwoRowsIsUndoneAndSaidInWords) {
  open("rack");
  // Another program lets code r2 be held twice.
  const QStringList loosen =
      isPostgres() ? QStringList{q("ALTER TABLE rack DROP CONSTRAINT rack_code_key")}
                   : QStringList{q("CREATE TABLE rack_copy (rowid INTEGER, _rowid_ INTEGER, oid INTEGER, id INTEGER, "
                                   "code VARCHAR(8), label VARCHAR(20))"),
                                 q("INSERT INTO rack_copy SELECT * FROM rack"), q("DROP TABLE rack"),
                                 q("ALTER TABLE rack_copy RENAME TO rack")};
  for (const QString& sql : loosen) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
  ASSERT_TRUE(scratch.exec(q("INSERT INTO rack (id, code, label) VALUES (3, 'r2', 'twin')")));

  edit(1, 1, q("typed"));
  EXPECT_EQ(labels("rack"), QStringList({q("a"), q("b"), q("c"), q("twin")}));
  EXPECT_EQ(alerts(), QStringList({ReadOnlyTables::kWriteReachesSeveralRecords().replace(q("[1]"), q("2"))}));
  EXPECT_FALSE(db->InTransaction());
}

// A view opens editable only where the server lets it be written and one
// of its columns names one row of the table under it: a view of one table
// passing the unique code on (renamed) is edited through it; a join, which
// the server cannot update, opens read only with its notice.
TEST_P(KeylessList, AViewIsEditableOnlyWhereTheServerSaysAndARowIsNamed) {
  if (!isPostgres()) GTEST_SKIP() << "an SQLite view has no rows the framework can write";
  ASSERT_TRUE(scratch.exec(q("CREATE VIEW rack_tags AS SELECT code AS tag, label, id FROM rack")));
  ASSERT_TRUE(scratch.exec(
      q("CREATE VIEW shelf_racks AS SELECT s.label, r.code AS id FROM shelf s JOIN rack r ON r.id = s.id")));
  db->Refresh(true);

  CCQRXList& tags = open("rack_tags");
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  ASSERT_EQ(column(1), QStringList({q("a"), q("b"), q("c")}));
  edit(1, 1, q("bb"));
  EXPECT_EQ(labels("rack"), QStringList({q("a"), q("bb"), q("c")}));
  EXPECT_TRUE(tags.mCanEditRecord);

  delete list;
  list = nullptr;
  CCQRXList& joined = open("shelf_racks");
  EXPECT_EQ(alerts(), QStringList({ReadOnlyTables::kViewNotWritable() + q("\nshelf_racks")}));
  EXPECT_FALSE(joined.mCanEditRecord || joined.mCanAddRecord || joined.mCanDeleteRecord);
  edit(0, 1, q("typed"));
  EXPECT_EQ(labels("shelf"), QStringList({q("a"), q("b"), q("c")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, KeylessList, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
