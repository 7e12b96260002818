// Linked-field menus and the field chooser entry point. See
// LinkedFieldMenus.h.
#include "records/LinkedFieldMenus.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "records/QRXDatabaseModule.h"

namespace QRXDatabaseModule {
namespace {

constexpr qint64 kDefaultLinkLevel = 5;

// A null database falls back to database 1. The result can be null, which tableMenu checks before
// it reads the fields.
std::shared_ptr<QRXTable> lookUp(const QRXDatabasePtr& database, const QString& table) {
  return database != nullptr ? database->GetTable(table) : QRXGetTable(1, table);
}

LinkedFieldMenuItem fieldItem(const std::shared_ptr<QRXField>& field, bool withTypes) {
  LinkedFieldMenuItem item;
  item.field = field;
  item.text = field->TableName() + QLatin1Char('.') + field->ColumnName;
  if (withTypes) item.text += QStringLiteral(" (") + field->FieldStringType(0) + QLatin1Char(')');
  return item;
}

// Recurses through the many-to-one links, bounded by level alone: no visited tables are
// remembered, so tables that link to each other or to themselves repeat until level reaches 0.
// With level 1 the start table's links open one layer of sub-menus, whose own links are not
// followed.
LinkedFieldMenuItem tableMenu(const QRXDatabasePtr& database, const QString& table, qint64 level, bool withTypes) {
  LinkedFieldMenuItem menu;
  menu.text = QLatin1Char('[') + table + QLatin1Char(']');
  const std::shared_ptr<QRXTable> model = lookUp(database, table);
  if (model == nullptr) return menu;
  for (const std::shared_ptr<QRXField>& field : model->Fields) {
    if (field == nullptr) continue;
    menu.children.push_back(fieldItem(field, withTypes));
    if (level <= 0 || !field->HasNVersUnLinks()) continue;
    for (const std::shared_ptr<QRXField>& destination : field->GetNVersUnDestinationFields()) {
      if (destination != nullptr)
        menu.children.push_back(tableMenu(database, destination->TableName(), level - 1, false));
    }
  }
  return menu;
}

}  // namespace

// Converts depth first, keeping the order of children. The field pointer is not carried over, so
// the name is what identifies the field afterwards.
platform::MenuItem LinkedFieldMenuItem::toMenuItem() const {
  platform::MenuItem item;
  item.text = text;
  if (field != nullptr) item.name = field->TableFieldName();
  for (const LinkedFieldMenuItem& child : children) item.children.push_back(child.toMenuItem());
  return item;
}

// One instance for the whole program, built on the first call and returned by reference so that
// hooks can be assigned into it.
LinkedFieldServices& linkedFieldServices() {
  static LinkedFieldServices services;
  return services;
}

LinkedFieldMenuItem ExtractLinkedFieldsForMenuItem(const QRXDatabasePtr& database, const QString& table,
                                                   qint64 linkLevel, bool withTypes) {
  qint64 level = linkLevel;
  // Any level but -1 is used as given, so 0 lists the table's own fields without sub-menus. A
  // missing hook and an answer of 0 both end as 5.
  if (level == -1) {
    const auto& ask = linkedFieldServices().findWindowMaxLinkLevel;
    level = ask ? ask() : 0;
    if (level == 0) level = kDefaultLinkLevel;
  }
  return tableMenu(database, table, level, withTypes);
}

QStringList QRXGetListOfUserFieldsNames(qint64 databaseIndex, const QString& table) {
  // Checked first because the database pointer is dereferenced directly below.
  if (!QRXDatabaseExists(databaseIndex)) return {};
  const std::shared_ptr<QRXTable> model = QRXGetDatabase(databaseIndex)->GetTable(table);
  return model != nullptr ? model->GetListOfUserFieldsNames() : QStringList();
}

QString QRXChooseLinkedFields(qint64 databaseIndex, const QString& message, const QString& table, bool reorder) {
  const auto& choose = linkedFieldServices().chooseFields;
  // Calling an empty std::function would throw, hence the test.
  return choose ? choose(databaseIndex, message, table, reorder) : QString();
}

}  // namespace QRXDatabaseModule
