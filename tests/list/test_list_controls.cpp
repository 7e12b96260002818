// The list's inner controls in an offscreen window: their placing by
// anchoring, the geometry values read from the grid, the focus bookkeeping
// (and the page window told of a loss), the buttons, the timers and the
// container's own events.
#include "ListTestSupport.h"

#include "appbase/MenuModel.h"
#include "grid/CommonListBox.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace listtest;

namespace {

// A list placed in a window, as a list window or page window places it.
class ListInWindow : public ::testing::Test {
protected:
  // Members are destroyed in reverse order of declaration, so the window goes first and takes its
  // child list with it. The list can then still report to a live owner while it is being torn
  // down.
  RecordingListOwner owner;  // outlives the window
  QWidget window;
  QLineEdit* other = nullptr;  // another control that takes the focus
  CCQRXList* list = nullptr;

  void SetUp() override { place(window); }
  // The host becomes the Qt parent of both controls and deletes them, so a test must not hand in a
  // host that dies before it has finished with list. The line edit starts at x 600, clear of the
  // list's default width of 540.
  void place(QWidget& host) {
    host.resize(700, 420);
    list = new CCQRXList(&host);
    list->setListOwner(&owner);
    other = new QLineEdit(&host);
    other->setGeometry(600, 380, 80, 20);
  }
  // Qt gives the keyboard focus only within an active window, hence the activation before any
  // focus test. A failed ASSERT here leaves this helper only; the calling test carries on.
  void show(QWidget& host) {
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
  }
  void focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
};

// A widget's geometry is relative to its parent, so the rectangles compared below are in the
// list's own coordinates and stay the same when the list is moved within its window.
QRect geometryOf(const QWidget* widget) { return widget->geometry(); }

// The width of the information label, at least the design's 146 pixels
// (InformationLineShowsTheLargestCountWhole checks what it holds).
int infosWidth(const CCQRXList& list) { return list.InfosText()->width(); }

TEST_F(ListInWindow, InnerControlsAsCreated) {
  EXPECT_EQ(list->size(), QSize(540, 386));
  EXPECT_EQ(geometryOf(list->inListbox()), QRect(0, 0, 525, 370));
  EXPECT_EQ(geometryOf(list->inVScrollBar()), QRect(524, 0, 16, 370));
  // The label may be wider than 146 pixels, so the expected places of the buttons and the
  // horizontal bar are worked out from its real width.
  const int w = infosWidth(*list);
  EXPECT_GE(w, 146);
  // With w at 146 the bar starts at 182 and is 540 - 146 - 36 - 15 = 343 wide, so it ends at 525.
  // That is the width of the grid, and one pixel over the vertical bar's left edge at 524.
  EXPECT_EQ(geometryOf(list->inHScrollBar()), QRect(w + 36, 369, 540 - w - 36 - 15, 16));
  EXPECT_EQ(geometryOf(list->InfosText()), QRect(0, 369, w, 16));
  EXPECT_EQ(geometryOf(list->MoinsBtn()), QRect(w + 20, 369, 16, 16));
  EXPECT_EQ(geometryOf(list->PlusBtn()), QRect(w + 3, 369, 16, 16));
  EXPECT_EQ(list->InfosText()->text(), q("infos"));
  EXPECT_EQ(list->InfosText()->font().pointSize(), 9);
  EXPECT_EQ(list->InfosText()->alignment(), Qt::AlignCenter);

  for (QScrollBar* bar : {list->inVScrollBar(), list->inHScrollBar()}) {
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_EQ(bar->pageStep(), 20);
    EXPECT_TRUE(bar->hasTracking());
  }
  for (QToolButton* button : {list->PlusBtn(), list->MoinsBtn()}) {
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->text().isEmpty());
  }
  EXPECT_EQ(list->TimerPlusMoins()->interval(), 200);
  EXPECT_EQ(list->TimerTypedSearch()->interval(), 2000);
  EXPECT_TRUE(list->TimerPlusMoins()->isActive());
  EXPECT_TRUE(list->TimerTypedSearch()->isActive());

  const CommonListBox* grid = list->inListbox();
  EXPECT_EQ(grid->ColumnCount(), 1);
  EXPECT_FALSE(grid->HasHeading());
  EXPECT_FALSE(grid->ScrollBarHorizontal());
  EXPECT_FALSE(grid->ScrollBarVertical());
  EXPECT_TRUE(grid->EnableDrag());
  EXPECT_FALSE(grid->EnableDragReorder());
  EXPECT_FALSE(list->HasListOrders());
  EXPECT_EQ(grid->SelectionType(), GridCodes::SelectionMultiple);
  EXPECT_TRUE(grid->mHasAlternateRowBackColor);
  EXPECT_EQ(grid->mAlternateRowBackColor, 0xF2F2F2u);
  EXPECT_TRUE(grid->showContentOfCellInHelptag);
  EXPECT_TRUE(grid->showContentOfHeaderInHelptag);
  EXPECT_TRUE(grid->mCommonListboxHandleDelete);
  EXPECT_FALSE(grid->mCanDeleteLines);
}

