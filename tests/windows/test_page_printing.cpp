// Print and Page Setup of a page window: the print modules offered on the
// page (none, one, several, the same name twice, a cancelled choice), the
// page's values handed to the chosen module, the window's own page setup,
// and the page's handlers asked before the application's.
#include "WindowsTestSupport.h"

#include "grid/CommonListBox.h"
#include "records/QRXSelection.h"
#include "support/Doubles.h"
#include "util/WindowsAndControls.h"

#include <QPrinter>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A print module whose answers a test sets and which notes what it was
// given when it printed.
class FakePrintModule : public QRXPrintClass {
public:
  FakePrintModule(const QString& name, bool fromApplication, QStringList tables, QStringList pageTables)
      : mFromApplication(fromApplication), mTables(std::move(tables)), mPageTables(std::move(pageTables)) {
    mDisplayName = name;
  }
  bool CanPrintFromApplication() override { return mFromApplication; }
  bool CanPrintFromTable(const QString& table) override { return mTables.contains(table); }
  bool CanPrintFromPageWindow(const QString& table) override { return mPageTables.contains(table); }
  QString DisplayName() override { return mDisplayName; }
  void DoPrint(const QString& table) override {
    printedFrom << table;
    calls() << mDisplayName + q(" prints");
  }

  QStringList printedFrom;

private:
  bool mFromApplication;
  QStringList mTables;
  QStringList mPageTables;
};

using Module = std::shared_ptr<FakePrintModule>;

class PagePrinting : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    QRXDatabaseModule::pageWindowServices().printModules = [this] {
      return std::vector<QRXPrintClassPtr>(modules.begin(), modules.end());
    };
  }
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices().printModules = nullptr;
    MenuCommands::unbind(nullptr, q("FichierImprimer"));
    MenuCommands::unbind(nullptr, q("FichierMiseEnPage"));
    PageTest::TearDown();
  }

  std::unique_ptr<TestPage> page(qint64 rowID) {
    std::unique_ptr<TestPage> p(QRXPageWindow::make<TestPage>(db, q("customer"), rowID, [](TestPage& t) {
      at(1, new TestField(t.area, q("first"), q("customer"), q("FirstName")));
    }));
    p->BeforeEditing();
    return p;
  }
  // A module printing from the page windows of its tables when fromPage,
  // or of pageTables when given.
  Module add(const char* name, bool fromApplication, QStringList tables = {}, bool fromPage = false,
             QStringList pageTables = {}) {
    if (fromPage && pageTables.isEmpty()) pageTables = tables;
    modules.push_back(
        std::make_shared<FakePrintModule>(q(name), fromApplication, std::move(tables), std::move(pageTables)));
    return modules.back();
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  qrxtest::ScriptedPrinting& printing() { return *qrxtest::doubles().printing; }

  std::vector<Module> modules;
};

