// The close policy of a page window for every value of the close-action
// preference and every answer, with the user-log rows it writes; the
// subclass's CancelClose and AfterEditing, TrackDirtyControls and
// mDoNotCancelClose; sons of an unsaved father hidden or closed; and the
// order of the close work (kept sons, edit-record button, record lock, the
// subclass's Close); on an SQLite file and a PostgreSQL database.
#include "WindowsTestSupport.h"

#include "support/Doubles.h"
#include "windows/QRXEditRecordButtonInterface.h"

#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A customer page that names itself in the events it records and answers
// CancelClose and AfterEditing as a test sets them.
class ClosePage : public TestPage {
public:
  ClosePage(const QRXDatabasePtr& database, qint64 rowID, QString name, const Build& more = {})
      : TestPage(database, q("customer"), rowID,
                 [more](TestPage& p) {
                   at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
                   if (more) more(p);
                 }),
        mName(std::move(name)) {}

  bool keepOpen = false;        // CancelClose's answer
  bool refuseToFinish = false;  // AfterEditing's answer

  void change(const QString& text) {
    findChild<QLineEdit*>(q("first"))->setText(text);
    SetContentsChanged(true);
  }

protected:
  bool Hook_CancelClose(bool appQuitting) override {
    calls() << mName + q(".CancelClose ") + (appQuitting ? q("quitting") : q("not quitting"));
    return keepOpen;
  }
  bool Hook_WindowAfterEditing() override { return refuseToFinish; }
  void Hook_Close() override { calls() << mName + q(".Close"); }

private:
  QString mName;
};

// The edit-record button that opened a page.
class FakeEditButton : public QWidget, public QRXEditRecordButtonInterface {
public:
  void SetForeignRowID(qint64 rowID) override { calls() << q("button.SetForeignRowID ") + QString::number(rowID); }
  void ReloadAssociatedFields(bool force) override {
    calls() << q("button.ReloadAssociatedFields ") + (force ? q("true") : q("false"));
  }
};

class PageClose : public PageTestWithPreferences {
protected:
  void SetUp() override {
    PageTestWithPreferences::SetUp();
    startTracedSession();
  }

