// QRXDatabase: the multi-user layer on one database object. Record locks
// (rows of __qrxlocks, taken by QRXTable::LockRecord), the user log (rows
// of __user_logs, always written into database 1), the password checks,
// the administrator test and the lookups of users and groups.
//
// Nothing here shows an alert: a query that fails answers the operation's
// empty result. Ids are written into SQL as decimal numbers; a user name
// typed at a login never reaches SQL: the names are read and compared here.
#include "db/QRXDatabase.h"

#include "db/QRXTable.h"
#include "db/engine/DatabaseRecord.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
#include "records/Locks.h"
#include "records/Passwords.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "records/UserLog.h"
#include "util/Encodings.h"
#include "util/Files.h"
#include "util/Strings.h"
#include "util/TypedValues.h"

#include <QSysInfo>
#include <algorithm>

using namespace QRXDatabaseModule;

namespace {

// The one column of a lookup by id: its text when exactly one row comes back.
QString lookupText(QRXDatabase& database, const QString& sql) {
  RecordSetPtr rows = database.SQLSelect(sql);
  if (!rows || rows->RecordCount() != 1) return QString();
  return rows->IdxField(1).StringValue();
}

}  // namespace

// ------------------------------------------------------------------- locks

bool QRXDatabase::HasQRXLocks() { return TableExists(QStringLiteral("__qrxlocks")); }

qint64 QRXDatabase::LockRecordOfTable(const QString& table, qint64 rowID) {
  if (mDatabaseIsReadOnly) return 0;
  std::shared_ptr<QRXTable> t = GetTable(table);
  if (!t) return -2;
  return t->LockRecord(rowID);
}

void QRXDatabase::UnLockRecordOfTable(const QString& table, qint64 rowID) {
  if (mDatabaseIsReadOnly) return;
  if (std::shared_ptr<QRXTable> t = GetTable(table)) t->UnLockRecord(rowID);
}

bool QRXDatabase::IsRecordOfTableLocked(const QString& table, qint64 rowID) {
  return QRXDatabaseModule::lockIsHeld(LockRecordOfTable(table, rowID));
}

// ----------------------------------------------------------------- lookups

QString QRXDatabase::GetUserName(qint64 userID) {
  return lookupText(*this, QStringLiteral("select user_name from __users where id_user=") + QString::number(userID));
}

QString QRXDatabase::GetGroupName(qint64 groupID) {
  return lookupText(*this,
                    QStringLiteral("select group_name from __groups where id_group=") + QString::number(groupID));
}

QString QRXDatabase::GetUserFonction(qint64 userID) {
  return lookupText(*this,
                    QStringLiteral("select user_fonction from __users where id_user=") + QString::number(userID));
}

QString QRXDatabase::GetUserInitials(qint64 userID) {
  const QString name = GetUserName(userID);
  QString initials;
  for (qint64 n = 1; n <= 2; ++n) {
    const QString word = Utilitaires::MotNumero(name, n);
    if (!word.isEmpty()) initials += word.left(1).toUpper();
  }
  return initials;
}

bool QRXDatabase::BelongsToGroup(qint64 groupID) { return QRXCurrentGroupID.contains(groupID); }

qint64 QRXDatabase::CountUsers(bool all) {
  QString sql = QStringLiteral("select count(id_user) from __users");
  if (!all) sql += QStringLiteral(" where upper(user_name)<>'QRX'");
  RecordSetPtr rows = SQLSelect(sql);
  if (!rows || rows->RecordCount() != 1) return 0;
  return rows->IdxField(1).IntegerValue();
}

QStringList QRXDatabase::ListOfUsersNames(bool all) {
  QString sql = QStringLiteral("select id_user,user_name from __users");
  if (!all) sql += QStringLiteral(" where upper(user_name)<>'QRX'");
  RecordSetPtr rows = SQLSelect(sql);
  QStringList names;
  if (!rows) return names;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) names << rows->IdxField(2).StringValue();
  names.sort(Qt::CaseInsensitive);
  return names;
}

QImage QRXDatabase::GetUserSignature(qint64 userID) {
  RecordSetPtr rows = SQLSelect(QStringLiteral("select user_signature from __users where id_user=") +
                                QString::number(userID));
  if (!rows || rows->RecordCount() != 1) return QImage();
  return UserSignatureFromStoredValue(rows->IdxField(1).NativeValue());
}

