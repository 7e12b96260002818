// The print modules' base, the one walk of the registry behind the three
// Print commands (what each offers, how it chooses, what it fills) and the
// built-in modules' answers, with fake modules beside the two built-ins.
#include "PrintTestSupport.h"

#include "platform/Services.h"
#include "print/QRXPrintAutomaticReport.h"
#include "print/QRXPrintPage.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXSelection.h"
#include "util/PrinterSetup.h"

#include <QPainter>
#include <QPrinter>
#include <QWidget>

using namespace printtest;
using qrxprinting::PrintCommand;
using qrxprinting::PrintRequest;

namespace {

using Module = std::shared_ptr<FakePrintModule>;

// Fixture for the registry tests. Most tests hand their own vector to the walk, but the database
// list and the framework registry are shared by the whole process, so whatever a test puts there
// must be undone before the next one.
class PrintModules : public ::testing::Test {
protected:
  void TearDown() override {
    QRXDatabaseModule::theQrxDatabases.clear();
    framework() = FrameworkRegistry{};
  }

  // Returns the module as well as registering it, so a test can read its runs and filled fields
  // after a command. The expectations below show how the two lists combine: a table in both is
  // offered on its page windows, a table in the first alone on its lists, a table in the second
  // alone nowhere.
  Module add(const char* name, bool fromApplication, QStringList tables = {}, QStringList pageTables = {}) {
    auto module = std::make_shared<FakePrintModule>(q(name), fromApplication, std::move(tables), std::move(pageTables));
    registry.push_back(module);
    return module;
  }
  void addBuiltIns() {
    registry.push_back(std::make_shared<QRXPrintAutomaticReport>());
    registry.push_back(std::make_shared<QRXPrintPage>());
  }

  // Names the same table twice: tableName is what the module is told to print, offeringTable is
  // what decides whether it is offered. A test that needs them to differ overrides the second one
  // afterwards.
  static PrintRequest request(PrintCommand command, const QString& table = QString()) {
    PrintRequest r;
    r.command = command;
    r.chooserMessage = q("Choose Print Model\u2026");
    r.tableName = table;
    r.offeringTable = table;
    return r;
  }
  // Gives back the number of modules that ran, which is 0 when the chooser is cancelled or nothing
  // is offered.
  int run(PrintCommand command, const QString& table = QString()) {
    return qrxprinting::runPrintModules(registry, request(command, table));
  }

