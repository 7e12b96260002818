// The million-track read the reading benchmarks share: the query, what a
// caller makes of each row (64-bit integers, a QString, a double), and the
// raw sqlite3_step loop every SQLite read is compared with.
#pragma once

#include "BenchDatabases.h"
#include "db/engine/RecordSet.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace benchdb {

constexpr qint64 kTrackRows = 1000000;
inline const char* const kTrackQuery = "SELECT TrackId, Name, AlbumId, Milliseconds, UnitPrice FROM track";

struct TrackTotals {
  qint64 integers = 0;
  qint64 characters = 0;
  double reals = 0;
};

// Adds every row of a record set from its cursor on; the rows added.
inline qint64 addTrackRows(RecordSet& rows, TrackTotals* totals) {
  DatabaseField id = rows.IdxField(1), name = rows.IdxField(2), album = rows.IdxField(3), length = rows.IdxField(4),
                price = rows.IdxField(5);
  qint64 count = 0;
  for (; !rows.IsEOF(); rows.MoveNext(), ++count) {
    totals->integers += id.IntegerValue();
    totals->characters += name.StringValue().size();
    totals->integers += album.IntegerValue() + length.IntegerValue();
    totals->reals += price.DoubleValue();
  }
  return count;
}

// The raw loop: the same open flags as the engine layer's connection, the
// statement compiled and stepped to its end each time.
inline void rawSqliteTrackRead(benchmark::State& state, const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  for (auto _ : state) {
    TrackTotals totals;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kTrackQuery, -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      totals.integers += sqlite3_column_int64(statement, 0);
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                             sqlite3_column_bytes(statement, 1));
      totals.characters += name.size();
      totals.integers += sqlite3_column_int64(statement, 2) + sqlite3_column_int64(statement, 3);
      totals.reals += sqlite3_column_double(statement, 4);
      ++rows;
    }
    sqlite3_finalize(statement);
    if (rows != kTrackRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(totals);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

// Prepares and steps each statement on the connection, reading every
// column of every row; false when one did not prepare.
inline bool stepSqliteStatements(sqlite3* db, const QStringList& statements) {
  for (const QString& sql : statements) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) return false;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    sqlite3_finalize(statement);
  }
  return true;
}

// The statements a list sent (its count and page), each compiled and
// stepped to its end with the raw C API on a read-only connection, every
// column read as text.
inline void rawSqliteStatements(benchmark::State& state, const QString& path, const QStringList& statements) {
  if (statements.isEmpty()) {
    state.SkipWithError("nothing was sent");
    return;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the file");
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    if (!stepSqliteStatements(db, statements)) {
      state.SkipWithError("a statement did not prepare");
      break;
    }
  }
  sqlite3_close(db);
}

}  // namespace benchdb
