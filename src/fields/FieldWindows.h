// The page window that holds a field control, found through its window.
#pragma once

class QWidget;
class QRXPageWindow;

namespace FieldWindows {

// The top-level window of the control when it is a record page window.
QRXPageWindow* pageWindowOf(const QWidget* control);
// Sets that window's changed flag; nothing in any other window. Field
// controls never clear it.
void markChanged(const QWidget* control);
// Tells that window the control lost the focus, by the control's name.
void notifyLostFocus(const QWidget* control);

}  // namespace FieldWindows
