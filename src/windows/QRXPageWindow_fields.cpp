// QRXPageWindow: filling the bound controls from the loaded record and the
// rows their join clauses reach, and the access other code has to the
// values the page holds (GetFieldValue, SetFieldValue), the manual-order
// test and the refresh of the edit-record buttons. See QRXPageWindow.h.
//
// How a control is filled, by its binding (names in any case):
//   field "__LIST__"                          the page's record
//   the page's table, or a field "t.f":
//     no join clause, or one that is no placeholder clause  the page's record
//     placeholder clause (WHERE … [column] …)  its query; emptied when the
//                                               column is empty in the record
//   another table:
//     no join clause                          nothing, and a message unless
//                                               bound to "-"
//     placeholder clause                      its query ('' for an empty column)
//     any other clause (a join to the page)   the key join's query
// Each joined control runs its own query; the controls are taken from the
// last to the first.
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"
#include "records/SQLText.h"
#include "util/WindowsAndControls.h"

namespace {

using qrxschema::sameName;

}  // namespace

QString QRXPageWindow::sqlTableName(QRXDatabase& database, const QString& table) {
  const std::shared_ptr<QRXTable> model = database.GetTable(table);
  return model != nullptr ? model->SQLName() : table;
}

QString QRXPageWindow::sqlFieldName(QRXDatabase& database, const QString& table, const QString& field) {
  const std::shared_ptr<QRXField> model = database.GetField(table, field);
  return model != nullptr ? model->SQLName() : field;
}

QRXPageWindow::JoinKind QRXPageWindow::joinKind(const QString& joinClause) {
  if (joinClause.isEmpty()) return JoinKind::None;
  if (joinClause.contains(QLatin1String("WHERE"), Qt::CaseInsensitive) && joinClause.contains(QLatin1Char('[')) &&
      joinClause.contains(QLatin1Char(']')))
    return JoinKind::Placeholder;
  return JoinKind::Key;
}

bool QRXPageWindow::isHiddenByRights(const QRXPageControlInterface* control) const {
  const auto* object = dynamic_cast<const QObject*>(control);
  for (const QPointer<QWidget>& hidden : mHiddenByRights)
    if (hidden && hidden.data() == object) return true;
  return false;
}

void QRXPageWindow::PopulateFromRecordset(RecordSet* recordSet) {
  if (mDatabase == nullptr) {
    Utilitaires::Alerte(QStringLiteral("PopulateFromRecordset: mDatabase is nil !"), QString(), false);
    return;
  }
  // A control may run code of its own while it is filled: walk a copy.
  const std::vector<QRXPageControlRef> controls = qrxcontrols;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    QRXPageControlInterface* control = it->get();
    // A field the user may not read is not shown at all.
    if (control == nullptr || isHiddenByRights(control)) continue;
    fillControl(*control, recordSet);
  }
}

void QRXPageWindow::fillControl(QRXPageControlInterface& control, RecordSet* recordSet) {
  const QString field = control.GetFieldName();
  if (sameName(field, QStringLiteral("__LIST__"))) {
    control.PopulateFromRecordSet(recordSet);
    return;
  }
  const QString table = control.GetTableName();
  const JoinKind kind = joinKind(control.GetJoinClause());
  if (sameName(table, mTableName) || field.contains(QLatin1Char('.'))) {
    if (kind == JoinKind::Placeholder)
      fillFromPlaceholderJoin(control, recordSet, true);
    else
      control.PopulateFromRecordSet(recordSet);
    return;
  }
  switch (kind) {
    case JoinKind::None: {
      if (table == QLatin1String("-") || field == QLatin1String("-")) return;
      auto* widget = dynamic_cast<QWidget*>(&control);
      const bool container = widget != nullptr &&
                             (WksUITools::IsContainerControl(widget) || qobject_cast<CCQRXList*>(widget));
      const QString name = container || widget == nullptr ? table + QLatin1Char('.') + field : widget->objectName();
      Utilitaires::Alerte(name, kForeignkeyWithoutJoinClauseDefinition(), false);
      return;
    }
    case JoinKind::Placeholder: fillFromPlaceholderJoin(control, recordSet, false); return;
    case JoinKind::Key: fillFromKeyJoin(control); return;
  }
}

