// Tab index and panel number of a control (see ControlIndexes.h).
#include "appbase/ControlIndexes.h"

#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

namespace WksUITools {

int TabIndex(const QWidget* control) { return control != nullptr ? control->property(kTabIndexProperty).toInt() : 0; }

void SetTabIndex(QWidget* control, int index) {
  if (control != nullptr) control->setProperty(kTabIndexProperty, index);
}

int TabPanelIndex(const QWidget* control) {
  // Tab panels and page panels both keep their pages in a QStackedWidget
  // (a tab panel's is its own inner one): the page is the ancestor whose
  // parent is that stack.
  for (const QWidget* w = control; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
      return stack->indexOf(const_cast<QWidget*>(w)) + 1;
  }
  return 0;
}

}  // namespace WksUITools
