// CCQRXList: the user's selection, held as row ids (mSelectedRowIDs) with
// the rows' positions in the list (mSelectedOffsets), never as grid rows:
// the grid holds one page only. A change of the grid's selection updates
// the held lists (plain click, Shift range across pages, Command toggle);
// every redraw re-marks the page from them.
//
// The grid reports every change of its selection, also those made by code
// (emptying, refilling, re-marking, its select-all); the guards
// mLockChangeSelection and mLockRedrawlistbox keep those from reaching the
// plain-click rule, which would cut the held selection down to the page.
#include "list/CCQRXList.h"

#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "list/ListReading.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QScrollBar>

namespace {

// Removes a value from a held list of positions, 0 included.
void removePosition(QRXSelection& offsets, qint64 position) {
  std::vector<qint64>& list = offsets.ToListOfIntegers();
  const auto found = std::find(list.begin(), list.end(), position);
  if (found == list.end()) return;
  list.erase(found);
  offsets.ListChanged();
  offsets.CheckCurrentPosition();
}

}  // namespace

// ------------------------------------------------------------ accessors

bool CCQRXList::HasSelection() const { return mSelectedRowIDs != nullptr && mSelectedRowIDs->Count() > 0; }

qint64 CCQRXList::CountSelection() const {
  if (mSelectedRowIDs == nullptr) throw platform::NilObjectError(QStringLiteral("CCQRXList: no held selection"));
  return mSelectedRowIDs->Count();
}

std::vector<qint64>& CCQRXList::GetSelection() {
  if (mSelectedRowIDs == nullptr) throw platform::NilObjectError(QStringLiteral("CCQRXList: no held selection"));
  return mSelectedRowIDs->ToListOfIntegers();
}

QRXSelectionPtr CCQRXList::GetSelectedSelection() { return mSelectedRowIDs; }

std::vector<qint64> CCQRXList::GetWorkingListOfRowIDs() {
  return CountSelection() > 0 ? GetSelection() : GetActualListOfRowID();
}

qint64 CCQRXList::GetWorkingNumberOfRows() { return CountSelection() > 0 ? CountSelection() : mActualRecordCount; }

std::vector<qint64> CCQRXList::GetUsableListOfRowids() {
  return HasSelection() ? GetSelection() : GetActualListOfRowID();
}

QRXSelectionPtr CCQRXList::GetUsableSelection() {
  return HasSelection() ? GetSelectedSelection() : GetActualSelection();
}

// The columns as the list selects them when the column list holds " as "
// (a sort may name an alias), else "".
QString CCQRXList::aliasColumns() const {
  return Utilitaires::Contains(mColumnFields, QStringLiteral(" as ")) ? columnReading().selectedColumns() : QString();
}

QString CCQRXList::rowIDSelectList() const {
  QString list = QStringLiteral("select ") + mRecordNames.idExpression(mAliasTableName()) + QStringLiteral(" as rowid");
  if (!aliasColumns().isEmpty()) list += u',' + aliasColumns();
  return list;
}

std::vector<qint64> CCQRXList::GetActualListOfRowID() {
  std::vector<qint64> ids;
  if (mDatabase == nullptr) return ids;
  const RecordSetPtr rows = mDatabase->SQLSelect(rowIDSelectList() + QStringLiteral(" from ") + mTableName +
                                                 SQLBuildJoinAndWhereClause() + SQLBuildSortClause(false));
  if (rows == nullptr) {
    mDatabase->ShowLastError();
    return ids;
  }
  mRecordNames.nameRows(*rows, 1);
  ids.reserve(static_cast<size_t>(std::max<qint64>(rows->RecordCount(), 0)));
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) ids.push_back(rows->IdxField(1).IntegerValue());
  return ids;
}

// A selection over the whole ordered result, filled lazily (one count, then
// the ids 100 at a time around its cursor) on every engine, so that a list
// of millions of rows hands a page window its records without reading them
// all. Its cursor stands at the held position of the first selected row.
QRXSelectionPtr CCQRXList::wholeListSelection(const QString& keyColumn) {
  auto selection = std::make_shared<QRXSelection>(keyColumn, mTableName, SQLBuildJoinAndWhereClause(),
                                                  SQLBuildSortClause(false), aliasColumns(), mListDatabaseIndex);
  if (mSelectedRowIDs && mSelectedOffsets) {
    for (const qint64 id : std::vector<qint64>(mSelectedRowIDs->ToListOfIntegers())) {
      const qint64 index = mSelectedRowIDs->IndexOf(id);
      selection->MoveTo(mSelectedOffsets->Current(index, false));
    }
  }
  return selection;
}

