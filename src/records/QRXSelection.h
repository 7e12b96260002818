// QRXSelection: the ordered row ids of one table with a cursor on one
// position, through which every list window and record page window
// navigates, and which the record lists combine by union, intersection and
// difference, save to .set files and join to related tables.
//
// A selection is filled at once (a query result, a list of ids, a text of
// comma-separated ids) or lazily from SQL texts: it then knows its size from
// a count query and fetches the ids 100 at a time around the position read,
// so a table of millions of rows costs one count and one page until the
// user moves.
//
// Conventions:
// - Ids are qint64. -1 is both the placeholder of an id not fetched yet and
//   the answer of Current when there is no id; any negative value read from
//   an SQL-based selection counts as not fetched.
// - Ids added one by one (AddElement, AddElements, FromString, the set
//   operations, Clone) are never repeated: an id already held keeps its first
//   position. Ids read from a query result may repeat.
// - Count includes the placeholders. The cursor lies in 0..Count-1, 0 on an
//   empty selection, once clamped.
// - The table text is a table of the schema model, perhaps with an alias
//   ("album", "album a", "album as a"). Every query writes the table and
//   its key as the model writes them in SQL (QRXTable::SQLName), the alias
//   quoted where it needs it; a table, key or column the model does not
//   know is refused before any SQL is built. The texts a caller hands over
//   as SQL (joinWhere, sort, calculated columns, GetRecordSet's select
//   list) are the program's own configuration and are appended as given.
// - mDbIndex is the selection's database in the registry; every query of a
//   selection, and every selection made from it (Clone, JoinToTable), keeps
//   to it.
//
// Membership and the set operations use a hash of the ids held, built when
// first needed, so that combining two selections of a million ids each is a
// matter of milliseconds while keeping the order of the ids.
//
// BOF and EOF are IsBOF and IsEOF here: EOF is a macro of the C library.
#pragma once

#include "db/RecordNames.h"
#include "db/engine/RecordSet.h"
#include "platform/Localization.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class SQLiteDatabase;
class QRXTable;
class QRXSelection;
using QRXSelectionPtr = std::shared_ptr<QRXSelection>;

class QRXSelection : public std::enable_shared_from_this<QRXSelection> {
public:
  QRX_TEXT(QRXSelection, kQrxSetExtension, ".set");
  QRX_TEXT(QRXSelection, kNotTheRightTable, "This saved set is not for this table !");
  QRX_TEXT(QRXSelection, kBadSQLRequest, "QRXSelection Constructor: bad SQL request");
  QRX_TEXT(QRXSelection, kFetchFailed, "FillRowIDListWithValues: rs is NIL");
  QRX_TEXT(QRXSelection, kErrorOccured, "error occured : ");
  QRX_TEXT(QRXSelection, kIdDoesNotFit, "This set cannot be saved: a record id does not fit in a saved set.");
  QRX_TEXT(QRXSelection, kNamedByKeyValues,
           "Sets of this table cannot be saved in a file: its records are named by their key's values, and a saved "
           "set holds record numbers only.");
  QRX_TEXT(QRXSelection, kTableNameTooLong, "This set cannot be saved: its table name is too long.");

  static constexpr qint64 kPageSize = 100;

  // ---- construction (each leaves what it does not name at its default)

  QRXSelection() = default;
  // From a query result: the ids of the records of the table of the first
  // word of the table text, for every row from the record set's current row
  // on: its key column where the key is one integer column, else the
  // column "rowid" (a query selects the naming's idExpression as rowid and
  // names its rows, db/RecordNames.h). Nothing is read for an unknown table
  // or one whose records nothing names; an empty table text sets nothing; a
  // missing record set gives an empty selection.
  QRXSelection(RecordSet* recordSet, const QString& table, const QString& calculatedColumns, qint64 dbIndex);
  QRXSelection(const RecordSetPtr& recordSet, const QString& table, const QString& calculatedColumns, qint64 dbIndex);
  // Empty selection of a table.
  QRXSelection(const QString& table, qint64 dbIndex);
  // Selection of a table of an in-memory SQLite database: the key column of
  // every row; record access then queries that database.
  QRXSelection(const std::shared_ptr<SQLiteDatabase>& inMemoryDatabase, RecordSet* recordSet, const QString& table,
               const QString& keyColumn, qint64 dbIndex);
  // The given ids, in order, duplicates dropped.
  QRXSelection(const QString& table, const std::vector<qint64>& ids, qint64 dbIndex);
  // SQL-based: "select count(*) from <table><joinWhere>" sizes it, then the
  // ids are fetched by pages ordered by the sort text. joinWhere and sort
  // are the program's own SQL (a list's configuration), appended as they
  // are; joinWhere begins with its own blank. The ids are the records' as
  // the table names them (keyColumn empty, its key or its rowid), or the
  // values of another column keyColumn names.
  QRXSelection(const QString& keyColumn, const QString& table, const QString& joinWhere, const QString& sort,
               const QString& calculatedColumns, qint64 dbIndex);

