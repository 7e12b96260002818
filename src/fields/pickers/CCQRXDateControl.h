// CCQRXDateControl: the date field of record page windows. It holds one
// date, optionally with a time of day, and shows it as segments (day,
// month, year, then hour, minute and second when shown) that the user
// selects one at a time, types digits into or steps up and down. The page
// window exchanges the value as SQL date or date-time text. A day typed
// that its month does not have is kept as typed, never moved to another
// day: the field shows it marked once checked, and a page save refuses it
// with an alert (refusedText).
//
// The rules (value text, selection, stepping, keys, digits) are the pure
// functions of DateFieldRules working on mState; this class carries out
// their effects (mark the page window changed, raise Change, move the
// focus, repaint). Segment geometry comes from DateFieldGeometry, measured
// on the same QFontMetrics the canvas paints with.
//
// Focus belongs to the container: its canvas, arrows and calendar button
// never take it. Tab and Shift-Tab reach the segment rules before Qt moves
// the focus, so a Tab moves between segments and leaves only after the
// last one. The loss of focus is reported to the page window as the
// canvas's name, "DatePicker".
//
// The control opens (takes the current moment, or becomes undefined when it
// does not show today by default) at the first operation or showing,
// whichever comes first, so a value loaded before the window shows is kept.
//
// Split by concern:
//   CCQRXDateControl.cpp            value, binding, SetDate, SetUndefined
//   CCQRXDateControl_keys.cpp       selection, stepping, keys, focus
//   CCQRXDateControl_paint.cpp      inner controls, painting, clicks, calendar
//   CCQRXDateControl_clipboard.cpp  Copy, Paste, Clear and their enabling
#pragma once

#include "fields/CCQRXControl.h"
#include "fields/pickers/DateChooserClient.h"
#include "fields/pickers/DateFieldGeometry.h"
#include "fields/pickers/DateFieldRules.h"
#include "platform/Localization.h"
#include "records/QRXPageControlInterface.h"

#include <QColor>
#include <QPointer>

class CCQRXDateControl;
class QToolButton;
class UpDownArrows;

// The date field's Change event, raised to the window or container holding
// it. A holder implements it and is given with SetHolder.
class CCQRXDateControlHolder {
public:
  virtual ~CCQRXDateControlHolder() = default;
  virtual void Change(CCQRXDateControl* /*control*/) {}
};

// The drawing canvas: paints the segments and selects one by a click.
class CCQRXDateControlCanvas : public QWidget {
  Q_OBJECT
public:
  explicit CCQRXDateControlCanvas(CCQRXDateControl& control);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  CCQRXDateControl& mControl;
};

class CCQRXDateControl : public CCQRXControl, public QRXPageControlInterface, public DateChooserClient {
  Q_OBJECT

public:
  QRX_TEXT(CCQRXDateControl, kCopyDate, "Copy Date");
  QRX_TEXT(CCQRXDateControl, kPasteDate, "Paste Date");
  QRX_TEXT(CCQRXDateControl, kCalendarHelp, "clic to edit the date with a calendar, alt-clic to set at today.");

  // The raw clipboard type of a copied date.
  static QString clipboardType() { return QStringLiteral("CCQRXDateControl"); }

  explicit CCQRXDateControl(QWidget* parent = nullptr);
  ~CCQRXDateControl() override;

  // ---- design settings (set by the layout before the control opens)
  bool dateduJour() const { return mState.dateduJour; }
  void setDateduJour(bool on) { mState.dateduJour = on; }
  bool showHours() const { return mState.showHours; }
  void setShowHours(bool on) { mState.showHours = on; }
  bool showSeconds() const { return mState.showSeconds; }
  void setShowSeconds(bool on) { mState.showSeconds = on; }
  QString mDisplayDateSeparator = QStringLiteral("/");
  QString mDisplayHourSeparator = QStringLiteral(":");
  QString mDisplayBetweenDateAndHourSeparator;  // a blank once opened
  QColor mSelectionColor = QColor(0x99, 0xCC, 0xFF);
  qint64 mDatabaseIndex = 1;

  void SetHolder(CCQRXDateControlHolder* holder, QObject* holderObject);

