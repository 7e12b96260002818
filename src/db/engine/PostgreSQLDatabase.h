// PostgreSQLDatabase: a PostgreSQL server reached through libpq.
//
// Sessions run with standard_conforming_strings on (a backslash in a
// literal is an ordinary character, so doubling quotes is all the escaping
// a literal needs), DateStyle ISO and the client encoding UTF8.
#pragma once

#include "db/engine/Database.h"

#include <optional>

struct pg_conn;
struct pg_result;

class PostgreSQLDatabase final : public Database {
public:
  static std::shared_ptr<PostgreSQLDatabase> create();
  ~PostgreSQLDatabase() override;

  int Engine() const override { return 6; }

  // SSL modes of the historical interface, mapped onto libpq's sslmode:
  // 0 disable, 1 allow, 2 prefer, 3 require, 4 verify-ca, 5 verify-full.
  int SSLMode() const { return mSslMode; }
  void setSSLMode(int mode) { mSslMode = mode; }
  static QString sslModeName(int mode);

  // A libpq connection string used as the base of the settings; the
  // settings that are not empty (and a port other than 0) override it.
  QString ConnectionString() const { return mConnectionString; }
  void setConnectionString(const QString& conninfo) { mConnectionString = conninfo; }

  bool Connect() override;
  void Close() override;
  // Also while its session is lost: the next statement may renew it.
  bool IsConnected() const override { return mConn != nullptr || ConnectionLost(); }
  bool IsSSL() const override;
  // The server lets the session only read: its transactions are read-only
  // by default (the database's or the role's setting, or the server's) or
  // the server is a standby. Asked at each connection; a session the
  // server turns read-only later finds out at its first refused write.
  bool IsReadOnly() const override { return mServerReadOnly; }
  // SQLSTATE 57014: the server cancelled the statement, past the time
  // limit set for the database, the role or the session (statement_timeout)
  // or at an administrator's request.
  static constexpr qint64 kStatementStopped = 57014;
  // SQLSTATE 53100: the server's disk is full.
  static constexpr qint64 kDiskFull = 53100;
  bool IsDiskFullCode(qint64 code) const override { return code == kDiskFull; }
  bool IsOutageCode(qint64 code) const override { return code == kStatementStopped || Database::IsOutageCode(code); }

  bool SQLExecute(const QString& sql) override;
  RecordSetPtr SQLSelect(const QString& sql) override;
  PreparedStatementPtr Prepare(const QString& sql) override;
  // lastval(): the value most recently given by a sequence in this session.
  qint64 LastRowID() override;
  qint64 RowsAffected() const override { return mRowsAffected; }
  bool InTransaction() const override;
  // The SQLSTATE a code was read from ("42P01" for 6844177, "08006" for 8006).
  QString ErrorCodeText(qint64 code) const override;
  using Database::ErrorCodeText;
  static QString stateOfCode(qint64 code);

  RecordSetPtr TableSchema() override;
  RecordSetPtr FieldSchema(const QString& table) override;
  RecordSetPtr IndexSchema(const QString& table) override;

  QString EngineVersion() override;
  QString EngineEncoding() override;

  // ---- bulk load (PostgreSQLDatabase_copy.cpp)
  // COPY ... FROM STDIN in text form, fed a block of rows at a time: the
  // way to move a whole table, one statement however many rows. Until
  // EndCopy the session takes nothing but rows.
  //
  // Opens the copy into these columns of the table, each name as SQL
  // writes it (quoted where it needs), after the statements of `leading`
  // when given, in the same round trip (a savepoint the copy can be
  // rolled back to). False, with the error set, when the server refuses a
  // statement.
  bool BeginCopy(const QString& tableSql, const QStringList& columnsSql, const QString& leading = QString());
  // Sends every row of the block from the one it stands on; the value of
  // column i is written for the field type code types[i] by the rules of
  // ValueText.h (Booleans t/f, amounts and floating numbers as ValueText
  // writes them, bytes as hex, texts unchanged). False, with the error
  // set, when a text holds the NUL character (PostgreSQL text cannot) or
  // the connection fails; the caller then ends the copy incomplete.
  bool CopyRows(RecordSet& block, const std::vector<int>& types);
  // Sends rows already in COPY's text form, each ended by a line end, as
  // the appendCopy… functions below write their values. False, with the
  // error set, when the connection fails.
  bool CopyText(const char* rows, qsizetype size);
  // A value in COPY's text form, appended: a text in UTF-8 with its
  // backslashes, tabs and line ends escaped; bytes as bytea's hex input; no
  // value as \N. A text must hold no NUL character (PostgreSQL's cannot).
  static void appendCopyText(QByteArray& out, QStringView text);
  static void appendCopyBytes(QByteArray& out, const QByteArray& bytes);
  static void appendCopyNull(QByteArray& out) { out.append("\\N", 2); }
  // complete: the server checks the rows sent and keeps them all, or
  // refuses them all (false, with its error). Otherwise the copy is
  // abandoned and nothing of it stays; the transaction around it has then
  // failed, as after any refused statement. Either way, when the server
  // had already ended the copy on a failing row (CopyRows then failed
  // too), the answer is false with the server's error.
  bool EndCopy(bool complete);
  bool InCopy() const { return mInCopy; }