  virtual ~QRXSelection() = default;

  // ---- cursor

  // The id at a position: index < 0 reads the cursor; index >= 0 reads that
  // position (and moves the cursor there with move). -1 when the position
  // is outside the list or could not be fetched.
  virtual qint64 Current(qint64 index = -1, bool move = false);
  // True when there was no next (previous) id: the cursor stays.
  virtual bool MoveNext();
  virtual bool MovePrevious();
  virtual void MoveFirst();
  virtual void MoveLast();  // -1 on an empty selection
  // True when the position had to be clamped.
  virtual bool MoveTo(qint64 position);
  // False when the id was found (the cursor is on it); true when it is not
  // held (the cursor goes to 0).
  virtual bool MoveToRowID(qint64 rowID);
  // Clamps the cursor into 0..Count-1 (0 when empty); true when it moved.
  virtual bool CheckCurrentPosition();
  // On or before the first id (the cursor is then set to 0).
  virtual bool IsBOF();
  // On or past the last id (the cursor is then set to Count-1).
  virtual bool IsEOF();
  qint64 Position() const { return mCurrentPosition; }
  void setPosition(qint64 position);
  // The first position holding the id; -1 when none.
  virtual qint64 IndexOf(qint64 rowID) const;

  // ---- membership and set operations (only the ids held are looked at)

  virtual bool HasSelection() const { return Count() > 0; }
  virtual qint64 Count() const { return static_cast<qint64>(mRowIDList.size()); }
  virtual bool MemberOf(qint64 rowID) const;
  virtual void AddElement(qint64 rowID);
  // Comma-separated decimal ids; a field that is no number adds 0.
  virtual void AddElements(const QString& commaSeparatedIds);
  virtual void AddElements(const std::vector<qint64>& ids);
  // Empties the list (not the cursor) and adds the ids of the text.
  virtual void FromString(const QString& commaSeparatedIds);
  // Removes the first occurrence of a held id other than 0. Without
  // keepCursor the cursor is clamped, or goes to 0 when it needed no clamp.
  virtual void RemoveElement(qint64 rowID, bool keepCursor = false);
  virtual void RemoveAllElements();
  // False (and nothing changes) when the other selection is of another
  // table. The other selection's cursor is left on its last id.
  virtual bool UnionWith(QRXSelection& other);
  virtual bool DifferenceWith(QRXSelection& other);
  virtual bool IntersectWith(QRXSelection& other);
  // UnionWith / DifferenceWith on this selection, answering this selection,
  // or none when the tables differ. The selection must be held by a
  // shared_ptr, as every selection of the framework is.
  QRXSelectionPtr Operator_Add(QRXSelection& other);
  QRXSelectionPtr Operator_Subtract(QRXSelection& other);
  // A plain (not SQL-based) selection of the same table and database with
  // every id (an SQL-based selection is fetched first) and the same cursor.
  virtual QRXSelectionPtr Clone();

  // ---- texts and accessors

  // The ids joined by ","; fetchAll first fetches every id of an SQL-based
  // selection (unfetched positions read -1 otherwise).
  virtual QString ToString(bool fetchAll = false);
  // The selection's own list, not a copy. Whoever changes it directly calls
  // ListChanged() afterwards, so that membership sees the change.
  std::vector<qint64>& ToListOfIntegers() { return mRowIDList; }
  void ListChanged() { invalidateCounts(); }
  const std::vector<qint64>& ToListOfIntegers() const { return mRowIDList; }
  QString GetTable() const { return mTableName; }
  bool HasInMemoryDatabase() const { return inMemoryDatabase != nullptr; }
  std::shared_ptr<SQLiteDatabase> GetInMemoryDatabase() const { return inMemoryDatabase; }
  // The row of the id at the cursor with the select list; none on failure.
  virtual RecordSetPtr GetRecordSet(const QString& selectList);
  // One column of that row; an invalid QVariant when there is none.
  virtual QVariant GetRecordValue(const QString& column);

