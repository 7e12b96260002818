// The progress window (see Thermo.h).
//
// Time comes from platform::clock(), so tests can move it. A maximum of 0
// or less, and a value of 0, give no finite share done: the bar then has no
// steps and no estimate is shown, rather than dividing by zero.
//
// Each method that lets the event loop run does so last: whatever the loop
// does to the window (an owner deleting it once closed), no member is
// touched afterwards.
#include "appbase/Thermo.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/WindowPlacement.h"
#include "platform/Services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

using namespace WksUITools;

namespace {
constexpr int kSteps = 200;
}

Thermo::Thermo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
  setObjectName(QStringLiteral("Thermo"));
  setWindowTitle(kThermoTitle());
  // Movable modal: the other windows take no input, but the code that showed
  // the window keeps running.
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(326, 103);
  // Centred on the screen the user works on: that of the window it belongs
  // to, else of the active window, else the primary one.
  const QWidget* over = parent != nullptr ? parent->window() : QApplication::activeWindow();
  QRect area = over != nullptr ? WindowPlacement::screenAreaOf(*over) : QRect();
  if (QScreen* screen = QGuiApplication::primaryScreen(); area.isNull() && screen != nullptr)
    area = screen->availableGeometry();
  if (!area.isNull()) move(area.center() - rect().center());

  message_ = new QLabel(kMessage(), this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Place(message_, 20, 5, 286, 22);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("Thermobar"));
  bar_->setTextVisible(false);
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  Place(bar_, 20, 39, 286, 12);

  stop_ = new QPushButton(kAbort(), this);
  stop_->setObjectName(QStringLiteral("BtnStop"));
  stop_->setAutoDefault(false);
  stop_->setDefault(false);
  Place(stop_, 131, 63, 54, 20);

  remaining_ = new QLabel(QStringLiteral("000:00:00"), this);
  remaining_->setObjectName(QStringLiteral("TempsRestant"));
  remaining_->setAlignment(Qt::AlignCenter);
  remaining_->hide();
  Place(remaining_, 232, 62, 74, 22);

  connect(stop_, &QPushButton::clicked, this, &Thermo::BtnStop_Action);
  Event_Open();
}

Thermo::Thermo(const QString& message, double maximum, bool hidden, QWidget* parent) : Thermo(parent) {
  SetMaximum(maximum);
  SetMessage(message.isEmpty() ? kMessage() : message);
  startDate_ = platform::clock().now();
  Utilitaires::gUserCanceled = false;
  if (!hidden) show();
}

Thermo::Thermo(const QString& message, QWidget* parent) : Thermo(parent) {
  SetMessage(message.isEmpty() ? kMessage() : message);
  startDate_ = platform::clock().now();
  Utilitaires::gUserCanceled = false;
}

Thermo::~Thermo() { timer_->stop(); }

void Thermo::Event_Open() {
  Utilitaires::gUserCanceled = false;
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("ThermoTimer"));
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &Thermo::ThermoTimer_Action);
  timer_->start();
  SetMaximum(0);
}

void Thermo::letEventLoopRun() { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); }

void Thermo::SetMaximum(double maximum) {
  longMax_ = maximum;
  if (maximum > 0) {
    bar_->setRange(0, kSteps);
    bar_->setValue(int(std::clamp<qint64>(oldIntegerValue_, 0, kSteps)));
  } else {
    bar_->setRange(0, 0);  // busy: no share can be shown
  }
  if (isVisible()) repaint();
  letEventLoopRun();
}

void Thermo::SetValue(double value) {
  longValue_ = value;
  if (!(longMax_ > 0)) return;
  const double exact = value / longMax_ * kSteps;
  if (!std::isfinite(exact)) return;
  const qint64 position = std::llround(std::clamp(exact, -1e15, 1e15));
  if (position == oldIntegerValue_) return;
  // Values are not clamped to the maximum, but the bar cannot show more.
  bar_->setValue(int(std::clamp<qint64>(position, 0, kSteps)));
  oldIntegerValue_ = position;
  letEventLoopRun();
}

void Thermo::Increment(qint64 n) { SetValue(longValue_ + double(n)); }

void Thermo::SetMessage(const QString& message) {
  message_->setText(message);
  if (message.compare(oldMessage_, Qt::CaseInsensitive) != 0) {
    oldMessage_ = message;
    if (isVisible()) repaint();
    letEventLoopRun();
  }
}

void Thermo::Reset(const QString& message) {
  startDate_ = platform::clock().now();
  const QPointer<Thermo> self(this);
  SetMessage(message);
  if (self) SetValue(0);
}

void Thermo::SetEnableStop(bool enabled) { stop_->setEnabled(enabled); }

void Thermo::BtnStop_Action() { Utilitaires::gUserCanceled = true; }

void Thermo::ThermoTimer_Action() {
  const qint64 elapsed = startDate_.secsTo(platform::clock().now());
  // Nothing done yet (or no maximum) gives no estimate: the formula would
  // divide by zero.
  if (elapsed > 10 && longMax_ > 0 && longValue_ > 0) {
    const double left = double(elapsed) * ((longMax_ - longValue_) / longValue_);
    const qint64 remaining = left > 0 ? qint64(std::min(left, 1e12)) : 0;
    const qint64 hours = remaining / 3600;
    const qint64 minutes = (remaining - 3600 * hours) / 60;
    const qint64 seconds = remaining - 3600 * hours - 60 * minutes;
    remaining_->setText(QStringLiteral("%1:%2:%3")
                            .arg(hours)
                            .arg(minutes, 2, 10, QLatin1Char('0'))
                            .arg(seconds, 2, 10, QLatin1Char('0')));
    remaining_->show();
  }
  update();
}

// Escape, or the window's close box, while the work runs: the user wants
// it to end, which only the work can do between two items. The window
// stays (its owner may hold it, or delete it when closed) until the work
// closes it.
void Thermo::reject() {
  if (closingByWork_)
    QDialog::reject();
  else
    userAsksToStop();
}

// The work's own close() arrives here too, and the dialog's handling of it
// rejects: that reject is the dialog's, not the user's.
void Thermo::closeEvent(QCloseEvent* event) {
  if (event->spontaneous()) {
    event->ignore();
    userAsksToStop();
    return;
  }
  timer_->stop();
  closingByWork_ = true;
  QDialog::closeEvent(event);
  closingByWork_ = false;
}

// Through the button, so that whoever listens to it hears the same Stop;
// a work that cannot be stopped has its button disabled and ignores this.
void Thermo::userAsksToStop() {
  if (stop_->isEnabled()) stop_->click();
}
