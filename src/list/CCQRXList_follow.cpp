// CCQRXList: following the changes made elsewhere in the program. Every
// write a window makes to a table is announced once (records/
// TableChanges.h); a list whose page reads that table (its own table, or
// one its columns, joins or conditions name, as a count of tracks in a
// playlist list names the playlist's track table) counts its records again
// and reads its page where the user had it, with its held selection: one
// count and one page query, whatever was written. A list that is hidden
// does so at its next redraw, and one whose cell is being edited once the
// editor closes, so that no edit is taken from under the user.
//
// The list's own writes are announced with the list as their origin: it
// has redrawn already and is not told again.
#include "list/CCQRXList.h"

#include "db/TableChanges.h"
#include "db/structure/SchemaSupport.h"
#include "grid/CommonListBox.h"
#include "list/ListQueries.h"
#include "records/SQLText.h"

#include <QTimer>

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

// The tables the list's query pieces name, read as SQL: a table named in
// a literal is none of them, and a quoted name is its table's whatever it
// holds.
bool CCQRXList::readsTable(const QString& table) const {
  if (qrxschema::sameName(modelTableName(), table)) return true;
  for (const QString* sql : {&mColumnFields, &mJoinClause, &mWhereClause, &mPermanentWHereClause})
    for (const QString& named : ListQueries::tablesNamed(*sql))
      if (qrxschema::sameName(named, table)) return true;
  return false;
}

// An edit that closes lets the list take the changes it waited for, once
// the grid is done with the edit (Tab opens the next cell's editor, which
// waits again).
void CCQRXList::followAfterEditing() {
  if (!mRecountInPlace) return;
  QTimer::singleShot(0, this, [this] {
    if (!mRecountInPlace || !isVisible() || mLockRedrawlistbox || inListbox()->isEditingCell()) return;
    RedrawListbox(false, false);
  });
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
