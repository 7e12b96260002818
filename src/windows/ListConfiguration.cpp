// Applying a designed list configuration to a record list.
#include "windows/ListConfiguration.h"

#include "list/CCQRXList.h"

namespace qrxwindows {

// Only assigns members and asks for no redraw. Each property is copied by hand, so a field added
// to ListConfiguration has no effect on the list until it gets a line here. The configuration is
// not kept: changing it later leaves the list as it was.
void applyListConfiguration(CCQRXList& list, const ListConfiguration& c) {
  list.mTableName = c.mTableName;
  list.mColumnNames = c.mColumnNames;
  list.mColumnFields = c.mColumnFields;
  list.mColumnWidths = c.mColumnWidths;
  list.mColumnFormat = c.mColumnFormat;
  list.mColumnAlignment = c.mColumnAlignment;
  // Copied as given, not counted from the headings: a design with three headings that leaves the
  // count out passes 0.
  list.mColumnsCount = c.mColumnsCount;
  list.mWhereClause = c.mWhereClause;
  list.mPermanentWHereClause = c.mPermanentWHereClause;
  list.mSortClause = c.mSortClause;
  list.mJoinClause = c.mJoinClause;
  list.mFatherFieldName = c.mFatherFieldName;
  list.mSonFieldName = c.mSonFieldName;
  list.mSonRowtagTableAndField = c.mSonRowtagTableAndField;
  list.mEditableColumns = c.mEditableColumns;
  list.mCanFind = c.mCanFind;
  list.mCanDuplicate = c.mCanDuplicate;
  list.mCanAddRecord = c.mCanAddRecord;
  list.mCanDeleteRecord = c.mCanDeleteRecord;
  list.mCanEditRecord = c.mCanEditRecord;
  list.mCanDragRows = c.mCanDragRows;
  list.mCanBasculeVers = c.mCanBasculeVers;
  list.mCanMerge = c.mCanMerge;
  list.mCanFindDuplicates = c.mCanFindDuplicates;
  list.iShowPlusMinusButton = c.iShowPlusMinusButton;
  list.mDefautPageWindow = c.mDefautPageWindow;
  list.mHasRecentSearches = c.mHasRecentSearches;
  list.showContentOfCellInHelptag = c.showContentOfCellInHelptag;
  list.showContentOfHeaderInHelptag = c.showContentOfHeaderInHelptag;
  // What every designed list shares.
  list.mHasAlternateRowBackColor = true;
  // This and the fixed values around it have no counterpart in ListConfiguration, so they
  // overwrite whatever the list held; a window that needs another value must set it after this
  // call.
  list.mAlternateRowBackColor = kAlternateRowColor;
  list.mListDatabaseIndex = 1;
  list.mReturnKeyKeepColumn = true;
  list.mReturnKeyAction = 0;
  list.mEditionMode = CCQRXList::PageWindowFirst;
  list.mMoveRowsArrowsPlacement = CCQRXList::NoMoveColumn;
  list.mShowRowID = false;
  list.allowShowNULLs = false;
  list.mAllowLineColorChange = false;
  list.mCopySameFieldsWhenDropped = false;
  list.mSelectDistinct = false;
  // Cleared even when it was set before the call.
  list.mLockRedrawlistbox = false;
}

}  // namespace qrxwindows
