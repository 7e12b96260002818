// Page-window functions against test doubles of the page windows and the
// bound controls, which later layers implement.
#include "records/PageWindowFunctions.h"

#include "test_selection_support.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

// A widget that is also a bound control, so a walk over child widgets can find it and hand it a
// database. It only records what arrives.
class FakeControl : public QWidget, public QRXBoundControlInterface {
public:
  explicit FakeControl(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetDatabase(const QRXDatabasePtr& database) override {
    received = database;
    ++calls;
  }
  QRXDatabasePtr received;
  // Tells a control that was never reached from one that was handed a null database, which
  // received alone cannot do.
  int calls = 0;
};

// A page window without any interface of its own to show. The calls whose order matters append a
// word to a journal shared by several pages, so one list comparison checks both which window was
// used and in what order.
class FakePage : public QWidget, public QRXPageWindowInterface {
public:
  FakePage(QString table, qint64 rowID, QStringList* journal)
      : table_(std::move(table)), row_(rowID), journal_(journal) {}
  QString pageTableName() const override { return table_; }
  qint64 pageRowID() const override { return row_; }
  void setReturnRowIDControl(QRXBoundControlInterface* control) override {
    returnTo = control;
    journal_->append(QStringLiteral("return-to"));
  }
  void BeforeEditing() override { journal_->append(QStringLiteral("before-editing")); }
  void CallWindowbeforeediting() override { journal_->append(QStringLiteral("lists-before-editing")); }
  // The table name goes into the entry because several pages write to the same journal.
  void showPageWindow() override { journal_->append(QStringLiteral("show ") + table_); }
  // From here on the overrides only satisfy the interface. They leave no journal entry, so the
  // journal comparisons say nothing about whether they were called.
  void setPageDatabase(const QRXDatabasePtr&) override {}
  void setFatherList(QWidget*) override {}
  void SetSelection(const std::shared_ptr<QRXSelection>&, qint64) override {}
  void PreSetQRXControl(const QString&, const QString&) override {}
  void StoreForcedRowID(const QString&, const QString&) override {}
  bool HasOpenedQRXPageWindows() override { return false; }
  QString GetFieldValue(const QString&) override { return QString(); }
  void QRXControlJustLostFocus(const QString&) override {}
  bool SaveChanges(const QString&, const QString&) override { return false; }
  QRXBoundControlInterface* returnTo = nullptr;

private:
  QString table_;
  qint64 row_;
  // Not owned. It points at the fixture's journal, which outlives the pages because they are
  // locals of a test body.
  QStringList* journal_;
};

}  // namespace

class PageWindowFunctions : public ModuleTest {
protected:
  void TearDown() override {
    // The installed functions capture locals of the test body by reference, and those are gone by
    // now. Emptying the services first keeps the base teardown and later tests from calling them.
    pageWindowServices() = PageWindowServices{};
    ModuleTest::TearDown();
  }
  QStringList journal;
};

// Opening looks through the open windows by table and row id first and asks the factory only when
// none matches. The journal and the call counter together show which way was taken.
TEST_F(PageWindowFunctions, AnOpenWindowIsBroughtForwardElseTheFactoryMakesOne) {
  FakePage album(QStringLiteral("album"), 12, &journal);
  FakePage adding(QStringLiteral("artist"), 0, &journal);
  FakePage made(QStringLiteral("genre"), 3, &journal);
  int factoryCalls = 0;
  QString factoryText;
  // The page called made is left out of this list, so it can only be reached through the factory.
  pageWindowServices().openPageWindows = [&] { return std::vector<QRXPageWindowInterface*>{&album, &adding}; };
  pageWindowServices().newPageWindow = [&](const QRXDatabasePtr&, const QString& table, qint64 rowID, bool useDefault,
                                           const QString& text) -> QRXPageWindowInterface* {
    ++factoryCalls;
    factoryText = text;
    EXPECT_TRUE(useDefault);
    return table == QLatin1String("genre") && rowID == 3 ? &made : nullptr;
  };

  // The table name matches in any letter case: Album with row 12 finds the open page of album.
  EXPECT_EQ(QRXOpenPageWindow(nullptr, QStringLiteral("Album"), 12, true, QString()), &album);
  // Row id 0 is matched like any other id, so the open artist page with row 0 is shown and no
  // second one is made.
  EXPECT_EQ(QRXOpenPageWindow(nullptr, QStringLiteral("ARTIST"), 0, true, QString()), &adding);
  EXPECT_EQ(factoryCalls, 0);
  EXPECT_EQ(journal, (QStringList{QStringLiteral("show album"), QStringLiteral("show artist")}));

  journal.clear();
  FakeControl control;
  // This overload also takes the control that gets the row id back. It must be set before editing
  // is prepared, and the window is shown last.
  EXPECT_EQ(QRXOpenPageWindow(nullptr, QStringLiteral("genre"), 3, &control, true, QStringLiteral("hint")), &made);
  EXPECT_EQ(made.returnTo, &control);
  EXPECT_EQ(factoryText, QStringLiteral("hint"));
  EXPECT_EQ(journal, (QStringList{QStringLiteral("return-to"), QStringLiteral("before-editing"),
                                  QStringLiteral("lists-before-editing"), QStringLiteral("show genre")}));

  // The table is open, but with row 12 and not 13, so the factory is asked. It answers null, which
  // is passed on. With the genre call that makes two factory calls.
  EXPECT_EQ(QRXOpenPageWindow(nullptr, QStringLiteral("album"), 13, true, QString()), nullptr);
  EXPECT_EQ(factoryCalls, 2);
}

