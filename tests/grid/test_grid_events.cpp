// The grid's drag and menu events, driven offscreen: drops synthesised on
// the viewport and the heading (drag enter, move and drop events carrying
// real drag data), row drags started by a press that moves (the drag itself
// runs through a test runner, which drops it where a user would), presses
// the holder claims, and contextual menus through the popup double.
#include "GridTestSupport.h"
#include "platform/DragItems.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

using E = RecordingOwner;

namespace {

// A holder that records the drag and menu events and answers as scripted.
class EventOwner : public RecordingOwner {
public:
  struct Drop {
    qint64 x, y, row, column;
    QStringList formats;
    QList<QUrl> urls;
    QByteArray tables;  // the "TABL" values of the item list, joined by ","
  };
  std::vector<Drop> drops;
  bool refuseEnter = false;
  std::function<bool(qint64 row, qint64 column)> refuseOver;
  std::function<bool(QDrag&)> onDragRow;
  std::function<bool(CommonListBox&)> onReorder;
  QStringList rowsAtReorder;  // column 0 as the holder saw it during DragReorderRows
  bool claimHeading = false;
  std::vector<platform::MenuItem> menuItems;
  bool menuAnswer = false;

  static QByteArray tablesOf(const QMimeData& data) {
    QByteArrayList tables;
    if (const std::optional<platform::DragItems> items = platform::readDragItems(data))
      for (const platform::DragItem& item : *items)
        if (item.has("TABL")) tables << item.value("TABL");
    return tables.join(',');
  }

  bool MouseDown(CommonListBox& grid, qint64, qint64 y) override {
    events << e("MouseDown");
    return claimHeading && y < grid.horizontalHeader()->geometry().bottom();
  }
  void MouseDrag(CommonListBox&, qint64 x, qint64 y) override { events << e("MouseDrag", {x, y}); }
  bool DragRow(CommonListBox&, QDrag& drag, qint64 row) override {
    events << e("DragRow", {row});
    return onDragRow ? onDragRow(drag) : false;
  }
  bool DragEnter(CommonListBox&, const QMimeData&, Qt::DropAction) override {
    events << e("DragEnter");
    return refuseEnter;
  }
  bool DragOver(CommonListBox&, qint64, qint64, qint64 row, qint64 column, const QMimeData&, Qt::DropAction) override {
    events << e("DragOver", {row, column});
    return refuseOver ? refuseOver(row, column) : false;
  }
  void DropObject(CommonListBox&, qint64 x, qint64 y, qint64 row, qint64 column, const QMimeData& data,
                  Qt::DropAction) override {
    events << e("DropObject", {row, column});
    drops.push_back({x, y, row, column, data.formats(), data.urls(), tablesOf(data)});
  }
  bool DragReorderRows(CommonListBox& grid, qint64 newPosition, qint64 parentRow) override {
    events << e("DragReorderRows", {newPosition, parentRow});
    rowsAtReorder.clear();
    for (qint64 r = 0; r < grid.RowCount(); ++r) rowsAtReorder << grid.Cell(r, 0);
    return onReorder ? onReorder(grid) : false;
  }
  bool ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& base, qint64 x, qint64 y) override {
    events << e("ConstructContextualMenu", {x, y});
    base.insert(base.end(), menuItems.begin(), menuItems.end());
    return menuAnswer;
  }
  bool ContextualMenuAction(CommonListBox&, const platform::MenuItem& item) override {
    events << QStringLiteral("ContextualMenuAction(%1)").arg(item.name);
    return false;
  }
};

platform::MenuItem item(const char* text, const char* name) {
  platform::MenuItem m;
  m.text = QString::fromUtf8(text);
  m.name = QString::fromUtf8(name);
  return m;
}

// Drag data as a record list writes it: a first item, then the table.
QMimeData* recordDrag(const QByteArray& token = platform::dragItemsToken()) {
  platform::DragItem first;
  platform::DragItem table;
  table.set("TABL", "Album");
  platform::DragItem count;
  count.set("NBDR", "1");
  platform::DragItem row;
  row.set("ROID", "7");
  auto* data = new QMimeData;
  data->setData(platform::dragItemsMimeType(), platform::encodeDragItems({first, table, count, row}, token));
  return data;
}

QMimeData* fileDrag(const char* path) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromUtf8(path))});
  return data;
}

// What a drag did at each step over a widget: whether the enter, the move
// and the drop were accepted.
struct DragSteps {
  bool entered = false;
  bool moved = false;
  bool dropped = false;
};

