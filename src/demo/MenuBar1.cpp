// The demonstration's menu bar as a table, and its build.
#include "demo/MenuBar1.h"

#include "appbase/Exceptions.h"
#include "platform/Localization.h"

namespace {

// Describes the menu bar as a table of rows and turns it into menu items. buildMenu walks the
// table once for each top-level menu: newItem picks the item's class, captionOf its text, and the
// item is then hung under the parent its row names. Since parents are looked up among items
// already added, a row must come after its parent's row. instance() keeps one shared bar, while
// build() makes a new one at each call. The clone helper here lets the special item classes be
// copied without losing their class.
template <class T>
MenuItem::Ptr cloneAs(const MenuItem& from) {
  auto copy = std::make_shared<T>();
  // copyPropertiesTo is protected: clone through a plain copy, then move
  // its properties and children over.
  MenuItem::Ptr plain = from.MenuItem::clone();
  // The plain copy above comes from a call qualified with MenuItem::, which bypasses virtual
  // dispatch. An unqualified clone() would come back to this function and recurse without end.
  copy->setName(plain->name());
  copy->setText(plain->text());
  copy->setShortcut(plain->shortcut());
  copy->setEnabled(plain->isEnabled());
  copy->setVisible(plain->isVisible());
  copy->setChecked(plain->isChecked());
  copy->setAutoEnable(plain->autoEnable());
  copy->setTag(plain->tag());
  // Takes the first child each time, because removing it moves the next one to index 0; a rising
  // index would skip every second child. The local pointer keeps the child alive between leaving
  // one parent and joining the other.
  while (plain->count() > 0) {
    MenuItem::Ptr child = plain->item(0);
    plain->remove(0);
    copy->append(child);
  }
  return copy;
}

}  // namespace

// Each special class names itself as the type to create. Without its own override, a copy would
// come out as a plain MenuItem.
MenuItem::Ptr AppleMenuItem::clone() const { return cloneAs<AppleMenuItem>(*this); }
MenuItem::Ptr ApplicationMenuItem::clone() const { return cloneAs<ApplicationMenuItem>(*this); }
MenuItem::Ptr PrefsMenuItem::clone() const { return cloneAs<PrefsMenuItem>(*this); }
MenuItem::Ptr QuitMenuItem::clone() const { return cloneAs<QuitMenuItem>(*this); }

