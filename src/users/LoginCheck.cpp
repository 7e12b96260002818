// The login's check and the session globals it fills (see LoginCheck.h).
//
// The user's row, groups and rights are read into a session of its own and
// written into the globals only once everything matched, so a refusal, or
// a user row gone between the check and the read, leaves the globals as
// they were. Ids reach SQL as decimal numbers; the typed name never does.
#include "users/LoginCheck.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "records/UserLog.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace qrxusers {

namespace {

using namespace QRXDatabaseModule;

struct UserSession {
  qint64 userID = -1;
  QRXUserRights rights;
  QImage signature;
  QList<qint64> groups;
  std::vector<QRXGroupRights> groupRights;
};

bool readUserRow(QRXDatabase& database, UserSession& session) {
  RecordSetPtr row = database.SQLSelect(
      QStringLiteral("select is_admin,trace_user,show_disconnect_user,user_oid,user_signature from __users "
                     "where id_user=") +
      QString::number(session.userID));
  if (!row || row->RecordCount() != 1) return false;
  session.rights.is_admin = row->IdxField(1).BooleanValue();
  session.rights.trace_user = row->IdxField(2).BooleanValue();
  session.rights.show_disconnect_user = row->IdxField(3).BooleanValue();
  session.rights.user_oid = row->IdxField(4).IntegerValue();
  session.signature = QRXDatabase::UserSignatureFromStoredValue(row->IdxField(5).NativeValue());
  return true;
}

// The groups in the order the engine gives them; a query that fails reads
// as no group.
void readGroups(QRXDatabase& database, UserSession& session) {
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select id_group from __users_of_groups where id_user=") +
                                         QString::number(session.userID));
  if (!rows) return;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) session.groups << rows->IdxField(1).IntegerValue();
}

// Every rights row of the groups. No group, no statement: an empty "in ()"
// list is a syntax error on every engine.
void readGroupRights(QRXDatabase& database, UserSession& session) {
  if (session.groups.isEmpty()) return;
  QStringList ids;
  for (qint64 id : session.groups) ids << QString::number(id);
  RecordSetPtr rows = database.SQLSelect(
      QStringLiteral("select table_name,field_name,allow_see_table,allow_see_table_in_palette,allow_read,"
                     "allow_write,allow_delete,admin_rights from __rights_of_groups where id_group in (") +
      ids.join(QLatin1Char(',')) + QLatin1Char(')'));
  if (!rows) return;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    QRXGroupRights r;
    r.tableName = rows->IdxField(1).StringValue();
    r.fieldName = rows->IdxField(2).StringValue();
    r.allow_see_table = rows->IdxField(3).BooleanValue();
    r.allow_see_table_in_palette = rows->IdxField(4).BooleanValue();
    r.allow_read = rows->IdxField(5).BooleanValue();
    r.allow_write = rows->IdxField(6).BooleanValue();
    r.allow_delete = rows->IdxField(7).BooleanValue();
    r.admin_rights = rows->IdxField(8).BooleanValue();
    session.groupRights.push_back(std::move(r));
  }
}

// The refusals in a row of each name (by its login key) as this program
// made them, and when the last one was, in milliseconds of the platform's
// wall clock. They belong to one users-and-groups database: another one
// starts with none. The users' log, which every program sharing the
// database reads, counts them; these stand in for it only where database
// 1 cannot be written, and so keeps no log.
struct RefusalRun {
  int refusals = 0;
  qint64 lastAtMs = 0;
};

struct RefusalRuns {
  std::weak_ptr<QRXDatabase> database;
  QHash<QString, RefusalRun> byName;
};

RefusalRuns& runsOn(const QRXDatabasePtr& database) {
  static RefusalRuns runs;
  if (runs.database.lock() != database) runs = RefusalRuns{database, {}};
  return runs;
}

qint64 nowMs() { return platform::clock().now().toMSecsSinceEpoch(); }

void noteRefusal(const QRXDatabasePtr& database, const QString& userName, qint64 namedUser, RefusedLogin reason) {
  QRXTraceRefusedLogin(namedUser, userName, reason);
  RefusalRun& run = runsOn(database).byName[QRXDatabase::LoginKey(userName)];
  ++run.refusals;
  run.lastAtMs = nowMs();
}

// The name's run of refusals: the users' log's, or this program's where
// the log cannot be written.
RefusalRun runOf(const QRXDatabasePtr& database, const QString& userName) {
  const QRXDatabasePtr log = QRXGetDatabase(1);
  if (!log || log->mDatabaseIsReadOnly) return runsOn(database).byName.value(QRXDatabase::LoginKey(userName));
  const RefusedLoginRun logged = QRXRefusedLoginRun(userName);
  RefusalRun run;
  run.refusals = logged.refusals;
  // A moment, the same for every program whatever its time zone.
  if (logged.lastAt) run.lastAtMs = *logged.lastAt * 1000;
  return run;
}

void openSession(UserSession&& session) {
  QRXCurrentUserID = session.userID;
  QRXCurrentUserRights = session.rights;
  QRXCurrentUserSignature = std::move(session.signature);
  QRXCurrentGroupID = std::move(session.groups);
  QRXCurrentGroupRights = std::move(session.groupRights);
}

}  // namespace

bool CheckUserPassword(const QString& userName, const QString& password, LoginRefusal* refusal) {
  LoginRefusal ignored;
  LoginRefusal& why = refusal ? *refusal : ignored;
  why = LoginRefusal::WrongNameOrPassword;
  const QRXDatabasePtr database = QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex());
  if (!database) {
    Utilitaires::Alerte(kCheckWithoutDatabase(), QString(), false);
    return false;
  }
  if (!QRXHasUsersAndGroups(1)) {
    Utilitaires::Alerte(kCheckWithoutUsers(), QString(), false);
    return false;
  }
  if (loginWaitSeconds(userName) > 0) {
    why = LoginRefusal::Waiting;
    return false;
  }
  UserSession session;
  qint64 namedUser = 0;
  session.userID = database->CheckUserLogin(userName, password, &namedUser);
  if (session.userID <= 0) {
    // An empty password is a try like another: logged, and counted.
    noteRefusal(database, userName, namedUser,
                namedUser > 0 && password.isEmpty() ? RefusedLogin::NoPassword
                : namedUser > 0                     ? RefusedLogin::WrongPassword
                                                    : RefusedLogin::UnknownName);
    return false;
  }
  if (!readUserRow(*database, session)) return false;
  readGroups(*database, session);
  if (session.groups.isEmpty()) {
    why = LoginRefusal::NoGroup;
    noteRefusal(database, userName, session.userID, RefusedLogin::NoGroup);
    return false;
  }
  readGroupRights(*database, session);
  openSession(std::move(session));
  runsOn(database).byName.remove(QRXDatabase::LoginKey(userName));
  why = LoginRefusal::None;
  return true;
}

qint64 loginWaitAfter(int refusalsInARow) {
  constexpr int kFree = 5;
  constexpr qint64 kLongest = 30'000;
  if (refusalsInARow < kFree) return 0;
  const int doublings = refusalsInARow - kFree;
  return doublings >= 5 ? kLongest : std::min<qint64>(kLongest, qint64(1000) << doublings);
}

qint64 loginWaitSeconds(const QString& userName) {
  const QRXDatabasePtr database = QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex());
  if (!database) return 0;
  const RefusalRun run = runOf(database, userName);
  const qint64 wait = loginWaitAfter(run.refusals);
  if (wait == 0) return 0;
  const qint64 left = run.lastAtMs + wait - nowMs();
  return left <= 0 ? 0 : (left + 999) / 1000;
}

}  // namespace qrxusers
