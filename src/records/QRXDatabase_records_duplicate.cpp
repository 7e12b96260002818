// QRXDatabase: copying rows inside one database. One row alone, or one row
// with the rows that belong to it through one-to-many links (one level).
//
// A copy goes through InsertRecord, so it gets a new primary key and the
// current user in __last_user_id. It also gets a new _uuid and new
// creation and modification dates: a copy is a new record, and two rows
// sharing one UUID would defeat the point of the column. Every other
// column keeps the source's value, NULL staying NULL.
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/engine/DatabaseRecord.h"

namespace {

// Columns a copy never takes from its source.
bool isRenewedColumn(const QString& name) {
  return name.compare(QLatin1String("_uuid"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("_creationdate"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("_modificationdate"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The common road of the two one-row copies.
struct RowCopy {
  bool inserted = false;  // InsertRecord was reached
  bool refused = false;   // and the database refused it
  qint64 newID = -1;      // InsertRecord's result
};

static RowCopy duplicateRow(QRXDatabase& database, const QString& table, qint64 rowID) {
  RowCopy copy;
  const QString key = database.GetPrimaryKeyForTable(table);  // alerts an unknown table
  std::shared_ptr<QRXTable> t = database.GetTable(table);
  if (!t || key.isEmpty()) return copy;

  const QString keySQL = t->GetPrimaryKey() ? t->GetPrimaryKey()->SQLName() : key;
  QStringList columns;
  for (const std::shared_ptr<QRXField>& field : t->Fields)
    if (field->ColumnName.compare(key, Qt::CaseInsensitive) != 0 && !isRenewedColumn(field->ColumnName))
      columns << field->SQLName();

  const QString selected = columns.isEmpty() ? keySQL : columns.join(u',');
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select ") + selected + QStringLiteral(" from ") +
                                         t->SQLName() + QStringLiteral(" where ") + keySQL + QStringLiteral("='") +
                                         QString::number(rowID) + u'\'');
  if (!rows || rows->RecordCount() != 1) return copy;

  DatabaseRecord record;
  if (!columns.isEmpty()) {
    for (int c = 1; c <= rows->FieldCount(); ++c) {
      DatabaseField field = rows->IdxField(c);
      record.setColumn(field.Name(), field.Type(), field.Value());
    }
  }
  copy.inserted = true;
  copy.newID = database.InsertRecord(t->TableName, record);
  if (database.ErrorCode() != 0) {
    database.ShowLastError();
    copy.refused = true;
  }
  return copy;
}

qint64 QRXDatabase::DuplicateOneRecordOnOneTable(const QString& table, qint64 rowID) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateOneRecordOnOneTable"),
                        QStringLiteral("table ") + table);
    return -1;
  }
  const RowCopy copy = duplicateRow(*this, table, rowID);
  if (!copy.inserted || copy.refused) return copy.newID;
  // Also when InsertRecord wrote nothing without an error (an engine it
  // does not write to, or a queued insert): the event then hears -1.
  Commit();
  AfterDuplicateRecord(table, rowID, copy.newID);
  return copy.newID;
}

qint64 QRXDatabase::DuplicateOneRecord(const QString& table, qint64 rowID) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateOneRecord"), QStringLiteral("table ") + table);
    return -1;
  }
  const RowCopy copy = duplicateRow(*this, table, rowID);
  if (!copy.inserted) return -1;
  if (copy.refused) return -ErrorCode();
  Commit();
  return copy.newID;
}

void QRXDatabase::AfterDuplicateRecord(const QString& /*table*/, qint64 /*sourceRowID*/, qint64 /*newRowID*/) {}

qint64 QRXDatabase::DuplicateRecord(const QString& table, qint64 rowID, const QString& linkedTables) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateRecord"), QStringLiteral("table ") + table);
    return -1;
  }
  const qint64 newID = DuplicateOneRecordOnOneTable(table, rowID);
  if (newID <= 0) return -1;
  if (linkedTables.isEmpty()) return newID;
  std::shared_ptr<QRXTable> t = GetTable(table);
  if (!t) return newID;

  // Names are taken exactly as written between the commas.
  for (const QString& name : linkedTables.split(u',')) {
    std::shared_ptr<QRXLink> link = t->GetLinkedTableLink(name);
    if (!link) {
      Utilitaires::Alerte(kDuplicaterecordNoLinkDefinedToTable() + name, QString());
      continue;
    }
    if (link->mLinkType == NVersUn) {
      Utilitaires::Alerte(QStringLiteral("DuplicateRecord: N->1 Link no action required for"), name);
      continue;
    }
    if (link->mLinkType != UnVersN) continue;

    const QString child = link->mDestinationTableName;
    if (link->mDestinationFieldName.isEmpty() || link->mSourceFieldName.isEmpty() ||
        GetPrimaryKeyForTable(child).isEmpty())
      continue;
    // Names as SQL writes them, from the schema model.
    std::shared_ptr<QRXTable> childTable = GetTable(child);
    std::shared_ptr<QRXField> childField = childTable->GetField(link->mDestinationFieldName);
    if (!childField) continue;
    const QString childSQL = childTable->SQLName();
    const QString childKey = childTable->GetPrimaryKey()->SQLName();
    const QString childColumn = childField->SQLName();
    QString sql = QStringLiteral("SELECT ") + childKey + QStringLiteral(" FROM ") + childSQL +
                  QStringLiteral(" WHERE ") + childSQL + u'.' + childColumn + u'=' + QString::number(rowID);
    sql += childTable->HasListOrder()
               ? QStringLiteral(" ORDER BY __list_order asc,") + childKey + QStringLiteral(" asc")
               : QStringLiteral(" ORDER BY ") + childKey + QStringLiteral(" asc");
    if (RecordSetPtr children = SQLSelect(sql)) {
      // The ids first: the copies below add rows to the same table.
      std::vector<qint64> ids;
      for (children->MoveFirst(); !children->IsEOF(); children->MoveNext())
        ids.push_back(children->IdxField(1).IntegerValue());
      for (qint64 childID : ids) {
        const qint64 copyID = DuplicateOneRecordOnOneTable(child, childID);
        if (copyID <= 0) continue;  // its failure has been shown
        SQLExecute(QStringLiteral("UPDATE ") + childSQL + QStringLiteral(" SET ") + childColumn + u'=' +
                   QString::number(newID) + QStringLiteral(" WHERE ") + childKey + u'=' + QString::number(copyID));
        ShowLastError();
      }
    }
    if (ErrorCode() != 0)
      ShowLastError();
    else
      Commit();
  }
  return newID;
}
