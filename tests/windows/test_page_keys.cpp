// A page window as a window among the others: the command keys (with the
// key-state double), the record-information tooltip shown while Command and
// Option are held, the subclass's mouse-move event, and the toolbar shown or
// hidden by the preferences with the window kept clear of the menu bar; on
// an SQLite file and a PostgreSQL database.
#include "WindowsTestSupport.h"

#include "records/QRXSelection.h"
#include "support/Doubles.h"
#include "windows/QRXToolbarNavigation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A customer page with (or without) the navigation bar; it records the
// mouse moves it is told of and answers the after-editing event as set.
class KeysPage : public TestPage {
public:
  // The frame is set while the page is built, before it is shown, so the tests that check the top
  // edge see what the first show makes of it.
  KeysPage(const QRXDatabasePtr& database, qint64 rowID, bool withToolbar, QRect frame = QRect(40, 200, 640, 400))
      : TestPage(database, q("customer"), rowID, [withToolbar, frame](TestPage& p) {
          p.setGeometry(frame);
          if (withToolbar) new QRXToolbarNavigation(&p);
          at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
        }) {}

  bool refuseToFinish = false;
  std::vector<QPoint> moves;
  void setTooltipInfos(const QString& text) { mTooltipInfos = text; }
  QLineEdit* first() const { return findChild<QLineEdit*>(q("first")); }

protected:
  // True means the subclass refuses to finish: Return then neither saves nor closes.
  bool Hook_WindowAfterEditing() override { return refuseToFinish; }
  void Hook_MouseMove(qint64 x, qint64 y) override { moves.emplace_back(int(x), int(y)); }
};

class PageKeys : public PageTestWithPreferences {
protected:
  // Qt has one tooltip for the whole application, so one left open would still be visible in the
  // next test.
  void TearDown() override {
    QToolTip::hideText();
    PageTestWithPreferences::TearDown();
  }

