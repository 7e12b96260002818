// BulkInsert: new records of one table sent to a PostgreSQL server through
// COPY … FROM STDIN, many rows to a statement, inside the caller's
// transaction. A million records cost the server a few dozen statements
// and the network one stream, where inserts would cost a round trip each.
//
// On SQLite the records go to an SQLiteRowWriter (db/engine): each made
// ready here (QRXDatabase::BoundRowForInsert, the insert's own writer), a
// batch of them inserted by the writer's thread while the caller makes the
// next ones. A row SQLite refuses for what it holds is told as a row the
// server refuses is; the others stay.
//
// Each record is made ready and written by the records layer's one writer
// (QRXDatabase::CopyRowForInsert: the system columns filled, every value
// as an insert would bind it), so a record copied is the record an insert
// would store.
//
// The rows go in batches, each under a savepoint and streamed while the
// caller makes the next rows, so that the server reads them meanwhile.
// A batch the server refuses as a whole (one row breaks a constraint, a
// value its type refuses) is rolled back to its savepoint and sent again
// row by row, each under a savepoint of its own: the rows it takes stay,
// and each row it refuses is told with the line the caller gave it and
// the server's reason. The caller's transaction goes on either way.
//
// Between add() and flush() the connection is in the copy and takes
// nothing else: the caller flushes before it runs any other statement on
// the connection, and before it lets the event loop run (a timer could
// send one). Destroying an object whose batch is open abandons that batch;
// the caller then rolls its transaction back.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteRowWriter.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class PostgreSQLDatabase;
class QRXField;
class SQLiteRowWriter;

class BulkInsert {
public:
  // A row the server refused: the line the caller gave it, and why (the
  // engine's message and code, as the connection's errors hold them).
  struct Refusal {
    qint64 line = 0;
    QString reason;
    qint64 code = 0;
  };
  enum class Added { Yes, Refused, Failed };

  // A batch holds at most this many rows (unless told fewer) or this much
  // text: the rows sent again one by one after a refusal, and the memory
  // the batch keeps.
  static constexpr qsizetype kBatchRows = 20000;
  static constexpr qsizetype kBatchBytes = 8 << 20;
  // On SQLite a batch is handed to the writer's thread at this many rows:
  // enough to pay for the hand-over, few enough that the caller and the
  // thread work side by side between two flushes.
  static constexpr qsizetype kThreadBatchRows = 1000;

  // Into a table of a PostgreSQL database's schema model.
  BulkInsert(QRXDatabase& database, QString table, qsizetype batchRows = kBatchRows);
  ~BulkInsert();
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;

  // The record made ready and put in the batch, a batch opened first when
  // none is (or when the record's columns cannot join the open one: a new
  // column, or a column with a default it leaves out). Refused: a value the
  // writer refuses, its reason in *why and nothing of the record sent.
  // Failed: the connection failed or the server refused the batch's
  // statement itself (the error is on the connection; the caller's
  // transaction is to be rolled back). A full batch is flushed here, which
  // may add refusals.
  Added add(DatabaseRecord& record, qint64 line, QString* why);
  // Ends the open batch: its rows kept, or the refused batch sent again row
  // by row (see above). False when the connection failed or a statement the
  // copy needs was refused; the error is then on the connection.
  bool flush();
  // True while a batch is open (on SQLite: rows not yet written).
  bool open() const { return !mColumns.empty() || mBatch.rows() > 0 || mHandedOver; }
  // The rows the server refused since the last call, in line order.
  std::vector<Refusal> takeRefusals() { return std::exchange(mRefusals, {}); }
  // The rows the server kept.
  qint64 written() const { return mWritten; }

private:
  Added addToWriter(DatabaseRecord& record, qint64 line, QString* why);
  bool handOver();
  bool flushWriter();
  bool begin(const QRXDatabase::CopyRow& row);
  // The record's row in the order of the batch's columns, appended to the
  // batch; false when its columns cannot join it.
  bool appendInBatchOrder(const QRXDatabase::CopyRow& row);
  bool sendPending();
  bool retryRowByRow();
  bool execute(const QString& sql);
  void clearBatch();

  QRXDatabase& mDatabase;
  PostgreSQLDatabase* mServer = nullptr;
  QString mTable;
  QString mTableSql;
  qsizetype mBatchRows;
  // The open batch: its columns and their SQL names, its rows' text (each
  // ended by a line end), where each row ends and its line, how much of the
  // text was sent.
  std::vector<const QRXField*> mColumns;
  QStringList mColumnNames;
  QByteArray mText;
  std::vector<qsizetype> mRowEnds;
  std::vector<qint64> mRowLines;
  qsizetype mSent = 0;
  // Statements the next copy's round trip runs first (the savepoints of the
  // last batch let go).
  QString mLeading;
  QRXDatabase::CopyRow mRow;  // the record being added, its room kept
  std::vector<Refusal> mRefusals;
  qint64 mWritten = 0;
  // SQLite: the writer, the batch being made and the record being added.
  std::unique_ptr<SQLiteRowWriter> mWriter;
  SQLiteRowWriter::Batch mBatch;
  QRXDatabase::BoundRow mBound;
  bool mHandedOver = false;  // a batch was handed to the writer since the last flush
};
