// The numbering system panel: its grid's layout, and the readings of
// SQLite's sqlite_sequence and of PostgreSQL's owned sequences (see
// CCPREFNumberingSystem.h).
#include "prefs/CCPREFNumberingSystem.h"

#include "db/structure/SchemaSupport.h"
#include "grid/CommonListBox.h"
#include "grid/EditableColumnCodes.h"
#include "records/QRXDatabaseModule.h"

#include <vector>

using namespace qrxwindows;

namespace {

using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

// Every sequence that a column of an ordinary table owns (serial columns),
// in every schema: where the column is, and how far the sequence went. A
// sequence never called has no last value: its next number is its start.
const char kOwnedSequencesQuery[] =
    "SELECT tn.nspname, t.relname, a.attname, "
    "CASE WHEN has_sequence_privilege(s.oid, 'SELECT,USAGE') THEN pg_sequence_last_value(s.oid) END, "
    "q.seqstart, q.seqincrement "
    "FROM pg_depend d "
    "JOIN pg_class s ON s.oid = d.objid AND s.relkind = 'S' "
    "JOIN pg_sequence q ON q.seqrelid = s.oid "
    "JOIN pg_class t ON t.oid = d.refobjid AND t.relkind = 'r' "
    "JOIN pg_namespace tn ON tn.oid = t.relnamespace "
    "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
    "WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype = 'a' "
    "ORDER BY t.relname, tn.nspname, a.attnum";

struct OwnedSequence {
  QString table;        // as shown
  QString tableSQL;     // schema-qualified, quoted where needed
  QString columnSQL;    // likewise
  qint64 shown = 0;     // the last value, or the start of a sequence never called
  bool called = false;  // the sequence gave a number already
  qint64 increment = 1;
  qint64 highest = 0;
};

std::vector<OwnedSequence> readOwnedSequences(QRXDatabase& database) {
  std::vector<OwnedSequence> sequences;
  RecordSetPtr rows = database.SQLSelect(QLatin1String(kOwnedSequencesQuery));
  if (!rows || rows->RecordCount() <= 0) return sequences;
  const auto quoted = [](const QString& name) { return qrxschema::quoteIdentifier(dbPostgreSQL, name); };
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    OwnedSequence s;
    s.table = rows->IdxField(2).StringValue();
    s.tableSQL = quoted(rows->IdxField(1).StringValue()) + QLatin1Char('.') + quoted(s.table);
    s.columnSQL = quoted(rows->IdxField(3).StringValue());
    s.called = !rows->IdxField(4).IsNull();
    s.shown = s.called ? rows->IdxField(4).IntegerValue() : rows->IdxField(5).IntegerValue();
    s.increment = rows->IdxField(6).IntegerValue();
    sequences.push_back(s);
  }
  return sequences;
}

QString highestQuery(const OwnedSequence& s) {
  return QStringLiteral("SELECT max(%1) FROM %2").arg(s.columnSQL, s.tableSQL);
}

// The highest value of every owning column in one statement; when it
// fails, column by column, each failure shown, its value left at 0.
void readHighestValues(QRXDatabase& database, std::vector<OwnedSequence>& sequences) {
  QStringList parts;
  parts.reserve(static_cast<qsizetype>(sequences.size()));
  for (size_t i = 0; i < sequences.size(); ++i)
    parts << QStringLiteral("SELECT %1, max(%2) FROM %3").arg(i).arg(sequences[i].columnSQL, sequences[i].tableSQL);
  if (RecordSetPtr rows = database.SQLSelect(parts.join(QStringLiteral(" UNION ALL ")))) {
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
      const qint64 i = rows->IdxField(1).IntegerValue();
      if (i >= 0 && i < static_cast<qint64>(sequences.size()))
        sequences[static_cast<size_t>(i)].highest = rows->IdxField(2).IntegerValue();
    }
    return;
  }
  for (OwnedSequence& s : sequences) {
    RecordSetPtr rows = database.SQLSelect(highestQuery(s));
    if (rows && rows->RecordCount() > 0) {
      rows->MoveFirst();
      s.highest = rows->IdxField(1).IntegerValue();
    }
    database.ShowLastError();
  }
}

// The next number the sequence gives is already present in its column.
bool lagsBehind(const OwnedSequence& s) {
  if (!s.called) return s.highest >= s.shown;
  if (s.increment <= 0 || s.highest < s.shown) return false;
  // Differences taken unsigned: the last value may sit at either end of
  // the 64-bit range.
  return static_cast<quint64>(s.highest) - static_cast<quint64>(s.shown) >= static_cast<quint64>(s.increment);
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
  readHighestValues(*mDatabase, sequences);
  for (const OwnedSequence& s : sequences) {
    grid->AddRow({s.table, QString::number(s.shown), QString::number(s.highest)});
    grid->setRowTag(grid->LastIndex(), lagsBehind(s));
  }
  grid->SortByColumn(0, Qt::AscendingOrder);
  for (qint64 row = 0; row < grid->RowCount(); ++row)
    if (grid->RowTag(row).toBool())
      for (qint64 column = 0; column < 3; ++column) grid->setCellBackgroundColor(row, column, kLaggingColour);
}
