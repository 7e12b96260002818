// The sort dialog offscreen, menus scripted: its designed controls and
// texts, the first and second clicks on a row, the field menu of the list's
// own database and the direction menu, a dismissed menu, Plus and Minus and
// Minus's enabled state, a drag that reorders the rows, and how OK, Cancel,
// Return and Escape end it.
#include "SortWindowSupport.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

using namespace sortwindow;

namespace {

using W = QRXSortWindow;

TEST_F(SortWindowTest, TheDesignedControlsStandWhereTheDesignPutsThem) {
  makeList(q("album"), q("title"));
  openSort();
  EXPECT_EQ(s->windowTitle(), q("Sort"));  // no sheet on Linux: titled by its command
  EXPECT_EQ(s->size(), QSize(546, 268));
  EXPECT_EQ(s->minimumSize(), QSize(QRXSortWindow::kWidth, QRXSortWindow::kHeight));  // no overlap
  struct Place {
    QWidget* control;
    QRect geometry;
  };
  const Place places[] = {
      {s->Label1(), {45, 14, 481, 20}},         {s->PlusBtn(), {20, 46, 22, 22}},
      {s->MoinsBtn(), {20, 71, 22, 22}},        {s->OpenBtn(), {20, 103, 22, 22}},
      {s->SaveBtn(), {20, 128, 22, 22}},        {s->ListboxAdvancedSort(), {45, 46, 481, 170}},
      {s->CancelButton(), {314, 228, 100, 20}}, {s->OKButton(), {426, 228, 100, 20}},
  };
  for (const Place& place : places) {
    ASSERT_NE(place.control, nullptr);
    EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->objectName().toStdString();
  }
  // Anchored top-left: a larger window moves and stretches nothing.
  s->resize(800, 500);
  for (const Place& place : places)
    EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->objectName().toStdString();

  EXPECT_EQ(s->Label1()->text(), q("Sort columns according to :"));
  EXPECT_EQ(s->OKButton()->text(), q("Sort"));
  EXPECT_TRUE(s->OKButton()->isDefault());
  EXPECT_EQ(s->CancelButton()->text(), q("Cancel"));
  EXPECT_EQ(s->PlusBtn()->toolTip(), q("Ajoute une nouvelle ligne dans le tri avancé"));
  EXPECT_EQ(s->MoinsBtn()->toolTip(), q("Supprime la ligne selectionnée du tri avancé."));
  EXPECT_EQ(s->OpenBtn()->toolTip(), q("Charge un tri avancé précédemment enregistré sur le disque."));
  EXPECT_EQ(s->SaveBtn()->toolTip(), q("Enregistre le tri avancé dans un fichier sur le disque."));
  for (QToolButton* button : {s->PlusBtn(), s->MoinsBtn(), s->OpenBtn(), s->SaveBtn()}) {
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
  }
  CommonListBox& grid = rows();
  EXPECT_EQ(grid.ColumnCount(), 2);
  EXPECT_EQ(QStringList({grid.Heading(0), grid.Heading(1)}), QStringList({q("Champ"), q("Sens du Tri")}));
  EXPECT_EQ(grid.ColumnWidths(), q(",120"));
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_TRUE(grid.EnableDragReorder());
  EXPECT_FALSE(s->MoinsBtn()->isEnabled());
  // The tab order is the design's: Cancel, OK, the grid.
  EXPECT_EQ(s->CancelButton()->nextInFocusChain(), s->OKButton());
}

TEST_F(SortWindowTest, TheFirstClickSelectsARowTheSecondOpensItsColumnsMenu) {
  makeList(q("album"), q("title"));
  openSort();
  s->PlusBtn()->click();
  s->PlusBtn()->click();
  menus().choices = {q("album.title"), q("Descending")};
  clickSort(0, 0);  // row 1 is selected: this click only selects row 0
  EXPECT_TRUE(menus().shown.empty());
  EXPECT_EQ(rows().ListIndex(), 0);
  clickSort(0, 0);
  ASSERT_EQ(menus().shown.size(), 1u);
  // The list's own table (it joins no other), with its columns.
  QStringList tables;
  for (const platform::MenuItem& item : menus().shown.back()) tables << item.text;
  EXPECT_EQ(tables, QStringList{q("album")});
  const platform::MenuItem& album = *std::find_if(menus().shown.back().begin(), menus().shown.back().end(),
                                                  [](const platform::MenuItem& i) { return i.text == q("album"); });
  QStringList fields;
  for (const platform::MenuItem& item : album.children) fields << item.text + u'=' + item.tag.toString();
  EXPECT_EQ(fields, QStringList({"albumid=album.albumid", "title=album.title", "artistid=album.artistid",
                                 "released=album.released", "price=album.price", "explicit=album.explicit"}));
  EXPECT_EQ(row(0), QStringList({"album.title", ""}));

  clickSort(0, 1);
  ASSERT_EQ(menus().shown.size(), 2u);
  EXPECT_EQ(lastMenu(), QStringList({"Ascending", "Descending"}));
  EXPECT_EQ(row(0), QStringList({"album.title", "Descending"}));

  // A dismissed menu leaves the cell as it was.
  menus().choices = {QString()};
  clickSort(0, 0);
  clickSort(0, 1);
  EXPECT_EQ(row(0), QStringList({"album.title", "Descending"}));
  EXPECT_EQ(row(1), QStringList({"", ""}));
}

TEST_F(SortWindowTest, TheFieldMenuIsTheListsOwnDatabaseAndAlwaysHoldsItsTable) {
  // A list of database 2: its tables, not database 1's.
  makeList(q("invoice i"), q("total"), 2);
  openSort();
  std::vector<platform::MenuItem> menu = s->fieldMenu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].text, q("invoice"));
  ASSERT_EQ(menu[0].children.size(), 3u);
  EXPECT_EQ(menu[0].children[2].tag.toString(), q("invoice.issued"));

  // An administration table, which the list of tables leaves out, is
  // offered for its own list.
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE __user_logs (id_user_log INTEGER PRIMARY KEY, action VARCHAR(40))")));
  db->Refresh(true);
  makeList(q("__user_logs"), q("action"));
  openSort();
  menu = s->fieldMenu();
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu[0].text, q("__user_logs"));
  EXPECT_EQ(menu[0].children[1].tag.toString(), q("__user_logs.action"));
  EXPECT_EQ(menu.size(), 1u);
}

