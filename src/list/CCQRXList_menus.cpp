// CCQRXList: the list's menu commands, bound by item name, and the enabling
// of those items while the list has the focus or a quick-search field.
//
// Menu dispatch reaches the handlers of the focused list through its
// parent chain, so the handlers test no focus themselves. A bound handler
// enables its item on every enabling pass; the rules here therefore set
// each item's state both ways.
#include "list/CCQRXList.h"

#include "appbase/MenuModel.h"

std::vector<CCQRXList::MenuHandler> CCQRXList::menuHandlers() {
  const auto handler = [this](bool (CCQRXList::*action)()) { return [this, action] { return (this->*action)(); }; };
  return {
      {QStringLiteral("EditionTrier"), handler(&CCQRXList::_EditionTrier_Action)},
      {QStringLiteral("EditionModifyRecord"), handler(&CCQRXList::_EditionModifyRecord_Action)},
      {QStringLiteral("EditionChercher"), handler(&CCQRXList::_EditionChercher_Action)},
      {QStringLiteral("EditionShowAllMenu"), handler(&CCQRXList::_EditionShowAllMenu_Action)},
      {QStringLiteral("EditionShowSelectedMenu"), handler(&CCQRXList::_EditionShowSelectedMenu_Action)},
      {QStringLiteral("EditInvertSelection"), handler(&CCQRXList::_EditInvertSelection_Action)},
      {QStringLiteral("EditReplace"), handler(&CCQRXList::_EditReplace_Action)},
      {QStringLiteral("EditLoadOneSet"), handler(&CCQRXList::_EditLoadOneSet_Action)},
      {QStringLiteral("EditSaveOneSet"), handler(&CCQRXList::_EditSaveOneSet_Action)},
      {QStringLiteral("EditViewOneSet"), handler(&CCQRXList::_EditViewOneSet_Action)},
      {QStringLiteral("EditUnionOneSet"), handler(&CCQRXList::_EditUnionOneSet_Action)},
      {QStringLiteral("EditIntersectOneSet"), handler(&CCQRXList::_EditIntersectOneSet_Action)},
      {QStringLiteral("EditDifferenceOneSet"), handler(&CCQRXList::_EditDifferenceOneSet_Action)},
      {QStringLiteral("EditLoadSet"), handler(&CCQRXList::_EditLoadSet_Action)},
      {QStringLiteral("EditSaveSet"), handler(&CCQRXList::_EditSaveSet_Action)},
      {QStringLiteral("EditUnionSet"), handler(&CCQRXList::_EditUnionSet_Action)},
      {QStringLiteral("EditIntersectSet"), handler(&CCQRXList::_EditIntersectSet_Action)},
      {QStringLiteral("EditDifferenceSet"), handler(&CCQRXList::_EditDifferenceSet_Action)},
  };
}

void CCQRXList::AddMenuHandlers() {
  for (MenuHandler& entry : menuHandlers()) MenuCommands::bind(this, entry.itemName, std::move(entry.handler));
  MenuCommands::addEnabler(this, [this](MenuBar& bar) { DoEnableMenuItems(bar); });
}

void CCQRXList::DoEnableMenuItems(MenuBar& bar) {
  if (!hasFocus && !hasAssociatedSearchField()) return;
  const auto state = [&bar](const char* name, bool enabled) {
    if (const MenuItem::Ptr item = bar.child(QString::fromLatin1(name))) item->setEnabled(enabled);
  };
  const bool canFind = mCanFind && HasRecords();
  state("EditionChercher", canFind);
  state("EditReplace", canFind && mDatabase && mDatabase->IsCurrentUserAdmin());
  state("EditionShowAllMenu", mActualRecordCount < mDBRecordCount && IsNotIncludedList());
  state("EditionShowSelectedMenu", HasSelection() && IsNotIncludedList());
  state("EditionTrier", mActualRecordCount > 1);
  state("EditInvertSelection", HasRecords());
  state("EditionModifyRecord", HasSelection() && mCanEditRecord);

  if (pCurrentSet == nullptr) pCurrentSet = std::make_shared<QRXSelection>(mRealTableName(), 1);
  const bool shown = HasDisplayedRecords();
  const bool held = pCurrentSet->Count() > 0;
  state("EditLoadSet", HasRecords());
  for (const char* name : {"EditSaveSet", "EditDifferenceSet", "EditUnionSet", "EditIntersectSet"}) state(name, shown);
  state("EditLoadOneSet", held);
  state("EditSaveOneSet", shown);
  state("EditViewOneSet", held);
  for (const char* name : {"EditDifferenceOneSet", "EditUnionOneSet", "EditIntersectOneSet"})
    state(name, shown && held);
}
