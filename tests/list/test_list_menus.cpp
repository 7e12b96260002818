// The record list's menu commands as a user reaches them: items dispatched
// through MenuCommands with real focus in an offscreen window, a list
// placed directly on its window or on a tab page, two lists on one window,
// and the window scope the list binds in (asked with the focus anywhere in
// the window, never auto-enabling, enablers once per pass and last).
#include "ListTestSupport.h"

#include "appbase/MenuModel.h"
#include "grid/CommonListBox.h"
#include "records/ModuleTexts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace listtest;

namespace {

// A list whose commands record that they ran instead of acting.
class RecordingList : public CCQRXList {
public:
  explicit RecordingList(const QString& name, QWidget* parent = nullptr) : CCQRXList(parent), mName(name) {}
  QStringList* calls = nullptr;
  bool printAnswer = true;
  bool realPrint = false;

  void DoAddRecord() override { note("add"); }
  void OpenSelectedRecordsPageWindow() override { note("modify"); }
  void DeleteSelectedRecords() override { note("delete"); }
  void DuplicateSelectedRecords() override { note("duplicate"); }
  void FindDuplicateRecords() override { note("find duplicates"); }
  void DoFileImport() override { note("import"); }
  void DoFileExport() override { note("export"); }
  bool DoFilePrint() override {
    if (realPrint) return CCQRXList::DoFilePrint();
    note("print");
    return printAnswer;
  }

private:
  void note(const char* what) { *calls << mName + u' ' + q(what); }
  QString mName;
};

const QStringList kEditCommands = {q("EditionAddRecord"), q("EditionModifyRecord"), q("EditionDeleteRecord"),
                                   q("EditionDuplicateRecords"), q("EditFindDuplicates")};
const QStringList kFileCommands = {q("FichierImprimer"), q("FichierImporter"), q("FichierExporter")};

// What the list's handler does for each command, in the order above.
const QStringList kListActions = {q("add"),   q("modify"), q("delete"), q("duplicate"), q("find duplicates"),
                                  q("print"), q("import"), q("export")};

class ListMenuDispatch : public testing::Test {
protected:
  void SetUp() override {
    window.resize(900, 500);
    layout = new QVBoxLayout(&window);
    field = new QLineEdit(&window);
    layout->addWidget(field);
    // The window's own handlers: the next handler after a list that declines.
    for (const QString& name : kEditCommands + kFileCommands)
      MenuCommands::bind(&window, name, [this, name] {
        calls << q("window ") + name;
        return true;
      });
  }
  void TearDown() override {
    for (const QString& name : kEditCommands + kFileCommands) MenuCommands::unbind(nullptr, name);
  }

  RecordingList* placeList(const QString& name, QWidget* parent) {
    auto* list = new RecordingList(name, parent);
    list->calls = &calls;
    list->setListOwner(&owner);
    list->setMinimumSize(300, 200);
    return list;
  }
  RecordingList* onWindow(const QString& name) {
    RecordingList* list = placeList(name, &window);
    layout->addWidget(list);
    return list;
  }
  RecordingList* onTabPage(const QString& name) {
    auto* tabs = new QTabWidget(&window);
    auto* page = new QWidget;
    tabs->addTab(page, q("Page"));
    RecordingList* list = placeList(name, page);
    layout->addWidget(tabs);
    return list;
  }
  void show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    MenuCommands::noteActivated(&window);
  }
  void focus(QWidget* control) {
    control->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(control->hasFocus());
  }
  // Dispatches every command and answers who ran each.
  QStringList dispatchAll() {
    calls.clear();
    for (const QString& name : kEditCommands + kFileCommands)
      EXPECT_TRUE(MenuCommands::dispatch(name)) << name.toStdString();
    return calls;
  }
  static QStringList expected(const QStringList& who) {
    QStringList texts;
    const QStringList names = kEditCommands + kFileCommands;
    for (int i = 0; i < names.size(); ++i)
      texts << (who[i] == q("window") ? q("window ") + names[i] : who[i] + u' ' + kListActions[i]);
    return texts;
  }

  QWidget window;
  QVBoxLayout* layout = nullptr;
  QLineEdit* field = nullptr;
  RecordingListOwner owner;
  QStringList calls;
};

TEST_F(ListMenuDispatch, AListOnItsWindowTakesTheEditCommandsWhereverTheFocusIsAndFileOnesOnlyFocused) {
  RecordingList* list = onWindow(q("A"));
  show();
  focus(field);
  EXPECT_FALSE(list->hasFocus);
  EXPECT_TRUE(list->isTheActualListbox());
  const QString w = q("window"), a = q("A");
  EXPECT_EQ(dispatchAll(), expected({a, a, a, a, a, w, w, w}));
  // The plus-button event came first, and the delete raised no minus-button event.
  EXPECT_EQ(owner.events.filter(q("Clic")), QStringList{q("ClicPlusButton")});

  focus(list->inListbox());
  EXPECT_TRUE(list->hasFocus);
  EXPECT_EQ(dispatchAll(), expected({a, a, a, a, a, a, a, a}));
}

TEST_F(ListMenuDispatch, AListOnATabPageTakesThemOnlyWithItsGridFocused) {
  RecordingList* list = onTabPage(q("T"));
  show();
  focus(field);
  EXPECT_FALSE(list->isTheActualListbox());
  const QString w = q("window"), t = q("T");
  EXPECT_EQ(dispatchAll(), expected({w, w, w, w, w, w, w, w}));

  // Without a window handler, the application's runs.
  MenuCommands::unbind(&window, q("EditionDeleteRecord"));
  bool application = false;
  MenuCommands::bind(nullptr, q("EditionDeleteRecord"), [&application] { return application = true; });
  EXPECT_TRUE(MenuCommands::dispatch(q("EditionDeleteRecord")));
  EXPECT_TRUE(application);

  focus(list->inListbox());
  EXPECT_TRUE(list->isTheActualListbox());
  EXPECT_EQ(dispatchAll(), expected({t, t, t, t, t, t, t, t}));
}

