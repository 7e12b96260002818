// The session globals and the functions that reach the users-and-groups
// database. See Session.h.
#include "records/Session.h"

#include "records/QRXDatabaseModule.h"

namespace QRXDatabaseModule {

qint64 theQRXDatabaseUserAndGroupIndex = -1;
qint64 QRXCurrentUserID = -1;
QRXUserRights QRXCurrentUserRights;
QImage QRXCurrentUserSignature;
QList<qint64> QRXCurrentGroupID;
std::vector<QRXGroupRights> QRXCurrentGroupRights;

// The fallback to 1 is not stored, so QRXHasUsersAndGroups can still tell that nothing was found
// and search the registry.
qint64 QRXGetDatabaseUserAndGroupIndex() {
  return theQRXDatabaseUserAndGroupIndex > 0 ? theQRXDatabaseUserAndGroupIndex : 1;
}

QRXDatabasePtr QRXGetUserAndGroupDatabase() { return QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex()); }

bool QRXHasUsersAndGroups(qint64) {
  if (theQRXDatabaseUserAndGroupIndex > 0) {
    // Once found, the database is only tested again, never replaced: the
    // session, its locks and its log stay in one place for the whole run.
    QRXDatabasePtr database = QRXGetDatabase(theQRXDatabaseUserAndGroupIndex);
    // When the kept database no longer qualifies the answer is false, and the other databases are
    // not tried.
    return database != nullptr && database->HasUsersAndGroups();
  }
  for (size_t i = 0; i < theQrxDatabases.size(); ++i) {
    const QRXDatabasePtr& database = theQrxDatabases[i];
    if (database != nullptr && database->HasUsersAndGroups()) {
      // Slot 0 is stored as 1, because registry indexes start at 1 and values below that mean not
      // found.
      theQRXDatabaseUserAndGroupIndex = static_cast<qint64>(i) + 1;
      return true;
    }
  }
  return false;
}

// The list is built once and lives until the program ends, so callers may keep the reference.
const QStringList& QRXUsersAndGroupsTables() {
  static const QStringList tables{QStringLiteral("__users"),
                                  QStringLiteral("__groups"),
                                  QStringLiteral("__users_of_groups"),
                                  QStringLiteral("__rights_of_groups"),
                                  QStringLiteral("__usersandgroups_preferences"),
                                  QStringLiteral("__user_logs")};
  return tables;
}

bool QRXIsUsersAndGroupsTable(const QString& table) {
  // The whole name must match: "__USERS" does, "__users2" does not.
  return QRXUsersAndGroupsTables().contains(table, Qt::CaseInsensitive);
}

// Only the index is reset; the current user, groups and rights rows stay until QRXEndSession.
void QRXForgetUsersAndGroupsDatabase() { theQRXDatabaseUserAndGroupIndex = -1; }

// Until a search has found the users-and-groups database, database 1 gives the answer.
bool QRXIsCurrentUserAdmin() {
  if (theQrxDatabases.empty()) return true;
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  return database != nullptr && database->IsCurrentUserAdmin();
}

QString QRXGetUserName(qint64 userID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  return database != nullptr ? database->GetUserName(userID) : QString();
}

bool QRXCheckUserPassword(qint64 userID, const QString& password) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  return database != nullptr && database->CheckUserPassword(userID, password);
}

// Without a database the entry is dropped silently, so callers cannot tell that nothing was
// logged.
void QRXTraceCurrentUser(const QString& table, qint64 rowID, const QString& action, bool force) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database != nullptr) database->TraceCurrentUser(table, rowID, action, force);
}

// The index of the users-and-groups database is kept, so the next login reaches the same one. The
// user id becomes -1 and not 0, since 0 stands for running without users and groups.
void QRXEndSession() {
  QRXCurrentUserID = -1;
  QRXCurrentUserRights = {};
  QRXCurrentUserSignature = QImage();
  QRXCurrentGroupID.clear();
  QRXCurrentGroupRights.clear();
}

}  // namespace QRXDatabaseModule