namespace musicstore {

// A row with an empty parent opens a top-level menu, and the rows up to the next such row belong
// to it, including those of submenus. The rows of EditionSets therefore have to stay after the
// EditMenu row and after the EditionSets row itself. The order of the rows is also the order on
// screen within each menu.
const std::vector<MenuEntry>& menuBar1Entries() {
  static const std::vector<MenuEntry> entries = {
      // ---- File
      {"", "FileMenu", "MenuItem", "Utilitaires", "kFileMenu", "File", ""},
      {"FileMenu", "FichierOpen", "MenuItem", "Utilitaires", "kOpenMenu", "Open…", "Cmd+Shift+O"},
      {"FileMenu", "FichierClose", "MenuItem", "Utilitaires", "kCloseMenu", "Close", "Cmd+W"},
      {"FileMenu", "UntitledSeparator2", "MenuItem", "", "", "-", ""},
      {"FileMenu", "FichierImporter", "MenuItem", "QRXDatabaseModule", "kFichierImport", "Import…", "Cmd+I"},
      {"FileMenu", "FichierExporter", "MenuItem", "QRXDatabaseModule", "kFichierExport", "Export…", "Cmd+E"},
      {"FileMenu", "UntitledSeparator6", "MenuItem", "", "", "-", ""},
      {"FileMenu", "FichierMiseEnPage", "MenuItem", "SimpleApplication", "kFichierMiseEnPage", "Page Setup…", ""},
      {"FileMenu", "FichierImprimer", "MenuItem", "SimpleApplication", "kFichierImprimer", "Print…", "Cmd+P"},
      {"FileMenu", "UntitledSeparator", "MenuItem", "", "", "-", ""},
      {"FileMenu", "FileQuit", "QuitMenuItem", "SimpleApplication", "kFileQuit", "Quit", "Cmd+Q"},
      {"FileMenu", "AppleVersion", "AppleMenuItem", "", "", "Version", ""},
      {"FileMenu", "FichierShowWindowVersions", "ApplicationMenuItem", "QRXApplication", "kShowWindowVersions",
       "Versions History…", ""},
      {"FileMenu", "UntitledSeparator4", "AppleMenuItem", "", "", "-", ""},
      {"FileMenu", "ShowBrenlowStructure", "ApplicationMenuItem", "", "", "Brenlow Structure", ""},
      {"FileMenu", "UntitledSeparator7", "ApplicationMenuItem", "", "", "-", ""},
      {"FileMenu", "ApplePreferences", "PrefsMenuItem", "SimpleApplication", "kPreferencesMenuTitle", "Preferences…",
       "Cmd+,"},
      // ---- Edit
      {"", "EditMenu", "MenuItem", "Utilitaires", "kEditMenu", "Edit", ""},
      {"EditMenu", "EditUndo", "MenuItem", "SimpleApplication", "kEditUndo", "Undo", "Cmd+Z"},
      {"EditMenu", "UntitledMenu1", "MenuItem", "", "", "-", ""},
      {"EditMenu", "EditCut", "MenuItem", "SimpleApplication", "kEditCut", "Cut", "Cmd+X"},
      {"EditMenu", "EditCopy", "MenuItem", "SimpleApplication", "kEditCopy", "Copy", "Cmd+C"},
      {"EditMenu", "EditPaste", "MenuItem", "SimpleApplication", "kEditPaste", "Paste", "Cmd+V"},
      {"EditMenu", "EditClear", "MenuItem", "SimpleApplication", "kEditClear", "Clear", ""},
      {"EditMenu", "UntitledMenu0", "MenuItem", "", "", "-", ""},
      {"EditMenu", "EditSelectAll", "MenuItem", "SimpleApplication", "kEditSelectAll", "Select All", "Cmd+A"},
      {"EditMenu", "EditionShowAllMenu", "MenuItem", "Utilitaires", "kShowAllMenu", "Show All", "Cmd++"},
      {"EditMenu", "EditionShowSelectedMenu", "MenuItem", "Utilitaires", "kShowSelectedMenu", "Show Selected", "Cmd+-"},
      {"EditMenu", "EditInvertSelection", "MenuItem", "Utilitaires", "kInvertSelection", "Invert Selection", "Cmd+/"},
      {"EditMenu", "UntitledSeparator0", "MenuItem", "", "", "-", ""},
      {"EditMenu", "EditionChercher", "MenuItem", "Utilitaires", "kFindMenu", "Find…", "Cmd+F"},
      {"EditMenu", "EditReplace", "MenuItem", "Utilitaires", "kReplaceMenu", "Replace…", "Cmd+Shift+R"},
      {"EditMenu", "EditFindDuplicates", "MenuItem", "QRXDatabaseModule", "kEditFindDuplicates", "Find Duplicates…",
       ""},
      {"EditMenu", "EditionTrier", "MenuItem", "Utilitaires", "kSortMenu", "Sort…", "Cmd+T"},
      {"EditMenu", "EditionSets", "MenuItem", "QRXDatabaseModule", "kEditSets", "Sets", ""},
      {"EditMenu", "EditMenuBasculerVers", "MenuItem", "QRXDatabaseModule", "kEditSwitchTo", "Switch to Table", ""},
      {"EditMenu", "UntitledSeparator1", "MenuItem", "", "", "-", ""},
      {"EditMenu", "EditionAddRecord", "MenuItem", "QRXDatabaseModule", "kEditAdd", "Add Record…", "Cmd+N"},
      {"EditMenu", "EditionModifyRecord", "MenuItem", "QRXDatabaseModule", "kEditModify", "Modify Record…", "Cmd+M"},
      {"EditMenu", "EditionDeleteRecord", "MenuItem", "QRXDatabaseModule", "kEditDelete", "Delete Record…",
       "Cmd+backspace"},
      {"EditMenu", "UntitledSeparator5", "MenuItem", "", "", "-", ""},
      {"EditMenu", "EditionMergeRecords", "MenuItem", "QRXDatabaseModule", "kEditMerge", "Merge Records…",
       "Cmd+Option+F"},
      {"EditMenu", "EditionDuplicateRecords", "MenuItem", "QRXDatabaseModule", "kEditDuplicateRecords",
       "Duplicate Records…", "Cmd+D"},
      // ---- Edit > Sets
      {"EditionSets", "EditLoadOneSet", "MenuItem", "QRXDatabaseModule", "kEditLoadOneSet", "Load", "Cmd+O"},
      {"EditionSets", "EditSaveOneSet", "MenuItem", "QRXDatabaseModule", "kEditSaveOneSet", "Save", "Cmd+S"},
      {"EditionSets", "EditViewOneSet", "MenuItem", "QRXDatabaseModule", "kEditViewOneSet", "View Current", ""},
      {"EditionSets", "EditUnionOneSet", "MenuItem", "QRXDatabaseModule", "kEditUnionOneSet", "Union", ""},
      {"EditionSets", "EditIntersectOneSet", "MenuItem", "QRXDatabaseModule", "kEditIntersectOneSet", "Intersect", ""},
      {"EditionSets", "EditDifferenceOneSet", "MenuItem", "QRXDatabaseModule", "kEditDifferenceOneSet", "Difference",
       ""},
      {"EditionSets", "UntitledSeparator70", "MenuItem", "", "", "-", ""},
      {"EditionSets", "EditLoadSet", "MenuItem", "QRXDatabaseModule", "kEditLoadSet", "Load Set…", "Cmd+Option+O"},
      {"EditionSets", "EditSaveSet", "MenuItem", "QRXDatabaseModule", "kEditSaveSet", "Save Set As…", "Cmd+Option+S"},
      {"EditionSets", "EditUnionSet", "MenuItem", "QRXDatabaseModule", "kEditUnionSet", "Union with Set…", ""},
      {"EditionSets", "EditIntersectSet", "MenuItem", "QRXDatabaseModule", "kEditIntersectSet", "Intersect with Set…",
       ""},
      {"EditionSets", "EditDifferenceSet", "MenuItem", "QRXDatabaseModule", "kEditDifferenceSet",
       "Difference with Set…", ""},
  };
  return entries;
}

}  // namespace musicstore

