// MySQLCommunityServer over MariaDB Connector/C.
//
// Plain statements use the text protocol; every result of the call is read
// so the connection is ready for the next one. Scripts (SQLExecute) may hold
// several statements; for queries (SQLSelect) the session's multi-statement
// option is off, so the server itself refuses a text that holds a second
// statement before running any of it. Statements with parameters use the
// binary protocol (mysql_stmt_*), one statement each, their result columns
// fetched as text and typed like the text protocol's.
//
// A kept statement stays prepared on the server; the server compiles it
// again by itself when a table under it changed. A streamed read outside a
// transaction streams the result from a reader, a second connection with
// the same settings (mysql_use_result, or an unbuffered prepared statement
// when values are bound); inside one, a server-side cursor on this
// connection hands out a block per fetch.
//
// An unsigned integer above the largest signed 64-bit value (BIGINT
// UNSIGNED, BIT(64)) is kept as its exact decimal text: the cells of a
// record set hold signed 64-bit integers.
#include "db/engine/MySQLCommunityServer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <mysql.h>

namespace {

constexpr unsigned int kBinaryCharset = 63;

bool isIntegerType(enum_field_types type) {
  switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR: return true;
    default: return false;
  }
}

bool isBinaryField(const MYSQL_FIELD& field) {
  if (field.charsetnr != kBinaryCharset) return false;
  switch (field.type) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY: return true;
    default: return false;
  }
}

RecordSet::ColumnInfo columnOf(const MYSQL_FIELD& field) {
  RecordSet::ColumnInfo info = RecordSet::ColumnInfo::named(
      QString::fromUtf8(field.name, static_cast<qsizetype>(field.name_length)),
      FieldTypes::fromMariaDBField(field.type, field.length, field.charsetnr));
  if (field.org_table && field.org_table_length > 0) {
    info.sourceSchema = QString::fromUtf8(field.db, static_cast<qsizetype>(field.db_length));
    info.sourceTable = QString::fromUtf8(field.org_table, static_cast<qsizetype>(field.org_table_length));
    info.sourceColumn = QString::fromUtf8(field.org_name, static_cast<qsizetype>(field.org_name_length));
  }
  info.isKey = (field.flags & PRI_KEY_FLAG) != 0;
  return info;
}

void appendUnsigned(RecordSet& rows, quint64 value) {
  if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
    rows.appendInteger(static_cast<qint64>(value));
    return;
  }
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  rows.appendText(digits, written.ptr - digits);
}

// One value of the text forms both protocols deliver, typed by its field.
void appendValue(RecordSet& rows, const MYSQL_FIELD& field, const char* text, unsigned long length) {
  if (isIntegerType(field.type)) {
    if (field.flags & UNSIGNED_FLAG) {
      quint64 value = 0;
      std::from_chars(text, text + length, value);
      appendUnsigned(rows, value);
    } else {
      qint64 value = 0;
      std::from_chars(text, text + length, value);
      rows.appendInteger(value);
    }
  } else if (field.type == MYSQL_TYPE_FLOAT || field.type == MYSQL_TYPE_DOUBLE) {
    double value = 0;
    std::from_chars(text, text + length, value);
    rows.appendDouble(value);
  } else if (field.type == MYSQL_TYPE_BIT) {
    quint64 value = 0;  // the bits come as big-endian bytes
    for (unsigned long i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(text[i]);
    appendUnsigned(rows, value);
  } else if (isBinaryField(field)) {
    rows.appendBlob(text, static_cast<qsizetype>(length));
  } else {
    rows.appendText(text, static_cast<qsizetype>(length));
  }
}

// A query's one statement: the text from its first code (past leading
// semicolons) up to the next ";" outside quotes and comments; false when
// anything but blanks, semicolons and comments follows that ";". The server
// refuses a second statement anyway (its multi-statement option is off for
// queries); this reading gives the refusal a clear message and drops the
// empty statements around the query, which the server would not take.
// Backslashes are ordinary characters (NO_BACKSLASH_ESCAPES); an executable
// comment ("/*!", "/*M!") is read as the code it is.
bool firstStatement(const QByteArray& sql, QByteArray* statement) {
  const qsizetype n = sql.size();
  auto skipTo = [&](qsizetype from, const char* close) {
    const qsizetype at = sql.indexOf(close, from);
    return at < 0 ? n : at + static_cast<qsizetype>(std::strlen(close)) - 1;
  };
  qsizetype begin = 0;  // past the leading semicolons
  bool code = false;    // the statement has begun
  qsizetype end = -1;   // the ";" that ends it
  for (qsizetype i = 0; i < n; ++i) {
    const char c = sql.at(i);
    const char next = i + 1 < n ? sql.at(i + 1) : '\0';
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '#' ||
        (c == '-' && next == '-' && (i + 2 >= n || std::isspace(static_cast<unsigned char>(sql.at(i + 2)))))) {
      i = skipTo(i, "\n");
      continue;
    }
    if (c == '/' && next == '*' && sql.mid(i + 2, 1) != "!" && sql.mid(i + 2, 2) != "M!") {
      i = skipTo(i + 2, "*/");
      continue;
    }
    if (c == ';') {
      if (!code)
        begin = i + 1;
      else if (end < 0)
        end = i;
      continue;
    }
    if (end >= 0) return false;
    code = true;
    if (c == '\'' || c == '"' || c == '`') {
      // To the closing quote; a doubled quote stays inside.
      qsizetype j = i + 1;
      while (j < n && !(sql.at(j) == c && (j + 1 >= n || sql.at(j + 1) != c))) j += sql.at(j) == c ? 2 : 1;
      i = j;
    }
  }
  *statement = sql.mid(begin, (end < 0 ? n : end) - begin);
  return true;
}

