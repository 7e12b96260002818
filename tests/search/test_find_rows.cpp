// The find dialog's criterion rows offscreen, with scripted popup menus:
// the plus and minus buttons, real clicks on cells (a row that is not
// selected is only selected, the first row has no connector menu), the
// field menu's depth and a field two links away, the tests offered by
// field kind and by extension, an extension's sorted value popup, the
// grid's "Clear the list" and a row moved by dragging.
#include "FindRowsSupport.h"

#include "grid/InCellEditors.h"
#include "platform/DragItems.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace findrows;

namespace {

int depth(const std::vector<platform::MenuItem>& items) {
  int deepest = 0;
  for (const platform::MenuItem& item : items)
    if (!item.children.empty()) deepest = std::max(deepest, 1 + depth(item.children));
  return deepest;
}

// The submenu path to an item named name ("[album]/[artist]"), "" at the
// top; no value when the menu holds no such item.
std::optional<QString> pathTo(const std::vector<platform::MenuItem>& items, const QString& name) {
  for (const platform::MenuItem& item : items) {
    if (item.children.empty()) {
      if (item.name == name) return QString();
    } else if (const std::optional<QString> below = pathTo(item.children, name)) {
      return below->isEmpty() ? item.text : item.text + u'/' + *below;
    }
  }
  return std::nullopt;
}

const QStringList kFieldTests = {q("is equal to"), q("is different from"), q("is more than"), q("is less than"),
                                 q("contains"),    q("does not contain"),  q("begins with"),  q("ends with"),
                                 q("is Empty"),    q("is Not Empty")};

}  // namespace

TEST_F(FindRows, PlusAddsASelectedRowAndMinusRemovesTheSelectedOne) {
  makeList(q("track"), q("name"));
  openDialog(false);
  EXPECT_FALSE(w->MoinsBtn()->isEnabled());
  EXPECT_FALSE(w->PlusBtn()->icon().isNull());
  EXPECT_FALSE(w->MoinsBtn()->icon().isNull());

  w->PlusBtn()->click();
  ASSERT_EQ(grid().RowCount(), 1);
  EXPECT_EQ(cells(0), QStringList({"", "", "", ""}));
  EXPECT_EQ(grid().ListIndex(), 0);
  EXPECT_TRUE(w->MoinsBtn()->isEnabled());
  for (qint64 c = 0; c < 4; ++c) EXPECT_EQ(grid().CellBorderBottom(0, c), GridCodes::BorderThinDotted);
  EXPECT_FALSE(grid().RowTag(0).isValid());

  grid().setCell(0, 1, q("track.name"));
  w->PlusBtn()->click();
  w->PlusBtn()->click();
  ASSERT_EQ(grid().RowCount(), 3);
  EXPECT_EQ(cells(1), QStringList({"And", "", "", ""}));  // nothing copied from the row above
  EXPECT_EQ(grid().ListIndex(), 2);

  // The first row removed: the next one moves up with its connector.
  grid().setCell(1, 3, q("kept"));
  grid().setListIndex(0);
  w->MoinsBtn()->click();
  ASSERT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(cells(0), QStringList({"And", "", "", "kept"}));
  EXPECT_EQ(grid().ListIndex(), 0);
  EXPECT_TRUE(w->MoinsBtn()->isEnabled());

  // The last row removed: nothing is selected and Minus turns off.
  grid().setListIndex(1);
  w->MoinsBtn()->click();
  EXPECT_EQ(grid().RowCount(), 1);
  EXPECT_EQ(grid().ListIndex(), -1);
  EXPECT_FALSE(w->MoinsBtn()->isEnabled());
  w->MoinsBtn_Action();  // without a selection: nothing
  EXPECT_EQ(grid().RowCount(), 1);
}

