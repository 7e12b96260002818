// CCQRXList: what the list does when the database refuses its queries.
//
// A search, a sort or a row restriction changes the texts the list builds
// its queries from; the database only judges them when the list redraws.
// Were a refused change kept, every later redraw would send it again, and
// a window's activation redraws its list: the alert's own closing would
// bring the same alert back, for ever. So such a change is tried
// (tryListChange): its redraw runs with the database's alerts held back,
// and when a query of it is refused the list takes back what it showed
// before and only then shows the database's answer, once.
//
// A redraw that fails outside a tried change (a template of the program's
// own that the database rejects, a table renamed on the server) is shown,
// but a refusal for the same reason, by whichever statement, is not shown
// again until the list has read a page. A database out of reach (a server
// gone, a file another program holds) is told once by the database itself,
// and the list keeps the rows and counts it showed.
#include "list/CCQRXList.h"

#include "grid/CommonListBox.h"

#include <QScrollBar>
#include <QSignalBlocker>

// What a tried change may have to put back.
struct CCQRXList::ShownState {
  QString whereClause;
  QString whereParameters;
  bool whereClauseIsComposed = false;
  QString whereRowIDClause;
  QString sortClause;
  std::vector<qint64> selectedRowIDs;
  std::vector<qint64> selectedOffsets;
  qint64 actualRecordCount = 0;
  qint64 dbRecordCount = 0;
  int firstRow = 0;
};

namespace {

std::vector<qint64> idsOf(const QRXSelectionPtr& selection) {
  return selection ? selection->ToListOfIntegers() : std::vector<qint64>();
}

void putBack(const QRXSelectionPtr& selection, const std::vector<qint64>& ids) {
  if (selection == nullptr) return;
  selection->ToListOfIntegers() = ids;
  selection->ListChanged();
}

}  // namespace

bool CCQRXList::tryListChange(const std::function<void()>& change, bool recount) {
  if (mTryingChange || mDatabase == nullptr) {
    change();
    RedrawListbox(recount, false);
    return true;
  }
  const ShownState before = shownState();
  const QRXDatabasePtr database = mDatabase;
  std::optional<Refusal> refusal;
  {
    // Ends the trial however the change ends.
    struct Trial {
      explicit Trial(CCQRXList& list) : mList(list) { mList.mTryingChange = true; }
      ~Trial() {
        mList.mTryingChange = false;
        mList.mTriedChangeRefusal.reset();
      }
      CCQRXList& mList;
    };
    const QRXDatabase::SilentErrors quiet(*database);
    const Trial trial(*this);
    change();
    RedrawListbox(recount, false);
    refusal = mTriedChangeRefusal;
    // Put back while the alerts are still held: the former queries were
    // answered before, and if they are refused now the user hears of the
    // change's refusal only.
    if (refusal) restoreShownState(before);
  }
  if (!refusal) return true;
  database->ShowError(refusal->code, refusal->message);
  return false;
}

CCQRXList::ShownState CCQRXList::shownState() const {
  ShownState state;
  state.whereClause = mWhereClause;
  state.whereParameters = mWhereParameters;
  state.whereClauseIsComposed = mWhereClauseIsComposed;
  state.whereRowIDClause = mWhereRowIDClause;
  state.sortClause = mSortClause;
  state.selectedRowIDs = idsOf(mSelectedRowIDs);
  state.selectedOffsets = idsOf(mSelectedOffsets);
  state.actualRecordCount = mActualRecordCount;
  state.dbRecordCount = mDBRecordCount;
  state.firstRow = inVScrollBar()->value();
  return state;
}

// The counts are those the former queries gave, so only the page is read
// again, at the row it began with.
void CCQRXList::restoreShownState(const ShownState& state) {
  mWhereClause = state.whereClause;
  mWhereParameters = state.whereParameters;
  mWhereClauseIsComposed = state.whereClauseIsComposed;
  mWhereRowIDClause = state.whereRowIDClause;
  mSortClause = state.sortClause;
  putBack(mSelectedRowIDs, state.selectedRowIDs);
  putBack(mSelectedOffsets, state.selectedOffsets);
  mActualRecordCount = state.actualRecordCount;
  mDBRecordCount = state.dbRecordCount;
  pRecalcRecordsAtNextRedraw = false;
  RedrawScrollBars();
  {
    const QSignalBlocker still(inVScrollBar());
    inVScrollBar()->setValue(state.firstRow);
  }
  RedrawListbox(false, false);
}

void CCQRXList::noteRefusedQuery(const QString& /*statement*/) {
  const qint64 code = mDatabase->ShowLastError(true);
  const QString message = mDatabase->ErrorMessage();
  mRefusedByOutage = mDatabase->IsOutage(code);
  if (mTryingChange) {
    if (!mTriedChangeRefusal) mTriedChangeRefusal = Refusal{code, message};
    return;
  }
  // The answer alone tells the failure: the count and the page of one
  // redraw refused for one reason (a table renamed on the server) are one
  // failure, shown once.
  const QString seen = QString::number(code) + u'\n' + message;
  if (mShownRefusals.contains(seen)) return;
  mShownRefusals << seen;
  mDatabase->ShowError(code, message);
}