DragSteps dragOver(QWidget* target, const QPoint& at, const QMimeData* data) {
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  DragSteps steps;
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  steps.entered = enter.isAccepted();
  QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  steps.moved = move.isAccepted();
  QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  steps.dropped = drop.isAccepted();
  return steps;
}

class GridEventsTest : public GridTest {
protected:
  EventOwner holder;
  platform::DragRunner previousRunner;
  // What the runner saw of each drag, copied while it ran.
  int dragsRun = 0;
  QStringList dragFormats;
  QByteArray dragTables;
  std::function<void(QDrag&)> whileDragging;

  void SetUp() override {
    GridTest::SetUp();
    grid->setOwner(&holder);
    previousRunner = platform::installDragRunner([this](QDrag& drag, Qt::DropActions, Qt::DropAction) {
      ++dragsRun;
      dragFormats = drag.mimeData()->formats();
      dragTables = EventOwner::tablesOf(*drag.mimeData());
      if (whileDragging) whileDragging(drag);
      return Qt::IgnoreAction;
    });
  }
  void TearDown() override { platform::installDragRunner(previousRunner); }

  // Five rows A..E in three columns, shown.
  void fillLetters() {
    fill({"name", "n", "x"}, {{"A", "1", "a"}, {"B", "2", "b"}, {"C", "3", "c"}, {"D", "4", "d"}, {"E", "5", "e"}});
    show();
  }

  QStringList firstColumn() const {
    QStringList texts;
    for (qint64 r = 0; r < grid->RowCount(); ++r) texts << grid->Cell(r, 0);
    return texts;
  }

  void mouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  // A press on the row, then moves with the button held well past the
  // start distance, then the release.
  void pressAndDrag(qint64 row, const QPoint& by = QPoint(0, 40)) {
    later();  // never the second click of a double click
    QWidget* viewport = grid->viewport();
    const QPoint from = centre(row, 0);
    mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, from + by / 4, Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }

  // The upper quarter of a row, where a reorder drop lands before it.
  QPoint aboveRow(qint64 row) const { return centre(row, 1) - QPoint(0, grid->DefaultRowHeight() / 4); }

  QPoint inHeading(qint64 column) const {
    return QPoint(grid->horizontalHeader()->sectionViewportPosition(static_cast<int>(column)) + 20, 5);
  }
};

}  // namespace

// ------------------------------------------------------------ drops

TEST_F(GridEventsTest, DropsOfAcceptedTypesReachTheHolderWithTheirCell) {
  fillLetters();
  EXPECT_TRUE(grid->AcceptRawDataDrop(QStringLiteral("TABL")));
  grid->AcceptFileDrop(QStringLiteral("image/jpeg"), QStringLiteral("jpg;jpeg"));
  holder.events.clear();

  std::unique_ptr<QMimeData> records(recordDrag());
  const DragSteps onRecords = dragOver(grid->viewport(), centre(2, 1), records.get());
  EXPECT_TRUE(onRecords.entered && onRecords.moved && onRecords.dropped);
  std::unique_ptr<QMimeData> file(fileDrag("/music/Cover.jpg"));
  const DragSteps onFile = dragOver(grid->viewport(), centre(4, 0), file.get());
  EXPECT_TRUE(onFile.entered && onFile.moved && onFile.dropped);

  EXPECT_EQ(holder.events, QStringList({E::e("DragEnter"), E::e("DragOver", {2, 1}), E::e("DropObject", {2, 1}),
                                        E::e("DragEnter"), E::e("DragOver", {4, 0}), E::e("DropObject", {4, 0})}));
  ASSERT_EQ(holder.drops.size(), 2u);
  EXPECT_EQ(holder.drops[0].tables, "Album");
  const QPoint inGrid = grid->viewport()->mapTo(grid, centre(2, 1));
  EXPECT_EQ(QPoint(holder.drops[0].x, holder.drops[0].y), inGrid);
  ASSERT_EQ(holder.drops[1].urls.size(), 1);
  EXPECT_EQ(holder.drops[1].urls.first().toLocalFile(), "/music/Cover.jpg");
}

