// Construction of a record page window on an SQLite file and a PostgreSQL
// database: the three constructor forms, the finishing step, the collection
// of the bound controls and included lists (tab order, containers, one
// level into the page host, tab pages), the title, the record-list lookups
// and the loss of focus reported by a control.
#include "WindowsTestSupport.h"

#include "platform/Errors.h"
#include "windows/CCQRXPage.h"
#include "windows/QRXTabPanel.h"

#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A control destroyed since the collection has a null widget(); it is listed as "<gone>" rather
// than left out, so the names keep their positions and their count.
QStringList boundNames(const QRXPageWindow& page) {
  QStringList names;
  for (const QRXPageControlRef& ref : page.qrxcontrols)
    names << (ref.widget() ? ref.widget()->objectName() : q("<gone>"));
  return names;
}

// Works on plain pointers, so unlike boundNames it needs every list to be still alive.
QStringList listNames(const std::vector<CCQRXList*>& lists) {
  QStringList names;
  for (CCQRXList* list : lists) names << list->objectName();
  return names;
}

// An included list of the customer's invoices, placed in a holder.
CCQRXList* invoiceList(QWidget* holder, const QString& name) {
  // The holder may be null: a list meant for a page host is made without a parent and then handed
  // to EmbedWithin.
  auto* list = new CCQRXList(holder);
  list->setObjectName(name);
  list->mTableName = q("invoice");
  // These two names tie the list to its page: the invoices shown are those whose CustomerId equals
  // the key of the father customer.
  list->mFatherFieldName = q("customer.CustomerId");
  list->mSonFieldName = q("invoice.CustomerId");
  return list;
}

// Writes the list's and the tab panel's events to calls().
class RecordingOwners : public CCQRXListOwner, public QRXTabPanelOwner {
public:
  // Both overloads write to the same log as the page's own events, so one comparison of calls()
  // proves the order between lists, panels and page. The object name must be set before the
  // finishing step, since it is read when the event comes.
  void Open(CCQRXList& list) override { calls() << list.objectName() + q(".Open"); }
  void Open(QRXTabPanel& panel) override { calls() << panel.objectName() + q(".Open"); }
};

class PageConstruction : public PageTest {};

// Zero alone stands for a new record here. A negative row id is kept as given and counts as an
// existing record, so a test such as "rowID <= 0" in the page would break the second half.
TEST_P(PageConstruction, FiveArgumentFormForANewRecordAndANegativeRowID) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 0));
  EXPECT_TRUE(page->IsAddingNewRecord());
  EXPECT_EQ(page->mPrimaryKeyFieldName, col("CustomerId"));
  EXPECT_EQ(page->mDBIndex, 1);
  EXPECT_EQ(page->mDatabase, db);
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(page->GetSelection(), nullptr);
  // Without a designed title the caption is built from the table name, and the row id follows in
  // parentheses even when it is 0.
  page->SetWindowTitle();
  EXPECT_EQ(page->windowTitle(), q("Edit Record customer (0)"));

  std::unique_ptr<TestPage> negative(QRXPageWindow::make<TestPage>(db, q("customer"), -5));
  EXPECT_FALSE(negative->IsAddingNewRecord());
  EXPECT_EQ(negative->GetRowID(), -5);
  negative->SetWindowTitle();
  EXPECT_EQ(negative->windowTitle(), q("Edit Record customer (-5)"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(PageConstruction, DesignedTitleAndTheSubclassSuffix) {
  std::unique_ptr<TestPage> page(
      QRXPageWindow::make<TestPage>(db, q("customer"), 12, TestPage::Build(), q("Customer")));
  page->SetWindowTitle();
  EXPECT_EQ(page->windowTitle(), q("Customer (12)"));
  // The title is built afresh at each call, not extended: the second call gives "Customer (12)
  // (Luis)", with the count once, although "Customer (12)" was already set.
  page->suffix = q(" (Luis)");
  page->SetWindowTitle();
  EXPECT_EQ(page->windowTitle(), q("Customer (12) (Luis)"));
}

TEST_P(PageConstruction, DatabaseIndexFormAndMissingDatabases) {
  // The cast selects the constructor that takes a database index; index 1 is the one db carries.
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(qint64(1), q("invoice"), 3));
  EXPECT_EQ(page->mDatabase, db);
  EXPECT_EQ(page->mPrimaryKeyFieldName, col("InvoiceId"));
  // A missing database, by index or by pointer, stops the construction with an exception, whereas
  // an unknown table only raises an alert and still yields a page. The pages are built directly
  // here because the constructor itself must throw.
  EXPECT_THROW(TestPage(qint64(9), q("invoice"), 3), platform::NilObjectError);
  EXPECT_THROW(TestPage(QRXDatabasePtr(), q("invoice"), 3), platform::NilObjectError);
}

TEST_P(PageConstruction, AnUnknownTableIsReportedAndLeavesTheKeyEmpty) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("nosuch"), 1));
  EXPECT_EQ(page->mPrimaryKeyFieldName, QString());
  EXPECT_EQ(alerts(), QStringList({q("Table nosuch does not exist !")}));
  // A known table without a key is no error.
  std::unique_ptr<TestPage> keyless(QRXPageWindow::make<TestPage>(db, q("nokey"), 1));
  EXPECT_EQ(keyless->mPrimaryKeyFieldName, QString());
  // The alerts add up over the test, so a count still at 1 means that the page on the keyless
  // table added none.
  EXPECT_EQ(alerts().size(), 1);
}

