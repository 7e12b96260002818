// SQLiteDatabase: a database file reached through the sqlite3 C API.
#pragma once

#include "db/engine/Database.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QElapsedTimer>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteDatabase final : public Database {
public:
  // Connections are shared: use the factory so record sets can reach back.
  static std::shared_ptr<SQLiteDatabase> create(const QString& filePath = QString());
  ~SQLiteDatabase() override;

  int Engine() const override { return 5; }

  // The file; ":memory:" gives a private in-memory database.
  QString DatabaseFile() const { return mFile; }
  void setDatabaseFile(const QString& path);

  // Opens an existing file (Connect) or creates it when it is missing
  // (CreateDatabaseFile). Foreign keys follow the schema loader's choice.
  // A file the program may not change (SQLiteFileCheck::writingOf) is
  // opened for reading only, and so is one SQLite itself could open only
  // for reading: every write is then refused with SQLITE_READONLY before
  // anything, a journal included, is made.
  bool Connect() override;
  bool CreateDatabaseFile();
  void Close() override;
  bool IsConnected() const override { return mDb != nullptr; }
  bool IsReadOnly() const override { return mDb != nullptr && mWriting != SQLiteFileCheck::Writing::Allowed; }
  // SQLITE_BUSY: the file's lock held by another connection past the wait.
  static constexpr qint64 kBusy = 5;
  bool IsOutageCode(qint64 code) const override { return code == kBusy || Database::IsOutageCode(code); }
  // SQLITE_FULL: no room left for the file (its disk, or its max_page_count).
  static constexpr qint64 kFull = 13;
  bool IsDiskFullCode(qint64 code) const override { return code == kFull; }
  // What keeps the open connection from writing; Allowed when nothing does.
  SQLiteFileCheck::Writing writing() const { return mDb ? mWriting : SQLiteFileCheck::Writing::Allowed; }
  // qrx_lower, registered on every connection.
  QString FoldFunction() const override { return QStringLiteral("qrx_lower"); }

  // ATTACH DATABASE ? AS ?: the file and the schema name are bound values.
  bool AttachDatabase(const QString& filePath, const QString& schemaName);

  // Copies the database file byte for byte to destination (which must not
  // exist) on a connection of its own: the write-ahead log is first moved
  // into the file, then the copy is made while the write lock is held, so
  // that no other program changes the file during the copy. False, with
  // the error set, when the lock cannot be had or the copy fails.
  static bool CopyFileLocked(const QString& file, const QString& destination, QString* error);

  bool SQLExecute(const QString& sql) override;
  RecordSetPtr SQLSelect(const QString& sql) override;
  PreparedStatementPtr Prepare(const QString& sql) override;
  qint64 LastRowID() override;
  qint64 RowsAffected() const override;
  bool InTransaction() const override;

  RecordSetPtr TableSchema() override;
  RecordSetPtr FieldSchema(const QString& table) override;
  RecordSetPtr IndexSchema(const QString& table) override;

  QString EngineVersion() override;
  QString EngineEncoding() override;

  // For the engine's own helpers (record-set filling and statements).
  sqlite3* handle() const { return mDb; }
  void setErrorFromHandle(int resultCode);
  // The same for a result and message read earlier (by a statement run on
  // another thread, SQLiteRowWriter).
  void setErrorOf(int resultCode, const QString& message);
  // Binds parameter i (0-based) of a statement to a value of a field type
  // as every statement of the connection binds it: a text, bytes, a
  // number, NULL; a text or bytes from buffer, which must outlive the run.
  static int bindValue(sqlite3_stmt* statement, int i, int type, const QVariant& value, QByteArray& buffer);
  // A result that refuses the row a statement writes, for what the row
  // holds (a constraint, a value too big or of the wrong kind), rather than
  // a failure of the connection or the file.
  static bool refusesTheRow(int resultCode);
  // What a statement run again keeps of its columns: reading their types and
  // origins costs more than a short result's rows.
  struct DescribedColumns {
    std::unique_ptr<RecordSet> columns;  // no rows
    int compilation = 0;                 // SQLite's count of its recompilations
  };
  // Steps the statement to its end.
  RecordSetPtr readRows(sqlite3_stmt* statement, DescribedColumns* described = nullptr);
  static void describeColumns(sqlite3_stmt* statement, RecordSet& rows);
  // The row the statement stands on, its columns counted by the caller.
  static void appendRow(sqlite3_stmt* statement, int columns, RecordSet& rows);

  // The busy handler's side: true to wait once more for a file another
  // program holds (tries: the waits so far for this statement).
  bool waitWhileBusy(int tries);

  // While one lives, the connection's temporary tables keep up to
  // kWideTemporaryCacheKiB of their pages in memory instead of SQLite's
  // default 2 MB: a table of a million keys (an import's key table, about
  // 40 MB) is otherwise written out to its temporary file as it is built
  // and read back page by page at every lookup. Pages are taken only as
  // the tables grow; when the last hold of the connection goes, the cache
  // is given back its former size, and the pages above it freed. A hold on
  // another engine's connection does nothing.
  class WideTemporaryCache {
  public:
    explicit WideTemporaryCache(const std::shared_ptr<Database>& database);
    ~WideTemporaryCache();
    WideTemporaryCache(const WideTemporaryCache&) = delete;
    WideTemporaryCache& operator=(const WideTemporaryCache&) = delete;

  private:
    std::weak_ptr<SQLiteDatabase> mDatabase;
    quint64 mOpening = 0;  // the opening of the connection it widened
  };
  static constexpr int kWideTemporaryCacheKiB = 32 * 1024;
  // The temporary schema's cache size as PRAGMA cache_size gives it.
  int temporaryCacheSize();

