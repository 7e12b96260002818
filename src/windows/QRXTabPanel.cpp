// The tab panel of included lists (see QRXTabPanel.h).
#include "windows/QRXTabPanel.h"

#include "appbase/ControlIndexes.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"
#include "windows/IncludedListCalls.h"

#include <QEvent>
#include <QTabBar>
#include <QWidget>

QRXTabPanel::QRXTabPanel(QWidget* parent) : QTabWidget(parent) {
  // The tab bar takes the panel's focus (QTabWidget makes it the focus
  // proxy); its loss of focus is the panel's.
  tabBar()->installEventFilter(this);
  connect(this, &QTabWidget::currentChanged, this, [this] {
    if (mOpened) Event_Change();
  });
}

void QRXTabPanel::Event_Open() {
  mOpened = true;
  // Tab 1 whatever tab shows now: the lists a window shows first.
  RedrawCCQRXListInsidePanel(1, true);
  if (mOwner) mOwner->Open(*this);
}

void QRXTabPanel::Event_Change() {
  RedrawCCQRXListInsidePanel(currentIndex() + 1, false);
  if (mOwner) mOwner->Change(*this);
  update();
}

void QRXTabPanel::Event_LostFocus() {
  if (auto* page = dynamic_cast<QRXPageWindowInterface*>(window()); page && window() != this)
    page->QRXControlJustLostFocus(objectName());
}

bool QRXTabPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabBar() && event->type() == QEvent::FocusOut) Event_LostFocus();
  return QTabWidget::eventFilter(watched, event);
}

void QRXTabPanel::RedrawCCQRXListInsidePanel(int tab, bool recount) {
  for (CCQRXList* list : GetCCQRXListInsidePanel(tab)) {
    QRXIncludedLists::RedrawListbox(*list, recount, false);
    if (CommonListBox* grid = list->inListbox()) grid->setFocus();
  }
}

std::vector<CCQRXList*> QRXTabPanel::GetCCQRXListInsidePanel(int tab) {
  std::vector<CCQRXList*> lists;
  QWidget* panelWindow = window();
  if (panelWindow == this) return lists;  // a panel on no window
  for (CCQRXList* list : panelWindow->findChildren<CCQRXList*>()) {
    if (list->isWindow() || list->window() != panelWindow) continue;
    if (WksUITools::TabPanelIndex(list) == tab) lists.push_back(list);
  }
  return lists;
}

int QRXTabPanel::CountCCQRXListInsidePanel(int tab) { return int(GetCCQRXListInsidePanel(tab).size()); }