// Parameter values bound for the binary protocol: integers, doubles, texts
// and bytes from their own buffers, which live as long as this object.
class MySQLParameters {
public:
  // False, with the connection's error set, when the statement refuses them.
  bool bind(MYSQL_STMT* statement, const std::vector<QVariant>& bindables, Database& db) {
    const size_t n = mysql_stmt_param_count(statement);
    mBinds.assign(n, MYSQL_BIND());
    mTexts.assign(n, QByteArray());
    mIntegers.assign(n, 0);
    mReals.assign(n, 0);
    mLengths.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      MYSQL_BIND& bind = mBinds[i];
      std::memset(&bind, 0, sizeof(MYSQL_BIND));
      const QVariant value = i < bindables.size() ? bindables[i] : QVariant();
      const QMetaType meta = value.metaType();
      if (value.isNull()) {
        bind.buffer_type = MYSQL_TYPE_NULL;
      } else if (meta == QMetaType::fromType<qint64>()) {
        mIntegers[i] = value.toLongLong();
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &mIntegers[i];
      } else if (meta == QMetaType::fromType<double>()) {
        mReals[i] = value.toDouble();
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &mReals[i];
      } else {
        const bool bytes = meta == QMetaType::fromType<QByteArray>();
        mTexts[i] = bytes ? value.toByteArray() : value.toString().toUtf8();
        mLengths[i] = static_cast<unsigned long>(mTexts[i].size());
        bind.buffer_type = bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        bind.buffer = mTexts[i].data();
        bind.buffer_length = mLengths[i];
        bind.length = &mLengths[i];
      }
    }
    if (n > 0 && mysql_stmt_bind_param(statement, mBinds.data()) != 0) {
      db.setError(mysql_stmt_errno(statement), QString::fromUtf8(mysql_stmt_error(statement)));
      return false;
    }
    return true;
  }

private:
  std::vector<MYSQL_BIND> mBinds;
  std::vector<QByteArray> mTexts;
  std::vector<qint64> mIntegers;
  std::vector<double> mReals;
  std::vector<unsigned long> mLengths;
};

// The result columns of an executed statement, fetched as texts and typed
// like the text protocol's. A value longer than its buffer is fetched again
// whole.
class StatementRows {
public:
  // meta: the statement's result metadata, which the caller frees.
  // longest: the buffers fit the longest value (after mysql_stmt_store_result
  // with STMT_ATTR_UPDATE_MAX_LENGTH); otherwise they start small.
  StatementRows(MYSQL_STMT* statement, MYSQL_RES* meta, bool longest) : mStatement(statement) {
    mColumns = mysql_num_fields(meta);
    mFields = mysql_fetch_fields(meta);
    mBinds.assign(mColumns, MYSQL_BIND());
    mBuffers.resize(mColumns);
    mLengths.assign(mColumns, 0);
    mNulls.assign(mColumns, 0);
    for (unsigned int c = 0; c < mColumns; ++c) {
      const unsigned long size = longest ? std::max<unsigned long>(mFields[c].max_length, 64)
                                         : std::clamp<unsigned long>(mFields[c].length, 64, 1024);
      mBuffers[c].resize(static_cast<qsizetype>(size + 1));
      std::memset(&mBinds[c], 0, sizeof(MYSQL_BIND));
      mBinds[c].buffer_type = MYSQL_TYPE_STRING;
      mBinds[c].buffer = mBuffers[c].data();
      mBinds[c].buffer_length = static_cast<unsigned long>(mBuffers[c].size());
      mBinds[c].length = &mLengths[c];
      mBinds[c].is_null = reinterpret_cast<my_bool*>(&mNulls[c]);
    }
    mysql_stmt_bind_result(mStatement, mBinds.data());
  }

