// The dialog windows themselves, driven for real (offscreen) with QTest:
// once through the alert functions with the dialog windows installed as
// the platform's dialogs, and directly for the behaviour of each window.
#include "appbase/Alerts.h"
#include "appbase/AskDialog.h"
#include "appbase/ChoiceDialog.h"
#include "appbase/ChoiceDialogMultipleColumns.h"
#include "appbase/MessageDialog.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// Runs drive() on the modal dialog as soon as one is up. A dialog the driver
// left open is rejected after a while, so a failing test cannot hang.
void whenModal(std::function<void(QWidget*)> drive) {
  // The alert functions block in their own modal loop, so the driver has to be armed before the
  // call. Polling from a timer works because that loop still delivers timeouts. A tick that finds
  // no visible modal window returns, and the next one tries again 5 ms later.
  auto* timer = new QTimer;
  timer->setInterval(5);
  // Both captures are copies, because whenModal() returns before the first timeout. The driver
  // itself may refer to locals of the test, which stay alive while the test is blocked in the
  // dialog call.
  QObject::connect(timer, &QTimer::timeout, [timer, drive] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped before driving, since the driver may process events and a further tick would run it
    // a second time. deleteLater() is used because this lambda belongs to the timer's connection
    // and is still running.
    timer->stop();
    timer->deleteLater();
    drive(modal);
    QTimer::singleShot(3000, [] {
      if (auto* still = qobject_cast<QDialog*>(QApplication::activeModalWidget())) still->reject();
    });
  });
  timer->start();
}

