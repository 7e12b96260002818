// Tables as users make them with sqlite3 and psql, opened through the
// default list and page windows of the demonstration, on the SQLite sample
// and a PostgreSQL store, every row read back through a connection of its
// own: a key of two columns (the record double-clicked is the one shown,
// saved and deleted), a table without a key (its rows under their own
// headings; edited by its rowid on SQLite, read only on a server, with one
// notice), and a key of a text and a date without a rowid.
#include "DemoTestSupport.h"

#include "app/QRXApplication.h"
#include "appbase/PreferenceFunctions.h"
#include "db/RecordNames.h"
#include "db/engine/RecordSet.h"
#include "fields/CCQRXTextField.h"
#include "fields/QRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"
#include "windows/QRXToolbarNavigation.h"

#include <QPointer>
#include <QToolButton>

namespace {

using demotest::q;

class RecordKeysDemoTest : public demotest::ReadBackDemoTest {
protected:
  void SetUp() override {
    ReadBackDemoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const bool pg = GetParam();
    const QStringList statements = {
        q(R"(CREATE TABLE twokey (
  a INTEGER NOT NULL,
  b INTEGER NOT NULL,
  label VARCHAR(40),
  PRIMARY KEY (a, b)
))"),
        q("INSERT INTO twokey (a, b, label) VALUES (1, 1, 'one one'), (1, 2, 'one two'), (2, 1, 'two one'), "
          "(2, 2, 'two two')"),
        pg ? q("CREATE TABLE nokey (name text, qty integer, note text)") : q("CREATE TABLE nokey (name, qty, note)"),
        q("INSERT INTO nokey (name, qty, note) VALUES ('same', 1, 'a'), ('same', 1, 'a'), ('same', 1, 'a')"),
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
        q("INSERT INTO pairs (k, day, label) VALUES ('O''Neil, J', '2024-05-01', 'early'), "
          "('O''Neil, J', '2024-05-02', 'late')"),
    };
    for (const QString& sql : statements) ASSERT_TRUE(reader->SQLExecute(sql)) << reader->ErrorMessage().toStdString();
    db->Refresh(true);
    // Deleting asks nothing.
    Utilitaires::SetPrefIntegerValue(QStringLiteral("QRXDeleteRecordAction"), 1, true);
  }

  // The table's default list window, drawn.
  CCQRXList* listOf(const QString& table) {
    QWidget* window = QRXApp()->GetWindowListForTableName(1, table, false);
    CCQRXList* list = window ? window->findChild<CCQRXList*>() : nullptr;
    if (list) list->RedrawListbox(true, false);
    return list;
  }
  // The grid row whose cells begin with the texts.
  static qint64 rowStarting(CCQRXList& list, const QStringList& cells) {
    CommonListBox& grid = *list.inListbox();
    for (qint64 row = 0; row < grid.RowCount(); ++row) {
      bool same = true;
      for (qsizetype c = 0; c < cells.size() && same; ++c) same = grid.Cell(row, c) == cells[c];
      if (same) return row;
    }
    return -1;
  }
  // A double click on the row opens its record's page.
  static QRXWindowPageDefaut* openRow(CCQRXList& list, qint64 row) {
    list.DeselectAll();
    list.mSelectedRowIDs->AddElement(list.inListbox()->RowTag(row).toLongLong());
    list.mSelectedOffsets->AddElement(row);
    list.OpenSelectedRecordsPageWindow();
    const auto opened = QRXDatabaseModule::QRXOpenPageWindows();
    for (QRXPageWindowInterface* page : opened)
      if (auto* shown = dynamic_cast<QRXWindowPageDefaut*>(page); shown && shown->isVisible()) return shown;
    return nullptr;
  }
  static QRXTextField* field(QRXWindowPageDefaut& page, const QString& column) {
    for (CCQRXControl* control : page.generatedControls())
      if (control->GetFieldName().compare(column, Qt::CaseInsensitive) == 0)
        if (auto* text = qobject_cast<CCQRXTextField*>(control)) return text->inTextField;
    return nullptr;
  }
  QStringList stored(const QString& select) {
    QStringList rows;
    const RecordSetPtr read = reader->SQLSelect(select);
    EXPECT_TRUE(read) << reader->ErrorMessage().toStdString();
    for (; read && !read->IsEOF(); read->MoveNext()) rows << read->IdxField(1).StringValue();
    return rows;
  }
  static QString alertsText() { return qrxtest::doubles().dialogs->shownTexts().join(u'|'); }
};

