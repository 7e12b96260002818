// ImportRun: one press of Import in the separated-text import window, from
// the check of the mapping to the commit or rollback. It lives on the stack
// of WindowImportTabuledText::DoImport; the window keeps what the run shares
// with it (the involved tables, the statistics, the per-table arrays) and
// this object keeps what lasts one press: the progress window, the block of
// source rows being read, the state of the current row and one outcome per
// involved table.
//
// The phases, each a short function of ImportRun_loop.cpp:
//   verify           the mapping's two rules, then the write rights (the
//                    window's alerts)
//   prepareTables    the involved tables, their statistics and arrays
//   prepareFields    the mapping's rows read once (ImportRun_fields.cpp)
//   countSource      the rows to handle, the progress window
//   prepareKeys      the key field, then the renumbering of the "Create
//                    and Renumber" columns (ImportRun_keys.cpp)
//   prepareLinkedKeys each linked table's key field, option and source
//                    column (ImportRun_linked.cpp); the primary keys are
//                    read at the head of the renumbering traversal
//   startWrites      BEGIN, then on PostgreSQL the bulk path when the run
//                    only adds records to the destination table (below),
//                    else grouped inserts when asked, then the key
//                    field's lookup (startKeyLookup), the linked tables'
//                    lookups and, on a server, the sequences of the keys
//                    the mapping writes moved past the source's keys
//                    (prepareSequences)
//   readRows         "source" in id order, 1000 rows at a time
//   handleRow        per row: the holders renewed, the destination record
//                    decided, the field work, the write (ImportRun_write.cpp:
//                    the linked records, then the destination, which takes
//                    the keys of those it links to)
//   finish           the report and the user's answer, the list redrawn,
//                    the window closed
//
// Every run ends its transaction: the report's OK commits, Cancel, Stop, a
// failed statement and an exception leaving the run roll back. A row whose
// write the database refuses for what the row holds (a constraint, a value
// its column cannot take) is skipped and named in the report, and the run
// goes on: where a refused statement would leave part of the row written
// or the transaction failed (PostgreSQL, or a row writing several tables),
// each row runs under a savepoint it is rolled back to. Any other failure
// ends the loop there, and its error is noted at once rather than read back
// later, since the connection's keep-alive may run a query meanwhile and
// clear it.
// The database out of reach (a server gone, a file another program holds)
// is the one failure not shown where it happens: the run's end says it
// once, with what it means, that nothing of the import was written.
//
// The run yields to the event loop in time slices (every 50 ms of the
// platform clock), not once per row: the progress window is told the rows
// handled and repaints, its Stop button is read, and nothing else can reach
// the import window, which the application-modal progress window shields.
//
// The bulk path (ImportRun_bulk.cpp): a run whose rows only add records to
// the destination table (no other table involved, no Key Field, no plug-in
// option, which may run statements of its own) sends its records through
// records/BulkInsert.h: COPY on PostgreSQL, on SQLite a writer's thread
// that inserts a batch while the run makes the next one. Every batch is
// ended before the run yields or sends any other statement. Every value
// still goes through the field work and the records layer's writer; a row
// the engine refuses is skipped and named in the report, as a row the
// writer refuses is.
#pragma once

#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "import/ImportKeyLookup.h"
#include "import/ImportMappingRows.h"
#include "import/ImportStatistics.h"
#include "import/ImportValues.h"
#include "platform/DateTime.h"
#include "platform/Localization.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class BulkInsert;
class QRXDatabase;
class QRXField;
class QRXTable;
class Thermo;
class WindowImportTabuledText;

namespace qrximport {

// The key a linked table is found by: the first of its fields (in the
// order the mapping first names them) that a source row with "Key Field",
// "Create if not Exists" or "Create and Renumber" names, the latter only
// where the field is the renumbered first destination of its row.
struct LinkedKey {
  QString field;         // table.field as the mapping spells it; empty for none
  qint64 position = -1;  // its mapping row
  bool allowCreate = false;
  bool createRenumber = false;
  bool createIfNotExists = false;
};
LinkedKey linkedKeyOf(const MappingRows& rows, qint64 sourceRows, const QStringList& tableFields,
                      const QStringList& renumberedFields);
// The fields "Create and Renumber" source rows renumber: each one's first
// destination.
QStringList renumberedFirstDestinations(const MappingRows& rows, qint64 sourceRows);

}  // namespace qrximport

