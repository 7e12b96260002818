// What the current user may read through one record list: the read rule of
// the page's controls (QRXFieldReader, records/Rights.h) applied to the
// list's own SQL texts, decided once per column when the list prepares its
// columns.
//
// A list is a way of reading its tables, so every value it shows or hands
// out goes through here. A column the user may not read is selected as
// NULL: its heading stays, and every path that reads the list's rows (the
// cells, the copies, the list-columns export, the print, an owner's
// formatting) gets no value from the database, since none was read. The
// names a search or a sort writes are held to the same rule: an unreadable
// field in a condition reads as NULL (so the condition no longer depends on
// it), and a sort item on one is left out.
//
// Which fields a text reads is found from its names, outside literals: a
// name qualified by a table or an alias ("Artist.Name", "tPL.Name", the
// aliases of the list's table, its join and the text itself) is that
// table's field; a bare name is the field of that name of every table in
// scope (the list's, its join's, those the text names); a table named
// whole (a sub-select's FROM) needs the read right on the whole table ("*")
// for a column, whose value it then makes. Names of functions, aliases
// being declared and names after "as" read nothing.
//
// Without users and groups, and for an administrator of the list's
// database, nothing is refused and every text comes back as it was given.
#pragma once

#include "db/QRXDatabase.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ListReading {
public:
  // The list's texts its names come from.
  struct Texts {
    QString tableText;     // mTableName: the table and its alias
    QString joinClause;    // mJoinClause: the joined tables and their aliases
    QString columnFields;  // mColumnFields
  };
  // The read test of one field of a table ("*": the whole table).
  using CanRead = std::function<bool(const QString& table, const QString& field)>;

  // canRead unset: nothing is refused. The model is asked while the
  // reading is made and again by the functions over other texts.
  ListReading(QRXDatabase* model, Texts texts, CanRead canRead);

  // The reading of the current user: the database's QRXFieldReader.
  static std::shared_ptr<const ListReading> prepare(const QRXDatabasePtr& database, const Texts& texts);
  bool preparedFor(const QRXDatabase* database, const Texts& texts) const;

  bool readsEverything() const { return !mCanRead; }

  // Column (0-based) of the column fields; one beyond them is readable.
  bool columnReadable(qint64 column) const;
  // The column fields as the list selects them: each unreadable column is
  // NULL, "NULL as alias" when it was written "expression as alias".
  const QString& selectedColumns() const { return mSelectedColumns; }
  // Any other column list read as the list's columns are.
  QString selectedColumnsOf(const QString& columns) const;
  // Of a quick search's columns, those the user may read; "NULL" when there
  // were columns and none is readable (the search then finds nothing).
  QString searchableColumns(const QString& columns) const;
  // A condition with each unreadable field it names written NULL.
  QString condition(const QString& condition) const;
  // The items of a sort clause that read only what the user may read (an
  // item naming the output alias of an unreadable column is left out too).
  QString sortItems(const QString& sortClause) const;
  // One field of a table of the list's database.
  bool canReadField(const QString& table, const QString& field) const;
  // The expression reads only what the user may read.
  bool readable(const QString& expression) const;

private:
  struct Scope;
  struct Read;
  Scope scopeOf(const QString& text) const;
  std::vector<Read> readsOf(const Scope& scope) const;
  QString qualifiedTable(const QString& name, const Scope& scope) const;
  bool columnReadableText(const QString& column) const;
  static QString nullColumn(const QString& alias);

  QRXDatabase* mModel = nullptr;
  Texts mTexts;
  CanRead mCanRead;
  QString mTable;               // the list's table, as the model names it
  QStringList mAliasNames;      // folded alias names of the table text and the join …
  QStringList mAliasTables;     // … and the tables they stand for
  QStringList mJoinedTables;    // the join's tables
  std::vector<bool> mReadable;  // per column of the column fields
  QStringList mUnreadableAliases;
  QString mSelectedColumns;
};
