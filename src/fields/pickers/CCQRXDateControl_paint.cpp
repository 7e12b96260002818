// The date field's inner controls, its painting, the click on a segment and
// the calendar button.
#include "fields/pickers/CCQRXDateControl.h"

#include "appbase/ControlGeometry.h"
#include "fields/pickers/CCQRXDateChooserWindow.h"
#include "fields/pickers/UpDownArrows.h"
#include "util/WindowsAndControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace Rules = DateFieldRules;
using platform::DateTime;
using Rules::Segment;

namespace {
constexpr QRgb kDisabledText = 0xA2A2A2;
constexpr QRgb kRefusedText = 0xD00000;
// The text's baseline is a fixed distance from the canvas's top, so a taller field does not centre
// its line.
constexpr int kBaseline = 16;
constexpr qreal kCornerRadius = 3;  // arcs 6 wide and 6 high
}  // namespace

// ------------------------------------------------------------------ canvas

CCQRXDateControlCanvas::CCQRXDateControlCanvas(CCQRXDateControl& control) : QWidget(&control), mControl(control) {
  // focusOutEvent reports this same name to the page window, so the two must stay equal.
  setObjectName(QStringLiteral("DatePicker"));
  setFocusPolicy(Qt::NoFocus);
}

void CCQRXDateControlCanvas::paintEvent(QPaintEvent*) {
  QPainter g(this);
  mControl.DatePicker_Paint(g, width(), height());
}

void CCQRXDateControlCanvas::mousePressEvent(QMouseEvent* event) {
  // Segment bounds are whole pixels, so the fractional mouse position is truncated first.
  mControl.DatePicker_MouseDown(qint64(event->position().x()), qint64(event->position().y()));
  // Accepting keeps the press from travelling on to the container, the canvas's parent.
  event->accept();
}

// ---------------------------------------------------------- inner controls

void CCQRXDateControl::buildControls() {
  using namespace WksUITools;
  // The rectangles below are laid out for this design size, the same one handed to KeepLocks.
  // Neighbours share a pixel column: the button covers 0 to 20 and the canvas starts at 20, the
  // canvas ends at 113 where the arrows start.
  resize(127, 22);
  setFocusPolicy(Qt::StrongFocus);

  mUpDownArrows = new UpDownArrows(this);
  mUpDownArrows->setObjectName(QStringLiteral("theUpDownArrows"));
  Place(mUpDownArrows, 113, 0, 15, 23, LockTop | LockRight);
  connect(mUpDownArrows, &UpDownArrows::Up, this, [this] { IncrementSelected(); });
  connect(mUpDownArrows, &UpDownArrows::Down, this, [this] { DecrementSelected(); });

  mCanvas = new CCQRXDateControlCanvas(*this);
  // Locked on both sides, the canvas is the one inner control that stretches with the field;
  // fitToFormat counts on this.
  Place(mCanvas, 20, 0, 94, 22, LockLeft | LockTop | LockRight);

  mBtnShowCalendar = new QToolButton(this);
  mBtnShowCalendar->setObjectName(QStringLiteral("BtnShowCalendar"));
  mBtnShowCalendar->setText(QStringLiteral("\U0001F4C5"));
  mBtnShowCalendar->setToolTip(kCalendarHelp());
  mBtnShowCalendar->setFocusPolicy(Qt::NoFocus);
  Place(mBtnShowCalendar, 0, 0, 21, 22, LockLeft | LockTop);
  connect(mBtnShowCalendar, &QToolButton::clicked, this, [this] { BtnShowCalendar_Action(); });

  KeepLocks(this, QSize(127, 22));
}

void CCQRXDateControl::showEvent(QShowEvent* event) {
  CCQRXControl::showEvent(event);
  DatePicker_Open();
}

void CCQRXDateControl::DatePicker_Open() {
  if (mOpened) return;
  // Set before the steps below, so that a call coming back here from one of them returns at once.
  mOpened = true;
  // This replaces whatever date the state held. An operation that stores a date therefore opens
  // the field first, as EditPaste does; opening afterwards would lose its date.
  mState.date = DateTime::now();
  if (!mState.dateduJour) SetUndefined();
  // Must precede fitToFormat, which measures the separators too. A separator chosen by the design
  // is kept.
  if (mDisplayBetweenDateAndHourSeparator.isEmpty()) mDisplayBetweenDateAndHourSeparator = QStringLiteral(" ");
  fitToFormat();
}