// The last argument of a container is its database index. Index 1 finds an open database and the
// container is left alone; index 5 finds none, so the page hands over its own.
TEST_P(PageConstruction, DatabaseOnlyFormGivesItsDatabaseToContainersWithoutOne) {
  TestContainer* withIndex = nullptr;
  TestContainer* withoutDatabase = nullptr;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, [&](TestPage& p) {
    withIndex = new TestContainer(p.area, q("withIndex"), q("customer"), q("FirstName"), 1);
    withoutDatabase = new TestContainer(p.area, q("withoutDatabase"), q("customer"), q("LastName"), 5);
  }));
  // This form has no table and no record. Its row id is -1 and not 0, which keeps the page from
  // passing for one that adds a record.
  EXPECT_EQ(page->GetRowID(), -1);
  EXPECT_EQ(page->mTableName, QString());
  EXPECT_EQ(page->mPrimaryKeyFieldName, QString());
  EXPECT_FALSE(page->IsAddingNewRecord());
  EXPECT_EQ(withoutDatabase->mGiven, db);
  EXPECT_EQ(withoutDatabase->inField->mDatabase, db);  // passed on inside
  EXPECT_EQ(withIndex->mGiven, nullptr);
  // The database comes after the page's Open, so a subclass's Open cannot yet count on it in such
  // containers. The outer container receives it first and passes it to its inner field.
  EXPECT_EQ(calls(), QStringList({q("page.GetToolbarIcon"), q("page.Open"), q("withoutDatabase.SetDatabase"),
                                  q("withoutDatabase_inner.SetDatabase")}));
}

TEST_P(PageConstruction, TheFiveArgumentFormGivesNoDatabaseWhileCollecting) {
  TestContainer* container = nullptr;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    container = new TestContainer(p.area, q("container"), q("customer"), q("FirstName"), 5);
  }));
  // Index 5 finds no database here either, yet this form hands none out. The log is checked as
  // well because mGiven would also stay null if SetDatabase were called with a null database.
  EXPECT_EQ(container->mGiven, nullptr);
  EXPECT_FALSE(calls().contains(q("container.SetDatabase")));
}

