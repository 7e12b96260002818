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
// An unsigned integer above the largest signed 64-bit value (BIGINT
// UNSIGNED, BIT(64)) is kept as its exact decimal text: the cells of a
// record set hold signed 64-bit integers.
#include "db/engine/MySQLCommunityServer.h"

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

class MySQLPreparedStatement final : public PreparedSQLStatement {
public:
  MySQLPreparedStatement(std::shared_ptr<MySQLCommunityServer> db, MYSQL_STMT* statement)
      : mDb(std::move(db)), mStatement(statement) {
    mParameterCount = static_cast<int>(mysql_stmt_param_count(statement));
  }
  ~MySQLPreparedStatement() override { mysql_stmt_close(mStatement); }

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
    if (!meta) {
      rows->finish();
      rows->setOwner(mDb);
      return rows;
    }
    const bool updateMax = true;
    mysql_stmt_attr_set(mStatement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    if (mysql_stmt_store_result(mStatement) != 0) {
      mysql_free_result(meta);
      fail();
      return nullptr;
    }
    const unsigned int columns = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    std::vector<MYSQL_BIND> binds(columns);
    std::vector<QByteArray> buffers(columns);
    std::vector<unsigned long> lengths(columns, 0);
    std::vector<char> nulls(columns, 0);
    for (unsigned int c = 0; c < columns; ++c) {
      rows->addColumn(columnOf(fields[c]));
      buffers[c].resize(static_cast<qsizetype>(std::max<unsigned long>(fields[c].max_length, 64) + 1));
      std::memset(&binds[c], 0, sizeof(MYSQL_BIND));
      binds[c].buffer_type = MYSQL_TYPE_STRING;
      binds[c].buffer = buffers[c].data();
      binds[c].buffer_length = static_cast<unsigned long>(buffers[c].size());
      binds[c].length = &lengths[c];
      binds[c].is_null = reinterpret_cast<my_bool*>(&nulls[c]);
    }
    mysql_stmt_bind_result(mStatement, binds.data());
    rows->reserveRows(static_cast<qint64>(mysql_stmt_num_rows(mStatement)));
    int status;
    while ((status = mysql_stmt_fetch(mStatement)) == 0 || status == MYSQL_DATA_TRUNCATED) {
      for (unsigned int c = 0; c < columns; ++c) {
        if (nulls[c]) {
          rows->appendNull();
          continue;
        }
        if (lengths[c] > binds[c].buffer_length) {  // longer than the longest seen: fetch it whole
          QByteArray whole(static_cast<qsizetype>(lengths[c]), Qt::Uninitialized);
          MYSQL_BIND one = binds[c];
          one.buffer = whole.data();
          one.buffer_length = lengths[c];
          mysql_stmt_fetch_column(mStatement, &one, c, 0);
          appendValue(*rows, fields[c], whole.constData(), lengths[c]);
        } else {
          appendValue(*rows, fields[c], buffers[c].constData(), lengths[c]);
        }
      }
    }
    mysql_free_result(meta);
    mysql_stmt_free_result(mStatement);
    if (status != MYSQL_NO_DATA) {
      fail();
      return nullptr;
    }
    rows->finish();
    rows->setOwner(mDb);
    return rows;
  }

private:
  void fail() { mDb->setError(mysql_stmt_errno(mStatement), QString::fromUtf8(mysql_stmt_error(mStatement))); }

  bool execute() {
    mDb->clearError();
    std::vector<MYSQL_BIND> binds(static_cast<size_t>(mParameterCount));
    std::vector<QByteArray> texts(binds.size());
    std::vector<qint64> integers(binds.size(), 0);
    std::vector<double> reals(binds.size(), 0);
    std::vector<unsigned long> lengths(binds.size(), 0);
    for (size_t i = 0; i < binds.size(); ++i) {
      MYSQL_BIND& bind = binds[i];
      std::memset(&bind, 0, sizeof(MYSQL_BIND));
      const QVariant value = boundValue(i);
      const QMetaType meta = value.metaType();
      if (value.isNull()) {
        bind.buffer_type = MYSQL_TYPE_NULL;
      } else if (meta == QMetaType::fromType<qint64>()) {
        integers[i] = value.toLongLong();
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &integers[i];
      } else if (meta == QMetaType::fromType<double>()) {
        reals[i] = value.toDouble();
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &reals[i];
      } else {
        const bool bytes = meta == QMetaType::fromType<QByteArray>();
        texts[i] = bytes ? value.toByteArray() : value.toString().toUtf8();
        lengths[i] = static_cast<unsigned long>(texts[i].size());
        bind.buffer_type = bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        bind.buffer = texts[i].data();
        bind.buffer_length = lengths[i];
        bind.length = &lengths[i];
      }
    }
    if ((!binds.empty() && mysql_stmt_bind_param(mStatement, binds.data()) != 0) ||
        mysql_stmt_execute(mStatement) != 0) {
      fail();
      return false;
    }
    return true;
  }

  std::shared_ptr<MySQLCommunityServer> mDb;
  MYSQL_STMT* mStatement;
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
  if (!mConn) return;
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

PreparedStatementPtr MySQLCommunityServer::Prepare(const QString& sql) {
  clearError();
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return nullptr;
  }
  MYSQL_STMT* statement = mysql_stmt_init(mConn);
  const QByteArray text = sql.toUtf8();
  if (!statement || mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
    if (statement) {
      setError(mysql_stmt_errno(statement), QString::fromUtf8(mysql_stmt_error(statement)));
      mysql_stmt_close(statement);
    } else {
      setErrorFromHandle();
    }
    return nullptr;
  }
  return std::make_shared<MySQLPreparedStatement>(std::static_pointer_cast<MySQLCommunityServer>(shared_from_this()),
                                                  statement);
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
