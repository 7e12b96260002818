// CCQRXList: what the current user may read through the list. The reading
// (ListReading) is made when the list prepares its columns and kept while
// the texts it was made from stand; the list's queries select the columns
// it gives, and a heading the user may not read does not sort.
#include "list/CCQRXList.h"

#include "grid/CommonListBox.h"
#include "list/ListReading.h"

const ListReading& CCQRXList::columnReading() const {
  const ListReading::Texts texts{mTableName, mJoinClause, mColumnFields};
  if (mColumnReading == nullptr || !mColumnReading->preparedFor(mDatabase.get(), texts))
    mColumnReading = ListReading::prepare(mDatabase, texts);
  return *mColumnReading;
}

// 14b. Each column's read right, decided once; a column the user may not
// read offers no sort by its heading.
void CCQRXList::prepareColumnReading() {
  mColumnReading.reset();
  const ListReading& reading = columnReading();
  if (reading.readsEverything()) return;
  CommonListBox* grid = inListbox();
  for (qint64 c = 0; c < grid->ColumnCount(); ++c)
    if (!reading.columnReadable(c)) grid->setHeaderType(c, GridCodes::HeaderNotSortable);
}