TEST_F(GridEventsTest, ForeignAndUnlistedDragsNeverReachTheHolder) {
  fillLetters();
  grid->AcceptRawDataDrop(QStringLiteral("FILD"));
  grid->AcceptFileDrop(QStringLiteral("application/pdf"), QStringLiteral("pdf"));
  holder.events.clear();

  std::vector<std::unique_ptr<QMimeData>> drags;
  drags.emplace_back(recordDrag());  // rows of a record list: no "FILD"
  platform::DragItem field;
  field.set("FILD", "Title");
  drags.emplace_back(new QMimeData);  // a field drag of another instance
  drags.back()->setData(platform::dragItemsMimeType(), platform::encodeDragItems({field}, QByteArray(16, 'x')));
  drags.emplace_back(fileDrag("/music/Cover.png"));
  drags.emplace_back(new QMimeData);
  drags.back()->setText(QStringLiteral("FILD"));
  for (const auto& data : drags) {
    SCOPED_TRACE(data->formats().join(QLatin1Char(',')).toStdString());
    const DragSteps steps = dragOver(grid->viewport(), centre(1, 1), data.get());
    EXPECT_FALSE(steps.entered || steps.moved || steps.dropped);
  }
  EXPECT_TRUE(holder.events.isEmpty()) << holder.events.join(' ').toStdString();

  // A grid that registered nothing takes no drop at all.
  CommonListBox plain(&window);
  EXPECT_FALSE(plain.viewport()->acceptDrops());
}

TEST_F(GridEventsTest, HolderRefusesAtTheEntryOrAtOnePlace) {
  fillLetters();
  grid->AcceptRawDataDrop(QStringLiteral("TABL"));
  std::unique_ptr<QMimeData> records(recordDrag());

  holder.refuseEnter = true;
  const DragSteps refused = dragOver(grid->viewport(), centre(1, 0), records.get());
  EXPECT_FALSE(refused.entered || refused.moved || refused.dropped);

  holder.refuseEnter = false;
  holder.refuseOver = [](qint64 row, qint64) { return row == 0; };
  const DragSteps onFirst = dragOver(grid->viewport(), centre(0, 0), records.get());
  EXPECT_TRUE(onFirst.entered);
  EXPECT_FALSE(onFirst.moved || onFirst.dropped);
  EXPECT_TRUE(holder.drops.empty());
  const DragSteps onSecond = dragOver(grid->viewport(), centre(1, 0), records.get());
  EXPECT_TRUE(onSecond.moved && onSecond.dropped);
  EXPECT_EQ(holder.drops.size(), 1u);
}

TEST_F(GridEventsTest, DragsOverTheHeadingHaveAColumnAndNoRow) {
  fillLetters();
  grid->AcceptRawDataDrop(QStringLiteral("TABL"));
  holder.events.clear();
  std::unique_ptr<QMimeData> records(recordDrag());
  const DragSteps steps = dragOver(grid->horizontalHeader()->viewport(), inHeading(2), records.get());
  EXPECT_TRUE(steps.entered && steps.moved && steps.dropped);
  EXPECT_EQ(holder.events, QStringList({E::e("DragEnter"), E::e("DragOver", {-1, 2}), E::e("DropObject", {-1, 2})}));
  ASSERT_EQ(holder.drops.size(), 1u);
  EXPECT_LT(holder.drops[0].y, grid->horizontalHeader()->geometry().bottom());
}

// ------------------------------------------------------------ drags out

TEST_F(GridEventsTest, RowDragsAreFilledByTheHolderAndRunOnlyWhenThereIsOne) {
  fillLetters();
  grid->setSelectionType(GridCodes::SelectionMultiple);
  grid->setEnableDrag(true);
  grid->setListIndex(1);

  // Unanswered, with no reordering: nothing is dragged.
  pressAndDrag(1);
  EXPECT_EQ(holder.count(E::e("DragRow", {1})), 1);
  EXPECT_EQ(dragsRun, 0);

  // The holder fills the drag: it runs with the holder's data only.
  holder.onDragRow = [](QDrag& drag) {
    platform::DragItem first;
    platform::DragItem table;
    table.set("TABL", "Album");
    platform::writeDragItems(*drag.mimeData(), {first, table});
    return true;
  };
  pressAndDrag(1);
  EXPECT_EQ(dragsRun, 1);
  EXPECT_EQ(dragFormats, QStringList({platform::dragItemsMimeType()}));
  EXPECT_EQ(dragTables, "Album");

  // A grid that does not drag rows raises nothing.
  holder.events.clear();
  grid->setEnableDrag(false);
  pressAndDrag(1);
  EXPECT_FALSE(holder.saw("DragRow"));
  EXPECT_EQ(dragsRun, 1);
}

// ------------------------------------------------------------ reordering

