// Record locks: the lock-row statements of QRXTable and the module
// functions that reach a table of the users-and-groups database. See
// Locks.h for the result codes and for how a lock belongs to a session.
//
// The lock row is written with the engine's "insert unless a row with the
// same key exists" form rather than a plain INSERT left to fail: a refused
// INSERT would abort a PostgreSQL transaction that the caller has open, and
// the outcome is then read from the number of rows written instead of from
// an error code. The connection is used directly, not through the database's
// grouped writes, because a lock must be taken (or refused) at once.
//
// A row held by a session that is gone is taken over by one conditional
// UPDATE, which the engine evaluates under its own row lock (PostgreSQL) or
// write lock (SQLite): of two programs taking over the same row at once,
// one changes it and the other finds a live holder.
#include "records/Locks.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "platform/DateTime.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "records/ValueFormats.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <csignal>

using namespace QRXDatabaseModule;

namespace {

const QString kHolderColumn = QStringLiteral("holder_pid");
const QString kSignOfLifeColumn = QStringLiteral("alive_datetime");

// The holder's process is running on this host: a process id that no
// process has answers ESRCH, one of another user EPERM.
bool processRunning(qint64 pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

qint64 thisProcess() { return QCoreApplication::applicationPid(); }

QString thisHost() { return QSysInfo::machineHostName(); }

// Now on this program's clock, as the lock table's date-time column of the
// engine writes it.
QString nowText(int engine) {
  const platform::DateTime now = platform::DateTime::now();
  return engine == dbPostgreSQL ? postgresTimestampText(now) : now.sqlDateTime();
}

// The moment before which a sign of life is too old (SQLite: this program's
// clock; PostgreSQL compares with the server's own).
QString expiredBeforeText() {
  platform::DateTime moment = platform::DateTime::now();
  moment.addSeconds(-kLockLifetimeSeconds);
  return moment.sqlDateTime();
}

// The lock table knows its holders (the columns a session writes). A table
// made before them gets them once, outside any transaction; where that is
// refused (a user who does not own the table) locks are taken as before,
// without takeover.
bool knowsHolders(QRXDatabase& database) {
  if (database.mLocksKnowHolders) return *database.mLocksKnowHolders;
  if (database.FieldExists(QStringLiteral("__qrxlocks"), kHolderColumn) &&
      database.FieldExists(QStringLiteral("__qrxlocks"), kSignOfLifeColumn)) {
    database.mLocksKnowHolders = true;
    return true;
  }
  Database& connection = *database.mDatabase;
  if (connection.InTransaction()) return false;
  const qint64 code = connection.ErrorCode();
  const QString message = connection.ErrorMessage();
  bool added = false;
  if (database.Engine() == dbPostgreSQL) {
    added = connection.SQLExecute(QStringLiteral("ALTER TABLE __qrxlocks ADD COLUMN IF NOT EXISTS holder_pid INT8, "
                                                 "ADD COLUMN IF NOT EXISTS alive_datetime TIMESTAMPTZ"));
  } else {
    // One statement per column; a column another program added meanwhile
    // is there all the same.
    for (const QString& column : {kHolderColumn, kSignOfLifeColumn}) {
      if (database.FieldExists(QStringLiteral("__qrxlocks"), column)) continue;
      const QString type = column == kHolderColumn ? QStringLiteral(" integer") : QStringLiteral(" datetime");
      connection.SQLExecute(QStringLiteral("ALTER TABLE __qrxlocks ADD COLUMN ") + column + type);
    }
    int found = 0;
    if (RecordSetPtr columns = connection.FieldSchema(QStringLiteral("__qrxlocks")))
      for (; !columns->IsEOF(); columns->MoveNext()) {
        const QString name = columns->IdxField(1).StringValue();
        if (name.compare(kHolderColumn, Qt::CaseInsensitive) == 0 ||
            name.compare(kSignOfLifeColumn, Qt::CaseInsensitive) == 0)
          ++found;
      }
    added = found == 2;
  }
  connection.setError(code, message);
  database.mLocksKnowHolders = added;
  return added;
}

// ------------------------------------------------------------ statements

QString lockInsertStatement(const QRXTable& table, qint64 rowID, int engine, bool holders) {
  QString verb = QStringLiteral("INSERT INTO __qrxlocks (");
  if (engine == dbSQLite) verb = QStringLiteral("INSERT OR IGNORE INTO __qrxlocks (");
  if (engine == dbMySQL) verb = QStringLiteral("INSERT IGNORE INTO __qrxlocks (");
  QString columns = QStringLiteral("lock_table,lock_rowid,id_user,start_datetime");
  QString values = SQLQuotedString(table.TableName, engine) + QLatin1Char(',') + QString::number(rowID) +
                   QLatin1Char(',') + QString::number(QRXCurrentUserID) + QLatin1Char(',') +
                   SQLQuotedString(nowText(engine), engine);
  if (holders) {
    columns += QStringLiteral(",computer_name,holder_pid,alive_datetime");
    values += QLatin1Char(',') + SQLQuotedString(thisHost(), engine) + QLatin1Char(',');
    values += engine == dbPostgreSQL
                  ? QStringLiteral("pg_backend_pid(),now()")
                  : QString::number(thisProcess()) + QLatin1Char(',') + SQLQuotedString(nowText(engine), engine);
  }
  QString sql = verb + columns + QStringLiteral(") VALUES (") + values + QLatin1Char(')');
  if (engine == dbPostgreSQL) sql += QStringLiteral(" ON CONFLICT DO NOTHING");
  return sql;
}

// The record's lock row, by the columns of its unique constraint.
QString lockRowCondition(const QRXTable& table, qint64 rowID, int engine) {
  return QStringLiteral("lock_rowid=") + QString::number(rowID) + QStringLiteral(" and lock_table=") +
         SQLQuotedString(table.TableName, engine);
}

// The holder of the record's lock row; -1 when there is not exactly one.
qint64 lockHolder(QRXDatabase& database, const QRXTable& table, qint64 rowID) {
  const QString sql = QStringLiteral("select id_user from __qrxlocks where ") +
                      lockRowCondition(table, rowID, database.Engine());
  RecordSetPtr holder = database.SQLSelect(sql);
  if (holder == nullptr || holder->RecordCount() != 1) return -1;
  return holder->Field(QStringLiteral("id_user")).IntegerValue();
}

// On SQLite, the holder's process when it ran on this host and runs no
// more; 0 otherwise (the sign of life decides then).
qint64 deadProcessOnThisHost(QRXDatabase& database, const QRXTable& table, qint64 rowID) {
  PreparedStatementPtr read = database.Prepare(QStringLiteral("select holder_pid from __qrxlocks where ") +
                                               lockRowCondition(table, rowID, dbSQLite) +
                                               QStringLiteral(" and computer_name=? and holder_pid<>?"));
  if (read == nullptr) return 0;
  read->BindAll({thisHost(), thisProcess()});
  RecordSetPtr row = read->SQLSelect();
  if (row == nullptr || row->RecordCount() != 1 || row->IdxField(1).IsNull()) return 0;
  const qint64 pid = row->IdxField(1).IntegerValue();
  return processRunning(pid) ? 0 : pid;
}

// Takes the record's lock row over from a session that is gone: on
// PostgreSQL a backend no longer in pg_stat_activity, on SQLite a process
// no longer running on this host, on both a sign of life older than the
// lock's lifetime. True when the row is now this session's.
bool takeOver(QRXDatabase& database, const QRXTable& table, qint64 rowID) {
  const int engine = database.Engine();
  const QString row = lockRowCondition(table, rowID, engine);
  PreparedStatementPtr update;
  if (engine == dbPostgreSQL) {
    update = database.Prepare(
        QStringLiteral("UPDATE __qrxlocks SET id_user=?, start_datetime=now(), computer_name=?, "
                       "holder_pid=pg_backend_pid(), alive_datetime=now() WHERE ") +
        row +
        QStringLiteral(" AND holder_pid IS DISTINCT FROM pg_backend_pid() AND (coalesce(alive_datetime, "
                       "start_datetime) < now() - make_interval(secs => ?) OR (holder_pid IS NOT NULL AND NOT "
                       "EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = __qrxlocks.holder_pid)))"));
    if (update == nullptr) return false;
    update->BindAll({QRXCurrentUserID, thisHost(), qint64(kLockLifetimeSeconds)});
  } else if (engine == dbSQLite) {
    const qint64 dead = deadProcessOnThisHost(database, table, rowID);
    update = database.Prepare(QStringLiteral("UPDATE __qrxlocks SET id_user=?, start_datetime=?, computer_name=?, "
                                             "holder_pid=?, alive_datetime=? WHERE ") +
                              row +
                              QStringLiteral(" AND (coalesce(alive_datetime, start_datetime) < ? OR "
                                             "(computer_name=? AND holder_pid=?))"));
    if (update == nullptr) return false;
    const QString now = nowText(engine);
    update->BindAll(
        {QRXCurrentUserID, now, thisHost(), thisProcess(), now, expiredBeforeText(), thisHost(), dead > 0 ? dead : -1});
  } else {
    return false;
  }
  return update->SQLExecute() && database.mDatabase->RowsAffected() == 1;
}

// The condition of the rows this session holds.
QString heldBySelf(int engine) {
  return engine == dbPostgreSQL ? QStringLiteral("holder_pid=pg_backend_pid()")
                                : QStringLiteral("computer_name=") + SQLQuotedString(thisHost(), engine) +
                                      QStringLiteral(" and holder_pid=") + QString::number(thisProcess());
}

// ------------------------------------------------------------ signs of life

// The backend whose pid this program's lock rows carry, per connection, so
// that a new session in place of a lost one can claim them again.
struct HeldBackend {
  std::weak_ptr<Database> connection;
  qint64 pid = 0;
};
std::vector<HeldBackend>& heldBackends() {
  static std::vector<HeldBackend> held;
  return held;
}

qint64 backendPid(Database& connection) {
  RecordSetPtr row = connection.SQLSelect(QStringLiteral("SELECT pg_backend_pid()"));
  return row && row->RecordCount() == 1 ? row->IdxField(1).IntegerValue() : 0;
}

void noteBackend(QRXDatabase& database) {
  if (database.Engine() != dbPostgreSQL || database.mDatabase == nullptr) return;
  std::erase_if(heldBackends(), [](const HeldBackend& held) { return held.connection.expired(); });
  for (const HeldBackend& held : heldBackends())
    if (held.connection.lock() == database.mDatabase) return;
  const qint64 pid = backendPid(*database.mDatabase);
  if (pid > 0) heldBackends().push_back({database.mDatabase, pid});
}

// A new session of a connection whose lock rows carry the lost backend's
// pid: they are this program's again, unless another took them over meanwhile.
void claimAgain(Database& connection) {
  for (HeldBackend& held : heldBackends()) {
    if (held.connection.lock().get() != &connection) continue;
    const qint64 pid = backendPid(connection);
    if (pid <= 0) return;
    PreparedStatementPtr claim = connection.Prepare(
        QStringLiteral("UPDATE __qrxlocks SET holder_pid=pg_backend_pid(), alive_datetime=now() "
                       "WHERE holder_pid=? AND computer_name=?"));
    if (claim == nullptr) return;
    claim->BindAll({held.pid, thisHost()});
    if (claim->SQLExecute()) held.pid = pid;
    return;
  }
}

// Once per process, at the first lock it takes: the renewal hook, and the
// timer that refreshes the signs of life while the program runs.
void startSignsOfLife() {
  static bool started = false;
  if (started) return;
  started = true;
  Database::addSessionRenewal(claimAgain);
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kLockSignOfLifeSeconds * 1000);
  QObject::connect(timer, &QTimer::timeout, [] { QRXRefreshLockSignsOfLife(); });
  timer->start();
}

}  // namespace

