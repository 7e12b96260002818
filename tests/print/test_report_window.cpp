// The automatic report set-up window over a record list of the music
// store (SQLite and PostgreSQL): its title in each form, the first level of
// the field tree and its folder rule, AppendColumn's model, the layout's
// places and locks, the three splitters, Cancel, and a new window per run
// of the module. Opening the window sends no query.
#include "ReportTestSupport.h"

#include "appbase/QRXWindowSplitter.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "fields/QRXTextArea.h"
#include "fixtures/MusicStore.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "list/ListTestSupport.h"
#include "print/QRXPrintAutomaticReport.h"
#include "print/WindowParamAutomaticReport.h"
#include "records/test_records_fixture.h"
#include "search/SearchComposition.h"
#include "support/AdministrationFixture.h"
#include "windows/DesignLayout.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace printtest;
using recordstest::Engine;

namespace {

// An empty subclass gives the suite its own name, so the Engines instantiation at the end runs
// each of these tests once on SQLite and once on PostgreSQL.
class ReportWindow : public reporttest::ReportFixture {};

TEST_P(ReportWindow, TheTitleSaysTheTableAndTheRowsToPrint) {
  // The expected count comes from the fixture's own scale, so it follows the store's size. It must
  // exceed 1, or the plural form checked below would not apply.
  const qint64 tracks = fixtures::MusicStoreScale::forTracks(3000).rowsIn(q("track"));
  ASSERT_GT(tracks, 1);
  const QString base = q("Automatic Report Setup");
  EXPECT_EQ(window(QString(), nullptr)->windowTitle(), base);
  EXPECT_EQ(window(q("track"), nullptr)->windowTitle(), base + q(" from table track"));
  // -1 stands for "no list given", which is distinct from a list that holds no rows; the title
  // then has no part in parentheses.
  EXPECT_EQ(window(q("track"), nullptr)->NumberOfRowsToPrint(), -1);

  CCQRXList& all = listOf(q("track t"));
  // With nothing selected the title counts the whole list. The table's text is repeated as given,
  // alias included.
  EXPECT_EQ(window(q("track t"), &all)->windowTitle(),
            base + q(" from table track t ( ") + QString::number(tracks) + q(" Records)"));
  // A selection replaces the whole list as the rows to print: three selected rows give "3
  // Records", and a single one switches to the singular "1 Record".
  select(all, {3, 5, 8});
  EXPECT_EQ(window(q("track t"), &all)->windowTitle(), base + q(" from table track t ( 3 Records)"));
  select(all, {4});
  auto one = window(q("track t"), &all);
  EXPECT_EQ(one->windowTitle(), base + q(" from table track t ( 1 Record)"));
  // The title is composed once; the row count is read anew.
  select(all, {4, 6});
  // Two rows are selected now, so the count answers 2 while the title still ends with the 1 it was
  // composed with. Code that needs the present number must call the method and not read the title.
  EXPECT_EQ(one->NumberOfRowsToPrint(), 2);
  EXPECT_TRUE(one->windowTitle().endsWith(q("( 1 Record)")));

  CCQRXList& none = listOf(q("\"Liner Notes; 2nd\" n"));
  // An empty list is worded "No Record", without a digit. The quoted name holds a space and a
  // semicolon, so it also shows that such a name reaches the title unharmed.
  EXPECT_EQ(window(q("\"Liner Notes; 2nd\" n"), &none)->windowTitle(),
            base + q(" from table \"Liner Notes; 2nd\" n ( No Record)"));
  // A list closed since reads as no list.
  auto orphan = window(q("\"Liner Notes; 2nd\" n"), &none);
  // The window outlives its list here. The count must fall back to -1, as for a window opened
  // without a list, and must not touch the destroyed object. Clearing the pointer keeps it from
  // dangling.
  delete list;
  list = nullptr;
  EXPECT_EQ(orphan->NumberOfRowsToPrint(), -1);
}

TEST_P(ReportWindow, TheTreeListsTheStartTablesFieldsWithItsFolders) {
  auto w = window(q("track t"), nullptr);
  QTreeWidget* tree = w->ListFields();
  EXPECT_EQ(tree->headerItem()->text(0), q("Choose Field :"));
  EXPECT_EQ(treeTexts(tree), QStringList({q("trackid"), q("name"), q("albumid"), q("mediatypeid"), q("genreid"),
                                          q("composer"), q("milliseconds"), q("bytes"), q("unitprice")}));
  // Folders: a many-to-one and a one-to-one link; not the key, not a field
  // whose links are one-to-many or many-to-many only.
  QStringList folders;
  // ShowIndicator makes Qt draw the expand arrow even on a row without children, so a folder can
  // be recognised by its policy before anything has been loaded below it.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = tree->topLevelItem(i);
    if (row->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) folders << row->text(0).toLower();
    // Each row carries its field object as a shared pointer in the user role. The assertion comes
    // first because the next line dereferences it; the row's text has to match ColumnName in its
    // exact letter case.
    const auto field = row->data(0, Qt::UserRole).value<std::shared_ptr<QRXField>>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->ColumnName, row->text(0));
  }
  EXPECT_EQ(folders, QStringList({q("albumid"), q("mediatypeid")}));
  // The size is asserted before at() is used. A key is the real table name in brackets followed by
  // the field, so "track t" gives [track]albumid without the alias, and the keys follow the tree's
  // order.
  ASSERT_EQ(w->ExpandableRows.size(), 2);
  EXPECT_EQ(w->ExpandableRows.at(0).toLower(), q("[track]albumid"));
  EXPECT_EQ(w->ExpandableRows.at(1).toLower(), q("[track]mediatypeid"));
  EXPECT_TRUE(w->ExpandedRows.isEmpty());
  EXPECT_EQ(tree->selectedItems().size(), 0);
  EXPECT_NE(w->mPageSetup, nullptr);

  // A table whose name is quoted; an unknown table, no table and a database
  // index that names none give an empty tree.
  EXPECT_EQ(treeTexts(window(q("\"Liner Notes; 2nd\" n"), nullptr)->ListFields()),
            QStringList({q("noteid"), q("note text"), q("trackid")}));
  // The last pair names a table that does exist, so it shows that the database index decides as
  // well as the name. Each case must leave the list of expandable rows empty too, not just the
  // tree.
  for (const auto& [table, index] :
       {std::pair{q("nosuchtable"), qint64(1)}, std::pair{QString(), qint64(1)}, std::pair{q("track"), qint64(9)}}) {
    auto empty = window(table, nullptr, index);
    EXPECT_EQ(empty->ListFields()->topLevelItemCount(), 0);
    EXPECT_TRUE(empty->ExpandableRows.isEmpty());
  }
}

