// Thermo: the progress window of long operations that run on the main
// thread. The operation owns it: it creates it, feeds it values and
// messages between items, polls Utilitaires::gUserCanceled (raised by the
// window's Stop button) and closes it at the end. The window never stops
// anything itself: closing it by hand (Escape, the close box) presses Stop
// and leaves the window to its work, which closes it when it has stopped.
//
// The bar always has 200 steps; the caller's maximum only scales values, so
// an operation of any length touches the bar (and lets the event loop run)
// at most about 200 times. After ten seconds the window estimates the time
// left from the elapsed time and the share done.
#pragma once

#include "platform/Localization.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class Thermo : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(Thermo, kMessage, "Work in progress…");
  QRX_TEXT(Thermo, kThermoTitle, "Progress Window");
  QRX_TEXT(Thermo, kAbort, "Abort");

  // A window with that message (kMessage when empty) and maximum, shown
  // unless hidden.
  Thermo(const QString& message, double maximum, bool hidden, QWidget* parent = nullptr);
  // A window with that message and maximum 0, not shown: the caller shows
  // it and then sets the maximum.
  explicit Thermo(const QString& message, QWidget* parent = nullptr);
  ~Thermo() override;

  QLabel* Message() const { return message_; }
  QProgressBar* Thermobar() const { return bar_; }
  QPushButton* BtnStop() const { return stop_; }
  QLabel* TempsRestant() const { return remaining_; }
  QTimer* ThermoTimer() const { return timer_; }

  // A maximum of 0 or less shows a bar without steps (busy), until a
  // positive maximum is set.
  void SetMaximum(double maximum);
  void SetValue(double value);
  void Increment(qint64 n);
  void SetMessage(const QString& message);
  // Restarts the progress (value 0, clock restarted) with a new message;
  // keeps the maximum and a remaining-time estimate already shown.
  void Reset(const QString& message);
  void SetEnableStop(bool enabled);

  double longValue() const { return longValue_; }
  double longMax() const { return longMax_; }
  qint64 oldIntegerValue() const { return oldIntegerValue_; }
  QDateTime startDate() const { return startDate_; }

public slots:
  // Every 100 ms: the estimate of the time left, once more than ten whole
  // seconds have passed.
  void ThermoTimer_Action();

public slots:
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private slots:
  void BtnStop_Action();

private:
  explicit Thermo(QWidget* parent);
  void Event_Open();
  void letEventLoopRun();
  void userAsksToStop();

  QLabel* message_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* remaining_ = nullptr;
  QTimer* timer_ = nullptr;
  double longValue_ = 0;
  double longMax_ = 0;
  qint64 oldIntegerValue_ = 0;
  QString oldMessage_;
  QDateTime startDate_;
  bool closingByWork_ = false;
};
