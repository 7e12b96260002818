// Database: one connection to one database, over the sqlite3 C API
// (SQLiteDatabase), libpq (PostgreSQLDatabase) or MariaDB Connector/C
// (MySQLCommunityServer). Nothing else in the system calls those libraries.
//
// Every operation starts by clearing the error state and leaves it set when
// it fails, so Error/ErrorCode/ErrorMessage always describe the last call.
// Error codes are the engine's own: SQLite result codes, MariaDB error
// numbers, and for PostgreSQL the SQLSTATE read as a number (the five
// characters taken as base 10 when they are digits, "23505" -> 23505, else
// as base 36), the SQLSTATE also heading the message. ErrorCodeText writes
// a code as the engine does, so that the user reads PostgreSQL's "42P01"
// and not the number made from it.
//
// Connections run in autocommit mode. BeginTransaction opens a transaction
// that Commit or Rollback ends; outside a transaction Commit and Rollback do
// nothing. Whether a transaction is open is asked of the live connection,
// so a BEGIN sent as plain SQL counts as well.
//
// Parameters of prepared statements are written "?" on every engine.
//
// Kept statements: a write repeated many times (an insert per record) asks
// for its statement by text through PrepareKept and gets the one compiled the
// first time, kept for the connection's life. A change of a table's
// structure under a kept statement is the engine's to notice: SQLite and
// MariaDB compile it again by themselves, and one the server calls stale is
// prepared once more and run again (on PostgreSQL outside a transaction
// only). ForgetKeptStatements drops them all (the framework calls it when it
// reloads its schema model), and closing the connection ends them.
//
// Streamed reads: SQLSelectInBlocks hands the rows of one statement to a
// reader a block at a time, so that a result of millions of rows never sits
// in memory whole, and the connection stays free for other statements
// between blocks (the reader may run the event loop).
//
// One statement per query: SQLSelect and Prepare run exactly one statement
// on every engine, so that no text pasted into a query can add a statement
// of its own; only SQLExecute takes a script of several. A text that holds
// a NUL character is refused where the C library would take the NUL for
// the end of the text (SQLite, PostgreSQL) and silently drop what follows.
#pragma once

#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class PreparedSQLStatement;
using PreparedStatementPtr = std::shared_ptr<PreparedSQLStatement>;

class Database : public std::enable_shared_from_this<Database> {
public:
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The engine code of QRXDatabaseModule::DatabaseEngine: 5 SQLite,
  // 6 PostgreSQL, 2 MySQL/MariaDB.
  virtual int Engine() const = 0;

  // ---- settings (read by Connect)
  QString DatabaseName() const { return mDatabaseName; }
  void setDatabaseName(const QString& name) { mDatabaseName = name; }
  QString UserName() const { return mUserName; }
  void setUserName(const QString& name) { mUserName = name; }
  QString Host() const { return mHost; }
  void setHost(const QString& host) { mHost = host; }
  QString Password() const { return mPassword; }
  void setPassword(const QString& password) { mPassword = password; }
  int Port() const { return mPort; }
  void setPort(int port) { mPort = port; }

  // ---- connection
  virtual bool Connect() = 0;
  virtual void Close() = 0;
  virtual bool IsConnected() const = 0;
  virtual bool IsSSL() const { return false; }  // the live connection is encrypted
  // The connection reads only: its engine refuses every write before it
  // touches the database (an SQLite file the program may not change), or
  // its server said at connection that the session may only read.
  virtual bool IsReadOnly() const { return false; }

