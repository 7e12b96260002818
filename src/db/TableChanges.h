// The one announcement that a table's records changed, so that every window
// showing that table reads it again: an open list its count and its page,
// with one count and one page query whatever the number of changes.
//
// A write announces its tables where it is made: the record writes of
// QRXDatabase (insert, update, delete, the duplicates made through them),
// and each statement the program sends of its own (a list's cell or Set
// Value, the replace window, a rights switch, a committed import's updates).
//
// Announcements are gathered and told once the event loop runs again: an
// operation that writes many rows, or several tables, makes each list read
// again once. Those made inside a transaction wait for its end (Commit or
// Rollback of the database), so that a long write in a transaction never
// makes the lists count its rows half-way. The window whose own operation
// made the change may name itself as the origin and is not told of it (it
// has redrawn already), and a list that counted its records after a change
// was announced (serial) shows it already.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QRXDatabase;
class QRXTable;

struct TableChange {
  const QRXDatabase* database = nullptr;  // alive while the change is held (a database forgets its changes)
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
  // when the event loop runs again, after the database's transaction.
  static void announce(QRXDatabase& database, const QString& table, const QObject* origin = nullptr);
  // The same for a table whose model the writer holds: an import announces
  // every row it writes, and the model is not looked up again for each.
  static void announce(QRXDatabase& database, QRXTable& model);
  // The database's transaction ended: what it announced is told at the next
  // pass of the event loop.
  static void transactionEnded(const QRXDatabase& database);
  // The database goes: nothing of it is told any more.
  static void forget(const QRXDatabase& database);
  // Tells the listeners now of what was announced so far outside a
  // transaction (nothing when nothing was).
  void deliver();
  // The number of the last announcement (0 before the first).
  quint64 serial() const { return mSerial; }

signals:
  void tablesChanged(const std::vector<TableChange>& changes);

private:
  TableChanges() = default;
  void note(QRXDatabase& database, const QString& table, const QObject* origin);
  void deliverSoon();
  static constexpr int kHeldCheckMs = 250;
  std::vector<TableChange> mPending;
  quint64 mSerial = 0;
  bool mDeliverySoon = false;
  bool mHeldCheck = false;
};
