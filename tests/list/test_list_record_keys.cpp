// A record list over tables whose records are named by their whole primary
// key, on SQLite and PostgreSQL: a key of two columns, a text key, and a
// key of a text and a date without a rowid (SQLite's WITHOUT ROWID, a
// time stamp with a zone on PostgreSQL). Every row shows under its own
// headings as its own record; each path that writes or deletes (delete,
// Set Value, an edited cell, find duplicates then merge, the page's
// selection) changes exactly the records chosen, read back through a
// connection of its own.
#include "ListEditingSupport.h"

using namespace listtest;

namespace {

class KeysOwner : public EditingOwner {
public:
  bool MergeRecordsPossible(CCQRXList&, const std::vector<qint64>&) override { return true; }
  void MergeRecord(CCQRXList&, qint64 merged, qint64 kept) override {
    events << q("MergeRecord %1 %2").arg(merged).arg(kept);
  }
  QString ReplacePermanentWhereClause(CCQRXList&, const QString&) override { return QString(); }
  std::optional<QStringList> FieldsForFindDuplicates(CCQRXList&) override { return QStringList{q("label")}; }
};

// One keyed table: how a list names it, its columns, and each stored row as
// "key values=label" in the key's order.
struct KeyedTable {
  const char* tableText;
  const char* columns;
  const char* sort;
  const char* storedRows;  // select of one text per row, in the list's order
};

class ListRecordKeys : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list = nullptr;
    const bool pg = isPostgres();
    const QStringList statements = {
        q(R"(CREATE TABLE twokey (
  a INTEGER NOT NULL REFERENCES artist (artistid),
  b INTEGER NOT NULL,
  label VARCHAR(40),
  PRIMARY KEY (a, b)
))"),
        q(R"(CREATE TABLE "code list" (
  "the code" VARCHAR(20) PRIMARY KEY,
  label VARCHAR(40)
))"),
        pg ? q(R"(CREATE TABLE pairs (
  k text NOT NULL,
  day timestamptz NOT NULL,
  label text,
  PRIMARY KEY (k, day)
))")
           : q(R"(CREATE TABLE pairs (
  k TEXT NOT NULL,
  day DATE NOT NULL,
  label,
  PRIMARY KEY (k, day)
) WITHOUT ROWID)"),
        q("INSERT INTO twokey (a, b, label) VALUES (1, 1, 'one one'), (1, 2, 'one two'), (2, 1, 'two one'), "
          "(2, 2, 'two two')"),
        q("INSERT INTO \"code list\" (\"the code\", label) VALUES ('A;1', 'first'), ('b''s, c', 'second'), "
          "('c', 'third'), ('d', 'fourth')"),
        q("INSERT INTO pairs (k, day, label) VALUES ('O''Neil, J', '2024-05-01', 'early'), "
          "('O''Neil, J', '2024-05-02', 'late'), ('x', '2024-05-01', 'x one'), ('x', '2024-05-02', 'x two')"),
    };
    for (const QString& sql : statements) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db->Refresh(true);
  }

  static std::vector<KeyedTable> tables() {
    return {{"twokey t", "t.a,t.b,t.label", "t.a asc,t.b asc", "select a||'/'||b||'='||label from twokey order by a,b"},
            {"\"code list\" c", "c.\"the code\",c.label", "c.\"the code\" asc",
             "select \"the code\"||'='||label from \"code list\" order by \"the code\""},
            {"pairs p", "p.k,p.label", "p.k asc,p.label asc", "select k||'='||label from pairs order by k,label"}};
  }

  // The table's list, drawn, its events forgotten.
  CCQRXList& listOf(const KeyedTable& t, const std::function<void(CCQRXList&)>& configure = {}) {
    delete list;
    list = nullptr;
    CCQRXList& l = makeList(q(t.tableText), q(t.columns), q(t.sort), configure);
    l.setListOwner(&keys);
    l.RedrawListbox(true, false);
    keys.events.clear();
    return l;
  }
  QStringList stored(const KeyedTable& t) {
    QStringList rows;
    const RecordSetPtr read = scratch.query(q(t.storedRows));
    for (; read && !read->IsEOF(); read->MoveNext()) rows << read->IdxField(1).StringValue();
    return rows;
  }
  void select(std::initializer_list<qint64> rows) {
    for (const qint64 row : rows) {
      list->mSelectedRowIDs->AddElement(rowTag(row));
      list->mSelectedOffsets->AddElement(row);
    }
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  KeysOwner keys;
};