class ImportRun {
public:
  QRX_TEXT(ImportRun, kErrorInsideTransaction,
           "The import cannot begin: the database is already inside a transaction.");
  QRX_TEXT(ImportRun, kBadPrimaryKey, "Bad value for primary key:");
  QRX_TEXT(ImportRun, kImportStopped, "The import was stopped: nothing of it was written.");
  QRX_TEXT(ImportRun, kPrimaryKeyNotZero, "a primary key is a number other than 0.");
  QRX_TEXT(ImportRun, kNotHexBytes, "not bytes in the hex form: \\x must be followed by pairs of hex digits.");
  QRX_TEXT(ImportRun, kImportCutShort, "The import was cut short: nothing of it was written.");
  QRX_TEXT(ImportRun, kErrorRenumberingOutOfRange, "The renumbering goes past the largest possible number for ");

  static constexpr int kSourceBlockRows = 1000;
  static constexpr qint64 kYieldMicroseconds = 50000;

  explicit ImportRun(WindowImportTabuledText& window);
  // When an exception leaves the run: grouping stopped, the transaction
  // rolled back, the progress window closed, the window's running flag
  // cleared, so the Quit/Continue dialog finds the database as it was.
  ~ImportRun();
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  // The whole run (DoImport's body).
  void run();

  // ---- what the phases of a row share (read and set by the field work,
  // the destination lookup and the linked records)
  // The source block, standing on the row being handled.
  const RecordSetPtr& sourceRow() const { return mSourceBlock; }
  WindowImportTabuledText& window() { return mWindow; }
  QRXDatabase& destination() { return *mDestination; }

  // The row's decision and records.
  bool createDestinationRecord = false;
  bool modifyDestinationRecord = false;
  std::shared_ptr<DatabaseRecord> destinationDR;  // the new record of a creating row
  RecordSetPtr destinationRS;                     // in edit mode on the found record
  bool badPrimaryKey = false;
  // A value of the row its column cannot take (readsAsBinary): nothing of
  // the row is written, and it is skipped and named in the report
  // (mRowRefusal).
  bool refusedValue = false;

  // What the linked lookup of each involved table gave in this row, in the
  // order of tablesInvolved: no usable record (nothing is written back), a
  // record created in this row, or one found there.
  // Empty: the row's key value for the table was empty; no record was
  // looked for or made, and a new destination record's link stays NULL.
  enum class LinkedOutcome { None, Created, Modified, Empty };
  std::vector<LinkedOutcome> linkedOutcomes;

  // ---- the field work (ImportRun_fields.cpp)
  // The mapping as the run reads it once: nothing can change the grid or
  // the schema while the application-modal progress window is up. One
  // entry per grid row, in grid order; each destination resolved to its
  // field, column and kind; pieces that name no field are left out.
  struct FieldDestination {
    std::shared_ptr<QRXField> field;
    qrximport::FieldTarget target;
    bool inDestinationTable = false;
    bool isPrimary = false;
    int destinationLink = -1;  // the foreign key of destinationLinks it writes; -1 for none
  };
  struct FieldRow {
    qrximport::RowOptions options;
    QString optionTag;     // the plug-in option's tag; empty for none
    QString literal;       // a calculated row's text
    QString sourceColumn;  // "field" and the column number; empty on a calculated row
    int sourceIndex = 0;   // its 1-based column in the source block, once known
    std::vector<FieldDestination> destinations;
  };
  std::vector<FieldRow> fieldRows;
  // Set empty at the start of every mapping row; the linked-table fields
  // read and set it.
  QString linkedRowIDValue;
  void prepareFields();
  // Before anything of the current source row is looked up: whether a
  // source value its column cannot take refuses the row (a plug-in
  // option's answer is checked where it is written).
  bool sourceValueRefused();
  // The walk of the current source row over every mapping row.
  void fieldWork();
  // The text a mapping row gives for the current source row (its source
  // column, or a calculated row's literal), then through its plug-in option.
  QString rowText(FieldRow& row);
  QString optionApplied(const FieldRow& row, const QString& text) const;
  // A destination in another table than the run's: written into the row's
  // record of that table (ImportRun_linked.cpp).
  void linkedField(size_t mappingRow, FieldRow& row, const FieldDestination& destination);