  // ---- a session that goes away
  // A server that stops or restarts ends the session under the program. An
  // engine finds it once, from its client library's own status after a
  // failed call: that call fails with kConnectionLost, and so does every
  // later one, at once and without a word sent, until a new session is
  // tried. The first statement at least kRenewalDelayTicks after the loss
  // (or after a try that failed) connects again with the same settings,
  // the settings the lost session reported set again, and runs on the new
  // session; kept statements, streamed readers and temporary tables went
  // with the old one.
  //
  // A session lost inside a transaction took the transaction with it:
  // InTransaction stays true and every statement fails until the caller
  // ends it, Rollback answering true (nothing of it stays) and Commit false
  // with kConnectionLost, so that nothing the transaction meant to write
  // is written half, in autocommit, on a new session.
  bool ConnectionLost() const { return mLost; }
  // How many times the database was found out of reach: a session lost, or
  // (SQLite) a file another program kept busy past the wait. The upper
  // layer tells the user once for each.
  quint64 Outages() const { return mOutages; }
  // Whether an error code of this engine is the database out of reach for
  // a while rather than a statement's own fault: a lost session, and each
  // engine's own (SQLite's busy file, PostgreSQL's statement stopped at its
  // time limit).
  virtual bool IsOutageCode(qint64 code) const { return code == kConnectionLost; }
  // How many statements failed for such a reason so far: a caller that
  // runs several can tell whether any of them met one, told or not.
  quint64 OutageFailures() const { return mOutageFailures; }
  // Whether an error code of this engine says the disk holding the
  // database is full (SQLite's SQLITE_FULL, PostgreSQL's 53100).
  virtual bool IsDiskFullCode(qint64 /*code*/) const { return false; }
  // The code and message of the last of them.
  qint64 LastOutageCode() const { return mLastOutageCode; }
  QString LastOutageMessage() const { return mLastOutageMessage; }
  static constexpr qint64 kRenewalDelayTicks = 60;
  // Told of every new session that replaced a lost one, before the
  // statement that asked for it runs: what the program kept on the server
  // for the lost session (its record locks) is set up again there. The
  // error state a renewal leaves is cleared.
  using SessionRenewal = std::function<void(Database&)>;
  static void addSessionRenewal(SessionRenewal renewal);
  // For the engines and their statements: true when a statement may go to
  // the server now, a lost session replaced here once the delay passed;
  // false with kConnectionLost set otherwise.
  bool sessionReady();

  // ---- SQL
  // One or several statements separated by ";". Stops at the first failing
  // statement. True when everything ran.
  virtual bool SQLExecute(const QString& sql) = 0;
  // The rows of one statement; none (nullptr) when it fails. Blanks,
  // semicolons and comments may follow the statement; a text holding a
  // second statement is refused (kSeveralStatements on SQLite and MariaDB,
  // the server's own code on PostgreSQL) and nothing of it runs. A text
  // without any statement answers an empty result.
  virtual RecordSetPtr SQLSelect(const QString& sql) = 0;
  // One statement, under the same rule as SQLSelect.
  virtual PreparedStatementPtr Prepare(const QString& sql) = 0;
  // INSERT of the record's columns, each bound as a parameter, through the
  // kept statement of the table and its column list.
  bool InsertRecord(const QString& table, const DatabaseRecord& record);
  // The statement InsertRecord runs for a record of these columns: every
  // column a parameter, in the record's order.
  QString insertText(const QString& table, const DatabaseRecord& record) const;

  // ---- kept statements
  // The statement of this text, compiled on the first call and the same
  // object on every later one (a few dozen texts are kept, the least
  // recently asked for giving way). Bind every parameter before each run:
  // the object is shared. None, with the error set, when the text does not
  // compile.
  PreparedStatementPtr PrepareKept(const QString& sql);
  // Ends every kept statement; the next call of a text compiles it again.
  // What the connection learnt of the schema (PostgreSQL's edit targets)
  // goes with them.
  void ForgetKeptStatements();

  // The SQL function that lower-cases a text as QString::toLower does, for
  // comparisons that ignore letter case: lower() on the servers, the
  // function every SQLite connection registers (SQLite's own lower() folds
  // ASCII letters only).
  virtual QString FoldFunction() const { return QStringLiteral("lower"); }

