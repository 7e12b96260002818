// The calendar window: its controls, the redraw of the month, clicks and
// the navigation handlers.
#include "fields/pickers/CCQRXDateChooserWindow.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/WindowPlacement.h"
#include "fields/pickers/UpDownArrows.h"
#include "util/Dates.h"
#include "util/Numbers.h"
#include "util/WindowsAndControls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using platform::DateTime;

namespace {
// Neither colour carries an alpha byte; QColor ignores the alpha of a QRgb and makes the colour
// opaque.
constexpr QRgb kInactiveSelection = 0xD4D4D4;
constexpr QRgb kTodayColour = 0xFF0000;
// Room above and below the headings' text.
constexpr int kHeadingMargin = 2;
// The day numbers are never drawn smaller than this (pixels).
constexpr int kSmallestDaySize = 7;
}  // namespace

// GetDate is dereferenced only after both tests, so an undefined or missing date falls back to
// DateDuJour. Passing the field's address on is what later sends the chosen day to the field
// instead of to mChosenDate.
CCQRXDateChooserWindow::CCQRXDateChooserWindow(DateChooserClient& control, QWidget* parent)
    : CCQRXDateChooserWindow(
          &control, control.IsUndefined() || !control.GetDate() ? Utilitaires::DateDuJour() : *control.GetDate(),
          parent) {}

CCQRXDateChooserWindow::CCQRXDateChooserWindow(const DateTime& date, QWidget* parent)
    : CCQRXDateChooserWindow(nullptr, date, parent) {}