  // ---- the destination's links (ImportRun_linked.cpp): a linked table
  // the destination reaches through one many-to-one link (a link of the
  // schema model, else a foreign key of the destination) gives the row's
  // linked record's key to the destination's foreign-key column, unless the
  // mapping wrote a value into that column in the row.
  struct DestinationLink {
    qsizetype table = -1;           // in tablesInvolved
    qrximport::FieldTarget column;  // the destination's foreign key
    QString linkedColumn;           // the linked record's column it names
    bool mapped = false;            // the mapping wrote the column in this row
    bool writtenByMapping = false;  // a mapping row names the column
    bool refusesNull = false;       // the column is NOT NULL
  };
  std::vector<DestinationLink> destinationLinks;
  // After prepareFields: the links, and the destinations that write them.
  void prepareDestinationLinks();
  // Before the destination's write: its foreign keys from the row's linked
  // records (found or created, and kept).
  void linkDestination();

  // ---- the row write (ImportRun_write.cpp), callable on holders a test
  // fills: each linked table's record, then the destination record, which
  // takes their keys. False when a write was refused: for what the row
  // holds (rowRefusal() tells why, nothing shown: the row is to be skipped),
  // or for any other reason (the error shown, the run to end).
  bool writeRow();
  // Why the current row is to be skipped, when it is.
  const std::optional<qrximport::SkippedRow>& rowRefusal() const { return mRowRefusal; }

  // ---- the key field (ImportRun_keys.cpp): the destination table's field
  // of the Key Field row, its schema field and its mapping row; empty,
  // none and -1 without one. renumberedColumns(n): source column n was
  // renumbered in this run.
  QString keyField;
  std::shared_ptr<QRXField> keyFieldObject;
  qint64 keyFieldPosition = -1;
  std::vector<bool> renumberedColumns;

  // How the run ended.
  enum class End { NotStarted, Refused, Committed, Cancelled, Stopped, Failed };
  End end() const { return mEnd; }

private:
  // ---- phases (ImportRun_loop.cpp)
  bool verify();
  void prepareTables();
  bool countSource();
  bool startWrites();
  bool readRows();
  bool handleRow();
  void renewRowHolders();
  void finish();
  void endLoop();
  void errorEnd();
  void closeWindow();
  void yieldNow();
  // False when the batch of the bulk path could not be ended (shown).
  bool yieldWhenDue();
  void unwind();

  // ---- key field and renumbering (ImportRun_keys.cpp)
  // Before BEGIN; false (the error shown) ends the run with nothing written.
  bool prepareKeys();
  bool renumberColumn(qint64 column, const QString& destination);
  // After BEGIN: the key lookup made ready; false when refused (shown).
  bool startKeyLookup();
  // Per row: the row creates, modifies or is passed over (counted
  // skipped). False when the lookup was refused (shown; the loop ends).
  bool lookupDestination();
  // The destination record just inserted (its new row id) or updated (its
  // id now): the key lookup follows it. False when refused (shown).
  bool destinationInserted(qint64 rowID);
  bool destinationUpdated(qint64 id);
  // Before the report: the sequences moved past the keys the run wrote.
  // False when refused (shown).
  bool finishKeys();
  // The keys drawn in tables whose integer primary key the mapping writes
  // (ImportRun_keys.cpp): after BEGIN, every key a row draws is kept past
  // the largest key the source holds for its table, so that it is none a
  // row of the file brings, whatever their order, and past a key a row
  // brought beyond that (a plug-in option's answer) before the next row
  // draws one. On PostgreSQL by the table's sequence, on SQLite (a rowid
  // key) by keys the run gives itself. False when refused (shown).
  static constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();
  struct SequenceKeys {
    QString column;  // the primary key as a record names it
    int typeCode = 0;
    qint64 written = kNoKey;  // the largest key written, or to be written
    qint64 covered = kNoKey;  // a drawn key lies past it
    // PostgreSQL: the statement that moves the sequence, and its names.
    PreparedStatementPtr move;
    QString table;
    QString keyColumn;
  };
  bool prepareSequences();
  std::optional<qint64> largestKeyToWrite(const std::shared_ptr<QRXField>& field, bool* writes);
  std::optional<qint64> largestKeyTaken(const QRXTable& table, const QRXField& primary);
  bool moveSequence(SequenceKeys& sequence);
  // The key a row wrote (an update) into the table of that entry of
  // mSequences (-1: a table without one).
  void keyWritten(qsizetype sequence, const QVariant& key);
  // A record about to be inserted: the key it brings noted, or the key it
  // would draw kept past the keys written (on SQLite given to it).
  bool keyBroughtOrDrawn(qsizetype sequence, DatabaseRecord& record);
  qsizetype sequenceOf(qsizetype table) const {
    return size_t(table) < mSequenceOfTable.size() ? mSequenceOfTable[size_t(table)] : -1;
  }
  std::vector<SequenceKeys> mSequences;
  std::vector<qsizetype> mSequenceOfTable;  // per involved table: its entry of mSequences, or -1
  qsizetype mDestinationSequence = -1;
  // After the report: before a commit (keep) the key tables dropped, false
  // when refused (shown); before a rollback only their statements let go.
  bool endKeyLookups(bool keep);