TEST_F(ListInWindow, AnchoringFollowsTheListsSize) {
  // The list becomes 41 wider and 128 lower than its created 540 by 386. The grid follows in both
  // directions, 525 + 41 = 566 and 370 - 128 = 242, the vertical bar moves right to 565, and the
  // bottom line moves up from 369 to 241.
  list->setGeometry(20, 84, 581, 258);
  show(window);
  EXPECT_EQ(geometryOf(list->inListbox()), QRect(0, 0, 566, 242));
  EXPECT_EQ(geometryOf(list->inVScrollBar()), QRect(565, 0, 16, 242));
  const int w = infosWidth(*list);
  EXPECT_EQ(geometryOf(list->InfosText()), QRect(0, 241, w, 16));
  EXPECT_EQ(geometryOf(list->PlusBtn()), QRect(w + 3, 241, 16, 16));
  EXPECT_EQ(geometryOf(list->MoinsBtn()), QRect(w + 20, 241, 16, 16));
  EXPECT_EQ(geometryOf(list->inHScrollBar()), QRect(w + 36, 241, 581 - w - 36 - 15, 16));
  // Each change of size is reported to the placing window.
  EXPECT_GE(owner.events.count(q("Resized")), 1);
  // The two events come in pairs, however many changes of size the showing of the window brought.
  EXPECT_EQ(owner.events.count(q("Resizing")), owner.events.count(q("Resized")));
  // Forgets the events so far, so that the exact comparison below sees one change of size only.
  owner.events.clear();
  list->resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(owner.events, QStringList({q("Resizing"), q("Resized")}));
  // The height of 300 is 86 less than the created 386, which puts the bottom line at 369 - 86 =
  // 283.
  EXPECT_EQ(geometryOf(list->inHScrollBar()), QRect(w + 36, 283, 600 - w - 36 - 15, 16));
}

// Up to a hundred million records of as many, the pencil of an editable
// list included, the information line fits its label in the label's font.
TEST_F(ListInWindow, InformationLineShowsTheLargestCountWhole) {
  show(window);
  const QFontMetrics metrics(list->InfosText()->font());
  const int room = list->InfosText()->contentsRect().width();
  // The counts cover the singular, a seven-digit number and the upper limit, each set against the
  // largest total so that the text has both numbers at their longest.
  for (const qint64 count : {qint64(1), qint64(1000175), CCQRXList::kLargestShownCount}) {
    for (const bool included : {false, true}) {
      for (const bool editable : {false, true}) {
        const QString text = CCQRXList::infosText(count, CCQRXList::kLargestShownCount, included, editable);
        EXPECT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
      }
    }
  }
  EXPECT_EQ(CCQRXList::infosText(175, 1000175, false, false), q("175/1000175  Records"));
  // One record of one gives a single number and the singular word, not "1/1", with the pencil in
  // front for an editable list.
  EXPECT_EQ(CCQRXList::infosText(1, 1, true, true), q("✏️ 1  Record"));
}

TEST_F(ListInWindow, VisibleRowsFromTheGridsHeightAndRowHeight) {
  show(window);
  list->setDefaultRowHeight(18);
  ASSERT_EQ(list->inListbox()->height(), 370);
  EXPECT_EQ(list->mNumberOfVisibleRows(), 21);  // 370 / 18 = 20, and the part row
  // Ten pixels off the list's height come off the grid's too, giving 360, which is exactly 20 rows
  // of 18.
  list->resize(540, 376);
  QApplication::processEvents();
  ASSERT_EQ(list->inListbox()->height(), 360);
  EXPECT_EQ(list->mNumberOfVisibleRows(), 21);  // an exact multiple still counts one more
  // The page's limit follows, from the vertical bar's value.
  list->inVScrollBar()->setValue(40);
  // The limit is the number of visible rows, 21, and the offset is the bar's value, so the bar
  // counts records and not pixels or pages.
  EXPECT_EQ(list->SQLBuildLimitClause(), q(" limit 21 offset 40"));
}

TEST_F(ListInWindow, ARowHeightOfZeroGivesTheHeightPlusOne) {
  show(window);
  // Set on the grid itself, because the list's own setter ignores a height of 0 and the case would
  // never arise.
  list->inListbox()->setDefaultRowHeight(0);
  if (list->inListbox()->DefaultRowHeight() != 0) GTEST_SKIP() << "the header view refuses a height of 0";
  // The grid is 370 high, so a row height of 0 must not be divided by; the result is the one a
  // height of 1 would give, 370 + 1.
  EXPECT_EQ(list->mNumberOfVisibleRows(), 371);
}

