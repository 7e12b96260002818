// The page window that holds a field control.
#include "fields/FieldWindows.h"

#include "windows/QRXPageWindow.h"

namespace FieldWindows {

// A control without a parent is its own window(), so the cast gives null for it, as for any other
// kind of window; both callers below then do nothing.
QRXPageWindow* pageWindowOf(const QWidget* control) {
  return control == nullptr ? nullptr : dynamic_cast<QRXPageWindow*>(control->window());
}

void markChanged(const QWidget* control) {
  if (QRXPageWindow* page = pageWindowOf(control)) page->SetContentsChanged(true);
}

void notifyLostFocus(const QWidget* control) {
  if (QRXPageWindow* page = pageWindowOf(control)) page->QRXControlJustLostFocus(control->objectName());
}

}  // namespace FieldWindows
