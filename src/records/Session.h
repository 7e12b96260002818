// Session globals of the current user and the module functions that reach
// the users-and-groups database: the one registered database that holds the
// administration tables (__users, __groups, __users_of_groups,
// __rights_of_groups, __usersandgroups_preferences, __user_logs).
//
// The login fills the globals once per session; the rights tests
// (records/Rights.h), the user log, the record locks (records/Locks.h) and
// the database preferences read them. Everything runs on the event loop, so
// the globals carry no lock.
//
// The users-and-groups database is found on first demand and then kept by
// its index: until it is found every function reaches database 1.
#pragma once

#include "db/QRXDatabase.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace QRXDatabaseModule {

// The flags of the logged-in user, copied from the __users columns of the
// same names.
struct QRXUserRights {
  bool is_admin = false;
  bool trace_user = false;
  bool show_disconnect_user = false;
  qint64 user_oid = 0;  // kept for applications; the framework does not read it
};

// One __rights_of_groups row of one of the user's groups. A fieldName of
// "*" speaks of the whole table. The names are kept whole: a fixed-width
// field would make a long name compare equal to a different one.
struct QRXGroupRights {
  QString tableName;
  QString fieldName;
  bool allow_see_table = false;
  bool allow_see_table_in_palette = false;
  bool allow_read = false;
  bool allow_write = false;
  bool allow_delete = false;
  bool admin_rights = false;  // kept for applications; the framework does not read it
};

// 1-based registry index of the users-and-groups database; -1 until found.
extern qint64 theQRXDatabaseUserAndGroupIndex;
// id_user of the logged-in user; 0 when the program runs without users and
// groups; -1 while nobody is logged in.
extern qint64 QRXCurrentUserID;
extern QRXUserRights QRXCurrentUserRights;
extern QImage QRXCurrentUserSignature;
// The user's groups in the order read, and the rights rows of those groups
// in the order the database returned them.
extern QList<qint64> QRXCurrentGroupID;
extern std::vector<QRXGroupRights> QRXCurrentGroupRights;

// The index of the users-and-groups database; 1 while none has been found.
qint64 QRXGetDatabaseUserAndGroupIndex();
// The users-and-groups database, or none.
QRXDatabasePtr QRXGetUserAndGroupDatabase();
// True when the users-and-groups database has its administration tables and
// at least one user. The first database of the registry that qualifies
// becomes the users-and-groups database for the rest of the run. The
// argument is not used (callers pass 1).
bool QRXHasUsersAndGroups(qint64 unused = 1);
// The six administration tables of the users-and-groups database, in the
// order they are installed, and the test of a name against them (any
// letter case).
const QStringList& QRXUsersAndGroupsTables();
bool QRXIsUsersAndGroupsTable(const QString& table);
// Forgets the users-and-groups database found so far, so that the next
// QRXHasUsersAndGroups searches the registry again. For a registry that was
// emptied and filled anew (and for tests).
void QRXForgetUsersAndGroupsDatabase();

// True when no database is registered at all; false when the
// users-and-groups database is none; else that database's answer.
bool QRXIsCurrentUserAdmin();
// The user_name of a user id; "" when there is none.
QString QRXGetUserName(qint64 userID);
// The user's stored password matches; false without the database.
bool QRXCheckUserPassword(qint64 userID, const QString& password);
// A user-log row for the current user (see QRXDatabase::TraceCurrentUser).
void QRXTraceCurrentUser(const QString& table, qint64 rowID, const QString& action, bool force);

// Ends the session: nobody is logged in, no group, no rights rows, and the
// last user's flags and signature are gone too, so that no flag of theirs
// (is_admin above all) stays readable until the next login.
void QRXEndSession();

}  // namespace QRXDatabaseModule