  // ---- linked records (ImportRun_linked.cpp)
  // At the head of the renumbering traversal, once per table.
  void recordLinkedPrimaryKey(qsizetype table);
  // After the renumbering: each involved table's key, option and column.
  void prepareLinkedKeys();
  // After BEGIN: each linked table's lookup made ready. False when refused.
  bool startLinkedLookups();
  // Per row, after the destination lookup: each linked table's record found
  // (modified), created, or none (noted, counted skipped). False when a
  // statement was refused (shown; the loop ends).
  bool lookupLinked();
  bool lookupLinkedTable(qsizetype table);
  // The row's text for the table's key; none without a lookup.
  std::optional<QString> linkedKeyText(qsizetype table) const;
  // A new destination record whose link an empty key would leave NULL
  // where its column refuses NULL: the row is passed over (counted
  // skipped) before any linked record is made for it.
  bool emptyLinkRefusesRow() const;
  bool createLinked(qsizetype table, const QString& raw);
  // Before the report: the key tables dropped. False when refused (shown).
  bool endLinkedLookups();
  // At the next row's start: a record of the last row whose key or primary
  // key that row wrote (or that it created and deleted again) is told to
  // its table's lookup, so later rows find it by its new key. False when
  // refused (shown).
  bool followLinkedKeys(qsizetype table);
  bool followLinkedKeys();  // every involved table's
  void holdLinked(qsizetype table, const RecordSetPtr& record, qint64 id, bool created);
  std::vector<std::unique_ptr<ImportKeyLookup>> mLinkedLookups;  // per involved table
  std::vector<QString> mLinkedKeyColumns;                        // a single integer primary key, rewritten; else empty
  // The record a linked table held in the last row, with its id, its
  // primary key's values and its key as they were read.
  struct HeldLinked {
    QString keyColumn;
    RecordSetPtr record;
    qint64 id = -1;
    QVariantList primary;
    QVariant key;
    bool created = false;
  };
  std::vector<HeldLinked> mLinkedHeld;  // per involved table

  // ---- the bulk path (ImportRun_bulk.cpp)
  // After BEGIN: the bulk insert made ready when the run can take that path.
  void startBulk();
  // The row's new record into the batch; false when the run is to end.
  bool addToBulk();
  // The batch ended (before the run yields, sends another statement or
  // reports), the rows the server refused skipped and named; false when
  // the run is to end.
  bool flushBulk();
  // The line of the file the current source row came from.
  qint64 rowLine() const;
  // The refusals of the batches ended so far taken from the bulk insert;
  // then, once every batch has ended, each told in the report.
  void takeBulkRefusals();
  void tellBulkRefusals();
  std::unique_ptr<BulkInsert> mBulk;
  // The new records of the open batches, by line, until those batches end.
  std::vector<std::pair<qint64, std::shared_ptr<DatabaseRecord>>> mBulkRecords;
  // A row the bulk insert refused, with its record where it is held.
  struct BulkRefusal {
    qrximport::SkippedRow row;
    std::shared_ptr<DatabaseRecord> record;
    qint64 code = 0;
  };
  std::vector<BulkRefusal> mBulkRefusals;

