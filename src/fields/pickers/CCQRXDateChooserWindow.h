// CCQRXDateChooserWindow: the small modal calendar the date field opens
// under itself. It shows one month as six weeks with Monday first, a month
// pop-up, a year field with arrows, previous/today/next buttons, Cancel and
// OK. A double click on a day, or a single click and OK, hands that day to
// the field (SetDateOnly) and closes; Cancel, Escape and the close box close
// with nothing handed back. Browsing changes only the window's own date.
//
// The grid reports to the window (CommonListBoxOwner): the window tells
// double clicks itself by the platform's ticks, paints the selected cell
// and today's number, and turns heading clicks into nothing.
//
// The day grid keeps its designed size: its rows and font are fitted so
// that six weeks show without scrolling and every day number shows whole.
//
// Writing the year field or the month pop-up from the redraw emits no
// change (their change handlers redraw, which would nest without end).
// Moving to a month that lacks the shown day (a 31st into April) shows the
// month's last day. A window built from a date alone keeps the chosen date
// (ChosenDate) for the caller that ran it, and closes.
#pragma once

#include "fields/pickers/CalendarMonth.h"
#include "fields/pickers/DateChooserClient.h"
#include "grid/CommonListBox.h"
#include "platform/Localization.h"

#include <QDialog>
#include <QPoint>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class CCQRXDateChooserWindow : public QDialog, public CommonListBoxOwner {
  Q_OBJECT
public:
  QRX_TEXT(CCQRXDateChooserWindow, kListDaysHeaders, "M\tT\tW\tT\tF\tS\tS");
  QRX_TEXT(CCQRXDateChooserWindow, kPopMonths,
           "January,February,March,April,May,June,July,August,September,October,November,December");
  QRX_TEXT(CCQRXDateChooserWindow, kTitle, "DatePicker");
  QRX_TEXT(CCQRXDateChooserWindow, kGoNextMonth, "Go Next Month");
  QRX_TEXT(CCQRXDateChooserWindow, kGoToToday, "Go to Today");
  QRX_TEXT(CCQRXDateChooserWindow, kGoPreviousMonth, "Go Previous Month");

  // The window of a date field: the field's date, or now when it has none.
  // The field must outlive the window (it waits in exec).
  explicit CCQRXDateChooserWindow(DateChooserClient& control, QWidget* parent = nullptr);
  // A window on a copy of the date, serving no field.
  explicit CCQRXDateChooserWindow(const platform::DateTime& date, QWidget* parent = nullptr);
  ~CCQRXDateChooserWindow() override;

  // Rebuilds the grid, the year field and the month pop-up from the shown date.
  void RedrawListDays();
  // Puts the window's content area just under the field, left edges
  // aligned; above the field when the screen has no room under it, and
  // moved as far as it must to stand wholly on the screen.
  void PlaceUnder(const QWidget& field);

  // The day chosen in a window built from a date alone; none before.
  std::optional<platform::DateTime> ChosenDate() const { return mChosenDate; }

  CommonListBox* ListboxDays() const { return mListboxDays; }
  QComboBox* PopupMonths() const { return mPopupMonths; }
  UpDownArrows* UpDownYears() const { return mUpDownYears; }
  QLineEdit* TextFieldYears() const { return mTextFieldYears; }
  QPushButton* PushButtonOK() const { return mPushButtonOK; }
  QPushButton* PushButtonCancel() const { return mPushButtonCancel; }
  QPushButton* BtnNextMonth() const { return mBtnNextMonth; }
  QPushButton* BtnToday() const { return mBtnToday; }
  QPushButton* BtnPreviousMonth() const { return mBtnPreviousMonth; }

  std::optional<platform::DateTime> mDateToEdit;       // the shown date
  std::optional<CalendarMonth::Cell> LRSelectedCells;  // row, column
  qint64 mLastClickTime = 0;                           // ticks
  // No click yet: a first quick click on the first cell is no double click.
  qint64 mLastLRColumnClick = -1;
  qint64 mLastLRRowClick = -1;

  // ---- the grid's events
  bool CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y) override;
  bool CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) override;
  bool CellTextPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) override;
  bool SortColumn(CommonListBox& grid, qint64 column) override;

private:
  CCQRXDateChooserWindow(DateChooserClient* control, const platform::DateTime& shown, QWidget* parent);
  void buildControls();
  void fitDaysGrid();
  void showDate(const platform::DateTime& date);
  bool isLRCellSelected(qint64 row, qint64 column) const;
  void ListboxDaysDoubleClick();

  void PopupMonths_Change(int index);
  void UpDownYears_Up();
  void UpDownYears_Down();
  void TextFieldYears_TextChange();
  void PushButtonOK_Action();
  void PushButtonCancel_Action();
  void BtnNextMonth_Action();
  void BtnToday_Action();
  void BtnPreviousMonth_Action();

  DateChooserClient* mCCQRXDateControl = nullptr;
  std::optional<platform::DateTime> mChosenDate;
  bool mDayChosen = false;

  CommonListBox* mListboxDays = nullptr;
  QComboBox* mPopupMonths = nullptr;
  UpDownArrows* mUpDownYears = nullptr;
  QLineEdit* mTextFieldYears = nullptr;
  QPushButton* mPushButtonOK = nullptr;
  QPushButton* mPushButtonCancel = nullptr;
  QPushButton* mBtnNextMonth = nullptr;
  QPushButton* mBtnToday = nullptr;
  QPushButton* mBtnPreviousMonth = nullptr;
};
