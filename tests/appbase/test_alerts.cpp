// Alerts and questions answered by the scripted dialog double: what each
// function asks (icon, captions, texts) and how it turns the answer into
// its result; batch and silent modes of Alerte.
#include "appbase/Alerts.h"
#include "appbase/ConsoleWindow.h"
#include "support/Doubles.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// Each test drives a function of Alerts.h through a scripted dialog double: it queues the answers,
// makes the call, then checks the result and the request that the double recorded. The two mode
// flags and the console are global state, so they are reset both before and after a test. Expected
// counts such as messages.size() == 3 rely on recordings that start empty; SetUp itself resets
// just the flags and the console.
class AlertsTest : public ::testing::Test {
protected:
  void SetUp() override {
    globalSilentAlerte = false;
    globalAlerteEnBatchMode = false;
    // A console left from an earlier test would keep its text and break both the exact text
    // comparisons and the checks that no console exists.
    if (ConsoleWindow* console = ConsoleWindow::existing()) delete console;
  }
  void TearDown() override {
    globalSilentAlerte = false;
    globalAlerteEnBatchMode = false;
    if (ConsoleWindow* console = ConsoleWindow::existing()) delete console;
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

TEST_F(AlertsTest, ShowMessageDialogPassesIconCaptionsAndAnswers) {
  struct Case {
    const char* iconName;
    platform::DialogIcon icon;
  } cases[] = {{"ask", platform::DialogIcon::Ask},   {"NOTE", platform::DialogIcon::Note},
               {"Stop", platform::DialogIcon::Stop}, {"caution", platform::DialogIcon::Caution},
               {"", platform::DialogIcon::Default},  {"warning", platform::DialogIcon::Default}};
  for (const Case& c : cases) {
    // Queued before the call, because the double has to have its answer ready when the dialog is
    // asked for. The answer 3 must come back unchanged as the result.
    dialogs().messageAnswers.push_back(3);
    QWidget window;
    EXPECT_EQ(ShowMessageDialog(&window, c.iconName, "Go", "x", "Other", "msg", "why"), 3) << c.iconName;
    const platform::MessageRequest& r = dialogs().messages.back();
    // Icon names match in any letter case ("NOTE" gives Note), while an empty or unknown name such
    // as "warning" falls back to Default instead of failing.
    EXPECT_EQ(r.icon, c.icon) << c.iconName;
    EXPECT_EQ(r.parent, &window);
    EXPECT_EQ(r.actionCaption, "Go");
    EXPECT_EQ(r.cancelCaption, "x");  // one character: the dialog keeps its own caption
    EXPECT_EQ(r.alternateCaption, "Other");
    EXPECT_EQ(r.message, "msg");
    EXPECT_EQ(r.explanation, "why");
  }
  // An answer outside 1..3 is "closed by none of the buttons".
  dialogs().messageAnswers.push_back(7);
  EXPECT_EQ(ShowMessageDialog(nullptr, "note", "*", "", "", "m", ""), 0);
}

// The three calls cover a parent window with the flag, no window at all, and a null window with
// the last argument left out; all of them must end in a dialog.
TEST_F(AlertsTest, AlerteShowsANoteWithOneDefaultButton) {
  QWidget window;
  Alerte(&window, "Disk full", "Free some space", false);
  Alerte("Second", "", false);
  Alerte(nullptr, "Third", "");
  ASSERT_EQ(dialogs().messages.size(), 3u);
  const platform::MessageRequest& first = dialogs().messages[0];
  EXPECT_EQ(first.parent, &window);
  EXPECT_EQ(first.icon, platform::DialogIcon::Note);
  EXPECT_EQ(first.actionCaption, "*");
  EXPECT_TRUE(first.cancelCaption.isEmpty());
  EXPECT_TRUE(first.alternateCaption.isEmpty());
  EXPECT_EQ(first.message, "Disk full");
  EXPECT_EQ(first.explanation, "Free some space");
  EXPECT_EQ(dialogs().messages[1].parent, nullptr);
  // With both mode flags off, an alert must not create the console as a side effect.
  EXPECT_EQ(ConsoleWindow::existing(), nullptr);
}

TEST_F(AlertsTest, SilentModeShowsAndWritesNothingEvenWhenForced) {
  globalSilentAlerte = true;
  globalAlerteEnBatchMode = true;
  // In batch mode the forced call would show a dialog and the unforced one would write to the
  // console; silent mode is stronger than both.
  Alerte("hidden", "really", true);
  Alerte("hidden", "really", false);
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(ConsoleWindow::existing(), nullptr);
}

TEST_F(AlertsTest, BatchModeAppendsLinesToTheConsole) {
  globalAlerteEnBatchMode = true;
  Alerte("first", "", false);
  Alerte("second", "because", false);
  EXPECT_TRUE(dialogs().messages.empty());
  ConsoleWindow* console = ConsoleWindow::existing();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isVisible());
  // An alert adds its message and a "\r"; a non-empty explanation adds a second line starting with
  // "-> ". So "first" takes one line and "second" takes two.
  EXPECT_EQ(console->text(), "first\rsecond\r-> because\r");
  // The edit widget gives the same lines back with "\n", so code that compares texts must know
  // which of the two it is reading.
  EXPECT_EQ(console->ConsoleText()->toPlainText(), "first\nsecond\n-> because\n");

  // A forced alert shows the dialog and writes nothing.
  Alerte("forced", "x", true);
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, "forced");
  EXPECT_EQ(console->text(), "first\rsecond\r-> because\r");
}

