// The Edit menu's text commands on Qt's own text editors (see
// TextEditCommands.h). Each command reads the editor's state the way its
// shortcut does: a password field offers neither Cut nor Copy, a read-only
// editor only Copy and Select All.
#include "appbase/TextEditCommands.h"

#include "appbase/MenuModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <array>

namespace {

// None stands for a name that is no text command. can() refuses it first, so offers() and run()
// answer false for unknown names without a check of their own.
enum class Command { Undo, Cut, Copy, Paste, Clear, SelectAll, None };

struct Named {
  const char* name;
  Command command;
};

// Read in both directions: commandNamed() goes from item name to command, enable() from command to
// the item in the bar. A command without a row here is neither offered, run nor enabled.
constexpr std::array<Named, 6> kCommands{{{"EditUndo", Command::Undo},
                                          {"EditCut", Command::Cut},
                                          {"EditCopy", Command::Copy},
                                          {"EditPaste", Command::Paste},
                                          {"EditClear", Command::Clear},
                                          {"EditSelectAll", Command::SelectAll}}};

// Letter case is ignored, so "editcopy" and "EditCopy" both give Copy; a name matching no row
// gives None.
Command commandNamed(const QString& name) {
  for (const Named& n : kCommands)
    if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.command;
  return Command::None;
}

// Serves line edits only; documentCan() asks the editor's own canPaste(), which knows the formats
// that editor accepts.
bool clipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  return data != nullptr && data->hasText();
}

// An editable combo box holds the focus itself and types into its line edit.
QLineEdit* lineEditOf(const QWidget* focused) {
  // A combo box that is not editable falls through to the cast below, which gives null because it
  // is no line edit. Null input ends the same way.
  if (auto* combo = qobject_cast<const QComboBox*>(focused); combo && combo->isEditable()) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(const_cast<QWidget*>(focused));
}

bool lineCan(const QLineEdit& edit, Command command) {
  // Any echo mode but Normal hides the text in some way, so Cut and Copy are refused. Clear stays
  // possible, since it puts nothing on the clipboard.
  const bool shown = edit.echoMode() == QLineEdit::Normal;
  const bool writable = !edit.isReadOnly();
  switch (command) {
    case Command::Undo: return writable && edit.isUndoAvailable();
    case Command::Cut: return writable && shown && edit.hasSelectedText();
    case Command::Copy: return shown && edit.hasSelectedText();
    case Command::Paste: return writable && clipboardHasText();
    case Command::Clear: return writable && edit.hasSelectedText();
    case Command::SelectAll: return !edit.text().isEmpty();
    case Command::None: return false;
  }
  return false;
}

// Checks nothing itself: run() must have passed can() first.
void lineRun(QLineEdit& edit, Command command) {
  switch (command) {
    case Command::Undo: edit.undo(); return;
    case Command::Cut: edit.cut(); return;
    case Command::Copy: edit.copy(); return;
    case Command::Paste: edit.paste(); return;
    // Without a selection del() would remove the character after the cursor, which is why
    // lineCan() requires selected text for Clear.
    case Command::Clear: edit.del(); return;
    case Command::SelectAll: edit.selectAll(); return;
    case Command::None: return;
  }
}

// QTextEdit and QPlainTextEdit offer the same calls without a common base.
template <class Editor>
bool documentCan(const Editor& edit, Command command) {
  const bool writable = !edit.isReadOnly();
  const bool selected = edit.textCursor().hasSelection();
  switch (command) {
    case Command::Undo: return writable && edit.document()->isUndoAvailable();
    case Command::Cut: return writable && selected;
    case Command::Copy: return selected;
    case Command::Paste: return writable && edit.canPaste();
    case Command::Clear: return writable && selected;
    case Command::SelectAll: return !edit.document()->isEmpty();
    case Command::None: return false;
  }
  return false;
}

template <class Editor>
void documentRun(Editor& edit, Command command) {
  switch (command) {
    case Command::Undo: edit.undo(); return;
    case Command::Cut: edit.cut(); return;
    case Command::Copy: edit.copy(); return;
    case Command::Paste: edit.paste(); return;
    // textCursor() returns a copy, but it works on the editor's own document, so removing the text
    // there changes what the editor shows.
    case Command::Clear: edit.textCursor().removeSelectedText(); return;
    case Command::SelectAll: edit.selectAll(); return;
    case Command::None: return;
  }
}

// The common gate of offers(), run() and enable(): a missing or disabled control can do nothing,
// whatever its type.
bool can(const QWidget* focused, Command command) {
  if (command == Command::None || focused == nullptr || !focused->isEnabled()) return false;
  if (const QLineEdit* line = lineEditOf(focused)) return lineCan(*line, command);
  if (auto* text = qobject_cast<const QTextEdit*>(focused)) return documentCan(*text, command);
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(focused)) return documentCan(*plain, command);
  return false;
}

}  // namespace

namespace TextEditCommands {

// Looks at the type alone: a disabled or read-only editor still counts, though can() may refuse it
// every command.
bool isTextEditor(const QWidget* focused) {
  return lineEditOf(focused) != nullptr || qobject_cast<const QTextEdit*>(focused) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(focused) != nullptr;
}

bool offers(const QWidget* focused, const QString& name) { return can(focused, commandNamed(name)); }

bool run(QWidget* focused, const QString& name) {
  const Command command = commandNamed(name);
  // Once this passes, the control is one of the three editor kinds, so one branch below is sure to
  // act.
  if (!can(focused, command)) return false;
  if (QLineEdit* line = lineEditOf(focused))
    lineRun(*line, command);
  else if (auto* text = qobject_cast<QTextEdit*>(focused))
    documentRun(*text, command);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
    documentRun(*plain, command);
  return true;
}

void enable(const QWidget* focused, MenuBar& bar) {
  if (!isTextEditor(focused)) return;
  // Items are only switched on here; one whose command cannot act keeps its state, and one absent
  // from the bar is skipped.
  for (const Named& n : kCommands)
    if (can(focused, n.command))
      if (MenuItem::Ptr item = bar.child(QLatin1String(n.name))) item->setEnabled(true);
}

}  // namespace TextEditCommands