TEST_P(ReportWindow, TheTreeListsOnlyTheFieldsTheUserMayRead) {
  qrxtest::Administration content;
  content.groups = {{q("clerks")}};
  qrxtest::FixtureUser ann;
  ann.name = q("ann");
  ann.groups = {q("clerks")};
  content.users = {ann};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  // The rights row below needs the column as the schema spells it, so the name is taken from the
  // field found and not from the literal.
  const QString composer = db->GetField(q("track"), q("Composer"))->ColumnName;
  // The first row grants the whole table through "*"; the second, for one column, is narrower. The
  // more specific row has to win: of the nine fields of track, composer goes and eight remain.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("track"), q("*"), true, true, true, true, true},
                                              {q("track"), composer, true, true, false, false, false}};
  const QStringList texts = treeTexts(window(q("track"), nullptr)->ListFields());
  EXPECT_FALSE(texts.contains(q("composer")));
  EXPECT_EQ(texts.size(), 8);
  // A table the group has no rights row for shows nothing.
  EXPECT_EQ(window(q("album"), nullptr)->ListFields()->topLevelItemCount(), 0);
}

TEST_P(ReportWindow, AppendColumnKeepsTheModelsInvariants) {
  auto w = window(q("track t"), nullptr);
  CommonListBox* grid = w->ListReport();
  // The starting model is one label column with a blank heading and three fixed rows. AppendColumn
  // may add columns only, so the row count is checked again after the calls.
  ASSERT_EQ(grid->ColumnCount(), 1);
  ASSERT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->Heading(0), q(" "));
  EXPECT_EQ(grid->Cell(0, 0), q("Entête"));
  EXPECT_EQ(grid->Cell(1, 0), q("Corps"));
  EXPECT_EQ(grid->Cell(2, 0), q("Pied"));
  EXPECT_EQ(grid->ColumnActualWidth(0), 100);

  // A bare field name is qualified with the start table, so "Name" becomes "[track]Name", while
  // "[album]Title" is already qualified and stays as it is. The repeated "Name" must give a second
  // column, not be merged with the first.
  const QStringList appended{q("Name"), q("[album]Title"), q("Name")};
  const QStringList keys{q("[track]Name"), q("[album]Title"), q("[track]Name")};
  for (const QString& text : appended) w->AppendColumn(text);
  ASSERT_EQ(grid->ColumnCount(), 4);
  ASSERT_EQ(grid->RowCount(), 3);
  // The list has an entry for each appended column and none for the label column, so grid column c
  // belongs to index c - 1: three entries for four grid columns.
  ASSERT_EQ(w->LRColumnIsInvisible, QList<bool>({false, false, false}));
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(grid->Heading(c), keys.at(c - 1));
    EXPECT_EQ(grid->Cell(WindowParamAutomaticReport::kHeaderRow, c), keys.at(c - 1));
    EXPECT_EQ(grid->Cell(WindowParamAutomaticReport::kBodyRow, c), QString());
    EXPECT_EQ(grid->Cell(WindowParamAutomaticReport::kFooterRow, c), QString());
    // The footer cell's text stays empty; its settings travel in the cell's tag as five bytes, all
    // zero at first, which must read back as default properties.
    const QVariant tag = grid->CellTag(WindowParamAutomaticReport::kFooterRow, c);
    EXPECT_EQ(tag.toByteArray(), QByteArray(5, '\0'));
    EXPECT_EQ(LRPiedProperties::fromTag(tag), LRPiedProperties());
    EXPECT_EQ(grid->ColumnActualWidth(c), 150);
  }
  EXPECT_EQ(grid->ColumnActualWidth(0), 100);
  // The flags' bytes keep their order.
  LRPiedProperties flags;
  // The third byte is count and the fifth is maximum, hence 0 0 1 0 1. The explicit length 5 is
  // needed because the literal starts with a zero byte, where a plain C string would end.
  flags.count = true;
  flags.maximum = true;
  EXPECT_EQ(flags.toTag().toByteArray(), QByteArray("\0\0\1\0\1", 5));
  EXPECT_EQ(LRPiedProperties::fromTag(flags.toTag()), flags);
  // A tag that is not in the five-byte form, such as the text "sum", reads as no flags set.
  EXPECT_EQ(LRPiedProperties::fromTag(QVariant(q("sum"))), LRPiedProperties());
}

