// The link between a page's key column and its linked fields.
#include "fields/LinkedFields.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "fields/QRXTextField.h"
#include "fields/TextFieldRules.h"
#include "platform/Localization.h"
#include "windows/QRXPageWindow.h"

namespace LinkedFields {

namespace {

class Texts {
public:
  QRX_TEXT(LinkedFields, kNoNumberNamesTheRecords,
           "No link to another record of this table can be made here: its records are not named by one number "
           "(its key has several columns, or is not a number).");
};

using qrxschema::sameName;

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

// What a query of the fields that follow one key was refused with: the
// first refusal only, shown once when they have all been read (the same
// failure would otherwise be told by each field).
struct Refusal {
  QRXDatabasePtr database;
  qint64 code = 0;
  QString message;
  void note(const QRXDatabasePtr& by) {
    if (database || !by || by->ErrorCode() == 0) return;
    database = by;
    code = by->ErrorCode();
    message = by->ErrorMessage();
  }
  void show() const {
    if (database) database->ShowError(code, message);
  }
};

// A field linked through other tables shows the record the key reaches
// through them: the joins before the page's table, met on the key. A query
// the database refuses empties the field and is noted.
void followChain(QRXPageWindow& page, QRXTextField& field, const TextFieldRules::LinkChain& chain,
                 const QString& keyText, Refusal& refusal) {
  const QRXDatabasePtr database = page.mDatabase;
  const std::shared_ptr<QRXTable> table = database ? database->GetTable(field.mTableName) : nullptr;
  const std::shared_ptr<QRXField> shown = table ? table->GetField(field.mFieldName) : nullptr;
  const std::shared_ptr<QRXField> key = table ? table->RecordNumberField() : nullptr;
  bool number = false;
  const qint64 rowID = keyText.trimmed().toLongLong(&number);
  RecordSetPtr rows;
  if (number && shown && key) {
    // The joins are the layout's own text; the key is read as a number and
    // printed again.
    const QString sql = QStringLiteral("select ") + table->SQLName() + u'.' + shown->SQLName() + u',' +
                        table->SQLName() + u'.' + key->SQLName() + QStringLiteral(" from ") + table->SQLName() + u' ' +
                        chain.joins + QStringLiteral(" where ") + chain.otherColumn + u'=' + QString::number(rowID);
    rows = database->SQLSelect(sql, false);
    if (!rows) refusal.note(database);
  }
  if (rows && !rows->IsEOF()) {
    field.PopulateFromRecordSet(rows.get());
    return;
  }
  field.SetValue(QString());
  field.mForeignRowID = 0;
}

}  // namespace

QString recordNumberColumn(const QRXDatabasePtr& database, const QString& table, QString* why) {
  const std::shared_ptr<QRXTable> model = database ? database->GetTable(table) : nullptr;
  const std::shared_ptr<QRXField> number = model ? model->RecordNumberField() : nullptr;
  if (number) return number->ColumnName;
  if (why != nullptr) *why = model ? Texts::kNoNumberNamesTheRecords() : QString();
  return QString();
}

QRXPageControlInterface* keyControl(const QRXTextField& field) {
  QRXPageWindow* page = field.GetPageWindow();
  const QRXDatabasePtr database = page != nullptr ? page->mDatabase : nullptr;
  if (page == nullptr || database == nullptr || !isLinkedField(field)) return nullptr;
  const QString number = recordNumberColumn(database, field.mTableName);
  if (number.isEmpty()) return nullptr;
  const QString column = TextFieldRules::linkColumn(field.mJoinClause, field.mTableName, number);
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
  QRXPageWindow* page = field.GetPageWindow();
  if (page != nullptr && isLinkedField(field) && recordNumberColumn(page->mDatabase, field.mTableName).isEmpty())
    return false;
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
  Refusal refusal;
  for (QRXTextField* linked : linkedFieldsOf(*page, &keyField)) {
    QRXPageControlInterface* key = keyControl(*linked);
    if (key == nullptr) {
      const std::optional<TextFieldRules::LinkChain> chain = TextFieldRules::linkChain(linked->mJoinClause,
                                                                                       page->mTableName);
      if (chain && sameName(chain->pageColumn, keyField.mFieldName) && sameName(keyField.mTableName, page->mTableName))
        followChain(*page, *linked, *chain, keyField.GetValue(), refusal);
      continue;
    }
    if (!holds(key, keyField)) continue;
    bool number = false;
    const qint64 rowID = key->GetValue().trimmed().toLongLong(&number);
    showRecord(*linked, number ? rowID : 0);
  }
  refusal.show();
}

void followPresetColumn(QRXTextField& linked, const QString& table, const QString& column, const QString& value) {
  QRXPageWindow* page = linked.GetPageWindow();
  const QRXDatabasePtr database = page != nullptr ? page->mDatabase : nullptr;
  if (database == nullptr || !isLinkedField(linked) || keyControl(linked) != nullptr) return;
  if (!sameName(table, page->mTableName)) return;
  const QString numberColumn = recordNumberColumn(database, linked.mTableName);
  const QString linkColumn = numberColumn.isEmpty()
                                 ? QString()
                                 : TextFieldRules::linkColumn(linked.mJoinClause, linked.mTableName, numberColumn);
  if (linkColumn.isEmpty() || !sameName(linkColumn, column)) return;
  bool number = false;
  const qint64 rowID = value.trimmed().toLongLong(&number);
  showRecord(linked, number ? rowID : 0);
}

}  // namespace LinkedFields
