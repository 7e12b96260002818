// MenuBar1: the demonstration's menu bar, File and Edit, built from a data
// table of items (parent, name, class, caption, shortcut). Handlers reach
// the items by name (MenuCommands), so the names are the interface shared
// with the application, the windows and the controls; the bar itself has
// no behaviour.
//
// The platform's application-menu item kinds keep their classes
// (AppleMenuItem, ApplicationMenuItem, PrefsMenuItem, QuitMenuItem) so that
// code looking an item up by class finds it; Linux has no application
// menu, so those items stay in the File menu in the designed order.
#pragma once

#include "appbase/MenuModel.h"

#include <QString>
#include <memory>
#include <vector>

class AppleMenuItem : public MenuItem {
public:
  using MenuItem::MenuItem;
  MenuItem::Ptr clone() const override;
};

class ApplicationMenuItem : public MenuItem {
public:
  using MenuItem::MenuItem;
  MenuItem::Ptr clone() const override;
};

class PrefsMenuItem : public MenuItem {
public:
  using MenuItem::MenuItem;
  MenuItem::Ptr clone() const override;
};

class QuitMenuItem : public MenuItem {
public:
  using MenuItem::MenuItem;
  MenuItem::Ptr clone() const override;
};

namespace musicstore {

// One row of the bar's table. A caption with a context and a key is a
// localisable constant ("Utilitaires.kFileMenu") whose English text is
// caption; without a key it is a literal. "-" makes a separator.
struct MenuEntry {
  const char* parent;  // "" for a top-level menu
  const char* name;
  const char* itemClass;
  const char* captionContext;
  const char* captionKey;
  const char* caption;
  const char* shortcut;
};

// The items in creation order: the File menu and its items, then the Edit
// menu, its items and the Sets submenu's.
const std::vector<MenuEntry>& menuBar1Entries();

}  // namespace musicstore

class MenuBar1 : public MenuBar {
public:
  // The one bar of the program, built at the first call.
  static std::shared_ptr<MenuBar1> instance();
  // A new bar built from the table (instance() builds its one this way).
  static std::shared_ptr<MenuBar1> build();

  // The item of that name in the application's current menu bar, typed as
  // its class: none when absent, IllegalCastException when of another class.
  template <class T = MenuItem>
  static std::shared_ptr<T> Item(const QString& name) {
    const MenuBar::Ptr bar = MenuBar::application();
    const MenuItem::Ptr item = bar ? bar->child(name) : nullptr;
    if (!item) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(item);
    if (!typed) throwWrongClass(name);
    return typed;
  }

  static MenuItem::Ptr FileMenu() { return Item(QStringLiteral("FileMenu")); }
  static MenuItem::Ptr EditMenu() { return Item(QStringLiteral("EditMenu")); }
  static std::shared_ptr<AppleMenuItem> AppleVersion() { return Item<AppleMenuItem>(QStringLiteral("AppleVersion")); }
  static std::shared_ptr<PrefsMenuItem> ApplePreferences() {
    return Item<PrefsMenuItem>(QStringLiteral("ApplePreferences"));
  }
  static std::shared_ptr<ApplicationMenuItem> FichierShowWindowVersions() {
    return Item<ApplicationMenuItem>(QStringLiteral("FichierShowWindowVersions"));
  }
  static MenuItem::Ptr FichierMiseEnPage() { return Item(QStringLiteral("FichierMiseEnPage")); }
  static MenuItem::Ptr FichierImprimer() { return Item(QStringLiteral("FichierImprimer")); }
  static MenuItem::Ptr FichierExporter() { return Item(QStringLiteral("FichierExporter")); }
  static MenuItem::Ptr FichierImporter() { return Item(QStringLiteral("FichierImporter")); }

private:
  MenuBar1() = default;
  void Untitled0();  // the File menu
  void Untitled1();  // the Edit menu
  void buildMenu(const char* topMenu);
  [[noreturn]] static void throwWrongClass(const QString& name);
};