CCQRXDateChooserWindow::CCQRXDateChooserWindow(DateChooserClient* control, const DateTime& shown, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mCCQRXDateControl(control) {
  // The controls come first because RedrawListDays writes into the grid, the year field and the
  // pop-up without testing them for null.
  buildControls();
  mDateToEdit = shown;
  RedrawListDays();
}

CCQRXDateChooserWindow::~CCQRXDateChooserWindow() = default;

void CCQRXDateChooserWindow::buildControls() {
  using namespace WksUITools;
  setWindowTitle(kTitle());
  setModal(true);
  setFixedSize(205, 241);

  mListboxDays = new CommonListBox(this);
  mListboxDays->setColumnCount(CalendarMonth::kColumns);
  mListboxDays->setHeadings(kListDaysHeaders().split(QLatin1Char('\t')));
  mListboxDays->setHasHeading(true);
  mListboxDays->setColumnWidths(QStringLiteral("*,*,*,*,*,*,*"));
  mListboxDays->setScrollBarVertical(true);
  mListboxDays->setScrollBarHorizontal(false);
  mListboxDays->setSelectionType(GridCodes::SelectionSingle);
  mListboxDays->setEnableDrag(false);
  mListboxDays->mHasAlternateRowBackColor = false;
  mListboxDays->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  mListboxDays->setAttribute(Qt::WA_MacShowFocusRect, false);
  for (int column = 0; column < CalendarMonth::kColumns; ++column)
    mListboxDays->setColumnAlignment(column, GridCodes::AlignCenter);
  mListboxDays->setOwner(this);
  Place(mListboxDays, 20, 75, 165, 114);
  // The fit reads the grid's contents rectangle, so it has to follow Place.
  fitDaysGrid();

  mPopupMonths = new QComboBox(this);
  // The items go in before the signal is connected: adding to an empty combo box makes the first
  // item current and emits currentIndexChanged.
  mPopupMonths->addItems(kPopMonths().split(QLatin1Char(',')));
  Place(mPopupMonths, 20, 11, 90, 20);
  connect(mPopupMonths, &QComboBox::currentIndexChanged, this, &CCQRXDateChooserWindow::PopupMonths_Change);

  mUpDownYears = new UpDownArrows(this);
  Place(mUpDownYears, 172, 11, 13, 23);
  connect(mUpDownYears, &UpDownArrows::Up, this, &CCQRXDateChooserWindow::UpDownYears_Up);
  connect(mUpDownYears, &UpDownArrows::Down, this, &CCQRXDateChooserWindow::UpDownYears_Down);

  mTextFieldYears = new QLineEdit(this);
  mTextFieldYears->setAttribute(Qt::WA_MacShowFocusRect, false);
  Place(mTextFieldYears, 122, 11, 49, 22);
  connect(mTextFieldYears, &QLineEdit::textChanged, this, &CCQRXDateChooserWindow::TextFieldYears_TextChange);

  const auto button = [this](const QString& caption, int left, int top, int width, const QString& help) {
    auto* b = new QPushButton(caption, this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. Switched off here, Enter in the dialog goes to OK, the default
    // button.
    b->setAutoDefault(false);
    b->setToolTip(help);
    Place(b, left, top, width, 20);
    return b;
  };
  mPushButtonOK = button(Utilitaires::kOK(), 105, 201, 80, QString());
  mPushButtonOK->setDefault(true);
  mPushButtonCancel = button(Utilitaires::kCancel(), 20, 201, 80, QString());
  mBtnNextMonth = button(QStringLiteral(">"), 130, 43, 55, kGoNextMonth());
  mBtnToday = button(QStringLiteral("\u2022"), 88, 43, 30, kGoToToday());
  mBtnPreviousMonth = button(QStringLiteral("<"), 20, 43, 56, kGoPreviousMonth());
  connect(mPushButtonOK, &QPushButton::clicked, this, &CCQRXDateChooserWindow::PushButtonOK_Action);
  connect(mPushButtonCancel, &QPushButton::clicked, this, &CCQRXDateChooserWindow::PushButtonCancel_Action);
  connect(mBtnNextMonth, &QPushButton::clicked, this, &CCQRXDateChooserWindow::BtnNextMonth_Action);
  connect(mBtnToday, &QPushButton::clicked, this, &CCQRXDateChooserWindow::BtnToday_Action);
  connect(mBtnPreviousMonth, &QPushButton::clicked, this, &CCQRXDateChooserWindow::BtnPreviousMonth_Action);

  // Each call puts its second widget right after its first, so the pairs form one chain and have
  // to stay in this order.
  setTabOrder(mTextFieldYears, mListboxDays);
  setTabOrder(mListboxDays, mPopupMonths);
  setTabOrder(mPopupMonths, mPushButtonOK);
  setTabOrder(mPushButtonOK, mPushButtonCancel);
  setTabOrder(mPushButtonCancel, mBtnNextMonth);
  setTabOrder(mBtnNextMonth, mBtnToday);
  setTabOrder(mBtnToday, mBtnPreviousMonth);
}

// The grid is small: six weeks of seven days under the headings. Its rows
// share the height under the headings, so that the six show without
// scrolling, and its font is the largest whose day numbers, today's bold
// one included, show whole in a column and a row.
void CCQRXDateChooserWindow::fitDaysGrid() {
  const QRect inside = mListboxDays->contentsRect();
  // Whole-pixel division matches the seven equal star columns: a contents width of 163 gives
  // columns of 23.
  const int columnWidth = inside.width() / CalendarMonth::kColumns;
  const int roomForText = columnWidth - 2 * CommonListBox::kCellTextPadding;
  QFont font = mListboxDays->font();
  // pixelSize is -1 for a font set in points; the text height then supplies the starting size. The
  // search only goes down from there, so the grid's font is never enlarged beyond this start.
  int size = std::max(font.pixelSize(), QFontMetrics(font).height());
  for (;; --size) {
    font.setPixelSize(size);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font);
    const int header = metrics.height() + kHeadingMargin;
    // The heading grows with the font, so the row height is worked out again for each size. With
    // 112 pixels inside and a text height of 13, the heading takes 15 and a row gets 97 / 6 = 16,
    // which is enough for the text.
    const int row = (inside.height() - header) / CalendarMonth::kRows;
    const bool fits = QFontMetrics(bold).horizontalAdvance(QStringLiteral("31")) <= roomForText &&
                      metrics.height() <= row;
    // The smallest size is accepted even when it does not fit; that is what guarantees the loop
    // ends.
    if (fits || size <= kSmallestDaySize) {
      mListboxDays->setFont(font);
      mListboxDays->horizontalHeader()->setFont(font);
      mListboxDays->horizontalHeader()->setFixedHeight(header);
      // A header view does not go below its minimum section size, so the minimum is lowered before
      // the row height is set. Otherwise the style's minimum could make the rows taller and bring
      // back scrolling.
      mListboxDays->verticalHeader()->setMinimumSectionSize(1);
      mListboxDays->setDefaultRowHeight(row);
      return;
    }
  }
}

void CCQRXDateChooserWindow::PlaceUnder(const QWidget& field) {
  const QWidget* window = field.window();
  const QPoint inWindow = field.mapTo(window, QPoint(0, 0));
  // geometry() leaves out the window's frame and mapTo counts from the same corner, so the sum is
  // the field's place on the screen. A window at (100, 200) with the field at (30, 40) gives an
  // anchor at (130, 240).
  const QRect anchor(window->geometry().topLeft() + inWindow, field.size());
  // Wholly on the screen, frame included: above the field when there is no
  // room under it.
  QRect area = WindowPlacement::screenAreaOf(*window);
  if (!area.isNull()) area = area.marginsRemoved(WindowPlacement::frameMargins());
  setGeometry(WindowPlacement::droppedFrom(anchor, size(), area));
}

// ------------------------------------------------------------------ redraw

void CCQRXDateChooserWindow::RedrawListDays() {
  // Every redraw starts from new, empty rows, so no number or bold mark of the previous month
  // survives. Without a date the grid stays blank.
  mListboxDays->DeleteAllRows();
  for (int row = 0; row < CalendarMonth::kRows; ++row) mListboxDays->AddRow();
  if (!mDateToEdit) return;

  // Written without signals: the year field's and the pop-up's change
  // handlers redraw, and would otherwise call this again.
  {
    const QSignalBlocker yearBlocker(mTextFieldYears);
    const QSignalBlocker monthBlocker(mPopupMonths);
    mTextFieldYears->setText(QString::number(mDateToEdit->year()));
    // Months count from 1 and the pop-up's entries from 0; PopupMonths_Change adds the one back.
    mPopupMonths->setCurrentIndex(mDateToEdit->month() - 1);
  }

  const CalendarMonth::Month month = CalendarMonth::layout(*mDateToEdit, Utilitaires::DateDuJour());
  for (int row = 0; row < CalendarMonth::kRows; ++row)
    for (int column = 0; column < CalendarMonth::kColumns; ++column) {
      const int day = month.days[row][column];
      // A zero marks a cell outside the month. It stays without text, and CellClick relies on that
      // to refuse it as a selection.
      if (day == 0) continue;
      mListboxDays->setCell(row, column, QString::number(day));
      // The bold mark is how today's cell is remembered: CellTextPaint reads it back to choose the
      // red, bold drawing.
      mListboxDays->setCellBold(row, column, month.today == CalendarMonth::Cell{row, column});
    }
  // The selection is taken afresh from the layout, so a cell clicked in one month does not stay
  // selected at the same place in the next.
  LRSelectedCells = month.selected;
  mListboxDays->viewport()->update();
}

// The common end of the navigation handlers: they work out a date, and the controls then follow
// from mDateToEdit. The signal blockers in the redraw keep this from coming back through the
// handlers.
void CCQRXDateChooserWindow::showDate(const DateTime& date) {
  mDateToEdit = date;
  RedrawListDays();
}

bool CCQRXDateChooserWindow::isLRCellSelected(qint64 row, qint64 column) const {
  return LRSelectedCells && LRSelectedCells->row == row && LRSelectedCells->column == column;
}

// --------------------------------------------------------- the grid's events

bool CCQRXDateChooserWindow::CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64, qint64) {
  // Two clicks make a double click when they hit the same cell in less than the double-click time.
  // If that time were 30 ticks, clicks at 100 and 120 would pair, but clicks at 100 and 130 would
  // not.
  const qint64 now = platform::clock().ticks();
  if (now - mLastClickTime < Utilitaires::doubleClickTime() && row == mLastLRRowClick && column == mLastLRColumnClick) {
    ListboxDaysDoubleClick();
    mLastClickTime = platform::clock().ticks();
  } else {
    mLastClickTime = now;
    // Only a cell with text can become the selection; a click on a blank one leaves the selected
    // day as it was. No date changes here, since the day is read from the cell when it is chosen.
    if (!grid.Cell(row, column).isEmpty()) {
      LRSelectedCells = CalendarMonth::Cell{int(row), int(column)};
      update();
      grid.viewport()->update();
    }
  }
  // Stored after the comparison above; any earlier and each click would be compared with itself.
  mLastLRRowClick = row;
  mLastLRColumnClick = column;
  return true;  // the grid selects nothing of its own
}