TEST_F(FindRows, OnlyAClickOnTheSelectedRowOpensAMenu) {
  makeList(q("track"), q("name"));
  openDialog(false);
  w->Expand();
  w->PlusBtn()->click();
  w->PlusBtn()->click();  // row 1 selected

  click(0, 2);  // row 0 is not selected: it only becomes so
  EXPECT_EQ(grid().ListIndex(), 0);
  click(0, 0);  // the first row offers no connector
  click(0, 2);  // a row without a field offers no test
  EXPECT_TRUE(menus().shown.empty());
  EXPECT_EQ(grid().Cell(0, 0), QString());

  click(1, 0);
  EXPECT_EQ(grid().ListIndex(), 1);
  EXPECT_TRUE(menus().shown.empty());
  menus().choices = {q("Except")};
  click(1, 0);
  EXPECT_EQ(lastMenu(), QStringList({"And", "Or", "Except"}));
  EXPECT_EQ(grid().Cell(1, 0), q("Except"));

  // A dismissed menu changes nothing; the value cell opens none.
  menus().choices = {QString()};
  click(1, 0);
  EXPECT_EQ(grid().Cell(1, 0), q("Except"));
  const size_t shown = menus().shown.size();
  click(1, 3);
  EXPECT_EQ(menus().shown.size(), shown);
}

// The value cell takes typing on the first click, whether its row is
// selected or not: its editor opens on the cell with the caret in it, and
// what is typed stays in the cell when the editor closes or OK is clicked.
TEST_F(FindRows, TheFirstClickOnAValueCellOpensItsEditor) {
  makeList(q("track"), q("name"));
  openDialog(false);
  w->Expand();
  w->PlusBtn()->click();
  w->PlusBtn()->click();  // row 1 selected
  const auto openEditor = [this]() -> QLineEdit* {
    for (QLineEdit* line : grid().findChildren<QLineEdit*>(q("CommonListBoxCellEditor")))
      if (line->isVisible() && grid().isEditingCell()) return line;
    return nullptr;
  };
  for (const qint64 row : {qint64(0), qint64(1)}) {
    SCOPED_TRACE(row);
    click(row, 3);
    EXPECT_EQ(grid().ListIndex(), row);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(w->focusWidget(), editor);  // the caret is in it
    const QRect cell = grid().visualRect(grid().model()->index(int(row), 3));
    EXPECT_TRUE(QRect(grid().viewport()->mapToGlobal(cell.topLeft()), cell.size())
                    .contains(editor->mapToGlobal(editor->rect().center())));
    QTest::keyClicks(editor, row == 0 ? q("1,5") : q("Sak"));
  }
  // Typing into row 1 closed row 0's editor with its text kept.
  EXPECT_EQ(grid().Cell(0, 3), q("1,5"));
  EXPECT_TRUE(menus().shown.empty());
  w->OKButton()->click();
  EXPECT_EQ(grid().Cell(1, 3), q("Sak"));
}

