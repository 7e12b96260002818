// The close policy of a page window with unsaved changes (asked, saved,
// discarded, refused saves keeping the window, read-only pages asking
// nothing, sons of an unsaved father hidden) and the moves through the
// selection, on an SQLite file and a PostgreSQL database.
#include "WindowsTestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "records/QRXSelection.h"
#include "support/Doubles.h"

#include <QTemporaryDir>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

class PageNavigation : public PageTest {
protected:
  // A preference store of its own, without the close-action preference.
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    Preference::overrideConfigFolder(folder.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("qrx page test"), q("QRXT"), q("pref"));
  }
  void TearDown() override {
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    PageTest::TearDown();
  }
  QTemporaryDir folder;

  std::unique_ptr<TestPage> customerPage(qint64 rowID, const QString& table = q("customer")) {
    auto page = std::unique_ptr<TestPage>(QRXPageWindow::make<TestPage>(db, table, rowID, [](TestPage& p) {
      at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
    }));
    page->BeforeEditing();
    return page;
  }
  static QLineEdit* first(QWidget* page) { return page->findChild<QLineEdit*>(q("first")); }
  QString firstName(qint64 id) {
    RecordSetPtr rows = scratch.query(q("select FirstName from customer where CustomerId=") + QString::number(id));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : QString();
  }
  void change(TestPage& page, const QString& text) {
    first(&page)->setText(text);
    page.SetContentsChanged(true);
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

// Policy 0 asks; the answer decides (dialog buttons: 1 Yes, 3 No, 2 Cancel).
TEST_P(PageNavigation, AChangedPageAsksAndFollowsTheAnswer) {
  const struct {
    int answer;
    bool staysOpen;
    const char* stored;
  } cases[] = {{1, false, "Saved"}, {3, false, "Luis"}, {2, true, "Luis"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto page = customerPage(1);
    page->show();
    change(*page, q("Saved"));
    dialogs().messageAnswers.push_back(c.answer);
    page->close();
    EXPECT_EQ(page->isVisible(), c.staysOpen);
    EXPECT_EQ(firstName(1), q(c.stored));
    ASSERT_FALSE(dialogs().messages.empty());
    scratch.exec(q("update customer set FirstName='Luis' where CustomerId=1"));
  }
}

TEST_P(PageNavigation, ARefusedSaveKeepsTheWindowOpen) {
  auto page = customerPage(0);
  page->show();
  change(*page, q("x"));
  // The user typed the key of an existing customer: the insert is refused.
  auto* key = new TestField(page->area, q("key"), q("customer"), q("CustomerId"));
  page->qrxcontrols.emplace_back(static_cast<QRXPageControlInterface*>(key));
  key->setText(q("1"));
  dialogs().messageAnswers.push_back(1);
  page->close();
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(scratch.count(q("customer")), 3);
}

TEST_P(PageNavigation, AReadOnlyOrUnchangedPageClosesWithoutAsking) {
  auto page = customerPage(1);
  page->show();
  page->close();
  EXPECT_FALSE(page->isVisible());
  auto unloaded = customerPage(1, q("no_such_table"));
  ASSERT_TRUE(unloaded->IsReadOnly());
  unloaded->show();
  unloaded->SetContentsChanged(true);
  const size_t asked = dialogs().messages.size();  // the load failure was reported
  unloaded->close();
  EXPECT_FALSE(unloaded->isVisible());
  EXPECT_EQ(dialogs().messages.size(), asked);
}

TEST_P(PageNavigation, ASonOfAnUnsavedFatherIsHiddenNotClosed) {
  auto father = customerPage(0);
  auto* list = new CCQRXList(father->area);
  list->mFatherFieldName = q("customer.CustomerId");
  list->mSonFieldName = q("invoice.CustomerId");
  auto son = customerPage(0);
  son->setFatherList(list);
  son->show();
  change(*son, q("Kept"));
  dialogs().messageAnswers.push_back(1);
  son->close();
  EXPECT_FALSE(son->isVisible());
  EXPECT_EQ(calls().count(q("page.Close")), 0);  // hidden, not closed
  EXPECT_EQ(scratch.count(q("customer")), 3);
}

TEST_P(PageNavigation, MovesStopAtTheEndsAndAskBeforeLeavingAChangedRecord) {
  auto page = customerPage(2);
  auto selection = std::make_shared<QRXSelection>(q("customer"), 1);
  selection->AddElements(std::vector<qint64>{1, 2, 3});
  page->SetSelection(selection, 2);
  page->MoveNext();
  EXPECT_EQ(page->mRowID, 3);
  page->MoveNext();  // past the end: stays
  EXPECT_EQ(page->mRowID, 3);
  page->MoveFirst();
  EXPECT_EQ(page->mRowID, 1);
  EXPECT_EQ(first(page.get())->text(), q("Luis"));
  page->MovePrevious();
  EXPECT_EQ(page->mRowID, 1);

  change(*page, q("Moved"));
  dialogs().messageAnswers.push_back(2);  // Cancel: the page stays on its record
  page->MoveLast();
  EXPECT_EQ(page->mRowID, 1);
  EXPECT_EQ(first(page.get())->text(), q("Moved"));
  dialogs().messageAnswers.push_back(1);  // Yes: saved, then moved
  page->MoveLast();
  EXPECT_EQ(page->mRowID, 3);
  EXPECT_EQ(firstName(1), q("Moved"));
  EXPECT_FALSE(page->ContentsChanged());
}

INSTANTIATE_TEST_SUITE_P(Engines, PageNavigation, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