TEST_F(AlertsTest, ClosedConsoleIsReplacedByAFreshOne) {
  globalAlerteEnBatchMode = true;
  Alerte("old", "", false);
  ConsoleWindow::existing()->close();  // deletes itself on close
  // Deletion on close is only posted as an event, and no event loop runs here to deliver it, so it
  // is sent by hand before the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ConsoleWindow::existing(), nullptr);
  Alerte("new", "", false);
  ASSERT_NE(ConsoleWindow::existing(), nullptr);
  // The new console starts empty: "old" is not carried over.
  EXPECT_EQ(ConsoleWindow::existing()->text(), "new\r");
}

TEST_F(AlertsTest, ConfirmerIsTrueOnlyForOK) {
  // The first element spells out std::pair because the list type is deduced from it; the bare
  // braces after it could not supply the type. Answer 1 is the action button, 2 is Cancel and 0
  // means closed by neither.
  for (auto [answer, expected] : {std::pair{1, true}, {2, false}, {0, false}}) {
    dialogs().messageAnswers.push_back(answer);
    EXPECT_EQ(Confirmer("Proceed?", "details"), expected) << answer;
  }
  const platform::MessageRequest& r = dialogs().messages.back();
  EXPECT_EQ(r.icon, platform::DialogIcon::Note);
  EXPECT_EQ(r.actionCaption, "OK");
  EXPECT_EQ(r.cancelCaption, "Cancel");
  EXPECT_TRUE(r.alternateCaption.isEmpty());
  EXPECT_EQ(r.explanation, "details");
}

