// Record locks: the lock-row statements of QRXTable and the module
// functions that reach a table of the users-and-groups database. See
// Locks.h for the result codes and for how a lock belongs to a session.
//
// The lock row is written by an INSERT … SELECT that writes it only where
// no row of the record exists, rather than a plain INSERT left to fail on
// the table's unique index: a refused INSERT would abort a PostgreSQL
// transaction that the caller has open, and the table may have lost its
// index (a copy to a server). On SQLite the statement runs under the file's
// write lock, taken before it reads; on PostgreSQL under the record's
// advisory lock, in a transaction of its own (a savepoint inside the
// caller's), so that the second of two programs reads the first one's row
// once it is committed. Every wait there is bounded by kLockWaitSeconds.
// The outcome is read from the number of rows written. The connection is
// used directly, not through the database's grouped writes, because a lock
// must be taken (or refused) at once.
//
// A row held by a session that is gone is taken over by one conditional
// UPDATE, which the engine evaluates under its own row lock (PostgreSQL) or
// write lock (SQLite): of two programs taking over the same row at once,
// one changes it and the other finds a live holder.
#include "records/Locks.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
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
// engine writes it: the start of a lock, which the lock list shows.
QString nowText(int engine) {
  const platform::DateTime now = platform::DateTime::now();
  return engine == dbPostgreSQL ? postgresTimestampText(now) : now.sqlDateTime();
}

// Seconds from 1904-01-01, where DateTime counts from, to 1970-01-01.
constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

// A moment on the UTC wall clock as SQLite's signs of life are written: a
// closing "Z" tells them from an earlier version's local times.
QString utcText(qint64 secondsBefore) {
  const qint64 utc = platform::clock().secondsSinceEpoch() - secondsBefore;
  return platform::DateTime::fromTotalSeconds(utc + kSecondsFrom1904To1970).sqlDateTime() + QLatin1Char('Z');
}

// An SQLite sign of life now: every program, whatever its zone, writes and
// judges it on UTC.
QString signOfLifeNow() { return utcText(0); }

