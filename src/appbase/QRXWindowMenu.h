// The items of the Window menu (and the menu itself). An item's tag says
// what it does: a window (bring it to the front), "mini" (minimise the
// front window), "zoom" (maximise it) or "showhidetoolbar" (show or hide
// its toolbar and remember the choice). The item enables itself in the
// enabling pass and always handles its own command.
#pragma once

#include "appbase/MenuModel.h"

#include <functional>

class QWidget;

class QRXWindowMenu : public MenuItem {
public:
  QRXWindowMenu() = default;
  explicit QRXWindowMenu(const QString& text, const QVariant& tag = QVariant()) : MenuItem(text, tag) {}

  bool action() override;
  void enableMenu() override;
  MenuItem::Ptr clone() const override;

  // Where a window keeps its toolbar; by default its first QToolBar. The
  // record windows may point this at their own navigation bar.
  using ToolbarLocator = std::function<QWidget*(QWidget* window)>;
  static void setToolbarLocator(ToolbarLocator locator);
  static QWidget* toolbarOf(QWidget* window);

  // The name under which a window's toolbar choice is remembered
  // ("ShowToolbarFor:" + this); by default the window's class name.
  using TypeNamer = std::function<QString(QWidget* window)>;
  static void setTypeNamer(TypeNamer namer);
  static QString typeNameOf(QWidget* window);
};
