// PostgreSQLDatabase over libpq.
//
// SQLExecute goes through PQexec, which also runs several statements in one
// call (as one implicit transaction when none is open: a batch either runs
// whole or not at all). Queries (SQLSelect) and prepared statements use the
// extended protocol (PQexecParams, PQprepare), where the server refuses a
// text of several commands before running any. Parameters go as text
// values, bytes in binary form. Results come back as text and are read
// into typed cells by the column's type OID.
//
// A kept statement is a named statement of the session, planned once. A
// streamed read declares a cursor and fetches a block at a time: inside the
// caller's transaction on this connection, otherwise on a reader, a second
// connection with the same settings, in a transaction of its own, so that
// this connection is free between blocks.
//
// libpq hands the statement text and every text value over as C strings:
// a NUL character would end them there and the rest would be lost without
// a word, so a text holding one is refused (PostgreSQL text cannot hold
// NUL anyway; bytes keep theirs through the binary format).
#include "db/engine/PostgreSQLDatabase.h"

#include "platform/Services.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>

namespace {

// SQLSTATE "23505" -> 23505; one with letters ("42P01") read in base 36.
qint64 codeOfState(const char* state) {
  if (!state || !*state) return 8006;  // connection failure
  const QByteArray text(state);
  bool ok = false;
  const qint64 decimal = text.toLongLong(&ok, 10);
  if (ok) return decimal;
  const qint64 base36 = text.toLongLong(&ok, 36);
  return ok && base36 != 0 ? base36 : 1;
}

// A connection is tried this long at most, all its steps and addresses
// together.
constexpr int kConnectSeconds = 4;

QString noAnswerText() { return QStringLiteral("The server did not answer within %1 seconds.").arg(kConnectSeconds); }

// libpq's connection steps, the socket waited on between them, within
// seconds in all: a server that takes the connection but never answers
// (a hung host) costs that long whatever the number of its addresses or
// of libpq's own tries (SSL, then without). *timedOut is set when the time
// ran out, the connection then finished and none answered.
PGconn* connectWithin(const char* const* keys, const char* const* values, int expand, int seconds, bool* timedOut) {
  *timedOut = false;
  PGconn* conn = PQconnectStartParams(keys, values, expand);
  if (conn == nullptr || PQstatus(conn) == CONNECTION_BAD) return conn;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd socket{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int ready = left > 0 ? ::poll(&socket, 1, int(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      *timedOut = true;
      PQfinish(conn);
      return nullptr;
    }
    state = PQconnectPoll(conn);
  }
  return conn;
}

}  // namespace

// The reverse of codeOfState. A code of five decimal digits or fewer is a
// state of digits; any other was read in base 36. A state with letters
// whose base-36 value has five digits or fewer would begin 00, 01 or 02
// (success, warning, no data), classes no error carries.
QString PostgreSQLDatabase::stateOfCode(qint64 code) {
  if (code <= 0) return QString::number(code);
  const QString state = QString::number(code, code <= 99999 ? 10 : 36).toUpper();
  return state.size() < 5 ? QString(5 - state.size(), u'0') + state : state;
}

QString PostgreSQLDatabase::ErrorCodeText(qint64 code) const { return stateOfCode(code); }

void PostgreSQLDatabase::noteOutageFailure(qint64 code) {
  if (code != kStatementStopped) return;
  constexpr qint64 kOneActionTicks = 60;
  const qint64 now = platform::clock().ticks();
  if (!mLastStoppedAt || now - *mLastStoppedAt >= kOneActionTicks) noteOutage();
  mLastStoppedAt = now;
}

namespace {

enum class CellKind { Integer, Real, Boolean, Bytes, Text };

CellKind kindOfOid(Oid oid) {
  switch (oid) {
    case 20:
    case 21:
    case 23:
    case 26: return CellKind::Integer;
    case 700:
    case 701: return CellKind::Real;
    case 16: return CellKind::Boolean;
    case 17: return CellKind::Bytes;
    default: return CellKind::Text;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void appendValue(RecordSet& rows, CellKind kind, const char* text, int length) {
  switch (kind) {
    case CellKind::Integer: {
      qint64 value = 0;
      std::from_chars(text, text + length, value);
      rows.appendInteger(value);
      return;
    }
    case CellKind::Real: {
      double value = 0;
      const auto parsed = std::from_chars(text, text + length, value);
      if (parsed.ec != std::errc()) value = QByteArray(text, length).toDouble();  // NaN, Infinity
      rows.appendDouble(value);
      return;
    }
    case CellKind::Boolean: rows.appendInteger(length > 0 && text[0] == 't' ? 1 : 0); return;
    case CellKind::Bytes: {
      // The server's hex output: "\x" then two digits per byte.
      if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        QByteArray bytes((length - 2) / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
          bytes[i] = static_cast<char>(hexDigit(text[2 + 2 * i]) * 16 + hexDigit(text[3 + 2 * i]));
        rows.appendBlob(bytes.constData(), bytes.size());
      } else {
        rows.appendBlob(text, length);
      }
      return;
    }
    case CellKind::Text: rows.appendText(text, length); return;
  }
}

// Notices are not shown; one of severity FATAL or PANIC read while no
// statement was running is the server ending the session (an administrator
// terminated it, the server shuts down): its words are kept, since the
// socket may still read as open for a moment after them.
void noteFarewell(void* farewell, const PGresult* notice) {
  const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
  if (severity == nullptr || (qstrcmp(severity, "FATAL") != 0 && qstrcmp(severity, "PANIC") != 0)) return;
  const char* words = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  *static_cast<QString*>(farewell) = QString::fromUtf8(words != nullptr && *words ? words : severity);
}

// Whether the server lets a new session only read: its transactions start
// read-only (default_transaction_read_only set for the server, the
// database or the role), or the server is a standby in recovery, where
// every transaction is read-only whatever the settings say. A server that
// cannot answer is taken to let the session write: its refusals, if any,
// are then told as they come.
bool sessionOnlyReads(PGconn* conn) {
  PGresult* result = PQexec(conn, "SELECT current_setting('transaction_read_only') = 'on' OR pg_is_in_recovery()");
  const bool readOnly = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 &&
                        std::strcmp(PQgetvalue(result, 0, 0), "t") == 0;
  PQclear(result);
  return readOnly;
}

void describeColumns(const PGresult* result, RecordSet& rows, std::vector<CellKind>* kinds) {
  const int columns = PQnfields(result);
  kinds->clear();
  for (int c = 0; c < columns; ++c) {
    const Oid type = PQftype(result, c);
    RecordSet::ColumnInfo info = RecordSet::ColumnInfo::named(QString::fromUtf8(PQfname(result, c)),
                                                              FieldTypes::fromPostgresOid(type));
    info.sourceTableOid = PQftable(result, c);
    info.sourceColumnNumber = PQftablecol(result, c);
    rows.addColumn(info);
    kinds->push_back(kindOfOid(type));
  }
}

void appendRows(const PGresult* result, RecordSet& rows, const std::vector<CellKind>& kinds) {
  const int columns = static_cast<int>(kinds.size());
  const int count = PQntuples(result);
  rows.reserveRows(count);
  for (int r = 0; r < count; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result, r, c))
        rows.appendNull();
      else
        appendValue(rows, kinds[static_cast<size_t>(c)], PQgetvalue(result, r, c), PQgetlength(result, r, c));
    }
  }
}

// Parameter values as libpq takes them: texts, bytes in binary form, NULL
// as no pointer. Unbound parameters are NULL.
class PgParameters {
public:
  // False, with the connection's error set, when a text holds the NUL
  // character, which a C string would end at.
  bool set(const std::vector<QVariant>& bindables, int count, Database& db) {
    const size_t n = static_cast<size_t>(count);
    mTexts.assign(n, QByteArray());
    mValues.assign(n, nullptr);
    mLengths.assign(n, 0);
    mFormats.assign(n, 0);
    for (size_t i = 0; i < n && i < bindables.size(); ++i) {
      const QVariant& value = bindables[i];
      if (value.isNull()) continue;
      if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        mTexts[i] = value.toByteArray();
        mFormats[i] = 1;
      } else if (value.metaType() == QMetaType::fromType<qint64>()) {
        mTexts[i] = QByteArray::number(value.toLongLong());
      } else {
        mTexts[i] = value.toString().toUtf8();
        if (mTexts[i].contains('\0')) {
          db.setError(Database::kBadParameter,
                      QStringLiteral("Value %1: PostgreSQL text cannot hold the NUL character.").arg(i + 1));
          return false;
        }
      }
      mValues[i] = mTexts[i].constData();
      mLengths[i] = static_cast<int>(mTexts[i].size());
    }
    return true;
  }
  int count() const { return static_cast<int>(mValues.size()); }
  const char* const* values() const { return mValues.data(); }
  const int* lengths() const { return mLengths.data(); }
  const int* formats() const { return mFormats.data(); }

private:
  std::vector<QByteArray> mTexts;
  std::vector<const char*> mValues;
  std::vector<int> mLengths;
  std::vector<int> mFormats;
};

