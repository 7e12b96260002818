// CCQRXList: the list's Edit and File menu commands, bound by item name in
// its window's scope, and the enabling of those items.
//
// The window scope (MenuCommands::bindInWindow) brings the commands to the
// list wherever the focus is in its window, a quick-search field included;
// each handler then decides whether the command is its own: the Edit
// commands that change records ask isTheActualListbox, the File commands
// ask whether the grid has the focus, the others take every command. A
// handler that declines leaves the command to another list of the window,
// the window itself and the application.
//
// Window-scope bindings never enable their items: the pass has disabled
// every item and DoEnableMenuItems enables what the list offers. Its rows
// have three forms: "state =" sets the item either way, "enabled when" only
// enables, "only when" leaves the item alone unless its guard holds. The
// guards are those the commands ask where they run.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/ControlIndexes.h"
#include "appbase/MenuModel.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/QRXBasculerVersMenuItem.h"
#include "records/ModuleTexts.h"
#include "records/PageWindowFunctions.h"
#include "records/Rights.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

using namespace QRXDatabaseModule;

std::vector<CCQRXList::MenuHandler> CCQRXList::menuHandlers() {
  const auto handler = [this](bool (CCQRXList::*action)()) { return [this, action] { return (this->*action)(); }; };
  return {
      {QStringLiteral("EditionChercher"), handler(&CCQRXList::_EditionChercher_Action)},
      {QStringLiteral("EditionShowAllMenu"), handler(&CCQRXList::_EditionShowAllMenu_Action)},
      {QStringLiteral("EditionAddRecord"), handler(&CCQRXList::_EditionAddRecord_Action)},
      {QStringLiteral("EditionModifyRecord"), handler(&CCQRXList::_EditionModifyRecord_Action)},
      {QStringLiteral("EditionShowSelectedMenu"), handler(&CCQRXList::_EditionShowSelectedMenu_Action)},
      {QStringLiteral("EditionDeleteRecord"), handler(&CCQRXList::_EditionDeleteRecord_Action)},
      {QStringLiteral("EditionMergeRecords"), handler(&CCQRXList::_EditionMergeRecords_Action)},
      {QStringLiteral("EditionDuplicateRecords"), handler(&CCQRXList::_EditionDuplicateRecords_Action)},
      {QStringLiteral("EditionTrier"), handler(&CCQRXList::_EditionTrier_Action)},
      {QStringLiteral("FichierImporter"), handler(&CCQRXList::_FichierImporter_Action)},
      {QStringLiteral("FichierExporter"), handler(&CCQRXList::_FichierExporter_Action)},
      {QStringLiteral("EditSaveSet"), handler(&CCQRXList::_EditSaveSet_Action)},
      {QStringLiteral("EditLoadSet"), handler(&CCQRXList::_EditLoadSet_Action)},
      {QStringLiteral("EditUnionSet"), handler(&CCQRXList::_EditUnionSet_Action)},
      {QStringLiteral("EditIntersectSet"), handler(&CCQRXList::_EditIntersectSet_Action)},
      {QStringLiteral("EditDifferenceSet"), handler(&CCQRXList::_EditDifferenceSet_Action)},
      {QStringLiteral("EditFindDuplicates"), handler(&CCQRXList::_EditFindDuplicates_Action)},
      {QStringLiteral("FichierImprimer"), handler(&CCQRXList::_FichierImprimer_Action)},
      {QStringLiteral("EditReplace"), handler(&CCQRXList::_EditReplace_Action)},
      {QStringLiteral("EditPaste"), handler(&CCQRXList::_EditPaste_Action)},
      {QStringLiteral("EditInvertSelection"), handler(&CCQRXList::_EditInvertSelection_Action)},
      {QStringLiteral("EditSaveOneSet"), handler(&CCQRXList::_EditSaveOneSet_Action)},
      {QStringLiteral("EditLoadOneSet"), handler(&CCQRXList::_EditLoadOneSet_Action)},
      {QStringLiteral("EditViewOneSet"), handler(&CCQRXList::_EditViewOneSet_Action)},
      {QStringLiteral("EditUnionOneSet"), handler(&CCQRXList::_EditUnionOneSet_Action)},
      {QStringLiteral("EditIntersectOneSet"), handler(&CCQRXList::_EditIntersectOneSet_Action)},
      {QStringLiteral("EditDifferenceOneSet"), handler(&CCQRXList::_EditDifferenceOneSet_Action)},
  };
}

