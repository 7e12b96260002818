// The date field's value, binding and the operations that replace its date.
#include "fields/pickers/CCQRXDateControl.h"

#include "fields/FieldWindows.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"

using platform::DateTime;
namespace Rules = DateFieldRules;

CCQRXDateControl::CCQRXDateControl(QWidget* parent) : CCQRXControl(parent) {
  buildControls();
  AddMenuHandlers();
}

CCQRXDateControl::~CCQRXDateControl() = default;

void CCQRXDateControl::SetHolder(CCQRXDateControlHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

void CCQRXDateControl::Change() {
  // Both pointers have to be set before the holder is called, so a control without a holder
  // changes silently.
  if (mHolderObject && mHolder) mHolder->Change(this);
}

// ------------------------------------------------------------------ binding

QRXDatabasePtr CCQRXDateControl::GetDatabase() { return QRXDatabaseModule::QRXGetDatabase(mDatabaseIndex); }

// The setters share one pattern: DatePicker_Open runs first, then a rule works on mState and
// returns effects, and apply carries those out. A new setter has to pass its effects to apply, or
// the holder hears nothing and the canvas is not repainted.
void CCQRXDateControl::SetValue(const QString& value) {
  DatePicker_Open();
  apply(Rules::setValue(mState, value));
}

QString CCQRXDateControl::GetValue() { return Rules::value(mState); }

std::optional<QRXPageControlInterface::RefusedText> CCQRXDateControl::refusedText() {
  // The typed text is taken before checkTyped works on the state, and the refusal below is worded
  // from this copy. Empty text means there is nothing to refuse.
  const QString typed = Rules::typedDateText(mState, mDisplayDateSeparator);
  if (typed.isEmpty()) return std::nullopt;
  Rules::checkTyped(mState);
  redraw();
  // The reader words the refusal, with a date of the user's form.
  TypedValues::Column column;
  column.name = GetFieldName();
  column.kind = TypedValues::Kind::Date;
  return RefusedText{this, TypedValues::read(typed, column, platform::desktop().locale()).refusal};
}

// --------------------------------------------------------------- the date

void CCQRXDateControl::SetDate(const DateTime& date) {
  DatePicker_Open();
  apply(Rules::setDate(mState, date));
}

// The calendar window hands over its chosen day here.
void CCQRXDateControl::SetDateOnly(const DateTime& date) {
  DatePicker_Open();
  apply(Rules::setDateOnly(mState, date));
}

void CCQRXDateControl::SetUndefined() {
  DatePicker_Open();
  apply(Rules::setUndefined(mState));
}

void CCQRXDateControl::ClearDate() {
  DatePicker_Open();
  apply(Rules::clearDate(mState));
}

// ----------------------------------------------------------------- effects

void CCQRXDateControl::apply(const Rules::DateFieldEffects& effects) {
  // The change is marked before the holder is told, so its handler already finds the mark set. The
  // effects carry a count, not a flag: 2 calls Change twice, 0 not at all. Focus moves only after
  // those calls.
  if (effects.markChanged) FieldWindows::markChanged(this);
  for (int i = 0; i < effects.changes; ++i) Change();
  if (effects.focusNext) focusNextPrevChild(true);
  if (effects.redraw || effects.focusNext) redraw();
}

void CCQRXDateControl::redraw() {
  // Without a canvas there is nothing to repaint, and the call does nothing.
  if (mCanvas) mCanvas->update();
}
