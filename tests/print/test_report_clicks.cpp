// Clicks in the automatic report's grid, with the fake clock, scripted
// menus and scripted prompts: what a single click selects, which clicks
// are double clicks (by ticks alone), each row's menu and each command,
// refused prompts, and a focus loss clearing the highlight.
#include "ReportGridTestSupport.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QLineEdit>

using namespace reporttest;
using recordstest::Engine;
using Window = WindowParamAutomaticReport;

namespace {

class ReportClicks : public ReportGridFixture {
protected:
  void SetUp() override {
    ReportGridFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    columns(4);
    clock().advanceMs(10000);
  }

  static qrxtest::FakeClock& clock() { return *qrxtest::doubles().clock; }
  static qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  static qrxtest::ScriptedPopupMenus& menus() { return *qrxtest::doubles().popupMenus; }

  // A click as the grid hands it on; contextual: Control held.
  bool click(qint64 row, qint64 column, bool contextual = false) {
    qrxtest::doubles().keys->held = contextual ? platform::Control : platform::NoModifier;
    const bool handled = grid->handleCellClick(row, column, 3, 3);
    qrxtest::doubles().keys->held = platform::NoModifier;
    return handled;
  }
  // A secondary click, through the grid's contextual menu request.
  void rightClick(int row, int column) {
    const QPoint at = grid->viewport()->mapTo(grid, grid->visualRect(grid->model()->index(row, column)).center());
    EXPECT_FALSE(grid->handleContextualMenu(at.x(), at.y(), QPoint()));
  }
  // The next click, far from the last one.
  void later() { clock().advanceMs(2000); }
  LRPiedProperties footer(qint64 column) const {
    return LRPiedProperties::fromTag(grid->CellTag(Window::kFooterRow, column));
  }
  QStringList menuTexts(size_t index) const {
    QStringList texts;
    for (const platform::MenuItem& item : menus().shown.at(index)) texts << item.text;
    return texts;
  }
};

TEST_P(ReportClicks, ASingleClickSelectsOneCellOrTheWholeRow) {
  EXPECT_TRUE(click(1, 3));
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(1, 3)});
  EXPECT_EQ(w->mLastLRRowClick, 1);
  EXPECT_EQ(w->mLastLRColumnClick, 3);
  later();
  EXPECT_TRUE(click(2, 0));
  EXPECT_EQ(w->LRSelectedCells, (QList<QPoint>{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}));
  EXPECT_TRUE(w->isLRCellSelected(2, 4));
  EXPECT_FALSE(w->isLRCellSelected(1, 3));
  EXPECT_TRUE(menus().shown.empty());
  EXPECT_TRUE(dialogs().textRequests.empty());
}

TEST_P(ReportClicks, TicksAloneTellADoubleClick) {
  dialogs().textAnswers = {q("Title"), std::nullopt, q("Fmt"), std::nullopt};
  ASSERT_TRUE(click(0, 1));
  clock().advanceMs(200);
  // On another report column: that cell's prompt; the selection stays.
  ASSERT_TRUE(click(0, 2));
  ASSERT_EQ(dialogs().textRequests.size(), 1u);
  EXPECT_EQ(dialogs().textRequests[0].prompt, Window::kLRChangevalue());
  EXPECT_EQ(dialogs().textRequests[0].defaultText, q("[x]F2"));
  EXPECT_FALSE(dialogs().textRequests[0].masked);
  EXPECT_EQ(grid->Cell(0, 2), q("Title"));
  EXPECT_EQ(grid->Heading(2), q("[x]F2"));  // the key stays
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(0, 1)});

  // After the prompt closed, a click within the interval is a double click
  // again, contextual or not: a prompt, no menu.
  clock().advanceMs(200);
  click(2, 3, true);
  ASSERT_EQ(dialogs().textRequests.size(), 2u);
  EXPECT_TRUE(menus().shown.empty());
  EXPECT_EQ(grid->Cell(2, 3), QString());  // cancelled
  clock().advanceMs(200);
  rightClick(1, 4);
  ASSERT_EQ(dialogs().textRequests.size(), 3u);
  EXPECT_EQ(dialogs().textRequests[2].prompt, Window::kLRFormat());
  EXPECT_EQ(grid->Cell(1, 4), q("Fmt"));
  EXPECT_TRUE(menus().shown.empty());

  // The caption column opens nothing, and the click is still handled.
  clock().advanceMs(200);
  EXPECT_TRUE(click(1, 0));
  EXPECT_EQ(dialogs().textRequests.size(), 3u);
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(0, 1)});

  // Half a second later it is a single click again.
  clock().advanceMs(500);
  click(1, 2);
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(1, 2)});
  EXPECT_EQ(dialogs().textRequests.size(), 3u);
}

