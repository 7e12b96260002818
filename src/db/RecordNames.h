// How the records of one table are named. The framework holds a record as
// one 64-bit id everywhere (selections, grid rows, page windows, locks, the
// user log); this is the one place that says what that id stands for in a
// table, and the one place that turns ids back into SQL conditions. Every
// path that finds, shows, writes, locks or deletes a record by its id
// writes its condition here, so that exactly the record chosen is the one
// changed, whatever the shape of the table's primary key.
//
// A table's records are named in one of four ways:
//
//   Key        the primary key is one integer column: the id is its value
//              ("CustomerId = 5").
//   RowId      an SQLite table with a rowid whose key is anything else
//              (several columns, a text, none at all): the id is the rowid
//              ("rowid = 5"; "_rowid_" or "oid" where a column is named
//              rowid).
//   KeyValues  no rowid (PostgreSQL, an SQLite WITHOUT ROWID table) and a
//              key that is not one integer column: the key's values name
//              the record. A query selects them as one text of SQL literals
//              (idExpression: "1,'b'"), which nameRows turns into the id
//              the database's RecordKeeper holds for it, and a condition
//              writes the literals back ("(a,b)=(1,'b')"). The id is a
//              digest of that text, so that two processes name a record
//              alike (the record locks are shared between users).
//   None       nothing names one row (no key and no rowid): the table is
//              read only, and whyReadOnly says so.
//
// Conditions take the qualifier the query names the table by (an alias, or
// the table as SQL writes it; empty for unqualified columns). An id the
// keeper does not hold, and an empty list of ids, select no row ("1=0"),
// never every row.
#pragma once

#include "platform/Localization.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QRXField;
class QRXTable;
class RecordSet;

// The ids of the records of one table that its key's values name, and the
// literals each stands for: filled as queries read records (nameRows), so
// that it holds the records the program has seen, never a whole table.
class RecordKeeper {
public:
  // The id of the literals, kept from now on.
  qint64 idOf(const QString& literals);
  // The literals of an id; empty when the keeper never saw it.
  QString literalsOf(qint64 id) const { return mLiterals.value(id); }
  qsizetype size() const { return mLiterals.size(); }

  // The digest a text of literals is named by before any clash: positive,
  // never 0, the same in every process.
  static qint64 digest(const QString& literals);

private:
  QHash<qint64, QString> mLiterals;
  QHash<QString, qint64> mIds;
};

class RecordNames {
public:
  QRX_TEXT(RecordNames, kNoKeyNamesOneRow,
           "This table has no primary key, so no record of it can be told from another: it opens read only.");
  QRX_TEXT(RecordNames, kKeyNotSupportedHere,
           "No record of this table can be named on this server by its primary key: it opens read only.");

  enum class Kind { None, Key, RowId, KeyValues };

  RecordNames() = default;
  // How the records of the table are named; the keeper is the table's in
  // its database (QRXDatabase::recordKeeper).
  static RecordNames of(const QRXTable& table);
  // Records named by the integer values of a column the caller chose (a
  // selection over a column of its own), written as SQL writes it.
  static RecordNames byColumn(int engine, const QString& columnSQL);

  Kind kind() const { return mKind; }
  bool namesRows() const { return mKind != Kind::None; }
  // The words for the user when no record can be named (read only).
  QString whyReadOnly() const { return mWhyReadOnly; }
  // The primary key's columns, in the table's order (none without a key).
  const std::vector<std::shared_ptr<QRXField>>& keyFields() const { return mKeyFields; }
  // The id is a column of the table SQL reads as it is (Key, RowId): its
  // name as SQL writes it; empty otherwise.
  const QString& idColumn() const { return mIdColumn; }
  // The key is one column whose value is the id (Key).
  bool idIsKeyValue() const { return mKind == Kind::Key; }

  // What a query selects as the first column of each record, for the id:
  // the id column, or the key's literals (then nameRows makes them ids).
  QString idExpression(const QString& qualifier) const;
  // The select list of a sub-select naming the records (the key columns,
  // or the id column), and what a condition compares with it.
  QString keyColumns(const QString& qualifier) const;
  // Those columns one by one, as SQL writes them (a sort's last terms).
  QStringList keyColumnList() const;
  QString keyTuple(const QString& qualifier) const;

  // The record of the id; "1=0" for an id that names none.
  QString condition(qint64 id, const QString& qualifier) const;
  // The records of the ids (the ids the keeper does not hold left out).
  QString condition(const std::vector<qint64>& ids, const QString& qualifier) const;
  // The records a sub-select of keyColumns gives.
  QString subSelectCondition(const QString& subSelect, const QString& qualifier) const;
  // The id as idExpression gives it in a query's result, as an SQL literal
  // (a derived table's column compared with it); empty for an unknown id.
  QString idLiteral(qint64 id) const;

  // Makes the column (1-based) of the rows, filled by idExpression, the
  // records' ids; the rows of a Key or RowId naming hold them already.
  void nameRows(RecordSet& rows, int column) const;
  // The id of the key's literals as idExpression gives them (KeyValues).
  qint64 idOfLiterals(const QString& literals) const;

  // The record in words for the user (titles, the user log): the id, or
  // the key's values ("a=1, b='x'"); empty for an id that names none.
  QString describe(qint64 id) const;

private:
  QString qualified(const QString& qualifier, const QString& column) const;
  // One literal of the key as the user reads it.
  QString shownValue(const QRXField& field, const QString& literal) const;

  Kind mKind = Kind::None;
  int mEngine = 0;
  QString mIdColumn;
  QString mWhyReadOnly;
  std::vector<std::shared_ptr<QRXField>> mKeyFields;
  std::shared_ptr<RecordKeeper> mKeeper;
};
