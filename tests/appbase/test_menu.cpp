// The menu model: shortcuts in the framework's notation, the enabling pass,
// handlers bound by item name and the order they are asked in, and the
// rendering of the application menu bar into a window's QMenuBar.
#include "appbase/MenuModel.h"
#include "appbase/PositionSavingWindow.h"
#include "appbase/SimpleApplication.h"
#include "support/Doubles.h"
#include "support/ShownMenus.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void activate(QWidget& w) {
  w.show();
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  QCoreApplication::processEvents();
}

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A window an earlier test left open would be the front window, whose
    // own Close (every window binds one) comes before these tests' handlers.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    bar = std::make_shared<MenuBar>();
    file = MenuItem::create(QStringLiteral("FileMenu"), QStringLiteral("File"));
    close = MenuItem::create(QStringLiteral("FichierClose"), QStringLiteral("Close"), QStringLiteral("Cmd+W"));
    print = MenuItem::create(QStringLiteral("FichierImprimer"), QStringLiteral("Print…"), QStringLiteral("Cmd+P"));
    sets = MenuItem::create(QStringLiteral("EditionSets"), QStringLiteral("Sets"));
    load = MenuItem::create(QStringLiteral("EditLoadOneSet"), QStringLiteral("Load"));
    sets->append(load);
    file->append(close);
    file->append(MenuItem::create(QStringLiteral("Sep"), QStringLiteral("-")));
    file->append(print);
    file->append(sets);
    bar->append(file);
    MenuBar::setApplication(bar);
  }
  void TearDown() override {
    MenuBar::setApplication(nullptr);
    MenuCommands::removeAll(nullptr);
  }

  MenuBar::Ptr bar;
  MenuItem::Ptr file, close, print, sets, load;
};