void CCQRXDateControl::fitToFormat() {
  const qint64 canvas = DateFieldGeometry::neededCanvasWidth(QFontMetrics(DateFieldGeometry::segmentFont(), mCanvas),
                                                             mState, separators());
  // The button and the arrows keep their widths; the canvas between them
  // takes what the field gains.
  const qint64 needed = canvas + width() - mCanvas->width();
  // With a field of 127 and a canvas of 94, the other controls take 33; a line needing 110 gives
  // 143, and the field grows to that. A field already wide enough is left alone, so it never
  // shrinks here.
  if (width() < needed) WksUITools::Resize(this, needed, height());
}

// ---------------------------------------------------------------- painting

DateFieldGeometry::Separators CCQRXDateControl::separators() const {
  DateFieldGeometry::Separators s;
  s.date = mDisplayDateSeparator;
  s.hour = mDisplayHourSeparator;
  s.betweenDateAndHour = mDisplayBetweenDateAndHourSeparator;
  return s;
}

// The segment texts are those of the last painting, while the choice of showing hours and seconds
// is read from the present state.
QString CCQRXDateControl::lineOfText() const { return DateFieldGeometry::lineOfText(mState, mDisplay, separators()); }

void CCQRXDateControl::DatePicker_Paint(QPainter& g, int width, int height) {
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0, 0, width, height), kCornerRadius, kCornerRadius);
  g.fillPath(frame, Qt::white);

  // The highlight uses the widths the previous painting measured.
  if (mHasFocus && mState.selected != Segment::None) {
    const DateFieldGeometry::Bounds b = segmentBounds(mState.selected);
    // The colour is blended over the white fill; opacity goes back to 1.0 before the text is
    // drawn.
    g.setOpacity(0.6);
    g.fillRect(QRectF(b.left, 1, b.right - b.left, height - 2), mSelectionColor);
  }

  // The previous texts go in as well, because time segments that are not shown keep theirs.
  mDisplay = DateFieldGeometry::segmentTexts(mState, mDisplay);
  g.setOpacity(1.0);
  // The button and the arrows take the field's enabled state at each painting.
  mBtnShowCalendar->setEnabled(isEnabled());
  mUpDownArrows->setEnabled(isEnabled());
  // A typed date that names no day is drawn as refused until mended.
  const QColor text = !isEnabled()          ? QColor(kDisabledText)
                      : mState.typedRefused ? QColor(kRefusedText)
                                            : QColor(Qt::black);

  const QFont font = DateFieldGeometry::segmentFont();
  g.setFont(font);
  g.setPen(text);
  g.drawText(QPointF(DateFieldGeometry::kTextLeft, kBaseline), lineOfText());
  // Measured from the very texts and font just drawn: the click test and the next painting's
  // highlight both work from these widths.
  mWidths = DateFieldGeometry::measure(QFontMetrics(font, mCanvas), mDisplay, separators());

  // The frame comes last, over the fill and the highlight, in a paler tone of the text's colour,
  // so a refused date tints it too.
  g.setOpacity(0.5);
  g.setPen(QPen(text, 1));
  g.drawPath(frame);
  g.setOpacity(1.0);
}

// -------------------------------------------------------------------- mouse

bool CCQRXDateControl::DatePicker_MouseDown(qint64 x, qint64) {
  DatePicker_Open();
  // Taking the focus runs Event_GotFocus, whose rule works on the selection state. It comes before
  // the hit is selected so that the clicked segment has the last word.
  setFocus(Qt::MouseFocusReason);
  mState.keyBuffer.clear();
  // A click on a separator or beside the line hits no segment and leaves the selection as it
  // stands.
  const Segment hit = DateFieldGeometry::hitTest(mWidths, x, mState.showHours, mState.showSeconds);
  if (hit != Segment::None) Rules::select(mState, hit);
  redraw();
  return false;
}

// ---------------------------------------------------------- calendar button

void CCQRXDateControl::BtnShowCalendar_Action() {
  DatePicker_Open();
  if (Utilitaires::OptionKeyIsDown()) {
    // Alt-click takes the present date and time and returns without opening the calendar.
    SetDate(DateTime::now());
    Change();
    redraw();
    return;
  }
  // The button itself refuses the focus, so the field takes it here by hand.
  setFocus(Qt::OtherFocusReason);
  mState.keyBuffer.clear();
  CCQRXDateChooserWindow calendar(*this, window());
  calendar.PlaceUnder(*this);
  // The grid is filled before exec shows the window. The chosen day comes back through
  // SetDateOnly, not through a result of exec.
  calendar.RedrawListDays();
  calendar.exec();
}