void CCQRXList::AddMenuHandlers() {
  for (MenuHandler& entry : menuHandlers()) MenuCommands::bindInWindow(this, entry.itemName, std::move(entry.handler));
  MenuCommands::addWindowEnabler(this, [this](MenuBar& bar) { DoEnableMenuItems(bar); });
}

bool CCQRXList::isTheActualListbox() const { return WksUITools::TabPanelIndex(this) == 0 || gridHoldsFocus(); }

bool CCQRXList::gridHoldsFocus() const {
  if (hasFocus) return true;
  const CommonListBox* grid = inListbox();
  const QWidget* focused = MenuCommands::focusedControl(window());
  return grid && focused && (focused == grid || grid->isAncestorOf(focused));
}

// ------------------------------------------------------------ handlers

bool CCQRXList::_EditionAddRecord_Action() {
  if (!isTheActualListbox()) return false;
  const QPointer<CCQRXList> self(this);
  // The window has the first word, as for the plus button.
  if (!owner().ClicPlusButton(*this) && self) DoAddRecord();
  return true;
}

// Unlike the minus button, no ClicMoinsButton first.
bool CCQRXList::_EditionDeleteRecord_Action() {
  if (!isTheActualListbox()) return false;
  DeleteSelectedRecords();
  return true;
}

bool CCQRXList::_EditionDuplicateRecords_Action() {
  if (!isTheActualListbox()) return false;
  DuplicateSelectedRecords();
  return true;
}

bool CCQRXList::_EditFindDuplicates_Action() {
  if (!isTheActualListbox()) return false;
  FindDuplicateRecords();
  return true;
}

bool CCQRXList::_FichierImporter_Action() {
  if (!gridHoldsFocus()) return false;
  DoFileImport();
  return true;
}

bool CCQRXList::_FichierExporter_Action() {
  if (!gridHoldsFocus()) return false;
  DoFileExport();
  return true;
}

bool CCQRXList::_FichierImprimer_Action() { return gridHoldsFocus() && DoFilePrint(); }

// ------------------------------------------------------------ enabling

bool CCQRXList::mayDeleteRecords() const {
  const QString table = tableToDeleteFrom();
  return mCanDeleteRecord && (table.isEmpty() || canDeleteRecordsIn(table));
}

namespace {

// Whether any module of the registry answers; every module is asked, as the
// application asks them.
template <typename Module, typename Ask>
bool anyModule(const std::function<std::vector<std::shared_ptr<Module>>()>& registry, Ask ask) {
  if (!registry) return false;
  bool answer = false;
  for (const auto& module : registry())
    if (module) answer = ask(*module) || answer;
  return answer;
}

}  // namespace