  std::unique_ptr<ClosePage> page(qint64 rowID, const QString& name = q("page"), const TestPage::Build& more = {}) {
    std::unique_ptr<ClosePage> p(QRXPageWindow::make<ClosePage>(db, rowID, name, more));
    p->BeforeEditing();
    p->show();
    return p;
  }
  void policy(const char* value) {
    if (value) Utilitaires::SetPrefValue(q("QRXWindowCloseAction"), q(value));
  }
  QString stored(qint64 id) {
    RecordSetPtr rows = scratch.query(q("select FirstName from customer where CustomerId=") + QString::number(id));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : QString();
  }
  // Closes a page left open for good, so that its record lock goes.
  static void closeForGood(QRXPageWindow& page) {
    page.mDoNotCancelClose = true;
    page.close();
  }
  QStringList closeLines() { return userLog().filter(q("without saving")); }
  QStringList locks() {
    QStringList held;
    RecordSetPtr rows = scratch.query(q("select lock_table,lock_rowid from __qrxlocks order by id_qrxlock"));
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      held << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue();
    return held;
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

// Dialog answers: 1 Yes, 3 No, 2 Cancel; 0 for a policy that asks nothing.
TEST_P(PageClose, EachClosePolicyAndAnswer) {
  const struct {
    const char* name;
    const char* preference;  // none: missing
    int answer;
    bool asked;
    bool staysOpen;
    const char* stored;
    const char* logLine;  // none: no line
  } cases[] = {
      {"missing, Yes", nullptr, 1, true, false, "Saved", nullptr},
      {"missing, No", nullptr, 3, true, false, "Leonie", "customer 2 User closes the page window without saving"},
      {"missing, Cancel", nullptr, 2, true, true, "Leonie", nullptr},
      {"0, Yes", "0", 1, true, false, "Saved", nullptr},
      {"1 saves without asking", "1", 0, false, false, "Saved", nullptr},
      {"2 discards", "2", 0, false, false, "Leonie", "customer 2 Application always close page window without saving"},
      {"3 closes and writes nothing", "3", 0, false, false, "Leonie", nullptr},
      {"-1 closes and writes nothing", "-1", 0, false, false, "Leonie", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openPreferences(q("qrx close ") + q(c.name));
    policy(c.preference);
    dialogs().messages.clear();
    const int lines = int(closeLines().size());
    auto p = page(2);
    p->change(q("Saved"));
    if (c.asked) dialogs().messageAnswers.push_back(c.answer);
    p->close();
    ASSERT_EQ(dialogs().messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(dialogs().messages.front().message, q("Save changes ?"));
    }
    EXPECT_EQ(p->isVisible(), c.staysOpen);
    EXPECT_EQ(stored(2), q(c.stored));
    EXPECT_EQ(closeLines().mid(lines), c.logLine ? QStringList{q(c.logLine)} : QStringList());
    // The subclass is asked only when no policy applies.
    EXPECT_TRUE(calls().filter(q("CancelClose")).isEmpty());
    scratch.exec(q("update customer set FirstName='Leonie' where CustomerId=2"));
    closeForGood(*p);
  }
}

// A quit asks before it closes any window: the page's question comes then,
// and its answer stands when the quit closes the page; Cancel keeps the
// page and its typing, and its next close asks again.
TEST_P(PageClose, AQuitAsksFirstAndTheAnswerStandsForItsClose) {
  const struct {
    const char* name;
    int answer;  // 1 Yes, 3 No, 2 Cancel
    bool mayQuit;
    const char* stored;
  } cases[] = {
      {"Yes", 1, true, "Saved"},
      {"No", 3, true, "Leonie"},
      {"Cancel", 2, false, "Leonie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().messages.clear();
    auto p = page(2);
    p->change(q("Saved"));
    dialogs().messageAnswers.push_back(c.answer);
    EXPECT_EQ(p->MayQuit(), c.mayQuit);
    ASSERT_EQ(dialogs().messages.size(), 1u);
    EXPECT_EQ(stored(2), q(c.stored));
    EXPECT_TRUE(p->isVisible());
    // The quit's close asks nothing more when the page let it go; kept,
    // the page asks again at its next close (answered Cancel again).
    if (!c.mayQuit) dialogs().messageAnswers.push_back(2);
    EXPECT_EQ(p->CancelClose(true), !c.mayQuit);
    if (!c.mayQuit) {
      EXPECT_EQ(p->findChild<QLineEdit*>(q("first"))->text(), q("Saved"));
      EXPECT_EQ(dialogs().messages.size(), 2u);
    } else {
      EXPECT_EQ(dialogs().messages.size(), 1u);
    }
    scratch.exec(q("update customer set FirstName='Leonie' where CustomerId=2"));
    closeForGood(*p);
  }
}

TEST_P(PageClose, WithoutTrackingOrChangesTheSubclassDecides) {
  const struct {
    const char* name;
    bool changed;
    bool track;
    bool keepOpen;
  } cases[] = {{"changed, not tracked", true, false, false},
               {"unchanged, closes", false, true, false},
               {"unchanged, kept open by the subclass", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    auto p = page(2);
    p->TrackDirtyControls = c.track;
    p->keepOpen = c.keepOpen;
    if (c.changed) p->change(q("Untracked"));
    p->close();
    EXPECT_TRUE(dialogs().messages.empty());
    EXPECT_EQ(p->isVisible(), c.keepOpen);
    EXPECT_EQ(calls().filter(q("CancelClose")), QStringList{q("page.CancelClose not quitting")});
    EXPECT_EQ(stored(2), q("Leonie"));
    closeForGood(*p);
  }
}

TEST_P(PageClose, AfterEditingKeepsThePageOpenUnderEveryPolicy) {
  for (const char* value : {"0", "1", "2"}) {
    SCOPED_TRACE(value);
    policy(value);
    auto p = page(2);
    p->change(q("Refused"));
    p->refuseToFinish = true;
    p->close();
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(dialogs().messages.empty());
    EXPECT_EQ(stored(2), q("Leonie"));
    closeForGood(*p);
  }
}

TEST_P(PageClose, DoNotCancelCloseSkipsEverything) {
  auto p = page(2);
  p->change(q("Skipped"));
  p->refuseToFinish = true;
  p->mDoNotCancelClose = true;
  const QStringList before = userLog();
  p->close();
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_TRUE(calls().filter(q("CancelClose")).isEmpty());
  EXPECT_EQ(userLog(), before);
  EXPECT_EQ(stored(2), q("Leonie"));
}

// A son opened from an included list of a father not stored yet.
TEST_P(PageClose, ASonOfAnUnsavedFatherHidesOrCloses) {
  const struct {
    const char* preference;
    int answer;
    bool hidden;
  } cases[] = {{"0", 1, true}, {"0", 3, true}, {"1", 0, true}, {"2", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preference << ' ' << c.answer);
    policy(c.preference);
    calls().clear();
    auto father = page(0, q("father"));
    auto* list = new CCQRXList(father->area);
    list->mFatherFieldName = q("customer.CustomerId");
    list->mSonFieldName = q("invoice.CustomerId");
    auto son = page(0, q("son"));
    son->setFatherList(list);
    son->change(q("Kept"));
    if (c.answer != 0) dialogs().messageAnswers.push_back(c.answer);
    son->close();
    EXPECT_FALSE(son->isVisible());
    EXPECT_EQ(calls().contains(q("son.Close")), !c.hidden);
    EXPECT_EQ(scratch.count(q("customer")), 3);
    closeForGood(*son);
    closeForGood(*father);
  }
}

TEST_P(PageClose, OkOnASonOfAnUnsavedFatherKeepsItsRecordAndHides) {
  auto father = page(0, q("father"));
  auto* list = new CCQRXList(father->area);
  list->mFatherFieldName = q("customer.CustomerId");
  list->mSonFieldName = q("invoice.CustomerId");
  father->PopulateQRXControls(nullptr);
  auto son = page(0, q("son"));
  son->setFatherList(list);
  list->pOpenedQRXPages.emplace_back(son.get());
  son->change(q("Kept"));
  calls().clear();
  son->okAndClose();
  // Closing would drop the kept record: the son waits, hidden, in its list.
  EXPECT_FALSE(son->isVisible());
  EXPECT_FALSE(calls().contains(q("son.Close")));
  EXPECT_NE(son->GetDatabaseRecord(), nullptr);
  EXPECT_EQ(list->pOpenedQRXPages.size(), 1u);
  EXPECT_EQ(scratch.count(q("customer")), 3);
  closeForGood(*father);
  EXPECT_TRUE(calls().contains(q("son.Close")));
}

TEST_P(PageClose, TheCloseWorkRunsInItsOrder) {
  auto father = page(2, q("father"));
  // The included list, collected as the page's own.
  auto* list = new CCQRXList(father->area);
  list->setObjectName(q("invoices"));
  father->PopulateQRXControls(nullptr);
  ASSERT_EQ(father->GetCCQRXListsDeLaPage(), std::vector<CCQRXList*>{list});
  auto son = page(0, q("son"));
  son->change(q("Waiting"));
  son->hide();
  list->pOpenedQRXPages.emplace_back(son.get());
  FakeEditButton button;
  father->mFromEditButton = &button;
  ASSERT_EQ(locks(), QStringList{q("customer 2")});
  calls().clear();
  father->close();
  // The close policy first (the unchanged father asks its subclass); then
  // the kept son closes without a question, the button is updated, and the
  // subclass's Close comes last.
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(calls(), QStringList({q("father.CancelClose not quitting"), q("son.Close"), q("button.SetForeignRowID 2"),
                                  q("button.ReloadAssociatedFields false"), q("father.Close")}));
  EXPECT_TRUE(locks().isEmpty());
  EXPECT_TRUE(son->mDoNotCancelClose);
}

INSTANTIATE_TEST_SUITE_P(Engines, PageClose, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