  // ---- the report's counts of the records found or added (ImportRun_write.cpp)
  // A record found by a key is counted once, by what the database holds
  // after the row's write: modified when a value differs from the one read
  // at its finding (the stamps of the last change aside), else left as it
  // was; a record the run added stays added whatever later rows write.
  // The ids are the records' as their tables name them; a record given
  // another key by a row is followed to its new id.
  struct FoundRecord {
    qint64 id = -1;
    QVariantList key;    // the primary key's values as read
    QStringList values;  // every column's value as read (valuesOf)
  };
  struct RecordTally {
    std::unordered_set<qint64> added, modified, unchanged;
  };
  // What one row changed in the tallies, undone when the row is skipped.
  struct TallyStep {
    QString table;
    int set = 0;  // 0 added, 1 modified, 2 unchanged
    qint64 id = -1;
    bool inserted = true;
  };
  static QStringList valuesOf(RecordSet& row);
  void tallyAdded(const QString& table, qint64 id);
  // After the write of a found record (read back by the lookup, by its id
  // now): counted as modified or left as it was. False when the read back
  // failed (shown).
  bool tallyWritten(const QString& table, ImportKeyLookup& lookup, const FoundRecord& found, qint64 idNow);
  void tallyStep(const QString& table, int set, qint64 id, bool insert);
  void undoRowTallies();
  QHash<QString, RecordTally> mTallies;  // by table, lower-cased
  std::vector<TallyStep> mRowTallySteps;
  FoundRecord mFound;                     // the destination record found in this row
  std::vector<FoundRecord> mLinkedFound;  // per involved table, in this row

  // ---- writes (ImportRun_write.cpp)
  // A new record of a table whose records its key's values name (several
  // columns, a text: no number the engine draws) that leaves a column of
  // its key without a value, which SQLite would store: the row is refused
  // (mRowRefusal, in words naming the field) and true answered.
  bool keyLeftEmpty(const QString& table, const DatabaseRecord& record);
  bool writeDestination();
  bool writeLinked(size_t table);
  // ShowLastError after a statement; false (and the run failed) when it
  // reported an error. An outage is kept for the run's end instead.
  bool noted();
  // After a write of the row's own data: true when it went through. A write
  // refused for what the row holds ends the row, its reason kept in
  // mRowRefusal for the report; any other failure is noted (the run ends).
  // The table and record written, where given, let the report name the
  // field, the value and the reason in words (explainRefusal).
  bool rowWritten(const QString& table = QString(), const DatabaseRecord* record = nullptr);
  // The same after a write of the record set's row (its columns the record).
  bool rowWritten(const QString& table, RecordSet& rows);
  // The refusal of the write told in words where WriteRefusals can (a
  // column left without a value, a link to no record): the row's field,
  // value and reason. Asked once the row's writes are rolled back, since a
  // server runs nothing more in a failed transaction.
  struct RefusedWrite;
  void explainRefusal(qrximport::SkippedRow& row, const RefusedWrite& refused);
  // ---- rows skipped (ImportRun_loop.cpp)
  // Before the row's first write: its savepoint, where one is needed.
  bool beginRow();
  // The row refused (mRowRefusal): its writes rolled back to its savepoint
  // and its counts to the row's start, the row named in the report. False
  // when the rollback failed (shown).
  bool skipRefusedRow();
  std::optional<qrximport::SkippedRow> mRowRefusal;
  // The write the engine refused in this row, to explain: its table, its
  // record, the engine's code and message.
  struct RefusedWrite {
    QString table;
    DatabaseRecord record;
    qint64 code = 0;
    QString message;
  };
  std::optional<RefusedWrite> mRefusedWrite;
  bool mRowSavepoints = false;  // each row under a savepoint
  bool mRowSavepointSet = false;
  QHash<QString, QString> mStatsAtRowStart;
  // The run's end after an outage: one alert that the import was cut short.
  void tellCutShort();
  void stampModification(RecordSet& record, const QString& table);

  WindowImportTabuledText& mWindow;
  QPointer<WindowImportTabuledText> mWindowAlive;
  std::shared_ptr<QRXDatabase> mDestination;
  QPointer<Thermo> mProgress;
  RecordSetPtr mSourceBlock;
  qint64 mRowsToHandle = 0;
  qint64 mRowsDone = 0;  // the rows handled, shown at each yield
  qint64 mLastYield = 0;
  bool mIgnoreFirstLine = false;
  bool mTransactionOpen = false;
  bool mFailed = false;
  qint64 mOutageCode = 0;  // the database was out of reach (its code), not told yet
  QString mOutageMessage;
  bool mStopRequested = false;
  End mEnd = End::NotStarted;
  int mUncaughtAtStart = 0;
  TypedValues::Reader mReader;  // in the user's locale as the run started: every value is read by it
  std::unique_ptr<ImportKeyLookup> mKeyLookup;
  QVariant mFoundKey;  // the found record's key as read (its id and values: mFound)
};
