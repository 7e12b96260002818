// The row ids a search of a record list found, held by the list's own
// connection, so that the list's count and page queries read them instead
// of running the search again: on SQLite in memory (SQLiteIdSet) when they
// are many of the table's rows, else in a temporary table whose key the
// page queries can walk; on PostgreSQL in a temporary table, keyed only
// once the list has shown its first rows (the key's build costs a third of
// the search over a million ids). They belong to
// one list (a child object of it): each search holds new ones, those that
// no condition of the list names any more are let go at the next search,
// and every one when the list goes. A connection that cannot hold them (a
// read-only server session, an engine without the statements) answers
// "none" and the caller keeps its own way.
#pragma once

#include "db/QRXDatabase.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FoundRowsTables : public QObject {
  Q_OBJECT

public:
  explicit FoundRowsTables(QObject* list) : QObject(list) {}
  ~FoundRowsTables() override;

  struct Filled {
    QString condition;        // restricts the key to the found ids, when more than the list writes out
    qint64 count = 0;         // the distinct ids
    bool failed = false;      // the search itself was refused (the database holds its error)
    std::vector<qint64> ids;  // the ids themselves, increasing, when the list writes them out
  };
  // Runs keyQuery once and holds each value of its first column once, for
  // a list of about tableRows records whose key is keyColumn: at most
  // QRXDatabaseModule::kMaxWrittenRowIDs come back as ids and nothing is
  // held; more are held and named by the condition. None when the
  // connection cannot hold them; failed when the search was refused: the
  // database holds the error. keysOnce tells that keyQuery gives each key
  // once, which spares the server grouping them.
  std::optional<Filled> fill(const QRXDatabasePtr& database, const QString& keyColumn, const QString& keyQuery,
                             qint64 tableRows, bool keysOnce = false);
  // Drops every held table for which inUse answers false.
  void release(const std::function<bool(const QString& name)>& inUse);
  // Keys every held table not keyed yet for which inUse answers true (a
  // unique index, else a plain one and an ANALYZE): a query that reads the
  // ids otherwise than firstRows does, through the key the list filters, is
  // correct without it but hashes or sorts every id.
  void key(const std::function<bool(const QString& name)>& inUse);
  // While the table that condition names is not keyed: the same ids cut to
  // the `rows` lowest, through one bounded sort of the held ids, not a hash
  // of them. A page of a list in the key's increasing order, that nothing
  // else filters, whose offset and length add up to rows, reads the same
  // rows with it as with condition, as long as every id held still names a
  // record (the caller reads again with condition when the page comes short).
  std::optional<QString> firstRows(const QString& condition, qint64 rows) const;

  // The count of the rows a list is being restricted to, while that
  // restriction's first redraw runs (set around RestrictRows), for the
  // recount it starts: the ids were read from the list's table an instant
  // earlier, so while nothing else filters the list they are its count.
  // Later recounts count again (records may have gone since).
  class FreshCount {
  public:
    FreshCount(FoundRowsTables& tables, const QString& condition, qint64 count);
    ~FreshCount();
    FreshCount(const FreshCount&) = delete;
    FreshCount& operator=(const FreshCount&) = delete;

  private:
    FoundRowsTables& mTables;
  };
  // The count for exactly this condition while a FreshCount holds it.
  std::optional<qint64> freshCount(const QString& condition) const;

private:
  struct Held {
    std::weak_ptr<QRXDatabase> database;
    QString name;
    bool inMemory = false;  // an id set of an SQLite connection, not a table
    QString keyColumn;      // the list's key the condition restricts (a table not keyed yet)
    bool keyed = true;      // a table whose index is built
  };
  std::optional<Filled> fillOnSQLite(const QRXDatabasePtr& database, const QString& keyColumn, const QString& keyQuery,
                                     qint64 tableRows);
  std::optional<Filled> fillTable(const QRXDatabasePtr& database, const QString& keyColumn, const QString& keyQuery,
                                  bool keysOnce);
  static void drop(const Held& held);
  std::vector<Held> mHeld;
  QString mFreshCondition;
  std::optional<qint64> mFreshCount;
};