// The buttons are swapped compared with Confirmer: answer 1, the action button, means keep and
// gives false, while answer 2 gives true. Empty captions become "OK" and "Cancel".
TEST_F(AlertsTest, ConfirmerCautionMakesKeepingTheDefault) {
  dialogs().messageAnswers = {1, 2};
  EXPECT_FALSE(ConfirmerCaution("Delete 3 records?", "", ""));
  EXPECT_TRUE(ConfirmerCaution("Delete 3 records?", "", ""));
  const platform::MessageRequest& r = dialogs().messages[0];
  EXPECT_EQ(r.icon, platform::DialogIcon::Caution);
  EXPECT_EQ(r.actionCaption, "Cancel");  // the default button keeps
  EXPECT_EQ(r.cancelCaption, "OK");      // the other one confirms
  EXPECT_FALSE(r.cancelIsDefault);
  EXPECT_TRUE(r.explanation.isEmpty());

  dialogs().messageAnswers = {2};
  // The confirming caption is passed first and the keeping one second, yet they land crosswise:
  // "Delete" on the cancel button, "Do Not Delete" on the action button.
  EXPECT_TRUE(ConfirmerCaution("Delete?", "Delete", "Do Not Delete"));
  EXPECT_EQ(dialogs().messages.back().actionCaption, "Do Not Delete");
  EXPECT_EQ(dialogs().messages.back().cancelCaption, "Delete");
}

TEST_F(AlertsTest, YesNoCancelMapsTheButtons) {
  QWidget window;
  // No gives -1, while Cancel and a closed dialog both give 0. Callers must compare the value:
  // taken as a plain condition, -1 would count as true, just like Yes.
  for (auto [answer, expected] : {std::pair{1, 1}, {3, -1}, {2, 0}, {0, 0}}) {
    dialogs().messageAnswers.push_back(answer);
    EXPECT_EQ(YesNoCancelInWindow(&window, "Save changes?", "Or lose them"), expected) << answer;
  }
  const platform::MessageRequest& r = dialogs().messages.back();
  EXPECT_EQ(r.parent, &window);
  EXPECT_EQ(r.icon, platform::DialogIcon::Ask);
  EXPECT_EQ(r.actionCaption, "Yes");
  EXPECT_EQ(r.cancelCaption, "Cancel");
  EXPECT_EQ(r.alternateCaption, "No");
}

TEST_F(AlertsTest, DemanderAsksOneLine) {
  // The second request gets no answer and the third an empty text. Both give "", so a caller
  // cannot tell them apart, and the default "x" is not put in place of an emptied field.
  dialogs().textAnswers = {QString("Blue Train"), std::nullopt, QString("")};
  EXPECT_EQ(Demander("Album title?", "Untitled", false), "Blue Train");
  EXPECT_EQ(Demander("Password?", "", true), "");
  EXPECT_EQ(Demander("Anything?", "x", false), "");
  ASSERT_EQ(dialogs().textRequests.size(), 3u);
  EXPECT_EQ(dialogs().textRequests[0].prompt, "Album title?");
  EXPECT_EQ(dialogs().textRequests[0].defaultText, "Untitled");
  EXPECT_FALSE(dialogs().textRequests[0].masked);
  EXPECT_TRUE(dialogs().textRequests[1].masked);
  EXPECT_EQ(dialogs().textRequests[0].okCaption, "OK");
  EXPECT_EQ(dialogs().textRequests[0].cancelCaption, "Cancel");
}

TEST_F(AlertsTest, SelectFromListBuildsRowsAndPreselection) {
  dialogs().choiceAnswers = {std::nullopt};
  // Letter case is ignored, so the default equals both genre items. Dropping the empty item moves
  // the last of them from position 3 in the list to row 2, which is the index expected below.
  EXPECT_EQ(
      SelectFromList("Pick", "GENRE\tg\t2", {"album\tA\t1", "", "genre\tG\t2", "Genre\tg\t2", "track\tT"}, false, true),
      "");
  const platform::ChoiceRequest& r = dialogs().choiceRequests.back();
  EXPECT_EQ(r.prompt, "Pick");
  ASSERT_EQ(r.rows.size(), 4u);  // the empty item has no row
  EXPECT_EQ(r.rows[0], (QStringList{"album", "A", "1"}));
  EXPECT_EQ(r.rows[3], (QStringList{"track", "T"}));
  EXPECT_EQ(r.initiallySelected, QList<int>{2});  // the whole item is compared; the last equal one wins
  EXPECT_FALSE(r.multiple);
  EXPECT_FALSE(r.checkBoxes);  // only a multiple choice uses check boxes

  // One column: Tabs stay inside the cell; an empty default selects nothing.
  SelectFromList("Pick", "", {"one", "", "two"}, true, true);
  const platform::ChoiceRequest& single = dialogs().choiceRequests.back();
  ASSERT_EQ(single.rows.size(), 2u);
  EXPECT_EQ(single.rows[1], QStringList{"two"});
  // The empty default does not match the empty item either, since that item has no row.
  EXPECT_TRUE(single.initiallySelected.isEmpty());
  EXPECT_TRUE(single.multiple);
  EXPECT_TRUE(single.checkBoxes);

  // An empty list still opens the dialog, with no rows, rather than returning early.
  SelectFromList("Empty", "", {}, true, false);
  EXPECT_TRUE(dialogs().choiceRequests.back().rows.empty());
}

