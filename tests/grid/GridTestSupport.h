// A holder that records every event a grid raises and answers the ones a
// test scripts, and a fixture that shows a real grid in an offscreen window
// with a fake clock far from zero (so the first click is no double click).
#pragma once

#include "grid/CommonListBox.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stay in
// the global namespace, where Qt declares these classes. They make failed comparisons show
// readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(", ").toStdString() << ']'; }

// Handlers write their name and arguments into events through e(), then answer from the fields a
// test has set. Until a test sets them, yes-or-no questions get false and no choices are offered.
class RecordingOwner : public CommonListBoxOwner {
public:
  QStringList events;                     // every event but the paint events
  QStringList painted;                    // CellBackgroundPaint, in order
  std::optional<ChoiceDictionary> combo;  // offered for comboColumn
  std::optional<ChoiceDictionary> popup;  // offered for popupColumn
  // Columns count from 0, so -1 matches none. A test has to set both the column and its dictionary
  // before choices are offered.
  qint64 comboColumn = -1;
  qint64 popupColumn = -1;
  int popupAsked = 0;
  bool handleSort = false;
  bool sortColumnAnswer = false;
  bool copyAnswer = false;
  bool deleteAnswer = false;
  // Runs after the event is logged and may change the grid, for example by adding the row asked
  // for. The handler returns 0 either way.
  std::function<void(CommonListBox&)> onAddAtEnd;
  std::function<void(CommonListBox&)> onAddAfterCurrent;
  std::function<bool(GridGraphics&, qint64, qint64)> onBackground;

  // Builds the text under which an event is logged, also for use in expectations: e("CellAction",
  // {2, 0}) gives CellAction(2,0), and no arguments give GotFocus().
  static QString e(const char* name, std::initializer_list<qint64> args = {}) {
    QStringList parts;
    for (qint64 a : args) parts.append(QString::number(a));
    return QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  int count(const QString& event) const { return static_cast<int>(events.count(event)); }
  // Matches the start of an entry, so a bare name finds the event whatever its arguments, while
  // count() needs the entire text.
  bool saw(const char* prefix) const {
    for (const QString& ev : events)
      if (ev.startsWith(QLatin1String(prefix))) return true;
    return false;
  }

  void DoubleClick(CommonListBox&, qint64 row) override { events << e("DoubleClick", {row}); }
  bool SpecificDeleteLines(CommonListBox&) override {
    events << e("SpecificDeleteLines");
    return deleteAnswer;
  }
  void GotFocus(CommonListBox&) override { events << e("GotFocus"); }
  void LostFocus(CommonListBox&) override { events << e("LostFocus"); }
  bool HandleSortColumn(CommonListBox&, qint64 c) override {
    events << e("HandleSortColumn", {c});
    return handleSort;
  }
  bool SortColumn(CommonListBox&, qint64 c) override {
    events << e("SortColumn", {c});
    return sortColumnAnswer;
  }
  void CellDoubleClic(CommonListBox&, qint64 r, qint64 c) override { events << e("CellDoubleClic", {r, c}); }
  // Logs the code of the first character, so a carriage return gives KeyDown(13) and an empty key
  // KeyDown(0).
  bool KeyDown(CommonListBox&, const QString& key) override {
    events << QStringLiteral("KeyDown(%1)").arg(key.isEmpty() ? 0 : key.at(0).unicode());
    return false;
  }
  qint64 AddRecordAtEndOfList(CommonListBox& grid, qint64 r, qint64 c) override {
    events << e("AddRecordAtEndOfList", {r, c});
    if (onAddAtEnd) onAddAtEnd(grid);
    return 0;
  }
  qint64 AddRecordAfterCurrent(CommonListBox& grid, qint64 r, qint64 c) override {
    events << e("AddRecordAfterCurrent", {r, c});
    if (onAddAfterCurrent) onAddAfterCurrent(grid);
    return 0;
  }
  void MouseMove(CommonListBox&, qint64, qint64) override { events << e("MouseMove"); }
  // Requests are counted for every column, even those without a menu, and leave no entry in
  // events. Requests for combo box values and for copying are neither counted nor logged.
  std::optional<ChoiceDictionary> ValuesForPopupMenu(CommonListBox&, qint64, qint64 c) override {
    ++popupAsked;
    return c == popupColumn ? popup : std::nullopt;
  }
  std::optional<ChoiceDictionary> ValuesForCombobox(CommonListBox&, qint64, qint64 c) override {
    return c == comboColumn ? combo : std::nullopt;
  }
  void CellAction(CommonListBox&, qint64 r, qint64 c) override { events << e("CellAction", {r, c}); }
  void Scrolled(CommonListBox&, qint64 previous) override { events << e("Scrolled", {previous}); }
  // Kept out of events because repaints come as the window system asks for them and would upset
  // exact comparisons of that list.
  bool CellBackgroundPaint(CommonListBox&, GridGraphics& g, qint64 r, qint64 c) override {
    painted << e("CellBackgroundPaint", {r, c});
    return onBackground ? onBackground(g, r, c) : false;
  }
  void CellLostFocus(CommonListBox&, qint64 r, qint64 c) override { events << e("CellLostFocus", {r, c}); }
  void CellGotFocus(CommonListBox&, qint64 r, qint64 c) override { events << e("CellGotFocus", {r, c}); }
  bool DoCopyTheList(CommonListBox&) override { return copyAnswer; }
  // The last two arguments are not logged, so expectations name only the cell.
  bool CellClick(CommonListBox&, qint64 r, qint64 c, qint64, qint64) override {
    events << e("CellClick", {r, c});
    return false;
  }
  void Open(CommonListBox&) override { events << e("Open"); }
};

class GridTest : public ::testing::Test {
protected:
  RecordingOwner owner;  // outlives the window, which may still report focus while it closes
  QWidget window;
  CommonListBox* grid = nullptr;

