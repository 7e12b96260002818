/*
 * Writes batches of rows on a thread that the first batch with rows starts, one batch in flight at
 * a time. write() leaves the batch in mPending, serve() takes it and writeBatch() binds and steps
 * its rows, while the next write() or wait() sleeps until that is done. mMutex guards this
 * handover; the statement, the refusals and the failure are the thread's until wait() returns. A
 * failure is final: batches after it are dropped.
 */
#include "db/engine/SQLiteRowWriter.h"

#include "db/engine/SQLiteDatabase.h"

#include <sqlite3.h>

SQLiteRowWriter::SQLiteRowWriter(std::shared_ptr<SQLiteDatabase> database) : mDatabase(std::move(database)) {}

SQLiteRowWriter::~SQLiteRowWriter() {
  if (mThread.joinable()) {
    {
      std::lock_guard lock(mMutex);
      mStop = true;
      mPending.reset();  // a batch not yet begun is dropped
    }
    mChanged.notify_all();
    mThread.join();
  }
  // Only after the join, since the thread steps this statement.
  sqlite3_finalize(mStatement);
}

bool SQLiteRowWriter::write(Batch batch) {
  if (batch.rows() == 0) return !mFailed;
  if (!mThread.joinable()) mThread = std::thread([this] { serve(); });
  std::unique_lock lock(mMutex);
  mChanged.wait(lock, [this] { return !mPending && !mBusy; });
  if (mFailed) return false;
  mPending = std::move(batch);
  lock.unlock();
  mChanged.notify_all();
  return true;
}

bool SQLiteRowWriter::wait() {
  {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return !mPending && !mBusy; });
  }
  if (!mFailed) return true;
  // Told once on the caller's thread, which owns the connection again.
  if (!mFailureTold) {
    mDatabase->setErrorOf(mFailure, mFailureMessage);
    mFailureTold = true;
  }
  return false;
}

std::vector<SQLiteRowWriter::Refusal> SQLiteRowWriter::takeRefusals() { return std::exchange(mRefusals, {}); }

void SQLiteRowWriter::serve() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mChanged.wait(lock, [this] { return mStop || mPending.has_value(); });
    if (mStop) return;
    Batch batch = std::move(*mPending);
    mPending.reset();
    // Set under the same lock that empties mPending, so that no waiter finds both clear before the
    // batch is written.
    mBusy = true;
    lock.unlock();
    writeBatch(batch);
    lock.lock();
    mBusy = false;
    mChanged.notify_all();
  }
}

void SQLiteRowWriter::writeBatch(const Batch& batch) {
  if (mFailed) return;
  sqlite3* db = mDatabase->handle();
  // Keeps the words at once, before another call on the connection replaces them; wait() passes
  // them on.
  const auto fail = [&](int rc) {
    mFailed = true;
    mFailure = rc;
    mFailureMessage = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  };
  if (!db) {
    fail(SQLITE_MISUSE);
    return;
  }
  if (!mStatement || mStatementSql != batch.sql) {
    sqlite3_finalize(mStatement);
    mStatement = nullptr;
    const QByteArray sql = batch.sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &mStatement, nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      return;
    }
    mStatementSql = batch.sql;
  }
  const size_t columns = batch.types.size();
  mBuffers.resize(columns);
  for (qsizetype r = 0; r < batch.rows(); ++r) {
    // SQLite refuses to bind to a statement that was stepped and not reset.
    sqlite3_reset(mStatement);
    for (size_t c = 0; c < columns; ++c) {
      // Values lie row after row: with 3 columns, row 2's column 1 is value 7.
      const int rc = SQLiteDatabase::bindValue(mStatement, int(c), batch.types[c],
                                               batch.values[size_t(r) * columns + c], mBuffers[c]);
      if (rc != SQLITE_OK) {
        fail(rc);
        break;
      }
    }
    // The break above left only the loop over columns.
    if (mFailed) break;
    const int rc = sqlite3_step(mStatement);
    if (rc == SQLITE_DONE) {
      ++mWritten;
    } else if (SQLiteDatabase::refusesTheRow(rc)) {
      // The low byte is the primary code: 2067, a unique constraint, gives 19, SQLITE_CONSTRAINT.
      mRefusals.push_back({batch.lines[size_t(r)], QString::fromUtf8(sqlite3_errmsg(db)), rc & 0xff});
    } else {
      fail(rc);
      break;
    }
  }
  // The texts bound lie in buffers the next batch reuses.
  sqlite3_reset(mStatement);
  sqlite3_clear_bindings(mStatement);
}