bool hasState(const PGresult* result, const char* state) {
  const char* found = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return found && std::strcmp(found, state) == 0;
}

// Runs a statement of the engine's own whose outcome nobody waits for.
void runQuietly(PGconn* conn, const char* sql) {
  if (conn) PQclear(PQexec(conn, sql));
}

// A statement run through the extended protocol. Ordinary statements send
// their text with every run (the unnamed statement); a kept statement is a
// named statement of the server's session, planned once. A server told of
// a table change under it answers "cached plan must not change result
// type" (0A000), or "prepared statement does not exist" (26000) once the
// session dropped it: outside a transaction the statement is then prepared
// again and run once more; inside one the transaction has already failed,
// so the error stands.
class PostgresPreparedStatement final : public PreparedSQLStatement {
public:
  // A kept statement does not hold its connection alive: the connection
  // holds it, and releases it before it closes.
  PostgresPreparedStatement(const std::shared_ptr<PostgreSQLDatabase>& db, QByteArray sql, int parameters,
                            QByteArray keptName)
      : mDb(db.get()), mHold(keptName.isEmpty() ? db : nullptr), mSql(std::move(sql)), mName(std::move(keptName)) {
    mParameterCount = parameters;
  }

  bool SQLExecute() override {
    PGresult* result = run();
    if (!result) return false;
    const bool ok = mDb->checkResult(result);
    PQclear(result);
    return ok;
  }