TEST_F(ListMenuDispatch, TheOwnerTakingAddOverAndPrintsAnswer) {
  RecordingList* list = onWindow(q("A"));
  show();
  focus(list->inListbox());
  owner.plusAnswer = true;
  calls.clear();
  EXPECT_TRUE(MenuCommands::dispatch(q("EditionAddRecord")));  // still handled
  EXPECT_TRUE(calls.isEmpty()) << calls.join(q(", ")).toStdString();
  EXPECT_EQ(owner.events.filter(q("Clic")), QStringList{q("ClicPlusButton")});

  // Print answers what DoFilePrint answers: false leaves it to the window.
  list->printAnswer = false;
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierImprimer")));
  EXPECT_EQ(calls, (QStringList{q("A print"), q("window FichierImprimer")}));
}

TEST_F(ListMenuDispatch, TwoListsOfOneWindow) {
  RecordingList* first = onWindow(q("A"));
  RecordingList* second = onWindow(q("B"));
  show();
  const QString w = q("window"), a = q("A"), b = q("B");
  // The focused list is asked first.
  focus(second->inListbox());
  EXPECT_EQ(dispatchAll(), expected({b, b, b, b, b, b, b, b}));
  // Neither focused: the first list placed takes the Edit commands, and
  // neither the File ones.
  focus(field);
  EXPECT_EQ(dispatchAll(), expected({a, a, a, a, a, w, w, w}));
  focus(first->inListbox());
  EXPECT_EQ(dispatchAll(), expected({a, a, a, a, a, a, a, a}));
}

TEST_F(ListMenuDispatch, AnIncludedListsPrintReachesItsPageWindow) {
  RecordingList* list = onTabPage(q("I"));
  list->mFatherFieldName = q("artist.artistid");
  list->realPrint = true;
  show();
  focus(list->inListbox());
  calls.clear();
  EXPECT_FALSE(list->DoFilePrint());
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierImprimer")));
  EXPECT_EQ(calls, QStringList{q("window FichierImprimer")});
}

// ------------------------------------------------------------ the scope

class WindowScope : public ListMenuDispatch {
protected:
  void TearDown() override {
    MenuCommands::unbind(nullptr, q("Plain"));
    ListMenuDispatch::TearDown();
  }
};

TEST_F(WindowScope, NeverAutoEnablesAndItsEnablersRunOncePerPassLastTheFocusedOnes) {
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  show();

  MenuBar bar;
  auto menu = MenuItem::create(q("Menu"), q("Menu"));
  bar.append(menu);
  for (const char* name : {"Scoped", "Plain"}) {
    auto item = MenuItem::create(q(name), q(name));
    item->setAutoEnable(true);
    menu->append(item);
  }
  QStringList order;
  MenuCommands::bindInWindow(first, q("Scoped"), [] { return true; });
  MenuCommands::bind(nullptr, q("Plain"), [] { return true; });
  MenuCommands::addWindowEnabler(first, [&order](MenuBar&) { order << q("first"); });
  MenuCommands::addWindowEnabler(second, [&order](MenuBar&) { order << q("second"); });
  MenuCommands::addEnabler(&window, [&order](MenuBar&) { order << q("window"); });
  MenuCommands::addEnabler(first, [&order](MenuBar&) { order << q("first plain"); });

  focus(first);
  MenuCommands::runEnablingPass(&bar);
  EXPECT_FALSE(bar.child(q("Scoped"))->isEnabled());
  EXPECT_TRUE(bar.child(q("Plain"))->isEnabled());
  EXPECT_TRUE(MenuCommands::hasHandler(q("Scoped")));
  EXPECT_EQ(order, (QStringList{q("window"), q("first plain"), q("second"), q("first")}));

  // Focus elsewhere: the scoped binding still answers, and enablers of
  // controls outside the chain still run, the focused control's last.
  order.clear();
  focus(second);
  EXPECT_TRUE(MenuCommands::dispatch(q("Scoped")));
  MenuCommands::runEnablingPass(&bar);
  EXPECT_EQ(order, (QStringList{q("window"), q("first"), q("second")}));

  // Another window in front: neither runs.
  order.clear();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  MenuCommands::noteActivated(&other);
  MenuCommands::runEnablingPass(&bar);
  EXPECT_TRUE(order.isEmpty()) << order.join(q(", ")).toStdString();
  EXPECT_FALSE(MenuCommands::dispatch(q("Scoped")));
}

TEST_F(WindowScope, TheListsEnablingRunsAfterTheGrids) {
  RecordingList* list = onWindow(q("A"));
  show();
  focus(list->inListbox());
  MenuBar bar;
  auto menu = MenuItem::create(q("Edit"), q("Edit"));
  bar.append(menu);
  menu->append(MenuItem::create(q("EditionDeleteRecord"), q("Delete")));
  menu->append(MenuItem::create(q("FichierImprimer"), q("Print")));
  MenuCommands::runEnablingPass(&bar);
  // The grid set its caption first; the list's came after.
  EXPECT_EQ(bar.child(q("EditionDeleteRecord"))->text(), QRXDatabaseModule::kEditDelete());
  EXPECT_TRUE(bar.child(q("FichierImprimer"))->isEnabled());
  EXPECT_EQ(MenuCommands::enablingPass(), 0u);  // outside a pass
}

}  // namespace
