// SQLiteDatabase over the sqlite3 C API.
//
// Results are read with sqlite3_step and copied cell by cell into the
// record set, keeping SQLite's own storage class of each value (a column
// declared INTEGER may still hold a text).
//
// A file another program holds (its write lock, or its commit) is waited
// for: up to five seconds, so that short writes pass unseen. A wait given
// up opens an outage, which the upper layer tells the user of once: while
// the file keeps failing within half a minute of the last failure, every
// statement waits only a moment, so that a list redrawn or a page saved
// meanwhile fails quickly instead of freezing the program for five seconds
// each time.
//
// A streamed read steps its statement a block at a time; SQLite runs the
// connection's other statements between the steps. A kept statement is
// compiled as a persistent one, and SQLite compiles it again by itself when
// the schema under it changed.
#include "db/engine/SQLiteDatabase.h"

#include "db/engine/SQLiteIdSet.h"
#include "db/engine/SQLiteLibrary.h"
#include "db/engine/Utf8Text.h"
#include "db/engine/ValueText.h"
#include "platform/Services.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyWithinOutageMs = 200;
constexpr qint64 kBusyOutageTicks = 30 * 60;

int waitWhileBusy(void* connection, int tries) {
  return static_cast<SQLiteDatabase*>(connection)->waitWhileBusy(tries) ? 1 : 0;
}

