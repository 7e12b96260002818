// ImportKeyLookup: the records of one table that hold a key value, for one
// import run: the destination table's Key Field, and each linked table's
// key. A value from the source file is outside input: it is bound, never
// written into the SQL text.
//
// A record found is named as its table names records everywhere
// (db/RecordNames.h): by its one integer key, its SQLite rowid, or the
// literals of its whole primary key; the record read for the run, and the
// one its write changes, is that record and no other, whatever the shape
// of the key. Find answers the record's id with it, and the run tells
// written() the id of every record it adds or re-keys.
//
// The key field's kind chooses the comparison, as IsaNumber says:
//   text   fold(column) = fold(value), both sides through the engine's
//          FoldFunction (lower() on PostgreSQL, the qrx_lower every SQLite
//          connection registers), a column that is not text compared
//          through its text, so a date or Boolean key works too;
//   number the value is read by the reader of typed values for the key
//          column in the run's locale, as the row's write reads it ("1.234"
//          is 1234 under de_DE), and compared as a number. A value the
//          reader refuses (no number, a fraction for an integer key, beyond
//          the column) is a bad value with the reader's sentence, the empty
//          one a bad value too, and nothing is sent.
//
// Never a scan per value: an integer key that is the table's record id or
// leads one of its indexes is looked up there; any other key gets a
// temporary key table (folded or numeric key, record id) built by
// begin() inside the run's transaction in one statement and indexed. The
// run tells it of every record of the table it inserts or whose key it
// writes (written), so a later row finds it; end() drops the table before
// the commit or rollback. Where the id is a number (an integer key, a
// rowid) each statement is prepared once per run: a found record costs one
// lookup and one read by its id; where the key's literals name the record,
// the read and the key table's update are written with those literals. On
// SQLite the key table's pages stay in memory while the lookup lives (a
// wider cache of the temporary schema, given back once the run has
// committed or rolled back).
#pragma once

#include "db/RecordNames.h"
#include "db/engine/Database.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "util/TypedValues.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QRXDatabase;
class QRXField;
class QRXTable;

class ImportKeyLookup {
public:
  QRX_TEXT(ImportKeyLookup, kErrorBadValue, "Error : bad value");

  enum class Found { Nothing, One, Several, BadValue, Failed };
  struct Answer {
    Found found = Found::Nothing;
    RecordSetPtr record;  // One: the record, read by its id, in edit mode
    QString reason;       // BadValue: why, naming the field and the text (empty for an empty value)
    qint64 id = -1;       // One: the record's id as its table names it
  };

  // The key field must belong to a table of the database's schema model
  // with a primary key. Lookups of one run that live together take
  // different slots: each has a key table of its own.
  // Numbers are read in `locale` (the run's reader's).
  ImportKeyLookup(QRXDatabase& database, std::shared_ptr<QRXField> key, int slot = 0,
                  const QLocale& locale = platform::desktop().locale());
  ~ImportKeyLookup();
  ImportKeyLookup(const ImportKeyLookup&) = delete;
  ImportKeyLookup& operator=(const ImportKeyLookup&) = delete;

  // Inside the run's transaction: the key table when one is needed, the
  // statements. False, with the database's error, when one is refused.
  bool begin();
  // The records holding the value. Failed leaves the database's error.
  Answer find(const QString& value);
  // The record of the id (as InsertRecord answers it, or find) was
  // inserted, or its key written: the key table follows (nothing to do
  // without one). False, with the error, on failure.
  bool written(qint64 id);
  // The record of the id, read in edit mode (or only read); null, with the
  // database's error, when the read failed, and no row when none has that
  // id.
  RecordSetPtr read(qint64 id, bool edit = true);
  // The values of the primary key in the row, in the key's order.
  QVariantList keyValues(RecordSet& row) const;
  // The id of the record found as `id`, whose key held `keyBefore`, now
  // that the row was written back: another one where the write gave it
  // another key. -1, with the database's error, when it cannot be read.
  qint64 idAfterWrite(qint64 id, const QVariantList& keyBefore, RecordSet& row);
  // The key table dropped, the statements let go. False, with the error,
  // when the drop is refused.
  bool end();
  // The statements let go, for a run that rolls back: the rollback takes
  // the key table with it.
  void abandon();

  bool numeric() const { return mNumeric; }
  bool usesKeyTable() const { return mKeyTable; }
  // The first column of the primary key, as a record set names it.
  QString primaryKeyColumn() const;
  // The table's primary key column (the first flagged primary); none
  // without one, or without a table. The key may have more columns:
  // records are named by RecordNames, never by this one alone.
  static std::shared_ptr<QRXField> primaryKeyField(const std::shared_ptr<QRXTable>& table);
  // What a key value looks like in a message: apostrophes doubled,
  // lower-cased.
  static QString cleanedValue(const QString& raw);
  // SQLite: the table's primary key is its rowid (one column declared
  // INTEGER, in a table with rowids).
  static bool primaryIsRowid(Database& db, const QRXTable& table);

private:
  // The value bound for the number the text reads as; a null QVariant with
  // the reader's refusal (empty for an empty text) when it reads as none.
  QVariant boundNumber(const QString& text, QString* refusal) const;
  QString keyExpression() const;
  // The id of the first column of a row of a lookup (a number, or the
  // key's literals).
  qint64 idOfCell(const DatabaseField& cell) const;
  // The key table's id column holds the key's literals (not a number).
  bool idsAreLiterals() const { return mNames.kind() == RecordNames::Kind::KeyValues; }
  bool addEntry(qint64 id);
  bool removeEntry(qint64 id);
  bool primaryIsRowid();
  bool buildRowidKeyTable();
  bool buildKeyTable();
  QString keyTableName() const;

  QRXDatabase& mDatabase;
  std::shared_ptr<QRXField> mKey;
  TypedValues::Reader mReader;
  TypedValues::Column mColumn;  // the key as the reader knows it
  QString mKeyTableBase;
  QString mTableSql;
  QString mKeySql;
  RecordNames mNames;  // how the table's records are named
  QString mIdSql;      // what names a record in a query (RecordNames::idExpression)
  QString mEntrySql;   // the key table's entry of a record, before the record's condition
  bool mNumeric = false;
  bool mInteger = false;
  bool mKeyTable = false;
  bool mRowidKeys = false;  // SQLite: the key table keyed by the rowid primary key
  bool mPostgres = false;
  bool mBegun = false;
  bool mReady = false;  // begun, every statement ready
  PreparedStatementPtr mLookup;
  PreparedStatementPtr mRead;
  PreparedStatementPtr mAdd;
  PreparedStatementPtr mRemove;
  std::unique_ptr<SQLiteDatabase::WideTemporaryCache> mWideCache;
};
