// SQLiteRowWriter: new rows written on an SQLite connection by a thread of
// the writer's own, a batch at a time, while the caller makes the next
// batch: a long import spends about as long making its rows as SQLite
// spends writing them, and the two then overlap.
//
// Each row is bound and stepped as every statement of the connection binds
// and steps it (SQLiteDatabase::bindValue), inside the caller's
// transaction. A row SQLite refuses for what it holds (a constraint, a
// value too big; SQLiteDatabase::refusesTheRow) is left out, its line and
// SQLite's words kept for the caller, and the batch goes on; any other
// failure ends the writing there: the rows after it are not written, and
// wait() answers false with the error set on the connection (the caller's
// transaction is then to be rolled back).
//
// Between write() and wait() the connection belongs to the writer's
// thread: the caller runs nothing else on it (no statement, no commit, no
// event loop whose timers could send one) until wait() has answered.
// Destroying the writer waits for the batch being written.
#pragma once

#include <QString>
#include <QVariant>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SQLiteDatabase;
struct sqlite3_stmt;

class SQLiteRowWriter {
public:
  // Rows of one INSERT: its text, the field type of each parameter, each
  // row's line (for the refusals) and the values, row after row.
  struct Batch {
    QString sql;
    std::vector<int> types;
    std::vector<qint64> lines;
    std::vector<QVariant> values;
    qsizetype rows() const { return qsizetype(lines.size()); }
  };
  struct Refusal {
    qint64 line = 0;
    QString message;
    qint64 code = 0;  // the primary result code, as the connection's errors hold it
  };

  explicit SQLiteRowWriter(std::shared_ptr<SQLiteDatabase> database);
  ~SQLiteRowWriter();
  SQLiteRowWriter(const SQLiteRowWriter&) = delete;
  SQLiteRowWriter& operator=(const SQLiteRowWriter&) = delete;

  // Hands the batch to the thread once the batch before it is written.
  // False when writing has failed (the batch is then dropped; wait() sets
  // the error).
  bool write(Batch batch);
  // Waits until every batch handed over is written. False when a write
  // failed for another reason than its row: the error is then set on the
  // connection, and nothing more is written.
  bool wait();
  // The rows refused for what they hold, in line order, since the last
  // call; read after wait().
  std::vector<Refusal> takeRefusals();
  // The rows written; read after wait().
  qint64 written() const { return mWritten; }

private:
  void serve();
  void writeBatch(const Batch& batch);

  std::shared_ptr<SQLiteDatabase> mDatabase;
  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::optional<Batch> mPending;  // handed over, not yet taken by the thread
  bool mBusy = false;             // the thread is writing a batch
  bool mStop = false;
  // Kept by the thread between batches; read by the caller after wait().
  sqlite3_stmt* mStatement = nullptr;
  QString mStatementSql;
  std::vector<QByteArray> mBuffers;
  std::vector<Refusal> mRefusals;
  qint64 mWritten = 0;
  bool mFailed = false;
  int mFailure = 0;
  QString mFailureMessage;
  bool mFailureTold = false;
};
