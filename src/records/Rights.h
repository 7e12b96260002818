// The current user's rights on tables and fields, answered in memory from
// the rights rows the login read (QRXCurrentGroupRights, records/Session.h).
//
// A field of "*" asks for the table as a whole. Names compare without
// regard to letter case. Without users and groups every test answers true;
// with them, a table or field that no entry grants is refused.
//
// Reading, writing and deleting follow the last word: an entry naming the
// field decides (the last one when several groups name it), else the last
// "*" entry of the table. Seeing a table is more generous: any group's "*"
// entry may grant it, and an entry naming the field then decides for that
// field.
//
// The same tests guard the actions themselves (delete, write, export ...),
// not only the enabled state of the menus.
//
// An administrator (is_admin) may see, read, write and delete the
// users-and-groups tables whatever the rights rows say: a database whose
// groups were never given rights on those tables could otherwise be
// administered only with SQL. Their palette buttons still follow the rows.
#pragma once

#include <QString>

class QRXDatabase;

namespace QRXDatabaseModule {

bool QRXcanUserSeeTableField(const QString& table, const QString& field);
bool QRXcanUserSeeInPaletteTableField(const QString& table, const QString& field);
bool QRXcanUserReadTableField(const QString& table, const QString& field);
bool QRXcanUserWriteTableField(const QString& table, const QString& field);
bool QRXcanUserDeleteTableField(const QString& table, const QString& field);

// The current user is an administrator and the table is one of the
// users-and-groups tables (QRXIsUsersAndGroupsTable).
bool QRXcanUserAdministerTable(const QString& table);

// The read rule of whatever shows a database's values: the bound controls
// of a record page, the columns of a record list and what a list hands out
// (copies, exports, prints), the fields its searches and sorts offer. The
// database's administrators read every field (and so does everyone while
// the database has no users); anyone else reads what
// QRXcanUserReadTableField grants. The administrator test may count the
// users, so a window or a list makes one reader when it prepares its
// fields and asks it for each of them.
class QRXFieldReader {
public:
  explicit QRXFieldReader(QRXDatabase& database);
  // Nothing is refused: the reader's answers need not be asked.
  bool readsEverything() const { return mAdministrator; }
  bool canRead(const QString& table, const QString& field) const;

private:
  bool mAdministrator = false;
};

}  // namespace QRXDatabaseModule
