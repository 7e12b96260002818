// What the find and sort dialogs share as sheets over a record list's
// window: running modally for that window only, placed over it, and the
// row buttons' pictures.
#pragma once

#include "appbase/NamedPictures.h"

class QDialog;
class QToolButton;
class QWidget;

namespace qrxsearch {

// Runs the dialog modal for the window holding window (when there is one)
// and placed over it; returns when the dialog hides. The dialog is not that
// window's child: the caller owns it, and it may outlive the window.
void runAsSheet(QDialog& dialog, QWidget* window);

// The button's icon from a named picture; a missing picture leaves it as
// it is.
void setButtonPicture(QToolButton* button, const NamedPictures::Picture& picture);

}  // namespace qrxsearch
