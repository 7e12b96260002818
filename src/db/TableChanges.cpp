// The gathering and telling of table changes (TableChanges.h).
#include "db/TableChanges.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"

#include <QTimer>
#include <algorithm>

TableChanges& TableChanges::instance() {
  static TableChanges* changes = new TableChanges();  // lives as long as the process
  return *changes;
}

void TableChanges::announce(QRXDatabase& database, const QString& table, const QObject* origin) {
  if (table.isEmpty()) return;
  if (const std::shared_ptr<QRXTable> model = database.GetTable(table)) model->MarkRecordCountStale();
  instance().note(database, table, origin);
}

void TableChanges::announce(QRXDatabase& database, QRXTable& model) {
  model.MarkRecordCountStale();
  instance().note(database, model.TableName, nullptr);
}

void TableChanges::note(QRXDatabase& database, const QString& table, const QObject* origin) {
  const quint64 serial = ++mSerial;
  // Inside a transaction the change waits for its end; the delivery then
  // only keeps it and looks again later.
  deliverSoon();
  for (auto known = mPending.rbegin(); known != mPending.rend(); ++known)
    if (known->database == &database && known->origin == origin &&
        known->table.compare(table, Qt::CaseInsensitive) == 0) {
      known->serial = serial;
      return;
    }
  mPending.push_back(TableChange{&database, table, origin, serial});
}

void TableChanges::transactionEnded(const QRXDatabase& database) {
  TableChanges& changes = instance();
  const bool held = std::any_of(changes.mPending.begin(), changes.mPending.end(),
                                [&database](const TableChange& change) { return change.database == &database; });
  if (held) changes.deliverSoon();
}

void TableChanges::forget(const QRXDatabase& database) {
  std::erase_if(instance().mPending, [&database](const TableChange& change) { return change.database == &database; });
}

void TableChanges::deliverSoon() {
  if (mDeliverySoon) return;
  mDeliverySoon = true;
  QTimer::singleShot(0, this, [this] { deliver(); });
}

void TableChanges::deliver() {
  mDeliverySoon = false;
  // A listener's redraw may announce again: that goes to the next delivery.
  std::vector<TableChange> ready;
  std::vector<TableChange> held;
  for (TableChange& change : mPending) (change.database->InTransaction() ? held : ready).push_back(std::move(change));
  mPending = std::move(held);
  // A transaction ended by its connection alone (a savepoint's, a batch's)
  // tells nobody: what it held is looked at again a little later.
  if (!mPending.empty() && !mHeldCheck) {
    mHeldCheck = true;
    QTimer::singleShot(kHeldCheckMs, this, [this] {
      mHeldCheck = false;
      deliver();
    });
  }
  if (!ready.empty()) emit tablesChanged(ready);
}