  RecordSetPtr SQLSelect() override {
    PGresult* result = run();
    if (!result) return nullptr;
    RecordSetPtr rows = mDb->checkResult(result) ? mDb->readRows(result) : nullptr;
    PQclear(result);
    return rows;
  }

  void release(bool told) override {
    if (told && mDb && !mName.isEmpty()) runQuietly(mDb->handle(), ("DEALLOCATE " + mName).constData());
    mDb = nullptr;
    mHold.reset();
  }

private:
  PGresult* run() {
    if (!mDb) return nullptr;
    PostgreSQLDatabase* db = mDb;
    db->clearError();
    // A new session in place of a lost one ends the kept statements of the
    // old one, this one among them.
    if (!db->sessionReady()) return nullptr;
    if (!mDb) {
      db->setError(Database::kConnectionLost,
                   QStringLiteral("The statement was prepared on a session the server ended: prepare it again."));
      return nullptr;
    }
    PGconn* conn = mDb->handle();
    if (!conn) {
      mDb->setError(Database::kNotConnected, QStringLiteral("The database is not connected."));
      return nullptr;
    }
    std::vector<QVariant> bindables;
    bindables.reserve(static_cast<size_t>(mParameterCount));
    for (int i = 0; i < mParameterCount; ++i) bindables.push_back(boundValue(static_cast<size_t>(i)));
    PgParameters parameters;
    if (!parameters.set(bindables, mParameterCount, *mDb)) return nullptr;
    if (mName.isEmpty())
      return PQexecParams(conn, mSql.constData(), parameters.count(), nullptr, parameters.values(),
                          parameters.lengths(), parameters.formats(), 0);
    PGresult* result = execute(conn, parameters);
    if ((hasState(result, "0A000") || hasState(result, "26000")) && PQtransactionStatus(conn) == PQTRANS_IDLE) {
      runQuietly(conn, ("DEALLOCATE " + mName).constData());
      PGresult* prepared = PQprepare(conn, mName.constData(), mSql.constData(), mParameterCount, nullptr);
      const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
      PQclear(prepared);
      if (ok) {
        PQclear(result);
        result = execute(conn, parameters);
      }
    }
    return result;
  }

  PGresult* execute(PGconn* conn, const PgParameters& parameters) const {
    return PQexecPrepared(conn, mName.constData(), parameters.count(), parameters.values(), parameters.lengths(),
                          parameters.formats(), 0);
  }

  PostgreSQLDatabase* mDb;
  std::shared_ptr<PostgreSQLDatabase> mHold;
  QByteArray mSql;
  QByteArray mName;  // empty: the unnamed statement, text sent with each run
};

// A statement read through a cursor, a block per FETCH. Outside a
// transaction the cursor lives in a transaction of its own on one of the
// connection's readers, ended by COMMIT (a stop) or ROLLBACK (an error);
// inside the caller's transaction it lives there, and CLOSE ends it.
class PostgresRowStream final : public Database::RowStream {
public:
  PostgresRowStream(std::shared_ptr<PostgreSQLDatabase> owner, std::shared_ptr<PostgreSQLDatabase> reader,
                    QByteArray cursor)
      : mOwner(std::move(owner)), mReader(std::move(reader)), mCursor(std::move(cursor)), mSession(mOwner->session()) {}

  ~PostgresRowStream() override {
    if (mEnded) return;
    const qint64 code = mOwner->ErrorCode();
    const QString message = mOwner->ErrorMessage();
    end(false);
    mOwner->setError(code, message);
  }

  qint64 fill(RecordSet& block, qint64 rows) override {
    if (mCursor.isEmpty()) return 0;  // a text of blanks: no rows
    PostgreSQLDatabase* on = connection();
    if (!on) return -1;
    if (!mFetchSent) sendFetch(*on, rows);
    PGresult* result = takeFetched(*on);
    if (!on->checkResult(result)) {
      PQclear(result);
      mOwner->setError(on->ErrorCode(), on->ErrorMessage());
      if (mReader && mReader->ConnectionLost()) mOwner->checkSessionAfterReader();
      return -1;
    }
    const qint64 count = PQntuples(result);
    // A reader runs nothing else between blocks: the next block is asked
    // for at once, and the server reads it while this one is converted and
    // handed over. The caller's own connection must be free by then, and a
    // block asked for early could fail its transaction before the reader
    // had a say: there each block waits for its turn.
    if (mReader && count == rows) sendFetch(*on, rows);
    if (!mDescribed) {
      describeColumns(result, block, &mKinds);
      mDescribed = true;
    }
    appendRows(result, block, mKinds);
    PQclear(result);
    return count;
  }

