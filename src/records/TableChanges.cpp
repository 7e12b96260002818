// The gathering and telling of table changes (TableChanges.h).
#include "records/TableChanges.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"

#include <QTimer>

TableChanges& TableChanges::instance() {
  static TableChanges* changes = new TableChanges();  // lives as long as the process
  return *changes;
}

void TableChanges::announce(QRXDatabase& database, const QString& table, const QObject* origin) {
  if (table.isEmpty()) return;
  if (const std::shared_ptr<QRXTable> model = database.GetTable(table)) model->MarkRecordCountStale();
  TableChanges& changes = instance();
  const quint64 serial = ++changes.mSerial;
  for (TableChange& known : changes.mPending)
    if (known.database == &database && known.origin == origin && known.table.compare(table, Qt::CaseInsensitive) == 0) {
      known.serial = serial;
      return;
    }
  if (changes.mPending.empty()) QTimer::singleShot(0, &changes, [&changes] { changes.deliver(); });
  changes.mPending.push_back(TableChange{&database, table, origin, serial});
}

void TableChanges::deliver() {
  if (mPending.empty()) return;
  // A listener's redraw may announce again: that goes to the next delivery.
  const std::vector<TableChange> changes = std::move(mPending);
  mPending.clear();
  emit tablesChanged(changes);
}
