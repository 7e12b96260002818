// The configuration of a designed record list: every property a window's
// layout table sets on a CCQRXList (a CCQRXList record of DesignLayout
// points at one), with the defaults designed lists share (alternate rows in
// the grid's pale cyan, database 1, adding, deleting, editing, dragging and
// switching allowed, recent searches kept). A design states only what
// differs. The clauses are the program's own SQL, trusted as CCQRXList.h
// says.
#pragma once

#include "grid/GridTypes.h"

#include <QString>

class CCQRXList;

namespace qrxwindows {

struct ListConfiguration {
  QString mTableName;
  QString mColumnNames;  // headings joined by Tab
  QString mColumnFields;
  QString mColumnWidths;
  QString mColumnFormat;
  QString mColumnAlignment;
  qint64 mColumnsCount = 0;
  QString mWhereClause;
  QString mPermanentWHereClause;
  QString mSortClause;
  QString mJoinClause;
  QString mFatherFieldName;
  QString mSonFieldName;
  QString mSonRowtagTableAndField;
  QString mEditableColumns;
  bool mCanFind = true;
  bool mCanDuplicate = false;
  bool mCanAddRecord = true;
  bool mCanDeleteRecord = true;
  bool mCanEditRecord = true;
  bool mCanDragRows = true;
  bool mCanBasculeVers = true;
  bool mCanMerge = false;
  bool mCanFindDuplicates = false;
  bool iShowPlusMinusButton = false;
  bool mDefautPageWindow = false;
  bool mHasRecentSearches = true;
  bool showContentOfCellInHelptag = true;
  bool showContentOfHeaderInHelptag = false;
};

// Sets every configured property of the list (before it opens).
void applyListConfiguration(CCQRXList& list, const ListConfiguration& configuration);

}  // namespace qrxwindows