// The lazily filled selection qualifies the key with the list's alias
// itself and writes it as the model does, so both forms hand it the bare
// key by its name in the model.
QRXSelectionPtr CCQRXList::GetActualSelection() {
  return wholeListSelection(ListNaming::modelName(mPrimaryKeyFieldForTable));
}

QRXSelectionPtr CCQRXList::GetSelectionOfRowID() {
  return wholeListSelection(ListNaming::modelName(mPrimaryKeyFieldForTable));
}

// ------------------------------------------------------------ the grid's selection

void CCQRXList::inListbox_Change(CommonListBox& grid) {
  const bool free = !mLockChangeSelection && !mLockRedrawlistbox && mCountAfterDragReorder == 0;
  if (grid.RowCount() > 0 && free && mSelectedRowIDs && mSelectedOffsets) {
    const qint64 clicked = grid.gridModel().validRow(mLastRowClic) ? grid.RowTag(mLastRowClic).toLongLong() : -1;
    if (platform::keys().shiftDown()) {
      if (mSelectedRowIDs->Count() > 0) selectRange(mSelectedRowIDs->Current(0, false), clicked);
    } else if (platform::keys().commandDown()) {
      if (mSelectedRowIDs->MemberOf(clicked)) {
        mSelectedRowIDs->RemoveElement(clicked, false);
        removePosition(*mSelectedOffsets, inVScrollBar()->value() + mLastRowClic);
      }
    } else {
      mSelectedRowIDs->RemoveAllElements();
      mSelectedOffsets->RemoveAllElements();
    }
  }
  RefreshSelectedRowIDsAndOffsets();
  ActivateBtnPlusBtnMoins();
  owner().Change(*this);
  if (!mLockChangeSelection && !mLockRedrawlistbox && mCountAfterDragReorder > 0) --mCountAfterDragReorder;
}

// From the anchor down to the clicked row, in the list's order, across
// pages. The walk stops at the clicked row, so the query reads no further
// than its position.
void CCQRXList::selectRange(qint64 anchor, qint64 clicked) {
  mSelectedRowIDs->RemoveAllElements();
  mSelectedOffsets->RemoveAllElements();
  QString sql = rowIDSelectList() + QStringLiteral(" from ") + mTableName + SQLBuildJoinAndWhereClause() +
                SQLBuildSortClause(false);
  if (clicked >= 0) sql += QStringLiteral(" limit ") + QString::number(inVScrollBar()->value() + mLastRowClic + 1);
  const RecordSetPtr rows = mDatabase->SQLSelect(sql);
  if (rows == nullptr) {
    mDatabase->ShowLastError();
    return;
  }
  mRecordNames.nameRows(*rows, 1);
  bool inRange = false;
  bool done = false;
  qint64 position = 0;
  for (rows->MoveFirst(); !rows->IsEOF() && !done; rows->MoveNext(), ++position) {
    const qint64 id = rows->IdxField(1).IntegerValue();
    if (id == anchor) inRange = true;
    if (id == clicked) {
      inRange = false;
      done = true;
    }
    if (inRange || done) {
      mSelectedRowIDs->AddElement(id);
      mSelectedOffsets->AddElement(position);
    }
  }
  RedrawSelection();
}

void CCQRXList::RefreshSelectedRowIDsAndOffsets() {
  if (mLockChangeSelection || mLockRedrawlistbox || mCountAfterDragReorder != 0) return;
  if (!mSelectedRowIDs || !mSelectedOffsets) return;
  CommonListBox* grid = inListbox();
  const qint64 offset = inVScrollBar()->value();
  for (qint64 r = 0; r < grid->RowCount(); ++r) {
    if (!grid->Selected(r)) continue;
    mSelectedRowIDs->AddElement(grid->RowTag(r).toLongLong());
    mSelectedOffsets->AddElement(offset + r);
  }
}

void CCQRXList::RedrawSelection() {
  const bool locked = mLockChangeSelection;
  mLockChangeSelection = true;
  CommonListBox* grid = inListbox();
  QList<qint64> rows;
  if (mSelectedRowIDs != nullptr)
    for (qint64 r = 0; r < grid->RowCount(); ++r)
      if (mSelectedRowIDs->MemberOf(grid->RowTag(r).toLongLong())) rows.append(r);
  grid->setSelectedRows(rows);
  mLockChangeSelection = locked;
}