// The moment before which a sign of life is too old, on SQLite (PostgreSQL
// compares with the server's own clock): on UTC for the marked ones, on
// this program's local clock for an earlier version's.
QString expiredBeforeUtc() { return utcText(kLockLifetimeSeconds); }
QString expiredBeforeLocal() {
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

// ------------------------------------------------------------ one holder

// The lock table has a unique index on exactly (lock_table, lock_rowid),
// neither partial nor on expressions.
bool hasOneRowPerRecord(Database& connection, int engine) {
  const QString sql = engine == dbPostgreSQL
                          ? QStringLiteral(
                                "SELECT count(*) FROM pg_index i WHERE i.indrelid = to_regclass('__qrxlocks') AND "
                                "i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL AND i.indnkeyatts = 2 AND "
                                "(SELECT count(*) FROM pg_attribute a WHERE a.attrelid = i.indrelid AND a.attnum = "
                                "ANY(i.indkey) AND a.attname IN ('lock_table', 'lock_rowid')) = 2")
                          : QStringLiteral(
                                "SELECT count(*) FROM pragma_index_list('__qrxlocks') l WHERE l.\"unique\" = 1 AND "
                                "l.partial = 0 AND (SELECT count(*) FROM pragma_index_info(l.name)) = 2 AND (SELECT "
                                "count(*) FROM pragma_index_info(l.name) i WHERE lower(i.name) IN ('lock_table', "
                                "'lock_rowid')) = 2");
  RecordSetPtr found = connection.SQLSelect(sql);
  return found != nullptr && found->RecordCount() == 1 && found->IdxField(1).IntegerValue() > 0;
}

// Makes the unique index of a lock table that lost it: the rows a record
// has more than once (two programs that both took it) are first cut down to
// the earliest, whose holder keeps the lock; the others find out before
// they save. One transaction, so that no second row comes in between.
bool makeOneRowPerRecord(Database& connection, int engine) {
  const QString duplicates =
      engine == dbPostgreSQL
          ? QStringLiteral("DELETE FROM __qrxlocks a USING __qrxlocks b WHERE a.lock_table = b.lock_table AND "
                           "a.lock_rowid = b.lock_rowid AND (a.id_qrxlock > b.id_qrxlock OR (a.id_qrxlock IS NOT "
                           "DISTINCT FROM b.id_qrxlock AND a.ctid > b.ctid))")
          : QStringLiteral("DELETE FROM __qrxlocks WHERE rowid NOT IN (SELECT min(rowid) FROM __qrxlocks GROUP BY "
                           "lock_table, lock_rowid)");
  if (!connection.BeginTransaction()) return false;
  const bool made = (engine != dbPostgreSQL ||
                     connection.SQLExecute(QStringLiteral("LOCK TABLE __qrxlocks IN SHARE ROW EXCLUSIVE MODE"))) &&
                    connection.SQLExecute(duplicates) &&
                    connection.SQLExecute(QStringLiteral(
                        "CREATE UNIQUE INDEX __qrxlocks_one_per_record ON __qrxlocks (lock_table, lock_rowid)"));
  if (made) return connection.Commit();
  connection.Rollback();
  return false;
}

// Once per connection, before its first lock: the lock table keeps one row
// per record. Outside any transaction only; where the index cannot be made
// (a user who does not own the table) the lock statement alone keeps it.
void checkOneRowPerRecord(Database& connection, int engine) {
  static std::vector<std::weak_ptr<Database>> checked;
  std::erase_if(checked, [](const std::weak_ptr<Database>& c) { return c.expired(); });
  for (const std::weak_ptr<Database>& c : checked)
    if (c.lock().get() == &connection) return;
  if (engine == dbMySQL || connection.InTransaction()) return;
  const qint64 code = connection.ErrorCode();
  const QString message = connection.ErrorMessage();
  // Asked once, made or not: where it cannot be made the statement still holds.
  if (!hasOneRowPerRecord(connection, engine)) makeOneRowPerRecord(connection, engine);
  checked.push_back(connection.weak_from_this());
  connection.setError(code, message);
}

// ------------------------------------------------------------ statements

// The record's lock row, by the columns of its unique index.
QString lockRowCondition(const QRXTable& table, qint64 rowID, int engine) {
  return QStringLiteral("lock_rowid=") + QString::number(rowID) + QStringLiteral(" and lock_table=") +
         SQLQuotedString(table.TableName, engine);
}

// Writes the lock row only where the record has none: of two programs the
// second writes nothing, whether or not the table keeps its unique index.
QString lockInsertStatement(const QRXTable& table, qint64 rowID, int engine, bool holders) {
  const QString start = SQLQuotedString(nowText(engine), engine);
  if (engine == dbMySQL) {
    return QStringLiteral("INSERT IGNORE INTO __qrxlocks (lock_table,lock_rowid,id_user,start_datetime) VALUES (") +
           SQLQuotedString(table.TableName, engine) + QLatin1Char(',') + QString::number(rowID) + QLatin1Char(',') +
           QString::number(QRXCurrentUserID) + QLatin1Char(',') + start + QLatin1Char(')');
  }
  QString columns = QStringLiteral("lock_table,lock_rowid,id_user,start_datetime");
  QString values = SQLQuotedString(table.TableName, engine) + QLatin1Char(',') + QString::number(rowID) +
                   QLatin1Char(',') + QString::number(QRXCurrentUserID) + QLatin1Char(',') + start;
  if (holders) {
    columns += QStringLiteral(",computer_name,holder_pid,alive_datetime");
    values += QLatin1Char(',') + SQLQuotedString(thisHost(), engine) + QLatin1Char(',');
    values += engine == dbPostgreSQL
                  ? QStringLiteral("pg_backend_pid(),now()")
                  : QString::number(thisProcess()) + QLatin1Char(',') + SQLQuotedString(signOfLifeNow(), engine);
  }
  QString sql = QStringLiteral("INSERT INTO __qrxlocks (") + columns + QStringLiteral(") SELECT ") + values +
                QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM __qrxlocks WHERE ") +
                lockRowCondition(table, rowID, engine) + QLatin1Char(')');
  // A unique index there and a program of an earlier version inserting at
  // the same moment: nothing written rather than a refusal.
  if (engine == dbPostgreSQL) sql += QStringLiteral(" ON CONFLICT DO NOTHING");
  return sql;
}

// The refusal of a wait that lasted past its bound: the record's lock row
// (or its advisory lock) is held by another program's open work.
bool waitedTooLong(const Database& connection, int engine) {
  const qint64 code = connection.ErrorCode();
  if (code == 0) return false;
  if (engine == dbPostgreSQL) return connection.ErrorCodeText(code) == QLatin1String("55P03");
  return engine == dbSQLite && code == 5;  // SQLITE_BUSY past the engine's wait
}

// On PostgreSQL, the work on one record's lock row: a transaction of its
// own (a savepoint inside one the caller has open), whose waits for a row
// lock or the record's advisory lock are bounded by kLockWaitSeconds, the
// advisory lock held until it ends. Nothing on the other engines.
class RecordLockWork {
public:
  RecordLockWork(Database& connection, int engine) : mConnection(connection), mActive(engine == dbPostgreSQL) {}
  ~RecordLockWork() { end(false); }
  RecordLockWork(const RecordLockWork&) = delete;
  RecordLockWork& operator=(const RecordLockWork&) = delete;

  bool begin(const QRXTable& table, qint64 rowID) {
    if (!mActive) return true;
    mNested = mConnection.InTransaction();
    if (mNested) {
      RecordSetPtr wait = mConnection.SQLSelect(QStringLiteral("SELECT current_setting('lock_timeout')"));
      if (wait == nullptr || wait->RecordCount() != 1) return false;
      mCallersWait = wait->IdxField(1).StringValue();
    }
    mOpen = mNested ? mConnection.SQLExecute(QStringLiteral("SAVEPOINT qrx_record_lock"))
                    : mConnection.BeginTransaction();
    if (!mOpen) return false;
    const QString key = QStringLiteral("__qrxlocks/") + table.TableName + u'/' + QString::number(rowID);
    return mConnection.SQLExecute(QStringLiteral("SET LOCAL lock_timeout = '") + QString::number(kLockWaitSeconds) +
                                  QStringLiteral("s'")) &&
           mConnection.SQLExecute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(") +
                                  SQLQuotedString(key, dbPostgreSQL) + QStringLiteral(", 0))"));
  }

  // Ends the work, keeping what it wrote or not; the error of the work
  // stays readable after a rollback. False when a kept work could not be
  // committed.
  bool end(bool keep) {
    if (!mActive || !mOpen) return true;
    mOpen = false;
    const qint64 code = mConnection.ErrorCode();
    const QString message = mConnection.ErrorMessage();
    bool ended = false;
    if (mNested) {
      ended = mConnection.SQLExecute(keep ? QStringLiteral("RELEASE SAVEPOINT qrx_record_lock")
                                          : QStringLiteral("ROLLBACK TO SAVEPOINT qrx_record_lock; "
                                                           "RELEASE SAVEPOINT qrx_record_lock"));
      // The caller's transaction waits again as it did before.
      if (ended && keep) {
        PreparedStatementPtr restore = mConnection.Prepare(
            QStringLiteral("SELECT set_config('lock_timeout', ?, true)"));
        if (restore != nullptr) {
          restore->BindAll({mCallersWait});
          restore->SQLSelect();
        }
        mConnection.clearError();
      }
    } else {
      ended = keep ? mConnection.Commit() : mConnection.Rollback();
    }
    if (!keep) mConnection.setError(code, message);
    return ended || !keep;
  }

private:
  Database& mConnection;
  const bool mActive;
  bool mNested = false;
  bool mOpen = false;
  QString mCallersWait;
};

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
                              QStringLiteral(" AND (coalesce(alive_datetime, start_datetime) < CASE WHEN "
                                             "coalesce(alive_datetime, start_datetime) LIKE '%Z' THEN ? ELSE ? END "
                                             "OR (computer_name=? AND holder_pid=?))"));
    if (update == nullptr) return false;
    update->BindAll({QRXCurrentUserID, nowText(engine), thisHost(), thisProcess(), signOfLifeNow(), expiredBeforeUtc(),
                     expiredBeforeLocal(), thisHost(), dead > 0 ? dead : -1});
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
  checkOneRowPerRecord(connection, engine);
  if (holders) startSignsOfLife();
  RecordLockWork work(connection, engine);
  bool taken = work.begin(*this, rowID) && connection.SQLExecute(lockInsertStatement(*this, rowID, engine, holders)) &&
               connection.RowsAffected() == 1;
  // Not written: either the record is locked already (its holder may be
  // gone) or a statement failed (no holder is found and the answer is -1).
  if (!taken && connection.ErrorCode() == 0 && holders) taken = takeOver(*mParent, *this, rowID);
  if (taken) {
    if (!work.end(true)) return -1;
    if (holders) noteBackend(*mParent);
    return 0;
  }
  const bool failed = connection.ErrorCode() != 0;
  work.end(false);
  if (waitedTooLong(connection, engine)) return kLockBusy;
  const qint64 errorCode = connection.ErrorCode();
  const QString errorMessage = connection.ErrorMessage();
  const qint64 holder = lockHolder(*mParent, *this, rowID);
  if (failed) connection.setError(errorCode, errorMessage);  // the failure stays readable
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

