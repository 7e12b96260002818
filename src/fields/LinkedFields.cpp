// The link between a page's key column and its linked fields.
#include "fields/LinkedFields.h"

#include "fields/QRXTextField.h"
#include "fields/TextFieldRules.h"
#include "windows/QRXPageWindow.h"

namespace LinkedFields {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isLinkedField(const QRXTextField& field) { return !field.mJoinClause.isEmpty() && field.IsForeignTable(); }

// The linked fields of the page other than the one given.
std::vector<QRXTextField*> linkedFieldsOf(QRXPageWindow& page, const QRXTextField* except) {
  std::vector<QRXTextField*> fields;
  for (QRXTextField* field : page.findChildren<QRXTextField*>())
    if (field != except && isLinkedField(*field)) fields.push_back(field);
  return fields;
}

// The control is the key field itself or the container that holds it.
bool holds(QRXPageControlInterface* control, const QRXTextField& keyField) {
  const auto* widget = dynamic_cast<const QWidget*>(control);
  return widget != nullptr && (widget == &keyField || widget == keyField.parentWidget());
}

// Shows the record of the row id in the linked field as a load would: a
// record shown locks a searching field, none leaves it open.
void showRecord(QRXTextField& field, qint64 rowID) {
  if (rowID == field.mForeignRowID && (rowID > 0 || field.text().isEmpty())) return;
  if (rowID > 0) {
    field.SetForeignRowID(rowID);
  } else {
    field.SetValue(QString());
    field.mForeignRowID = 0;
  }
  if (!field.mAllowRemoteSearch) return;
  const bool shown = rowID > 0 && !field.text().isEmpty();
  field.setEnabled(!shown);
  field.setReadOnly(shown);
}

}  // namespace

QRXPageControlInterface* keyControl(const QRXTextField& field) {
  QRXPageWindow* page = field.GetPageWindow();
  const QRXDatabasePtr database = page != nullptr ? page->mDatabase : nullptr;
  if (page == nullptr || database == nullptr || !isLinkedField(field)) return nullptr;
  const QString column = TextFieldRules::linkColumn(field.mJoinClause, field.mTableName,
                                                    database->GetPrimaryKeyForTable(field.mTableName));
  if (column.isEmpty()) return nullptr;
  for (const QRXPageControlRef& ref : page->qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control == nullptr || ref.widget() == &field || !control->GetJoinClause().isEmpty()) continue;
    if (sameName(control->GetTableName(), page->mTableName) && sameName(control->GetFieldName(), column))
      return control;
  }
  return nullptr;
}

bool mayRelink(const QRXTextField& field) {
  const auto* key = dynamic_cast<const QWidget*>(keyControl(field));
  return key == nullptr || key->isEnabled();
}

void takeAsTyped(QRXPageWindow& page, QRXPageControlInterface& control, const QString& value) {
  if (auto* field = dynamic_cast<QRXTextField*>(&control)) {
    field->TypeValue(value);
    return;
  }
  const bool differs = control.GetValue() != value;
  control.SetValue(value);
  if (differs) page.SetContentsChanged(true);
}

void storeLink(QRXTextField& field, qint64 rowID) {
  QRXPageWindow* page = field.GetPageWindow();
  QRXPageControlInterface* key = keyControl(field);
  if (page == nullptr || key == nullptr || rowID <= 0) return;
  takeAsTyped(*page, *key, QString::number(rowID));
  for (QRXTextField* other : linkedFieldsOf(*page, &field))
    if (keyControl(*other) == key) showRecord(*other, rowID);
}

void followKey(QRXTextField& keyField) {
  QRXPageWindow* page = keyField.GetPageWindow();
  if (page == nullptr || keyField.IsForeignTable()) return;
  for (QRXTextField* linked : linkedFieldsOf(*page, &keyField)) {
    QRXPageControlInterface* key = keyControl(*linked);
    if (!holds(key, keyField)) continue;
    bool number = false;
    const qint64 rowID = key->GetValue().trimmed().toLongLong(&number);
    showRecord(*linked, number ? rowID : 0);
  }
}

}  // namespace LinkedFields