TEST(MenuShortcut, TheFrameworkNotationMapsCommandToCtrl) {
  struct Case {
    const char* text;
    QKeySequence expected;
  };
  const Case cases[] = {
      {"Cmd-Shift-M", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
      {"Cmd+Q", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"cmd-shift-V", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
      {"Cmd-1", QKeySequence(Qt::CTRL | Qt::Key_1)},
      {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
      {"Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
      {"Cmd+/", QKeySequence(Qt::CTRL | Qt::Key_Slash)},
      {"Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"Cmd+backspace", QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
      {"Cmd+Option+F", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
      {"Control-X", QKeySequence(Qt::META | Qt::Key_X)},
      {"", QKeySequence()},
      {"Cmd+nonsense", QKeySequence()},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuItem::parseShortcut(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(MenuTest, TheEnablingPassDisablesEveryItemThenOnlyTheRulesEnable) {
  EXPECT_TRUE(close->isEnabled());  // items are created enabled
  MenuCommands::runEnablingPass();
  EXPECT_FALSE(close->isEnabled());
  EXPECT_FALSE(print->isEnabled());
  EXPECT_FALSE(load->isEnabled());
  EXPECT_TRUE(file->isEnabled());  // menus and submenus stay open
  EXPECT_TRUE(sets->isEnabled());

  MenuCommands::addEnabler(nullptr, [](MenuBar& b) { b.child(QStringLiteral("fichierimprimer"))->setEnabled(true); });
  print->setAutoEnable(true);
  close->setAutoEnable(true);
  MenuCommands::bind(nullptr, QStringLiteral("FichierClose"), [] { return true; });
  MenuCommands::runEnablingPass();
  EXPECT_TRUE(print->isEnabled());  // its rule
  EXPECT_TRUE(close->isEnabled());  // auto-enabled: a handler is bound to its name
  EXPECT_FALSE(load->isEnabled());  // neither

  MenuCommands::unbind(nullptr, QStringLiteral("FichierClose"));
  MenuCommands::runEnablingPass();
  EXPECT_FALSE(close->isEnabled());
}

TEST_F(MenuTest, HandlersAreAskedNearestFirstFromTheFocusedControlToTheApplication) {
  PositionSavingWindow window;
  auto* panel = new QWidget(&window);
  auto* field = new QLineEdit(panel);
  window.setCentralWidget(panel);
  activate(window);
  field->setFocus();
  ASSERT_EQ(MenuCommands::frontWindow(), &window);

  // One name bound at every level; each level declines until `handler`.
  QStringList asked;
  QString handler;
  const auto bindLevel = [&](QObject* owner, const QString& level) {
    MenuCommands::bind(owner, QStringLiteral("FichierClose"), [&asked, &handler, level] {
      asked << level;
      return handler == level;
    });
  };
  bindLevel(field, QStringLiteral("control"));
  bindLevel(panel, QStringLiteral("parent"));
  bindLevel(&window, QStringLiteral("window"));
  bindLevel(nullptr, QStringLiteral("application"));

  struct Case {
    const char* handler;
    bool handled;
    QStringList asked;
  };
  const Case cases[] = {
      {"control", true, {"control"}},
      {"parent", true, {"control", "parent"}},
      {"window", true, {"control", "parent", "window"}},
      {"application", true, {"control", "parent", "window", "application"}},
      {"nobody", false, {"control", "parent", "window", "application"}},
  };
  for (const Case& c : cases) {
    asked.clear();
    handler = QString::fromUtf8(c.handler);
    EXPECT_EQ(MenuCommands::dispatch(*close), c.handled) << c.handler;
    EXPECT_EQ(asked, c.asked) << c.handler;
  }

  // An item with no handler anywhere is not handled.
  EXPECT_FALSE(MenuCommands::dispatch(*print));
  // Bindings leave with their owner: the window and the application remain.
  delete panel;
  asked.clear();
  handler = QStringLiteral("application");
  EXPECT_TRUE(MenuCommands::dispatch(*close));
  EXPECT_EQ(asked, (QStringList{"window", "application"}));
}

TEST_F(MenuTest, TheItemsOwnCommandComesBeforeEveryHandler) {
  struct OwnCommand : MenuItem {
    using MenuItem::MenuItem;
    bool action() override { return handles; }
    bool handles = true;
  };
  auto own = std::make_shared<OwnCommand>(QStringLiteral("Own"));
  own->setName(QStringLiteral("FichierClose"));
  file->append(own);
  int handlerRuns = 0;
  MenuCommands::bind(nullptr, QStringLiteral("FichierClose"), [&] {
    ++handlerRuns;
    return true;
  });
  EXPECT_TRUE(MenuCommands::dispatch(*own));
  EXPECT_EQ(handlerRuns, 0);
  own->handles = false;  // an item class that declines passes the name on
  EXPECT_TRUE(MenuCommands::dispatch(*own));
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(MenuTest, EnablersRunOnlyForTheFrontWindowAndItsFocusedControl) {
  PositionSavingWindow front;
  PositionSavingWindow back;
  auto* field = new QLineEdit(&front);
  front.setCentralWidget(field);
  activate(back);
  activate(front);
  field->setFocus();
  MenuCommands::addEnabler(&back, [](MenuBar& b) { b.child(QStringLiteral("FichierClose"))->setEnabled(true); });
  MenuCommands::addEnabler(field, [](MenuBar& b) { b.child(QStringLiteral("EditLoadOneSet"))->setEnabled(true); });
  MenuCommands::runEnablingPass();
  EXPECT_FALSE(close->isEnabled());
  EXPECT_TRUE(load->isEnabled());

  activate(back);
  MenuCommands::runEnablingPass();
  EXPECT_TRUE(close->isEnabled());
  EXPECT_FALSE(load->isEnabled());
}

TEST_F(MenuTest, TheApplicationBarIsRenderedIntoEveryWindowAndFollowsTheModel) {
  PositionSavingWindow one;
  PositionSavingWindow two;
  for (PositionSavingWindow* w : {&one, &two}) {
    ASSERT_EQ(w->menuBar()->actions().size(), 1);
    EXPECT_EQ(w->menuBar()->actions().at(0)->text(), QStringLiteral("File"));
  }
  QMenu* fileMenu = one.menuBar()->actions().at(0)->menu();
  ASSERT_NE(fileMenu, nullptr);
  Q_EMIT fileMenu->aboutToShow();  // what the user opening the menu does
  ASSERT_EQ(fileMenu->actions().size(), 4);
  EXPECT_TRUE(fileMenu->actions().at(1)->isSeparator());
  EXPECT_EQ(fileMenu->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  ASSERT_NE(fileMenu->actions().at(3)->menu(), nullptr);  // the Sets submenu

  // Structure and state changes reach the QMenuBar.
  auto edit = MenuItem::create(QStringLiteral("EditMenu"), QStringLiteral("Edit & more"));
  edit->append(MenuItem::create(QStringLiteral("EditCopy"), QStringLiteral("Copy"), QStringLiteral("Cmd+C")));
  bar->append(edit);
  MenuCommands::runEnablingPass();
  ASSERT_EQ(two.menuBar()->actions().size(), 2);
  EXPECT_EQ(two.menuBar()->actions().at(1)->text(), QStringLiteral("Edit && more"));
  ASSERT_NE(MenuBarView::of(one.menuBar()), nullptr);
  QAction* closeAction = qrxtest::shownAction(one.menuBar(), close.get());
  ASSERT_NE(closeAction, nullptr);
  EXPECT_FALSE(closeAction->isEnabled());
  close->setText(QStringLiteral("Close Window"));
  MenuBarView::syncAll();
  EXPECT_EQ(closeAction->text(), QStringLiteral("Close Window"));

  // Triggering the rendered action runs the handler bound to the name.
  int runs = 0;
  MenuCommands::bind(nullptr, QStringLiteral("FichierClose"), [&] {
    ++runs;
    return true;
  });
  close->setAutoEnable(true);
  MenuCommands::runEnablingPass();
  ASSERT_TRUE(closeAction->isEnabled());
  closeAction->trigger();
  for (int i = 0; i < 50 && runs == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(runs, 1);
  // A command no longer available when it would run does not run.
  print->setAutoEnable(true);
  MenuCommands::bind(nullptr, QStringLiteral("FichierImprimer"), [&] {
    ++runs;
    return true;
  });
  MenuCommands::runEnablingPass();
  QAction* printAction = qrxtest::shownAction(one.menuBar(), print.get());
  ASSERT_TRUE(printAction && printAction->isEnabled());
  printAction->trigger();
  MenuCommands::unbind(nullptr, QStringLiteral("FichierImprimer"));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(runs, 1);

  file->setVisible(false);
  MenuBarView::syncAll();
  ASSERT_EQ(one.menuBar()->actions().size(), 1);
  EXPECT_EQ(one.menuBar()->actions().at(0)->text(), QStringLiteral("Edit && more"));
}

// A window joining the Window menu or inserting its own menu changes one
// menu: the others keep their actions, and only the changed one is made
// anew, in every window.
TEST_F(MenuTest, AChangeInOneMenuRefillsThatMenuAloneAndShowsIt) {
  auto window = MenuItem::create(QStringLiteral("WindowMenu"), QStringLiteral("Window"));
  auto first = MenuItem::create(QStringLiteral("w1"), QStringLiteral("First window"), QStringLiteral("Cmd-1"));
  window->append(first);
  bar->append(window);
  PositionSavingWindow one;
  MenuBarView* view = MenuBarView::of(one.menuBar());
  ASSERT_NE(view, nullptr);
  // Guarded: an action deleted and another made at its address would pass
  // a comparison of plain pointers.
  const QPointer<QAction> closeAction = qrxtest::shownAction(one.menuBar(), close.get());
  const QPointer<QAction> loadAction = qrxtest::shownAction(one.menuBar(), load.get());
  ASSERT_TRUE(closeAction && loadAction);

  // An item added to the Window menu.
  auto second = MenuItem::create(QStringLiteral("w2"), QStringLiteral("Second window"), QStringLiteral("Cmd-2"));
  window->append(second);
  MenuBarView::syncAll();
  ASSERT_TRUE(closeAction && loadAction);
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), close.get()), closeAction.data());
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), load.get()), loadAction.data());
  const QPointer<QAction> firstAction = qrxtest::shownAction(one.menuBar(), first.get());
  QMenu* windowMenu = one.menuBar()->actions().at(1)->menu();
  ASSERT_NE(windowMenu, nullptr);
  ASSERT_EQ(windowMenu->actions().size(), 2);
  EXPECT_EQ(windowMenu->actions().at(1)->text(), QStringLiteral("Second window"));
  EXPECT_EQ(windowMenu->actions().at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));

  // A top-level menu inserted before it: the bar is remade, the unchanged
  // menus keep their actions.
  auto format = MenuItem::create(QStringLiteral("FormatMenu"), QStringLiteral("Format"));
  format->append(MenuItem::create(QStringLiteral("FormatBold"), QStringLiteral("Bold"), QStringLiteral("Cmd+B")));
  bar->insert(1, format);
  MenuBarView::syncAll();
  ASSERT_EQ(one.menuBar()->actions().size(), 3);
  EXPECT_EQ(one.menuBar()->actions().at(1)->text(), QStringLiteral("Format"));
  EXPECT_EQ(one.menuBar()->actions().at(2)->menu(), windowMenu);
  ASSERT_TRUE(closeAction && firstAction);
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), close.get()), closeAction.data());
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), first.get()), firstAction.data());
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), second.get()), windowMenu->actions().at(1));

  // A shortcut changed, an item removed from a submenu: that menu shows it.
  close->setShortcut(QStringLiteral("Cmd+Shift+W"));
  sets->remove(load);
  MenuBarView::syncAll();
  QAction* newClose = qrxtest::shownAction(one.menuBar(), close.get());
  ASSERT_NE(newClose, nullptr);
  EXPECT_EQ(newClose->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), load.get()), nullptr);
  ASSERT_TRUE(firstAction);
  EXPECT_EQ(qrxtest::shownAction(one.menuBar(), first.get()), firstAction.data());

  // A window made now shows the whole bar.
  PositionSavingWindow two;
  ASSERT_EQ(two.menuBar()->actions().size(), 3);
  EXPECT_EQ(two.menuBar()->actions().at(2)->menu()->actions().size(), 2);
}