bool QRXTable::IsRecordLocked(qint64 rowID) { return lockIsHeld(LockRecord(rowID)); }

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

bool QRXIsRecordOfTableLocked(const QString& table, qint64 rowID) {
  return lockIsHeld(QRXLockRecordOfTable(table, rowID));
}

qint64 QRXConfirmLockOfTable(const QString& table, qint64 rowID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database == nullptr || database->mDatabase == nullptr) return -1;
  const std::shared_ptr<QRXTable> model = database->GetTable(table);
  if (model == nullptr) return -1;
  Database& connection = *database->mDatabase;
  const int engine = database->Engine();
  const QString row = lockRowCondition(*model, rowID, engine);
  if (database->mLocksKnowHolders.value_or(false)) {
    // Its own row, renewed: the same statement finds it and keeps it alive.
    const QString now = engine == dbPostgreSQL ? QStringLiteral("now()") : SQLQuotedString(signOfLifeNow(), engine);
    if (connection.SQLExecute(QStringLiteral("UPDATE __qrxlocks SET alive_datetime=") + now +
                              QStringLiteral(" WHERE ") + row + QStringLiteral(" AND id_user=") +
                              QString::number(QRXCurrentUserID) + QStringLiteral(" AND ") + heldBySelf(engine)) &&
        connection.RowsAffected() == 1)
      return 0;
    if (connection.ErrorCode() != 0) return -1;
    return lockHolder(*database, *model, rowID);
  }
  // A table that knows no holders: the user's own row is all there is to find.
  const qint64 holder = lockHolder(*database, *model, rowID);
  return holder == QRXCurrentUserID ? 0 : holder;
}