TEST_F(AlertsTest, SelectFromListJoinsChosenFirstCellsInRowOrder) {
  const QStringList items{"a\t1", "b|c\t2", "d\t3"};
  // One answer per call below, in this order. {2, 0} is deliberately out of row order: the result
  // must be "a|d", not "d|a".
  dialogs().choiceAnswers = {QList<int>{2, 0}, QList<int>{1, 2}, QList<int>{}, QList<int>{2, 0}};
  EXPECT_EQ(SelectFromList("m", "", items, true, false), "a|d");
  EXPECT_EQ(SelectFromList("m", "", items, true, true), "b|c|d");  // a "|" in a text is not escaped
  EXPECT_EQ(SelectFromList("m", "", items, true, false), "");
  // The double answers rows 2 and 0 although one was asked for; the lowest row is used, not the
  // first one listed.
  EXPECT_EQ(SelectFromList("m", "", items, false, false), "a");  // single selection answers one row
}

TEST_F(AlertsTest, SelectRowFromColumnsAnswersTheRowTag) {
  const std::vector<QStringList> rows{{"Kind of Blue", "1959"}, {"Blue Train", "1957"}};
  // Row 1 maps to the tag at the same position, 42. No answer and an empty selection both give -1,
  // so -1 cannot serve as a row tag.
  dialogs().choiceAnswers = {QList<int>{1}, std::nullopt, QList<int>{}};
  EXPECT_EQ(SelectRowFromColumns("Merge into", {"Title", "Year"}, rows, {17, 42}), 42);
  EXPECT_EQ(SelectRowFromColumns("Merge into", {"Title", "Year"}, rows, {17, 42}), -1);
  EXPECT_EQ(SelectRowFromColumns("Merge into", {"Title", "Year"}, rows, {17, 42}), -1);
  EXPECT_EQ(dialogs().choiceRequests[0].headings, (QStringList{"Title", "Year"}));
  EXPECT_FALSE(dialogs().choiceRequests[0].multiple);
}

TEST_F(AlertsTest, NotYetAndMustOverride) {
  NotYet("");
  NotYet("Export");
  MustOverride("");
  ASSERT_EQ(dialogs().messages.size(), 3u);
  EXPECT_EQ(dialogs().messages[0].message, "This function is not yet implemented.");
  EXPECT_EQ(dialogs().messages[0].explanation, "please come back later or ask the developper of the application !");
  // A given name is put before the message on its own line. MustOverride puts its name in the
  // explanation instead, which is why the console shows "-> Draw" below.
  EXPECT_EQ(dialogs().messages[1].message, "Export: \nThis function is not yet implemented.");
  EXPECT_EQ(dialogs().messages[2].message, "You must override this function !");
  EXPECT_TRUE(dialogs().messages[2].explanation.isEmpty());

  // They are alerts: batch mode sends them to the console.
  globalAlerteEnBatchMode = true;
  MustOverride("Draw");
  EXPECT_EQ(ConsoleWindow::existing()->text(), "You must override this function !\r-> Draw\r");
}

}  // namespace