TEST_F(ListInWindow, TotalColumnWidth) {
  CommonListBox* grid = list->inListbox();
  // With no column there is nothing to add up, and the total has to be 0.
  grid->setColumnCount(0);
  EXPECT_EQ(list->mTotalColumnWidth(), 0);
  grid->setColumnCount(3);
  grid->setColumnWidths(q("100,150,80"));
  EXPECT_EQ(list->mTotalColumnWidth(), 330);
}

TEST_F(ListInWindow, DefaultRowHeightIgnoresWhatIsNotAHeight) {
  // The created height is read, not written as a number here; the refused values below must leave
  // exactly this one in place.
  const qint64 created = list->DefaultRowHeight();
  EXPECT_GT(created, 0);
  list->setDefaultRowHeight(0);
  EXPECT_EQ(list->DefaultRowHeight(), created);
  list->setDefaultRowHeight(-5);
  EXPECT_EQ(list->DefaultRowHeight(), created);
  list->setDefaultRowHeight(22);
  EXPECT_EQ(list->DefaultRowHeight(), 22);
  // An accepted height reaches the grid as well, so the list and the grid never differ after the
  // call.
  EXPECT_EQ(list->inListbox()->DefaultRowHeight(), 22);
}

TEST_F(ListInWindow, FocusOfTheGridInAListWindow) {
  show(window);
  EXPECT_FALSE(list->hasFocus);
  EXPECT_TRUE(list->inListbox()->mCommonListboxHandleDelete == false);  // set when the grid opened
  focus(list->inListbox());
  EXPECT_TRUE(list->hasFocus);
  EXPECT_TRUE(list->isTheActualListbox());
  focus(other);
  EXPECT_FALSE(list->hasFocus);
  EXPECT_TRUE(list->isTheActualListbox());  // on no tab or page panel
}

TEST(ListInPageWindow, ThePageIsToldTheGridLostTheFocus) {
  // Declared before the page so that it is destroyed after the page and the list the page owns.
  RecordingListOwner owner;
  FakePageWindow page;
  page.resize(700, 420);
  auto* list = new CCQRXList(&page);
  list->setListOwner(&owner);
  auto* other = new QLineEdit(&page);
  other->setGeometry(600, 390, 80, 20);
  // An editable column, so that a cell editor can take the focus.
  list->inListbox()->setColumnCount(1);
  list->inListbox()->AddRow({q("x")});
  list->inListbox()->SetEditableColumns(q("T"));
  page.show();
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  list->inListbox()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(list->hasFocus);
  // The focus entering the grid's own cell editor is no loss.
  list->inListbox()->EditCell(0, 0);
  QApplication::processEvents();
  // Without an open editor the focus would not have moved, and the two checks that follow would
  // prove nothing.
  ASSERT_TRUE(list->inListbox()->isEditingCell());
  EXPECT_TRUE(list->hasFocus);
  EXPECT_TRUE(page.lostFocus.isEmpty());

  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(list->hasFocus);
  // The exact list also shows that the page was told once, and by the control's name.
  EXPECT_EQ(page.lostFocus, QStringList({q("inListbox")}));
}

TEST_F(ListInWindow, PlusAndMinusFollowRightsAndSelection) {
  show(window);
  // The selection is made by hand, as no query has run in this test to fill the list.
  list->mSelectedRowIDs = std::make_shared<QRXSelection>(q("Artist"), 1);
  list->ActivateBtnPlusBtnMoins();
  EXPECT_TRUE(list->PlusBtn()->isEnabled());
  EXPECT_FALSE(list->MoinsBtn()->isEnabled());  // nothing selected

  list->mSelectedRowIDs->AddElement(4);
  list->ActivateBtnPlusBtnMoins();
  EXPECT_TRUE(list->HasSelection());
  EXPECT_TRUE(list->MoinsBtn()->isEnabled());

  // The record stays selected, so the minus button can now go off only because of the missing
  // right.
  list->mCanDeleteRecord = false;
  list->mCanAddRecord = false;
  list->ActivateBtnPlusBtnMoins();
  EXPECT_FALSE(list->PlusBtn()->isEnabled());
  EXPECT_FALSE(list->MoinsBtn()->isEnabled());

  // Rights and selection are in order again, which leaves the disabled list as the only reason for
  // both buttons to be off.
  list->mCanDeleteRecord = true;
  list->mCanAddRecord = true;
  list->setEnabled(false);
  list->ActivateBtnPlusBtnMoins();
  EXPECT_FALSE(list->PlusBtn()->isEnabled());
  EXPECT_FALSE(list->MoinsBtn()->isEnabled());
}