TEST_F(GridEventsTest, ReorderDropAsksTheHolderBeforeAnyRowMovesThenMovesThem) {
  fillLetters();
  grid->setSelectionType(GridCodes::SelectionMultiple);
  grid->setEnableDragReorder(true);
  grid->setRowTag(3, 403);
  grid->setListIndex(3);
  whileDragging = [this](QDrag& drag) { dragOver(grid->viewport(), aboveRow(0), drag.mimeData()); };

  pressAndDrag(3);
  EXPECT_EQ(dragsRun, 1);
  EXPECT_FALSE(holder.saw("DragRow"));  // rows do not leave this grid
  EXPECT_EQ(holder.count(E::e("DragReorderRows", {0, -1})), 1);
  EXPECT_EQ(holder.rowsAtReorder, QStringList({"A", "B", "C", "D", "E"}));
  EXPECT_FALSE(holder.saw("DropObject"));
  EXPECT_EQ(firstColumn(), QStringList({"D", "A", "B", "C", "E"}));
  EXPECT_EQ(grid->Cell(0, 2), "d");  // rows move whole, with their tags and selection
  EXPECT_EQ(grid->RowTag(0).toLongLong(), 403);
  EXPECT_EQ(grid->SelectedRows(), QList<qint64>({0}));

  // Two rows dragged down below the last one land together, in order.
  grid->setListIndex(0);
  grid->setSelected(2, true);
  whileDragging = [this](QDrag& drag) {
    dragOver(grid->viewport(), centre(4, 0) + QPoint(0, grid->DefaultRowHeight() * 2), drag.mimeData());
  };
  pressAndDrag(2);
  EXPECT_EQ(holder.count(E::e("DragReorderRows", {3, -1})), 1);
  EXPECT_EQ(firstColumn(), QStringList({"A", "C", "E", "D", "B"}));
  EXPECT_EQ(grid->SelectedRows(), QList<qint64>({3, 4}));
}

TEST_F(GridEventsTest, AReorderTheHolderTookOrRefilledMovesNothing) {
  fillLetters();
  grid->setEnableDragReorder(true);
  grid->setListIndex(3);
  whileDragging = [this](QDrag& drag) { dragOver(grid->viewport(), aboveRow(0), drag.mimeData()); };

  holder.onReorder = [](CommonListBox&) { return true; };
  pressAndDrag(3);
  EXPECT_EQ(firstColumn(), QStringList({"A", "B", "C", "D", "E"}));

  // Answering false after filling the grid anew: the new rows stay as filled.
  holder.onReorder = [](CommonListBox& g) {
    g.DeleteAllRows();
    for (const char* letter : {"D", "A", "B", "C", "E"}) g.AddRow({QString::fromLatin1(letter)});
    return false;
  };
  grid->setListIndex(3);
  pressAndDrag(3);
  EXPECT_EQ(holder.count(E::e("DragReorderRows", {0, -1})), 2);
  EXPECT_EQ(firstColumn(), QStringList({"D", "A", "B", "C", "E"}));

  // Dropped on its own place: nothing to ask.
  grid->setListIndex(2);
  whileDragging = [this](QDrag& drag) { dragOver(grid->viewport(), aboveRow(2), drag.mimeData()); };
  pressAndDrag(2);
  EXPECT_EQ(holder.count(E::e("DragReorderRows", {0, -1})), 2);
  EXPECT_FALSE(holder.saw("DragReorderRows(2"));
}

TEST_F(GridEventsTest, OnlyTheGridItselfReordersItsRows) {
  fillLetters();
  grid->setEnableDragReorder(true);
  grid->setEnableDrag(true);
  grid->setListIndex(1);
  holder.onDragRow = [](QDrag& drag) {
    platform::DragItem table;
    table.set("TABL", "Album");
    platform::writeDragItems(*drag.mimeData(), {table});
    return true;
  };
  // A second grid of this process that reorders and takes "TABL" drops.
  EventOwner otherHolder;
  auto* other = new CommonListBox(&window);
  other->setColumnCount(1);
  for (const char* letter : {"P", "Q"}) other->AddRow({QString::fromLatin1(letter)});
  other->setOwner(&otherHolder);
  other->setEnableDragReorder(true);
  other->AcceptRawDataDrop(QStringLiteral("TABL"));
  other->setGeometry(0, 0, 200, 100);
  other->show();
  other->setListIndex(1);
  QApplication::processEvents();
  DragSteps onOther;
  whileDragging = [&](QDrag& drag) { onOther = dragOver(other->viewport(), QPoint(5, 2), drag.mimeData()); };

  pressAndDrag(1);
  EXPECT_EQ(dragsRun, 1);
  EXPECT_TRUE(dragFormats.contains(platform::dragItemsMimeType()));
  EXPECT_EQ(dragFormats.size(), 2);  // the holder's list and the grid's own mark
  EXPECT_TRUE(onOther.dropped);
  EXPECT_EQ(otherHolder.count(E::e("DropObject", {0, 0})), 1);
  EXPECT_FALSE(otherHolder.saw("DragReorderRows"));
  EXPECT_EQ(other->Cell(0, 0), "P");
  other->setOwner(nullptr);
}

