// The table button of the palettes: bringing forward the window it opened,
// Option for a further window, Option and Command for the default window
// over the application's own, a closed window reopened, the unknown-table
// message and the loss of focus reported to a page window.
#include "WindowsTestSupport.h"

#include "windows/QRXBevelTableBtn.h"
#include "windows/QRXWindowListDefaut.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Fixture with one button for the customer table and a stand-alone replacement for the
// application's list window factory. The modifier keys come from a shared fake, so a test sets
// them before click() instead of pressing anything.
class TableButton : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // looked up here before going on without a database.
    if (HasFatalFailure()) return;
    keys().held = platform::NoModifier;
    button.mTableName = q("customer");
    // The application's list window for any table: a plain window.
    QRXDatabaseModule::pageWindowServices().newListWindow = [this](qint64, const QString& table, bool) {
      auto* window = new QWidget;
      window->setObjectName(q("app list of ") + table);
      new QWidget(window);
      // Held by QPointer: a window deleted in the course of a test turns null here, and the delete
      // in TearDown then does nothing.
      appWindows.emplace_back(window);
      return window;
    };
  }
  void TearDown() override {
    // The factory captures this fixture, so it must be gone before the fixture is.
    QRXDatabaseModule::pageWindowServices().newListWindow = nullptr;
    keys().held = platform::NoModifier;
    // The windows are gathered first and deleted afterwards. If deleting one takes another with
    // it, that one's QPointer is null by its turn.
    std::vector<QPointer<QRXListWindow>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* list = qobject_cast<QRXListWindow*>(window)) windows.emplace_back(list);
    for (QPointer<QRXListWindow>& window : windows) delete window.data();
    for (QPointer<QWidget>& window : appWindows) delete window.data();
    PageTest::TearDown();
  }
  static qrxtest::FakeKeys& keys() { return *qrxtest::doubles().keys; }
  // Counts visible default list windows only. The plain application windows do not count, nor do
  // closed windows still waiting for deletion.
  static int listWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<QRXWindowListDefaut*>(window) && window->isVisible()) ++count;
    return count;
  }

  QRXBevelTableBtn button;
  std::vector<QPointer<QWidget>> appWindows;
};

TEST_P(TableButton, PlainClicksBringTheSameWindowForward) {
  button.click();
  QPointer<QWidget> first = button.mAssociatedWindow;
  ASSERT_TRUE(qobject_cast<QRXWindowListDefaut*>(first));
  EXPECT_TRUE(first->isVisible());
  button.click();
  EXPECT_EQ(button.mAssociatedWindow, first);
  EXPECT_EQ(listWindows(), 1);
}

TEST_P(TableButton, OptionOpensAFurtherWindow) {
  button.click();
  QPointer<QWidget> first = button.mAssociatedWindow;
  keys().held = platform::Option;
  button.click();
  EXPECT_NE(button.mAssociatedWindow, first);
  // Still non-null: the button points to the new window, but the earlier one lives on.
  EXPECT_TRUE(first);
  EXPECT_EQ(listWindows(), 2);
}

TEST_P(TableButton, ApplicationWindowUnlessOptionAndCommand) {
  // With this flag off a plain click goes to newListWindow; the other tests leave it alone and get
  // the default window.
  button.mDefaultColumns = false;
  button.click();
  ASSERT_TRUE(button.mAssociatedWindow);
  EXPECT_EQ(button.mAssociatedWindow->objectName(), q("app list of customer"));
  EXPECT_TRUE(button.mAssociatedWindow->isVisible());
  keys().held = platform::Option | platform::Command;
  button.click();
  EXPECT_TRUE(qobject_cast<QRXWindowListDefaut*>(button.mAssociatedWindow));
  button.click();  // a further default window while one is open
  // Three clicks made three windows, but the first is the application's and is not counted by
  // listWindows().
  EXPECT_EQ(listWindows(), 2);
}

TEST_P(TableButton, ClosedWindowIsReopened) {
  button.click();
  QPointer<QWidget> first = button.mAssociatedWindow;
  first->close();
  button.click();  // closed, maybe not deleted yet
  ASSERT_TRUE(button.mAssociatedWindow);
  EXPECT_NE(button.mAssociatedWindow, first);
  EXPECT_TRUE(button.mAssociatedWindow->isVisible());
  button.mAssociatedWindow->close();
  // Carries out the pending deleteLater() now, so that the next click meets a null pointer rather
  // than a window that is merely closed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(button.mAssociatedWindow.isNull());
  button.click();  // deleted
  EXPECT_TRUE(button.mAssociatedWindow);
  EXPECT_EQ(listWindows(), 1);
}

TEST_P(TableButton, UnknownTableIsAPlainMessageAndNoWindow) {
  button.mTableName = q("nosuch");
  button.click();
  EXPECT_TRUE(button.mAssociatedWindow.isNull());
  EXPECT_EQ(listWindows(), 0);
  EXPECT_EQ(alerts(), QStringList{q("Unknown tablenosuch")});
}

TEST_P(TableButton, LossOfFocusIsReportedToAPageWindow) {
  auto page = std::unique_ptr<TestPage>(QRXPageWindow::make<TestPage>(db, q("customer"), 1));
  auto* onPage = new QRXBevelTableBtn(page.get());
  onPage->setObjectName(q("artistButton"));
  calls().clear();
  // The event is sent straight to the button, so no window has to be shown or active and the real
  // focus does not move.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(onPage, &out);
  EXPECT_EQ(calls(), QStringList{q("page.ControlJustLostFocus artistButton")});
  // On any other window nothing is reported.
  calls().clear();
  QWidget plain;
  auto* elsewhere = new QRXBevelTableBtn(&plain);
  QApplication::sendEvent(elsewhere, &out);
  EXPECT_TRUE(calls().isEmpty());
}

// Every test above runs once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, TableButton, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