TEST_P(ReportWindow, ControlsKeepTheirPlacesAndLocksWhenTheWindowGrows) {
  auto w = window(q("track"), nullptr);
  w->show();
  // The controls stand in the window's scrolled content area, which is
  // never smaller than the design: a window the screen cannot hold at its
  // design opens smaller and scrolls it.
  QWidget* area = qrxwindows::scrolledContentOf(*w);
  ASSERT_NE(area, nullptr);
  // The growth is worked out at each call, so the same check serves before and after the resize. A
  // control locked left and right widens by dW, one locked only right moves by it: with dW 120, a
  // width of 100 becomes 220, or a left of 10 becomes 130. Top and bottom work alike with dH.
  const auto expectPlaces = [&] {
    const int dW = area->width() - WindowParamAutomaticReport::kWidth;
    const int dH = area->height() - WindowParamAutomaticReport::kHeight;
    for (const qrxwindows::ControlRecord& record : WindowParamAutomaticReport::automaticReportDesign()) {
      SCOPED_TRACE(record.name.toStdString());
      QRect expected(record.left, record.top, record.width, record.height);
      const bool left = record.locks & WksUITools::LockLeft;
      const bool top = record.locks & WksUITools::LockTop;
      if (record.locks & WksUITools::LockRight)
        left ? expected.setWidth(expected.width() + dW) : expected.translate(dW, 0);
      if (record.locks & WksUITools::LockBottom)
        top ? expected.setHeight(expected.height() + dH) : expected.translate(0, dH);
      QWidget* control = area->findChild<QWidget*>(record.name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->geometry(), expected);
    }
  };
  expectPlaces();
  w->resize(w->width() + 120, w->height() + 70);
  QApplication::processEvents();
  // Grown past its design both ways, the area follows the window.
  ASSERT_GT(area->width(), WindowParamAutomaticReport::kWidth);
  ASSERT_GT(area->height(), WindowParamAutomaticReport::kHeight);
  expectPlaces();
  // The window's own minimum stays far below the design size, since the content scrolls when it
  // does not fit.
  EXPECT_EQ(w->minimumSize(), QSize(64, 64));
}

