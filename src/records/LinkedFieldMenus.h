// Menus of a table's fields and of the fields of the tables it points to,
// for the find window's advanced search rows and the import window's
// mapping grid, and the field chooser dialog for the exports.
//
// A table menu is titled "[table]" and holds, in field order, one item per
// field ("table.field", with " (TYPE)" on the first level when asked) and,
// right after each field that has many-to-one links, the table menu of each
// linked table, level after level until the link level runs out.
//
// The field chooser is a window of the export layer; it installs itself in
// LinkedFieldServices, as the application installs its link level.
#pragma once

#include "db/QRXDatabase.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QRXField;

namespace QRXDatabaseModule {

struct LinkedFieldMenuItem {
  QString text;
  std::shared_ptr<QRXField> field;            // a field item's field; none for a table menu
  std::vector<LinkedFieldMenuItem> children;  // a table menu's items

  bool isTableMenu() const { return field == nullptr; }
  // The menu as the platform's popup menus take it: a field item's name is
  // its table.field reference, a table menu becomes a sub-menu.
  platform::MenuItem toMenuItem() const;
};

struct LinkedFieldServices {
  // How many levels of linked tables the find window offers; unset or 0
  // means 5.
  std::function<qint64()> findWindowMaxLinkLevel;
  // Shows the field chooser for the start table of database i with the
  // prompt and answers the chosen fields joined by "|" ("" when cancelled).
  std::function<QString(qint64 databaseIndex, const QString& message, const QString& table, bool reorder)> chooseFields;
};
LinkedFieldServices& linkedFieldServices();

// The table menu of a table of the database (none: database 1). A level of
// -1 asks the application. An unknown table gives a menu without items.
LinkedFieldMenuItem ExtractLinkedFieldsForMenuItem(const QRXDatabasePtr& database, const QString& table,
                                                   qint64 linkLevel, bool withTypes);
// The table's user column names (no "_", not beginning with "sql").
QStringList QRXGetListOfUserFieldsNames(qint64 databaseIndex, const QString& table);
// The fields the user chooses in the field chooser; "" when cancelled or
// when no chooser is installed.
QString QRXChooseLinkedFields(qint64 databaseIndex, const QString& message, const QString& table, bool reorder);

}  // namespace QRXDatabaseModule