  bool end(bool complete) override {
    mEnded = true;
    if (mReader) {
      if (mFetchSent) PQclear(takeFetched(*mReader));  // a block asked for ahead and not wanted
      return endOnReader(complete);
    }
    // In the caller's transaction: it may have ended (the cursor with it) or
    // failed, and the connection may be gone.
    PostgreSQLDatabase* on = connection();
    if (!on || mCursor.isEmpty() || PQtransactionStatus(on->handle()) != PQTRANS_INTRANS) return true;
    PGresult* result = PQexec(on->handle(), ("CLOSE " + mCursor).constData());
    const bool ok = on->checkResult(result);
    PQclear(result);
    return ok;
  }

private:
  // A failed send leaves nothing to take: takeFetched then reports the
  // connection's error.
  void sendFetch(PostgreSQLDatabase& on, qint64 rows) {
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(rows) + " FROM " + mCursor;
    mFetchSent = PQsendQuery(on.handle(), fetch.constData()) == 1;
  }

  // The answer to the FETCH sent, as PQexec would give it; none when the
  // connection failed.
  PGresult* takeFetched(PostgreSQLDatabase& on) {
    if (!mFetchSent) return nullptr;
    mFetchSent = false;
    PGresult* kept = nullptr;
    while (PGresult* next = PQgetResult(on.handle())) {
      if (kept && PQresultStatus(next) != PGRES_FATAL_ERROR) {
        PQclear(next);
        continue;
      }
      PQclear(kept);
      kept = next;
    }
    return kept;
  }

  PostgreSQLDatabase* connection() {
    if (mReader) return mReader.get();
    if (mOwner->session() == mSession && mOwner->handle()) return mOwner.get();
    mOwner->setError(Database::kNotConnected, QStringLiteral("The connection was closed during the read."));
    return nullptr;
  }

  bool endOnReader(bool complete) {
    PGconn* conn = mReader->handle();
    bool ok = true;
    if (PQtransactionStatus(conn) == PQTRANS_INTRANS) {
      // COMMIT closes the cursor; what the statement did stands, as it would
      // have in autocommit.
      PGresult* result = PQexec(conn, "COMMIT");
      ok = mReader->checkResult(result);
      PQclear(result);
      if (!ok && complete) mOwner->setError(mReader->ErrorCode(), mReader->ErrorMessage());
    } else if (PQtransactionStatus(conn) == PQTRANS_INERROR) {
      runQuietly(conn, "ROLLBACK");
    }
    mOwner->giveBackReader(std::move(mReader));
    return ok;
  }

  std::shared_ptr<PostgreSQLDatabase> mOwner;
  std::shared_ptr<PostgreSQLDatabase> mReader;  // none: the cursor is the owner's
  QByteArray mCursor;                           // empty: nothing to read
  quint64 mSession;
  std::vector<CellKind> mKinds;
  bool mDescribed = false;
  bool mEnded = false;
  bool mFetchSent = false;  // a FETCH whose answer was not taken yet
};

}  // namespace

std::shared_ptr<PostgreSQLDatabase> PostgreSQLDatabase::create() {
  return std::shared_ptr<PostgreSQLDatabase>(new PostgreSQLDatabase());
}

PostgreSQLDatabase::~PostgreSQLDatabase() { Close(); }

QString PostgreSQLDatabase::sslModeName(int mode) {
  static const char* const names[] = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
  return QString::fromLatin1(mode >= 0 && mode <= 5 ? names[mode] : "prefer");
}

bool PostgreSQLDatabase::Connect() {
  Close();
  clearError();
  // Keywords and values go to libpq as separate strings: nothing typed in
  // a setting can add a keyword of its own.
  std::vector<QByteArray> keys;
  std::vector<QByteArray> values;
  auto add = [&](const char* key, const QString& value) {
    if (value.isEmpty()) return;
    keys.emplace_back(key);
    values.push_back(value.toUtf8());
  };
  add("dbname", mConnectionString);  // expanded as a connection string
  add("host", mHost);
  if (mPort > 0) add("port", QString::number(mPort));
  add("dbname", mDatabaseName);
  add("user", mUserName);
  add("password", mPassword);
  add("sslmode", sslModeName(mSslMode));
  add("client_encoding", QStringLiteral("UTF8"));
  add("options", QStringLiteral("-c standard_conforming_strings=on -c DateStyle=ISO"));
  add("connect_timeout", QString::number(kConnectSeconds));
  std::vector<const char*> keyPointers;
  std::vector<const char*> valuePointers;
  for (size_t i = 0; i < keys.size(); ++i) {
    keyPointers.push_back(keys[i].constData());
    valuePointers.push_back(values[i].constData());
  }
  keyPointers.push_back(nullptr);
  valuePointers.push_back(nullptr);
  bool timedOut = false;
  PGconn* conn = connectWithin(keyPointers.data(), valuePointers.data(), mConnectionString.isEmpty() ? 0 : 1,
                               kConnectSeconds, &timedOut);
  if (timedOut) {
    setError(8006, noAnswerText());
    return false;
  }
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    setError(8006, conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("Out of memory."));
    PQfinish(conn);
    return false;
  }
  mFarewell.clear();
  PQsetNoticeReceiver(conn, noteFarewell, &mFarewell);
  mConn = conn;
  mKnownTransaction = false;
  forgetLoss();
  mServerReadOnly = sessionOnlyReads(conn);
  if (mDatabaseName.isEmpty()) mDatabaseName = QString::fromUtf8(PQdb(conn));
  if (mUserName.isEmpty()) mUserName = QString::fromUtf8(PQuser(conn));
  if (mHost.isEmpty()) mHost = QString::fromUtf8(PQhost(conn));
  if (mPort == 0) mPort = QByteArray(PQport(conn)).toInt();
  return true;
}