TEST_P(ReportWindow, EachSplitterResizesOrMovesItsControls) {
  auto w = window(q("track"), nullptr);
  w->show();
  QApplication::processEvents();
  // Takes a snapshot of every design control's geometry by name, to be compared before and after a
  // bar is moved.
  const auto places = [&] {
    QHash<QString, QRect> rects;
    for (const qrxwindows::ControlRecord& record : WindowParamAutomaticReport::automaticReportDesign())
      rects.insert(record.name, w->centralWidget()->findChild<QWidget*>(record.name)->geometry());
    return rects;
  };
  enum Change { Same, Grows, Shrinks, Moves };
  const auto expectChange = [](const QRect& before, const QRect& after, Change change, int d, bool vertical) {
    QRect expected = before;
    if (change == Grows) vertical ? expected.setWidth(before.width() + d) : expected.setHeight(before.height() + d);
    // setLeft and setTop move one edge and keep the opposite one, so the size falls by d: left 100
    // and width 300 with d 40 become left 140 and width 260. Grows keeps the near edge instead.
    if (change == Shrinks) vertical ? expected.setLeft(before.left() + d) : expected.setTop(before.top() + d);
    if (change == Moves) expected.translate(vertical ? d : 0, vertical ? 0 : d);
    EXPECT_EQ(after, expected);
  };
  const struct {
    QRXWindowSplitter* bar;
    int d;
    // Only the controls named here are compared; a control added to the design is not covered
    // until it gets an entry.
    QList<QPair<const char*, Change>> changes;
  } cases[] = {
      {w->QRXWindowSplitter1(),
       40,
       {{"ListFields", Grows},
        {"ListReport", Shrinks},
        {"LabelTopPage", Moves},
        {"TAHeading", Shrinks},
        {"LabelBottomPage", Moves},
        {"TABeading", Shrinks},
        {"QRXWindowSplitter2", Shrinks},
        {"QRXWindowSplitter3", Shrinks},
        {"BtnPrint", Same}}},
      {w->QRXWindowSplitter2(),
       20,
       {{"TAHeading", Grows},
        {"LabelTopPage", Grows},
        {"TABeading", Moves},
        {"ListReport", Moves},
        {"LabelBottomPage", Moves},
        {"QRXWindowSplitter3", Moves},
        {"ListFields", Same}}},
      {w->QRXWindowSplitter3(),
       30,
       {{"TABeading", Moves}, {"ListReport", Grows}, {"LabelBottomPage", Moves}, {"TAHeading", Same}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar->objectName().toStdString());
    // The cases share one window, so the moves add up. A fresh snapshot for each bar makes its
    // distance count from where the earlier bars left things.
    const auto before = places();
    // The geometry is read straight after this call with no event processing between, so a bar has
    // to place its controls before Reposition returns.
    c.bar->Reposition(c.bar->Position() + c.d);
    const auto after = places();
    for (const auto& [name, change] : c.changes) {
      SCOPED_TRACE(name);
      expectChange(before.value(q(name)), after.value(q(name)), change, c.d, c.bar->IsVertical());
    }
  }
}

TEST_P(ReportWindow, TheModuleOpensANewEmptyWindowPerRunAndCancelClosesIt) {
  CCQRXList& tracks = listOf(q("track t"));
  std::vector<QRXPrintClassPtr> registry{std::make_shared<QRXPrintAutomaticReport>(),
                                         std::make_shared<FakePrintModule>(q("Print window\u2026"), false)};
  qrxprinting::PrintRequest request;
  request.command = qrxprinting::PrintCommand::List;
  request.tableName = tracks.mTableName;
  request.offeringTable = tracks.mRealTableName();
  request.list = &tracks;
  request.databaseIndex = tracks.mListDatabaseIndex;
  request.database = tracks.mDatabase;
  // Only visible windows count, so one that is closed but not yet deleted is left out. QPointer
  // turns null when its window is deleted, which keeps the saved results usable across the
  // closings below.
  const auto openWindows = [] {
    QList<QPointer<WindowParamAutomaticReport>> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<WindowParamAutomaticReport*>(widget); w && w->isVisible()) found << w;
    return found;
  };
  ASSERT_FALSE(db->statements.isEmpty());  // the count sees the list's own queries
  // The log is not cleared again, so the last check covers both openings, the button clicks and
  // both closings.
  db->statements.clear();
  ASSERT_EQ(qrxprinting::runPrintModules(registry, request), 1);
  EXPECT_TRUE(dialogs().choiceRequests.empty());  // a lone module runs at once
  // Opening reads the schema model and the list's counts, never a row.
  EXPECT_EQ(db->statements, QStringList());
  auto first = openWindows();
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0]->startTable, q("track t"));
  EXPECT_EQ(first[0]->mCCQRXList.data(), &tracks);
  // Changes the first window's model, so that the second run can show it starts from an empty one
  // and shares nothing with the first.
  first[0]->AppendColumn(q("Name"));

  ASSERT_EQ(qrxprinting::runPrintModules(registry, request), 1);
  auto both = openWindows();
  ASSERT_EQ(both.size(), 2);
  // Qt promises no order for its top-level widgets, so the new window is found as the one that is
  // not the first.
  WindowParamAutomaticReport* second = both[0] == first[0] ? both[1] : both[0];
  EXPECT_EQ(second->ListReport()->ColumnCount(), 1);
  EXPECT_TRUE(second->LRColumnIsInvisible.isEmpty());
  EXPECT_EQ(first[0]->ListReport()->ColumnCount(), 2);

  // Save, Open and Export do nothing; Cancel closes; Escape presses Cancel.
  for (QPushButton* button : {second->BtnSave(), second->BtnOpen(), second->BtnExport()}) {
    EXPECT_TRUE(button->isEnabled());
    button->click();
  }
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->ListReport()->ColumnCount(), 1);
  EXPECT_EQ(second->BtnCancel()->text(), q("Cancel"));
  second->BtnCancel()->click();
  // The test runs no event loop, so a deletion put off with deleteLater would stay pending; this
  // carries it out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openWindows().size(), 1);
  QTest::keyClick(first[0].data(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(openWindows().isEmpty());
  EXPECT_EQ(db->statements, QStringList());  // nothing printed
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportWindow, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine>& info) {
                           // The engine's name becomes the end of each test's name, where
                           // otherwise there would only be an index.
                           return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