TEST_F(ListInWindow, TheTimerRefreshesTheButtonsAndActivationToo) {
  show(window);
  // Only the flag changes and nobody calls ActivateBtnPlusBtnMoins, so the button can follow only
  // through the timer. The 5000 ms is an upper bound for slow machines, not the expected wait.
  list->mCanAddRecord = false;
  // The next period of the 200 ms timer.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !list->PlusBtn()->isEnabled(); }, 5000));

  // With the timer stopped, the button can come back only through the activation event. sendEvent
  // delivers at once, so no event loop has to run before the check.
  list->TimerPlusMoins()->stop();
  list->mCanAddRecord = true;
  QEvent activation(QEvent::ActivationChange);
  QApplication::sendEvent(list->window(), &activation);  // Qt tells the window, not its children
  EXPECT_TRUE(list->PlusBtn()->isEnabled());
}

TEST_F(ListInWindow, TheTypedSearchEndsWithItsTimer) {
  // Shortens the 2000 ms period and restarts the running timer. The text is set before the event
  // loop runs again, so the timer cannot fire in between.
  list->TimerTypedSearch()->setInterval(20);
  list->mTypedSearch = q("que");
  EXPECT_TRUE(QTest::qWaitFor([this] { return list->mTypedSearch.isEmpty(); }, 5000));
}

TEST_F(ListInWindow, PlusAndMinusAskTheWindowFirst) {
  show(window);
  list->mSelectedRowIDs = std::make_shared<QRXSelection>(q("Artist"), 1);
  list->mSelectedRowIDs->AddElement(4);
  // Both buttons must be enabled before the clicks, since a disabled button does not react to the
  // mouse.
  list->ActivateBtnPlusBtnMoins();
  // An answer of true means the window has dealt with the click, and the list then does nothing of
  // its own.
  owner.plusAnswer = true;
  QTest::mouseClick(list->PlusBtn(), Qt::LeftButton);
  EXPECT_EQ(owner.events.filter(q("Clic")), QStringList({q("ClicPlusButton")}));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());

  // Unhandled, the list adds (here a page window, which no factory makes)
  // and deletes (the deletion question) itself.
  owner.plusAnswer = false;
  QTest::mouseClick(list->PlusBtn(), Qt::LeftButton);
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
  QTest::mouseClick(list->MoinsBtn(), Qt::LeftButton);
  // The events were not cleared, so the first click on plus is still counted. The filter leaves
  // out others, such as those for a change of size.
  EXPECT_EQ(owner.events.filter(q("Clic")),
            QStringList({q("ClicPlusButton"), q("ClicPlusButton"), q("ClicMoinsButton")}));
  const QStringList shown = qrxtest::doubles().dialogs->shownTexts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.at(0).startsWith(CCQRXList::kDeleteRecordConfirmation())) << shown.at(0).toStdString();
}

TEST_F(ListInWindow, ClosingTheWindowRaisesCloseOnce) {
  show(window);
  window.close();
  QApplication::processEvents();
  EXPECT_EQ(owner.events.count(q("Close")), 1);
}

class RefusingWindow : public QWidget {
protected:
  // An ignored close event makes close() fail and leaves the window open, so the list must not
  // take the attempt for a closing.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(ListInRefusingWindow, AWindowThatStaysOpenRaisesNoClose) {
  RecordingListOwner owner;
  RefusingWindow window;
  auto* list = new CCQRXList(&window);
  list->setListOwner(&owner);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.close();
  QApplication::processEvents();
  // Hiding reaches the list as it would in a real closing, yet it must raise no Close either.
  window.hide();  // hidden without closing
  QApplication::processEvents();
  EXPECT_EQ(owner.events.count(q("Close")), 0);
}

// A placed list whose layout gives it a menu handler of its own.
class ListWithHandler : public CCQRXList {
public:
  using CCQRXList::CCQRXList;
  int sorted = 0;

protected:
  // Adds to the handlers of the base class instead of replacing them, so the inherited commands
  // stay bound. The lambda captures this, so it may run only while the list exists.
  std::vector<MenuHandler> menuHandlers() override {
    std::vector<MenuHandler> handlers = CCQRXList::menuHandlers();
    handlers.push_back({q("EditionTrier"), [this] {
                          ++sorted;
                          return true;
                        }});
    return handlers;
  }
};

TEST(ListMenus, HandlersAreBoundByItemNameForTheFocusedList) {
  QWidget window;
  window.resize(700, 420);
  auto* list = new ListWithHandler(&window);
  // Called on the finished object; within the base constructor a virtual call would not reach the
  // override above.
  list->AddMenuHandlers();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  MenuCommands::noteActivated(&window);
  list->inListbox()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(MenuCommands::hasHandler(q("EditionTrier")));
  EXPECT_TRUE(MenuCommands::dispatch(q("EditionTrier")));
  // A count of exactly one shows that dispatch ran the handler and that hasHandler only looked it
  // up.
  EXPECT_EQ(list->sorted, 1);
}

}  // namespace