  void describe(RecordSet& rows) const {
    for (unsigned int c = 0; c < mColumns; ++c) rows.addColumn(columnOf(mFields[c]));
  }

  // Appends up to limit rows; answers how many, fewer only at the end, or
  // -1 when the fetch fails (mysql_stmt_error tells why).
  qint64 fetch(RecordSet& rows, qint64 limit) {
    qint64 count = 0;
    while (count < limit) {
      const int status = mysql_stmt_fetch(mStatement);
      if (status == MYSQL_NO_DATA) break;
      if (status != 0 && status != MYSQL_DATA_TRUNCATED) return -1;
      appendRow(rows);
      ++count;
    }
    return count;
  }

private:
  void appendRow(RecordSet& rows) {
    for (unsigned int c = 0; c < mColumns; ++c) {
      if (mNulls[c]) {
        rows.appendNull();
      } else if (mLengths[c] > mBinds[c].buffer_length) {
        QByteArray whole(static_cast<qsizetype>(mLengths[c]), Qt::Uninitialized);
        MYSQL_BIND one = mBinds[c];
        one.buffer = whole.data();
        one.buffer_length = mLengths[c];
        mysql_stmt_fetch_column(mStatement, &one, c, 0);
        appendValue(rows, mFields[c], whole.constData(), mLengths[c]);
      } else {
        appendValue(rows, mFields[c], mBuffers[c].constData(), mLengths[c]);
      }
    }
  }

  MYSQL_STMT* mStatement;
  unsigned int mColumns = 0;
  MYSQL_FIELD* mFields = nullptr;
  std::vector<MYSQL_BIND> mBinds;
  std::vector<QByteArray> mBuffers;
  std::vector<unsigned long> mLengths;
  std::vector<char> mNulls;
};

void setStatementError(Database& db, MYSQL_STMT* statement) {
  db.setError(mysql_stmt_errno(statement), QString::fromUtf8(mysql_stmt_error(statement)));
}

// The server's word that a prepared statement no longer stands: a table
// under it changed beyond what it recompiles by itself (ER_NEED_REPREPARE),
// or the session forgot it (ER_UNKNOWN_STMT_HANDLER).
bool isStale(unsigned int error) { return error == 1615 || error == 1243; }

// A statement of the binary protocol. A kept one remembers its text, to be
// prepared again once when the server says it went stale; a MariaDB
// statement that fails is undone by itself, so the second run is safe
// inside a transaction too.
class MySQLPreparedStatement final : public PreparedSQLStatement {
public:
  // A kept statement does not hold its connection alive: the connection
  // holds it, and releases it before it closes.
  MySQLPreparedStatement(const std::shared_ptr<MySQLCommunityServer>& db, MYSQL_STMT* statement, QByteArray keptSql)
      : mDb(db.get()), mHold(keptSql.isEmpty() ? db : nullptr), mStatement(statement), mKeptSql(std::move(keptSql)) {
    mParameterCount = static_cast<int>(mysql_stmt_param_count(statement));
  }
  ~MySQLPreparedStatement() override {
    if (mStatement) mysql_stmt_close(mStatement);
  }

  bool SQLExecute() override {
    if (!execute()) return false;
    // A statement that returns rows must have them read before the next one.
    if (MYSQL_RES* meta = mysql_stmt_result_metadata(mStatement)) {
      mysql_free_result(meta);
      mysql_stmt_free_result(mStatement);
    }
    mDb->setLastInsert(static_cast<qint64>(mysql_stmt_insert_id(mStatement)),
                       static_cast<qint64>(mysql_stmt_affected_rows(mStatement)));
    return true;
  }