// The text of a function's argument (not NULL).
QString textArgument(sqlite3_value* value) {
  return ValueText::fromUtf8(
      QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
}

// qrx_lower(x): the text of x lower-cased as QString::toLower does (every
// script's capitals, not only ASCII's); NULL stays NULL.
void foldText(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // An ASCII text (most keys and names) folds byte by byte, as toLower
  // folds it, without going through a QString: a key table folds every
  // row of a table.
  // The folded bytes go to SQLite in a buffer of its own allocator, which it
  // keeps rather than copies.
  const auto* bytes = reinterpret_cast<const unsigned char*>(sqlite3_value_text(arguments[0]));
  const int size = sqlite3_value_bytes(arguments[0]);
  if (bytes != nullptr) {
    auto* folded = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size) + 1));
    if (folded == nullptr) {
      sqlite3_result_error_nomem(context);
      return;
    }
    unsigned char beyondAscii = 0;
    for (int i = 0; i < size; ++i) {
      const unsigned char c = bytes[i];
      beyondAscii |= c;
      folded[i] = c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if (beyondAscii < 0x80) {
      sqlite3_result_text64(context, reinterpret_cast<const char*>(folded), static_cast<sqlite3_uint64>(size),
                            sqlite3_free, SQLITE_UTF8);
      return;
    }
    sqlite3_free(folded);
  }
  const QByteArray folded = textArgument(arguments[0]).toLower().toUtf8();
  sqlite3_result_text64(context, folded.constData(), static_cast<sqlite3_uint64>(folded.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// qrx_replace_folded(x, found, replacement): x with every place where found
// is, letters folded as qrx_lower folds them, replaced by replacement; NULL
// when any of the three is NULL (as replace() answers), x itself for an
// empty found. A place is found exactly where
// instr(qrx_lower(x), qrx_lower(found)) finds one, so that a count by that
// condition is the count of the texts changed.
QString replaceFolded(const QString& text, const QString& found, const QString& replacement) {
  const QString foldedText = text.toLower();
  const QString foldedFound = found.toLower();
  // A few capitals fold into two characters (U+0130): the places in the
  // folded text are then not those of the text, which Qt's own
  // comparison ignoring case searches instead.
  if (foldedText.size() != text.size()) return QString(text).replace(found, replacement, Qt::CaseInsensitive);
  QString replaced;
  qsizetype from = 0;
  for (qsizetype at = foldedText.indexOf(foldedFound); at >= 0; at = foldedText.indexOf(foldedFound, from)) {
    replaced += QStringView(text).mid(from, at - from);
    replaced += replacement;
    from = at + foldedFound.size();
  }
  replaced += QStringView(text).mid(from);
  return replaced;
}

void replaceFoldedText(sqlite3_context* context, int, sqlite3_value** arguments) {
  for (int i = 0; i < 3; ++i)
    if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
      sqlite3_result_null(context);
      return;
    }
  const QString found = textArgument(arguments[1]);
  if (found.isEmpty()) {
    sqlite3_result_value(context, arguments[0]);
    return;
  }
  const QByteArray replaced = replaceFolded(textArgument(arguments[0]), found, textArgument(arguments[2])).toUtf8();
  sqlite3_result_text64(context, replaced.constData(), static_cast<sqlite3_uint64>(replaced.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

class SQLitePreparedStatement final : public PreparedSQLStatement {
public:
  // A kept statement does not hold its connection alive: the connection
  // holds it, and releases it before it closes.
  SQLitePreparedStatement(const std::shared_ptr<SQLiteDatabase>& db, sqlite3_stmt* statement, bool kept)
      : mDb(db.get()), mHold(kept ? nullptr : db), mStatement(statement) {
    mParameterCount = sqlite3_bind_parameter_count(statement);
  }
  ~SQLitePreparedStatement() override { sqlite3_finalize(mStatement); }

  bool SQLExecute() override {
    if (!bindAndReset()) return false;
    return run();
  }

  // The record's values bound where they lie, as bindOne binds a value.
  bool ExecuteRecord(const DatabaseRecord& record) override {
    const std::vector<DatabaseRecord::Entry>& columns = record.columns();
    const bool bound = bindAndReset([this, &columns](int i) {
      const size_t at = static_cast<size_t>(i);
      if (at >= columns.size()) return sqlite3_bind_null(mStatement, i + 1);
      return SQLiteDatabase::bindValue(mStatement, i, columns[at].type, columns[at].value, mBuffers[at]);
    });
    return bound && run();
  }

  // The texts go to SQLite as they lie, nothing converted or copied.
  bool ExecuteUtf8(const QByteArrayView* texts, int count) override {
    if (!mStatement) return false;
    mDb->clearError();
    resetIfStepped();
    for (int i = 0; i < mParameterCount; ++i) {
      const int rc = i < count && texts[i].data()
                         ? sqlite3_bind_text64(mStatement, i + 1, texts[i].data(),
                                               static_cast<sqlite3_uint64>(texts[i].size()), SQLITE_STATIC, SQLITE_UTF8)
                         : sqlite3_bind_null(mStatement, i + 1);
      if (rc != SQLITE_OK) {
        mDb->setErrorFromHandle(rc);
        dropValues();
        return false;
      }
    }
    int rc;
    mStepped = true;
    while ((rc = sqlite3_step(mStatement)) == SQLITE_ROW) {
    }
    // Nothing was copied to let go of, and every run binds every parameter
    // again: the bindings need no clearing (a statement run for each row
    // of a file would spend much of its time on it).
    const bool ok = rc == SQLITE_DONE;
    if (!ok) mDb->setErrorFromHandle(rc);
    resetIfStepped();
    return ok;
  }

  RecordSetPtr SQLSelect() override {
    if (!bindAndReset()) return nullptr;
    mStepped = true;
    RecordSetPtr rows = mDb->readRows(mStatement, &mDescribed);
    resetIfStepped();
    dropValues();
    return rows;
  }

  void release(bool) override {
    sqlite3_finalize(mStatement);
    mStatement = nullptr;
    mDb = nullptr;
    mHold.reset();
  }

  // For a caller that steps the statement itself.
  sqlite3_stmt* handle() {
    mStepped = true;
    return mStatement;
  }

  // Resets the statement and binds every parameter (NULL where nothing is
  // bound); false, with the error set, when a value cannot be bound or the
  // statement was released. Texts and bytes are bound from buffers kept
  // until the run ends, so that SQLite need not copy them.
  bool bindAndReset() {
    return bindAndReset([this](int i) { return bindOne(i); });
  }

private:
  // The same, each parameter bound by bind(i) with its buffer mBuffers[i].
  template <typename Binder>
  bool bindAndReset(const Binder& bind) {
    if (!mStatement) return false;
    mDb->clearError();
    resetIfStepped();
    mBuffers.resize(static_cast<size_t>(mParameterCount));
    for (int i = 0; i < mParameterCount; ++i) {
      const int rc = bind(i);
      if (rc != SQLITE_OK) {
        mDb->setErrorFromHandle(rc);
        return false;
      }
    }
    return true;
  }

  // One parameter. The kinds nearly every value has (a text, a double, and
  // a 64-bit integer for any column but an amount) bind straight from the
  // value held, as bindable() would give them: a row written many times
  // over pays no copy of its values.
  int bindOne(int i) {
    const size_t at = static_cast<size_t>(i);
    if (at >= mValues.size()) return sqlite3_bind_null(mStatement, i + 1);
    return SQLiteDatabase::bindValue(mStatement, i, mValues[at].type, mValues[at].value, mBuffers[at]);
  }

  // Steps the bound statement to its end.
  bool run() {
    int rc;
    mStepped = true;
    while ((rc = sqlite3_step(mStatement)) == SQLITE_ROW) {
    }
    return finish(rc);
  }

  // A statement run to its end was reset already: a row after row of
  // inserts resets it once per row, as a loop over sqlite3_step would.
  void resetIfStepped() {
    if (!mStepped) return;
    sqlite3_reset(mStatement);
    mStepped = false;
  }

  bool finish(int rc) {
    const bool ok = rc == SQLITE_DONE;
    if (!ok) mDb->setErrorFromHandle(rc);
    resetIfStepped();
    dropValues();
    return ok;
  }

  // A kept statement would otherwise hold the last picture it wrote: the
  // caller's bytes and anything large are let go. The memory of a short
  // text stays for the next run's text at its place, which a statement run
  // for row after row then writes without allocating. SQLite copied none
  // of them, and every run binds every parameter again: the bindings need
  // no clearing (as for ExecuteUtf8).
  void dropValues() {
    for (QByteArray& buffer : mBuffers)
      if (!buffer.isDetached() || buffer.capacity() > kKeptBufferBytes) buffer = QByteArray();
  }

  static constexpr qsizetype kKeptBufferBytes = 4096;

  SQLiteDatabase* mDb;
  std::shared_ptr<SQLiteDatabase> mHold;
  sqlite3_stmt* mStatement;
  bool mStepped = false;             // stepped since its last reset
  std::vector<QByteArray> mBuffers;  // the bound texts and bytes, by position
  SQLiteDatabase::DescribedColumns mDescribed;
};

// A statement stepped a block at a time. SQLite runs other statements of
// the connection between steps; a connection closed meanwhile ends the
// read, since its statements went with it.
class SQLiteRowStream final : public Database::RowStream {
public:
  SQLiteRowStream(std::shared_ptr<SQLiteDatabase> db, std::shared_ptr<SQLitePreparedStatement> statement,
                  quint64 session)
      : mDb(std::move(db)), mStatement(std::move(statement)), mSession(session) {}

  qint64 fill(RecordSet& block, qint64 rows) override {
    if (mDb->session() != mSession) {
      mDb->setError(Database::kNotConnected, QStringLiteral("The connection was closed during the read."));
      return -1;
    }
    if (!mStatement) return 0;
    sqlite3_stmt* statement = mStatement->handle();
    const int columns = sqlite3_column_count(statement);
    if (!mDescribed) {
      SQLiteDatabase::describeColumns(statement, block);
      mDescribed = true;
    }
    qint64 count = 0;
    while (count < rows) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        mDb->setErrorFromHandle(rc);
        return -1;
      }
      SQLiteDatabase::appendRow(statement, columns, block);
      ++count;
    }
    return count;
  }

  bool end(bool) override {
    // The statement is finalised with its object; a reset here gives its
    // locks back at once.
    if (mStatement && mDb->session() == mSession) sqlite3_reset(mStatement->handle());
    return true;
  }

private:
  std::shared_ptr<SQLiteDatabase> mDb;
  std::shared_ptr<SQLitePreparedStatement> mStatement;
  quint64 mSession;
  bool mDescribed = false;
};

}  // namespace

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::create(const QString& filePath) {
  std::shared_ptr<SQLiteDatabase> db(new SQLiteDatabase());
  db->setDatabaseFile(filePath);
  return db;
}

SQLiteDatabase::~SQLiteDatabase() { Close(); }

void SQLiteDatabase::setDatabaseFile(const QString& path) {
  mFile = path;
  if (mDatabaseName.isEmpty()) mDatabaseName = path;
}

bool SQLiteDatabase::Connect() { return open(false); }

bool SQLiteDatabase::CreateDatabaseFile() { return open(true); }

bool SQLiteDatabase::open(bool create) {
  Close();
  clearError();
  if (mFile.isEmpty()) {
    setError(SQLITE_CANTOPEN, QStringLiteral("No database file."));
    return false;
  }
  // A file that may not be changed is opened for reading: a connection
  // open for writing would fail only at the first write, and in a folder
  // where no journal can be made with a misleading "unable to open".
  mWriting = SQLiteFileCheck::writingOf(mFile);
  sqlitelibrary::configure();
  const bool reading = mWriting != SQLiteFileCheck::Writing::Allowed;
  // A connection belongs to one thread: SQLite need not lock it on every call.
  const int flags = (reading ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                             : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) |
                    SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const QByteArray name = reading ? SQLiteFileCheck::readingName(mFile) : mFile.toUtf8();
  const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    setError(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close(db);
    return false;
  }
  mDb = db;
  ++mOpenings;
  mWideCacheHolds = 0;
  if (!reading && sqlite3_db_readonly(mDb, "main") == 1) mWriting = SQLiteFileCheck::Writing::OpenedForReading;
  sqlite3_busy_handler(mDb, ::waitWhileBusy, this);
  int registered = sqlite3_create_function_v2(mDb, "qrx_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              foldText, nullptr, nullptr, nullptr);
  if (registered == SQLITE_OK)
    registered = sqlite3_create_function_v2(mDb, "qrx_replace_folded", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            replaceFoldedText, nullptr, nullptr, nullptr);
  if (registered == SQLITE_OK) registered = SQLiteIdSet::registerOn(mDb);
  if (registered != SQLITE_OK) {
    setErrorFromHandle(registered);
    Close();
    return false;
  }
  // Temporary tables journal in memory: once the temporary file has pages,
  // a transaction that writes temporary tables (an import's key table, a
  // list's found rows) would otherwise copy each page it touches to a
  // journal on disk, several times slower. They do not outlive the
  // connection, so nothing is lost that a file would have kept.
  sqlite3_exec(mDb, "PRAGMA temp.journal_mode = MEMORY", nullptr, nullptr, nullptr);
  return true;
}

void SQLiteDatabase::Close() {
  if (!mDb) return;
  dropRecentSelects();
  releaseKeptStatements(false);
  sessionEnded();
  sqlite3_close_v2(mDb);
  mDb = nullptr;
}

int SQLiteDatabase::temporaryCacheSize() {
  sqlite3_stmt* statement = nullptr;
  int size = 0;
  if (sqlite3_prepare_v2(mDb, "PRAGMA temp.cache_size", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    size = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return size;
}

SQLiteDatabase::WideTemporaryCache::WideTemporaryCache(const std::shared_ptr<Database>& database) {
  const auto lite = std::dynamic_pointer_cast<SQLiteDatabase>(database);
  if (!lite || !lite->mDb) return;
  mDatabase = lite;
  mOpening = lite->mOpenings;
  if (lite->mWideCacheHolds++ > 0) return;
  lite->mNarrowCacheSize = lite->temporaryCacheSize();
  const QByteArray wide = "PRAGMA temp.cache_size = -" + QByteArray::number(kWideTemporaryCacheKiB);
  sqlite3_exec(lite->mDb, wide.constData(), nullptr, nullptr, nullptr);
}

SQLiteDatabase::WideTemporaryCache::~WideTemporaryCache() {
  const auto lite = mDatabase.lock();
  // A connection closed meanwhile (and perhaps opened again) starts with
  // the default size.
  if (!lite || !lite->mDb || lite->mOpenings != mOpening || lite->mWideCacheHolds == 0) return;
  if (--lite->mWideCacheHolds > 0) return;
  const QByteArray narrow = "PRAGMA temp.cache_size = " + QByteArray::number(lite->mNarrowCacheSize);
  sqlite3_exec(lite->mDb, narrow.constData(), nullptr, nullptr, nullptr);
}

bool SQLiteDatabase::waitWhileBusy(int tries) {
  if (tries == 0) mBusyWait.start();
  const qint64 limit = withinBusyOutage() ? kBusyWithinOutageMs : kBusyTimeoutMs;
  const qint64 waited = mBusyWait.elapsed();
  if (waited >= limit) return false;  // the statement fails busy (setErrorFromHandle)
  // SQLite's own steps: quick at first, then a tenth of a second.
  static const int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  const int step = steps[std::min<size_t>(static_cast<size_t>(tries), std::size(steps) - 1)];
  sqlite3_sleep(static_cast<int>(std::min<qint64>(step, limit - waited)));
  return true;
}

bool SQLiteDatabase::withinBusyOutage() const {
  return mBusyGaveUpAt && platform::clock().ticks() - *mBusyGaveUpAt < kBusyOutageTicks;
}

// Every busy failure, whether after the wait or at once (SQLite answers a
// reader that would have to wait for a writer waiting on it without
// calling the handler): a new outage unless one is open.
void SQLiteDatabase::noteBusy() {
  if (!withinBusyOutage()) noteOutage();
  mBusyGaveUpAt = platform::clock().ticks();
}

void SQLiteDatabase::setErrorFromHandle(int resultCode) {
  setErrorOf(resultCode, mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QString::fromUtf8(sqlite3_errstr(resultCode)));
}

void SQLiteDatabase::setErrorOf(int resultCode, const QString& message) {
  const int code = resultCode & 0xff;
  if (code == SQLITE_BUSY) noteBusy();
  setError(code == SQLITE_OK ? SQLITE_ERROR : code, message);
}

namespace {

int bindText(sqlite3_stmt* statement, int i, QByteArray text, QByteArray& buffer) {
  const QByteArray& kept = buffer = std::move(text);
  return sqlite3_bind_text64(statement, i + 1, kept.constData(), static_cast<sqlite3_uint64>(kept.size()),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// A text made UTF-8 in the buffer, whose memory serves again when it is
// the buffer's own and large enough (the bytes of a value bound before
// are not copied into it).
int bindString(sqlite3_stmt* statement, int i, const QString& text, QByteArray& buffer) {
  if (text.isEmpty()) return sqlite3_bind_text64(statement, i + 1, "", 0, SQLITE_STATIC, SQLITE_UTF8);
  if (!buffer.isDetached()) buffer = QByteArray();
  buffer.resize(Utf8Text::maxBytes(text.size()));
  char* const start = buffer.data();
  const char* const end = Utf8Text::encode(text, start);
  return sqlite3_bind_text64(statement, i + 1, start, static_cast<sqlite3_uint64>(end - start), SQLITE_STATIC,
                             SQLITE_UTF8);
}

// Every other value, made bindable first; apart, so that the kinds above
// pay nothing for its temporaries.
Q_NEVER_INLINE int bindConverted(sqlite3_stmt* statement, int i, int type, const QVariant& value, QByteArray& buffer) {
  const QVariant bound = PreparedSQLStatement::bindable(type, value);
  const QMetaType boundMeta = bound.metaType();
  if (bound.isNull()) return sqlite3_bind_null(statement, i + 1);
  if (boundMeta == QMetaType::fromType<qint64>()) return sqlite3_bind_int64(statement, i + 1, bound.toLongLong());
  if (boundMeta == QMetaType::fromType<double>()) return sqlite3_bind_double(statement, i + 1, bound.toDouble());
  if (boundMeta == QMetaType::fromType<QByteArray>()) {
    const QByteArray& bytes = buffer = bound.toByteArray();
    return sqlite3_bind_blob64(statement, i + 1, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                               SQLITE_STATIC);
  }
  return bindString(statement, i, bound.toString(), buffer);
}

}  // namespace

int SQLiteDatabase::bindValue(sqlite3_stmt* statement, int i, int type, const QVariant& value, QByteArray& buffer) {
  if (type == Utf8Text::kType)
    return value.isNull() ? sqlite3_bind_null(statement, i + 1) : bindText(statement, i, value.toByteArray(), buffer);
  const QMetaType meta = value.metaType();
  if (meta == QMetaType::fromType<QString>())
    return bindString(statement, i, *static_cast<const QString*>(value.constData()), buffer);
  if (type != FieldTypes::kCurrency && meta == QMetaType::fromType<qint64>())
    return sqlite3_bind_int64(statement, i + 1, *static_cast<const qint64*>(value.constData()));
  if (meta == QMetaType::fromType<double>())
    return sqlite3_bind_double(statement, i + 1, *static_cast<const double*>(value.constData()));
  return bindConverted(statement, i, type, value, buffer);
}

bool SQLiteDatabase::refusesTheRow(int resultCode) {
  // SQLITE_TOOBIG, SQLITE_CONSTRAINT, SQLITE_MISMATCH, SQLITE_RANGE and
  // their extended codes.
  const int primary = resultCode & 0xff;
  return primary == SQLITE_TOOBIG || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
         primary == SQLITE_RANGE;
}

bool SQLiteDatabase::AttachDatabase(const QString& filePath, const QString& schemaName) {
  PreparedStatementPtr statement = Prepare(QStringLiteral("ATTACH DATABASE ? AS ?"));
  if (!statement) return false;
  statement->Bind(0, filePath);
  statement->Bind(1, schemaName);
  return statement->SQLExecute();
}

bool SQLiteDatabase::SQLExecute(const QString& sql) {
  clearError();
  if (!mDb) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  if (!refuseNulInText(sql)) return false;
  char* message = nullptr;
  const int rc = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    setError(rc & 0xff, message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_free(message);
    return false;
  }
  return true;
}

void SQLiteDatabase::appendRow(sqlite3_stmt* statement, int columns, RecordSet& rows) {
  for (int c = 0; c < columns; ++c) {
    // One lookup of the column's value, then its storage class decides.
    sqlite3_value* value = sqlite3_column_value(statement, c);
    switch (sqlite3_value_type(value)) {
      case SQLITE_INTEGER: rows.appendInteger(sqlite3_value_int64(value)); break;
      case SQLITE_FLOAT: rows.appendDouble(sqlite3_value_double(value)); break;
      case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(value);
        rows.appendText(reinterpret_cast<const char*>(text), sqlite3_value_bytes(value));
        break;
      }
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_value_blob(value);
        rows.appendBlob(static_cast<const char*>(bytes), sqlite3_value_bytes(value));
        break;
      }
      default: rows.appendNull(); break;
    }
  }
}

void SQLiteDatabase::describeColumns(sqlite3_stmt* statement, RecordSet& rows) {
  const int columns = sqlite3_column_count(statement);
  for (int c = 0; c < columns; ++c) {
    RecordSet::ColumnInfo info;
    info.name = QString::fromUtf8(sqlite3_column_name(statement, c));
    const char* declared = sqlite3_column_decltype(statement, c);
    info.type = declared ? FieldTypes::fromSQLiteDeclaration(QString::fromUtf8(declared)) : FieldTypes::kUnknown;
    info.typeFromValues = info.type == FieldTypes::kUnknown;
    info.untyped = info.typeFromValues;
    if (const char* table = sqlite3_column_table_name(statement, c)) {
      info.sourceSchema = QString::fromUtf8(sqlite3_column_database_name(statement, c));
      info.sourceTable = QString::fromUtf8(table);
      info.sourceColumn = QString::fromUtf8(sqlite3_column_origin_name(statement, c));
    }
    rows.addColumn(info);
  }
}

RecordSetPtr SQLiteDatabase::readRows(sqlite3_stmt* statement, DescribedColumns* described) {
  auto rows = std::make_shared<RecordSet>();
  // SQLite compiles a statement again, within its first step, when the
  // schema changed since it was compiled: its columns are read after that
  // step, and a description kept from an earlier run serves only the same
  // compilation.
  int rc = sqlite3_step(statement);
  const int compilation = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (described != nullptr && described->columns != nullptr && described->compilation == compilation) {
    rows->copyColumnsFrom(*described->columns);
  } else {
    describeColumns(statement, *rows);
    if (described != nullptr) {
      described->columns = std::make_unique<RecordSet>();
      described->columns->copyColumnsFrom(*rows);
      described->compilation = compilation;
    }
  }
  const int columns = sqlite3_column_count(statement);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) appendRow(statement, columns, *rows);
  if (rc != SQLITE_DONE) {
    setErrorFromHandle(rc);
    return nullptr;
  }
  rows->finish();
  rows->setOwner(weak_from_this());
  return rows;
}

bool SQLiteDatabase::onlyBlanksFrom(const char* tail, const char* end) {
  // SQLite's own reading of what follows: compiling it yields no statement
  // for blanks, semicolons and comments. Nothing compiled here ever runs.
  while (tail && tail < end) {
    sqlite3_stmt* next = nullptr;
    const char* after = nullptr;
    const int rc = sqlite3_prepare_v2(mDb, tail, static_cast<int>(end - tail), &next, &after);
    if (rc != SQLITE_OK || next || !after || after <= tail) {
      sqlite3_finalize(next);
      return false;
    }
    tail = after;
  }
  return true;
}

bool SQLiteDatabase::prepareOne(const QString& sql, sqlite3_stmt** statement, unsigned int flags) {
  *statement = nullptr;
  clearError();
  if (!mDb) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  if (!refuseNulInText(sql)) return false;
  const QByteArray text = sql.toUtf8();
  const char* end = text.constData() + text.size();
  const char* tail = text.constData();
  // Leading semicolons are empty statements: the first real one follows.
  while (!*statement && tail < end) {
    const char* from = tail;
    const int rc = sqlite3_prepare_v3(mDb, from, static_cast<int>(end - from), flags, statement, &tail);
    if (rc != SQLITE_OK) {
      setErrorFromHandle(rc);
      return false;
    }
    if (!tail || tail <= from) break;
  }
  if (*statement && !onlyBlanksFrom(tail, end)) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
    setSeveralStatementsError();
    return false;
  }
  return true;
}

RecordSetPtr SQLiteDatabase::SQLSelect(const QString& sql) {
  if (RecentSelect* recent = mDb ? recentSelect(sql) : nullptr) {
    clearError();
    recent->lastUse = ++mSelectUses;
    RecordSetPtr rows = readRows(recent->statement, &recent->described);
    sqlite3_reset(recent->statement);
    if (!rows) {  // the error set; the text is compiled anew next time
      sqlite3_finalize(recent->statement);
      std::erase_if(mRecentSelects, [recent](const RecentSelect& r) { return &r == recent; });
    }
    return rows;
  }
  const bool select = isSelect(sql);
  sqlite3_stmt* statement = nullptr;
  if (!prepareOne(sql, &statement, select ? SQLITE_PREPARE_PERSISTENT : 0)) return nullptr;
  if (!statement) {  // blanks or comments only
    auto empty = std::make_shared<RecordSet>();
    empty->finish();
    empty->setOwner(weak_from_this());
    return empty;
  }
  DescribedColumns described;
  RecordSetPtr rows = readRows(statement, select ? &described : nullptr);
  if (rows && select) {
    sqlite3_reset(statement);
    keepSelect(sql, statement, std::move(described));
  } else {
    sqlite3_finalize(statement);
  }
  return rows;
}

bool SQLiteDatabase::isSelect(const QString& sql) {
  qsizetype i = 0;
  while (i < sql.size() && sql[i].isSpace()) ++i;
  return QStringView(sql).mid(i, 6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0;
}

SQLiteDatabase::RecentSelect* SQLiteDatabase::recentSelect(const QString& sql) {
  for (RecentSelect& recent : mRecentSelects)
    if (recent.sql == sql) return &recent;
  return nullptr;
}

void SQLiteDatabase::keepSelect(const QString& sql, sqlite3_stmt* statement, DescribedColumns&& described) {
  if (mRecentSelects.size() >= kRecentSelects) {
    auto oldest = std::min_element(mRecentSelects.begin(), mRecentSelects.end(),
                                   [](const RecentSelect& a, const RecentSelect& b) { return a.lastUse < b.lastUse; });
    sqlite3_finalize(oldest->statement);
    mRecentSelects.erase(oldest);
  }
  mRecentSelects.push_back(RecentSelect{sql, statement, std::move(described), ++mSelectUses});
}

void SQLiteDatabase::dropRecentSelects() {
  for (RecentSelect& recent : mRecentSelects) sqlite3_finalize(recent.statement);
  mRecentSelects.clear();
  dropSchemaVersion();
}

PreparedStatementPtr SQLiteDatabase::Prepare(const QString& sql) { return prepare(sql, false); }

PreparedStatementPtr SQLiteDatabase::prepareToKeep(const QString& sql) { return prepare(sql, true); }

PreparedStatementPtr SQLiteDatabase::prepare(const QString& sql, bool kept) {
  sqlite3_stmt* statement = nullptr;
  // A kept statement lives long: SQLite then takes its memory apart from
  // the lookaside pool of short-lived ones.
  if (!prepareOne(sql, &statement, kept ? SQLITE_PREPARE_PERSISTENT : 0)) return nullptr;
  if (!statement) {
    setError(SQLITE_MISUSE, QStringLiteral("Prepare: the text holds no statement."));
    return nullptr;
  }
  return std::make_shared<SQLitePreparedStatement>(std::static_pointer_cast<SQLiteDatabase>(shared_from_this()),
                                                   statement, kept);
}

std::unique_ptr<Database::RowStream> SQLiteDatabase::openRowStream(const QString& sql, const QVariantList& values,
                                                                   int) {
  sqlite3_stmt* handle = nullptr;
  if (!prepareOne(sql, &handle, 0)) return nullptr;
  auto self = std::static_pointer_cast<SQLiteDatabase>(shared_from_this());
  if (!handle) return std::make_unique<SQLiteRowStream>(self, nullptr, session());  // blanks only: no rows
  auto statement = std::make_shared<SQLitePreparedStatement>(self, handle, false);
  statement->BindAll(values);
  if (!statement->bindAndReset()) return nullptr;
  return std::make_unique<SQLiteRowStream>(self, statement, session());
}

qint64 SQLiteDatabase::LastRowID() { return mDb ? sqlite3_last_insert_rowid(mDb) : -1; }

qint64 SQLiteDatabase::RowsAffected() const { return mDb ? sqlite3_changes(mDb) : 0; }

bool SQLiteDatabase::InTransaction() const { return mDb && sqlite3_get_autocommit(mDb) == 0; }

// Every table, the engine's own (sqlite_sequence, sqlite_stat1) included:
// this layer answers what the engine holds; the schema model leaves them
// out.
RecordSetPtr SQLiteDatabase::TableSchema() {
  return SQLSelect(QStringLiteral("SELECT name AS TableName FROM sqlite_master WHERE type = 'table' ORDER BY name"));
}

RecordSetPtr SQLiteDatabase::FieldSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(
      QStringLiteral("SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  RecordSetPtr info = statement->SQLSelect();
  if (!info) return nullptr;
  RecordSetPtr rows = newFieldSchemaRows();
  for (info->MoveFirst(); !info->IsEOF(); info->MoveNext()) {
    const QByteArray name = info->IdxField(1).NativeValue();
    const QString declared = info->IdxField(2).StringValue();
    rows->appendText(name.constData(), name.size());
    rows->appendInteger(declared.isEmpty() ? FieldTypes::kNone : FieldTypes::fromSQLiteDeclaration(declared));
    rows->appendInteger(info->IdxField(3).IntegerValue() > 0 ? 1 : 0);
    rows->appendInteger(info->IdxField(4).IntegerValue() != 0 ? 1 : 0);
    rows->appendInteger(FieldTypes::declaredLength(declared));
  }
  rows->finish();
  return rows;
}

RecordSetPtr SQLiteDatabase::IndexSchema(const QString& table) {
  PreparedStatementPtr statement = Prepare(
      QStringLiteral("SELECT il.name AS IndexName, ii.name AS ColumnName, il.\"unique\" AS IsUnique, "
                     "il.origin = 'pk' AS IsPrimary FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                     "ORDER BY il.name, ii.seqno"));
  if (!statement) return nullptr;
  statement->Bind(0, table);
  return statement->SQLSelect();
}

QString SQLiteDatabase::EngineVersion() { return QString::fromUtf8(sqlite3_libversion()); }

QString SQLiteDatabase::EngineEncoding() {
  RecordSetPtr rows = SQLSelect(QStringLiteral("PRAGMA encoding"));
  return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QString();
}

bool SQLiteDatabase::resolveEditTarget(RecordSet& set, QString* why) {
  QString table;
  QString schema;
  if (!firstSourceTable(set, &table, &schema, why)) return false;
  if (schema.isEmpty()) schema = QStringLiteral("main");
  const qint64 version = schemaVersion(schema);
  if (version < 0) {
    *why = ErrorMessage();
    return false;
  }
  PrimaryKeys& known = mPrimaryKeys[schema + u'\x1f' + table];
  if (known.version != version) {
    QStringList keyNames;
    if (!selectFirstColumn(QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk"),
                           {table, schema}, &keyNames, why)) {
      known.version = -1;
      return false;
    }
    known = {version, keyNames};
  }
  QString tableSql = QuoteIdentifier(table);
  if (schema != QLatin1String("main")) tableSql = QuoteIdentifier(schema) + u'.' + tableSql;
  return editTargetFromKeys(set, table, tableSql, known.columns, why);
}

qint64 SQLiteDatabase::schemaVersion(const QString& schema) {
  // Asked at every edit of a record: the compiled PRAGMA is kept and
  // stepped straight (the cookie is read at each step). Closing drops it,
  // so without a connection the compilation says so.
  if (!mSchemaVersion.statement || mSchemaVersion.schema != schema) {
    dropSchemaVersion();
    sqlite3_stmt* statement = nullptr;
    if (!prepareOne(QStringLiteral("PRAGMA ") + QuoteIdentifier(schema) + QStringLiteral(".schema_version"), &statement,
                    SQLITE_PREPARE_PERSISTENT) ||
        !statement)
      return -1;
    mSchemaVersion = {schema, statement};
  }
  clearError();
  sqlite3_stmt* statement = mSchemaVersion.statement;
  const int result = sqlite3_step(statement);
  const qint64 version = result == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  if (result != SQLITE_ROW && result != SQLITE_DONE) setErrorFromHandle(result);
  sqlite3_reset(statement);
  if (version < 0) dropSchemaVersion();
  return version;
}

void SQLiteDatabase::dropSchemaVersion() {
  sqlite3_finalize(mSchemaVersion.statement);
  mSchemaVersion = {};
}
