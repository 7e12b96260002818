// The mapping grid's rules as plain functions. See ImportMapping.h.
#include "import/ImportMapping.h"

#include "db/QRXField.h"
#include "fields/TextFieldRules.h"
#include "import/WindowImportTabuledText.h"
#include "records/LinkedFieldMenus.h"
// The field's QVariant type is declared with the find window's rows, which
// tag their rows with fields too; one declaration serves both.
#include "search/SearchComposition.h"
#include "util/Strings.h"

namespace qrximport {
namespace {

platform::MenuItem entry(const QString& text, const QVariant& tag = QVariant()) {
  platform::MenuItem item;
  item.text = text;
  item.tag = tag;
  return item;
}

platform::MenuItem separator() { return entry(QStringLiteral("-")); }

// The linked-field menu carries its fields beside the platform's items:
// walking both in step tags every field entry with its field.
void tagFields(platform::MenuItem& item, const QRXDatabaseModule::LinkedFieldMenuItem& from) {
  if (from.field) item.tag = fieldTag(from.field);
  for (size_t i = 0; i < from.children.size() && i < item.children.size(); ++i)
    tagFields(item.children[i], from.children[i]);
}

// A password column (an import would store a password in clear) or one the
// engine gives its values: no destination.
bool takesNoImport(const platform::MenuItem& item) {
  const std::shared_ptr<QRXField> field = taggedField(item.tag);
  return field && !importsInto(*field);
}

void dropNonDestinations(std::vector<platform::MenuItem>& items) {
  std::erase_if(items, takesNoImport);
  for (platform::MenuItem& item : items) dropNonDestinations(item.children);
}

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

bool importsInto(const QRXField& field) {
  return !field.Generated && !TextFieldRules::isPasswordColumn(field.TableName(), field.ColumnName);
}

QVariant fieldTag(const std::shared_ptr<QRXField>& field) { return QVariant::fromValue(field); }

std::shared_ptr<QRXField> taggedField(const QVariant& tag) {
  if (tag.metaType() != QMetaType::fromType<std::shared_ptr<QRXField>>()) return nullptr;
  return tag.value<std::shared_ptr<QRXField>>();
}

std::vector<platform::MenuItem> destinationMenu(const QRXDatabasePtr& database, const QString& table) {
  const QRXDatabaseModule::LinkedFieldMenuItem fields = QRXDatabaseModule::ExtractLinkedFieldsForMenuItem(
      database, table, -1, true);
  platform::MenuItem menu = fields.toMenuItem();
  tagFields(menu, fields);
  std::vector<platform::MenuItem> items = std::move(menu.children);
  dropNonDestinations(items);
  items.push_back(separator());
  items.push_back(entry(WindowImportTabuledText::kIgnore()));
  return items;
}

std::vector<QRXImportOptionPtr> availableImportOptions(const std::vector<QRXImportOptionPtr>& registered,
                                                       const QRXDatabasePtr& database, const QString& tableFieldName,
                                                       const std::shared_ptr<QRXField>& field) {
  std::vector<QRXImportOptionPtr> offered;
  // A copy: an option's answer may register or remove options.
  const std::vector<QRXImportOptionPtr> options = registered;
  for (const QRXImportOptionPtr& option : options)
    if (option && option->CheckIsOptionAvailableToTableField(database, tableFieldName, field))
      offered.push_back(option);
  return offered;
}

std::vector<platform::MenuItem> optionsMenu(const QRXDatabasePtr& database, const QString& destination,
                                            const std::vector<QRXImportOptionPtr>& registered) {
  using W = WindowImportTabuledText;
  // Several destinations ("a.x,b.y") name no field: the text after the
  // first "." is then no column name.
  const std::shared_ptr<QRXField> field = database ? database->GetField(destination) : nullptr;
  std::vector<platform::MenuItem> items;
  if (field && field->IsaTimeStamp()) {
    items.push_back(entry(W::kOnlyInDatePartOrDestinationField()));
    items.push_back(entry(W::kOnlyInTimePartOrDestinationField()));
    items.push_back(separator());
  }
  for (const QString& option : {W::kKeyField(), W::kCreateIfNotExists(), W::kCreateAndRenumber(),
                                W::kDoNotReplaceIfExists(), W::kAppendtoFieldwithTab(), W::kSetToNullIfZeroOrEmpty()})
    items.push_back(entry(option));
  items.push_back(separator());
  items.push_back(entry(W::kIgnore()));
  if (!field) return items;
  const std::vector<QRXImportOptionPtr> offered = availableImportOptions(registered, database, field->TableFieldName(),
                                                                         field);
  if (!offered.empty()) items.push_back(separator());
  for (const QRXImportOptionPtr& option : offered)
    items.push_back(entry(option->GetDisplayName(), QVariant(option->GetTagOfOption())));
  return items;
}

QString chosenText(const QString& entryText) {
  const qsizetype open = entryText.indexOf(QLatin1Char('('));
  if (open < 0 || !entryText.contains(QLatin1Char(')'))) return entryText;
  // Less the blank of " (" only: a name glued to its parenthesis keeps
  // its last letter.
  QString taken = entryText.left(open);
  if (taken.endsWith(QLatin1Char(' '))) taken.chop(1);
  return taken;
}

MappingCell applyMenuChoice(MappingCell cell, const platform::MenuItem& chosen, qint64 column, bool optionDown) {
  const QString taken = chosenText(chosen.text);
  cell.text = optionDown ? cell.text + QLatin1Char(',') + taken : taken;
  if (const std::shared_ptr<QRXField> field = taggedField(chosen.tag)) {
    cell.rowTag = chosen.tag;
    if (column == 1) cell.helpTag = field->FieldStringType(0);
  } else if (chosen.tag.typeId() == QMetaType::QString) {
    cell.cellTag = chosen.tag;
  } else if (column == 2 && !optionDown) {
    // The cell no longer shows a registered option.
    cell.cellTag = QVariant();
  }
  if (sameText(cell.text, WindowImportTabuledText::kIgnore())) cell.text.clear();
  return cell;
}

QString autoFillDestination(QRXDatabase& database, const QString& table, const QString& shown, const QString& current) {
  std::shared_ptr<QRXField> field;
  for (const QString& name : {shown, table + QLatin1Char('.') + shown})
    for (const QString& spelling : {name, Utilitaires::ReplaceDiacritics(name)})
      if (!field) field = database.GetField(spelling);
  return field && importsInto(*field) ? field->TableFieldName() : current;
}

bool isLastClickEditableField(qint64 lastRowClick, qint64 numberOfSourceFields, qint64 selectedRow) {
  return lastRowClick >= numberOfSourceFields && selectedRow >= 0;
}

}  // namespace qrximport