  RecordSetPtr SQLSelect() override {
    if (!execute()) return nullptr;
    MYSQL_RES* meta = mysql_stmt_result_metadata(mStatement);
    auto rows = std::make_shared<RecordSet>();
    rows->setOwner(mDb->weak_from_this());
    if (!meta) {
      rows->finish();
      return rows;
    }
    const bool updateMax = true;
    mysql_stmt_attr_set(mStatement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    if (mysql_stmt_store_result(mStatement) != 0) {
      mysql_free_result(meta);
      setStatementError(*mDb, mStatement);
      return nullptr;
    }
    StatementRows result(mStatement, meta, true);
    result.describe(*rows);
    rows->reserveRows(static_cast<qint64>(mysql_stmt_num_rows(mStatement)));
    const qint64 fetched = result.fetch(*rows, std::numeric_limits<qint64>::max());
    mysql_free_result(meta);
    if (fetched < 0) setStatementError(*mDb, mStatement);
    mysql_stmt_free_result(mStatement);
    if (fetched < 0) return nullptr;
    rows->finish();
    return rows;
  }

  void release(bool) override {
    if (mStatement) mysql_stmt_close(mStatement);
    mStatement = nullptr;
    mDb = nullptr;
    mHold.reset();
  }

private:
  bool execute() {
    if (!mStatement) return false;
    mDb->clearError();
    std::vector<QVariant> bindables;
    bindables.reserve(static_cast<size_t>(mParameterCount));
    for (int i = 0; i < mParameterCount; ++i) bindables.push_back(boundValue(static_cast<size_t>(i)));
    MySQLParameters parameters;
    if (!parameters.bind(mStatement, bindables, *mDb)) return false;
    if (mysql_stmt_execute(mStatement) == 0) return true;
    if (!mKeptSql.isEmpty() && isStale(mysql_stmt_errno(mStatement)) &&
        mysql_stmt_prepare(mStatement, mKeptSql.constData(), static_cast<unsigned long>(mKeptSql.size())) == 0 &&
        parameters.bind(mStatement, bindables, *mDb) && mysql_stmt_execute(mStatement) == 0)
      return true;
    if (!mDb->Error()) setStatementError(*mDb, mStatement);
    return false;
  }

  MySQLCommunityServer* mDb;
  std::shared_ptr<MySQLCommunityServer> mHold;
  MYSQL_STMT* mStatement;
  QByteArray mKeptSql;  // empty: not kept
};

// A statement of the text protocol streamed from a reader (mysql_use_result).
// Rows left unread when the read ends early would all have to be read off
// the wire before the reader could be used again: the reader is cancelled
// and closed instead.
class MySQLTextStream final : public Database::RowStream {
public:
  MySQLTextStream(std::shared_ptr<MySQLCommunityServer> owner, std::shared_ptr<MySQLCommunityServer> reader,
                  MYSQL_RES* result)
      : mOwner(std::move(owner)), mReader(std::move(reader)), mResult(result) {}
  ~MySQLTextStream() override {
    if (!mEnded) end(false);
  }

  qint64 fill(RecordSet& block, qint64 rows) override {
    if (!mResult) return 0;  // a statement without rows
    const unsigned int columns = mysql_num_fields(mResult);
    MYSQL_FIELD* fields = mysql_fetch_fields(mResult);
    if (!mDescribed) {
      for (unsigned int c = 0; c < columns; ++c) block.addColumn(columnOf(fields[c]));
      mDescribed = true;
    }
    qint64 count = 0;
    while (count < rows) {
      MYSQL_ROW row = mysql_fetch_row(mResult);
      if (!row) {
        if (mysql_errno(mReader->handle()) == 0) break;
        mOwner->setError(mysql_errno(mReader->handle()), QString::fromUtf8(mysql_error(mReader->handle())));
        return -1;
      }
      const unsigned long* lengths = mysql_fetch_lengths(mResult);
      for (unsigned int c = 0; c < columns; ++c) {
        if (!row[c])
          block.appendNull();
        else
          appendValue(block, fields[c], row[c], lengths[c]);
      }
      ++count;
    }
    if (count < rows) mComplete = true;
    return count;
  }