// A control counts as hidden only when its direct parent is a page of a stacked widget and that
// page is not the current one.
TEST_F(PageWindowFunctions, ControlsOnPagesOfAPagePanel) {
  QWidget window;
  auto* panel = new QStackedWidget(&window);
  QWidget* pages[3];
  for (QWidget*& page : pages) {
    // Made without a parent because addWidget reparents the page to the panel, which then deletes
    // it.
    page = new QWidget;
    panel->addWidget(page);
  }
  auto* onPage2 = new FakeControl(pages[2]);
  auto* box = new QGroupBox(pages[1]);
  auto* inBox = new FakeControl(box);
  auto* tabs = new QTabWidget(&window);
  auto* tabPage = new QWidget;
  // The first tab added becomes the current one, so the control on tab two sits on a page that is
  // not in front.
  tabs->addTab(new QWidget, QStringLiteral("one"));
  tabs->addTab(tabPage, QStringLiteral("two"));
  auto* onTab = new FakeControl(tabPage);

  panel->setCurrentIndex(2);
  EXPECT_TRUE(isQRXPCIVisible(static_cast<QWidget*>(onPage2)));
  panel->setCurrentIndex(0);
  EXPECT_FALSE(isQRXPCIVisible(static_cast<QWidget*>(onPage2)));
  // FakeControl converts to both of its bases, so the casts choose which form of the function is
  // tested. Both must give the same answer.
  EXPECT_FALSE(isQRXPCIVisible(static_cast<QRXBoundControlInterface*>(onPage2)));
  EXPECT_TRUE(isQRXPCIVisible(static_cast<QWidget*>(inBox)));  // only the direct parent counts
  EXPECT_TRUE(isQRXPCIVisible(static_cast<QWidget*>(onTab)));  // every tab page counts as shown
  // A widget without a parent is on no page at all and counts as visible.
  EXPECT_TRUE(isQRXPCIVisible(&window));
  EXPECT_TRUE(alerts().isEmpty());

  QObject notAWidget;
  EXPECT_FALSE(isQRXPCIVisible(&notAWidget));
  // Must stop the test when it fails, since first() may not be called on an empty list.
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(QStringLiteral("QRXPageControlInterface inconnu : \n")));
}

// The walk goes down through plain containers such as the group box, but stops at each bound
// control it meets.
TEST_F(PageWindowFunctions, TheDatabaseReachesEveryBoundControlOfAContainer) {
  QWidget container;
  auto* direct = new FakeControl(&container);
  auto* box = new QGroupBox(&container);
  auto* inBox = new FakeControl(box);
  auto* inner = new FakeControl(direct);  // inside a bound control: not visited
  auto database = std::make_shared<QRXDatabase>();
  QRXPropagateDatabase(&container, database);
  EXPECT_EQ(direct->received, database);
  EXPECT_EQ(inBox->received, database);
  EXPECT_EQ(inner->calls, 0);
  // A null container must be accepted. There is nothing to compare, so the check is that the call
  // returns.
  QRXPropagateDatabase(nullptr, database);
}

TEST_F(PageWindowFunctions, KeysListOrderAndCurrentRowIDs) {
  QRXDatabasePtr db = registerSQLite(
      QStringLiteral("keys.sqlite"),
      QStringLiteral("CREATE TABLE plain (id INTEGER, label TEXT);"
                     "CREATE TABLE keyed (code INTEGER PRIMARY KEY, label TEXT, __list_order INTEGER);"));
  ASSERT_NE(db, nullptr);
  // A column called id is no key: its values may repeat.
  EXPECT_EQ(QRXGetPrimaryKeyForTable(db, QStringLiteral("plain")), QString());
  EXPECT_EQ(QRXGetPrimaryKeyForTable(db, QStringLiteral("keyed")), QStringLiteral("code"));
  // A missing database gives an empty key without a message, whereas an unknown table in a real
  // database, below, is reported.
  EXPECT_EQ(QRXGetPrimaryKeyForTable(QRXDatabasePtr(), QStringLiteral("keyed")), QString());
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(QRXGetPrimaryKeyForTable(db, QStringLiteral("nowhere")), QString());
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("Table nowhere does not exist !")});

  // The answer depends on the table having a __list_order column. An unknown table or a database
  // number with nothing behind it, such as 5, gives false.
  EXPECT_TRUE(QRXHasListOrder(1, QStringLiteral("keyed")));
  EXPECT_FALSE(QRXHasListOrder(1, QStringLiteral("plain")));
  EXPECT_FALSE(QRXHasListOrder(1, QStringLiteral("nowhere")));
  EXPECT_FALSE(QRXHasListOrder(5, QStringLiteral("keyed")));

  FakePage page(QStringLiteral("keyed"), 0, &journal);
  QWidget other;
  // A page with row id 0 answers 0, so -1 is left to mean that the widget is no page window or is
  // null.
  EXPECT_EQ(GetCurrentRowID(&page), 0);
  EXPECT_EQ(GetCurrentRowID(&other), -1);
  EXPECT_EQ(GetCurrentRowID(nullptr), -1);
}
