// The configuration of a designed record list: every property a layout
// sets on a CCQRXList, with the defaults the demonstration's designs share
// (alternate rows in the grid's pale cyan, database 1, adding, deleting,
// editing, dragging and switching allowed, recent searches kept). A design
// states only what differs.
#pragma once

#include "grid/GridTypes.h"

#include <QString>

class CCQRXList;

namespace musicstore {

struct ListConfiguration {
  QString mTableName;
  QString mColumnNames;  // headings joined by Tab
  QString mColumnFields;
  QString mColumnWidths;
  QString mColumnFormat;
  QString mColumnAlignment;
  qint64 mColumnsCount = 0;
  QString mWhereClause;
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

}  // namespace musicstore