void PostgreSQLDatabase::Close() {
  mIdleReaders.clear();
  mInCopy = false;
  mEditTargets.clear();
  if (!mConn) return;
  releaseKeptStatements(false);
  sessionEnded();
  PQfinish(mConn);
  mConn = nullptr;
}

bool PostgreSQLDatabase::IsSSL() const { return mConn && PQsslInUse(mConn) == 1; }

void PostgreSQLDatabase::setConnectionError() {
  setError(8006, QString::fromUtf8(PQerrorMessage(mConn)).trimmed());
  noticeLostSession();
}

// libpq marks a connection whose server went away as bad at the call that
// found it: that call's error is then the loss, said once.
void PostgreSQLDatabase::noticeLostSession() {
  if (mConn != nullptr && PQstatus(mConn) == CONNECTION_BAD) noteSessionLost(mKnownTransaction, mErrorMessage);
}

// A server that ends a session says so and closes the socket: the socket
// reads as ready while nothing was asked. What is there is read (a notice
// leaves the session as it was); a closed session is then libpq's bad status,
// or, while the closing has not reached this end yet, the FATAL words read.
bool PostgreSQLDatabase::lostWhileIdle() {
  if (mConn == nullptr || mInCopy) return false;
  // A read that brought bytes (the server's last words) does not look
  // further: the closed socket is seen by the next read, so the socket is
  // looked at again while it stays ready. The bytes read are parsed, which
  // hands the server's words to the notice receiver.
  for (int look = 0; look < 4 && mFarewell.isEmpty(); ++look) {
    pollfd socket{PQsocket(mConn), POLLIN, 0};
    if (socket.fd < 0 || ::poll(&socket, 1, 0) <= 0) break;
    if (PQconsumeInput(mConn) != 1 || PQstatus(mConn) != CONNECTION_OK) break;
    PQisBusy(mConn);
  }
  if (PQstatus(mConn) == CONNECTION_BAD)
    noteSessionLost(mKnownTransaction,
                    mFarewell.isEmpty() ? QString::fromUtf8(PQerrorMessage(mConn)).trimmed() : mFarewell);
  else if (!mFarewell.isEmpty())
    noteSessionLost(mKnownTransaction, mFarewell);
  else
    return false;
  return true;
}

bool PostgreSQLDatabase::renewSession() {
  // libpq keeps what the lost session last reported of its settings, until
  // the first try closes it: they are kept for the try that succeeds.
  static const char* const reported[] = {"TimeZone", "DateStyle", "IntervalStyle"};
  if (mConn != nullptr) {
    mLostSettings.clear();
    for (const char* name : reported)
      if (const char* value = PQparameterStatus(mConn, name)) mLostSettings.emplace_back(name, value);
  }
  if (!Connect()) return false;
  for (const auto& [name, value] : mLostSettings) {
    if (value == PQparameterStatus(mConn, name.constData())) continue;
    const char* values[] = {name.constData(), value.constData()};
    PGresult* set = PQexecParams(mConn, "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0);
    const bool ok = checkResult(set);
    PQclear(set);
    if (!ok) return false;
  }
  mLostSettings.clear();
  return true;
}

bool PostgreSQLDatabase::checkResult(PGresult* result) {
  if (!result) {
    setConnectionError();
    return false;
  }
  switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
      mRowsAffected = QByteArray(PQcmdTuples(result)).toLongLong();
      mKnownTransaction = mConn != nullptr && PQtransactionStatus(mConn) != PQTRANS_IDLE;
      return true;
    default: break;
  }
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  if (message.isEmpty()) message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
  if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
    message += QStringLiteral(" (") + QString::fromUtf8(detail) + u')';
  setError(codeOfState(state), state ? QString::fromLatin1(state) + QStringLiteral(": ") + message : message);
  noticeLostSession();
  if (!mLostTransaction && mConn != nullptr) mKnownTransaction = PQtransactionStatus(mConn) != PQTRANS_IDLE;
  return false;
}

