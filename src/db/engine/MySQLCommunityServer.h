// MySQLCommunityServer: a MySQL or MariaDB server reached through MariaDB
// Connector/C.
//
// Sessions use utf8mb4, add NO_BACKSLASH_ESCAPES to the SQL mode (so that
// doubling quotes is all the escaping a literal needs, as on the other
// engines), allow several statements per call, and report found rather than
// changed rows, so an UPDATE that writes the same value still counts its row.
#pragma once

#include "db/engine/Database.h"

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;

class MySQLCommunityServer final : public Database {
public:
  static std::shared_ptr<MySQLCommunityServer> create();
  ~MySQLCommunityServer() override;

  int Engine() const override { return 2; }

  // SSL modes numbered as PostgreSQL's: 0 disable; 1 allow and 2 prefer:
  // TLS when the server offers it; 3 require: no connection without TLS;
  // 4 verify-ca and 5 verify-full: TLS with the server's certificate and
  // host name checked. Any other number is 0. The Boolean form is the older
  // setting: true requires TLS (3), false does not use it (0).
  static constexpr int kSslRequire = 3;
  static constexpr unsigned kSslRequiredError = 2026;  // the connector's CR_SSL_CONNECTION_ERROR
  int SSLMode() const { return mSslMode; }
  void setSSLMode(int mode);
  void setSSLMode(bool required) { setSSLMode(required ? kSslRequire : 0); }

  bool Connect() override;
  void Close() override;
  bool IsConnected() const override { return mConn != nullptr; }
  bool IsSSL() const override;

  bool SQLExecute(const QString& sql) override;
  RecordSetPtr SQLSelect(const QString& sql) override;
  PreparedStatementPtr Prepare(const QString& sql) override;
  qint64 LastRowID() override;
  qint64 RowsAffected() const override { return mRowsAffected; }
  bool InTransaction() const override;

  RecordSetPtr TableSchema() override;
  RecordSetPtr FieldSchema(const QString& table) override;
  RecordSetPtr IndexSchema(const QString& table) override;

  QString EngineVersion() override;
  QString EngineEncoding() override;
  QString QuoteIdentifier(const QString& name) const override;

  // For the engine's own helpers.
  st_mysql* handle() const { return mConn; }
  void setErrorFromHandle();
  void setLastInsert(qint64 id, qint64 affected) {
    mLastInsertId = id;
    mRowsAffected = affected;
  }
  // Takes back a reader of a streamed read that is ready for the next one.
  void giveBackReader(std::shared_ptr<MySQLCommunityServer> reader);

protected:
  bool resolveEditTarget(RecordSet& set, QString* why) override;
  QString beginTransactionSql() const override { return QStringLiteral("START TRANSACTION"); }
  std::unique_ptr<RowStream> openRowStream(const QString& sql, const QVariantList& values, int blockRows) override;
  PreparedStatementPtr prepareToKeep(const QString& sql) override;

private:
  MySQLCommunityServer() = default;
  PreparedStatementPtr prepare(const QString& sql, bool kept);
  // A statement prepared on that connection; none, with the error set.
  st_mysql_stmt* prepareOn(st_mysql* conn, const QByteArray& text);
  std::unique_ptr<RowStream> openTextStream(const std::shared_ptr<MySQLCommunityServer>& self,
                                            std::shared_ptr<MySQLCommunityServer> reader, const QByteArray& text);
  // A reader (a second connection with the same settings) whose database,
  // time zone and SQL mode follow this session's; none, with the error set.
  std::shared_ptr<MySQLCommunityServer> takeReader();
  bool followSession(MySQLCommunityServer& reader);
  // Runs the text and walks every result; keeps the last one with rows when
  // wanted. False at the first failing statement.
  bool run(const QString& sql, RecordSetPtr* rows);
  RecordSetPtr readRows(st_mysql_res* result);
  // Sets the session's multi-statement option when it differs: scripts
  // (SQLExecute) may hold several statements, queries never. False, with
  // the error set, when the server refuses the change.
  bool allowSeveralStatements(bool allow);

  int mSslMode = 0;
  bool mSeveralStatements = true;  // as connected (CLIENT_MULTI_STATEMENTS)
  st_mysql* mConn = nullptr;
  qint64 mRowsAffected = 0;
  qint64 mLastInsertId = 0;
  std::vector<std::shared_ptr<MySQLCommunityServer>> mIdleReaders;
  QStringList mFollowed;  // as a reader: the session settings followSession set
};
