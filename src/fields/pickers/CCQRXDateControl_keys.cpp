// The date field's segment selection, stepping, keyboard and focus.
#include "fields/pickers/CCQRXDateControl.h"

#include "fields/FieldWindows.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace Rules = DateFieldRules;
using Rules::Segment;

// ---------------------------------------------------------------- selection

void CCQRXDateControl::SelectNone() { Rules::selectNone(mState); }
void CCQRXDateControl::SelectDay() { Rules::select(mState, Segment::Day); }
void CCQRXDateControl::SelectMonth() { Rules::select(mState, Segment::Month); }
void CCQRXDateControl::SelectYear() { Rules::select(mState, Segment::Year); }
void CCQRXDateControl::SelectHour() { Rules::select(mState, Segment::Hour); }
void CCQRXDateControl::SelectMinute() { Rules::select(mState, Segment::Minute); }
void CCQRXDateControl::SelectSecond() { Rules::select(mState, Segment::Second); }
void CCQRXDateControl::SelectNext() { apply(Rules::selectNext(mState)); }
void CCQRXDateControl::SelectPrevious() { Rules::selectPrevious(mState); }

// ----------------------------------------------------------------- stepping

void CCQRXDateControl::IncrementSelected() {
  DatePicker_Open();
  apply(Rules::step(mState, 1));
}

void CCQRXDateControl::DecrementSelected() {
  DatePicker_Open();
  apply(Rules::step(mState, -1));
}

// ----------------------------------------------------------------- keyboard

bool CCQRXDateControl::Event_KeyDown(char16_t key) {
  DatePicker_Open();
  const Rules::DateFieldEffects effects = Rules::keyDown(mState, key, Utilitaires::ShiftKeyIsDown());
  apply(effects);
  return effects.consumed;
}

bool CCQRXDateControl::event(QEvent* event) {
  // QWidget::event moves the focus on Tab and Shift-Tab before keyPressEvent
  // sees them: the segments answer first, and only a Tab they decline
  // (past the last or before the first segment) leaves the field.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ||
                            Utilitaires::ShiftKeyIsDown();
      DatePicker_Open();
      const Rules::DateFieldEffects effects = Rules::keyDown(mState, Rules::kKeyTab, backward);
      apply(effects);
      if (effects.consumed) {
        key->accept();
        return true;
      }
    }
  }
  return CCQRXControl::event(event);
}

void CCQRXDateControl::keyPressEvent(QKeyEvent* event) {
  // Tabs were answered in event(); one that reaches here found no control
  // to move to and must not be taken a second time.
  const char16_t key = Rules::dateKeyText(*event);
  if (key == 0 || key == Rules::kKeyTab || !Event_KeyDown(key)) {
    event->ignore();  // Return, Escape …: the window's default and cancel buttons
    return;
  }
  event->accept();
}

// -------------------------------------------------------------------- focus

void CCQRXDateControl::Event_GotFocus(bool shiftDown) {
  DatePicker_Open();
  mHasFocus = true;
  Rules::focusGained(mState, shiftDown);
  redraw();
}

void CCQRXDateControl::Event_LostFocus() {
  mHasFocus = false;
  Rules::focusLost(mState);
  redraw();
}

void CCQRXDateControl::focusInEvent(QFocusEvent* event) {
  CCQRXControl::focusInEvent(event);
  Event_GotFocus(event->reason() == Qt::BacktabFocusReason || Utilitaires::ShiftKeyIsDown());
}

void CCQRXDateControl::focusOutEvent(QFocusEvent* event) {
  CCQRXControl::focusOutEvent(event);
  // Opening a popup is no loss of focus; another window taking the
  // activation hides the selection but tells the page nothing.
  if (event->reason() == Qt::PopupFocusReason) return;
  Event_LostFocus();
  if (event->reason() == Qt::ActiveWindowFocusReason) return;
  // The page knows the field by its canvas's name.
  if (QRXPageWindow* page = FieldWindows::pageWindowOf(this))
    page->QRXControlJustLostFocus(QStringLiteral("DatePicker"));
}
