// QRXBackupTimer: the repeating timer of the timed backups. The start-up
// creates it when the backup panel asks for a backup every N minutes and
// the shutdown stops it; each time-out backs up the running application's
// local databases.
#pragma once

#include <QTimer>

class QRXBackupTimer : public QTimer {
  Q_OBJECT
public:
  // A repeating timer of that period, not started.
  explicit QRXBackupTimer(int periodMs, QObject* parent = nullptr);

  // What a time-out does: DoesBackup of the running application object.
  virtual void Action();
};
