// Close (Cmd+W) for a window: the File menu's command closes it through its
// own closeEvent, so whatever the window does on closing (its close policy,
// putting itself away) is what the command does. The command is always taken.
#pragma once

#include "appbase/MenuModel.h"

#include <QWidget>

inline void bindCloseCommand(QWidget* window) {
  MenuCommands::bind(window, QStringLiteral("FichierClose"), [window] {
    window->close();
    return true;
  });
}