// A window fills a menu when it first opens; the shortcuts of its items,
// a submenu's too, answer before that in every window, the newest
// included, and opening the menu neither loses nor doubles them.
TEST_F(MenuTest, ShortcutsAnswerInANewWindowBeforeItsMenusWereOpened) {
  load->setShortcut(QStringLiteral("Cmd+L"));
  int prints = 0;
  int loads = 0;
  MenuCommands::bind(nullptr, QStringLiteral("FichierImprimer"), [&] {
    ++prints;
    return true;
  });
  MenuCommands::bind(nullptr, QStringLiteral("EditLoadOneSet"), [&] {
    ++loads;
    return true;
  });
  print->setAutoEnable(true);
  load->setAutoEnable(true);
  const auto press = [](QWidget& window, Qt::Key key) {
    QTest::keyClick(&window, key, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };

  PositionSavingWindow one;
  activate(one);
  PositionSavingWindow two;
  activate(two);
  MenuCommands::runEnablingPass();
  press(two, Qt::Key_P);
  press(two, Qt::Key_L);
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(loads, 1);
  activate(one);
  press(one, Qt::Key_P);
  EXPECT_EQ(prints, 2);

  // Opened, the menu shows every item in the model's order, and each key
  // still runs its command once.
  activate(two);
  QMenu* fileMenu = two.menuBar()->actions().at(0)->menu();
  ASSERT_NE(fileMenu, nullptr);
  Q_EMIT fileMenu->aboutToShow();
  ASSERT_EQ(fileMenu->actions().size(), 4);
  EXPECT_EQ(fileMenu->actions().at(0)->text(), QStringLiteral("Close"));
  EXPECT_TRUE(fileMenu->actions().at(1)->isSeparator());
  EXPECT_EQ(fileMenu->actions().at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QMenu* setsMenu = fileMenu->actions().at(3)->menu();
  ASSERT_NE(setsMenu, nullptr);
  ASSERT_EQ(setsMenu->actions().size(), 1);
  EXPECT_EQ(setsMenu->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  EXPECT_EQ(qrxtest::shownAction(two.menuBar(), load.get()), setsMenu->actions().at(0));
  press(two, Qt::Key_P);
  press(two, Qt::Key_L);
  EXPECT_EQ(prints, 3);
  EXPECT_EQ(loads, 2);

  // A menu without a shortcut holds nothing until it opens from the bar,
  // and then shows its items.
  auto help = MenuItem::create(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
  help->append(MenuItem::create(QStringLiteral("HelpAbout"), QStringLiteral("About")));
  bar->append(help);
  MenuBarView::syncAll();
  ASSERT_EQ(two.menuBar()->actions().size(), 2);
  QMenu* helpMenu = two.menuBar()->actions().at(1)->menu();
  ASSERT_NE(helpMenu, nullptr);
  two.menuBar()->setActiveAction(helpMenu->menuAction());
  QCoreApplication::processEvents();
  ASSERT_EQ(helpMenu->actions().size(), 1);
  EXPECT_EQ(helpMenu->actions().at(0)->text(), QStringLiteral("About"));
  helpMenu->hide();

  // A window made once the model changed answers the new shortcut.
  print->setShortcut(QStringLiteral("Cmd+Shift+P"));
  MenuBarView::syncAll();
  PositionSavingWindow three;
  activate(three);
  MenuCommands::runEnablingPass();
  QTest::keyClick(&three, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(prints, 4);
}

TEST_F(MenuTest, ACloneIsADeepCopyThatKeepsTheItemClass) {
  MenuItem::Ptr copy = file->clone();
  ASSERT_EQ(copy->count(), file->count());
  EXPECT_NE(copy->item(0).get(), close.get());
  EXPECT_EQ(copy->item(0)->name(), QStringLiteral("FichierClose"));
  EXPECT_EQ(copy->item(0)->shortcut(), QStringLiteral("Cmd+W"));
  EXPECT_EQ(copy->child(QStringLiteral("EditLoadOneSet"))->text(), QStringLiteral("Load"));
  EXPECT_EQ(copy->item(0)->parent(), copy.get());
}

}  // namespace