TEST_P(RecordKeysDemoTest, TheRecordDoubleClickedIsTheOneShownSavedAndDeleted) {
  CCQRXList* list = listOf(q("twokey"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->inListbox()->RowCount(), 4);
  const qint64 row = rowStarting(*list, {q("1"), q("2")});
  ASSERT_GE(row, 0);
  QPointer<QRXWindowPageDefaut> page = openRow(*list, row);
  ASSERT_TRUE(page);
  EXPECT_EQ(field(*page, q("a"))->text(), q("1"));
  EXPECT_EQ(field(*page, q("b"))->text(), q("2"));
  EXPECT_EQ(field(*page, q("label"))->text(), q("one two"));
  // A stored record keeps its whole key.
  EXPECT_TRUE(field(*page, q("a"))->isReadOnly() && field(*page, q("b"))->isReadOnly());
  field(*page, q("label"))->setText(q("saved; 'here'"));
  page->navigationToolbar()->ToolItemOk->trigger();
  EXPECT_TRUE(page.isNull() || !page->isVisible()) << alertsText().toStdString();
  EXPECT_EQ(stored(q("select a||'/'||b||'='||label from twokey order by a, b")),
            (QStringList{q("1/1=one one"), q("1/2=saved; 'here'"), q("2/1=two one"), q("2/2=two two")}));

  // The row of (2,2) alone is deleted.
  list->DeselectAll();
  const qint64 last = rowStarting(*list, {q("2"), q("2")});
  ASSERT_GE(last, 0);
  list->mSelectedRowIDs->AddElement(list->inListbox()->RowTag(last).toLongLong());
  list->mSelectedOffsets->AddElement(last);
  list->DeleteSelectedRecords();
  EXPECT_EQ(stored(q("select a||'/'||b from twokey order by a, b")), (QStringList{q("1/1"), q("1/2"), q("2/1")}));
  EXPECT_EQ(list->inListbox()->RowCount(), 3);
  EXPECT_TRUE(alertsText().isEmpty()) << alertsText().toStdString();
}

TEST_P(RecordKeysDemoTest, ATableWithoutAKeyShowsItsColumnsAndIsEditedOnlyWhereARowidNamesItsRows) {
  CCQRXList* list = listOf(q("nokey"));
  ASSERT_TRUE(list);
  CommonListBox& grid = *list->inListbox();
  ASSERT_EQ(grid.RowCount(), 3);
  for (qint64 row = 0; row < 3; ++row) {
    EXPECT_EQ(grid.Cell(row, 0), q("same"));
    EXPECT_EQ(grid.Cell(row, 1), q("1"));
    EXPECT_EQ(grid.Cell(row, 2), q("a"));
  }
  if (GetParam()) {
    // One notice says why; nothing opens, adds or deletes.
    EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList{RecordNames::kNoKeyNamesOneRow() + q("\nnokey")});
    EXPECT_FALSE(list->PlusBtn()->isEnabled());
    EXPECT_EQ(openRow(*list, 1), nullptr);
    list->DeleteSelectedRecords();
    EXPECT_EQ(stored(q("select note from nokey")), (QStringList{q("a"), q("a"), q("a")}));
    return;
  }
  // The second of three equal rows is edited and then deleted, alone.
  QPointer<QRXWindowPageDefaut> page = openRow(*list, 1);
  ASSERT_TRUE(page);
  EXPECT_EQ(field(*page, q("note"))->text(), q("a"));
  field(*page, q("note"))->setText(q("b"));
  page->navigationToolbar()->ToolItemOk->trigger();
  EXPECT_EQ(stored(q("select note from nokey order by rowid")), (QStringList{q("a"), q("b"), q("a")}));
  list->DeselectAll();
  list->mSelectedRowIDs->AddElement(grid.RowTag(0).toLongLong());
  list->mSelectedOffsets->AddElement(0);
  list->DeleteSelectedRecords();
  EXPECT_EQ(stored(q("select note from nokey order by rowid")), (QStringList{q("b"), q("a")}));
  EXPECT_TRUE(alertsText().isEmpty()) << alertsText().toStdString();
}

TEST_P(RecordKeysDemoTest, AKeyOfATextAndADateWithoutARowidNamesEachRecord) {
  CCQRXList* list = listOf(q("pairs"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->inListbox()->RowCount(), 2);
  const qint64 late = list->inListbox()->Cell(0, 2) == q("late") ? 0 : 1;
  ASSERT_EQ(list->inListbox()->Cell(late, 2), q("late"));
  QPointer<QRXWindowPageDefaut> page = openRow(*list, late);
  ASSERT_TRUE(page);
  EXPECT_EQ(field(*page, q("label"))->text(), q("late"));
  field(*page, q("label"))->setText(q("later"));
  page->navigationToolbar()->ToolItemOk->trigger();
  EXPECT_TRUE(page.isNull() || !page->isVisible()) << alertsText().toStdString();
  EXPECT_EQ(stored(q("select label from pairs order by day")), (QStringList{q("early"), q("later")}));
  EXPECT_TRUE(alertsText().isEmpty()) << alertsText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordKeysDemoTest, testing::Values(false, true),
                         demotest::EngineDemoTest::engineName);

}  // namespace
