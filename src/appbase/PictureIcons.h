// The icon of a named picture, shared by every control that shows it. Each
// control making its own QIcon from the picture converted the image anew
// and, where the control is disabled (a page's first and previous buttons
// on its first record), had the style draw the disabled form anew in every
// window; one QIcon per picture lets Qt's pixmap cache keep both for the
// run. Main thread only.
#pragma once

#include "appbase/NamedPictures.h"

#include <QIcon>

namespace NamedPictures {

// The icon showing the picture; an empty icon for no picture.
QIcon iconOf(const Picture& picture);

}  // namespace NamedPictures
