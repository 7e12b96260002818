// List windows of the tests' own classes, so that their class names (the
// toolbar preference keys) are their own.
#pragma once

#include "windows/QRXListWindow.h"

#include <QToolBar>

// A list window with a toolbar and no list (a class outside any namespace:
// its meta-object name is the bare class name).
class ToolbarListWindow : public QRXListWindow {
  Q_OBJECT
public:
  ToolbarListWindow() { bar = addToolBar(QStringLiteral("tools")); }
  QToolBar* bar = nullptr;
};
