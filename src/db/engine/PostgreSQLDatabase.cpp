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
// libpq hands the statement text and every text value over as C strings:
// a NUL character would end them there and the rest would be lost without
// a word, so a text holding one is refused (PostgreSQL text cannot hold
// NUL anyway; bytes keep theirs through the binary format).
#include "db/engine/PostgreSQLDatabase.h"

#include <charconv>
#include <libpq-fe.h>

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

void ignoreNotice(void*, const char*) {}

class PostgresPreparedStatement final : public PreparedSQLStatement {
public:
  PostgresPreparedStatement(std::shared_ptr<PostgreSQLDatabase> db, QByteArray sql, int parameters)
      : mDb(std::move(db)), mSql(std::move(sql)) {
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

private:
  PGresult* run() {
    mDb->clearError();
    if (!mDb->handle()) {
      mDb->setError(Database::kNotConnected, QStringLiteral("The database is not connected."));
      return nullptr;
    }
    std::vector<QByteArray> texts(static_cast<size_t>(mParameterCount));
    std::vector<const char*> values(static_cast<size_t>(mParameterCount), nullptr);
    std::vector<int> lengths(static_cast<size_t>(mParameterCount), 0);
    std::vector<int> formats(static_cast<size_t>(mParameterCount), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
      const QVariant value = boundValue(i);
      if (value.isNull()) continue;
      if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        texts[i] = value.toByteArray();
        formats[i] = 1;
      } else if (value.metaType() == QMetaType::fromType<qint64>()) {
        texts[i] = QByteArray::number(value.toLongLong());
      } else {
        texts[i] = value.toString().toUtf8();
        if (texts[i].contains('\0')) {
          mDb->setError(Database::kBadParameter,
                        QStringLiteral("Value %1: PostgreSQL text cannot hold the NUL character.").arg(i + 1));
          return nullptr;
        }
      }
      values[i] = texts[i].constData();
      lengths[i] = static_cast<int>(texts[i].size());
    }
    return PQexecParams(mDb->handle(), mSql.constData(), mParameterCount, nullptr, values.data(), lengths.data(),
                        formats.data(), 0);
  }

  std::shared_ptr<PostgreSQLDatabase> mDb;
  QByteArray mSql;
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
  add("connect_timeout", QStringLiteral("15"));
  std::vector<const char*> keyPointers;
  std::vector<const char*> valuePointers;
  for (size_t i = 0; i < keys.size(); ++i) {
    keyPointers.push_back(keys[i].constData());
    valuePointers.push_back(values[i].constData());
  }
  keyPointers.push_back(nullptr);
  valuePointers.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keyPointers.data(), valuePointers.data(), mConnectionString.isEmpty() ? 0 : 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    setError(8006, conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("Out of memory."));
    PQfinish(conn);
    return false;
  }
  PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
  mConn = conn;
  if (mDatabaseName.isEmpty()) mDatabaseName = QString::fromUtf8(PQdb(conn));
  if (mUserName.isEmpty()) mUserName = QString::fromUtf8(PQuser(conn));
  if (mHost.isEmpty()) mHost = QString::fromUtf8(PQhost(conn));
  if (mPort == 0) mPort = QByteArray(PQport(conn)).toInt();
  return true;
}

void PostgreSQLDatabase::Close() {
  if (!mConn) return;
  PQfinish(mConn);
  mConn = nullptr;
}

bool PostgreSQLDatabase::IsSSL() const { return mConn && PQsslInUse(mConn) == 1; }

void PostgreSQLDatabase::setConnectionError() { setError(8006, QString::fromUtf8(PQerrorMessage(mConn)).trimmed()); }

bool PostgreSQLDatabase::checkResult(PGresult* result) {
  if (!result) {
    setConnectionError();
    return false;
  }
  switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY: mRowsAffected = QByteArray(PQcmdTuples(result)).toLongLong(); return true;
    default: break;
  }
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  if (message.isEmpty()) message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
  if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
    message += QStringLiteral(" (") + QString::fromUtf8(detail) + u')';
  setError(codeOfState(state), state ? QString::fromLatin1(state) + QStringLiteral(": ") + message : message);
  return false;
}

RecordSetPtr PostgreSQLDatabase::readRows(PGresult* result) {
  auto rows = std::make_shared<RecordSet>();
  const int columns = PQnfields(result);
  const int count = PQntuples(result);
  std::vector<CellKind> kinds;
  for (int c = 0; c < columns; ++c) {
    const Oid type = PQftype(result, c);
    RecordSet::ColumnInfo info = RecordSet::ColumnInfo::named(QString::fromUtf8(PQfname(result, c)),
                                                              FieldTypes::fromPostgresOid(type));
    info.sourceTableOid = PQftable(result, c);
    info.sourceColumnNumber = PQftablecol(result, c);
    rows->addColumn(info);
    kinds.push_back(kindOfOid(type));
  }
  rows->reserveRows(count);
  for (int r = 0; r < count; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result, r, c))
        rows->appendNull();
      else
        appendValue(*rows, kinds[static_cast<size_t>(c)], PQgetvalue(result, r, c), PQgetlength(result, r, c));
    }
  }
  rows->finish();
  rows->setOwner(weak_from_this());
  return rows;
}

bool PostgreSQLDatabase::SQLExecute(const QString& sql) {
  clearError();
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

PreparedStatementPtr PostgreSQLDatabase::Prepare(const QString& sql) {
  clearError();
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return nullptr;
  }
  if (!refuseNulInText(sql)) return nullptr;
  int parameters = 0;
  const QString numbered = numberPlaceholders(sql, &parameters);
  // Preparing the unnamed statement checks the text at once, as the other
  // engines do; the runs themselves go through PQexecParams.
  const QByteArray text = numbered.toUtf8();
  PGresult* check = PQprepare(mConn, "", text.constData(), parameters, nullptr);
  const bool ok = checkResult(check);
  PQclear(check);
  if (!ok) return nullptr;
  return std::make_shared<PostgresPreparedStatement>(std::static_pointer_cast<PostgreSQLDatabase>(shared_from_this()),
                                                     text, parameters);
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
  if (!mConn) return false;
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
  const QString tableName = columns->IdxField(2).StringValue();
  const QString tableSql = QuoteIdentifier(columns->IdxField(1).StringValue()) + u'.' + QuoteIdentifier(tableName);
  QStringList keys;
  for (columns->MoveFirst(); !columns->IsEOF(); columns->MoveNext()) {
    const int number = static_cast<int>(columns->IdxField(3).IntegerValue());
    const QString name = columns->IdxField(4).StringValue();
    if (columns->IdxField(5).BooleanValue()) keys << name;
    for (int c = 0; c < set.FieldCount(); ++c)
      if (set.columnInfo(c).sourceTableOid == table && set.columnInfo(c).sourceColumnNumber == number)
        set.setColumnSource(c, tableName, name);
  }
  return editTargetFromKeys(set, tableName, tableSql, keys, why);
}
