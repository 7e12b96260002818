// The record navigator bar: its controls, the redraw, the moves and the jump.
#include "fields/pickers/CCQRXDataControl.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/NamedPictures.h"
#include "appbase/PictureIcons.h"
#include "records/PageWindowFunctions.h"
#include "util/Numbers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>

namespace {

// The button starts disabled because nothing can be walked yet; Redraw is what enables it. It
// takes no focus, so a click on the bar leaves the keyboard where it was. A null picture gives a
// button without an icon rather than a failure.
QToolButton* makeButton(QWidget* bar, const NamedPictures::Picture& picture) {
  auto* button = new QToolButton(bar);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // A disabled button shows the platform's disabled rendering of the same picture.
  if (picture != nullptr) button->setIcon(NamedPictures::iconOf(picture));
  button->setEnabled(false);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- caption

CCQRXDataControlCaption::CCQRXDataControlCaption(CCQRXDataControl& bar) : QWidget(&bar), mBar(bar) {
  setFocusPolicy(Qt::NoFocus);
}

// Text and size are read from the bar at each paint, so a redraw only has to set mCaption and call
// update().
void CCQRXDataControlCaption::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setPen(QColor(0xBB, 0xBB, 0xBB));
  // A one-pixel outline covers one pixel more than the size given to drawRect, hence the minus
  // one; without it the right and bottom edges would fall outside the widget.
  g.drawRect(0, 0, width() - 1, height() - 1);
  QFont font = this->font();
  font.setPointSize(int(mBar.mCaptionTextSize));
  g.setFont(font);
  g.setPen(Qt::black);
  const QFontMetrics metrics(font);
  const int x = (width() - metrics.horizontalAdvance(mBar.mCaption)) / 2;
  // drawText takes the baseline, not the top of the text, so the ascent is added. In a height of
  // 25 with a text height of 15 and an ascent of 12, the baseline lies at 5 + 12 = 17.
  const int y = (height() - metrics.height()) / 2 + metrics.ascent();
  g.drawText(x, y, mBar.mCaption);
}

void CCQRXDataControlCaption::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  mBar.Jump();
}

// -------------------------------------------------------------------- bar

CCQRXDataControl::CCQRXDataControl(QWidget* parent) : QWidget(parent) {
  using namespace WksUITools;
  SetContainerControl(this);
  setFocusPolicy(Qt::NoFocus);
  resize(196, 25);
  mBtnFirst = makeButton(this, NamedPictures::firstrecordactive());
  mBtnPrevious = makeButton(this, NamedPictures::previousrecordactive());
  mBtnNext = makeButton(this, NamedPictures::nextrecordactive());
  mBtnLast = makeButton(this, NamedPictures::lastrecordactive());
  mCvsCaption = new CCQRXDataControlCaption(*this);
  // These places belong to the 196 by 25 design size that resize sets and KeepLocks receives: the
  // last button ends at 171 + 25 = 196. Change the numbers together, or the locks will work from
  // the wrong distances.
  Place(mBtnFirst, 0, 0, 25, 25, LockLeft | LockTop);
  Place(mBtnPrevious, 24, 0, 25, 25, LockLeft | LockTop);
  Place(mBtnNext, 147, 0, 25, 25, LockRight | LockTop);
  Place(mBtnLast, 171, 0, 25, 25, LockRight | LockTop);
  Place(mCvsCaption, 48, 0, 100, 25, LockLeft | LockTop | LockRight);
  // The caption lies under the buttons it overlaps by one pixel.
  mCvsCaption->lower();
  KeepLocks(this, QSize(196, 25));
  // The clicks go through the virtual moves, so a subclass that overrides one is also reached from
  // its button.
  connect(mBtnFirst, &QToolButton::clicked, this, [this] { MoveFirst(); });
  connect(mBtnPrevious, &QToolButton::clicked, this, [this] { MovePrevious(); });
  connect(mBtnNext, &QToolButton::clicked, this, [this] { MoveNext(); });
  connect(mBtnLast, &QToolButton::clicked, this, [this] { MoveLast(); });
}

void CCQRXDataControl::SetSelection(const QRXSelectionPtr& selection) {
  mSelection = selection;
  Redraw();
}

// No end is tested here or in the other moves. They rely on Redraw, which asks the selection for
// both ends afterwards and sets the buttons to match.
void CCQRXDataControl::MoveNext() {
  if (!mSelection) return;
  mSelection->MoveNext();
  Redraw();
}

void CCQRXDataControl::MovePrevious() {
  if (!mSelection) return;
  mSelection->MovePrevious();
  Redraw();
}

void CCQRXDataControl::MoveLast() {
  if (!mSelection) return;
  mSelection->MoveLast();
  Redraw();
}

void CCQRXDataControl::MoveFirst() {
  if (!mSelection) return;
  mSelection->MoveFirst();
  Redraw();
}

void CCQRXDataControl::SetDatabase(const QRXDatabasePtr& database) {
  mDatabase = database;
  QRXDatabaseModule::QRXPropagateDatabase(this, database);
}

void CCQRXDataControl::Redraw() {
  if (!mSelection) return;
  const qint64 count = mSelection->Count();
  // Position counts from zero and the caption from one: position 2 of 12 records reads "3/12".
  mCaption = count == 0 ? QStringLiteral("0/0")
                        : QString::number(mSelection->Position() + 1) + QLatin1Char('/') + QString::number(count);
  mCvsCaption->update();
  // EOF and BOF pull a cursor lying beyond an end back onto the ids.
  const bool atEnd = mSelection->IsEOF();
  mBtnNext->setEnabled(!atEnd);
  mBtnLast->setEnabled(!atEnd);
  const bool atStart = mSelection->IsBOF();
  mBtnPrevious->setEnabled(!atStart);
  mBtnFirst->setEnabled(!atStart);
  if (mSelection->HasInMemoryDatabase() && mOwner != nullptr && mOwner->HandlesRedrawRecordSet(*this))
    mOwner->RedrawRecordSet(*this, mSelection->GetRecordSet(QStringLiteral("*")));
}

void CCQRXDataControl::Jump() {
  if (!mSelection) return;
  const QString answer = Utilitaires::Demander(kGoToRecord(), QString::number(mSelection->Current(-1, false)), false);
  if (answer.isEmpty()) return;
  const double typed = Utilitaires::readNumber(answer);
  // The typed number counts from one, the index from zero, and a fraction is dropped: "3.7" gives
  // 2.7, then index 2.
  const double index = std::trunc(typed - 1);
  // The range is tested as a double, before the cast, because casting a double too large for
  // qint64 is undefined. With 12 records "12" gives index 11 and moves, while "13" and "0" move
  // nothing.
  if (index >= 0 && index < double(mSelection->Count())) mSelection->Current(qint64(index), true);
  Redraw();
}