bool QRXRefreshLockSignsOfLife() {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database == nullptr || database->mDatabase == nullptr || !database->mLocksKnowHolders.value_or(false))
    return true;
  Database& connection = *database->mDatabase;
  if (connection.InTransaction()) {
    // Tried again shortly, until the other work's transaction has ended.
    static bool retrying = false;
    if (!retrying) {
      retrying = true;
      QTimer::singleShot(1000, QCoreApplication::instance(), [] {
        retrying = false;
        QRXRefreshLockSignsOfLife();
      });
    }
    return false;
  }
  // A refresh is no action of the user's: a session known lost waits for
  // the user's next action to connect again (a server that does not answer
  // would hold the window at each tick), and whatever it meets stays unsaid.
  if (connection.ConnectionLost()) return false;
  const int engine = database->Engine();
  const qint64 code = connection.ErrorCode();
  const QString message = connection.ErrorMessage();
  const QString now = engine == dbPostgreSQL ? QStringLiteral("now()") : SQLQuotedString(signOfLifeNow(), engine);
  const bool refreshed = connection.SQLExecute(QStringLiteral("UPDATE __qrxlocks SET alive_datetime=") + now +
                                               QStringLiteral(" WHERE ") + heldBySelf(engine));
  connection.setError(code, message);
  return refreshed;
}

}  // namespace QRXDatabaseModule