protected:
  bool resolveEditTarget(RecordSet& set, QString* why) override;
  std::unique_ptr<RowStream> openRowStream(const QString& sql, const QVariantList& values, int blockRows) override;
  PreparedStatementPtr prepareToKeep(const QString& sql) override;
  void forgetSchemaCaches() override {
    mPrimaryKeys.clear();
    dropRecentSelects();
  }

private:
  SQLiteDatabase() = default;
  bool open(bool create);
  PreparedStatementPtr prepare(const QString& sql, bool kept);
  // Compiles the one statement of a query text into *statement (none for a
  // text of blanks and comments) with sqlite3_prepare_v3's flags; false,
  // with the error set, when the text fails to compile or holds a second
  // statement.
  bool prepareOne(const QString& sql, sqlite3_stmt** statement, unsigned int flags);
  // The text after a statement holds nothing but blanks, semicolons and
  // comments.
  bool onlyBlanksFrom(const char* tail, const char* end);

  // The schema's version cookie; -1, with the error set, when unread.
  qint64 schemaVersion(const QString& schema);
  void dropSchemaVersion();

  // The last few SELECT texts read stay compiled, reset between reads: a
  // list reads the same page again after every edit, and compiling the
  // query costs as much as reading its page. The engine compiles one again
  // when the schema changed under it.
  struct RecentSelect {
    QString sql;
    sqlite3_stmt* statement = nullptr;
    DescribedColumns described;
    quint64 lastUse = 0;
  };
  static constexpr size_t kRecentSelects = 8;
  static bool isSelect(const QString& sql);
  RecentSelect* recentSelect(const QString& sql);
  void keepSelect(const QString& sql, sqlite3_stmt* statement, DescribedColumns&& described);
  void dropRecentSelects();

  QString mFile;
  sqlite3* mDb = nullptr;
  // Connections opened so far; the WideTemporaryCache holds of the open
  // one, and the cache size the first one found.
  quint64 mOpenings = 0;
  int mWideCacheHolds = 0;
  int mNarrowCacheSize = 0;
  SQLiteFileCheck::Writing mWriting = SQLiteFileCheck::Writing::Allowed;
  // A busy file: when this statement began waiting, and when the last wait
  // was given up (clock ticks), which opens an outage.
  QElapsedTimer mBusyWait;
  std::optional<qint64> mBusyGaveUpAt;
  bool withinBusyOutage() const;
  void noteBusy();
  std::vector<RecentSelect> mRecentSelects;
  quint64 mSelectUses = 0;
  // The compiled read of the last schema's version cookie, dropped with the
  // recent SELECTs.
  struct SchemaVersionRead {
    QString schema;
    sqlite3_stmt* statement = nullptr;
  };
  SchemaVersionRead mSchemaVersion;
  // The primary-key columns of the tables whose records were edited, per
  // schema and table, with the schema version they were read at: reading
  // them costs a compilation, the cookie one step.
  struct PrimaryKeys {
    qint64 version = -1;
    QStringList columns;
  };
  QHash<QString, PrimaryKeys> mPrimaryKeys;
};
