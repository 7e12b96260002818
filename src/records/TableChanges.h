// The one announcement that a table's records changed through one of the
// program's windows (a page saved, a list's cell written, records added,
// deleted, dropped or imported), so that every other window showing that
// table reads it again: an open list its count and its page, with one
// count and one page query whatever the number of changes.
//
// Announcements are gathered and told once the event loop runs again: an
// operation that writes many rows, or several tables, makes each list read
// again once. The window whose own operation made the change names itself
// as the origin and is not told of it (it has redrawn already), and a list
// that counted its records after a change was announced (serial) shows it
// already.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QRXDatabase;

struct TableChange {
  const QRXDatabase* database = nullptr;  // compared, never read: it may be gone
  QString table;                          // the model's name
  QPointer<const QObject> origin;         // none: every list follows
  quint64 serial = 0;                     // the announcement's number, from 1
};

class TableChanges : public QObject {
  Q_OBJECT

public:
  static TableChanges& instance();

  // The records of the database's table were added, changed or deleted.
  // The table's held count is stale from now on; the listeners hear of it
  // when the event loop runs again.
  static void announce(QRXDatabase& database, const QString& table, const QObject* origin = nullptr);
  // Tells the listeners now of what was announced so far (nothing when
  // nothing was).
  void deliver();
  bool hasPending() const { return !mPending.empty(); }
  // The number of the last announcement (0 before the first).
  quint64 serial() const { return mSerial; }

signals:
  void tablesChanged(const std::vector<TableChange>& changes);

private:
  TableChanges() = default;
  std::vector<TableChange> mPending;
  quint64 mSerial = 0;
};