QImage QRXDatabase::UserSignatureFromStoredValue(QByteArray bytes) {
  if (bytes.isEmpty()) return QImage();
  // PostgreSQL's hex output form of bytea.
  if (Utilitaires::canBePostgresByteaHex(bytes)) bytes = QByteArray::fromHex(bytes.mid(2));
  // A signature may be kept as Base64 text rather than as the image bytes.
  if (Utilitaires::canBeBase64(bytes)) bytes = QByteArray::fromBase64(bytes);
  return Utilitaires::ToPicture(bytes);
}

// --------------------------------------------------------------- passwords
//
// A refusal always costs one hash check, whatever refused: an unknown or
// ambiguous name, a disabled account, a plain value from before hashing,
// a wrong password. So the time a login takes does not tell which it was.

namespace {

// A check against a hash no password matches.
void refuseInEqualTime(const QString& password) {
  static const QString kNobody = Passwords::HashPassword(QStringLiteral("\u0001no user has this password"));
  Passwords::CheckPassword(kNobody, password);
}

// The stored password of one user matches the typed one; a plain value
// from before hashing that matches is replaced by its hash at once. A NULL
// or empty stored value is a disabled account and matches nothing.
bool checkStoredPassword(QRXDatabase& database, qint64 userID, const QString& password) {
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select user_password from __users where id_user=") +
                                         QString::number(userID));
  const QString stored = rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QString();
  if (stored.isEmpty() || password.isEmpty()) {
    refuseInEqualTime(password);
    return false;
  }
  if (!Passwords::IsPasswordHash(stored)) refuseInEqualTime(password);
  switch (Passwords::CheckPassword(stored, password)) {
    case Passwords::Match::No: return false;
    case Passwords::Match::Yes: return true;
    case Passwords::Match::YesLegacy: {
      const QString hash = Passwords::HashPassword(password);
      if (!hash.isEmpty() && database.mDatabase) {
        if (PreparedStatementPtr update = database.mDatabase->Prepare(
                QStringLiteral("update __users set user_password=? where id_user=?"))) {
          update->Bind(0, hash);
          update->Bind(1, userID);
          update->SQLExecute();
        }
      }
      return true;
    }
  }
  return false;
}

// The engines' upper() cannot serve as the login's folding: each maps
// other letters (SQLite only ASCII ones), and none expands as Qt does.
QString loginKey(const QString& name) { return QRXDatabase::LoginKey(name); }

bool isAscii(QStringView text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// The stored name matches the typed name's key. An ASCII name folds to its
// lower-case letters, so it is compared letter by letter without building
// its key: most names of a long list cost no normalisation.
bool nameMatches(QStringView stored, const QString& key, bool keyIsAscii) {
  if (isAscii(stored)) return keyIsAscii && stored.compare(key, Qt::CaseInsensitive) == 0;
  return loginKey(stored.toString()) == key;
}

// The id of the one user whose name matches under loginKey; 0 when none
// does, or when several do (a name that fits two users logs in neither).
qint64 userIDForLogin(QRXDatabase& database, const QString& userName) {
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select id_user,user_name from __users"));
  if (!rows) return 0;
  const QString key = loginKey(userName);
  const bool keyIsAscii = isAscii(key);
  qint64 found = 0;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    if (!nameMatches(rows->IdxField(2).StringValue(), key, keyIsAscii)) continue;
    if (found != 0) return 0;
    found = rows->IdxField(1).IntegerValue();
  }
  return found;
}

}  // namespace

QString QRXDatabase::LoginKey(const QString& userName) {
  return userName.normalized(QString::NormalizationForm_D)
      .toUpper()
      .toCaseFolded()
      .normalized(QString::NormalizationForm_C);
}

qint64 QRXDatabase::CheckUserLogin(const QString& userName, const QString& password, qint64* namedUser) {
  if (namedUser) *namedUser = 0;
  if (!mDatabase || userName.isEmpty()) return 0;
  const qint64 id = userIDForLogin(*this, userName);
  if (namedUser) *namedUser = std::max<qint64>(id, 0);
  if (id <= 0 || password.isEmpty()) {
    refuseInEqualTime(password);
    return 0;
  }
  return checkStoredPassword(*this, id, password) ? id : 0;
}