// The array of bound controls: by tab index (equal indexes keep the order
// of the window), containers bound as a whole, one level into the host,
// controls on tab pages; the included lists: record lists placed directly
// on the window only.
TEST_P(PageConstruction, CollectionOrderAndBothArrays) {
  CCQRXList* onWindow = nullptr;
  CCQRXList* inHost = nullptr;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    // Controls are created out of tab order on purpose, so that the expected array can come only
    // from sorting by index, with f1 before f1b at the shared index 1.
    at(3, new TestField(p.area, q("f3"), q("customer"), q("Company")));
    at(1, new TestField(p.area, q("f1"), q("customer"), q("FirstName")));
    at(1, new TestField(p.area, q("f1b"), q("customer"), q("LastName")));
    at(2, new TestContainer(p.area, q("c2"), q("customer"), q("Credit")));
    onWindow = at(0, invoiceList(p.area, q("listOnWindow")));
    auto* tabs = at(5, new QRXTabPanel(p.area));
    auto* tabPage = new QWidget;
    tabs->addTab(tabPage, q("Details"));
    at(5, new TestField(tabPage, q("onTab"), q("customer"), q("Born")));
    auto* host = at(4, new CCQRXPage(p.area));
    auto* hostContainer = new TestContainer(nullptr, q("hc"), q("customer"), q("Active"));
    host->EmbedWithin(hostContainer, 10, 10);
    // The index goes on the inner field, not on its container: inside the host the field is what
    // gets bound, while c2, placed on the window, is bound as a whole.
    at(6, hostContainer->inField);
    // A container inside a container of the host is one level too deep.
    auto* nested = new QWidget(hostContainer);
    WksUITools::SetContainerControl(nested);
    new TestField(nested, q("deep"), q("customer"), q("Photo"));
    inHost = invoiceList(nullptr, q("listInHost"));
    host->EmbedWithin(inHost, 10, 60);
  }));
  // By index this reads 0, 1, 1, 2, 3, 5, 6. The host (4) and the tab panel (5) are not bound
  // themselves, and neither "deep" nor the list in the host appears.
  EXPECT_EQ(boundNames(*page),
            QStringList({q("listOnWindow"), q("f1"), q("f1b"), q("c2"), q("f3"), q("onTab"), q("hc_inner")}));
  EXPECT_EQ(listNames(page->GetCCQRXListsDeLaPage()), QStringList({q("listOnWindow")}));
  // Collected again (the default page window does), nothing is listed twice.
  page->PopulateQRXControls(nullptr);
  EXPECT_EQ(boundNames(*page).size(), 7);
  EXPECT_EQ(page->GetCCQRXListsDeLaPage().size(), 1u);
  // This lookup also reaches into the host, so it finds the list that GetCCQRXListsDeLaPage leaves
  // out.
  EXPECT_EQ(listNames(page->GetCCQRXListInsideWindow()), QStringList({q("listOnWindow"), q("listInHost")}));
}

TEST_P(PageConstruction, ControlsOfEqualIndexKeepTheWindowsOrder) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [](TestPage& p) {
    // The names run backwards so that sorting by name would show. Equal indexes must keep creation
    // order, which calls for a stable sort; the field at -1 is created last and still comes first.
    for (const char* name : {"e", "d", "c", "b", "a"}) new TestField(p.area, q(name), q("customer"), q("FirstName"));
    at(-1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
  }));
  EXPECT_EQ(boundNames(*page), QStringList({q("first"), q("e"), q("d"), q("c"), q("b"), q("a")}));
}

TEST_P(PageConstruction, ControlsGoneAfterCollectionReadAsNone) {
  TestField* gone = nullptr;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    gone = at(1, new TestField(p.area, q("gone"), q("customer"), q("FirstName")));
    at(2, new TestField(p.area, q("kept"), q("customer"), q("LastName")));
  }));
  // The page still holds its reference to the control, which must now read as null and not as a
  // dangling pointer.
  delete gone;
  EXPECT_EQ(boundNames(*page), QStringList({q("<gone>"), q("kept")}));
  page->BeforeEditing();  // a gone control is passed over
  EXPECT_EQ(page->GetFieldValue(q("customer"), q("LastName")), q("O'Hara"));
}

