// SQLiteIdSet: row ids held in memory for one SQLite connection, each once,
// which that connection's SQL tests through qrx_found_has(name, id). A
// search that must restrict a list to a million ids steps its statement
// once into such a set instead of writing the ids into a table: writing
// them (even sorted, into an integer key) costs a third of the search
// again, and SQL cannot read them from a virtual table without first
// copying them into an index of its own, once per statement.
//
// The sets of a connection go with it (the function's data is freed when
// the connection closes); fill replaces a set of the same name, drop
// forgets one. A statement that names a set that is not there fails with
// an error naming it, as it would for a missing table.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class SQLiteDatabase;
struct sqlite3;

class SQLiteIdSet {
public:
  // The ids in any order, repeats allowed: given at once, or added one by
  // one and then finished.
  SQLiteIdSet() = default;
  explicit SQLiteIdSet(const std::vector<qint64>& ids);
  void add(qint64 id);
  void finish();

  qint64 size() const { return mSize; }
  bool contains(qint64 id) const;
  std::vector<qint64> ids() const;  // increasing

  // The function on a new connection; an SQLite result code.
  static int registerOn(sqlite3* db);

  // Steps sql once, keeping each value of its first column once (a NULL
  // or a value that is no integer counts as no id) under name. The set's
  // size; none when the statement failed, its error set on database.
  static std::optional<qint64> fill(SQLiteDatabase& database, const QString& name, const QString& sql);
  // The set held under name, or none; valid until the next fill or drop
  // of that name.
  static const SQLiteIdSet* find(SQLiteDatabase& database, const QString& name);
  static void drop(SQLiteDatabase& database, const QString& name);
  // The names held on the connection.
  static std::vector<QString> names(SQLiteDatabase& database);
  // The condition that keeps keyColumn's values found in the set name.
  static QString condition(const QString& keyColumn, const QString& name);

private:
  void growTo(qint64 id);
  void scatter();
  // Dense ids as bits from mBase, while the bits take no more room than
  // the ids added; else the ids themselves, sorted by finish.
  bool mScattered = false;
  qint64 mBase = 0;
  std::vector<std::uint64_t> mBits;
  std::vector<qint64> mSorted;
  qint64 mAdded = 0;
  qint64 mSize = 0;
};
