// The row ids a search of a record list found, held in a temporary table of
// the list's own connection, so that the list's count and page queries read
// them by key instead of running the search again. The tables belong to
// one list (a child object of it): each search fills a new one, a table
// that no condition of the list names any more is dropped at the next
// search, and every one is dropped when the list goes. A connection that
// cannot hold a temporary table (a read-only server session, an engine
// without the statements) answers "none" and the caller keeps its own way.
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
    QString name;         // the table, one column "id"
    qint64 count = 0;     // its distinct ids
    bool failed = false;  // the search itself was refused (the database holds its error)
  };
  // A new table holding each value of keyQuery's first column once. None
  // when the connection cannot make the table; failed when it could but the
  // search was refused: the database holds the error, and the empty table
  // goes at the next release.
  std::optional<Filled> fill(const QRXDatabasePtr& database, const QString& keyQuery);
  // The ids of a table, in increasing order; none when they cannot be read.
  static std::optional<std::vector<qint64>> ids(QRXDatabase& database, const QString& name);
  // The condition that restricts keyColumn to a table's ids.
  static QString condition(const QString& keyColumn, const QString& name);
  // Drops every held table for which inUse answers false.
  void release(const std::function<bool(const QString& name)>& inUse);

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

  // The SQL texts, per engine (QRXDatabaseModule::DatabaseEngine); empty
  // for an engine that has no such table.
  static QString createStatement(int engine, const QString& name);
  static QString fillStatement(int engine, const QString& name, const QString& keyQuery);

private:
  struct Held {
    std::weak_ptr<QRXDatabase> database;
    QString name;
  };
  static void drop(const Held& held);
  std::vector<Held> mHeld;
  QString mFreshCondition;
  std::optional<qint64> mFreshCount;
};
