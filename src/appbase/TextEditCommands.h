// The Edit menu's text commands (Undo, Cut, Copy, Paste, Clear, Select All)
// for Qt's own text editors: a line edit (an editable combo box's included),
// a text edit, a plain text edit. Their shortcuts work inside the editor by
// themselves; these make the menu items say the same and act on the same
// editor. The command registry (MenuModel.h) asks them right after the
// focused control's own bindings, so a control that binds a command itself
// (the date field's Copy) keeps it, and an editor that cannot do a command
// (nothing selected, read-only) passes it on to its window.
#pragma once

#include <QString>

class MenuBar;
class QWidget;

namespace TextEditCommands {

// Whether the focused control is a text editor these commands serve.
bool isTextEditor(const QWidget* focused);

// Whether the command (an item name, any letter case) can act on the
// focused editor now; false for any other command or control.
bool offers(const QWidget* focused, const QString& name);

// Runs the command on the focused editor; false (nothing done) when it
// cannot act there now.
bool run(QWidget* focused, const QString& name);

// Enables the bar's text commands the focused editor can do now (the
// enabling pass has disabled them all before).
void enable(const QWidget* focused, MenuBar& bar);

}  // namespace TextEditCommands
