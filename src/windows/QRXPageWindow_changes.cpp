// QRXPageWindow: what a save of a stored record writes. When the page loads
// its row (or has just stored a new one) it notes the row as read, column by
// column, and what its writing controls write from it. A save then writes
// only the columns whose controls now write something else: two pages on
// one record keep each other's changes, and a page nobody changed writes
// nothing at all. See QRXPageWindow.h.
//
// Where no record lock guards the row (no users and groups), another page,
// program or user may have written it since the page read it. A column the
// user changed whose stored value is no longer the one read is not
// overwritten without a question that names the field: the user keeps the
// page's value, takes the stored one (the field then shows it) or goes back
// to the page with nothing written. The question is asked with no
// transaction open; the save looks again inside its transaction.
//
// Values are compared as the engine gives them back (bytes, NULL apart), so
// a value read twice from an unchanged row always compares equal, whatever
// its type.
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"

namespace {

std::optional<QByteArray> storedValue(const DatabaseField& field) {
  if (!field.isValid() || field.IsNull()) return std::nullopt;
  return field.NativeValue();
}

const DatabaseRecord::Entry* entryNamed(const DatabaseRecord& record, const QString& name) {
  for (const DatabaseRecord::Entry& entry : record.columns())
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

bool isBytes(const QVariant& value) { return value.metaType() == QMetaType::fromType<QByteArray>(); }

// The same value written the same way.
bool sameEntry(const DatabaseRecord::Entry& a, const DatabaseRecord::Entry& b) {
  if (a.type != b.type || a.value.isNull() != b.value.isNull()) return false;
  if (isBytes(a.value) || isBytes(b.value)) return a.value.toByteArray() == b.value.toByteArray();
  return DatabaseRecord::textOf(a.type, a.value) == DatabaseRecord::textOf(b.type, b.value);
}

}  // namespace

QString QRXPageWindow::rowQuery(QRXDatabase& database) const {
  const QString table = sqlTableName(database, mTableName);
  return QStringLiteral("select * from ") + table + QStringLiteral(" where ") +
         database.RecordNamesOf(mTableName).condition(mRowID, table);
}

// The page's row as stored now; none when it is gone or cannot be read.
// lockIt, inside a transaction, keeps other writers off the row until it
// ends (on SQLite the save's transaction holds the file's write lock).
RecordSetPtr QRXPageWindow::readStoredRow(bool lockIt) {
  if (mDatabase == nullptr || mRowID <= 0) return nullptr;
  QString sql = rowQuery(*mDatabase);
  if (lockIt && !mDatabase->isSQLite()) sql += QStringLiteral(" FOR UPDATE");
  RecordSetPtr row;
  {
    QRXDatabase::SilentErrors quiet(*mDatabase);
    row = mDatabase->SQLSelect(sql, false);
  }
  return row != nullptr && !row->IsEOF() ? row : nullptr;
}

void QRXPageWindow::noteRowAsRead(RecordSet* row) {
  mReadColumns.clear();
  mWrittenWhenRead.reset();
  if (row == nullptr || row->IsEOF() || mRowID <= 0) return;
  for (int i = 1; i <= row->FieldCount(); ++i)
    mReadColumns.insert(row->ColumnName(i - 1).toLower(), storedValue(row->IdxField(i)));
  DatabaseRecord written;
  collectControls(written, SaveVariant::Update);
  mWrittenWhenRead = std::move(written);
}

// After an update: the columns written are read as stored now (the engine
// may have normalised them), and the user's columns are what the controls
// wrote. The other columns keep the values the page read: a change made
// elsewhere to one of them is still a change when the user edits it later.
void QRXPageWindow::noteRowAsWritten(const DatabaseRecord& mine, const DatabaseRecord& record) {
  const RecordSetPtr stored = readStoredRow(false);
  if (stored != nullptr)
    for (const DatabaseRecord::Entry& entry : record.columns())
      if (stored->HasColumn(entry.name))
        mReadColumns.insert(entry.name.toLower(), storedValue(stored->Field(entry.name)));
  if (!mWrittenWhenRead) mWrittenWhenRead.emplace();
  for (const DatabaseRecord::Entry& entry : mine.columns())
    mWrittenWhenRead->setColumn(entry.name, entry.type, entry.value);
}

// What the writing controls write now, less what they wrote from the row as
// read; everything while the page has read no row.
DatabaseRecord QRXPageWindow::changedColumns() {
  DatabaseRecord record;
  collectControls(record, SaveVariant::Update);
  if (!mWrittenWhenRead) return record;
  DatabaseRecord changed;
  for (const DatabaseRecord::Entry& entry : record.columns()) {
    const DatabaseRecord::Entry* before = entryNamed(*mWrittenWhenRead, entry.name);
    if (before == nullptr || !sameEntry(*before, entry)) changed.setColumn(entry.name, entry.type, entry.value);
  }
  return changed;
}

// The first of the user's columns whose stored value is no longer the one
// the page read; empty when there is none (or no row to compare with).
QString QRXPageWindow::changedElsewhere(const DatabaseRecord& mine, RecordSet* stored) const {
  if (stored == nullptr) return QString();
  for (const DatabaseRecord::Entry& entry : mine.columns()) {
    const auto read = mReadColumns.constFind(entry.name.toLower());
    if (read == mReadColumns.constEnd() || !stored->HasColumn(entry.name)) continue;
    if (storedValue(stored->Field(entry.name)) != *read) return entry.name;
  }
  return QString();
}

// Settles each of the user's columns changed elsewhere; the value stored
// now counts as read once settled, so it is asked about once. False when
// the user goes back to the page.
bool QRXPageWindow::settleChangesElsewhere(DatabaseRecord& mine) {
  if (mine.FieldCount() == 0) return true;
  const RecordSetPtr stored = readStoredRow(false);
  for (QString column = changedElsewhere(mine, stored.get()); !column.isEmpty();
       column = changedElsewhere(mine, stored.get())) {
    const DatabaseField now = stored->Field(column);
    // Both wrote the same value: there is nothing to choose.
    const bool same = !now.IsNull() && mine.Column(column) == now.StringValue();
    const Decision decision = same ? Decision::KeepMine : askAboutChangedColumn(column, now.StringValue());
    if (decision == Decision::BackToPage) return false;
    mReadColumns.insert(column.toLower(), storedValue(now));
    if (decision == Decision::TakeStored) {
      mine.RemoveColumn(column);
      showStoredValue(column, stored.get());
    }
  }
  return true;
}

QRXPageWindow::Decision QRXPageWindow::askAboutChangedColumn(const QString& column, const QString& storedText) {
  QRXPageControlInterface* control = nullptr;
  for (QRXPageControlInterface* writing : writingControls(SaveVariant::Update))
    if (writing->GetFieldName().compare(column, Qt::CaseInsensitive) == 0) control = writing;
  const QString label = fieldLabel(dynamic_cast<QWidget*>(control), column);
  const QString message = kChangedSinceRead().replace(QLatin1String("[1]"), label);
  const QString explanation = kStoredAndPageValues()
                                  .replace(QLatin1String("[2]"), storedText)
                                  .replace(QLatin1String("[3]"), control != nullptr ? control->GetValue() : QString());
  switch (Utilitaires::ShowMessageDialog(this, QStringLiteral("caution"), kKeepMine(), Utilitaires::kCancel(),
                                         kTakeStored(), message, explanation)) {
    case 1: return Decision::KeepMine;
    case 3: return Decision::TakeStored;
    default: return Decision::BackToPage;
  }
}

// The column's controls show the stored value, which they now write as read.
void QRXPageWindow::showStoredValue(const QString& column, RecordSet* stored) {
  for (QRXPageControlInterface* control : writingControls(SaveVariant::Update)) {
    if (control->GetFieldName().compare(column, Qt::CaseInsensitive) != 0) continue;
    control->PopulateFromRecordSet(stored);
    DatabaseRecord written;
    control->SaveToDatabaseRecord(written);
    if (!mWrittenWhenRead) continue;
    for (const DatabaseRecord::Entry& entry : written.columns())
      mWrittenWhenRead->setColumn(entry.name, entry.type, entry.value);
  }
}