bool QRXDatabase::CheckUserPassword(const QString& userName, const QString& password) {
  return CheckUserLogin(userName, password) > 0;
}

bool QRXDatabase::CheckUserPassword(qint64 userID, const QString& password) {
  if (!mDatabase) return false;
  return checkStoredPassword(*this, userID, password);
}

// ---------------------------------------------------------------- user log

bool QRXDatabase::mustTraceCurrentUser() { return QRXCurrentUserRights.trace_user; }

void QRXDatabase::TraceCurrentUser(const QString& table, qint64 rowID, const QString& action, bool force) {
  if (!HasUsersAndGroups()) return;
  if (QRXCurrentUserID <= 0) return;
  if (!mustTraceCurrentUser() && !force) return;
  // The id of a record its key's values name is the program's digest of
  // them: the log also gives the values, which a reader can look up.
  QString logged = action;
  if (rowID > 0 && !table.isEmpty()) {
    const std::shared_ptr<QRXTable> model = GetTable(table);
    if (model && model->Names().kind() == RecordNames::Kind::KeyValues) {
      const QString values = model->Names().describe(rowID);
      if (!values.isEmpty()) logged += QStringLiteral(" [") + values + u']';
    }
  }
  QRXTraceUser(QRXCurrentUserID, QRXCurrentGroupID.isEmpty() ? 0 : QRXCurrentGroupID.first(), table, rowID, logged);
}

namespace {

// The table as the schema model names it (database 1's, else the users'
// database's), so that one table is one name in the log whatever spelling
// its caller had; a name no model knows as given.
QString loggedTableName(const QString& table) {
  if (table.isEmpty()) return table;
  for (const qint64 index : {qint64(1), QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex()})
    if (const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(index))
      if (const std::shared_ptr<QRXTable> model = database->GetTable(table)) return model->TableName;
  return table;
}

}  // namespace

QString QRXDatabaseModule::userLogTimeText(qint64 secondsSinceEpoch) {
  // The reference moment's place on the UTC wall clock gives the rest.
  const qint64 sinceReference = secondsSinceEpoch - platform::DateTime().secondsSinceEpochAsUtc();
  return platform::DateTime::fromTotalSeconds(sinceReference).sqlDateTime() + QStringLiteral(" +00:00");
}

std::optional<qint64> QRXDatabaseModule::userLogMoment(const QString& stored) {
  const std::optional<TypedValues::SqlMoment> time = TypedValues::readSqlMoment(stored);
  if (!time) return std::nullopt;
  if (!time->offsetSeconds) return time->wallClock.secondsSinceEpochAsLocal();
  return time->wallClock.secondsSinceEpochAsUtc() - *time->offsetSeconds;
}

void QRXDatabaseModule::QRXTraceUser(qint64 userID, qint64 groupID, const QString& table, qint64 rowID,
                                     const QString& action) {
  // A database that cannot be written keeps no log: the start-up said that
  // no change can be saved, and each action would otherwise be refused.
  if (const QRXDatabasePtr database = QRXGetDatabase(1); database && database->mDatabaseIsReadOnly) return;
  DatabaseRecord record;
  record.Column(QStringLiteral("log_date_time"), userLogTimeText(platform::clock().secondsSinceEpoch()));
  record.Column(QStringLiteral("table_involved"), loggedTableName(table));
  record.Int64Column(QStringLiteral("record_id_involved"), rowID);
  record.Column(QStringLiteral("action"), action);
  if (userID > 0) record.Int64Column(QStringLiteral("id_user"), userID);
  if (groupID > 0) record.Int64Column(QStringLiteral("id_group"), groupID);
  QRXInsertRecordinDatabase(1, QStringLiteral("__user_logs"), record);
}

QString QRXDatabaseModule::refusedLoginAction(RefusedLogin reason, const QString& typedName, const QString& machine) {
  QString why;
  switch (reason) {
    case RefusedLogin::UnknownName: why = QStringLiteral("unknown name"); break;
    case RefusedLogin::WrongPassword: why = QStringLiteral("wrong password"); break;
    case RefusedLogin::NoGroup: why = QStringLiteral("the user belongs to no group"); break;
    case RefusedLogin::NoPassword: why = QStringLiteral("no password"); break;
  }
  return QStringLiteral("Login refused (") + why + QStringLiteral("): name \"") + typedName +
         QStringLiteral("\", machine \"") + machine + u'"';
}