void CCQRXList::DoEnableMenuItems(MenuBar& bar) {
  const quint64 pass = MenuCommands::enablingPass();
  if (pass != 0) {
    if (pass == mEnabledInPass) return;
    mEnabledInPass = pass;
  }
  const auto item = [&bar](const char* name) { return bar.child(QLatin1String(name)); };
  const auto state = [&item](const char* name, bool enabled) {
    if (const MenuItem::Ptr found = item(name)) found->setEnabled(enabled);
  };
  const auto enableWhen = [&state](const char* name, bool condition) {
    if (condition) state(name, true);
  };

  if (const MenuItem::Ptr remove = item("EditionDeleteRecord")) remove->setText(kEditDelete());
  if (!gridHoldsFocus() && !hasAssociatedSearchField()) return;

  // The database's administrator test may read the users tables: once.
  std::optional<bool> administrator;
  const auto isAdministrator = [&] {
    if (!administrator) administrator = mDatabase != nullptr && mDatabase->IsCurrentUserAdmin();
    return *administrator;
  };

  const bool canFind = mCanFind && HasRecords();
  enableWhen("EditionChercher", canFind);
  enableWhen("EditReplace",
             canFind && ReadOnlyTables::isWritable(mDatabase.get(), modelTableName()) && isAdministrator());
  enableWhen("EditFindDuplicates", canFind && mCanFindDuplicates);
  state("EditionShowAllMenu", mActualRecordCount < mDBRecordCount && IsNotIncludedList());
  state("EditionShowSelectedMenu", HasSelection() && IsNotIncludedList());
  state("EditionTrier", mActualRecordCount > 1);
  state("EditSelectAll", HasDisplayedRecords());
  state("EditInvertSelection", HasRecords());
  enableWhen("EditPaste", gridHoldsFocus() && !inListbox()->isEditingCell() &&
                              !QGuiApplication::clipboard()->text().isEmpty() && pasteCell().has_value());

  if (mCanAddRecord && canAddRecordsIn(modelTableName())) {
    if (const MenuItem::Ptr add = item("EditionAddRecord")) {
      add->setEnabled(true);
      const platform::KeyState& keys = platform::keys();
      const bool chord = keys.optionDown() && keys.commandDown() && keys.controlDown();
      add->setText(chord && isAdministrator() ? kEditAddMultiple() : kEditAdd());
    }
  }
  state("EditionModifyRecord", HasSelection() && mCanEditRecord);
  if (mayDeleteRecords()) state("EditionDeleteRecord", HasSelection());
  if (mCanMerge && IsNotIncludedList() && mCanDeleteRecord && mDatabase != nullptr &&
      canDeleteRecordsIn(modelTableName()))
    state("EditionMergeRecords", HasSelection() ? CountSelection() > 0 : mActualRecordCount > 1);
  if (HasSelection() && canDuplicateRecordsIn(mRealTableName())) state("EditionDuplicateRecords", true);

  const QString table = mRealTableName();
  const PageWindowServices& services = pageWindowServices();
  enableWhen("FichierImporter",
             IsNotIncludedList() && ReadOnlyTables::isWritable(mDatabase.get(), table) &&
                 anyModule(services.importModules, [&table](auto& module) { return module.CanImportToTable(table); }));
  enableWhen("FichierExporter",
             anyModule(services.exportModules, [&table](auto& module) { return module.CanExportFromTable(table); }));
  state("FichierImprimer", true);

  const bool shown = HasDisplayedRecords();
  state("EditLoadSet", HasRecords());
  for (const char* name : {"EditSaveSet", "EditDifferenceSet", "EditUnionSet", "EditIntersectSet"}) state(name, shown);
  if (pCurrentSet == nullptr) pCurrentSet = std::make_shared<QRXSelection>(mRealTableName(), 1);
  const bool held = pCurrentSet->Count() > 0;
  state("EditLoadOneSet", held);
  state("EditSaveOneSet", shown);
  state("EditViewOneSet", held);
  for (const char* name : {"EditDifferenceOneSet", "EditUnionOneSet", "EditIntersectOneSet"})
    state(name, shown && held);

  if (mCanBasculeVers) fillSwitchToMenu(bar, isAdministrator());
}

// The names: the table's linked tables, then specificSwitchToTables as
// written (untrimmed, empty and repeated names kept), sorted; the list's
// own table is left out. Rebuilding the submenu restructures every window's
// menu bar, so an unchanged submenu of this list is left as it is.
void CCQRXList::fillSwitchToMenu(MenuBar& bar, bool administrator) {
  if (!mCanBasculeVers || mDatabase == nullptr) return;
  const MenuItem::Ptr menu = bar.child(QStringLiteral("EditMenuBasculerVers"));
  const std::shared_ptr<QRXTable> model = mDatabase->GetTable(modelTableName());
  if (!menu || !model) return;
  QStringList names = model->GetLinkedTablesNames();
  if (!specificSwitchToTables.isEmpty()) names.append(specificSwitchToTables.split(u','));
  std::sort(names.begin(), names.end());
  const QString own = modelTableName();
  // A table the user may not read is not offered: its list would show what
  // the rights hide (administrators read every table, as QRXFieldReader says).
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&own, administrator](const QString& name) {
                               return name.compare(own, Qt::CaseInsensitive) == 0 ||
                                      (!administrator &&
                                       !QRXDatabaseModule::QRXcanUserReadTableField(name, QStringLiteral("*")));
                             }),
              names.end());

  bool same = menu->count() == names.size();
  for (int i = 0; same && i < menu->count(); ++i) {
    const auto* entry = dynamic_cast<const QRXBasculerVersMenuItem*>(menu->item(i).get());
    same = entry != nullptr && entry->sourceList() == this && entry->text() == names.at(i);
  }
  if (!same) {
    for (int i = menu->count(); i-- > 0;) menu->remove(i);
    for (const QString& name : names) menu->append(std::make_shared<QRXBasculerVersMenuItem>(name, this));
  }
  if (names.isEmpty()) return;
  menu->setEnabled(true);
  for (int i = 0; i < menu->count(); ++i) menu->item(i)->setEnabled(true);
}