  // ---- .set files (SetFiles.cpp)

  // A file holds the records of a table named by a number (its integer
  // key or its rowid): one named by its key's values (a digest of them
  // here) has no number a file could keep. Menus grey the file commands
  // of such a table, and a save refuses it in words.
  static bool fileCanName(const RecordNames& names) { return names.kind() != RecordNames::Kind::KeyValues; }

  // Writes the table name and the ids. Without a path the save dialog asks
  // for one. The file is written whole or not at all.
  virtual void SaveToFolderItem(const QString& path = QString());
  // Replaces the ids by those of the file when it was saved from this
  // table. Without a path the open dialog asks for one.
  virtual bool LoadFromFolderItem(const QString& path = QString());

  // ---- joins (SetFiles.cpp)

  // The selection of the rows of the destination table related to these
  // ids: "... JOIN <this table> ON <secondField>=<firstField>". The fields
  // are columns of the model ("table.field", the table being either one or
  // this selection's alias); none when the model does not know one.
  virtual QRXSelectionPtr JoinToTable(const QString& destination, const QString& firstField,
                                      const QString& secondField);
  // "... JOIN <this table> USING (<commonField>)", a column of both tables.
  virtual QRXSelectionPtr JoinToTable(const QString& destination, const QString& commonField);

  // The query of an SQL-based selection reduced to its key, for use as a
  // sub-select ("select <the naming's keyColumns> from <table><joinWhere>",
  // without order); empty for a selection that is not SQL-based or whose
  // names the model does not know. It stands for the ids the query gives,
  // not for ids added or removed by hand afterwards.
  QString keySubSelect();

  // Fetches the page of 100 ids around a position (fetchAll false), or every
  // id at once the first time fetchAll is asked. Nothing for a selection
  // that is not SQL-based.
  void FillRowIDListWithValues(bool fetchAll);
  void FillRowIDListWithValuesAround(qint64 position, bool fetchAll);

  // ---- state (public as the historical class had it)
  std::vector<qint64> mRowIDList;
  qint64 mCurrentPosition = 0;
  QString mTableName;
  QString mPrimaryKeyFieldName;
  std::shared_ptr<SQLiteDatabase> inMemoryDatabase;
  QString mSQLJoinWhere;
  QString mSQLSort;
  bool isSQLBasedSelection = false;
  bool mAllRowIDsHaveBeenFetched = false;
  QString mCalculatedColumns;
  qint64 mDbIndex = 0;

  // The page query last sent (for the lists' own diagnostics and tests).
  QString mLastFetchQuery;

private:
  void appendKeysOf(RecordSet& recordSet, const QString& keyColumn);
  bool sameTable(const QRXSelection& other) const;
  bool hasPlaceholders() const;
  void fetchEverythingUnfetched();
  // The ids of another selection, every one fetched.
  const std::vector<qint64>& idsOf(QRXSelection& other);
  void leaveCursorOnLast(QRXSelection& other);
  // Removes the given number of first occurrences of each id in one pass.
  void removeOccurrences(const QHash<qint64, qint64>& toRemove);
  void applyRemovalToCursor(qint64 newCount);
  RecordNames recordNamesIn(const QRXTable& table) const;

  // The names of this selection's queries as SQL writes them on its
  // database; false when the model does not know one of them.
  struct QueryNames {
    int engine = 0;
    QString table;      // the model's name of the table
    QString alias;      // as the table text gives it; empty without one
    QString from;       // the table, then its alias when it has one
    QString qualifier;  // what prefixes its columns: the alias, else the table
    RecordNames names;  // how the ids name its rows
  };
  bool queryNames(QueryNames* names);
  // A column of this selection's table (as "name", "table.name" or
  // "alias.name") or of another table of the database ("table.name"), as
  // SQL writes it; empty when the model does not know it.
  QString columnSQL(const QString& reference, const QString& otherTable);
  // The join of this table to the destination by the condition written
  // after "JOIN <this table>" (" ON a=b", " USING (c)"); none when the
  // condition is empty (a column the model does not know) or the query fails.
  QRXSelectionPtr joinWith(const QString& destination, const QString& condition);

  // id -> number of occurrences held; built on demand, dropped whenever the
  // list changes in a way it does not follow.
  const QHash<qint64, qint64>& counts() const;
  void invalidateCounts() { mCountsValid = false; }
  mutable QHash<qint64, qint64> mCounts;
  mutable bool mCountsValid = false;
  mutable size_t mCountsListSize = 0;  // a list of another length was changed behind our back
};