void QRXDatabaseModule::QRXTraceRefusedLogin(qint64 userID, const QString& typedName, RefusedLogin reason) {
  QRXTraceUser(userID, 0, QString(), -1, refusedLoginAction(reason, typedName, QSysInfo::machineHostName()));
}

namespace {

// The action of every refused login begins so (refusedLoginAction), in
// the program's own words whatever the language.
constexpr const char* kRefusedLoginLike = "Login refused (%";

}  // namespace

std::optional<QString> QRXDatabaseModule::refusedLoginName(const QString& action) {
  static const QString opening = QStringLiteral("Login refused (");
  static const QString name = QStringLiteral("): name \"");
  static const QString machine = QStringLiteral("\", machine \"");
  if (!action.startsWith(opening)) return std::nullopt;
  // The reason holds no quote, the machine's name may: the name typed runs
  // from the first marker to the last.
  const qsizetype from = action.indexOf(name);
  const qsizetype to = action.lastIndexOf(machine);
  if (from < 0 || to < from + name.size()) return std::nullopt;
  return action.mid(from + name.size(), to - from - name.size());
}

QRXDatabaseModule::RefusedLoginRun QRXDatabaseModule::QRXRefusedLoginRun(const QString& typedName) {
  RefusedLoginRun run;
  const QRXDatabasePtr log = QRXGetDatabase(1);
  const QRXDatabasePtr users = QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex());
  if (!log || !users) return run;
  const qint64 user = typedName.isEmpty() ? 0 : userIDForLogin(*users, typedName);
  const QString limit = QStringLiteral(" order by id_user_log desc limit ");
  if (user > 0) {
    // The user's refusals, whatever letter case each try typed, since the
    // user's last accepted login.
    const QString id = QString::number(user);
    RecordSetPtr rows = log->SQLSelect(
        QStringLiteral("select log_date_time from __user_logs where id_user=") + id +
        QStringLiteral(" and action like '") + QLatin1String(kRefusedLoginLike) +
        QStringLiteral("' and id_user_log > coalesce((select max(id_user_log) from __user_logs where id_user=") + id +
        QStringLiteral(" and action='Login'),0)") + limit + QString::number(kRefusalsCounted));
    if (!rows) return run;
    run.refusals = int(rows->RecordCount());
    if (!rows->IsEOF()) run.lastAt = userLogMoment(rows->IdxField(1).StringValue());
    return run;
  }
  // A name of nobody: the typed names of the last refusals of nobody are
  // read and compared here, so that no typed text reaches SQL. Nobody logs
  // in under such a name, so its run never ends.
  RecordSetPtr rows = log->SQLSelect(
      QStringLiteral("select action,log_date_time from __user_logs where id_user is null "
                     "and action like '") +
      QLatin1String(kRefusedLoginLike) + u'\'' + limit + QString::number(kRefusalsCounted * 10));
  const QString key = QRXDatabase::LoginKey(typedName);
  for (; rows && !rows->IsEOF() && run.refusals < kRefusalsCounted; rows->MoveNext()) {
    const std::optional<QString> name = refusedLoginName(rows->IdxField(1).StringValue());
    if (!name || QRXDatabase::LoginKey(*name) != key) continue;
    if (run.refusals++ == 0) run.lastAt = userLogMoment(rows->IdxField(2).StringValue());
  }
  return run;
}

// ----------------------------------------------------------- administrator

bool QRXDatabase::IsCurrentUserAdmin() {
  if (QRXRegistryApp()->DoesHaveQRXAdminRights()) return true;
  if (!HasUsersAndGroups()) return true;
  // Only a real count of no user means "nobody to protect yet"; a count that
  // cannot be read refuses, since the tables are there.
  const qint64 users = QRXCountRecords(QRXGetDatabaseUserAndGroupIndex(), QStringLiteral("__users"));
  if (users == 0) return true;
  if (users < 0) return false;
  return QRXCurrentUserRights.is_admin;
}
