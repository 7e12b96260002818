// The five rights tests of the current user. They run for every table of a
// list, every palette button and every bound control of a page, so they
// read only memory: one pass over the session's rights rows per test, and
// QRXHasUsersAndGroups, which asks only the schema model and the cached
// user count once the users-and-groups database is known.
#include "records/Rights.h"

#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "records/Session.h"

namespace QRXDatabaseModule {
namespace {

using Flag = bool QRXGroupRights::*;

using qrxschema::sameName;

bool isWholeTable(const QRXGroupRights& entry) { return entry.fieldName == QLatin1String("*"); }

// Read, write and delete: an entry naming the field decides, the last one
// winning; else the last "*" entry of the table; else refused.
bool lastWordRight(const QString& table, const QString& field, Flag flag) {
  if (!QRXHasUsersAndGroups(1)) return true;
  if (QRXcanUserAdministerTable(table)) return true;
  const QRXGroupRights* lastWholeTable = nullptr;
  const QRXGroupRights* lastForField = nullptr;
  for (const QRXGroupRights& entry : QRXCurrentGroupRights) {
    if (!sameName(entry.tableName, table)) continue;
    if (isWholeTable(entry)) lastWholeTable = &entry;
    if (sameName(entry.fieldName, field)) lastForField = &entry;
  }
  if (lastForField != nullptr) return lastForField->*flag;
  return lastWholeTable != nullptr && lastWholeTable->*flag;
}

// Seeing: the table needs a "*" entry; any of them may grant it, and for a
// field the last entry naming that field then decides.
bool seeRight(const QString& table, const QString& field, Flag flag) {
  if (!QRXHasUsersAndGroups(1)) return true;
  bool hasWholeTable = false;
  bool anyWholeTableGrants = false;
  const QRXGroupRights* lastForField = nullptr;
  const bool askingForField = field != QLatin1String("*");
  for (const QRXGroupRights& entry : QRXCurrentGroupRights) {
    if (!sameName(entry.tableName, table)) continue;
    if (isWholeTable(entry)) {
      hasWholeTable = true;
      anyWholeTableGrants = anyWholeTableGrants || entry.*flag;
    }
    if (askingForField && sameName(entry.fieldName, field)) lastForField = &entry;
  }
  if (!hasWholeTable) return false;
  if (lastForField != nullptr) return lastForField->*flag;
  return anyWholeTableGrants;
}

bool hasWholeTableEntry(const QString& table) {
  for (const QRXGroupRights& entry : QRXCurrentGroupRights)
    if (isWholeTable(entry) && sameName(entry.tableName, table)) return true;
  return false;
}

}  // namespace

// Administrators read every table (QRXFieldReader), so they see every one
// too, whatever rows their groups hold.
bool QRXcanUserSeeTableField(const QString& table, const QString& field) {
  if (QRXCurrentUserRights.is_admin || QRXcanUserAdministerTable(table)) return true;
  return seeRight(table, field, &QRXGroupRights::allow_see_table);
}

// An administrator's palette shows every user table but those a "*" row
// of theirs keeps out of it; the administration tables ("__") follow the
// rows.
bool QRXcanUserSeeInPaletteTableField(const QString& table, const QString& field) {
  if (QRXCurrentUserRights.is_admin && !table.startsWith(QLatin1String("__")) && !hasWholeTableEntry(table))
    return true;
  return seeRight(table, field, &QRXGroupRights::allow_see_table_in_palette);
}

bool QRXcanUserReadTableField(const QString& table, const QString& field) {
  return lastWordRight(table, field, &QRXGroupRights::allow_read);
}

bool QRXcanUserWriteTableField(const QString& table, const QString& field) {
  return lastWordRight(table, field, &QRXGroupRights::allow_write);
}

bool QRXcanUserDeleteTableField(const QString& table, const QString& field) {
  return lastWordRight(table, field, &QRXGroupRights::allow_delete);
}

bool QRXcanUserAdministerTable(const QString& table) {
  return QRXCurrentUserRights.is_admin && QRXIsUsersAndGroupsTable(table);
}

QRXFieldReader::QRXFieldReader(QRXDatabase& database) : mAdministrator(database.IsCurrentUserAdmin()) {}

bool QRXFieldReader::canRead(const QString& table, const QString& field) const {
  return mAdministrator || QRXcanUserReadTableField(table, field);
}

}  // namespace QRXDatabaseModule