  // Opens a customer on the fixture's db and then gives it a selection of records 1, 2 and 3 with
  // rowID as the current one. From 2 there is a neighbour on both sides; 1 and 3 are the ends.
  std::unique_ptr<KeysPage> page(qint64 rowID, bool withToolbar = true, QRect frame = QRect(40, 200, 640, 400)) {
    std::unique_ptr<KeysPage> p(QRXPageWindow::make<KeysPage>(db, rowID, withToolbar, frame));
    p->BeforeEditing();
    auto s = std::make_shared<QRXSelection>(q("customer"), 1);
    s->AddElements(std::vector<qint64>{1, 2, 3});
    p->SetSelection(s, rowID);
    return p;
  }
  // Sets the modifiers the key-state double reports. The page goes by these, while the modifier
  // passed to keyClick belongs to the Qt event, so the key tests set both.
  void hold(unsigned modifiers) { qrxtest::doubles().keys->held = modifiers; }
  // Reads the name from the database and not from the page, which shows whether a change was
  // saved; a missing row gives an empty string.
  QString stored(qint64 id) {
    RecordSetPtr rows = scratch.query(q("select FirstName from customer where CustomerId=") + QString::number(id));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : QString();
  }
  // Delivers the move straight to the widget, with no button down, so the real pointer's place
  // does not matter.
  static void moveMouse(QWidget* over, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, over->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(over, &move);
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

TEST_P(PageKeys, EachCommandKeyHasItsCharacterCode) {
  // Zero is the answer for a key that is no command; letters, Tab and Delete stand for those here.
  const struct {
    Qt::Key key;
    int code;
  } keys[] = {{Qt::Key_Home, 1},      {Qt::Key_Enter, 3},   {Qt::Key_End, 4},     {Qt::Key_PageUp, 11},
              {Qt::Key_PageDown, 12}, {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_Left, 28},
              {Qt::Key_Right, 29},    {Qt::Key_Up, 30},     {Qt::Key_Down, 31},   {Qt::Key_Clear, 63289},
              {Qt::Key_A, 0},         {Qt::Key_Tab, 0},     {Qt::Key_Delete, 0}};
  for (const auto& k : keys) EXPECT_EQ(QRXPageWindow::commandKeyCode(k.key), k.code) << k.key;
}

TEST_P(PageKeys, CommandKeysMoveThroughTheSelectionAndLog) {
  startTracedSession();
  const struct {
    qint64 from;
    Qt::Key key;
    qint64 to;
    const char* line;
  } cases[] = {{2, Qt::Key_Home, 1, "User moves to first record"},
               {2, Qt::Key_Up, 1, "User moves to first record"},
               {2, Qt::Key_PageUp, 1, "User moves to first record"},
               {2, Qt::Key_End, 3, "User moves to last record"},
               {2, Qt::Key_Down, 3, "User moves to last record"},
               {2, Qt::Key_PageDown, 3, "User moves to last record"},
               {2, Qt::Key_Right, 3, "User moves to next record"},
               {2, Qt::Key_Left, 1, "User moves to previous record"},
               // At the ends the page keeps its record, still logged.
               {3, Qt::Key_Right, 3, "User moves to next record"},
               {1, Qt::Key_Left, 1, "User moves to previous record"}};
  // Held for the whole loop; each case opens a new page, so no move starts from where the last one
  // ended.
  hold(platform::Command);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto p = page(c.from);
    QTest::keyClick(p.get(), c.key, Qt::ControlModifier);
    EXPECT_EQ(p->mRowID, c.to);
    // The logged number is the record after the move: Right from 2 writes "customer 3 User moves
    // to next record". At an end it is the record kept.
    EXPECT_EQ(userLog().last(), q("customer ") + QString::number(c.to) + u' ' + q(c.line));
  }
}

TEST_P(PageKeys, KeysAreTakenOnlyWithCommandOnAWindowWithAToolbar) {
  const struct {
    const char* name;
    bool toolbar;
    unsigned held;
    bool hiddenToolbar;
    bool taken;
  } cases[] = {{"command", true, platform::Command, false, true},
               {"no command", true, platform::NoModifier, false, false},
               {"option only", true, platform::Option, false, false},
               {"no toolbar", false, platform::Command, false, false},
               {"toolbar hidden by the preferences", true, platform::Command, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the page is opened, as the toolbar is hidden while the page is being set up,
    // and removed again once it has been checked, so the next case starts without it.
    if (c.hiddenToolbar) Utilitaires::SetPrefValue(q("ShowToolbarFor:QRXPageWindow"), "0");
    auto p = page(2, c.toolbar);
    if (c.hiddenToolbar) {
      ASSERT_TRUE(p->findChild<QToolBar*>()->isHidden());
    }
    Utilitaires::mLocalPreferences->RemoveOnePref(q("ShowToolbarFor:QRXPageWindow"));
    hold(c.held);
    // Called directly, without a Qt event, so the held keys come from the double alone. The last
    // case shows that a hidden toolbar still counts as one; the case without a toolbar ignores the
    // key.
    EXPECT_EQ(p->KeyDown(QRXPageWindow::commandKeyCode(Qt::Key_Right)), c.taken);
    EXPECT_EQ(p->mRowID, c.taken ? 3 : 2);
  }
  hold(platform::Command);
  auto p = page(2);
  // Code 0 is refused even with Command held and a toolbar present.
  EXPECT_FALSE(p->KeyDown(QRXPageWindow::commandKeyCode(Qt::Key_A)));
}

TEST_P(PageKeys, ReturnLeftByTheFocusedFieldSavesAndCloses) {
  startTracedSession();
  hold(platform::Command);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    auto p = page(1);
    p->show();
    p->first()->setFocus();
    p->first()->setText(key == Qt::Key_Return ? q("Returned") : q("Entered"));
    p->SetContentsChanged(true);
    // Sent to the field and not the page: the save happens only if the field passes the key on to
    // its window.
    QTest::keyClick(p->first(), key, Qt::ControlModifier);
    EXPECT_FALSE(p->isVisible());
    // The closed page still exists, owned by the pointer, so its field can be compared with the
    // stored row.
    EXPECT_EQ(stored(1), p->first()->text());
    EXPECT_EQ(userLog().last(), q("customer 1 User hits OK and saves the window"));
  }
  EXPECT_TRUE(dialogs().messages.empty());
}

TEST_P(PageKeys, ReturnRefusedByTheSubclassLeavesTheCloseWithoutQuestion) {
  hold(platform::Command);
  auto p = page(1);
  p->show();
  p->refuseToFinish = true;
  p->first()->setText(q("Changed"));
  p->SetContentsChanged(true);
  QTest::keyClick(p.get(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(p->isVisible());
  // Return sets this mark before the subclass refuses, and it stays set. The later close therefore
  // asks nothing and the change is dropped: the row still holds Luis.
  EXPECT_TRUE(p->mDoNotCancelClose);
  p->refuseToFinish = false;
  p->close();
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(stored(1), q("Luis"));
}

TEST_P(PageKeys, EscapeAndClearGiveTheChangesUpWithoutAQuestion) {
  startTracedSession();
  hold(platform::Command);
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Clear}) {
    SCOPED_TRACE(key);
    auto p = page(2);
    p->show();
    p->first()->setText(q("Dropped"));
    p->SetContentsChanged(true);
    QTest::keyClick(p.get(), key, Qt::ControlModifier);
    EXPECT_FALSE(p->isVisible());
    // Record 2 keeps its name, so the typed text was discarded; Clear does the same as Escape and
    // writes the same log line.
    EXPECT_EQ(stored(2), q("Leonie"));
    EXPECT_EQ(userLog().last(), q("customer 2 User cancels window without saving"));
  }
  EXPECT_TRUE(dialogs().messages.empty());
}

TEST_P(PageKeys, TheTooltipShowsWhileCommandAndOptionAreHeld) {
  const struct {
    const char* name;
    unsigned held;
    const char* infos;
    bool shown;
  } cases[] = {{"both held", platform::Command | platform::Option, "Creation Date: 2024", true},
               {"command only", platform::Command, "Creation Date: 2024", false},
               {"option only", platform::Option, "Creation Date: 2024", false},
               {"no information", platform::Command | platform::Option, "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides what an earlier case left open, otherwise a case that expects no tooltip would find
    // the old one.
    QToolTip::hideText();
    auto p = page(1);
    p->show();
    p->setTooltipInfos(q(c.infos));
    hold(c.held);
    // Over a control, which takes no mouse moves itself.
    moveMouse(p->first(), QPoint(5, 6));
    EXPECT_EQ(QToolTip::isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(QToolTip::text(), q(c.infos));
    }
    // The subclass hears of every move, in window coordinates.
    ASSERT_EQ(p->moves.size(), 1u);
    // The move was sent at (5, 6) inside the field, so the page must have added the field's own
    // offset before passing it on.
    EXPECT_EQ(p->moves.front(), p->first()->mapTo(p.get(), QPoint(5, 6)));
  }
}

TEST_P(PageKeys, TheToolbarPreferencesShowTheBarAndKeepTheWindowClearOfTheMenuBar) {
  // Upper bound for a window's top. With the available area starting at 0 this is 30: a top of 10
  // lies above it and is moved to 35, the limit plus 5.
  const int limit = QGuiApplication::screens().first()->availableGeometry().top() + 30;
  const struct {
    const char* name;
    const char* allWindows;
    const char* classKey;
    bool shown;
    int top;
  } cases[] = {{"all windows", "1", "0", true, 10},
               {"class key on", "0", "1", true, limit + 5},
               {"class key off", nullptr, "0", false, limit + 5},
               {"every toolbar hidden with Option", "0", nullptr, false, limit + 5},
               // A fresh profile: the page's OK, Cancel and moves are there.
               {"no keys", nullptr, nullptr, true, limit + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new profile for each case, so a null in the table means the key is absent, which differs
    // from "0": with neither key the bar is shown.
    openPreferences(q("qrx keys test ") + q(c.name));
    // Set to 1, this key shows the bar even against a class key of 0, and the window keeps its top
    // of 10. In the other cases the top is moved, whether or not the bar is shown.
    if (c.allWindows) Utilitaires::SetPrefValue(q("ShowToolbarFor:AllWindows"), c.allWindows);
    if (c.classKey) Utilitaires::SetPrefValue(q("ShowToolbarFor:QRXPageWindow"), c.classKey);
    auto p = page(2, true, QRect(40, 10, 640, 400));
    p->show();
    EXPECT_EQ(!p->findChild<QToolBar*>()->isHidden(), c.shown);
    EXPECT_EQ(p->geometry().top(), c.top);
  }
}

TEST_P(PageKeys, TheTopIsClampedAgainAfterTheFirstShowRestoresTheGeometry) {
  Utilitaires::SetPrefValue(q("ShowToolbarFor:QRXPageWindow"), "1");
  auto first = page(2, true, QRect(40, 200, 640, 400));
  first->show();
  // Moved after the show, so the small top is not corrected and is what the close stores.
  first->setGeometry(QRect(40, 2, 640, 400));
  first->close();  // stores the window's geometry, top 2
  auto second = page(2, true, QRect(40, 300, 640, 400));
  second->show();  // restores top 2, then moves the window clear of the menu bar
  // Not 300, the top asked for, nor the restored 2: the limit of 30 plus 5 below the available
  // area's top, so the correction runs after the restore.
  EXPECT_EQ(second->geometry().top(), QGuiApplication::screens().first()->availableGeometry().top() + 35);
}

INSTANTIATE_TEST_SUITE_P(Engines, PageKeys, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