qint64 QRXTable::LockRecord(qint64 rowID) {
  if (rowID <= 0) return 0;
  if (!QRXHasUsersAndGroups(1)) return -1;
  if (mParent == nullptr || mParent->mDatabase == nullptr) return -1;
  Database& connection = *mParent->mDatabase;
  const int engine = mParent->Engine();
  const bool holders = engine != dbMySQL && knowsHolders(*mParent);
  if (holders) startSignsOfLife();
  if (connection.SQLExecute(lockInsertStatement(*this, rowID, engine, holders)) && connection.RowsAffected() == 1) {
    if (holders) noteBackend(*mParent);
    return 0;
  }
  // Not written: either the record is locked already (its holder may be
  // gone) or the statement failed (no holder is found and the answer is -1).
  const qint64 errorCode = connection.ErrorCode();
  const QString errorMessage = connection.ErrorMessage();
  if (errorCode == 0 && holders && takeOver(*mParent, *this, rowID)) {
    noteBackend(*mParent);
    return 0;
  }
  const qint64 holder = lockHolder(*mParent, *this, rowID);
  if (errorCode != 0) connection.setError(errorCode, errorMessage);  // the failure stays readable
  return holder;
}

void QRXTable::UnLockRecord(qint64 rowID) {
  if (rowID <= 0 || !QRXHasUsersAndGroups(1) || mParent == nullptr) return;
  const int engine = mParent->Engine();
  QString sql = QStringLiteral("delete from __qrxlocks where ") + lockRowCondition(*this, rowID, engine) +
                QStringLiteral(" and id_user=") + QString::number(QRXCurrentUserID);
  // Only this session's row: the same user's lock in another program stays.
  if (mParent->mLocksKnowHolders.value_or(false))
    sql += QStringLiteral(" and (holder_pid is null or (") + heldBySelf(engine) + QStringLiteral("))");
  mParent->SQLExecute(sql);
}