TEST_P(PagePrinting, PrintOffersTheModulesThatPrintFromThePage) {
  const QStringList customer = {q("customer")};
  const QStringList employee = {q("employee")};
  struct Registered {
    const char* name;
    bool fromApplication;
    QStringList tables;
    bool fromPage;
    QStringList pageTables = {};
  };
  const struct {
    const char* name;
    std::vector<Registered> registry;
    std::optional<QList<int>> choice;
    QStringList offered;  // the names of the choice; empty: no choice shown
    QStringList printed;
  } cases[] = {
      // "Report" prints its table but not from a page.
      // "Cards" prints customers, but from the pages of employees only.
      {"none qualifies",
       {{"Labels", false, employee, true},
        {"Report", false, customer, false},
        {"Cards", false, customer, true, employee}},
       std::nullopt,
       {},
       {}},
      {"one prints at once",
       {{"Automatic Report\u2026", false, customer, false}, {"Print window\u2026", false, customer, true}},
       std::nullopt,
       {},
       {q("Print window\u2026 prints")}},
      {"several are offered in registry order",
       {{"Print window\u2026", false, customer, true},
        {"Everything", true, {}, false},
        {"Labels", false, employee, true}},
       QList<int>{1},
       {q("Print window\u2026"), q("Everything")},
       {q("Everything prints")}},
      {"the same name twice prints both",
       {{"Twin", true, {}, false}, {"Other", true, {}, false}, {"Twin", false, customer, true}},
       QList<int>{0},
       {q("Twin"), q("Other"), q("Twin")},
       {q("Twin prints"), q("Twin prints")}},
      {"a cancelled choice prints nothing",
       {{"Everything", true, {}, false}, {"Print window\u2026", false, customer, true}},
       std::nullopt,
       {q("Everything"), q("Print window\u2026")},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    modules.clear();
    calls().clear();
    dialogs().choiceRequests.clear();
    for (const Registered& m : c.registry) add(m.name, m.fromApplication, m.tables, m.fromPage, m.pageTables);
    dialogs().choiceAnswers.push_back(c.choice);
    auto p = page(1);
    EXPECT_FALSE(p->_FichierImprimer_Action());  // never taken
    if (c.offered.isEmpty()) {
      EXPECT_TRUE(dialogs().choiceRequests.empty());
    } else {
      ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
      const platform::ChoiceRequest& asked = dialogs().choiceRequests.front();
      EXPECT_EQ(asked.prompt, q("Choose Print Model\u2026"));
      EXPECT_FALSE(asked.multiple);
      QStringList names;
      for (const QStringList& row : asked.rows) names << row.first();
      EXPECT_EQ(names, c.offered);
    }
    EXPECT_EQ(calls().filter(q(" prints")), c.printed);
    dialogs().choiceAnswers.clear();
  }
}

TEST_P(PagePrinting, TheModuleGetsThePagesValuesAndItsOwnPageSetup) {
  Module module = add("Print window\u2026", false, {q("customer")}, true);
  auto p = page(2);
  auto selection = std::make_shared<QRXSelection>(q("customer"), 1);
  selection->AddElements(std::vector<qint64>{1, 2, 3});
  p->SetSelection(selection, 2);
  module->mCCQRXList = p.get();  // a list of an earlier print
  p->_FichierImprimer_Action();
  EXPECT_EQ(module->printedFrom, QStringList{q("customer")});
  EXPECT_EQ(module->mCCQRXList.data(), nullptr);
  EXPECT_EQ(module->mStartTable, q("customer"));
  EXPECT_EQ(module->mRecordSet, p->mRecordSet);
  EXPECT_EQ(module->mRowID, 2);
  EXPECT_EQ(module->mSelection, selection);
  EXPECT_EQ(module->mParent.data(), Utilitaires::FrontWindow(0));
  EXPECT_EQ(module->mDBIndex, 1);
  EXPECT_EQ(module->mDatabase, db);
  // Before any Page Setup in this window: no setup.
  EXPECT_EQ(module->mPrinterSetup, nullptr);
  EXPECT_EQ(module->mPrinterSetupString, QString());

  printing().pageSetupAnswers = {true};
  printing().configure = [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); };
  EXPECT_TRUE(p->_FichierMiseEnPage_Action());
  p->_FichierImprimer_Action();
  ASSERT_NE(module->mPrinterSetup, nullptr);
  EXPECT_EQ(module->mPrinterSetupString, CommonListBox::pageSetupString(*module->mPrinterSetup));
  EXPECT_TRUE(module->mPrinterSetupString.contains(q("orientation=landscape")));

  // Another page window of the same table keeps no setup of its own.
  auto other = page(1);
  other->_FichierImprimer_Action();
  EXPECT_EQ(module->mPrinterSetup, nullptr);
  EXPECT_EQ(module->mPrinterSetupString, QString());
}

TEST_P(PagePrinting, ACancelledPageSetupKeepsTheSetupObjectAndItsString) {
  Module module = add("Print window\u2026", false, {q("customer")}, true);
  auto p = page(1);
  printing().pageSetupAnswers = {false};
  EXPECT_TRUE(p->_FichierMiseEnPage_Action());
  p->_FichierImprimer_Action();
  EXPECT_NE(module->mPrinterSetup, nullptr);
  EXPECT_EQ(module->mPrinterSetupString, QString());
  // Confirmed, then cancelled: the confirmed string stays.
  printing().pageSetupAnswers = {true, false};
  p->_FichierMiseEnPage_Action();
  p->_FichierImprimer_Action();
  const QString confirmed = module->mPrinterSetupString;
  EXPECT_FALSE(confirmed.isEmpty());
  p->_FichierMiseEnPage_Action();
  p->_FichierImprimer_Action();
  EXPECT_EQ(module->mPrinterSetupString, confirmed);
  EXPECT_EQ(printing().pageSetups, 3);
}

TEST_P(PagePrinting, ThePagesHandlersAreAskedBeforeTheApplications) {
  add("Everything", true);
  MenuCommands::bind(nullptr, q("FichierImprimer"), [] {
    calls() << q("application Print");
    return true;
  });
  MenuCommands::bind(nullptr, q("FichierMiseEnPage"), [] {
    calls() << q("application Page Setup");
    return true;
  });
  auto p = page(1);
  p->show();
  MenuCommands::noteActivated(p.get());
  printing().pageSetupAnswers = {true};
  calls().clear();
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierImprimer")));
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierMiseEnPage")));
  // Print is not taken by the page, so the application's Print follows; its
  // Page Setup is.
  EXPECT_EQ(calls(), QStringList({q("Everything prints"), q("application Print")}));
  EXPECT_EQ(printing().pageSetups, 1);
  // File > Close goes to the page too.
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierClose")));
  EXPECT_FALSE(p->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, PagePrinting, testing::Values(Engine::SQLite), recordstest::engineName);

}  // namespace