RecordSetPtr PostgreSQLDatabase::readRows(PGresult* result) {
  auto rows = std::make_shared<RecordSet>();
  std::vector<CellKind> kinds;
  describeColumns(result, *rows, &kinds);
  appendRows(result, *rows, kinds);
  rows->finish();
  rows->setOwner(weak_from_this());
  return rows;
}

bool PostgreSQLDatabase::SQLExecute(const QString& sql) {
  clearError();
  if (!sessionReady()) return false;
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  if (!refuseNulInText(sql)) return false;
  PGresult* result = PQexec(mConn, sql.toUtf8().constData());
  const bool ok = checkResult(result);
  PQclear(result);
  return ok;
}

RecordSetPtr PostgreSQLDatabase::SQLSelect(const QString& sql) {
  clearError();
  if (!sessionReady()) return nullptr;
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return nullptr;
  }
  if (!refuseNulInText(sql)) return nullptr;
  // The extended protocol, even without parameters: one statement only.
  PGresult* result = PQexecParams(mConn, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  RecordSetPtr rows = checkResult(result) ? readRows(result) : nullptr;
  PQclear(result);
  return rows;
}

QString PostgreSQLDatabase::numberPlaceholders(const QString& sql, int* count) {
  QString out;
  out.reserve(sql.size() + 16);
  int number = 0;
  const qsizetype n = sql.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = sql.at(i);
    auto copyUntil = [&](const QString& close) {
      const qsizetype end = sql.indexOf(close, i + 1);
      const qsizetype stop = end < 0 ? n : end + close.size();
      out += QStringView(sql).mid(i, stop - i);
      i = stop - 1;
    };
    if (c == u'\'') {
      // '' inside a literal is a quote: the loop re-enters at the second one.
      copyUntil(QStringLiteral("'"));
    } else if (c == u'"') {
      copyUntil(QStringLiteral("\""));
    } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
      copyUntil(QStringLiteral("\n"));
    } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
      copyUntil(QStringLiteral("*/"));
    } else if (c == u'?') {
      out += u'$' + QString::number(++number);
    } else {
      out += c;
    }
  }
  if (count) *count = number;
  return out;
}

PreparedStatementPtr PostgreSQLDatabase::Prepare(const QString& sql) { return prepare(sql, false); }

PreparedStatementPtr PostgreSQLDatabase::prepareToKeep(const QString& sql) { return prepare(sql, true); }

PreparedStatementPtr PostgreSQLDatabase::prepare(const QString& sql, bool kept) {
  clearError();
  if (!sessionReady()) return nullptr;
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return nullptr;
  }
  if (!refuseNulInText(sql)) return nullptr;
  int parameters = 0;
  const QString numbered = numberPlaceholders(sql, &parameters);
  // Preparing checks the text at once, as the other engines do. An
  // ordinary statement prepares the unnamed statement only for that and
  // runs through PQexecParams; a kept one is named and run by its name.
  const QByteArray text = numbered.toUtf8();
  const QByteArray name = kept ? "qrx_kept_" + QByteArray::number(++mNameNumber) : QByteArray();
  PGresult* check = PQprepare(mConn, name.constData(), text.constData(), parameters, nullptr);
  const bool ok = checkResult(check);
  PQclear(check);
  if (!ok) return nullptr;
  return std::make_shared<PostgresPreparedStatement>(std::static_pointer_cast<PostgreSQLDatabase>(shared_from_this()),
                                                     text, parameters, name);
}

std::unique_ptr<Database::RowStream> PostgreSQLDatabase::openRowStream(const QString& sql, const QVariantList& values,
                                                                       int) {
  if (!refuseNulInText(sql) || !sessionReady()) return nullptr;
  auto self = std::static_pointer_cast<PostgreSQLDatabase>(shared_from_this());
  int count = 0;
  // Empty statements before the query would follow DECLARE's FOR.
  QString numbered = numberPlaceholders(sql, &count);
  qsizetype from = 0;
  while (from < numbered.size() && (numbered.at(from).isSpace() || numbered.at(from) == u';')) ++from;
  numbered.remove(0, from);
  if (numbered.isEmpty()) return std::make_unique<PostgresRowStream>(self, nullptr, QByteArray());
  std::vector<QVariant> bindables;
  for (const QVariant& value : values) bindables.push_back(PreparedSQLStatement::bindable(FieldTypes::kUnknown, value));
  PgParameters parameters;
  if (!parameters.set(bindables, count, *this)) return nullptr;

  // Outside a transaction the cursor needs one of its own, which must not
  // hold this connection's statements between blocks: it goes to a reader.
  std::shared_ptr<PostgreSQLDatabase> reader;
  if (!InTransaction()) {
    reader = beginOnReader();
    if (!reader) {
      checkSessionAfterReader();
      return nullptr;
    }
  }
  PostgreSQLDatabase& on = reader ? *reader : *this;
  const QByteArray cursor = "qrx_read_" + QByteArray::number(++mNameNumber);
  const QByteArray declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + numbered.toUtf8();
  PGresult* result = PQexecParams(on.mConn, declare.constData(), parameters.count(), nullptr, parameters.values(),
                                  parameters.lengths(), parameters.formats(), 0);
  const bool ok = on.checkResult(result);
  PQclear(result);
  if (!ok) {
    setError(on.ErrorCode(), on.ErrorMessage());
    if (reader) {
      const bool lost = reader->ConnectionLost();
      runQuietly(reader->mConn, "ROLLBACK");
      giveBackReader(std::move(reader));
      if (lost) checkSessionAfterReader();
    }
    return nullptr;
  }
  return std::make_unique<PostgresRowStream>(self, std::move(reader), cursor);
}