bool CCQRXDateChooserWindow::CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) {
  // False leaves the background to the grid; true says that the selected cell is already filled.
  if (!isLRCellSelected(row, column)) return false;
  const QColor colour = grid.isActiveWindow() ? grid.palette().color(QPalette::Active, QPalette::Highlight)
                                              : QColor(kInactiveSelection);
  g.g.fillRect(QRect(0, 0, g.Width, g.Height), colour);
  return true;
}

bool CCQRXDateChooserWindow::CellTextPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column, qint64,
                                           qint64) {
  // Today's number: bold and red. The grid draws every other day itself.
  if (!grid.CellBold(row, column)) return false;
  // Starting from the grid's own font keeps the fitted pixel size, the one whose bold width
  // fitDaysGrid measured.
  QFont font = grid.font();
  font.setBold(true);
  g.g.setFont(font);
  g.g.setPen(QColor(kTodayColour));
  g.g.drawText(QRect(0, 0, g.Width, g.Height), Qt::AlignCenter, grid.Cell(row, column));
  return true;
}

bool CCQRXDateChooserWindow::SortColumn(CommonListBox& grid, qint64) {
  // The rows have to stay in calendar order, because LRSelectedCells holds a position and not a
  // day. The sort arrow is hidden again, as nothing was sorted.
  grid.horizontalHeader()->setSortIndicatorShown(false);
  return true;
}