// The finishing step opens the lists, then the tab panels, then raises the
// page's Open; the first show does not raise it again.
TEST_P(PageConstruction, FinishingStepOrder) {
  // Declared before the page so that it outlives it: the list and the tab panel keep a pointer to
  // this owner.
  RecordingOwners owners;
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    // The panel is created before the list, yet the list opens first: the order goes by kind of
    // control, not by creation.
    auto* tabs = new QRXTabPanel(p.area);
    tabs->setObjectName(q("tabs"));
    tabs->setPanelOwner(&owners);
    tabs->addTab(new QWidget, q("One"));
    invoiceList(p.area, q("list"))->setListOwner(&owners);
  }));
  EXPECT_EQ(calls(), QStringList({q("list.Open"), q("tabs.Open"), q("page.GetToolbarIcon"), q("page.Open")}));
  page->show();
  EXPECT_EQ(calls().count(q("page.Open")), 1);
  page->FinishConstruction();  // runs once
  EXPECT_EQ(calls().count(q("list.Open")), 1);
}

TEST_P(PageConstruction, AWindowMadeWithoutTheFinishingStepOpensAtItsFirstShow) {
  // Built directly instead of through make, so nothing has run the finishing step: the log stays
  // empty until show() raises the same two events.
  TestPage page(db, q("customer"), 1);
  EXPECT_TRUE(calls().isEmpty());
  page.show();
  EXPECT_EQ(calls(), QStringList({q("page.GetToolbarIcon"), q("page.Open")}));
}

TEST_P(PageConstruction, ListLookupByNameStaysInItsWindow) {
  CCQRXList* mine = nullptr;
  CCQRXList* other = nullptr;
  // The other window has a list of the same name and is made first, so a search across all windows
  // could return the wrong one. The lookups below also vary the case of the name, which must not
  // matter.
  std::unique_ptr<TestPage> second(QRXPageWindow::make<TestPage>(
      db, q("customer"), 2, [&](TestPage& p) { other = invoiceList(p.area, q("CCQRXListAlbums")); }));
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [&](TestPage& p) {
    auto* tabs = new QRXTabPanel(p.area);
    auto* tabPage = new QWidget;
    tabs->addTab(tabPage, q("Albums"));
    mine = invoiceList(tabPage, q("CCQRXListAlbums"));
  }));
  EXPECT_EQ(page->GetCCQRXListInsideWindow(q("ccqrxlistalbums")), mine);
  EXPECT_EQ(second->GetCCQRXListInsideWindow(q("CCQRXLISTALBUMS")), other);
  EXPECT_EQ(page->GetCCQRXListInsideWindow(q("CCQRXListTracks")), nullptr);
  // A list on a tab page lies on the window as much as one placed on it.
  EXPECT_EQ(page->GetCCQRXListsDeLaPage(), std::vector<CCQRXList*>({mine}));
}

TEST_P(PageConstruction, ALossOfFocusIsRaisedWithTheControlsName) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 1));
  // Making the page has already logged its icon and Open events; they are cleared so that the
  // comparison sees the focus event alone.
  calls().clear();
  QRXPageWindowInterface* asModuleSeesIt = page.get();
  asModuleSeesIt->QRXControlJustLostFocus(q("QRXTFcustomer_FirstName"));
  EXPECT_EQ(calls(), QStringList({q("page.ControlJustLostFocus QRXTFcustomer_FirstName")}));
}

// Runs each PageConstruction test once per engine. The caption test below is a plain TEST, as it
// needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, PageConstruction, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

// ------------------------------------------------------------ captions

TEST(RemoveParenthesisAtTheEnd, EveryCountInParenthesesGoesAndTheEndsAreTrimmed) {
  // Only digits directly between parentheses count, wherever they stand, so "(x)" and "( 3)"
  // remain. Inner spaces are kept: "Disc (1) of (2)" loses both counts, leaving "Disc  of " with
  // two spaces in the middle, and trimming removes just the last one. A caption that is nothing
  // but a count becomes empty.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"Albums (12)", "Albums"},
      {"Disc (1) of (2)", "Disc  of"},
      {"Tracks (0)", "Tracks"},
      {"Tracks", "Tracks"},
      {"(12)", ""},
      {"Tracks(12)", "Tracks"},
      {"Invoices (2019) (4)", "Invoices"},
      {" Notes (x) \t", "Notes (x)"},
      {"( 3)", "( 3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(QRXPageWindow::RemoveParenthesisAtTheEnd(q(c.before)), q(c.after)) << c.before;
}

}  // namespace