bool QRXTable::IsRecordLocked(qint64 rowID) { return LockRecord(rowID) > 0; }

namespace QRXDatabaseModule {

qint64 QRXLockRecordOfTable(const QString& table, qint64 rowID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database == nullptr) return -2;
  return database->LockRecordOfTable(table, rowID);
}

void QRXUnLockRecordOfTable(const QString& table, qint64 rowID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database != nullptr) database->UnLockRecordOfTable(table, rowID);
}

bool QRXIsRecordOfTableLocked(const QString& table, qint64 rowID) { return QRXLockRecordOfTable(table, rowID) > 0; }

void QRXRefreshLockSignsOfLife() {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database == nullptr || database->mDatabase == nullptr || !database->mLocksKnowHolders.value_or(false)) return;
  Database& connection = *database->mDatabase;
  const int engine = database->Engine();
  // A refresh is no action of the user's: whatever it meets stays unsaid.
  const qint64 code = connection.ErrorCode();
  const QString message = connection.ErrorMessage();
  const QString now = engine == dbPostgreSQL ? QStringLiteral("now()") : SQLQuotedString(nowText(engine), engine);
  connection.SQLExecute(QStringLiteral("UPDATE __qrxlocks SET alive_datetime=") + now + QStringLiteral(" WHERE ") +
                        heldBySelf(engine));
  connection.setError(code, message);
}

}  // namespace QRXDatabaseModule