  bool end(bool complete) override {
    mEnded = true;
    MYSQL* conn = mReader->handle();
    const bool reusable = (complete && mComplete) || !mResult;
    if (!reusable) mariadb_cancel(conn);
    if (mResult) mysql_free_result(mResult);
    mResult = nullptr;
    // A procedure's further results would stand in the next read's way.
    if (reusable && !mysql_more_results(conn)) mOwner->giveBackReader(std::move(mReader));
    return true;
  }

private:
  std::shared_ptr<MySQLCommunityServer> mOwner;
  std::shared_ptr<MySQLCommunityServer> mReader;
  MYSQL_RES* mResult;  // none: the statement gave no rows
  bool mDescribed = false;
  bool mComplete = false;  // every row was read
  bool mEnded = false;
};

// A prepared statement read a block at a time: unbuffered on a reader
// (cancelled and closed when the read ends early, as above), or through a
// server-side cursor on the owner's own connection inside its transaction,
// which the server fills whole when the statement runs and hands out a
// block per fetch, leaving the connection free between them.
class MySQLStatementStream final : public Database::RowStream {
public:
  MySQLStatementStream(std::shared_ptr<MySQLCommunityServer> owner, std::shared_ptr<MySQLCommunityServer> reader,
                       MYSQL_STMT* statement, MYSQL_RES* meta)
      : mOwner(std::move(owner)),
        mReader(std::move(reader)),
        mStatement(statement),
        mMeta(meta),
        mSession(mOwner->session()) {
    if (mMeta) mRows = std::make_unique<StatementRows>(mStatement, mMeta, false);
  }
  ~MySQLStatementStream() override {
    if (!mEnded) end(false);
  }

  qint64 fill(RecordSet& block, qint64 rows) override {
    if (!mRows) return 0;
    if (!mReader && mOwner->session() != mSession) {
      mOwner->setError(Database::kNotConnected, QStringLiteral("The connection was closed during the read."));
      return -1;
    }
    if (!mDescribed) {
      mRows->describe(block);
      mDescribed = true;
    }
    const qint64 count = mRows->fetch(block, rows);
    if (count < 0) {
      setStatementError(*mOwner, mStatement);
      return -1;
    }
    if (count < rows) mComplete = true;
    return count;
  }

  bool end(bool complete) override {
    mEnded = true;
    const bool pending = mReader && mRows && !(complete && mComplete);
    if (pending) mariadb_cancel(mReader->handle());
    if (mMeta) mysql_free_result(mMeta);
    // Also after the owner's connection closed: the handle is then only freed.
    mysql_stmt_close(mStatement);
    if (mReader && !pending) mOwner->giveBackReader(std::move(mReader));
    return true;
  }

private:
  std::shared_ptr<MySQLCommunityServer> mOwner;
  std::shared_ptr<MySQLCommunityServer> mReader;  // none: a cursor on the owner's connection
  MYSQL_STMT* mStatement;
  MYSQL_RES* mMeta;  // none: the statement gives no rows
  std::unique_ptr<StatementRows> mRows;
  quint64 mSession;
  bool mDescribed = false;
  bool mComplete = false;
  bool mEnded = false;
};

}  // namespace