TEST_F(FindRows, TheFieldMenuReachesAsManyLinksAsTheApplicationSays) {
  makeList(q("\"Play List\" pl"), q("playlistid"));
  // Play List -> track -> album -> artist: three links in all.
  const struct {
    qint64 level;
    int depth;
  } cases[] = {{1, 1}, {2, 2}, {0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    app->level = c.level;
    app->asked = 0;
    menus().shown.clear();
    openDialog(false);
    w->Expand();
    w->PlusBtn()->click();
    click(0, 1);
    click(0, 1);  // built once per dialog
    ASSERT_EQ(menus().shown.size(), 2u);
    EXPECT_EQ(depth(menus().shown.front()), c.depth);
    EXPECT_EQ(app->asked, 1);
  }
  // Without an application the default level (five) holds too.
  app.reset();
  menus().shown.clear();
  openDialog(false);
  w->PlusBtn()->click();
  click(0, 1);
  ASSERT_EQ(menus().shown.size(), 1u);
  EXPECT_EQ(depth(menus().shown.front()), 3);
}

TEST_F(FindRows, AFieldTwoLinksAwayIsWrittenAndTagged) {
  makeList(q("track t"), q("name"));
  openDialog(false);
  w->PlusBtn()->click();
  grid().setCell(0, 2, q("contains"));
  grid().setCell(0, 3, q("ro"));
  menus().choices = {q("artist.name")};
  click(0, 1);
  ASSERT_EQ(menus().shown.size(), 1u);
  const std::vector<platform::MenuItem>& menu = menus().shown.front();
  EXPECT_EQ(menu.front().text, q("track.trackid"));  // the list's own fields, never its alias
  EXPECT_EQ(pathTo(menu, q("artist.name")), q("[album]/[artist]"));
  EXPECT_NE(menu.back().text, q("-"));  // no extension, no separator
  EXPECT_EQ(cells(0), QStringList({"", "artist.name", "contains", "ro"}));
  EXPECT_EQ(tagField(0), db->GetField(q("artist.name")));

  // Another field, even a Boolean one, keeps the test and the value.
  menus().choices = {q("album.explicit")};
  click(0, 1);
  EXPECT_EQ(cells(0), QStringList({"", "album.explicit", "contains", "ro"}));
  EXPECT_EQ(tagField(0), db->GetField(q("album.explicit")));
  EXPECT_EQ(qrxsearch::composeSearch(qrxsearch::searchRows(grid()), {q("track"), q("t"), db}).condition,
            QString());  // "contains" is no test of a Boolean
}

TEST_F(FindRows, TheTestsFollowTheFieldKindOrTheExtension) {
  auto two = addExtension(*app, q("Sold in"), q("album"), QStringList({q("is"), q("is not")}));
  auto one = addExtension(*app, q("Reissued"), q("album"), QStringList({q("since")}));
  auto none = addExtension(*app, q("Mute"), q("album"), std::nullopt);
  addExtension(*app, q("Elsewhere"), q("track"), QStringList({q("x")}));
  makeList(q("album"), q("title"));
  openDialog(false);
  w->PlusBtn()->click();

  const struct {
    const char* field;
    QStringList tests;
  } cases[] = {
      {"album.explicit", {q("is True"), q("is False"), q("is Empty"), q("is Not Empty")}},
      {"album.released", kFieldTests},
      {"album.price", kFieldTests},
      {"album.title", kFieldTests},
      {"Sold in", {q("is"), q("is not")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    menus().choices = {q(c.field), QString()};
    click(0, 1);
    click(0, 2);
    EXPECT_EQ(lastMenu(), c.tests);
  }
  // The field menu: the fields, a separator, this table's extensions in
  // registration order.
  const std::vector<platform::MenuItem>& fields = menus().shown.front();
  ASSERT_GE(fields.size(), 4u);
  EXPECT_EQ(fields[fields.size() - 4].text, q("-"));
  EXPECT_EQ(fields[fields.size() - 3].text, q("Sold in"));
  EXPECT_EQ(fields.back().text, q("Mute"));
  EXPECT_EQ(tagExtension(0), two);

  // One test is filled in by itself; two leave the test cell; none offers
  // an empty menu, which is not shown.
  grid().setCell(0, 2, q("earlier"));
  menus().choices = {q("Reissued")};
  click(0, 1);
  EXPECT_EQ(cells(0), QStringList({"", "Reissued", "since", ""}));
  EXPECT_EQ(tagExtension(0), one);
  menus().choices = {q("Mute")};
  click(0, 1);
  EXPECT_EQ(grid().Cell(0, 2), q("since"));
  const size_t shown = menus().shown.size();
  click(0, 2);
  EXPECT_EQ(menus().shown.size(), shown);
  EXPECT_EQ(tagExtension(0), none);
}

TEST_F(FindRows, AnExtensionRowOffersItsValuesSorted) {
  auto extension = addExtension(*app, q("Label"), q("album"), QStringList({q("is")}));
  extension->values = QStringList({q("Verve"), q("Atlantic"), q("blue note")});
  makeList(q("album"), q("title"));
  openDialog(false);
  w->Expand();
  w->PlusBtn()->click();
  w->PlusBtn()->click();
  grid().setListIndex(0);
  menus().choices = {q("Label")};
  click(0, 1);
  grid().setCell(0, 3, q("Ver"));

  const std::optional<ChoiceDictionary> values = w->ListboxAdvancedSearch_ValuesForPopupMenu(0, 3);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->count(), 3);
  for (qsizetype i = 0; i < 3; ++i) EXPECT_EQ(values->key(i).toLongLong(), i);
  EXPECT_EQ(QStringList({values->value(0).toString(), values->value(1).toString(), values->value(2).toString()}),
            QStringList({"Atlantic", "blue note", "Verve"}));
  EXPECT_EQ(extension->asked.last(), q("values Ver"));
  // A field row, a row without a tag and no row give no popup.
  EXPECT_FALSE(w->ListboxAdvancedSearch_ValuesForPopupMenu(1, 3).has_value());
  EXPECT_FALSE(w->ListboxAdvancedSearch_ValuesForPopupMenu(-1, 3).has_value());

  // The grid opens its own popup on the cell, in that order, and the
  // dialog's menu stays shut.
  const size_t shown = menus().shown.size();
  click(0, 3);
  ASSERT_FALSE(grid().insidePopupMenu.isNull());
  QComboBox* popup = grid().insidePopupMenu->PM();
  ASSERT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->itemText(0), q("Atlantic"));
  EXPECT_EQ(popup->itemText(2), q("Verve"));
  EXPECT_EQ(menus().shown.size(), shown);

  extension->values.reset();  // no array: no popup
  EXPECT_FALSE(w->ListboxAdvancedSearch_ValuesForPopupMenu(0, 3).has_value());
}

TEST_F(FindRows, ClearTheListIsOfferedOnlyWithRowsAndEmptiesTheGrid) {
  makeList(q("track"), q("name"));
  openDialog(false);
  w->Expand();
  std::vector<platform::MenuItem> base;
  w->ListboxAdvancedSearch_ConstructContextualMenu(base, 0, 0);
  EXPECT_TRUE(base.empty());

  w->PlusBtn()->click();
  w->PlusBtn()->click();
  menus().choices = {q("Clear the list")};
  const QPoint at = grid().visualRect(grid().model()->index(0, 1)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid().viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid().viewport(), &event);
  ASSERT_EQ(menus().shown.size(), 1u);
  EXPECT_EQ(lastMenu(), QStringList({"Clear the list"}));
  EXPECT_EQ(grid().RowCount(), 0);
  EXPECT_FALSE(w->MoinsBtn()->isEnabled());

  // The caption is compared without regard to case; another item does
  // nothing.
  w->PlusBtn()->click();
  platform::MenuItem other;
  other.text = q("Copy");
  EXPECT_FALSE(w->ListboxAdvancedSearch_ContextualMenuAction(other));
  EXPECT_EQ(grid().RowCount(), 1);
  platform::MenuItem shouted;
  shouted.text = q("CLEAR THE LIST");
  EXPECT_FALSE(w->ListboxAdvancedSearch_ContextualMenuAction(shouted));
  EXPECT_EQ(grid().RowCount(), 0);
}

TEST_F(FindRows, ADraggedRowKeepsItsCellsAndTag) {
  makeList(q("track"), q("name"));
  openDialog(false);
  w->Expand();
  for (int i = 0; i < 3; ++i) w->PlusBtn()->click();
  grid().setListIndex(0);
  menus().choices = {q("track.milliseconds"), q("is more than")};
  click(0, 1);
  click(0, 2);
  grid().setCell(0, 3, q("60000"));
  grid().setCell(2, 3, q("last"));

  // The drag runs through the desktop's drag loop, here a drop below the
  // last row.
  const platform::DragRunner previous = platform::installDragRunner(
      [this](QDrag& drag, Qt::DropActions, Qt::DropAction) {
        const QPoint below = grid().visualRect(grid().model()->index(2, 1)).center() +
                             QPoint(0, grid().DefaultRowHeight() / 3);
        const Qt::DropActions actions = Qt::MoveAction;
        QDragEnterEvent enter(below, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &enter);
        QDragMoveEvent move(below, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &move);
        QDropEvent drop(below, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &drop);
        return Qt::MoveAction;
      });
  qrxtest::doubles().clock->advanceMs(2000);
  // Pressed in its value cell: a press elsewhere on the selected row opens
  // that cell's menu.
  const QPoint from = grid().visualRect(grid().model()->index(0, 3)).center();
  QWidget* viewport = grid().viewport();
  const auto mouse = [viewport](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, from + QPoint(0, 60), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, from + QPoint(0, 60), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  platform::installDragRunner(previous);

  ASSERT_EQ(grid().RowCount(), 3);
  EXPECT_EQ(cells(2), QStringList({"", "track.milliseconds", "is more than", "60000"}));
  EXPECT_EQ(tagField(2), db->GetField(q("track.milliseconds")));
  EXPECT_EQ(cells(1), QStringList({"And", "", "", "last"}));
  EXPECT_EQ(tagField(0), nullptr);
}