  // For the engine's own helpers.
  pg_conn* handle() const { return mConn; }
  // Checks a result, records its error or its affected rows; false on error.
  bool checkResult(pg_result* result);
  RecordSetPtr readRows(pg_result* result);
  // "?" placeholders become $1, $2 ... outside literals, quoted names and comments.
  static QString numberPlaceholders(const QString& sql, int* count);
  // Takes back a reader of a streamed read once its transaction ended.
  void giveBackReader(std::shared_ptr<PostgreSQLDatabase> reader);
  // After a reader found the server gone: finds whether this session went too.
  void checkSessionAfterReader();

protected:
  // Statements stopped one after the other, each within a moment of the
  // last, are one outage: the same slow server seen by one action.
  void noteOutageFailure(qint64 code) override;
  bool resolveEditTarget(RecordSet& set, QString* why) override;
  void forgetSchemaCaches() override { mEditTargets.clear(); }
  QString beginTransactionSql() const override { return QStringLiteral("BEGIN"); }
  std::unique_ptr<RowStream> openRowStream(const QString& sql, const QVariantList& values, int blockRows) override;
  PreparedStatementPtr prepareToKeep(const QString& sql) override;

private:
  PostgreSQLDatabase() = default;
  void setConnectionError();
  void noticeLostSession();
  bool renewSession() override;
  bool lostWhileIdle() override;
  PreparedStatementPtr prepare(const QString& sql, bool kept);
  // A reader (a second connection with the same settings) with its
  // session set like this one's and a transaction begun; none, with the
  // error set, when it cannot be had.
  std::shared_ptr<PostgreSQLDatabase> beginOnReader();
  bool followSession(PostgreSQLDatabase& reader);

  std::optional<qint64> mLastStoppedAt;  // clock ticks of the last statement stopped
  int mSslMode = 2;
  QString mConnectionString;
  pg_conn* mConn = nullptr;
  qint64 mRowsAffected = 0;
  bool mKnownTransaction = false;  // a transaction was open after the last answer
  bool mServerReadOnly = false;    // what the server said of the session at connection
  // The words of a FATAL notice the server sent between statements: it
  // ended the session, whether or not its socket reads as closed yet.
  QString mFarewell;
  // The settings a lost session reported, for the session that replaces it.
  std::vector<std::pair<QByteArray, QByteArray>> mLostSettings;
  quint64 mNameNumber = 0;  // of kept statements and cursors, unique in the session
  std::vector<std::shared_ptr<PostgreSQLDatabase>> mIdleReaders;
  QByteArray mFollowedSearchPath;  // as a reader: the schema path set by followSession
  // What the catalogue said of each table a record set was edited from,
  // by table OID: asked once per table and connection, not once per
  // found record; forgotten with the schema (ForgetKeptStatements).
  struct EditTable {
    QString name;
    QString sql;  // schema-qualified, quoted
    QStringList keys;
    std::vector<std::pair<int, QString>> columns;  // attribute number, name
  };
  std::unordered_map<unsigned int, EditTable> mEditTargets;
  bool mInCopy = false;    // between BeginCopy and EndCopy
  QByteArray mCopyBuffer;  // the rows of one block, in COPY's text form
};