  // ---- streamed reads
  // Gets each block in turn, standing on its first row; answers false to
  // stop the read. The block is used again for the next rows unless the
  // reader keeps a reference to it.
  using BlockReader = std::function<bool(const RecordSetPtr& block)>;
  static constexpr int kDefaultBlockRows = 1000;
  // The rows of one statement (the rules of SQLSelect, with values bound to
  // its "?" in order), handed to the reader in blocks of at most blockRows
  // rows (kDefaultBlockRows below 1) as record sets with the columns
  // SQLSelect would give; a result without rows is one empty block. Only
  // one block is held at a time. A column without a declared type takes the
  // kind of its first value that is not NULL, from that block on.
  //
  // True when every row was handed over. False when the reader stopped the
  // read (kReadStopped) or the statement failed (the engine's error, after
  // the blocks read before it); the statement is then ended and the
  // connection ready for the next one.
  //
  // Between blocks the connection runs other statements as usual. SQLite
  // steps the statement natively. PostgreSQL reads through a cursor, so the
  // statement must be one a cursor takes (a SELECT or VALUES); MariaDB
  // streams it. Inside a transaction both read on this connection (the
  // cursor ends with the transaction, and on PostgreSQL an error fails the
  // transaction as any failed statement does); outside one they read on a
  // second connection with the same settings, kept for the next read, whose
  // session follows this one's schema path, time zone and date style
  // (PostgreSQL) or database, time zone and SQL mode (MariaDB); it does not
  // see this session's temporary tables.
  bool SQLSelectInBlocks(const QString& sql, const BlockReader& read, const QVariantList& values = {},
                         int blockRows = kDefaultBlockRows);

  // The row id of the last insert on this connection; -1 when unknown.
  virtual qint64 LastRowID() = 0;
  // Rows changed by the last statement.
  virtual qint64 RowsAffected() const = 0;

  // ---- transactions
  virtual bool BeginTransaction();
  bool Commit();
  bool Rollback();
  virtual bool InTransaction() const = 0;

  // ---- errors of the last operation
  bool Error() const { return mErrorCode != 0; }
  qint64 ErrorCode() const { return mErrorCode; }
  QString ErrorMessage() const { return mErrorMessage; }
  void clearError() {
    mErrorCode = 0;
    mErrorMessage.clear();
  }
  void setError(qint64 code, const QString& message);
  // A code of this engine as the engine writes it: the number, or
  // PostgreSQL's SQLSTATE. The framework's own codes (below 0) stay numbers.
  virtual QString ErrorCodeText(qint64 code) const;
  QString ErrorCodeText() const { return ErrorCodeText(mErrorCode); }

  // ---- catalogue
  // One column "TableName": the user tables, by name.
  virtual RecordSetPtr TableSchema() = 0;
  // One row per column: ColumnName, FieldType (code), IsPrimary, NotNull,
  // Length (0 when the type has none).
  virtual RecordSetPtr FieldSchema(const QString& table) = 0;
  // One row per index column: IndexName, ColumnName, IsUnique, IsPrimary.
  virtual RecordSetPtr IndexSchema(const QString& table) = 0;

  // ---- engine
  virtual QString EngineVersion() = 0;   // library (SQLite) or server version
  virtual QString EngineEncoding() = 0;  // the database's character set name

  // ---- SQL text
  virtual QString QuoteIdentifier(const QString& name) const;  // "name" (`name` on MySQL)
  static QString QuoteString(const QString& text);             // 'text' with quotes doubled

  // Codes set by this layer itself (not by an engine).
  static constexpr qint64 kNotConnected = -1001;
  static constexpr qint64 kNotEditable = -1002;
  static constexpr qint64 kRowNotFound = -1003;
  static constexpr qint64 kBadParameter = -1004;
  static constexpr qint64 kSeveralStatements = -1005;
  static constexpr qint64 kUnsupported = -1006;
  static constexpr qint64 kReadStopped = -1007;
  static constexpr qint64 kConnectionLost = -1008;