// ------------------------------------------------------------ claimed presses

TEST_F(GridEventsTest, AClaimedHeadingPressSendsItsMovesToMouseDragAndNeverSorts) {
  fillLetters();
  holder.claimHeading = true;
  holder.events.clear();
  QWidget* header = grid->horizontalHeader()->viewport();
  const QPoint from = inHeading(1);
  mouse(header, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(header, QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  mouse(header, QEvent::MouseMove, from + QPoint(60, 2), Qt::NoButton, Qt::LeftButton);
  mouse(header, QEvent::MouseButtonRelease, from + QPoint(60, 2), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  const QPoint at = header->mapTo(grid, from);
  EXPECT_EQ(holder.events, QStringList({E::e("MouseDown"), E::e("MouseDrag", {at.x() + 30, at.y()}),
                                        E::e("MouseDrag", {at.x() + 60, at.y() + 2})}));
  EXPECT_EQ(grid->SortedColumn(), -1);

  // A drag started from MouseDrag takes the release: the first move without
  // the button is past the press, and an ordinary move again.
  grid->showContentOfHeaderInHelptag = true;  // heading moves reach MouseMove
  holder.events.clear();
  mouse(header, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(header, QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  mouse(header, QEvent::MouseMove, from + QPoint(40, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(holder.events,
            QStringList({E::e("MouseDown"), E::e("MouseDrag", {at.x() + 30, at.y()}), E::e("MouseMove")}));
  grid->showContentOfHeaderInHelptag = false;

  // A press on a cell the holder leaves alone is a click, and its moves
  // are no MouseDrag.
  holder.events.clear();
  pressAndDrag(2, QPoint(5, 0));
  EXPECT_TRUE(holder.saw("CellClick(2,0)"));
  EXPECT_FALSE(holder.saw("MouseDrag"));
  EXPECT_EQ(grid->ListIndex(), 2);
}

// ------------------------------------------------------------ contextual menu

TEST_F(GridEventsTest, SecondaryClickShowsTheHolderMenuAndHandsBackTheChoice) {
  fillLetters();
  grid->setListIndex(1);
  holder.menuItems = {item("Open selection in a new window", "open"), item("-", ""), item("Set line color…", "colour")};
  qrxtest::doubles().popupMenus->choices = {QStringLiteral("colour")};
  holder.events.clear();

  const QPoint at = centre(3, 1);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &click);

  const QPoint inGrid = grid->viewport()->mapTo(grid, at);
  EXPECT_EQ(holder.events, QStringList({E::e("ConstructContextualMenu", {inGrid.x(), inGrid.y()}),
                                        QStringLiteral("ContextualMenuAction(colour)")}));
  ASSERT_EQ(qrxtest::doubles().popupMenus->shown.size(), 1u);
  EXPECT_EQ(qrxtest::doubles().popupMenus->shown[0].size(), 3u);
  EXPECT_EQ(qrxtest::doubles().popupMenus->positions[0], grid->viewport()->mapToGlobal(at));
  // The holder answered false: nothing of the grid changed.
  EXPECT_EQ(firstColumn(), QStringList({"A", "B", "C", "D", "E"}));
  EXPECT_EQ(grid->SelectedRows(), QList<qint64>({1}));
}

TEST_F(GridEventsTest, NoMenuWithoutItemsNorOverAnInCellEditor) {
  fillLetters();
  holder.menuAnswer = true;  // an answer alone shows nothing
  const QPoint at = centre(1, 0);
  QContextMenuEvent empty(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &empty);
  EXPECT_EQ(holder.count(E::e("ConstructContextualMenu",
                              {grid->viewport()->mapTo(grid, at).x(), grid->viewport()->mapTo(grid, at).y()})),
            1);
  EXPECT_TRUE(qrxtest::doubles().popupMenus->shown.empty());

  // A click over the cell being edited belongs to the editor.
  holder.menuItems = {item("Open the list in a new window", "list")};
  grid->setColumnType(0, GridCodes::TypeEditable);
  grid->EditCell(2, 0);
  ASSERT_TRUE(grid->isEditingCell());
  holder.events.clear();
  QContextMenuEvent onEditor(QContextMenuEvent::Mouse, centre(2, 0), grid->viewport()->mapToGlobal(centre(2, 0)));
  QApplication::sendEvent(grid->viewport(), &onEditor);
  EXPECT_FALSE(holder.saw("ConstructContextualMenu"));
  EXPECT_TRUE(qrxtest::doubles().popupMenus->shown.empty());
}
