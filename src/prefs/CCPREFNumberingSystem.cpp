// The numbering system panel: its grid's layout, and the readings of
// SQLite's sqlite_sequence and of PostgreSQL's owned sequences (see
// CCPREFNumberingSystem.h).
#include "prefs/CCPREFNumberingSystem.h"

#include "db/structure/SchemaSupport.h"
#include "grid/CommonListBox.h"
#include "grid/EditableColumnCodes.h"
#include "records/QRXDatabaseModule.h"

#include <optional>
#include <vector>

using namespace qrxwindows;

namespace {

using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

// Every sequence that a column of an ordinary table owns (serial and
// identity columns), in every schema: where the column and the sequence are, and the step.
// How far the sequence went is read from the sequence itself: the catalogue
// has its last value only once nextval was called, and knows nothing of a
// sequence set with setval(..., false), which stands on its next number.
const char kOwnedSequencesQuery[] =
    "SELECT tn.nspname, t.relname, a.attname, sn.nspname, s.relname, q.seqincrement "
    "FROM pg_depend d "
    "JOIN pg_class s ON s.oid = d.objid AND s.relkind = 'S' "
    "JOIN pg_namespace sn ON sn.oid = s.relnamespace "
    "JOIN pg_sequence q ON q.seqrelid = s.oid "
    "JOIN pg_class t ON t.oid = d.refobjid AND t.relkind = 'r' "
    "JOIN pg_namespace tn ON tn.oid = t.relnamespace "
    "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
    "WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i') "
    "ORDER BY t.relname, tn.nspname, a.attnum";

struct OwnedSequence {
  QString table;        // as shown
  QString tableSQL;     // schema-qualified, quoted where needed
  QString columnSQL;    // likewise
  QString sequenceSQL;  // likewise
  qint64 increment = 1;
  bool read = false;  // its state came back
  qint64 lastValue = 0;
  bool called = false;  // nextval gave last_value already
  qint64 highest = 0;
};

std::vector<OwnedSequence> readOwnedSequences(QRXDatabase& database) {
  std::vector<OwnedSequence> sequences;
  RecordSetPtr rows = database.SQLSelect(QLatin1String(kOwnedSequencesQuery));
  if (!rows || rows->RecordCount() <= 0) return sequences;
  const auto quoted = [&rows](int schema, int name) {
    return qrxschema::quoteIdentifier(dbPostgreSQL, rows->IdxField(schema).StringValue()) + QLatin1Char('.') +
           qrxschema::quoteIdentifier(dbPostgreSQL, rows->IdxField(name).StringValue());
  };
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    OwnedSequence s;
    s.table = rows->IdxField(2).StringValue();
    s.tableSQL = quoted(1, 2);
    s.columnSQL = qrxschema::quoteIdentifier(dbPostgreSQL, rows->IdxField(3).StringValue());
    s.sequenceSQL = quoted(4, 5);
    s.increment = rows->IdxField(6).IntegerValue();
    sequences.push_back(s);
  }
  return sequences;
}

// Runs one statement of a part per item joined by UNION ALL, each row
// starting with its item's index; when it fails, the part of each item on
// its own, each failure shown. take reads the columns after the index.
template <class Part, class Take>
void readEach(QRXDatabase& database, std::vector<OwnedSequence>& sequences, Part part, Take take) {
  QStringList parts;
  parts.reserve(static_cast<qsizetype>(sequences.size()));
  for (size_t i = 0; i < sequences.size(); ++i) parts << QStringLiteral("SELECT %1, ").arg(i) + part(sequences[i]);
  if (RecordSetPtr rows = database.SQLSelect(parts.join(QStringLiteral(" UNION ALL ")))) {
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
      const qint64 i = rows->IdxField(1).IntegerValue();
      if (i >= 0 && i < static_cast<qint64>(sequences.size())) take(sequences[static_cast<size_t>(i)], *rows, 2);
    }
    return;
  }
  for (OwnedSequence& s : sequences) {
    RecordSetPtr rows = database.SQLSelect(QStringLiteral("SELECT ") + part(s));
    if (rows && rows->RecordCount() > 0) {
      rows->MoveFirst();
      take(s, *rows, 1);
    }
    database.ShowLastError();
  }
}

// Where every sequence stands, in one statement.
void readSequenceStates(QRXDatabase& database, std::vector<OwnedSequence>& sequences) {
  readEach(
      database, sequences,
      [](const OwnedSequence& s) { return QStringLiteral("last_value, is_called FROM ") + s.sequenceSQL; },
      [](OwnedSequence& s, RecordSet& row, int first) {
        s.read = true;
        s.lastValue = row.IdxField(first).IntegerValue();
        s.called = row.IdxField(first + 1).BooleanValue();
      });
}