  // ---- QRXPageControlInterface
  void PopulateFromRecordSet(RecordSet* recordSet) override { CCQRXControl::PopulateFromRecordSet(recordSet); }
  // An undefined date writes the empty text, which the page stores as NULL
  // in a date column.
  void SaveToDatabaseRecord(DatabaseRecord& record) override { CCQRXControl::SaveToDatabaseRecord(record); }
  // An empty text shows now (today by default) or zeros; any other text is
  // read as SQL date (date-time with hours) and raises Change.
  void SetValue(const QString& value) override;
  QString GetValue() override;
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFieldName = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { CCQRXControl::SetDatabase(database); }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  // The registry's database of mDatabaseIndex.
  QRXDatabasePtr GetDatabase() override;
  void SetLabel(const QString&) override {}  // the field has no label
  // A typed date that names no day (31/02/2001): the save refuses it, and
  // the field shows it marked.
  std::optional<RefusedText> refusedText() override;

  // ---- the date (DateChooserClient)
  std::optional<platform::DateTime> GetDate() const override { return mState.date; }
  bool IsUndefined() const override { return mState.undefined; }
  void SetDateOnly(const platform::DateTime& date) override;
  void SetDate(const platform::DateTime& date);
  void SetUndefined();
  void ClearDate();

  // ---- segments (CCQRXDateControl_keys.cpp)
  DateFieldRules::Segment selectedSegment() const { return mState.selected; }
  QString keyBuffer() const { return mState.keyBuffer; }
  bool hasFocusFlag() const { return mHasFocus; }
  void SelectNone();
  void SelectDay();
  void SelectMonth();
  void SelectYear();
  void SelectHour();
  void SelectMinute();
  void SelectSecond();
  void SelectNext();
  void SelectPrevious();
  void IncrementSelected();
  void DecrementSelected();
  // One key as the table's one-character code; true when consumed.
  bool Event_KeyDown(char16_t key);
  void Event_GotFocus(bool shiftDown);
  void Event_LostFocus();

  // ---- drawing and mouse (CCQRXDateControl_paint.cpp)
  UpDownArrows* theUpDownArrows() const { return mUpDownArrows; }
  CCQRXDateControlCanvas* DatePicker() const { return mCanvas; }
  QToolButton* BtnShowCalendar() const { return mBtnShowCalendar; }
  // The canvas's open: now, undefined when not today by default, the blank
  // between date and time, the width fitted. Runs once; later calls do
  // nothing.
  void DatePicker_Open();
  // Widens the field to the right, when it is narrower, until its line
  // shows whole whatever date it holds: the date, and the time segments
  // the design shows, in the segments' font.
  void fitToFormat();
  void DatePicker_Paint(QPainter& g, int width, int height);
  bool DatePicker_MouseDown(qint64 x, qint64 y);
  void BtnShowCalendar_Action();
  // What the last painting drew and measured.
  const DateFieldGeometry::SegmentTexts& displayTexts() const { return mDisplay; }
  const DateFieldGeometry::SegmentWidths& widths() const { return mWidths; }
  DateFieldGeometry::Bounds segmentBounds(DateFieldRules::Segment segment) const {
    return DateFieldGeometry::bounds(mWidths, segment);
  }
  QString lineOfText() const;

  // ---- Edit menu (CCQRXDateControl_clipboard.cpp); the handlers answer
  // false so the command goes on to the window and the application.
  bool EditCopy();
  bool EditPaste();
  bool EditClear();
  // Whether the field enables Copy (a defined date) and Paste (a date on
  // the clipboard).
  bool canCopy() const { return !mState.undefined && !mState.typed; }
  static bool canPaste();

protected:
  // Raised to the subclass first; the default tells the holder.
  virtual void Change();

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void buildControls();
  void AddMenuHandlers();
  // Carries out what a rule answered, in order: mark the page window
  // changed, raise Change, move the focus on or repaint.
  void apply(const DateFieldRules::DateFieldEffects& effects);
  void redraw();
  DateFieldGeometry::Separators separators() const;

  DateFieldRules::DateFieldState mState;
  bool mOpened = false;
  bool mHasFocus = false;
  DateFieldGeometry::SegmentTexts mDisplay;
  DateFieldGeometry::SegmentWidths mWidths;

  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  CCQRXDateControlHolder* mHolder = nullptr;

  UpDownArrows* mUpDownArrows = nullptr;
  CCQRXDateControlCanvas* mCanvas = nullptr;
  QToolButton* mBtnShowCalendar = nullptr;
};