  void SetUp() override {
    qrxtest::doubles().clock->advanceMs(100000);
    window.resize(480, 320);
    // The window owns the grid as its child and deletes it, so the pointer must not be deleted
    // here.
    grid = new CommonListBox(&window);
    grid->setGeometry(0, 0, 480, 320);
    grid->setOwner(&owner);
  }

  // Columns of 100 pixels, the given headings and rows; then the window is shown.
  void fill(const QStringList& headings, const std::vector<QStringList>& rows) {
    // The window stays hidden after this; a test calls show() before it clicks. Three headings
    // give the widths 100,100,100.
    grid->setColumnCount(headings.size());
    grid->setHeadings(headings);
    QStringList widths;
    for (qsizetype i = 0; i < headings.size(); ++i) widths << QStringLiteral("100");
    grid->setColumnWidths(widths.join(QLatin1Char(',')));
    for (const QStringList& row : rows) grid->AddRow(row);
  }

  void show() {
    window.show();
    window.activateWindow();
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  // Row and column count from 0. The point is in viewport coordinates, which is why click() sends
  // the mouse event to the viewport and not to the grid.
  QPoint centre(qint64 row, qint64 column) const {
    return grid->visualRect(grid->gridModel().index(static_cast<int>(row), static_cast<int>(column))).center();
  }

  // The fake clock does not move by itself, so two clicks in a row happen at the same moment. Call
  // later() between them when they must not count as a double click.
  void click(qint64 row, qint64 column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(row, column));
    QApplication::processEvents();
  }

  void later(qint64 ms = 1000) { qrxtest::doubles().clock->advanceMs(ms); }

  // Replaces whatever was held before and stays in force until the next call, so hold(0) releases
  // the keys. click() itself passes no modifier.
  void hold(unsigned modifiers) { qrxtest::doubles().keys->held = modifiers; }

  QWidget* focused() const { return QApplication::focusWidget(); }
};