  // ---- for the engines
  // Counts the closings of the connection: a stream or a statement made on
  // one session can tell that it ended under it.
  quint64 session() const { return mSession; }
  // The engines' side of a streamed read: one statement being read, opened
  // by openRowStream. Its destructor lets go of whatever it holds and ends
  // an unfinished statement quietly.
  class RowStream {
  public:
    virtual ~RowStream() = default;
    // Appends up to `rows` rows to the block, on the first call its columns
    // first. Answers the rows appended, fewer than asked only at the end of
    // the result; -1 with the error of the connection that opened it set
    // when the statement fails.
    virtual qint64 fill(RecordSet& block, qint64 rows) = 0;
    // Ends the statement: complete once every row was read, else stopped or
    // failed. False, with the error set, when ending it fails.
    virtual bool end(bool complete) = 0;
  };

protected:
  Database() = default;
  friend class RecordSet;

  // The engine's stream of a statement; none, with the error set, when it
  // cannot start. The default refuses (kUnsupported).
  virtual std::unique_ptr<RowStream> openRowStream(const QString& sql, const QVariantList& values, int blockRows);

  // The engine's statement for PrepareKept, which must not keep the
  // connection alive (the connection keeps it); the default is Prepare.
  virtual PreparedStatementPtr prepareToKeep(const QString& sql) { return Prepare(sql); }
  // Lets every kept statement go; told: the server is told to drop them
  // (false when the connection is closing anyway). Each engine's Close
  // calls it before the connection goes.
  void releaseKeptStatements(bool told);
  // Each engine's Close calls it: a stream made on the session that ended
  // can tell (session()).
  void sessionEnded() { ++mSession; }
  // An engine that finds its session gone after a failed call: the call's
  // error becomes kConnectionLost with the library's words. inTransaction:
  // the session had a transaction open before the call.
  void noteSessionLost(bool inTransaction, const QString& why);
  // A new session with this one's settings in place of a lost one; false
  // with the error set. The default cannot.
  virtual bool renewSession() { return false; }
  // Before a statement is sent: true when the session is found gone
  // already (a server that stopped or restarted closed it while the
  // program waited), the loss noted. Nothing was sent, so the first try to
  // connect again comes at once. The default cannot tell.
  virtual bool lostWhileIdle() { return false; }
  // An engine that finds the database out of reach for a reason of its own.
  void noteOutage() { ++mOutages; }
  // Told of every failure whose code IsOutageCode, as it is set: an engine
  // whose outages are no lost session counts them here (noteOutage).
  virtual void noteOutageFailure(qint64 /*code*/) {}
  // A deliberate Connect starts afresh.
  void forgetLoss() {
    mLost = false;
    mLostTransaction = false;
  }
  // The lost session had a transaction open that the caller has not ended.
  bool mLostTransaction = false;
  // Gives another connection of the same engine this one's settings (a
  // reader of streamed reads), then connects it; false, with this
  // connection's error set from it, when it cannot connect.
  bool connectLikeThis(Database& other);

  // Fills the record set's edit target (source table and key columns) or
  // answers false with a reason.
  virtual bool resolveEditTarget(RecordSet& set, QString* why) = 0;
  // ForgetKeptStatements also drops what an engine keeps of the schema.
  virtual void forgetSchemaCaches() {}
  // A helper for resolveEditTarget: the result is editable when every
  // column with a source names the same table and the given key columns
  // are all among the columns. tableSql is how statements name the table.
  static bool editTargetFromKeys(RecordSet& set, const QString& table, const QString& tableSql,
                                 const QStringList& keyColumns, QString* why);
  // The table (and schema) of the first column that comes from one; false
  // with a reason when none does.
  static bool firstSourceTable(const RecordSet& set, QString* table, QString* schema, QString* why);
  // The first column of every row of a query with bound values; false with
  // the engine's message when it fails.
  bool selectFirstColumn(const QString& sql, const QVariantList& values, QStringList* texts, QString* why);

  virtual QString beginTransactionSql() const { return QStringLiteral("BEGIN TRANSACTION"); }