// A list offers its own table and the tables its join names, in the join's
// order, and nothing else: a field of any other table would make the
// database refuse the list's query.
TEST_F(SortWindowTest, TheFieldMenuHoldsTheTablesTheListsQueryNames) {
  makeList(q("track t"), q("name"));
  list->mJoinClause = q("LEFT JOIN album USING (albumid) LEFT JOIN artist ON artist.artistid=album.artistid "
                        "JOIN \"Play List\" pl ON pl.trackid=t.trackid");
  openSort();
  QStringList tables;
  for (const platform::MenuItem& item : s->fieldMenu()) tables << item.text;
  // "Play List" is joined under an alias: the query knows it by that only.
  EXPECT_EQ(tables, (QStringList{q("track"), q("album"), q("artist")}));
}

TEST_F(SortWindowTest, PlusAddsSelectedDottedRowsAndMinusFollowsTheSelection) {
  makeList(q("album"), q("title"));
  openSort();
  s->PlusBtn()->click();
  s->PlusBtn()->click();
  ASSERT_EQ(rows().RowCount(), 2);
  EXPECT_EQ(rows().ListIndex(), 1);
  for (qint64 r = 0; r < 2; ++r)
    for (qint64 c = 0; c < 2; ++c) EXPECT_EQ(rows().CellBorderBottom(r, c), GridCodes::BorderThinDotted);
  EXPECT_TRUE(s->MoinsBtn()->isEnabled());

  // Removing the first of three selects the former second.
  s->PlusBtn()->click();
  rows().setCell(1, 0, q("second"));
  rows().setListIndex(0);
  s->MoinsBtn()->click();
  ASSERT_EQ(rows().RowCount(), 2);
  EXPECT_EQ(rows().ListIndex(), 0);
  EXPECT_EQ(rows().Cell(0, 0), q("second"));
  EXPECT_TRUE(s->MoinsBtn()->isEnabled());
  // The last row: no row selected, Minus disabled, and a further Minus
  // does nothing.
  rows().setListIndex(1);
  s->MoinsBtn()->click();
  EXPECT_EQ(rows().RowCount(), 1);
  EXPECT_EQ(rows().ListIndex(), -1);
  EXPECT_FALSE(s->MoinsBtn()->isEnabled());
  s->MoinsBtn_Action();
  EXPECT_EQ(rows().RowCount(), 1);
  // A selection by the user enables it again.
  clickSort(0, 1);
  EXPECT_TRUE(s->MoinsBtn()->isEnabled());
}