void QRXPageWindow::fillFromPlaceholderJoin(QRXPageControlInterface& control, RecordSet* recordSet, bool ownTable) {
  const QString join = control.GetJoinClause();
  const qsizetype open = join.indexOf(QLatin1Char('['));
  const qsizetype close = join.indexOf(QLatin1Char(']'), open + 1);
  // A placeholder that cannot be read (no "]" after the first "[", or a
  // column the record does not have) leaves the control as it is.
  if (close < 0 || recordSet == nullptr) return;
  const QString column = join.mid(open + 1, close - open - 1);
  if (!recordSet->HasColumn(column)) return;
  // A record not stored yet has no row: its columns read as empty.
  const QString value = recordSet->IsEOF() ? QString() : recordSet->Field(column).StringValue();
  if (ownTable && value.isEmpty()) {
    // Emptied, so that it does not go on showing the previous record's value.
    control.SetValue(QString());
    return;
  }
  const QString clause = join.left(open) + QLatin1Char('\'') +
                         QRXDatabaseModule::SQLFriendlyString(value, mDatabase->Engine()) + QLatin1Char('\'') +
                         join.mid(close + 1);
  fillFromQuery(control, QStringLiteral("select * from ") + sqlTableName(*mDatabase, control.GetTableName()) +
                             QLatin1Char(' ') + clause);
}

void QRXPageWindow::fillFromKeyJoin(QRXPageControlInterface& control) {
  const QString table = control.GetTableName();
  const QString key = mDatabase->GetPrimaryKeyForTable(table);
  const QString t = sqlTableName(*mDatabase, table);
  const QString page = sqlTableName(*mDatabase, mTableName);
  // The clause must join the control's table to the page's table: the row
  // is found by the page's record.
  const QString sql = QStringLiteral("select ") + t + QLatin1Char('.') +
                      sqlFieldName(*mDatabase, table, control.GetFieldName()) + QLatin1Char(',') + t +
                      QLatin1Char('.') + (key.isEmpty() ? QString() : sqlFieldName(*mDatabase, table, key)) +
                      QStringLiteral(" from ") + t + QLatin1Char(' ') + control.GetJoinClause() +
                      QStringLiteral(" where ") + mDatabase->RecordNamesOf(mTableName).condition(mRowID, page);
  fillFromQuery(control, sql);
}

void QRXPageWindow::fillFromQuery(QRXPageControlInterface& control, const QString& sql) {
  const RecordSetPtr rows = mDatabase->SQLSelect(sql, false);
  if (rows == nullptr) {
    mDatabase->ShowLastError();
    return;
  }
  control.PopulateFromRecordSet(rows.get());
}

// ------------------------------------------------------------ field access

QString QRXPageWindow::GetFieldValue(const QString& table, const QString& field) {
  if (table.isEmpty() || field.isEmpty()) return QString();
  if (pSavedDataBaseRecordForLater != nullptr)
    return sameName(table, mTableName) ? pSavedDataBaseRecordForLater->Column(field) : QString();
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control == nullptr || isHiddenByRights(control)) continue;
    if (sameName(control->GetTableName(), table) && sameName(control->GetFieldName(), field))
      return control->GetValue();
  }
  return QString();
}

QString QRXPageWindow::GetFieldValue(const QString& reference) {
  if (reference.contains(QLatin1Char('.')))
    return GetFieldValue(QRXDatabaseModule::ExtractTable(reference), QRXDatabaseModule::ExtractField(reference));
  return GetFieldValue(mTableName, reference);
}

void QRXPageWindow::SetFieldValue(const QString& table, const QString& field, const QString& value) {
  if (table.isEmpty() || field.isEmpty()) {
    Utilitaires::Alerte(QStringLiteral("QRXPageWindow:SetFieldValue table or field is empty"),
                        QLatin1Char('[') + table + QStringLiteral("].") + field, false);
    return;
  }
  if (pSavedDataBaseRecordForLater != nullptr) {
    if (sameName(table, mTableName)) pSavedDataBaseRecordForLater->Column(field, value);
    return;
  }
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control != nullptr && sameName(control->GetTableName(), table) && sameName(control->GetFieldName(), field))
      control->SetValue(value);
  }
}

bool QRXPageWindow::HasListOrder() { return QRXDatabaseModule::QRXHasListOrder(1, mTableName); }

void QRXPageWindow::ReloadEditRecordButtons() {
  for (QWidget* widget : windowControls())
    if (auto* button = dynamic_cast<QRXEditRecordButtonInterface*>(widget)) button->ReloadAssociatedFields(false);
}
