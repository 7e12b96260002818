// Finding what a window's menu bar shows for an item of the application's
// menu model, as a user finds it: the item's top-level menu opened (which
// fills a menu never opened), then the item at its place in each menu on
// the way down.
#pragma once

class MenuItem;
class QAction;
class QMenuBar;

namespace qrxtest {

// The QAction showing the item in the bar, with the state the opening's
// enabling pass left it; none when the bar does not show the item.
QAction* shownAction(QMenuBar* bar, const MenuItem* item);

}  // namespace qrxtest