// The highest value of every owning column, in one statement.
void readHighestValues(QRXDatabase& database, std::vector<OwnedSequence>& sequences) {
  readEach(
      database, sequences,
      [](const OwnedSequence& s) { return QStringLiteral("max(%1) FROM %2").arg(s.columnSQL, s.tableSQL); },
      [](OwnedSequence& s, RecordSet& row, int first) { s.highest = row.IdxField(first).IntegerValue(); });
}

// The number nextval gives next: the last value itself while the sequence
// was not called since it was made or set with setval(..., false), else
// one step past it. None when that step leaves the 64-bit range: the
// sequence has no number left to give.
std::optional<qint64> nextNumber(const OwnedSequence& s) {
  if (!s.called) return s.lastValue;
  qint64 next = 0;
  if (__builtin_add_overflow(s.lastValue, s.increment, &next)) return std::nullopt;
  return next;
}

// The next number the sequence gives is already present in its column, or
// it has none left. A descending sequence is never marked: its keys run
// the other way.
bool lagsBehind(const OwnedSequence& s) {
  if (!s.read || s.increment <= 0) return false;
  const std::optional<qint64> next = nextNumber(s);
  return !next || s.highest >= *next;
}

QString nextNumberText(const OwnedSequence& s) {
  if (!s.read) return QStringLiteral("0");
  const std::optional<qint64> next = nextNumber(s);
  return QString::number(next ? *next : s.lastValue);
}

void emptyGrid(CommonListBox& grid) {
  grid.DeleteAllRows();
  grid.ClearAllCellAttributes();
}

}  // namespace

std::vector<ControlRecord> CCPREFNumberingSystem::numberingDesign() {
  ControlRecord grid = control(classes::ListBox, "ListboxTables",
                               kTable() + QLatin1Char('\t') + kNextNumber() + QLatin1Char('\t') + kMaxReadNumber(), 20,
                               20, 420, 315, WksUITools::LockAll);
  return {grid};
}

CCPREFNumberingSystem::CCPREFNumberingSystem(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFNumberingSystem"));
  buildDesign(kWidth, kHeight, numberingDesign());
  CommonListBox* grid = ListboxTables();
  grid->mHasAlternateRowBackColor = true;
  grid->mAlternateRowBackColor = kAlternateRowColor;
  grid->mCanSortByHeaderClick = true;
  grid->mCommonListboxHandleDelete = true;
  grid->mCanDeleteLines = false;
  grid->mReturnKeyKeepColumn = true;
  grid->mReturnKeyAction = ReturnEndsEditing;
  grid->mEditableColumns.clear();
  grid->mColumnAlignment.clear();
  grid->mSelectOneCell = false;
  grid->setScrollBarHorizontal(false);
  grid->setGridLinesHorizontal(GridCodes::BorderNone);
  grid->setGridLinesVertical(GridCodes::BorderNone);
}

CommonListBox* CCPREFNumberingSystem::ListboxTables() const {
  return findChild<CommonListBox*>(QStringLiteral("ListboxTables"));
}

void CCPREFNumberingSystem::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  mDatabase = QRXDatabaseModule::QRXGetDatabase(1);
  if (!mDatabase) return;
  const int engine = mDatabase->Engine();
  if (engine != dbSQLite && engine != dbPostgreSQL) return;
  CommonListBox* grid = ListboxTables();
  grid->setColumnType(1, EditableColumnCodes::columnTypeForKind(QStringLiteral("T")));
  grid->setColumnAlignment(1, GridCodes::AlignRight);
  grid->setColumnAlignment(2, GridCodes::AlignRight);
}

void CCPREFNumberingSystem::Hook_ReadThePreferences() {
  Event_Open();
  if (!mDatabase) return;
  switch (mDatabase->Engine()) {
    case dbSQLite: readSQLite(); break;
    case dbPostgreSQL: readPostgreSQL(); break;
    default: break;
  }
}

void CCPREFNumberingSystem::readSQLite() {
  CommonListBox* grid = ListboxTables();
  emptyGrid(*grid);
  RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select * from sqlite_sequence order by name"), false);
  if (!rows) return;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
    grid->AddRow({rows->Field(QStringLiteral("name")).StringValue(), rows->Field(QStringLiteral("seq")).StringValue()});
}

void CCPREFNumberingSystem::readPostgreSQL() {
  CommonListBox* grid = ListboxTables();
  emptyGrid(*grid);
  std::vector<OwnedSequence> sequences = readOwnedSequences(*mDatabase);
  if (sequences.empty()) return;
  readSequenceStates(*mDatabase, sequences);
  readHighestValues(*mDatabase, sequences);
  for (const OwnedSequence& s : sequences) {
    grid->AddRow({s.table, nextNumberText(s), QString::number(s.highest)});
    grid->setRowTag(grid->LastIndex(), lagsBehind(s));
  }
  grid->SortByColumn(0, Qt::AscendingOrder);
  for (qint64 row = 0; row < grid->RowCount(); ++row)
    if (grid->RowTag(row).toBool())
      for (qint64 column = 0; column < 3; ++column) grid->setCellBackgroundColor(row, column, kLaggingColour);
}