namespace {

MenuItem::Ptr newItem(const musicstore::MenuEntry& entry) {
  const QLatin1String kind(entry.itemClass);
  if (kind == QLatin1String("AppleMenuItem")) return std::make_shared<AppleMenuItem>();
  if (kind == QLatin1String("ApplicationMenuItem")) return std::make_shared<ApplicationMenuItem>();
  if (kind == QLatin1String("PrefsMenuItem")) return std::make_shared<PrefsMenuItem>();
  if (kind == QLatin1String("QuitMenuItem")) return std::make_shared<QuitMenuItem>();
  // Any class name not matched above ends here, so a misspelt one in the table gives a plain item
  // and no error.
  return std::make_shared<MenuItem>();
}

QString captionOf(const musicstore::MenuEntry& entry) {
  const QString english = QString::fromUtf8(entry.caption);
  // Rows without a key, such as the separators and "Version", keep the table's text in every
  // language. The others hand that text to the lookup along with the context and key.
  if (*entry.captionKey == '\0') return english;
  return platform::localized(entry.captionContext, entry.captionKey, entry.caption);
}

}  // namespace

std::shared_ptr<MenuBar1> MenuBar1::instance() {
  static std::shared_ptr<MenuBar1> bar;
  // The pointer is set only after build() returns. If building throws, it stays null and the next
  // call tries again.
  if (!bar) bar = build();
  return bar;
}

std::shared_ptr<MenuBar1> MenuBar1::build() {
  std::shared_ptr<MenuBar1> bar(new MenuBar1);
  // File is built before Edit because each top-level item is appended to the bar, which makes the
  // order of these calls the order of the menus.
  bar->Untitled0();
  bar->Untitled1();
  return bar;
}

void MenuBar1::Untitled0() { buildMenu("FileMenu"); }
void MenuBar1::Untitled1() { buildMenu("EditMenu"); }

// Builds one top-level menu and everything below it, in table order; a
// parent is found by name in the bar built so far.
void MenuBar1::buildMenu(const char* topMenu) {
  bool inMenu = false;
  for (const musicstore::MenuEntry& entry : musicstore::menuBar1Entries()) {
    // Only top-level rows change the flag; the others inherit it. For "EditMenu", the FileMenu row
    // sets it to false and its items are skipped, then the EditMenu row sets it to true, and it
    // stays true through the EditionSets rows to the end.
    if (*entry.parent == '\0') inMenu = qstrcmp(entry.name, topMenu) == 0;
    if (!inMenu) continue;
    MenuItem::Ptr item = newItem(entry);
    item->setName(QLatin1String(entry.name));
    item->setAutoEnable(true);
    item->setText(captionOf(entry));
    item->setVisible(true);
    // An empty shortcut in the table means none, so the setter is not called for it.
    if (!item->isSeparator() && *entry.shortcut != '\0') item->setShortcut(QLatin1String(entry.shortcut));
    if (*entry.parent == '\0') {
      append(item);
      continue;
    }
    // The parent may itself be a nested item: EditLoadOneSet names EditionSets, which this same
    // pass has already put under EditMenu. A parent that is misspelt or placed later in the table
    // is not found, and the exception stops the whole build.
    MenuItem::Ptr parent = child(QLatin1String(entry.parent));
    if (!parent)
      throw NilObjectException(QStringLiteral("NilObjectException"),
                               QStringLiteral("menu bar: no parent ") + QLatin1String(entry.parent));
    parent->append(item);
  }
}

void MenuBar1::throwWrongClass(const QString& name) {
  // Control does not return to the caller; the item's name goes into the message so that the
  // mismatched entry can be found.
  throw IllegalCastException(QStringLiteral("IllegalCastException"),
                             QStringLiteral("menu item of another class: ") + name);
}