std::shared_ptr<PostgreSQLDatabase> PostgreSQLDatabase::beginOnReader() {
  // A kept reader may have lost its server while it waited: one new try.
  for (int attempt = 0;; ++attempt) {
    std::shared_ptr<PostgreSQLDatabase> reader;
    if (!mIdleReaders.empty()) {
      reader = std::move(mIdleReaders.back());
      mIdleReaders.pop_back();
    } else {
      reader = create();
      reader->mConnectionString = mConnectionString;
      reader->mSslMode = mSslMode;
      if (!connectLikeThis(*reader)) return nullptr;
    }
    if (followSession(*reader) && reader->SQLExecute(QStringLiteral("BEGIN"))) return reader;
    if (ErrorCode() == 0) setError(reader->ErrorCode(), reader->ErrorMessage());
    if (attempt > 0 || PQstatus(reader->mConn) == CONNECTION_OK) return nullptr;
    clearError();
  }
}

bool PostgreSQLDatabase::followSession(PostgreSQLDatabase& reader) {
  // The schema path is asked for; the server reports the other settings
  // of both sessions by itself.
  const qint64 affected = mRowsAffected;  // a read leaves the count of the caller's last write
  PGresult* path = PQexec(mConn, "SELECT current_setting('search_path')");
  const bool ok = checkResult(path);
  mRowsAffected = affected;
  QByteArray searchPath = ok && PQntuples(path) == 1 ? QByteArray(PQgetvalue(path, 0, 0)) : QByteArray();
  PQclear(path);
  if (!ok) return false;
  static const char* const reported[] = {"TimeZone", "DateStyle", "IntervalStyle"};
  bool same = reader.mFollowedSearchPath == searchPath;
  for (const char* name : reported)
    same = same && qstrcmp(PQparameterStatus(mConn, name), PQparameterStatus(reader.mConn, name)) == 0;
  if (same) return true;
  const char* values[] = {searchPath.constData(), PQparameterStatus(mConn, reported[0]),
                          PQparameterStatus(mConn, reported[1]), PQparameterStatus(mConn, reported[2])};
  PGresult* set = PQexecParams(reader.mConn,
                               "SELECT set_config('search_path', $1, false), set_config('TimeZone', $2, false), "
                               "set_config('DateStyle', $3, false), set_config('IntervalStyle', $4, false)",
                               4, nullptr, values, nullptr, nullptr, 0);
  const bool applied = reader.checkResult(set);
  PQclear(set);
  if (!applied) return false;
  reader.mFollowedSearchPath = searchPath;
  return true;
}

// A reader that could not reach the server: this session most likely went
// with it (a server stopped or restarted ends them all). It is asked, so
// that its loss is found now and the failure is told as a loss; a session
// that still answers keeps the reader's error.
void PostgreSQLDatabase::checkSessionAfterReader() {
  if (mConn == nullptr || ConnectionLost()) return;
  const qint64 code = mErrorCode;
  const QString message = mErrorMessage;
  const qint64 affected = mRowsAffected;
  PGresult* probe = PQexec(mConn, "SELECT 1");
  const bool answered = checkResult(probe);
  PQclear(probe);
  mRowsAffected = affected;
  if (answered || !ConnectionLost()) setError(code, message);
}

void PostgreSQLDatabase::giveBackReader(std::shared_ptr<PostgreSQLDatabase> reader) {
  // One reader is kept for the next read; a nested read's is closed.
  if (reader && mConn && mIdleReaders.empty() && PQstatus(reader->mConn) == CONNECTION_OK &&
      PQtransactionStatus(reader->mConn) == PQTRANS_IDLE)
    mIdleReaders.push_back(std::move(reader));
}

qint64 PostgreSQLDatabase::LastRowID() {
  if (!mConn) return -1;
  // lastval() fails when no sequence was used yet; that is no error of the
  // caller's statement, so the error state is left as it was.
  const qint64 code = mErrorCode;
  const QString message = mErrorMessage;
  PGresult* result = PQexec(mConn, "SELECT lastval()");
  qint64 id = -1;
  if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
    id = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
  PQclear(result);
  setError(code, message);
  return id;
}

