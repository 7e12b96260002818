// The tab panel of included lists in an offscreen window: which lists it
// redraws when it opens and when the shown tab changes (by code and by a
// click), where the focus ends, its events to its holder, its lists by tab
// number, and its loss of focus told to a page window.
#include "WindowsTestSupport.h"

#include "grid/CommonListBox.h"
#include "windows/QRXTabPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

class PanelEvents : public QRXTabPanelOwner {
public:
  void Change(QRXTabPanel& panel) override { calls() << q("Change ") + QString::number(panel.currentIndex()); }
  void Open(QRXTabPanel&) override { calls() << q("Open"); }
};

CCQRXList* listOn(QWidget* tab, const QString& name) {
  auto* list = new CCQRXList(tab);
  list->setObjectName(name);
  return list;
}

// A panel of three tabs on a plain window: A and B on the first, C on the
// second, nothing on the third.
class TabPanel : public testing::Test {
protected:
  void SetUp() override {
    calls().clear();
    QRXIncludedLists::setWatcher(
        [](CCQRXList& list, const QString& call) { calls() << list.objectName() + u' ' + call; });
    window.resize(700, 500);
    panel = new QRXTabPanel(&window);
    panel->setObjectName(q("QRXTabPanel1"));
    panel->setGeometry(0, 0, 600, 450);
    panel->setPanelOwner(&events);
    for (const char* caption : {"Albums", "Tracks", "Notes"}) panel->addTab(new QWidget, q(caption));
    a = listOn(panel->widget(0), q("A"));
    b = listOn(panel->widget(0), q("B"));
    c = listOn(panel->widget(1), q("C"));
    notes = new QLineEdit(panel->widget(2));
    other = new QLineEdit(&window);
    other->setGeometry(610, 10, 80, 20);
  }
  void TearDown() override { QRXIncludedLists::setWatcher(nullptr); }
  void showActive() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  static QWidget* focused() {
    QApplication::processEvents();
    return QApplication::focusWidget();
  }

  PanelEvents events;
  QWidget window;
  QRXTabPanel* panel = nullptr;
  CCQRXList *a = nullptr, *b = nullptr, *c = nullptr;
  QLineEdit* notes = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(TabPanel, OpeningRedrawsTheFirstTabsListsWithACountWhateverTabShows) {
  showActive();
  panel->setCurrentIndex(1);  // tabs changed before the panel opens are no event
  EXPECT_TRUE(calls().isEmpty());
  panel->Event_Open();
  EXPECT_EQ(calls(), QStringList({q("A RedrawListbox(true, false)"), q("B RedrawListbox(true, false)"), q("Open")}));
  EXPECT_EQ(focused(), b->inListbox());  // the last list handled keeps the focus
}

TEST_F(TabPanel, AChangeRedrawsTheNewTabsListsWithoutACount) {
  showActive();
  panel->Event_Open();
  calls().clear();
  panel->setCurrentIndex(1);
  EXPECT_EQ(calls(), QStringList({q("C RedrawListbox(false, false)"), q("Change 1")}));
  EXPECT_EQ(focused(), c->inListbox());
  // A tab without lists redraws nothing and leaves the focus where it was.
  calls().clear();
  other->setFocus();
  panel->setCurrentIndex(2);
  EXPECT_EQ(calls(), QStringList({q("Change 2")}));
  EXPECT_EQ(focused(), other);
}

TEST_F(TabPanel, AClickOnATabIsAChange) {
  showActive();
  panel->Event_Open();
  calls().clear();
  QTabBar* bar = panel->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  EXPECT_EQ(panel->currentIndex(), 1);
  EXPECT_EQ(calls(), QStringList({q("C RedrawListbox(false, false)"), q("Change 1")}));
}

TEST_F(TabPanel, ListsByTabNumber) {
  EXPECT_EQ(panel->GetCCQRXListInsidePanel(1), std::vector<CCQRXList*>({a, b}));
  EXPECT_EQ(panel->GetCCQRXListInsidePanel(2), std::vector<CCQRXList*>({c}));
  EXPECT_TRUE(panel->GetCCQRXListInsidePanel(3).empty());
  EXPECT_EQ(panel->CountCCQRXListInsidePanel(1), 2);
  EXPECT_EQ(panel->CountCCQRXListInsidePanel(3), 0);
  // A second panel of the window: lists are matched by window and number.
  auto* second = new QRXTabPanel(&window);
  second->addTab(new QWidget, q("One"));
  second->addTab(new QWidget, q("Two"));
  CCQRXList* d = listOn(second->widget(1), q("D"));
  EXPECT_EQ(panel->GetCCQRXListInsidePanel(2), std::vector<CCQRXList*>({c, d}));
  // A list of another window is never on the panel.
  QWidget elsewhere;
  auto* foreignPanel = new QRXTabPanel(&elsewhere);
  foreignPanel->addTab(new QWidget, q("One"));
  listOn(foreignPanel->widget(0), q("E"));
  EXPECT_EQ(panel->GetCCQRXListInsidePanel(1), std::vector<CCQRXList*>({a, b}));
  // A panel that is a window of its own has no lists.
  QRXTabPanel alone;
  EXPECT_TRUE(alone.GetCCQRXListInsidePanel(1).empty());
}

TEST_F(TabPanel, TheTabBarIsTheFocusProxyAndItsLossReachesNoPageOnAPlainWindow) {
  EXPECT_EQ(panel->focusProxy(), panel->tabBar());
  showActive();
  panel->setFocus();
  EXPECT_EQ(focused(), panel->tabBar());
  other->setFocus();
  EXPECT_EQ(focused(), other);
  EXPECT_TRUE(calls().isEmpty());
}

class TabPanelOnAPage : public PageTest {};

TEST_P(TabPanelOnAPage, ItsLossOfFocusIsToldToThePageWindowWithItsName) {
  QRXTabPanel* panel = nullptr;
  QLineEdit* other = nullptr;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    panel = new QRXTabPanel(p.area);
    panel->setObjectName(q("QRXTabPanel1"));
    panel->addTab(new QWidget, q("Groups"));
    other = new QLineEdit(p.area);
    other->move(0, 300);
  }));
  EXPECT_TRUE(panel->isOpened());  // by the page's finishing step
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  panel->setFocus();
  QApplication::processEvents();
  calls().clear();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(calls(), QStringList({q("page.ControlJustLostFocus QRXTabPanel1")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, TabPanelOnAPage, testing::Values(Engine::SQLite), recordstest::engineName);

}  // namespace
