// The date field's Edit menu: Copy, Paste, Clear and their enabling. A
// copied date travels as its SQL date-time text, as plain text for other
// programs and under the private raw type. Paste reads the clipboard's
// text as a typed date is read (util/TypedValues.h: the user's short date,
// a date with the month's name, the SQL form, a time of day after it), so
// a date copied from anywhere pastes; Paste is disabled for any other text.
#include "fields/pickers/CCQRXDateControl.h"

#include "appbase/MenuModel.h"
#include "fields/FieldWindows.h"
#include "platform/Services.h"
#include "util/Files.h"
#include "util/TypedValues.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Rules = DateFieldRules;

namespace {

// The clipboard's text read as a date with an optional time of day, in its
// plain SQL form; none when it is no date.
std::optional<QString> clipboardDate() {
  TypedValues::Column column;
  column.kind = TypedValues::Kind::DateTime;
  const TypedValues::Reading reading = TypedValues::read(QGuiApplication::clipboard()->text(), column,
                                                         platform::desktop().locale());
  if (!reading.isValue()) return std::nullopt;
  return reading.value;
}

}  // namespace

void CCQRXDateControl::AddMenuHandlers() {
  MenuCommands::bind(this, QStringLiteral("EditCopy"), [this] { return EditCopy(); });
  MenuCommands::bind(this, QStringLiteral("EditPaste"), [this] { return EditPaste(); });
  MenuCommands::bind(this, QStringLiteral("EditClear"), [this] { return EditClear(); });
  // Enablers run only while the field is in the focused control chain; Clear
  // stays as the menu bar sets it. Copy and Paste are the field's to decide
  // both ways: an item the bar enables for any bound command (autoEnable)
  // would otherwise offer a Paste that does nothing.
  MenuCommands::addEnabler(this, [this](MenuBar& bar) {
    if (MenuItem::Ptr item = bar.child(QStringLiteral("EditCopy"))) item->setEnabled(canCopy());
    if (MenuItem::Ptr item = bar.child(QStringLiteral("EditPaste"))) item->setEnabled(canPaste());
  });
}

bool CCQRXDateControl::canPaste() { return clipboardDate().has_value(); }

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
  const std::optional<QString> text = clipboardDate();
  if (!text) return false;
  DatePicker_Open();
  // The time of day travels with the date, as a copied one does.
  const std::optional<platform::DateTime> date = Rules::readValue(*text, true, Rules::heldDate(mState));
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