TEST_F(SortWindowTest, DraggingARowReordersTheSortKeys) {
  makeList(q("album"), q("title"));
  openSort();
  for (const char* field : {"album.title", "album.price", "album.released"}) {
    s->PlusBtn()->click();
    rows().setCell(rows().LastIndex(), 0, q(field));
  }
  // A press on the selected row opens its menu: the row dragged is another.
  rows().setListIndex(0);
  const QPoint target = rows().visualRect(rows().model()->index(0, 1)).center() - QPoint(0, 5);
  const platform::DragRunner previous = platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows().viewport(), &enter);
    QDragMoveEvent move(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows().viewport(), &move);
    QDropEvent drop(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows().viewport(), &drop);
    return Qt::MoveAction;
  });
  qrxtest::doubles().clock->advanceMs(2000);
  QWidget* viewport = rows().viewport();
  const QPoint from = rows().visualRect(rows().model()->index(2, 0)).center();
  const auto mouse = [viewport](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from - QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from - QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, from - QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  platform::installDragRunner(previous);
  EXPECT_TRUE(menus().shown.empty());
  EXPECT_EQ(allRows(), QList<QStringList>({{"album.released", ""}, {"album.title", ""}, {"album.price", ""}}));
  EXPECT_EQ(rows().ListIndex(), 0);
  s->OKButton()->click();
  EXPECT_EQ(s->mSQLSortString, q("album.released,album.title,album.price"));
}

TEST_F(SortWindowTest, OKComposesCancelReturnAndEscapeEndTheDialog) {
  makeList(q("album a"), q("title"));
  openSort();
  const auto runWith = [this](const std::function<void()>& step) {
    QTimer::singleShot(0, s.get(), step);
    s->exec();
  };
  runWith([this] {
    s->PlusBtn()->click();
    rows().setCell(0, 0, q("album.title"));
    rows().setCell(0, 1, q("Descending"));
    s->OKButton()->click();
  });
  EXPECT_TRUE(s->mResult);
  EXPECT_FALSE(s->isVisible());
  EXPECT_EQ(s->mSQLSortString, q("a.title desc"));

  runWith([this] { QTest::keyClick(s->ListboxAdvancedSort(), Qt::Key_Escape); });
  EXPECT_FALSE(s->mResult);
  EXPECT_FALSE(s->isVisible());

  s->mSQLSortString.clear();
  runWith([this] { QTest::keyClick(s.get(), Qt::Key_Return); });
  EXPECT_TRUE(s->mResult);
  EXPECT_EQ(s->mSQLSortString, q("a.title desc"));

  runWith([this] { s->CancelButton()->click(); });
  EXPECT_FALSE(s->mResult);

  // Without a list: nothing composes, no file is asked for.
  QRXSortWindow lone;
  lone.ListboxAdvancedSort()->AddRow({q("album.title"), q("Ascending")});
  EXPECT_TRUE(lone.ComposeSQLSort().isEmpty());
  const size_t asked = dialogs().fileRequests.size();
  lone.SaveBtn_Action();
  lone.OpenBtn_Action();
  EXPECT_EQ(dialogs().fileRequests.size(), asked);
}

}  // namespace
