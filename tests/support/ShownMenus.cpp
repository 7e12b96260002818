// The item's place is read from the model and checked against the text of
// the action found there, so that a bar out of step with its model answers
// none rather than a neighbour.
#include "support/ShownMenus.h"

#include "appbase/MenuModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace qrxtest {

namespace {

bool shows(const QAction* action, const MenuItem& item) {
  if (action == nullptr) return false;
  if (item.isSeparator()) return action->isSeparator();
  return action->text() == QString(item.text()).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

QAction* shownAction(QMenuBar* bar, const MenuItem* item) {
  if (bar == nullptr || item == nullptr) return nullptr;
  // The way from the top-level menu down to the item; the model's bar,
  // which has no parent, is left out.
  std::vector<const MenuItem*> way;
  for (const MenuItem* at = item; at != nullptr && at->parent() != nullptr; at = at->parent())
    way.insert(way.begin(), at);
  if (way.empty()) return nullptr;

  // The bar shows the visible top-level menus, in order.
  const MenuItem& model = *way.front()->parent();
  int place = 0;
  for (int i = 0; i < model.count() && model.item(i).get() != way.front(); ++i)
    if (model.item(i)->isVisible()) ++place;
  const QList<QAction*> menus = bar->actions();
  if (!way.front()->isVisible() || place >= menus.size() || !shows(menus.at(place), *way.front())) return nullptr;
  QAction* action = menus.at(place);
  if (way.size() > 1 && action->menu() != nullptr) Q_EMIT action->menu()->aboutToShow();

  // Below, every item of a menu has its action at its own place.
  for (size_t depth = 1; depth < way.size(); ++depth) {
    QMenu* menu = action->menu();
    if (menu == nullptr) return nullptr;
    const int index = way[depth]->parent()->indexOf(way[depth]);
    const QList<QAction*> actions = menu->actions();
    if (index < 0 || index >= actions.size() || !shows(actions.at(index), *way[depth])) return nullptr;
    action = actions.at(index);
  }
  return action;
}

}  // namespace qrxtest
