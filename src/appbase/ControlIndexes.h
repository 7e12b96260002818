// The two indexes a window's layout gives every control besides its place:
// its tab index, which orders the controls of one holder for the keyboard
// and for the windows that walk their controls in that order, and its panel
// number, which says on which page of a tab or page panel it lies.
//
// The tab index is set by the layout in a dynamic property (an int); a
// control whose layout gives none has tab index 0. The panel number is not
// stored: it follows from where the control lies, so a control moved to
// another page of a panel needs no update.
#pragma once

class QWidget;

namespace WksUITools {

inline constexpr const char* kTabIndexProperty = "qrxTabIndex";

// The control's tab index; 0 when its layout gave none (and for none).
int TabIndex(const QWidget* control);
void SetTabIndex(QWidget* control, int index);

// 1 + the index of the page that holds the control in the nearest tab or
// page panel around it, up to its window; 0 when no panel holds it.
int TabPanelIndex(const QWidget* control);

}  // namespace WksUITools
