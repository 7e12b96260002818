// The date field's Edit menu: Copy, Paste, Clear and their enabling. A
// copied date travels as its SQL date-time text twice: as plain text for
// other programs and under the private raw type, by which Paste tells a
// date copied from a field from any other program's text.
#include "fields/pickers/CCQRXDateControl.h"

#include "appbase/MenuModel.h"
#include "fields/FieldWindows.h"
#include "util/Files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Rules = DateFieldRules;

void CCQRXDateControl::AddMenuHandlers() {
  MenuCommands::bind(this, QStringLiteral("EditCopy"), [this] { return EditCopy(); });
  MenuCommands::bind(this, QStringLiteral("EditPaste"), [this] { return EditPaste(); });
  MenuCommands::bind(this, QStringLiteral("EditClear"), [this] { return EditClear(); });
  // Enablers run only while the field is in the focused control chain; Clear
  // stays as the menu bar sets it.
  MenuCommands::addEnabler(this, [this](MenuBar& bar) {
    if (canCopy())
      if (MenuItem::Ptr item = bar.child(QStringLiteral("EditCopy"))) item->setEnabled(true);
    if (canPaste())
      if (MenuItem::Ptr item = bar.child(QStringLiteral("EditPaste"))) item->setEnabled(true);
  });
}

bool CCQRXDateControl::canPaste() { return Utilitaires::ItemDataAvailable(clipboardType()); }

bool CCQRXDateControl::EditCopy() {
  if (!canCopy() || !mState.date) return false;
  const QString text = mState.date->sqlDateTime();
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(Utilitaires::MimeTypeForClipboardType(clipboardType()), text.toUtf8());
  QGuiApplication::clipboard()->setMimeData(data);
  return false;
}

bool CCQRXDateControl::EditPaste() {
  if (!canPaste()) return false;
  DatePicker_Open();
  const QString text = QGuiApplication::clipboard()->text();
  // Only another program can pair the raw type with text that is no date;
  // the field then stays as it was.
  const std::optional<platform::DateTime> date = Rules::readValue(text, true, Rules::heldDate(mState));
  if (!date) return false;
  Rules::forgetTyped(mState);
  mState.date = *date;
  mState.undefined = false;
  SelectDay();
  // A pasted date is a change the page must save, as a typed one is.
  FieldWindows::markChanged(this);
  redraw();
  return false;
}

bool CCQRXDateControl::EditClear() {
  ClearDate();
  return false;
}