TEST_P(ReportClicks, AZeroIntervalMakesNoDoubleClickNorDoesTheFirstClick) {
  clock().micros = 0;
  EXPECT_TRUE(click(0, 1));  // at tick 0, the window's first click
  EXPECT_TRUE(dialogs().textRequests.empty());
  clock().doubleClick = 0;
  for (int i = 0; i < 3; ++i) click(0, 2);
  EXPECT_TRUE(dialogs().textRequests.empty());
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(0, 2)});
}

TEST_P(ReportClicks, EachRowOffersItsMenuOnAContextualClick) {
  click(0, 2, true);
  later();
  rightClick(1, 2);
  later();
  click(2, 2, true);
  later();
  rightClick(1, 0);
  later();
  rightClick(0, 0);
  ASSERT_EQ(menus().shown.size(), 5u);
  const QString tail[] = {q("-"), Window::kLRDeleteColumn(), Window::kLRInvisible()};
  EXPECT_EQ(menuTexts(0), (QStringList{Window::kLRChangevalue(), tail[0], tail[1], tail[2]}));
  EXPECT_EQ(menuTexts(1), (QStringList{Window::kLRFormat(), tail[0], tail[1], tail[2]}));
  EXPECT_EQ(menuTexts(2), (QStringList{q("Sum"), q("Mean"), q("Count"), q("Minimum"), q("Maximum"), q("-"),
                                       Window::kLRChangevalue(), tail[0], tail[1], tail[2]}));
  EXPECT_EQ(menuTexts(3), QStringList{q("Invisible Row")});
  EXPECT_EQ(menuTexts(4), QStringList{q("Invisible Row")});
  // The contextual click selected first; nothing chosen, nothing changed.
  EXPECT_EQ(w->LRSelectedCells, (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
  EXPECT_EQ(grid->ColumnCount(), 5);
  EXPECT_EQ(w->LRRowIsInvisible, (QList<bool>{false, false, false}));
}

TEST_P(ReportClicks, FooterFlagCommandsInvertOneFlagEach) {
  const struct {
    const char* item;
    bool LRPiedProperties::*flag;
  } cases[] = {
      {"Sum", &LRPiedProperties::sum},         {"Mean", &LRPiedProperties::mean},
      {"Count", &LRPiedProperties::count},     {"Minimum", &LRPiedProperties::minimum},
      {"Maximum", &LRPiedProperties::maximum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const LRPiedProperties before = footer(3);
    menus().choices = {q(c.item)};
    later();
    click(2, 3, true);
    LRPiedProperties expected = before;
    expected.*(c.flag) = !(before.*(c.flag));
    EXPECT_EQ(footer(3), expected);
  }
  LRPiedProperties all{true, true, true, true, true};
  EXPECT_EQ(footer(3), all);
  // Twice restores; other columns keep theirs.
  menus().choices = {q("Sum")};
  later();
  click(2, 3, true);
  all.sum = false;
  EXPECT_EQ(footer(3), all);
  EXPECT_EQ(footer(2), LRPiedProperties());
  // A footer cell that lost its tag reads as no flag; the whole value is stored.
  grid->setCellTag(Window::kFooterRow, 1, QVariant());
  menus().choices = {q("Minimum")};
  later();
  click(2, 1, true);
  LRPiedProperties minimum;
  minimum.minimum = true;
  EXPECT_EQ(grid->CellTag(Window::kFooterRow, 1).toByteArray(), minimum.toTag().toByteArray());
}

TEST_P(ReportClicks, PromptCommandsChangeTextsAndRefusalsChangeNothing) {
  menus().choices = {Window::kLRChangevalue(), Window::kLRFormat(), Window::kLRChangevalue(), Window::kLRChangevalue(),
                     Window::kLRChangevalue()};
  dialogs().textAnswers = {q("Track title"), q("#,##0.00"), q("Total"), std::nullopt, q("")};
  click(0, 1, true);
  later();
  click(1, 1, true);
  later();
  click(2, 1, true);
  EXPECT_EQ(grid->Cell(0, 1), q("Track title"));
  EXPECT_EQ(grid->Cell(1, 1), q("#,##0.00"));
  EXPECT_EQ(grid->Cell(2, 1), q("Total"));
  EXPECT_EQ(grid->Heading(1), q("[x]F1"));
  ASSERT_EQ(dialogs().textRequests.size(), 3u);
  EXPECT_EQ(dialogs().textRequests[1].prompt, Window::kLRFormat());
  EXPECT_EQ(dialogs().textRequests[2].defaultText, QString());
  // Cancel and an empty answer leave the text.
  later();
  click(0, 1, true);
  later();
  click(0, 1, true);
  EXPECT_EQ(grid->Cell(0, 1), q("Track title"));
  EXPECT_EQ(w->ChangeLRValue(q("x"), 0, 2, Window::kLRChangevalue()), QString());
  EXPECT_EQ(grid->Cell(0, 2), q("[x]F2"));
}

TEST_P(ReportClicks, DeleteColumnMovesTheLaterColumnsWithTheirMarksAndAsksNothing) {
  LRPiedProperties sum;
  sum.sum = true;
  grid->setCellTag(Window::kFooterRow, 3, sum.toTag());
  grid->setCell(Window::kBodyRow, 4, q("fmt4"));
  w->LRColumnIsInvisible = {false, false, false, true};
  menus().choices = {Window::kLRDeleteColumn()};
  click(0, 2, true);
  ASSERT_EQ(grid->ColumnCount(), 4);
  EXPECT_EQ(grid->Heading(2), q("[x]F3"));
  EXPECT_EQ(grid->Heading(3), q("[x]F4"));
  EXPECT_EQ(grid->Cell(0, 2), q("[x]F3"));
  EXPECT_EQ(grid->Cell(1, 3), q("fmt4"));
  EXPECT_EQ(footer(2), sum);
  EXPECT_EQ(w->LRColumnIsInvisible, (QList<bool>{false, false, true}));
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_TRUE(dialogs().textRequests.empty());
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(0, 2)});  // as it was
}

TEST_P(ReportClicks, InvisibleMarksToggleAndAFocusLossClearsTheSelection) {
  menus().choices = {Window::kLRInvisible(), Window::kLRInvisible(), Window::kLRInvisibleRow()};
  click(1, 3, true);
  EXPECT_EQ(w->LRColumnIsInvisible, (QList<bool>{false, false, true, false}));
  later();
  click(0, 3, true);
  EXPECT_EQ(w->LRColumnIsInvisible, (QList<bool>{false, false, false, false}));
  later();
  rightClick(2, 0);
  EXPECT_EQ(w->LRRowIsInvisible, (QList<bool>{false, false, true}));
  menus().choices = {Window::kLRInvisibleRow()};
  later();
  click(2, 0, true);
  EXPECT_EQ(w->LRRowIsInvisible, (QList<bool>{false, false, false}));
  ASSERT_FALSE(w->LRSelectedCells.isEmpty());

  // The focus moving to another window (a prompt) keeps the cells; to
  // another control of the window, it clears every cell.
  QApplication::setActiveWindow(w.get());
  grid->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(grid->mFocus);
  {
    QLineEdit prompt;
    prompt.show();
    QApplication::setActiveWindow(&prompt);
    prompt.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(grid->mFocus);
    EXPECT_FALSE(w->LRSelectedCells.isEmpty());
  }
  QApplication::setActiveWindow(w.get());
  grid->setFocus();
  QApplication::processEvents();
  auto* other = new QLineEdit(w.get());
  other->show();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(grid->mFocus);
  EXPECT_TRUE(w->LRSelectedCells.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportClicks, testing::Values(Engine::SQLite), engineName);

}  // namespace