// --------------------------------------------------------------- choosing

void CCQRXDateChooserWindow::ListboxDaysDoubleClick() {
  // A day is chosen once: a press that reaches the grid as the window closes
  // hands nothing more.
  if (!LRSelectedCells || !mDateToEdit || mDayChosen) return;
  // The day comes from the cell's text, the month and year from mDateToEdit, which the redraw
  // keeps in step with the grid. With 10 March shown, choosing the cell "17" gives 17 March.
  const qint64 day = static_cast<qint64>(
      Utilitaires::readNumber(mListboxDays->Cell(LRSelectedCells->row, LRSelectedCells->column)));
  if (day <= 0) return;
  mDateToEdit->setDay(day);
  // With a field, the date goes straight to it and ChosenDate stays empty; without one, the caller
  // reads ChosenDate after the window closes.
  if (mCCQRXDateControl != nullptr)
    mCCQRXDateControl->SetDateOnly(*mDateToEdit);
  else
    mChosenDate = mDateToEdit;
  mDayChosen = true;
  accept();
}

// OK takes the same path as a double click, so without a selected day it does nothing and the
// window stays open.
void CCQRXDateChooserWindow::PushButtonOK_Action() { ListboxDaysDoubleClick(); }

void CCQRXDateChooserWindow::PushButtonCancel_Action() { reject(); }

// ------------------------------------------------------------- navigation

void CCQRXDateChooserWindow::PopupMonths_Change(int index) {
  // A combo box reports -1 when it has no current entry, which would otherwise become month 0.
  if (!mDateToEdit || index < 0) return;
  showDate(CalendarMonth::movedTo(*mDateToEdit, mDateToEdit->year(), index + 1));
}

void CCQRXDateChooserWindow::UpDownYears_Up() {
  if (!mDateToEdit) return;
  // The year is widened before the addition, so the step itself cannot overflow a narrower
  // integer.
  showDate(CalendarMonth::movedTo(*mDateToEdit, qint64(mDateToEdit->year()) + 1, mDateToEdit->month()));
}

void CCQRXDateChooserWindow::UpDownYears_Down() {
  // The year field's text is read before the step, and below zero the year goes no lower. The
  // redraw runs in either case and writes the shown year back into the field.
  if (mDateToEdit && Utilitaires::readNumber(mTextFieldYears->text()) >= 0)
    mDateToEdit = CalendarMonth::movedTo(*mDateToEdit, qint64(mDateToEdit->year()) - 1, mDateToEdit->month());
  RedrawListDays();
}

void CCQRXDateChooserWindow::TextFieldYears_TextChange() { RedrawListDays(); }

void CCQRXDateChooserWindow::BtnNextMonth_Action() {
  if (!mDateToEdit) return;
  // December passes month 13 on; turning that into January of the next year is left to movedTo.
  showDate(CalendarMonth::movedTo(*mDateToEdit, mDateToEdit->year(), qint64(mDateToEdit->month()) + 1));
}

void CCQRXDateChooserWindow::BtnPreviousMonth_Action() {
  if (!mDateToEdit) return;
  // January passes month 0 on, and the step back into the previous year is again left to movedTo.
  showDate(CalendarMonth::movedTo(*mDateToEdit, mDateToEdit->year(), qint64(mDateToEdit->month()) - 1));
}

// Needs no date to start from, unlike the other steps: it replaces the shown date whole, day
// included.
void CCQRXDateChooserWindow::BtnToday_Action() { showDate(Utilitaires::DateDuJour()); }