bool PostgreSQLDatabase::InTransaction() const {
  if (mLostTransaction) return true;
  // A session known lost has no transaction, whatever libpq last heard of
  // it: the server may have said farewell before its closing arrived.
  if (!mConn || ConnectionLost()) return false;
  const PGTransactionStatusType status = PQtransactionStatus(mConn);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

RecordSetPtr PostgreSQLDatabase::TableSchema() {
  return SQLSelect(QStringLiteral(
      "SELECT table_name AS \"TableName\" FROM information_schema.tables WHERE table_schema = current_schema() "
      "AND table_type = 'BASE TABLE' ORDER BY table_name"));
}

// FieldSchema and IndexSchema find the table as written first (a quoted,
// mixed-case name), else folded to lower case as an unquoted name would be.
RecordSetPtr PostgreSQLDatabase::FieldSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(
      QStringLiteral("SELECT a.attname, a.atttypid, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid "
                     "AND i.indisprimary AND a.attnum = ANY (i.indkey)), a.attnotnull, "
                     "CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 4 THEN a.atttypmod - 4 ELSE 0 END "
                     "FROM pg_attribute a WHERE a.attrelid = COALESCE(to_regclass(quote_ident(?)), to_regclass(?)) "
                     "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  statement->Bind(1, table);
  RecordSetPtr info = statement->SQLSelect();
  if (!info) return nullptr;
  RecordSetPtr rows = newFieldSchemaRows();
  for (info->MoveFirst(); !info->IsEOF(); info->MoveNext()) {
    const QByteArray name = info->IdxField(1).NativeValue();
    rows->appendText(name.constData(), name.size());
    rows->appendInteger(FieldTypes::fromPostgresOid(static_cast<unsigned int>(info->IdxField(2).IntegerValue())));
    rows->appendInteger(info->IdxField(3).BooleanValue() ? 1 : 0);
    rows->appendInteger(info->IdxField(4).BooleanValue() ? 1 : 0);
    rows->appendInteger(info->IdxField(5).IntegerValue());
  }
  rows->finish();
  return rows;
}

RecordSetPtr PostgreSQLDatabase::IndexSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(
      QStringLiteral("SELECT ic.relname AS \"IndexName\", a.attname AS \"ColumnName\", i.indisunique AS \"IsUnique\", "
                     "i.indisprimary AS \"IsPrimary\" FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid "
                     "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
                     "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                     "WHERE i.indrelid = COALESCE(to_regclass(quote_ident(?)), to_regclass(?)) "
                     "ORDER BY ic.relname, k.ord"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  statement->Bind(1, table);
  return statement->SQLSelect();
}

QString PostgreSQLDatabase::EngineVersion() {
  return mConn ? QString::fromUtf8(PQparameterStatus(mConn, "server_version")) : QString();
}

QString PostgreSQLDatabase::EngineEncoding() {
  return mConn ? QString::fromUtf8(PQparameterStatus(mConn, "server_encoding")) : QString();
}

bool PostgreSQLDatabase::resolveEditTarget(RecordSet& set, QString* why) {
  unsigned int table = 0;
  for (int c = 0; c < set.FieldCount(); ++c) {
    const unsigned int oid = set.columnInfo(c).sourceTableOid;
    if (oid == 0) continue;
    if (table != 0 && oid != table) {
      *why = QStringLiteral("its columns come from more than one table");
      return false;
    }
    table = oid;
  }
  if (table == 0) {
    *why = QStringLiteral("no column comes from a table");
    return false;
  }
  auto known = mEditTargets.find(table);
  if (known == mEditTargets.end()) {
    PreparedStatementPtr statement = Prepare(QStringLiteral(
        "SELECT n.nspname, c.relname, a.attnum, a.attname, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid "
        "AND i.indisprimary AND a.attnum = ANY (i.indkey)) FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "WHERE c.oid = ?::oid ORDER BY a.attnum"));
    if (!statement) {
      *why = ErrorMessage();
      return false;
    }
    statement->Bind(0, QVariant::fromValue(qint64(table)));
    RecordSetPtr columns = statement->SQLSelect();
    if (!columns || columns->RecordCount() == 0) {
      *why = columns ? QStringLiteral("its table is gone") : ErrorMessage();
      return false;
    }
    EditTable entry;
    entry.name = columns->IdxField(2).StringValue();
    entry.sql = QuoteIdentifier(columns->IdxField(1).StringValue()) + u'.' + QuoteIdentifier(entry.name);
    for (columns->MoveFirst(); !columns->IsEOF(); columns->MoveNext()) {
      const QString name = columns->IdxField(4).StringValue();
      if (columns->IdxField(5).BooleanValue()) entry.keys << name;
      entry.columns.emplace_back(static_cast<int>(columns->IdxField(3).IntegerValue()), name);
    }
    known = mEditTargets.emplace(table, std::move(entry)).first;
  }
  const EditTable& target = known->second;
  for (const auto& [number, name] : target.columns)
    for (int c = 0; c < set.FieldCount(); ++c)
      if (set.columnInfo(c).sourceTableOid == table && set.columnInfo(c).sourceColumnNumber == number)
        set.setColumnSource(c, target.name, name);
  return editTargetFromKeys(set, target.name, target.sql, target.keys, why);
}