TEST_P(ListRecordKeys, EachRowIsItsOwnRecordUnderItsOwnHeadings) {
  for (const KeyedTable& t : tables()) {
    SCOPED_TRACE(t.tableText);
    CCQRXList& l = listOf(t);
    ASSERT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(l.mActualRecordCount, 4);
    const QStringList rows = stored(t);
    QList<qint64> tags;
    for (qint64 row = 0; row < 4; ++row) {
      tags << rowTag(row);
      // The row's cells are its own record's, the last column its label.
      EXPECT_TRUE(rows[row].endsWith(q("=") + grid().Cell(row, grid().ColumnCount() - 1))) << rows[row].toStdString();
    }
    EXPECT_EQ(QSet<qint64>(tags.begin(), tags.end()).size(), 4);
    // The selection a page window is handed reads each record by its id.
    const QRXSelectionPtr pages = l.GetSelectionOfRowID();
    for (qint64 row = 0; row < 4; ++row) {
      ASSERT_FALSE(pages->MoveToRowID(tags[row]));
      EXPECT_EQ(pages->GetRecordValue(q("label")).toString(), grid().Cell(row, grid().ColumnCount() - 1));
    }
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

TEST_P(ListRecordKeys, DeleteSetValueAndAnEditedCellChangeExactlyTheirRecords) {
  PolicyStore store;
  store.set(1);  // deletes without asking
  for (const KeyedTable& t : tables()) {
    SCOPED_TRACE(t.tableText);
    QStringList expected = stored(t);
    // Only the label, the last column, is edited in place.
    const bool threeColumns = q(t.columns).count(u',') == 2;
    CCQRXList& l = listOf(t,
                          [threeColumns](CCQRXList& c) { c.mEditableColumns = threeColumns ? q("F,F,T") : q("F,T"); });
    const qint64 labelColumn = grid().ColumnCount() - 1;
    const auto relabel = [&expected](qint64 row, const QString& label) {
      expected[row] = expected[row].section(u'=', 0, 0) + u'=' + label;
    };

    select({1, 3});
    l.DeleteSelectedRecords();
    expected.removeAt(3);
    expected.removeAt(1);
    EXPECT_EQ(stored(t), expected);
    ASSERT_EQ(grid().RowCount(), 2);

    select({1});
    dialogs().messageAnswers = {2};  // "OK" of the question
    platform::MenuItem setValue;
    setValue.text = q("set");
    setValue.tag = q("SetValue,label,set");
    l.inListbox_ContextualMenuAction(grid(), setValue);
    relabel(1, q("set"));
    EXPECT_EQ(stored(t), expected);

    grid().setCell(0, labelColumn, q("edited"));
    l.inListbox_CellAction(grid(), 0, labelColumn);
    relabel(0, q("edited"));
    EXPECT_EQ(stored(t), expected);
  }
  // The one text shown is Set Value's question, once a table.
  const QString question = q("Set the 1 selected item(s) the value set for the field label ?");
  EXPECT_EQ(alerts(), QStringList(qsizetype(tables().size()), question));
}

TEST_P(ListRecordKeys, DuplicatesAreFoundAndMergedRecordByRecord) {
  const KeyedTable t = tables()[0];
  ASSERT_TRUE(scratch.exec(q("UPDATE twokey SET label='same' WHERE (a=1 AND b=1) OR (a=2 AND b=2)")));
  CCQRXList& l = listOf(t, [](CCQRXList& c) {
    c.mCanMerge = true;
    c.mFieldsForMergeSelection = q("label");
  });
  l.FindDuplicateRecords0();
  ASSERT_EQ(l.mActualRecordCount, 2);
  EXPECT_EQ(column(0), QStringList({q("1"), q("2")}));
  EXPECT_EQ(column(1), QStringList({q("1"), q("2")}));

  // The two found records merged: the chooser's second row is kept.
  dialogs().messageAnswers = {2};
  dialogs().choiceAnswers = {QList<int>{1}};
  EXPECT_TRUE(l._EditionMergeRecords_Action());
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  ASSERT_EQ(keys.eventsStartingWith(q("MergeRecord ")).size(), 1);
  const QStringList left = stored(t);
  EXPECT_EQ(left.size(), 3);
  EXPECT_EQ(left.filter(q("=same")).size(), 1);
  EXPECT_TRUE(left.contains(q("1/2=one two")) && left.contains(q("2/1=two one")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListRecordKeys, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