namespace {

// The SSL modes on the connector: from "allow" on, TLS is used when the
// server offers it; the verifying modes check the server's certificate
// against the system's authorities and its name against the host (this
// connector checks both together, so "verify-ca" is checked as
// "verify-full"), and the connector then refuses a server without TLS.
void applySslMode(MYSQL* conn, int mode) {
  const my_bool on = 1;
  if (mode >= 1) mysql_options(conn, MYSQL_OPT_SSL_ENFORCE, &on);
  if (mode >= 4) mysql_options(conn, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
}

}  // namespace

void MySQLCommunityServer::setSSLMode(int mode) { mSslMode = mode >= 0 && mode <= 5 ? mode : 0; }

std::shared_ptr<MySQLCommunityServer> MySQLCommunityServer::create() {
  return std::shared_ptr<MySQLCommunityServer>(new MySQLCommunityServer());
}

MySQLCommunityServer::~MySQLCommunityServer() { Close(); }

bool MySQLCommunityServer::Connect() {
  Close();
  clearError();
  MYSQL* conn = mysql_init(nullptr);
  if (!conn) {
    setError(2008, QStringLiteral("Out of memory."));
    return false;
  }
  mysql_options(conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  mysql_options(conn, MYSQL_INIT_COMMAND,
                "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')");
  const unsigned int timeout = 15;
  mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  applySslMode(conn, mSslMode);
  const QByteArray host = mHost.toUtf8();
  const QByteArray user = mUserName.toUtf8();
  const QByteArray password = mPassword.toUtf8();
  const QByteArray database = mDatabaseName.toUtf8();
  if (!mysql_real_connect(conn, host.isEmpty() ? nullptr : host.constData(), user.constData(), password.constData(),
                          database.isEmpty() ? nullptr : database.constData(), static_cast<unsigned int>(mPort),
                          nullptr, CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS)) {
    setError(mysql_errno(conn), QString::fromUtf8(mysql_error(conn)));
    mysql_close(conn);
    return false;
  }
  // The connector goes on in clear when a server without TLS is only asked
  // for it; a mode that requires TLS refuses such a connection here, before
  // any statement is sent on it.
  if (mSslMode >= kSslRequire && mysql_get_ssl_cipher(conn) == nullptr) {
    setError(kSslRequiredError, QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it"));
    mysql_close(conn);
    return false;
  }
  mConn = conn;
  mSeveralStatements = true;
  return true;
}

void MySQLCommunityServer::Close() {
  mIdleReaders.clear();
  if (!mConn) return;
  releaseKeptStatements(false);
  sessionEnded();
  mysql_close(mConn);
  mConn = nullptr;
}

bool MySQLCommunityServer::IsSSL() const { return mConn && mysql_get_ssl_cipher(mConn) != nullptr; }

void MySQLCommunityServer::setErrorFromHandle() { setError(mysql_errno(mConn), QString::fromUtf8(mysql_error(mConn))); }

RecordSetPtr MySQLCommunityServer::readRows(MYSQL_RES* result) {
  auto rows = std::make_shared<RecordSet>();
  const unsigned int columns = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  for (unsigned int c = 0; c < columns; ++c) rows->addColumn(columnOf(fields[c]));
  rows->reserveRows(static_cast<qint64>(mysql_num_rows(result)));
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (unsigned int c = 0; c < columns; ++c) {
      if (!row[c])
        rows->appendNull();
      else
        appendValue(*rows, fields[c], row[c], lengths[c]);
    }
  }
  rows->finish();
  rows->setOwner(weak_from_this());
  return rows;
}

bool MySQLCommunityServer::allowSeveralStatements(bool allow) {
  if (mSeveralStatements == allow) return true;
  if (mysql_set_server_option(mConn, allow ? MYSQL_OPTION_MULTI_STATEMENTS_ON : MYSQL_OPTION_MULTI_STATEMENTS_OFF) !=
      0) {
    setErrorFromHandle();
    return false;
  }
  mSeveralStatements = allow;
  return true;
}

bool MySQLCommunityServer::run(const QString& sql, RecordSetPtr* rows) {
  clearError();
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  const QByteArray whole = sql.toUtf8();
  QByteArray text = whole;
  // A query (rows wanted) is one statement; a script may be several.
  const bool query = rows != nullptr;
  if (query && !firstStatement(whole, &text)) {
    setSeveralStatementsError();
    return false;
  }
  if (!allowSeveralStatements(!query)) return false;
  if (mysql_real_query(mConn, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
    setErrorFromHandle();
    return false;
  }
  for (;;) {
    if (MYSQL_RES* result = mysql_store_result(mConn)) {
      RecordSetPtr read = readRows(result);
      mysql_free_result(result);
      if (rows) *rows = read;
    } else if (mysql_field_count(mConn) != 0) {
      setErrorFromHandle();
      return false;
    } else {
      mRowsAffected = static_cast<qint64>(mysql_affected_rows(mConn));
      if (const my_ulonglong id = mysql_insert_id(mConn)) mLastInsertId = static_cast<qint64>(id);
    }
    const int next = mysql_next_result(mConn);
    if (next == -1) return true;
    if (next > 0) {
      setErrorFromHandle();
      return false;
    }
  }
}

bool MySQLCommunityServer::SQLExecute(const QString& sql) { return run(sql, nullptr); }

RecordSetPtr MySQLCommunityServer::SQLSelect(const QString& sql) {
  RecordSetPtr rows;
  if (!run(sql, &rows)) return nullptr;
  if (!rows) {
    rows = std::make_shared<RecordSet>();
    rows->finish();
    rows->setOwner(weak_from_this());
  }
  return rows;
}

PreparedStatementPtr MySQLCommunityServer::Prepare(const QString& sql) { return prepare(sql, false); }

PreparedStatementPtr MySQLCommunityServer::prepareToKeep(const QString& sql) { return prepare(sql, true); }

PreparedStatementPtr MySQLCommunityServer::prepare(const QString& sql, bool kept) {
  clearError();
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return nullptr;
  }
  const QByteArray text = sql.toUtf8();
  MYSQL_STMT* statement = prepareOn(mConn, text);
  if (!statement) return nullptr;
  return std::make_shared<MySQLPreparedStatement>(std::static_pointer_cast<MySQLCommunityServer>(shared_from_this()),
                                                  statement, kept ? text : QByteArray());
}

MYSQL_STMT* MySQLCommunityServer::prepareOn(MYSQL* conn, const QByteArray& text) {
  MYSQL_STMT* statement = mysql_stmt_init(conn);
  if (!statement) {
    setError(mysql_errno(conn), QString::fromUtf8(mysql_error(conn)));
    return nullptr;
  }
  if (mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
    setStatementError(*this, statement);
    mysql_stmt_close(statement);
    return nullptr;
  }
  return statement;
}

std::unique_ptr<Database::RowStream> MySQLCommunityServer::openRowStream(const QString& sql, const QVariantList& values,
                                                                         int blockRows) {
  QByteArray text;
  if (!firstStatement(sql.toUtf8(), &text)) {
    setSeveralStatementsError();
    return nullptr;
  }
  auto self = std::static_pointer_cast<MySQLCommunityServer>(shared_from_this());
  // Inside a transaction only this connection sees its rows: a server-side
  // cursor reads them. Outside one a reader streams them.
  const bool cursor = InTransaction();
  std::shared_ptr<MySQLCommunityServer> reader;
  if (!cursor) {
    reader = takeReader();
    if (!reader) return nullptr;
  }
  if (!cursor && values.isEmpty()) return openTextStream(self, std::move(reader), text);

  MYSQL_STMT* statement = prepareOn(cursor ? mConn : reader->mConn, text);
  if (!statement) return nullptr;
  if (cursor) {
    const unsigned long type = CURSOR_TYPE_READ_ONLY;
    const unsigned long prefetch = static_cast<unsigned long>(blockRows);
    mysql_stmt_attr_set(statement, STMT_ATTR_CURSOR_TYPE, &type);
    mysql_stmt_attr_set(statement, STMT_ATTR_PREFETCH_ROWS, &prefetch);
  }
  std::vector<QVariant> bindables;
  for (const QVariant& value : values) bindables.push_back(PreparedSQLStatement::bindable(FieldTypes::kUnknown, value));
  MySQLParameters parameters;
  if (!parameters.bind(statement, bindables, *this) || mysql_stmt_execute(statement) != 0) {
    if (!Error()) setStatementError(*this, statement);
    mysql_stmt_close(statement);
    if (reader) giveBackReader(std::move(reader));
    return nullptr;
  }
  return std::make_unique<MySQLStatementStream>(self, std::move(reader), statement,
                                                mysql_stmt_result_metadata(statement));
}

std::unique_ptr<Database::RowStream> MySQLCommunityServer::openTextStream(
    const std::shared_ptr<MySQLCommunityServer>& self, std::shared_ptr<MySQLCommunityServer> reader,
    const QByteArray& text) {
  MYSQL* conn = reader->mConn;
  if (!reader->allowSeveralStatements(false) ||
      mysql_real_query(conn, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
    setError(reader->ErrorCode() != 0 ? reader->ErrorCode() : mysql_errno(conn),
             reader->ErrorCode() != 0 ? reader->ErrorMessage() : QString::fromUtf8(mysql_error(conn)));
    giveBackReader(std::move(reader));
    return nullptr;
  }
  MYSQL_RES* result = mysql_use_result(conn);
  if (!result && mysql_field_count(conn) != 0) {
    setError(mysql_errno(conn), QString::fromUtf8(mysql_error(conn)));
    return nullptr;  // the reader is closed with its broken result
  }
  return std::make_unique<MySQLTextStream>(self, std::move(reader), result);
}

std::shared_ptr<MySQLCommunityServer> MySQLCommunityServer::takeReader() {
  std::shared_ptr<MySQLCommunityServer> reader;
  if (!mIdleReaders.empty()) {
    reader = std::move(mIdleReaders.back());
    mIdleReaders.pop_back();
  } else {
    reader = create();
    reader->mSslMode = mSslMode;
    if (!connectLikeThis(*reader)) return nullptr;
  }
  return followSession(*reader) ? reader : nullptr;
}

bool MySQLCommunityServer::followSession(MySQLCommunityServer& reader) {
  // Asked with the owner's error state and counts left as they were: the
  // read is not the caller's statement.
  const qint64 affected = mRowsAffected;
  RecordSetPtr settings = SQLSelect(QStringLiteral("SELECT DATABASE(), @@session.time_zone, @@session.sql_mode"));
  mRowsAffected = affected;
  if (!settings || settings->RecordCount() != 1) return false;
  QStringList followed;
  for (int c = 1; c <= 3; ++c) followed << settings->IdxField(c).StringValue();
  if (followed == reader.mFollowed) return true;
  const QByteArray database = followed.at(0).toUtf8();
  if (!database.isEmpty() && mysql_select_db(reader.mConn, database.constData()) != 0) {
    setError(mysql_errno(reader.mConn), QString::fromUtf8(mysql_error(reader.mConn)));
    return false;
  }
  PreparedStatementPtr set = reader.Prepare(QStringLiteral("SET SESSION time_zone = ?, sql_mode = ?"));
  if (set) {
    set->Bind(0, followed.at(1));
    set->Bind(1, followed.at(2));
  }
  if (!set || !set->SQLExecute()) {
    setError(reader.ErrorCode(), reader.ErrorMessage());
    return false;
  }
  reader.mFollowed = followed;
  return true;
}

void MySQLCommunityServer::giveBackReader(std::shared_ptr<MySQLCommunityServer> reader) {
  // One reader is kept for the next read; a nested read's is closed.
  if (reader && reader->mConn && mConn && mIdleReaders.empty()) mIdleReaders.push_back(std::move(reader));
}

qint64 MySQLCommunityServer::LastRowID() { return mConn ? mLastInsertId : -1; }

bool MySQLCommunityServer::InTransaction() const {
  if (!mConn) return false;
  unsigned int status = 0;
  mariadb_get_infov(mConn, MARIADB_CONNECTION_SERVER_STATUS, &status);
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

QString MySQLCommunityServer::QuoteIdentifier(const QString& name) const {
  QString quoted = name;
  quoted.replace(u'`', QStringLiteral("``"));
  return u'`' + quoted + u'`';
}

RecordSetPtr MySQLCommunityServer::TableSchema() {
  return SQLSelect(
      QStringLiteral("SELECT TABLE_NAME AS TableName FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                     "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"));
}

RecordSetPtr MySQLCommunityServer::FieldSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(QStringLiteral(
      "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COLUMN_KEY = 'PRI', IS_NULLABLE = 'NO', "
      "COALESCE(CHARACTER_MAXIMUM_LENGTH, 0) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
      "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  RecordSetPtr info = statement->SQLSelect();
  if (!info) return nullptr;
  RecordSetPtr rows = newFieldSchemaRows();
  for (info->MoveFirst(); !info->IsEOF(); info->MoveNext()) {
    const QByteArray name = info->IdxField(1).NativeValue();
    rows->appendText(name.constData(), name.size());
    rows->appendInteger(
        FieldTypes::fromMariaDBTypeName(info->IdxField(2).StringValue(), info->IdxField(3).StringValue()));
    rows->appendInteger(info->IdxField(4).BooleanValue() ? 1 : 0);
    rows->appendInteger(info->IdxField(5).BooleanValue() ? 1 : 0);
    rows->appendInteger(info->IdxField(6).IntegerValue());
  }
  rows->finish();
  return rows;
}

RecordSetPtr MySQLCommunityServer::IndexSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(QStringLiteral(
      "SELECT INDEX_NAME AS IndexName, COLUMN_NAME AS ColumnName, NON_UNIQUE = 0 AS IsUnique, "
      "INDEX_NAME = 'PRIMARY' AS IsPrimary FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
      "AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  return statement->SQLSelect();
}

QString MySQLCommunityServer::EngineVersion() {
  return mConn ? QString::fromUtf8(mysql_get_server_info(mConn)) : QString();
}

QString MySQLCommunityServer::EngineEncoding() {
  RecordSetPtr rows = SQLSelect(QStringLiteral("SELECT @@character_set_database"));
  return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QString();
}

bool MySQLCommunityServer::resolveEditTarget(RecordSet& set, QString* why) {
  QString table;
  QString schema;
  QStringList keyNames;
  if (!firstSourceTable(set, &table, &schema, why) ||
      !selectFirstColumn(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                        "COALESCE(NULLIF(?, ''), DATABASE()) AND TABLE_NAME = ? AND COLUMN_KEY = 'PRI' "
                                        "ORDER BY ORDINAL_POSITION"),
                         {schema, table}, &keyNames, why))
    return false;
  const QString tableSql = schema.isEmpty() ? QuoteIdentifier(table)
                                            : QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table);
  return editTargetFromKeys(set, table, tableSql, keyNames, why);
}
