// CCQRXList: following the changes made elsewhere in the program. Every
// write a window makes to a table is announced once (records/
// TableChanges.h); a list whose page reads that table (its own table, or
// one its columns, joins or conditions name, as a count of tracks in a
// playlist list names the playlist's track table) counts its records again
// and reads its page where the user had it, with its held selection: one
// count and one page query, whatever was written. A list that is hidden, or
// whose cell is being edited, does so at its next redraw, so that no edit
// is taken from under the user.
//
// The list's own writes are announced with the list as their origin: it
// has redrawn already and is not told again.
#include "list/CCQRXList.h"

#include "grid/CommonListBox.h"
#include "records/SQLText.h"
#include "records/TableChanges.h"

namespace {

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The name stands in the SQL text as a whole word, in any letter case
// (quoted or not).
bool namesTable(const QString& sql, const QString& table) {
  if (table.isEmpty()) return false;
  for (qsizetype at = sql.indexOf(table, 0, Qt::CaseInsensitive); at >= 0;
       at = sql.indexOf(table, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + table.size();
    const bool startsWord = at == 0 || !isNameCharacter(sql.at(at - 1));
    const bool endsWord = end == sql.size() || !isNameCharacter(sql.at(end));
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace

void CCQRXList::listenToTableChanges() {
  connect(&TableChanges::instance(), &TableChanges::tablesChanged, this,
          [this](const std::vector<TableChange>& changes) { followTableChanges(changes); });
}

void CCQRXList::announceTableChange(const QString& table, bool redrawn) {
  if (mDatabase) TableChanges::announce(*mDatabase, table, redrawn ? this : nullptr);
}

// The list's table, and the table of an included list's son field (the link
// table of a many-to-many list).
void CCQRXList::announceOwnWrite() {
  const QString own = modelTableName();
  announceTableChange(own);
  const QString son = QRXDatabaseModule::ExtractTable(mSonFieldName);
  if (!son.isEmpty() && son.compare(own, Qt::CaseInsensitive) != 0) announceTableChange(son);
}

void CCQRXList::noteCounted() { mCountedAfterChange = TableChanges::instance().serial(); }

bool CCQRXList::readsTable(const QString& table) const {
  if (modelTableName().compare(table, Qt::CaseInsensitive) == 0) return true;
  for (const QString* sql : {&mTableName, &mColumnFields, &mJoinClause, &mWhereClause, &mPermanentWHereClause})
    if (namesTable(*sql, table)) return true;
  return false;
}

void CCQRXList::followTableChanges(const std::vector<TableChange>& changes) {
  if (mDatabase == nullptr) return;
  bool follows = false;
  for (const TableChange& change : changes)
    follows = follows || (change.database == mDatabase.get() && change.origin != this &&
                          change.serial > mCountedAfterChange && readsTable(change.table));
  if (!follows) return;
  mRecountInPlace = true;
  if (!isVisible() || mLockRedrawlistbox || inListbox()->isEditingCell()) return;
  RedrawListbox(false, false);
}
