// The timed backups' timer. The time-out runs inside the event loop, so an
// exception from the backup goes to the application's Quit/Continue dialog
// rather than across Qt.
#include "app/QRXBackupTimer.h"

#include "app/QRXApplication.h"

QRXBackupTimer::QRXBackupTimer(int periodMs, QObject* parent) : QTimer(parent) {
  setInterval(periodMs);
  setSingleShot(false);
  connect(this, &QTimer::timeout, this, [this] { SimpleApplication::guard([this] { Action(); }); });
}

void QRXBackupTimer::Action() { QRXApp()->DoesBackup(); }