// Every record of the list becomes held, each with its position in the
// list. The grid's own select-all follows under the guard (GridEvents).
bool CCQRXList::inListbox_SelectAllRecords(CommonListBox&) {
  if (!mSelectedRowIDs || !mSelectedOffsets) return false;
  const std::vector<qint64> ids = GetActualListOfRowID();
  for (size_t position = 0; position < ids.size(); ++position) {
    if (mSelectedRowIDs->MemberOf(ids[position])) continue;
    mSelectedRowIDs->AddElement(ids[position]);
    mSelectedOffsets->AddElement(static_cast<qint64>(position));
  }
  RedrawSelection();
  return false;
}

void CCQRXList::DeselectAll() {
  {
    const bool locked = mLockChangeSelection;
    mLockChangeSelection = true;
    inListbox()->setListIndex(-1);
    mLockChangeSelection = locked;
  }
  if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  if (mSelectedOffsets) mSelectedOffsets->RemoveAllElements();
  RedrawSelection();
}

// ------------------------------------------------------------ restriction and moves

void CCQRXList::SetSelection(const std::vector<qint64>* rowIDs) {
  if (rowIDs == nullptr) throw platform::NilObjectError(QStringLiteral("CCQRXList.SetSelection: no ids"));
  if (rowIDs->empty()) return;
  const QString restriction = mRecordNames.condition(*rowIDs, mAliasTableName());
  tryListChange([this, &restriction] {
    mWhereRowIDClause = restriction;
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  });
}

// Unlike SetSelection, a condition over no row ("1=0") shows none.
void CCQRXList::RestrictRows(const QString& condition) {
  tryListChange([this, &condition] {
    mWhereRowIDClause = condition;
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
    if (mSelectedOffsets) mSelectedOffsets->RemoveAllElements();
  });
}

void CCQRXList::RestrictRowsToFather(const QString& condition, const RestrictedFather& father) {
  RestrictRows(condition);
  if (mWhereRowIDClause != condition) return;  // refused
  mRestrictedFatherField = father.field;
  mRestrictedFatherValue = father.value;
  mRestrictedFatherClause = condition;
}

std::optional<CCQRXList::RestrictedFather> CCQRXList::restrictedFather() const {
  if (mRestrictedFatherField.isEmpty() || mWhereRowIDClause.isEmpty() || mWhereRowIDClause != mRestrictedFatherClause)
    return std::nullopt;
  return RestrictedFather{mRestrictedFatherField, mRestrictedFatherValue};
}

// The row becomes the first row shown. Its position comes from one query
// that numbers the list's rows in the database and answers one row; a
// distinct list, whose numbering would count repeated rows, asks a lazily
// filled selection of the list instead.
void CCQRXList::MoveToRowID(qint64 rowID) {
  const QString id = mRecordNames.idLiteral(rowID);
  if (mDatabase == nullptr || id.isEmpty()) return;
  qint64 position = 0;
  if (mSelectDistinct) {
    const QRXSelectionPtr whole = GetActualSelection();
    whole->MoveToRowID(rowID);
    position = whole->Position();
  } else {
    const QString key = mRecordNames.idExpression(mAliasTableName());
    const QString numbered = QStringLiteral("select ") + key + QStringLiteral(" as rowid,row_number() over (") +
                             SQLBuildSortClause(false).trimmed() + QStringLiteral(") - 1 as position from ") +
                             mTableName + SQLBuildJoinAndWhereClause();
    const RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select position from (") + numbered +
                                                   QStringLiteral(") numbered where rowid=") + id);
    if (rows && rows->RecordCount() > 0) position = rows->IdxField(1).IntegerValue();
  }
  inVScrollBar()->setValue(static_cast<int>(std::min<qint64>(position, INT_MAX)));
}

// The son record's id of a row of an N-N list's link table; -1 otherwise.
qint64 CCQRXList::RowIDtoSonRowID(qint64 rowID) {
  if (!isLinkedNN() || mDatabase == nullptr) return -1;
  const QString table = QRXDatabaseModule::ExtractTable(mRealSonFieldName());
  const QString field = QRXDatabaseModule::ExtractField(!mSonRowtagDoubleClickTableAndField.isEmpty()
                                                            ? mSonRowtagDoubleClickTableAndField
                                                            : mRealSonRowtagTableAndField());
  const RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select ") + table + u'.' + field +
                                                 QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                                                 mDatabase->RecordNamesOf(table).condition(rowID, QString()));
  if (rows == nullptr || rows->RecordCount() != 1) return -1;
  return rows->IdxField(1).IntegerValue();
}