// A double click as the platform delivers it: press, release, double-click
// press, release.
void doubleClick(QWidget* viewport, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // The held buttons describe the state after the event, so a release has none, although the
    // button that caused it is still the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

// Both the type and the object name must match, at any depth below the dialog. The check is an
// EXPECT because gtest's ASSERT macros can only be used in functions returning void.
template <class T>
T* child(QWidget* dialog, const char* name) {
  T* found = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Tests on this fixture first arm whenModal(), then call an alert function that returns once the
// driver has closed the dialog. What the driver sees travels out through captured locals and is
// compared after the call, together with the answer.
class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override { InstallDialogWindows(); }
};

TEST_F(DialogsTest, MessageDialogShowsCaptionsAndAnswersEachButton) {
  // The answers are 1 for the action button, 2 for cancel and 3 for the alternate one. Escape
  // counts as cancel and Return as the action button.
  struct Case {
    std::function<void(QWidget*)> press;
    qint64 expected;
  } cases[] = {
      {[](QWidget* d) { child<QPushButton>(d, "ActionButton")->click(); }, 1},
      {[](QWidget* d) { child<QPushButton>(d, "CancelButton")->click(); }, 2},
      {[](QWidget* d) { child<QPushButton>(d, "AlternateButton")->click(); }, 3},
      {[](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2},
      {[](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
  };
  for (const Case& c : cases) {
    QString action, cancel, alternate, message, explanation;
    bool alternateShown = false;
    whenModal([&](QWidget* d) {
      action = child<QPushButton>(d, "ActionButton")->text();
      cancel = child<QPushButton>(d, "CancelButton")->text();
      alternate = child<QPushButton>(d, "AlternateButton")->text();
      alternateShown = child<QPushButton>(d, "AlternateButton")->isVisible();
      message = child<QLabel>(d, "Message")->text();
      explanation = child<QLabel>(d, "Explanation")->text();
      // Pressed last, because it ends the dialog and the captions and visibility have to be read
      // while it is still up.
      c.press(d);
    });
    EXPECT_EQ(ShowMessageDialog(nullptr, "note", "*", "x", "Skip it", "Replace?", "It exists"), c.expected);
    EXPECT_EQ(action, "OK");      // "*": the default caption
    EXPECT_EQ(cancel, "Cancel");  // one character: the default caption
    EXPECT_EQ(alternate, "Skip it");
    EXPECT_TRUE(alternateShown);
    EXPECT_EQ(message, "Replace?");
    EXPECT_EQ(explanation, "It exists");
  }
}

TEST_F(DialogsTest, AlerteHasOneButtonAndEscapeDismissesIt) {
  bool cancelShown = true;
  whenModal([&](QWidget* d) {
    // The button exists but is hidden. It is asked while the dialog is open, since isVisible() is
    // false for every child of a hidden window and would prove nothing afterwards.
    cancelShown = child<QPushButton>(d, "CancelButton")->isVisible();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  Alerte("Done", "", false);
  EXPECT_FALSE(cancelShown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogsTest, ConfirmerCautionReturnKeeps) {
  QString defaultCaption, otherCaption;
  whenModal([&](QWidget* d) {
    // The roles are swapped here: the button named ActionButton is the default and carries the
    // caption that keeps the records, while CancelButton carries "Delete". A stray Return
    // therefore answers false.
    auto* action = child<QPushButton>(d, "ActionButton");
    auto* cancel = child<QPushButton>(d, "CancelButton");
    EXPECT_TRUE(action->isDefault());
    defaultCaption = action->text();
    otherCaption = cancel->text();
    QTest::keyClick(d, Qt::Key_Return);
  });
  EXPECT_FALSE(ConfirmerCaution("Delete 2 records?", "Delete", "Do Not Delete"));
  EXPECT_EQ(defaultCaption, "Do Not Delete");
  EXPECT_EQ(otherCaption, "Delete");

  // Clicking CancelButton is the confirmation, so the answer is true, also when both captions are
  // empty.
  whenModal([](QWidget* d) { child<QPushButton>(d, "CancelButton")->click(); });
  EXPECT_TRUE(ConfirmerCaution("Delete 2 records?", "", ""));
}

TEST_F(DialogsTest, YesNoCancelInAWindow) {
  // The test never shows this window. The call has to do so itself before opening the dialog as
  // its child, and the driver records that from inside the dialog.
  QWidget window;
  window.resize(300, 200);
  bool windowShown = false;
  whenModal([&](QWidget* d) {
    windowShown = window.isVisible();
    EXPECT_EQ(d->parentWidget(), &window);
    child<QPushButton>(d, "AlternateButton")->click();
  });
  // The alternate button, number 3 in the plain message dialog, is answered as -1 here.
  EXPECT_EQ(YesNoCancelInWindow(&window, "Save?", ""), -1);
  EXPECT_TRUE(windowShown);
}

TEST_F(DialogsTest, DemanderReusesTheSharedWindowAndForgetsPasswords) {
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  whenModal([&](QWidget* d) {
    EXPECT_EQ(d, AskDialog::shared());
    EXPECT_EQ(child<QLabel>(d, "Message")->text(), "Password for admin");
    auto* field = child<QLineEdit>(d, "Reponse");
    echo = field->echoMode();
    field->clear();
    QTest::keyClicks(field, "s3cret");
    QTest::keyClick(field, Qt::Key_Return);
  });
  // The answer arrives whole although the shared window is empty by now, so it has to be taken
  // before the field is cleared.
  EXPECT_EQ(Demander("Password for admin", "", true), "s3cret");
  EXPECT_EQ(echo, QLineEdit::Password);
  // The typed password does not linger in the hidden shared window.
  EXPECT_TRUE(AskDialog::shared()->Reponse()->text().isEmpty());
  EXPECT_TRUE(AskDialog::shared()->result().isEmpty());
  EXPECT_FALSE(AskDialog::shared()->isVisible());

  QString shownDefault;
  // The same window is used again straight after a password, so this run also shows that the echo
  // mode goes back to normal and the new default replaces the old content.
  whenModal([&](QWidget* d) {
    auto* field = child<QLineEdit>(d, "Reponse");
    echo = field->echoMode();
    shownDefault = field->text();
    child<QPushButton>(d, "OK")->click();
  });
  EXPECT_EQ(Demander("Name?", "Coltrane", false), "Coltrane");
  EXPECT_EQ(echo, QLineEdit::Normal);
  EXPECT_EQ(shownDefault, "Coltrane");
  EXPECT_EQ(AskDialog::shared()->Reponse()->text(), "Coltrane");  // a plain answer stays

  whenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  // Dismissing gives an empty string, not the proposed default "Monk". The caller can't tell this
  // from an empty answer that was accepted.
  EXPECT_EQ(Demander("Name?", "Monk", false), "");
  whenModal([](QWidget* d) { child<QPushButton>(d, "Cancel")->click(); });
  EXPECT_EQ(Demander("Name?", "Monk", false), "");
}

TEST_F(DialogsTest, SelectFromListThroughTheChoiceWindow) {
  whenModal([](QWidget* d) {
    auto* list = child<QTreeWidget>(d, "ListReponses");
    EXPECT_EQ(list->columnCount(), 3);
    // The widths are shares of the viewport, with one pixel allowed for rounding: a viewport 300
    // pixels wide gives 210 for the first column and 45 for the second.
    const int width = list->viewport()->width();  // 70%, 15%, 15%
    EXPECT_NEAR(list->header()->sectionSize(0), width * 0.70, 1.0);
    EXPECT_NEAR(list->header()->sectionSize(1), width * 0.15, 1.0);
    EXPECT_FALSE(child<QPushButton>(d, "OK")->isEnabled());
    // Row 2 is selected before row 0, yet the answer is "a|c": rows are joined in list order, and
    // only their first column is used.
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(child<QPushButton>(d, "OK")->isEnabled());
    child<QPushButton>(d, "OK")->click();
  });
  EXPECT_EQ(SelectFromList("Fields", "", {"a\t1\tx", "b\t2\ty", "c\t3\tz"}, true, false), "a|c");

  // Check-box mode: clicking column 0 checks without selecting.
  whenModal([](QWidget* d) {
    auto* list = child<QTreeWidget>(d, "ListReponses");
    EXPECT_TRUE(child<QCheckBox>(d, "cbSelectAllCheckBox")->isVisible());
    const QRect rect = list->visualItemRect(list->topLevelItem(2));
    // The item's rectangle spans the whole row, so the click is placed 4 pixels from its left edge
    // to be sure of hitting column 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_FALSE(list->topLevelItem(2)->isSelected());
    child<QPushButton>(d, "OK")->click();
  });
  // Only the checked row is answered. The "y" passed as second argument does not appear in the
  // result.
  EXPECT_EQ(SelectFromList("Fields", "y", {"x", "y", "z"}, true, true), "z");

  whenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(SelectFromList("Fields", "y", {"x", "y", "z"}, false, false), "");
}

TEST_F(DialogsTest, SelectRowFromColumnsThroughTheColumnsWindow) {
  const std::vector<QStringList> rows{{"Blue Train", "1957"}, {"Kind of Blue", "1959"}};
  whenModal([](QWidget* d) {
    auto* list = child<QTreeWidget>(d, "ListReponsesMultColumns");
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(1), "Year");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(child<QPushButton>(d, "OK")->isEnabled());
    list->topLevelItem(1)->setSelected(true);
    child<QPushButton>(d, "OK")->click();
  });
  // The last argument runs parallel to the rows: choosing row 1 answers its tag 42, not its index.
  // Escape below answers -1.
  EXPECT_EQ(SelectRowFromColumns("Merge into", {"Title", "Year"}, rows, {17, 42}), 42);
  whenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(SelectRowFromColumns("Merge into", {"Title", "Year"}, rows, {17, 42}), -1);
}

// A prompt of two lines (the export's and the group chooser's) shows whole
// above the list in both list windows, and the list keeps its height.
TEST_F(DialogsTest, AChoicePromptOfTwoLinesShowsWholeAboveTheList) {
  const QString prompt = QString::fromUtf8("Export of \"track; media\"\nChoose column(s) to be exported:");
  // Builds one driver for both list windows, which differ only in the list's name and height. The
  // inner lambda copies these values because it runs after this one has returned.
  const auto check = [](const char* listName, int listHeight) {
    return [listName, listHeight](QWidget* d) {
      auto* message = child<QLabel>(d, "Message");
      auto* list = child<QTreeWidget>(d, listName);
      EXPECT_GT(message->heightForWidth(message->width()), 32);
      // A label lower than its heightForWidth() would cut off the wrapped text. Together with the
      // next check this shows that the prompt is whole and not covered by the list.
      EXPECT_GE(message->height(), message->heightForWidth(message->width()));
      EXPECT_LT(message->geometry().bottom(), list->geometry().top());
      EXPECT_EQ(list->height(), listHeight);
      QTest::keyClick(d, Qt::Key_Escape);
    };
  };
  whenModal(check("ListReponses", 213));
  EXPECT_EQ(SelectFromList(prompt, "", {"TrackId", "Name"}, true, true), "");
  whenModal(check("ListReponsesMultColumns", 190));
  EXPECT_EQ(SelectRowFromColumns(prompt, {"Title", "Year"}, {{"Blue Train", "1957"}}, {17}), -1);
}

// An item longer than the list is wide widens the dialog until it shows
// whole, as the export modules' longest name must.
TEST_F(DialogsTest, TheChoiceWindowWidensToItsLongestItem) {
  const QString longest = QString::fromUtf8("Export List's Columns to Tabuled Text File (Tab separated, UTF-8)");
  whenModal([&longest](QWidget* d) {
    auto* list = child<QTreeWidget>(d, "ListReponses");
    // The viewport is measured rather than the list, because frame and scroll bar take space that
    // the text can't use.
    EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(longest));
    EXPECT_GT(d->width(), 394);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(SelectFromList("Export:", "", {"Export Records", longest}, false, false), "");
}

// The choice window used directly, shown without a modal loop.
class ChoiceWindowTest : public ::testing::Test {
protected:
  // The modes are set before the rows are added, and tabs in a row separate its columns. The wait
  // for exposure gives the list its real geometry, on which the clicks and visual rectangles of
  // the tests depend.
  void fill(const QStringList& rows, bool multiple, bool checkBoxes) {
    dialog.setMultipleSelection(multiple);
    dialog.setIsSelectedWithCheckBoxes(checkBoxes);
    for (const QString& row : rows) dialog.AddRow(row.split('\t'));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  QTreeWidget* list() { return dialog.ListReponses(); }
  QTreeWidgetItem* row(int i) { return list()->topLevelItem(i); }
  // Clicks the middle of the cell and not the check indicator at its edge, so a toggle seen after
  // it works for the whole cell.
  void clickCell(int r, int column) {
    const QRect rect = list()->visualRect(list()->model()->index(r, column));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
  }
  QString selectedText() {
    // Any count other than one yields a text such as "<2 selected>", so a single comparison checks
    // both the number of selected rows and which row it is.
    const auto selected = list()->selectedItems();
    return selected.size() == 1 ? selected.first()->text(0) : QString("<%1 selected>").arg(selected.size());
  }
  ChoiceDialog dialog;
};

TEST_F(ChoiceWindowTest, TypeAheadSelectsTheFirstRowNotBeforeTheKey) {
  fill({"album", "Genre", "track"}, false, false);
  // Case is ignored: this key arrives as a small g and finds "Genre", and the capital T below
  // finds "track".
  QTest::keyClick(list(), Qt::Key_G);
  EXPECT_EQ(selectedText(), "Genre");
  QTest::keyClick(list(), 'T');
  EXPECT_EQ(selectedText(), "track");
  EXPECT_TRUE(ChoiceListTypeAhead(list(), "z"));  // handled, though nothing matches
  EXPECT_EQ(selectedText(), "track");
  // Space and carriage return are reported as not handled, unlike "z", which is taken even without
  // a match.
  EXPECT_FALSE(ChoiceListTypeAhead(list(), " "));
  EXPECT_FALSE(ChoiceListTypeAhead(list(), "\r"));
  EXPECT_TRUE(dialog.OK()->isEnabled());
}

TEST_F(ChoiceWindowTest, TypeAheadInAnUnsortedListPicksTheFirstRowNotBefore) {
  fill({"track", "album"}, false, false);
  QTest::keyClick(list(), Qt::Key_G);
  // The rows are tried from the top without assuming any order. "track" is the first that does not
  // sort before g, so "album" is never reached.
  EXPECT_EQ(selectedText(), "track");
}

TEST_F(ChoiceWindowTest, TypeAheadScrollsTheRowBeforeTheMatchToTheTop) {
  QStringList rows{"album"};
  // "album" is row 0 and b00 to b59 are rows 1 to 60, which puts "genre" at row 61 and the row
  // before it at 60. The 40 rows added after it leave enough below to scroll row 60 to the top.
  for (int i = 0; i < 60; ++i) rows.append(QString("b%1").arg(i, 2, 10, QChar('0')));
  rows.append("genre");
  for (int i = 0; i < 40; ++i) rows.append(QString("k%1").arg(i, 2, 10, QChar('0')));
  fill(rows, true, false);
  row(3)->setSelected(true);
  QTest::keyClick(list(), Qt::Key_G);
  EXPECT_EQ(selectedText(), "genre");  // the only selected row, even in a multiple list
  EXPECT_EQ(list()->indexAt(QPoint(2, 2)).row(), 60);
  QTest::keyClick(list(), Qt::Key_A);
  EXPECT_EQ(selectedText(), "album");
  // The first row has none before it, so the list simply scrolls to row 0.
  EXPECT_EQ(list()->indexAt(QPoint(2, 2)).row(), 0);
}

TEST_F(ChoiceWindowTest, OKJoinsSelectedRowsInListOrder) {
  fill({"a", "b|x", "c"}, true, false);
  row(2)->setSelected(true);
  row(1)->setSelected(true);
  dialog.OK()->click();
  // A bar inside an item is passed through as it is, so this text stands for two rows, "b|x" and
  // "c". chosenRows() gives the row numbers without that ambiguity.
  EXPECT_EQ(dialog.result(), "b|x|c");
  EXPECT_EQ(dialog.chosenRows(), (QList<int>{1, 2}));
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ChoiceWindowTest, CheckBoxClicksToggleWithoutSelecting) {
  fill({"x\t1", "y\t2", "z\t3"}, true, true);
  EXPECT_FALSE(dialog.OK()->isEnabled());
  clickCell(2, 0);
  EXPECT_EQ(row(2)->checkState(0), Qt::Checked);
  EXPECT_TRUE(list()->selectedItems().isEmpty());
  EXPECT_TRUE(dialog.OK()->isEnabled());
  EXPECT_EQ(dialog.numberOfSelectedCheckBoxes(), 1);
  clickCell(1, 1);  // another column: nothing toggles
  EXPECT_EQ(row(1)->checkState(0), Qt::Unchecked);
  // A second click on the same cell unchecks it, and OK goes off again because no row is checked
  // or selected.
  clickCell(2, 0);
  EXPECT_EQ(row(2)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(dialog.OK()->isEnabled());

  // A row selected by type-ahead enables OK, but the answer is the checked rows.
  QTest::keyClick(list(), Qt::Key_Y);
  EXPECT_TRUE(dialog.OK()->isEnabled());
  dialog.OK()->click();
  EXPECT_EQ(dialog.result(), "");
}

TEST_F(ChoiceWindowTest, CheckAllChecksAndUnchecksEveryRow) {
  fill({"x", "y", "z"}, true, true);
  QCheckBox* all = dialog.cbSelectAllCheckBox();
  EXPECT_TRUE(all->isVisible());
  EXPECT_EQ(all->text(), "Check All");
  all->click();
  EXPECT_EQ(all->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.numberOfSelectedCheckBoxes(), 3);
  EXPECT_TRUE(dialog.OK()->isEnabled());
  clickCell(0, 0);  // unchecking one row by hand leaves the box as it is
  EXPECT_EQ(all->checkState(), Qt::Checked);
  // Sets the box from the state of the rows: two of the three are checked, so it becomes mixed.
  // Unchecking a row does not do this by itself, as the line before shows.
  dialog.EnableSelectAllCheckBox();
  EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
  all->click();  // mixed, clicked: checks everything
  EXPECT_EQ(dialog.numberOfSelectedCheckBoxes(), 3);
  all->click();
  EXPECT_EQ(all->checkState(), Qt::Unchecked);
  EXPECT_EQ(dialog.numberOfSelectedCheckBoxes(), 0);
  EXPECT_FALSE(dialog.OK()->isEnabled());

  // Leaving check-box mode removes the check data from the rows instead of setting it to
  // unchecked; an invalid value means that no box is drawn.
  dialog.setIsSelectedWithCheckBoxes(false);
  EXPECT_FALSE(all->isVisible());
  EXPECT_FALSE(row(0)->data(0, Qt::CheckStateRole).isValid());
  EXPECT_EQ(dialog.numberOfSelectedCheckBoxes(), 0);
}

TEST_F(ChoiceWindowTest, DoubleClickAnswersTheSelectedRow) {
  fill({"a", "b", "c"}, true, false);
  const QRect rect = list()->visualItemRect(row(1));
  // No row is selected beforehand: the first press selects row 1, and the double click then
  // answers it.
  doubleClick(list()->viewport(), rect.center());
  EXPECT_EQ(dialog.result(), "b");
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ChoiceWindowTest, DoubleClickBelowTheRowsDoesNothing) {
  fill({"a", "b"}, false, false);
  // Three pixels above the bottom of the viewport lies empty space, since the two rows fill only
  // its top.
  doubleClick(list()->viewport(), QPoint(20, list()->viewport()->height() - 3));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), "");
}

TEST_F(ChoiceWindowTest, ControlsFollowTheWindowEdges) {
  fill({"a"}, false, false);
  // Taken before resizing, as every check below is relative to these rectangles. OK moves with the
  // bottom right corner, the list grows both ways, the check box follows the bottom edge only, and
  // the icon stays.
  const QRect ok = dialog.OK()->geometry(), listRect = list()->geometry();
  const QRect box = dialog.cbSelectAllCheckBox()->geometry(), icon = dialog.myIcon()->geometry();
  dialog.resize(dialog.width() + 100, dialog.height() + 50);
  QApplication::processEvents();
  EXPECT_EQ(dialog.OK()->geometry(), ok.translated(100, 50));
  EXPECT_EQ(list()->geometry(), listRect.adjusted(0, 0, 100, 50));
  EXPECT_EQ(dialog.cbSelectAllCheckBox()->geometry(), box.translated(0, 50));
  EXPECT_EQ(dialog.myIcon()->geometry(), icon);
  EXPECT_EQ(dialog.Message()->width(), 302 + 100);
}

TEST(ChoiceDialogMultipleColumnsTest, AnswersTheTagOfTheChosenRow) {
  enum Way { ByOK, ByDoubleClick, ByCancel, ByEscape, ByCloseBox };
  // Each way gets a new dialog, because the previous round has closed its own and left an answer
  // in it.
  for (Way way : {ByOK, ByDoubleClick, ByCancel, ByEscape, ByCloseBox}) {
    ChoiceDialogMultipleColumns dialog;
    dialog.setHeadings({"Title", "Year"});
    dialog.AddRow({"Blue Train", "1957"}, 17);
    dialog.AddRow({"Kind of Blue", "1959"}, 42);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* list = dialog.ListReponsesMultColumns();
    EXPECT_EQ(list->headerItem()->text(1), "Year");
    EXPECT_FALSE(dialog.OK()->isEnabled());
    EXPECT_EQ(dialog.result(), 0);
    // The key k passes over "Blue Train" and selects "Kind of Blue", row 1 with tag 42.
    QTest::keyClick(list, Qt::Key_K);  // type-ahead
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_TRUE(dialog.OK()->isEnabled());
    switch (way) {
      case ByOK: dialog.OK()->click(); break;
      case ByDoubleClick: doubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center()); break;
      case ByCancel: dialog.Cancel()->click(); break;
      case ByEscape: QTest::keyClick(list, Qt::Key_Escape); break;
      case ByCloseBox: dialog.close(); break;
    }
    // The close box leaves the initial 0, while Cancel and Escape set -1, so a tag of 0 or -1
    // could not be told from a dismissed dialog.
    const qint64 expected = (way == ByOK || way == ByDoubleClick) ? 42 : way == ByCloseBox ? 0 : -1;
    EXPECT_EQ(dialog.result(), expected) << way;
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
