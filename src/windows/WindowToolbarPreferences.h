// The class name a window's toolbar choice is remembered under
// ("ShowToolbarFor:" + this name). The list windows and page windows read
// the key and the Window menu writes it, so all of them must form the name
// through this one function.
#pragma once

#include <QString>

class QWidget;

namespace qrxwindows {

// The most derived class name of the window as its meta-object gives it
// (a subclass without Q_OBJECT answers its nearest class that has one);
// "" for none.
QString windowTypeName(const QWidget* window);

// The key of one window class, "ShowToolbarFor:" + windowTypeName.
QString toolbarPreferenceKey(const QWidget* window);
inline QString allWindowsToolbarKey() { return QStringLiteral("ShowToolbarFor:AllWindows"); }

// The window's toolbar: the page windows' navigation bar
// (QRXToolbarNavigation) when it has one, else its first QToolBar; none
// when it has neither.
QWidget* windowToolbar(QWidget* window);

// Whether a window's toolbar opens shown: the all-windows key set to "1"
// shows it; otherwise the class key decides when the user stored one, then
// an all-windows "0" (every toolbar hidden with Option held) hides it, and
// with no choice stored at all shownByDefault answers. Record pages pass
// true: their toolbar holds OK, Cancel and the moves, which no title-bar
// button stands in for on a Linux desktop.
bool toolbarShownAtOpening(const QWidget* window, bool shownByDefault = false);

}  // namespace qrxwindows