  // False, with the error set, when the SQL text holds a NUL character.
  bool refuseNulInText(const QString& sql);
  // The error of a query text holding a second statement.
  void setSeveralStatementsError();
  // The error of a statement of a transaction whose session was lost.
  static QString kLostTransactionText();

  // The empty result of FieldSchema: its five columns, no rows yet.
  static RecordSetPtr newFieldSchemaRows();

  QString mDatabaseName;
  QString mUserName;
  QString mHost;
  QString mPassword;
  int mPort = 0;
  qint64 mErrorCode = 0;
  QString mErrorMessage;

private:
  struct KeptStatement {
    PreparedStatementPtr statement;
    quint64 lastUse = 0;
  };
  // The table and column names of a recent InsertRecord with its kept
  // statement, so that the same insert again finds its statement without
  // writing its SQL (entries of mKept stay where they are until erased).
  struct InsertShape {
    QString table;
    std::vector<QString> columns;
    KeptStatement* kept;
  };
  // The kept statement of an insert of the record's columns into the table.
  PreparedSQLStatement* keptInsert(const QString& table, const DatabaseRecord& record);

  static constexpr size_t kMaxKeptStatements = 64;
  static constexpr size_t kMaxInsertShapes = 16;
  std::unordered_map<QString, KeptStatement> mKept;
  std::vector<InsertShape> mInsertShapes;  // the latest first
  quint64 mKeptUses = 0;
  quint64 mSession = 0;
  bool mLost = false;
  quint64 mOutages = 0;
  quint64 mOutageFailures = 0;
  qint64 mLastOutageCode = 0;
  QString mLastOutageMessage;
  qint64 mLastRenewalTry = 0;  // ticks
  QString mLossMessage;
};

using DatabasePtr = std::shared_ptr<Database>;

// A statement prepared once and run with different values. Values are bound
// by 0-based position; a null QVariant binds NULL, a QByteArray binds bytes,
// a platform::DateTime its SQL date-time text. Bind(i, type, value) converts
// the value as DatabaseRecord does for that field type code.
class PreparedSQLStatement {
public:
  virtual ~PreparedSQLStatement() = default;
  void Bind(int index, const QVariant& value);
  void Bind(int index, int type, const QVariant& value);
  void BindAll(const QVariantList& values);
  void ClearBindings() { mValues.clear(); }
  int ParameterCount() const { return mParameterCount; }

  // A value as one of the five kinds every engine binds: null, qint64,
  // double, QString or QByteArray (Booleans as 1/0, dates and currency as
  // their SQL text), converted as for the field type code.
  static QVariant bindable(int type, const QVariant& value);

  // Lets the engine's statement go, for good: later runs fail. The
  // connection calls it on its kept statements when it forgets or closes
  // them; told: the server is told to drop it too.
  virtual void release(bool told) { (void)told; }

  // Run with the bound values; the connection's error state tells why not.
  virtual bool SQLExecute() = 0;
  // Run once with texts already in UTF-8 as the parameters, in order: a
  // view without data binds NULL, as does every parameter past the last
  // view. The bytes are read in place during the run; the values bound
  // with Bind are not used, and stay for a later SQLExecute. For writes of
  // many rows of text (Utf8Text.h).
  virtual bool ExecuteUtf8(const QByteArrayView* texts, int count);
  // Run once with the record's values as the parameters, in order, each
  // bound for its field type code as Bind(i, type, value) binds it; every
  // parameter past the record's columns binds NULL. As with ExecuteUtf8,
  // the values bound with Bind are not used, and stay. InsertRecord runs
  // its kept statement so, without copying the record's values.
  virtual bool ExecuteRecord(const DatabaseRecord& record);
  virtual RecordSetPtr SQLSelect() = 0;

  struct Bound {
    int type = FieldTypes::kUnknown;  // kUnknown: from the QVariant's own type
    QVariant value;
  };

protected:
  // The value bound at a position, as bindable() gives it.
  QVariant boundValue(size_t index) const;

  std::vector<Bound> mValues;
  int mParameterCount = 0;
};