  // The order matters: modules are offered in it, and a scripted chooser answer is an index into
  // the offered names.
  std::vector<QRXPrintClassPtr> registry;
};

TEST_F(PrintModules, EachCommandOffersItsModulesInRegistryOrder) {
  const QString report = q("Automatic Report\u2026");
  const QString window = q("Print window\u2026");
  addBuiltIns();
  using qrxprinting::offeredNames;
  // The two built-ins alone: a list the report, a page the window, the
  // application nothing.
  EXPECT_EQ(offeredNames(registry, PrintCommand::List, q("album")), QStringList{report});
  // The window module also says yes to printing from a table, yet the list above does not offer
  // it: a yes for the page window keeps a module off the lists.
  EXPECT_EQ(offeredNames(registry, PrintCommand::PageWindow, q("album")), QStringList{window});
  EXPECT_EQ(offeredNames(registry, PrintCommand::Application, QString()), QStringList());

  add("Cards", false, {q("album")}, {q("album")});  // page windows of album only
  add("Neither", false, {}, {q("album")});          // prints no table: nowhere
  add("Everywhere", true);
  // Everywhere prints from the application and has no tables of its own, yet it is expected for
  // each command and table here. Cards is missing from the album list because album is also among
  // its page tables.
  const struct {
    PrintCommand command;
    const char* table;
    QStringList offered;
  } cases[] = {
      {PrintCommand::Application, "", {q("Everywhere")}},
      {PrintCommand::List, "album", {report, q("Everywhere")}},
      {PrintCommand::PageWindow, "album", {window, q("Cards"), q("Everywhere")}},
      {PrintCommand::PageWindow, "artist", {window, q("Everywhere")}},
      {PrintCommand::List, "artist", {report, q("Everywhere")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(offeredNames(registry, c.command, q(c.table)), c.offered);
  }
}

TEST_F(PrintModules, EachCommandChoosesByItsOwnRule) {
  Module labels = add("Labels", true);
  const struct {
    const char* name;
    PrintCommand command;
    const char* table;
    // An empty optional is a cancelled chooser. In the list and page rows it also proves the
    // shortcut: had the chooser been opened, the cancel would have given 0 runs instead of 1.
    std::optional<QList<int>> answer;
    bool asked;
    QStringList names;
    int ran;
  } cases[] = {
      // The application asks even for one module.
      {"application, one", PrintCommand::Application, "", QList<int>{0}, true, {q("Labels")}, 1},
      {"application, cancelled", PrintCommand::Application, "", std::nullopt, true, {q("Labels")}, 0},
      // A list and a page run a lone module at once.
      {"list, one", PrintCommand::List, "album", std::nullopt, false, {}, 1},
      {"page, one", PrintCommand::PageWindow, "album", std::nullopt, false, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the same dialogs and the same module, so recorded requests, a leftover
    // answer and earlier runs must go before each case, or the counts below would add up across
    // cases.
    dialogs().choiceRequests.clear();
    dialogs().choiceAnswers = {c.answer};
    labels->runs.clear();
    EXPECT_EQ(run(c.command, q(c.table)), c.ran);
    EXPECT_EQ(!dialogs().choiceRequests.empty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(dialogs().choiceRequests.back().prompt, q("Choose Print Model\u2026"));
      EXPECT_FALSE(dialogs().choiceRequests.back().multiple);
      EXPECT_EQ(chooserNames(), c.names);
    }
    EXPECT_EQ(labels->runs.size(), c.ran);
  }

  // Nothing offered: a list still opens the chooser (empty), a page and the
  // application show nothing.
  registry.clear();
  // Prints artist only, so a request for album finds a module in the registry but nothing to
  // offer. The registry was emptied first because Labels would be offered everywhere.
  add("Elsewhere", false, {q("artist")});
  for (PrintCommand command : {PrintCommand::List, PrintCommand::PageWindow, PrintCommand::Application}) {
    dialogs().choiceRequests.clear();
    dialogs().choiceAnswers = {std::nullopt};
    EXPECT_EQ(run(command, q("album")), 0);
    // A lone module skips the chooser on a list, an empty offer does not: with no names the list
    // still asks once, and the cancel scripted above ends it with 0 runs.
    EXPECT_EQ(dialogs().choiceRequests.size(), command == PrintCommand::List ? 1u : 0u);
    if (command == PrintCommand::List) {
      EXPECT_TRUE(chooserNames().isEmpty());
    }
  }
}

// The chooser answers with a position, but the modules are then matched by name without regard to
// case. Index 0 gives "Labels", which fits the first and the third module, so 2 run while Sheets
// stays idle. The chooser itself does not merge the two spellings.
TEST_F(PrintModules, EveryModuleOfTheChosenNameRunsWhateverItsCase) {
  Module first = add("Labels", true);
  Module other = add("Sheets", true);
  Module second = add("LABELS", false, {q("album")}, {q("album")});
  // Several names on a page: it asks; the choice is the first "Labels".
  dialogs().choiceAnswers = {QList<int>{0}};
  EXPECT_EQ(run(PrintCommand::PageWindow, q("album")), 2);
  EXPECT_EQ(chooserNames(), (QStringList{q("Labels"), q("Sheets"), q("LABELS")}));
  EXPECT_EQ(first->runs, QStringList{q("Labels [album]")});
  EXPECT_EQ(second->runs, QStringList{q("LABELS [album]")});
  EXPECT_TRUE(other->runs.isEmpty());
}

TEST_F(PrintModules, TheApplicationsPrintFillsItsValues) {
  auto database = std::make_shared<QRXDatabase>();
  // The request below is given no database, so the one expected in the module afterwards has to
  // come from this list.
  QRXDatabaseModule::QRXAppendDatabase(database);
  Module module = add("Labels", true);
  QWidget list;
  QPainter painter;
  // These leftovers differ from what the command must leave behind, so a field that was not filled
  // shows up: row 7 must become -1, index 3 must become 0, and the list, table and selection must
  // be emptied.
  module->mCCQRXList = &list;
  module->mStartTable = q("album");
  module->mSelection = std::make_shared<QRXSelection>(q("album"), 1);
  module->mRowID = 7;
  module->mDBIndex = 3;
  module->mPrinterGraphics = &painter;
  QWidget front;
  PrintRequest r = request(PrintCommand::Application);
  r.front = &front;
  r.printerSetup = std::make_shared<QPrinter>();
  r.printerSetupString = Utilitaires::pageSetupString(*r.printerSetup);
  dialogs().choiceAnswers = {QList<int>{0}};
  ASSERT_EQ(qrxprinting::runPrintModules(registry, r), 1);
  // The fake records its name and the table it was given in brackets; the application passes an
  // empty table.
  EXPECT_EQ(module->runs, QStringList{q("Labels []")});
  EXPECT_EQ(module->mCCQRXList.data(), nullptr);
  EXPECT_EQ(module->mParent.data(), &front);
  EXPECT_EQ(module->mStartTable, QString());
  EXPECT_EQ(module->mDBIndex, 0);
  EXPECT_EQ(module->mPrinterSetup, r.printerSetup);
  EXPECT_EQ(module->mPrinterSetupString, r.printerSetupString);
  EXPECT_EQ(module->mSelection, nullptr);
  EXPECT_EQ(module->mRecordSet, nullptr);
  EXPECT_EQ(module->mRowID, -1);
  EXPECT_EQ(module->mDatabase, database);
  EXPECT_EQ(module->mPrinterGraphics, &painter);  // never filled by a command
}

TEST_F(PrintModules, AListFillsItsOwnValuesOnlyAndKeepsTheOthers) {
  auto pageDatabase = std::make_shared<QRXDatabase>();
  auto listDatabase = std::make_shared<QRXDatabase>();
  // Printed from the page windows of artist and from the lists of album.
  Module module = add("Report", false, {q("album"), q("artist")}, {q("artist")});
  QWidget pageWindow;
  PrintRequest fromPage = request(PrintCommand::PageWindow, q("artist"));
  fromPage.front = &pageWindow;
  fromPage.databaseIndex = 2;
  fromPage.database = pageDatabase;
  fromPage.printerSetup = std::make_shared<QPrinter>();
  // A text that no page setup would produce, so it can be recognised after the list command has
  // run on the same module.
  fromPage.printerSetupString = q("from the page");
  fromPage.selection = std::make_shared<QRXSelection>(q("artist"), 2);
  fromPage.rowID = 12;
  ASSERT_EQ(qrxprinting::runPrintModules(registry, fromPage), 1);
  // A page command leaves no list in the module, which makes the list widget seen after the second
  // run the work of the list command.
  EXPECT_EQ(module->mCCQRXList.data(), nullptr);
  EXPECT_EQ(module->mDBIndex, 2);
  EXPECT_EQ(module->mRowID, 12);

  QWidget listWindow;
  // Declared after its parent so that it is destroyed first; otherwise the parent's destructor
  // would try to delete a child living on the stack.
  QWidget listWidget(&listWindow);
  // Setup, selection and row are deliberately left unset in this request: the module must keep the
  // page's values rather than receive these empty ones.
  PrintRequest fromList = request(PrintCommand::List, q("album al"));
  // The offer is decided by the plain table, while the module is run with the full text "album
  // al", as its recorded runs show.
  fromList.offeringTable = q("album");
  fromList.front = &listWindow;
  fromList.list = &listWidget;
  fromList.databaseIndex = 1;
  fromList.database = listDatabase;
  ASSERT_EQ(qrxprinting::runPrintModules(registry, fromList), 1);
  EXPECT_EQ(module->runs, (QStringList{q("Report [artist]"), q("Report [album al]")}));
  EXPECT_EQ(module->mCCQRXList.data(), &listWidget);
  EXPECT_EQ(module->mParent.data(), &listWindow);
  EXPECT_EQ(module->mStartTable, q("album al"));
  EXPECT_EQ(module->mDBIndex, 1);
  EXPECT_EQ(module->mDatabase, listDatabase);
  // What a list does not fill stays as the page left it.
  EXPECT_EQ(module->mPrinterSetup, fromPage.printerSetup);
  EXPECT_EQ(module->mPrinterSetupString, q("from the page"));
  EXPECT_EQ(module->mSelection, fromPage.selection);
  EXPECT_EQ(module->mRowID, 12);
}

TEST_F(PrintModules, AProgramRemovesABuiltInModuleByItsClass) {
  qrxprint::registerPrintLayer();
  {
    // This application ends with its block, before the second one is created, so the registry read
    // further down is the second one's.
    ScriptedPrintApp app;
    app.DefinePrintModules();
    ASSERT_EQ(app.mPrintModules.size(), 2u);
    EXPECT_EQ(app.mPrintModules[0]->className(), q("QRXPrintAutomaticReport"));
    EXPECT_EQ(app.mPrintModules[1]->className(), q("QRXPrintPage"));
  }
  ScriptedPrintApp app;
  Module cards = std::make_shared<FakePrintModule>(q("Cards"), false, QStringList{q("album")}, QStringList{q("album")});
  // The hook can remove a built-in only because both are already registered when it runs. Removal
  // goes by class name, not by the name shown to the user. Two built-ins, less one, plus Cards
  // gives the size of 2. The captured pointer is a copy that shares ownership of the module.
  app.defineModules = [cards](QRXApplication& a) {
    a.RemovePrintModule(q("QRXPrintPage"));
    a.AddPrintModule(cards);
  };
  app.DefinePrintModules();
  ASSERT_EQ(app.mPrintModules.size(), 2u);
  EXPECT_EQ(app.mPrintModules[0]->className(), q("QRXPrintAutomaticReport"));
  // The page windows see the application's registry: only the program's
  // own page-window module is left to them.
  const auto seen = qrxprinting::registeredPrintModules();
  EXPECT_EQ(qrxprinting::offeredNames(seen, PrintCommand::PageWindow, q("album")), QStringList{q("Cards")});
  EXPECT_EQ(qrxprinting::offeredNames(seen, PrintCommand::PageWindow, q("artist")), QStringList());
  // Cards prints album too, but as a page-window module it does not appear on the list.
  EXPECT_EQ(qrxprinting::offeredNames(seen, PrintCommand::List, q("album")), QStringList{q("Automatic Report\u2026")});
}

TEST_F(PrintModules, TheBaseAnswersNoAndAlertsWhenRunWithoutItsOwnPrint) {
  QRXPrintClass base;
  // A fresh module starts at index 1 and row 0, which differ from the 0 and -1 an application
  // command fills in.
  EXPECT_EQ(base.mDBIndex, 1);
  EXPECT_EQ(base.mRowID, 0);
  EXPECT_EQ(base.mPrinterGraphics, nullptr);
  EXPECT_FALSE(base.CanPrintFromApplication());
  EXPECT_FALSE(base.CanPrintFromTable(q("album")));
  EXPECT_FALSE(base.CanPrintFromPageWindow(q("album")));
  // "Untitled" is the answer while mDisplayName is empty; once set, the field is returned as it
  // is.
  EXPECT_EQ(base.DisplayName(), q("Untitled"));
  base.mDisplayName = q("Labels");
  EXPECT_EQ(base.DisplayName(), q("Labels"));
  base.DoPrint(q("album"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages.front().message, q("You must override this function !"));
  EXPECT_EQ(dialogs().messages.front().explanation, QString());
  // The alert takes the place of printing: the base stops before any print dialog.
  EXPECT_EQ(printing().printDialogs, 0);
}

TEST_F(PrintModules, PageSetupKeepsItsTextOnlyWhenConfirmed) {
  QRXPrintClass module;
  // One answer is used by each DoPageSetup call, in this order: cancel, confirm, cancel.
  printing().pageSetupAnswers = {false, true, false};
  module.DoPageSetup();  // cancelled: a setup object, no text
  ASSERT_NE(module.mPrinterSetup, nullptr);
  EXPECT_EQ(module.mPrinterSetupString, QString());
  const auto setup = module.mPrinterSetup;
  printing().configure = [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); };
  module.DoPageSetup();
  // The object made by the cancelled call is reused, not replaced, so anyone sharing the pointer
  // sees the confirmed orientation.
  EXPECT_EQ(module.mPrinterSetup, setup);
  EXPECT_TRUE(module.mPrinterSetupString.contains(q("orientation=landscape")));
  EXPECT_EQ(module.mPrinterSetupString, Utilitaires::pageSetupString(*setup));
  const QString confirmed = module.mPrinterSetupString;
  // Changes the setup directly, so that it no longer agrees with the stored text when the third
  // dialog is cancelled.
  setup->setPageOrientation(QPageLayout::Portrait);
  module.DoPageSetup();  // cancelled: the confirmed text stays
  EXPECT_EQ(module.mPrinterSetupString, confirmed);
  EXPECT_EQ(printing().pageSetups, 3);
}

TEST_F(PrintModules, TheBuiltInsAnswerAsTheirTableSays) {
  QRXPrintPage window;
  QRXPrintAutomaticReport report;
  EXPECT_EQ(window.DisplayName(), q("Print window\u2026"));
  EXPECT_EQ(report.DisplayName(), q("Automatic Report\u2026"));
  for (QRXPrintClass* module : {static_cast<QRXPrintClass*>(&window), static_cast<QRXPrintClass*>(&report)}) {
    EXPECT_FALSE(module->CanPrintFromApplication());
    EXPECT_TRUE(module->CanPrintFromTable(q("album")));
    // An empty table name is accepted as well: the built-ins do not look for a particular table.
    EXPECT_TRUE(module->CanPrintFromTable(QString()));
  }
  EXPECT_TRUE(window.CanPrintFromPageWindow(q("album")));
  // This no is what puts the report on lists, and the window's yes is what puts it on pages.
  EXPECT_FALSE(report.CanPrintFromPageWindow(q("album")));
}

}  // namespace
