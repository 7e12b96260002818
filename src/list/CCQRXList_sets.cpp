// CCQRXList: sets of records. The current set is one in-memory selection
// per list; .set files hold a table name and ids. Loading a set, or
// combining the records shown with one, restricts the list to the result
// (its search stays in force).
//
// Every set the list builds carries the real table name, also the current
// set saved from an aliased list, so that the set operations and View
// Current compare and look up a table the schema knows.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"

QRXSelectionPtr CCQRXList::workingSet() const { return std::make_shared<QRXSelection>(mRealTableName(), 1); }

QRXSelectionPtr CCQRXList::currentRecordsSet() {
  QRXSelectionPtr records = workingSet();
  records->AddElements(GetActualListOfRowID());
  return records;
}

bool CCQRXList::currentSetIsEmpty() const { return pCurrentSet == nullptr || pCurrentSet->Count() == 0; }

void CCQRXList::restrictTo(QRXSelection& ids) {
  ids.ToString(true);  // every id fetched
  tryListChange([this, &ids] {
    mWhereRowIDClause = RowIDRestriction(ids.ToListOfIntegers());
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  });
}

bool CCQRXList::combineWith(QRXSelection& other, SetOperation operation) {
  const QRXSelectionPtr records = currentRecordsSet();
  bool combined = false;
  switch (operation) {
    case SetOperation::Union: combined = records->UnionWith(other); break;
    case SetOperation::Intersect: combined = records->IntersectWith(other); break;
    case SetOperation::Difference: combined = records->DifferenceWith(other); break;
  }
  if (combined) restrictTo(*records);
  return true;
}

// ------------------------------------------------------------ files

bool CCQRXList::_EditSaveSet_Action() {
  if (CountSelection() > 0 && mSelectedRowIDs) {
    mSelectedRowIDs->SaveToFolderItem();
  } else {
    currentRecordsSet()->SaveToFolderItem();
  }
  return true;
}

bool CCQRXList::_EditLoadSet_Action() {
  const QRXSelectionPtr loaded = workingSet();
  const QPointer<CCQRXList> self(this);  // the file dialog is modal
  const QString path = platform::dialogs().openFile(platform::FileRequest{});
  if (!self || path.isEmpty()) return true;
  if (!loaded->LoadFromFolderItem(path) || !self) return true;
  restrictTo(*loaded);
  return true;
}

bool CCQRXList::combineWithFile(SetOperation operation) {
  const QRXSelectionPtr loaded = workingSet();
  const QPointer<CCQRXList> self(this);
  const QString path = platform::dialogs().openFile(platform::FileRequest{});
  if (!self || path.isEmpty()) return true;
  if (!loaded->LoadFromFolderItem(path) || !self) return true;
  return combineWith(*loaded, operation);
}

bool CCQRXList::_EditUnionSet_Action() { return combineWithFile(SetOperation::Union); }
bool CCQRXList::_EditIntersectSet_Action() { return combineWithFile(SetOperation::Intersect); }
bool CCQRXList::_EditDifferenceSet_Action() { return combineWithFile(SetOperation::Difference); }

// ------------------------------------------------------------ the current set

bool CCQRXList::_EditSaveOneSet_Action() {
  const QRXSelectionPtr usable = GetUsableSelection();
  pCurrentSet = std::make_shared<QRXSelection>(mRealTableName(), usable->Clone()->ToListOfIntegers(), 1);
  return true;
}

bool CCQRXList::_EditLoadOneSet_Action() {
  if (currentSetIsEmpty()) {
    Utilitaires::Alerte(kNothingHasBeenStoredInTheCurrentSet(), QString(), false);
    return true;
  }
  restrictTo(*pCurrentSet->Clone());
  return true;
}

bool CCQRXList::_EditViewOneSet_Action() {
  if (currentSetIsEmpty()) {
    Utilitaires::Alerte(kNothingHasBeenStoredInTheCurrentSet(), QString(), false);
    return true;
  }
  const auto& factory = QRXDatabaseModule::pageWindowServices().newListWindow;
  if (!factory) return true;
  const QRXSelectionPtr set = pCurrentSet->Clone();
  QWidget* listWindow = factory(1, set->GetTable(), false);
  if (listWindow == nullptr) return true;
  if (CCQRXList* other = listWindow->findChild<CCQRXList*>()) other->SetSelection(set->ToListOfIntegers());
  return true;
}

bool CCQRXList::combineWithCurrentSet(SetOperation operation) {
  if (operation == SetOperation::Union && currentSetIsEmpty()) return true;
  const QRXSelectionPtr copy = pCurrentSet ? pCurrentSet->Clone() : workingSet();
  return combineWith(*copy, operation);
}

bool CCQRXList::_EditUnionOneSet_Action() { return combineWithCurrentSet(SetOperation::Union); }
bool CCQRXList::_EditIntersectOneSet_Action() { return combineWithCurrentSet(SetOperation::Intersect); }
bool CCQRXList::_EditDifferenceOneSet_Action() { return combineWithCurrentSet(SetOperation::Difference); }
