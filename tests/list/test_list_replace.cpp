// The replace window offscreen: its layout, locks, splitters, opening state
// and texts; its field and value lists; and replacements read back from the
// database, on SQLite and PostgreSQL.
#include "ReplaceFixture.h"

#include "app/WindowsLayerRegistration.h"
#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"
#include "appbase/Exceptions.h"
#include "appbase/QRXWindowSplitter.h"
#include "records/Rights.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace listtest;

namespace {

using WksUITools::CtrlHeight;
using WksUITools::CtrlLeft;
using WksUITools::CtrlTop;
using WksUITools::CtrlWidth;

struct Box {
  const char* name;
  qint64 left, top, width, height;
};

QWidget* named(QRXReplaceWindow& w, const char* name) {
  QWidget* found = w.findChild<QWidget*>(q(name));
  EXPECT_TRUE(found) << name;
  return found;
}

// Place in the window's coordinates, also for the controls on the tabs.
Box boxOf(QRXReplaceWindow& w, const char* name) {
  QWidget* c = named(w, name);
  if (!c) return {name, -1, -1, -1, -1};
  return {name, CtrlLeft(c), CtrlTop(c), CtrlWidth(c), CtrlHeight(c)};
}

void expectBoxes(QRXReplaceWindow& w, const std::vector<Box>& expected) {
  for (const Box& e : expected) {
    const Box b = boxOf(w, e.name);
    EXPECT_EQ(std::tuple(b.left, b.top, b.width, b.height), std::tuple(e.left, e.top, e.width, e.height)) << e.name;
  }
}

const std::vector<Box> kDesign = {
    {"Label1", 20, 52, 311, 20},
    {"ListFields", 20, 84, 311, 171},
    {"Label3", 20, 281, 215, 20},
    {"TextAreaReplacementValue", 20, 313, 642, 71},
    {"OKButton", 562, 396, 100, 20},
    {"CancelButton", 450, 396, 100, 20},
    {"QRXWindowSplitterH", 335, 52, 11, 203},
    {"QRXWindowSplitterV", 20, 260, 642, 9},
    {"LabelTitle", 20, 20, 642, 20},
    {"TabPanelValues", 350, 52, 324, 203},
    {"ListValues", 358, 122, 311, 127},
    {"Label2", 358, 90, 268, 20},
    {"Label6", 370, 90, 215, 20},
    {"TextFieldValue", 370, 122, 284, 22},
};

// ------------------------------------------------------------ the window

class ReplaceWindowLayout : public ReplaceFixture {};

TEST_P(ReplaceWindowLayout, PlacesEveryControlWithItsTabIndex) {
  QRXReplaceWindow& w = replaceWindow(sales());
  EXPECT_EQ(w.size(), QSize(682, 436));
  EXPECT_EQ(w.minimumSize(), QSize(QRXReplaceWindow::kWidth, QRXReplaceWindow::kHeight));  // no overlap
  EXPECT_EQ(w.maximumSize(), QSize(32000, 32000));
  EXPECT_EQ(w.windowTitle(), q("Replace"));
  expectBoxes(w, kDesign);
  EXPECT_EQ(std::tuple(CtrlLeft(w.RBReplaceOnlyValue(0)), CtrlTop(w.RBReplaceOnlyValue(0))), std::tuple(370, 156));
  EXPECT_EQ(std::tuple(CtrlLeft(w.RBReplaceOnlyValue(1)), CtrlTop(w.RBReplaceOnlyValue(1))), std::tuple(370, 188));
  EXPECT_THROW(w.RBReplaceOnlyValue(2), OutOfBoundsException);

  const std::vector<std::pair<const char*, int>> indexes = {{"Label1", 0},
                                                            {"ListFields", 2},
                                                            {"Label3", 4},
                                                            {"TextAreaReplacementValue", 5},
                                                            {"OKButton", 6},
                                                            {"CancelButton", 7},
                                                            {"LabelTitle", 10},
                                                            {"TabPanelValues", 11},
                                                            {"ListValues", 0},
                                                            {"Label2", 1},
                                                            {"Label6", 0},
                                                            {"TextFieldValue", 1},
                                                            {"QRXWindowSplitterH", 8},
                                                            {"QRXWindowSplitterV", 9}};
  for (const auto& [name, index] : indexes) EXPECT_EQ(WksUITools::TabIndex(named(w, name)), index) << name;
  EXPECT_EQ(WksUITools::TabIndex(w.RBReplaceOnlyValue(1)), 3);
  // Labels and bars never take the focus; the keyboard visits the window's
  // controls in their tab order.
  for (const char* name :
       {"Label1", "Label3", "LabelTitle", "Label2", "Label6", "QRXWindowSplitterH", "QRXWindowSplitterV"})
    EXPECT_EQ(named(w, name)->focusPolicy(), Qt::NoFocus) << name;
  QStringList visited;
  const QStringList windowControls = {q("ListFields"), q("TextAreaReplacementValue"), q("OKButton"), q("CancelButton"),
                                      q("TabPanelValues")};
  QWidget* next = w.ListFields();
  for (int steps = 0; steps < 40 && visited.size() < windowControls.size(); ++steps, next = next->nextInFocusChain())
    if (windowControls.contains(next->objectName()) && !visited.contains(next->objectName()))
      visited << next->objectName();
  EXPECT_EQ(visited, windowControls);
  EXPECT_TRUE(w.OKButton()->isDefault());
  EXPECT_FALSE(w.CancelButton()->isDefault());
}

TEST_P(ReplaceWindowLayout, GrowingMovesAndStretchesWhatTheLocksName) {
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.resize(682 + 100, 436);
  std::vector<Box> wider = kDesign;
  for (Box& b : wider) {
    const QString name = q(b.name);
    if (name == q("TabPanelValues") || name == q("QRXWindowSplitterV") || name == q("TextAreaReplacementValue") ||
        name == q("ListValues") || name == q("Label2"))
      b.width += 100;
    if (name == q("OKButton") || name == q("CancelButton")) b.left += 100;
  }
  expectBoxes(w, wider);
  w.resize(682 + 100, 436 + 50);
  std::vector<Box> taller = wider;
  for (Box& b : taller) {
    const QString name = q(b.name);
    if (name == q("TextAreaReplacementValue")) b.height += 50;
    if (name == q("OKButton") || name == q("CancelButton")) b.top += 50;
  }
  expectBoxes(w, taller);
}

TEST_P(ReplaceWindowLayout, BothSplittersActOnTheirControls) {
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();  // the bars open when shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.QRXWindowSplitterV()->Reposition(260 + 20);
  std::vector<Box> moved = kDesign;
  for (Box& b : moved) {
    const QString name = q(b.name);
    if (name == q("ListFields") || name == q("TabPanelValues") || name == q("ListValues") ||
        name == q("QRXWindowSplitterH"))
      b.height += 20;
    if (name == q("TextAreaReplacementValue")) {
      b.top += 20;
      b.height -= 20;
    }
    if (name == q("Label3") || name == q("QRXWindowSplitterV")) b.top += 20;
  }
  expectBoxes(w, moved);
  w.QRXWindowSplitterH()->Reposition(335 + 30);
  for (Box& b : moved) {
    const QString name = q(b.name);
    if (name == q("Label1") || name == q("ListFields")) b.width += 30;
    if (name == q("TabPanelValues")) {
      b.left += 30;
      b.width -= 30;
    }
    if (name == q("QRXWindowSplitterH")) b.left += 30;
  }
  expectBoxes(w, {moved[0], moved[1], moved[6], moved[9]});
}

TEST_P(ReplaceWindowLayout, OpensOnTheListTabWithItsTexts) {
  CCQRXList& l = sales();
  QRXReplaceWindow& w = replaceWindow(l);
  EXPECT_EQ(w.TabPanelValues()->currentIndex(), 0);
  EXPECT_FALSE(w.RBReplaceOnlyValue(0)->isChecked());
  EXPECT_TRUE(w.RBReplaceOnlyValue(1)->isChecked());
  w.RBReplaceOnlyValue(0)->setChecked(true);
  EXPECT_FALSE(w.RBReplaceOnlyValue(1)->isChecked());
  EXPECT_TRUE(w.TextAreaReplacementValue()->toPlainText().isEmpty());
  EXPECT_TRUE(w.TextFieldValue()->text().isEmpty());
  EXPECT_EQ(w.ListValues()->RowCount(), 0);
  EXPECT_EQ(w.ListFields()->ListIndex(), -1);
  EXPECT_EQ(w.LabelTitle()->text(), q("In the actual selection of 12 records of the table \"Track; Sale\""));
  EXPECT_EQ(replaceWindow(l, {3}).LabelTitle()->text(),
            q("In the actual selection of 1 record of the table \"Track; Sale\""));
  EXPECT_EQ(replaceWindow(l, {}).LabelTitle()->text(),
            q("In the actual selection of 0 record of the table \"Track; Sale\""));

  QRXReplaceWindow& t = *window_;
  const std::vector<std::pair<QString, QString>> texts = {
      {t.Label1()->text(), q("Replace values in the Field :")},
      {t.Label2()->text(), q("Having the Value(s):")},
      {t.Label3()->text(), q("With the Value :")},
      {t.Label6()->text(), q("Containing the Value :")},
      {t.OKButton()->text(), q("Replace\u2026")},
      {t.CancelButton()->text(), q("Cancel")},
      {t.TabPanelValues()->tabText(0), q("List")},
      {t.TabPanelValues()->tabText(1), q("Value")},
      {t.ListValues()->Heading(0), q("Value")},
      {t.ListValues()->Heading(1), q("Count")},
      {t.RBReplaceOnlyValue(0)->text(), q("Replace only the found value")},
      {t.RBReplaceOnlyValue(1)->text(), q("Replace the whole field")},
      {t.TextAreaReplacementValue()->toolTip(),
       q("Type here the desired replacement value. You can use NULL to remove any previously stored value.")},
      {QRXReplaceWindow::kReplace(), q("Replace")},
      {QRXReplaceWindow::kAreYouSureYouWantToContinue(), q("\u00CAtes vous sur de vouloir continuer ?")},
      {QRXReplaceWindow::kWithTheValue5(), q("with the value \"[5]\"")},
  };
  for (const auto& [shown, expected] : texts) EXPECT_EQ(shown, expected);
  EXPECT_EQ(t.ListFields()->SelectionType(), GridCodes::SelectionSingle);
  EXPECT_EQ(t.ListValues()->SelectionType(), GridCodes::SelectionMultiple);
  EXPECT_FALSE(t.ListFields()->HasHeading());
  EXPECT_FALSE(t.ListValues()->mCanDeleteLines);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReplaceWindowLayout, testing::Values(Engine::SQLite), engineName);

// ------------------------------------------------------------ the lists

class ReplaceLists : public ReplaceFixture {};

TEST_P(ReplaceLists, FieldNamesPlainAndWithTheChord) {
  CCQRXList& l = sales();
  QStringList plain;
  CommonListBox* fields = replaceWindow(l).ListFields();
  for (qint64 row = 0; row < fields->RowCount(); ++row) plain << fields->Cell(row, 0);
  EXPECT_EQ(plain, QStringList({q("__last_user_id"), q("_modificationdate"), q("added"), q("artistid"), q("composer"),
                                q("cover"), q("explicit"), q("milliseconds"), q("rating"), q("released"), q("Track Id"),
                                q("Track Name"), q("Unit Price")}));
  keys().held = platform::Option | platform::Command | platform::Control;
  QStringList chord;
  fields = replaceWindow(l).ListFields();
  for (qint64 row = 0; row < fields->RowCount(); ++row) chord << fields->Cell(row, 0);
  EXPECT_EQ(chord, QStringList({q("added"), q("artistid"), q("composer"), q("cover"), q("explicit"), q("milliseconds"),
                                q("rating"), q("released"), q("Track Id"), q("Track Name"), q("Unit Price")}));
  keys().held = platform::Option | platform::Command;
  fields = replaceWindow(l).ListFields();
  EXPECT_EQ(fields->RowCount(), plain.size());
}

TEST_P(ReplaceLists, ValuesWithTheirCountsTheNullRowIncluded) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  CommonListBox& values = *w.ListValues();
  ASSERT_EQ(values.RowCount(), 4);
  for (const QString& composer : {q("Ann"), q("Bob"), q("O'Hara"), QString()}) {
    const qint64 row = valueRow(w, composer);
    ASSERT_GE(row, 0) << composer.toStdString();
    EXPECT_EQ(values.Cell(row, 0), composer.isNull() ? QString() : composer);
    EXPECT_EQ(values.Cell(row, 1), q("3"));
  }
  // Only the records the window was given count.
  QRXReplaceWindow& few = replaceWindow(*list, {1, 2, 4});
  chooseField(few, q("composer"));
  ASSERT_EQ(few.ListValues()->RowCount(), 3);
  EXPECT_EQ(few.ListValues()->Cell(valueRow(few, q("Bob")), 1), q("1"));
  EXPECT_GE(valueRow(few, QString()), 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q("|")).toStdString();
}

TEST_P(ReplaceLists, ADoubleClickFillsTheReplacementExceptFromAnEmptyValue) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  w.ListValues()->setListIndex(valueRow(w, q("O'Hara")));
  w.ListValues()->handleDoubleClick();
  EXPECT_EQ(w.TextAreaReplacementValue()->toPlainText(), q("O'Hara"));
  w.ListValues()->setListIndex(valueRow(w, QString()));
  w.ListValues()->handleDoubleClick();
  EXPECT_EQ(w.TextAreaReplacementValue()->toPlainText(), q("O'Hara"));
  w.ListValues()->setListIndex(-1);
  w.ListValues()->handleDoubleClick();
  EXPECT_EQ(w.TextAreaReplacementValue()->toPlainText(), q("O'Hara"));
}

TEST_P(ReplaceLists, AnEmptiedFieldSelectionKeepsTheValueRows) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("milliseconds"));
  ASSERT_EQ(w.ListValues()->RowCount(), 3);
  w.ListFields()->setListIndex(-1);
  EXPECT_EQ(w.ListFields()->ListIndex(), -1);
  EXPECT_EQ(w.ListValues()->RowCount(), 3);
  EXPECT_EQ(w.ListValues()->Cell(0, 0), q("1000"));
}

// Each field's values replace the former ones whole: fewer rows, no NULL
// row left over, and back again.
TEST_P(ReplaceLists, AnotherFieldShowsOnlyItsOwnValues) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  ASSERT_EQ(w.ListValues()->RowCount(), 4);
  chooseField(w, q("milliseconds"));
  CommonListBox& values = *w.ListValues();
  ASSERT_EQ(values.RowCount(), 3);
  for (qint64 row = 0; row < values.RowCount(); ++row) {
    EXPECT_FALSE(w.isNullRow(row)) << row;
    EXPECT_FALSE(values.Cell(row, 0).isEmpty()) << row;
  }
  EXPECT_EQ(values.Cell(0, 0), q("1000"));
  chooseField(w, q("composer"));
  ASSERT_EQ(values.RowCount(), 4);
  EXPECT_EQ(values.Cell(valueRow(w, QString()), 1), q("3"));
  EXPECT_EQ(values.Cell(valueRow(w, q("O'Hara")), 1), q("3"));
}

// A field whose column went from the table behind the schema model's back:
// the engine's error is shown and the former values stay.
TEST_P(ReplaceLists, AReadThatFailsShowsTheErrorAndKeepsTheRows) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("milliseconds"));
  ASSERT_EQ(w.ListValues()->RowCount(), 3);
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE \"Track; Sale\" DROP COLUMN rating")));
  chooseField(w, q("rating"));
  EXPECT_EQ(alerts().size(), 1) << alerts().join(q("|")).toStdString();
  ASSERT_EQ(w.ListValues()->RowCount(), 3);
  EXPECT_EQ(w.ListValues()->Cell(0, 0), q("1000"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReplaceLists, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ replacing

class Replacing : public ReplaceFixture {};

TEST_P(Replacing, TheChosenValuesWholeAfterACountedConfirmation) {
  CCQRXList& l = sales();
  QRXReplaceWindow& w = replaceWindow(l);
  w.QDialog::show();
  chooseField(w, q("composer"));
  chooseValues(w, {q("Bob"), q("O'Hara")});
  QRXDatabaseModule::QRXCurrentUserID = 42;
  replace(w, q("Rob's"));
  QRXDatabaseModule::QRXCurrentUserID = 0;
  EXPECT_EQ(column(q("composer")),
            QStringList({q("1=Rob's"), q("2=Rob's"), q("3=Ann"), q("4=<NULL>"), q("5=Rob's"), q("6=Ann"), q("7=Rob's"),
                         q("8=<NULL>"), q("9=Ann"), q("10=Rob's"), q("11=Rob's"), q("12=<NULL>")}));
  // Stamped as a page save stamps, and only the records written.
  EXPECT_EQ(column(q("__last_user_id"), q("__last_user_id is not null")),
            QStringList({q("1=42"), q("2=42"), q("5=42"), q("7=42"), q("10=42"), q("11=42")}));
  EXPECT_EQ(column(q("1"), q("_modificationdate is not null")).size(), 6);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(messages()[0], q("*** WARNING \n*** You're about to replace\nthe value of the field \"composer\" \nfor the "
                             "12 records containing 'Bob' or 'O'Hara' \nin the table \"Track; Sale\".\nwith the value "
                             "\"Rob's\"\n\u00CAtes vous sur de vouloir continuer ?\nThis will replace 6 records."));
  EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].actionCaption, q("Cancel"));
  EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].cancelCaption, q("Replace"));
  EXPECT_FALSE(w.isVisible());
  // The list read its page again.
  EXPECT_EQ(grid().Cell(0, 2), q("Rob's"));
}

TEST_P(Replacing, TheNullWordAndTheNullRow) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  chooseValues(w, {QString(), q("Ann")});
  replace(w, q("Nobody"));
  EXPECT_EQ(column(q("composer"), q("composer = 'Nobody'")).size(), 6);
  EXPECT_TRUE(column(q("composer"), q("composer is null")).isEmpty());

  QRXReplaceWindow& n = replaceWindow(*list);
  chooseField(n, q("milliseconds"));
  chooseValues(n, {q("2000")});
  replace(n, q("nULL"));
  EXPECT_EQ(column(q("milliseconds"), q("milliseconds is null")),
            QStringList({q("1=<NULL>"), q("4=<NULL>"), q("7=<NULL>"), q("10=<NULL>")}));
  EXPECT_TRUE(alerts().filter(q("Error")).isEmpty()) << alerts().join(q("|")).toStdString();
}

TEST_P(Replacing, TheShownTabDecidesTheSearch) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  chooseValues(w, {q("Bob")});
  typeSearch(w, q("An"));  // the chosen Bob is ignored: the Value tab shows
  replace(w, q("Annie"));
  EXPECT_EQ(column(q("composer"), q("composer = 'Annie'")), QStringList({q("3=Annie"), q("6=Annie"), q("9=Annie")}));
  EXPECT_EQ(column(q("composer"), q("composer = 'Bob'")).size(), 3);

  // Only the found text: it is found as it is, "%" a plain sign, both in
  // the records counted and in the replacement.
  QRXReplaceWindow& f = replaceWindow(*list);
  chooseField(f, q("Track Name"));
  typeSearch(f, q("%100%"), true);
  replace(f, q("O'"));
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].endsWith(q("This will replace 0 record."))) << messages()[1].toStdString();
  EXPECT_EQ(column(q("\"Track Name\""), q("\"Track Id\" = 6")), QStringList({q("6=Rock 100%")}));
  QRXReplaceWindow& p = replaceWindow(*list);
  chooseField(p, q("Track Name"));
  typeSearch(p, q("100%"), true);
  replace(p, q("1000%"));
  EXPECT_TRUE(messages().last().endsWith(q("This will replace 1 record."))) << messages().last().toStdString();
  EXPECT_EQ(column(q("\"Track Name\""), q("\"Track Id\" = 6")), QStringList({q("6=Rock 1000%")}));
  QRXReplaceWindow& g = replaceWindow(*list);
  chooseField(g, q("Track Name"));
  typeSearch(g, q("Track"), true);
  replace(g, q("Song"));
  EXPECT_EQ(column(q("\"Track Name\""), q("\"Track Id\" in (1,3,12)")),
            QStringList({q("1=Song 01"), q("3=O'Neil Blues"), q("12=Song 12")}));
}

// A typed backslash is a backslash in the search on every engine, beside
// a "_" that stays a wildcard; REPLACE finds it as it is.
TEST_P(Replacing, ATypedBackslashIsABackslash) {
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Track; Sale\" SET composer = 'C:\\temp' WHERE \"Track Id\" = 1")));
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Track; Sale\" SET composer = 'AC\\DC' WHERE \"Track Id\" = 2")));
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("composer"));
  typeSearch(w, q("C:\\"), true);
  replace(w, q("D:\\"));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].endsWith(q("This will replace 1 record."))) << messages()[0].toStdString();
  EXPECT_EQ(column(q("composer"), q("\"Track Id\" in (1,2)")), QStringList({q("1=D:\\temp"), q("2=AC\\DC")}));

  QRXReplaceWindow& v = replaceWindow(*list);
  chooseField(v, q("composer"));
  typeSearch(v, q("C\\_C"));
  replace(v, q("AC/DC"));
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].endsWith(q("This will replace 1 record."))) << messages()[1].toStdString();
  EXPECT_EQ(column(q("composer"), q("\"Track Id\" in (1,2)")), QStringList({q("1=D:\\temp"), q("2=AC/DC")}));
  EXPECT_TRUE(alerts().filter(q("Error")).isEmpty()) << alerts().join(q("|")).toStdString();
}

// Finding and replacing follow one rule, the finds' own: letter case is
// ignored. The records the question counts are the records changed, every
// place the text is found in them is replaced, and the list then shows the
// database's count and rows: a record the replacement took out of the
// list's search leaves it.
TEST_P(Replacing, TheRecordsCountedAreTheRecordsChanged) {
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Track; Sale\" SET composer = CASE \"Track Id\" WHEN 1 THEN 'Zuzu' "
                             "WHEN 2 THEN 'the zuzu band' WHEN 3 THEN 'ZUZU & zuZu' WHEN 4 THEN 'Zu zu' "
                             "WHEN 5 THEN 'zuzú' END WHERE \"Track Id\" <= 5")));
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Track; Sale\" SET \"Track Name\" = 'Zuzu Song' WHERE \"Track Id\" = 3")));
  // The list's search, as Find zuzu leaves it: the name or the composer.
  CCQRXList& l = sales();
  l.mWhereClause = q("upper(t.composer) like '%ZUZU%' or upper(t.\"Track Name\") like '%ZUZU%'");
  l.mWhereClauseIsComposed = true;
  l.RedrawListbox(true, false);
  ASSERT_EQ(l.mActualRecordCount, 3);  // 1, 2, 3

  QRXReplaceWindow& w = replaceWindow(l);
  chooseField(w, q("composer"));
  typeSearch(w, q("Zuzu"), true);
  replace(w, q("Zu'zu\\"));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(q("for the 3 records containing Zuzu"))) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].endsWith(q("This will replace 3 records."))) << messages()[0].toStdString();
  EXPECT_EQ(
      column(q("composer"), q("\"Track Id\" <= 5")),
      QStringList({q("1=Zu'zu\\"), q("2=the Zu'zu\\ band"), q("3=Zu'zu\\ & Zu'zu\\"), q("4=Zu zu"), q("5=zuzú")}));
  EXPECT_TRUE(alerts().filter(q("Error")).isEmpty()) << alerts().join(q("|")).toStdString();
  // Only track 3 still matches, by its name.
  EXPECT_EQ(l.mActualRecordCount, 1);
  ASSERT_EQ(grid().RowCount(), 1);
  EXPECT_EQ(grid().RowTag(0).toLongLong(), 3);
  EXPECT_TRUE(l.InfosText()->text().startsWith(q("1/12 "))) << l.InfosText()->text().toStdString();

  // The whole field by a typed text ignores letter case the same way.
  QRXReplaceWindow& whole = replaceWindow(*list, {1, 2, 3, 4, 5, 6});
  chooseField(whole, q("composer"));
  typeSearch(whole, q("ZU'ZU"));
  replace(whole, q("Anon"));
  EXPECT_TRUE(messages().last().endsWith(q("This will replace 3 records."))) << messages().last().toStdString();
  EXPECT_EQ(column(q("composer"), q("composer = 'Anon'")).size(), 3);

  // A replacement's signs are written as they are, in a text of the
  // regular-expression signs, and nothing is found for an empty text.
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Track; Sale\" SET composer = 'a.b (c)* & a.b' WHERE \"Track Id\" = 4")));
  QRXReplaceWindow& signs = replaceWindow(*list, {4, 5});
  chooseField(signs, q("composer"));
  typeSearch(signs, q("A.B"), true);
  replace(signs, q("\\1&$0"));
  EXPECT_TRUE(messages().last().endsWith(q("This will replace 1 record."))) << messages().last().toStdString();
  EXPECT_EQ(column(q("composer"), q("\"Track Id\" = 4")), QStringList({q("4=\\1&$0 (c)* & \\1&$0")}));
  QRXReplaceWindow& empty = replaceWindow(*list, {4, 5});
  chooseField(empty, q("composer"));
  typeSearch(empty, QString(), true);
  replace(empty, q("x"));
  EXPECT_TRUE(messages().last().endsWith(q("This will replace 0 record."))) << messages().last().toStdString();
  EXPECT_EQ(column(q("composer"), q("\"Track Id\" = 4")), QStringList({q("4=\\1&$0 (c)* & \\1&$0")}));
  EXPECT_TRUE(alerts().filter(q("Error")).isEmpty()) << alerts().join(q("|")).toStdString();
}

TEST_P(Replacing, DeclinedWritesNothingAndHides) {
  QRXReplaceWindow& w = replaceWindow(sales(), {5});
  w.QDialog::show();
  chooseField(w, q("composer"));
  const QStringList before = column(q("composer"));
  replace(w, q("Zed"), false);
  EXPECT_EQ(column(q("composer")), before);
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(q("for the 1 record containing  \n"))) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].endsWith(q("\nThis will replace 1 record."))) << messages()[0].toStdString();
}

TEST_P(Replacing, RefusedInputAndMissingRightsAlertAndWriteNothing) {
  CCQRXList& l = sales();
  const QStringList before = column(q("milliseconds"));
  QRXReplaceWindow& w = replaceWindow(l);
  w.QDialog::show();
  chooseField(w, q("milliseconds"));
  typeSearch(w, q("1000 or 1=1"));
  replace(w, q("5"));
  typeSearch(w, q("1000"));
  replace(w, q("five"));
  EXPECT_EQ(column(q("milliseconds")), before);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(messages().isEmpty() || !messages().join(q("|")).contains(q("WARNING")));
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_EQ(alerts()[0], q("The value of \"milliseconds\" is not a number: \"1000 or 1=1\""));
  EXPECT_EQ(alerts()[1], q("The value of \"milliseconds\" is not a number: \"five\""));
  qrxtest::doubles().dialogs->messageAnswers.clear();

  // With users and groups: an administrator without the write right on the
  // field, then a user who is no administrator.
  loginAnn(scratch, *db, {q("Track; Sale")});
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  QRXDatabaseModule::QRXCurrentGroupRights.push_back(
      {q("Track; Sale"), q("milliseconds"), true, true, true, false, true});
  ASSERT_FALSE(QRXDatabaseModule::QRXcanUserWriteTableField(q("Track; Sale"), q("milliseconds")));
  replace(w, q("5"));
  QRXDatabaseModule::QRXCurrentGroupRights.pop_back();
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = false;
  replace(w, q("5"));
  EXPECT_EQ(column(q("milliseconds")), before);
  ASSERT_EQ(alerts().size(), 4);
  EXPECT_EQ(alerts()[2], q("Edition is not allowed here.\nTrack; Sale.milliseconds"));
  EXPECT_EQ(alerts()[3], alerts()[2]);
  QRXDatabaseModule::QRXCurrentUserRights = {};
  QRXDatabaseModule::QRXCurrentGroupRights.clear();
}

// A field that must have a value takes neither the empty text nor the
// NULL word: refused in words naming the field, nothing asked or written.
// A found text replaced by nothing within a required text is a piece of
// the text, not its value.
TEST_P(Replacing, ARequiredFieldIsNeverEmptiedOrNull) {
  const QStringList before = column(q("\"Track Name\""));
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();
  chooseField(w, q("Track Name"));
  chooseValues(w, {q("Track 01")});
  for (const QString& replacement : {QString(), q("null")}) {
    SCOPED_TRACE(replacement.toStdString());
    qrxtest::doubles().dialogs->messages.clear();
    replace(w, replacement);
    qrxtest::doubles().dialogs->messageAnswers.clear();
    // The refusal is the one dialog, and it asks nothing: no confirmation
    // came before it.
    EXPECT_EQ(alerts(), QStringList{q("Track Name must have a value")});
    const auto& shown = qrxtest::doubles().dialogs->messages;
    EXPECT_TRUE(shown.size() == 1 && shown[0].cancelCaption.isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_EQ(column(q("\"Track Name\"")), before);
  // A composer may be empty: the NULL word is NULL there.
  chooseField(w, q("composer"));
  chooseValues(w, {q("Ann")});
  replace(w, q("NULL"));
  EXPECT_EQ(column(q("composer"), q("composer = 'Ann'")), QStringList());

  QRXReplaceWindow& found = replaceWindow(sales());
  chooseField(found, q("Track Name"));
  typeSearch(found, q(" 1"), true);
  replace(found, QString());
  EXPECT_EQ(column(q("\"Track Name\""), q("\"Track Id\" in (10, 11, 12)")),
            QStringList({q("10=Track0"), q("11=Track1"), q("12=Track2")}));
}

// The value list shows each value as the list shows its field (a time
// stamp by the list's SQLDATE code, an amount in the user's locale) and
// the confirmation names the values chosen as they were shown; what is
// searched is what is stored. A value whose shown text reads as another
// one is taken as stored by a double click.
TEST_P(Replacing, ValuesAreShownAndConfirmedAsTheListShowsThem) {
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  CCQRXList& l = makeList(q("\"Track; Sale\" t"), q("t.\"Track Id\",t.added,t.\"Unit Price\""), q("t.\"Track Id\" asc"),
                          [](CCQRXList& l) { l.mColumnFormat = q(",SQLDATE,"); });
  l.RedrawListbox(true, false);
  EXPECT_EQ(grid().Cell(0, 1), q("2020-01-01"));
  QRXReplaceWindow& w = replaceWindow(l);
  w.QDialog::show();
  chooseField(w, q("added"));
  ASSERT_GE(valueRow(w, q("2020-01-05")), 0);
  EXPECT_LT(valueRow(w, q("2020-01-05 10:30:00")), 0);
  w.ListValues()->setListIndex(valueRow(w, q("2020-01-05")));
  w.ListValues()->handleDoubleClick();
  EXPECT_EQ(w.TextAreaReplacementValue()->toPlainText(), q("2020-01-05 10:30:00"));

  chooseField(w, q("Unit Price"));
  chooseValues(w, {q("1,29")});
  replace(w, q("1,5"));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains(q("containing '1,29' \n"))) << messages()[0].toStdString();
  EXPECT_EQ(column(q("\"Unit Price\""), q("\"Unit Price\" = 1.5")).size(), 5);  // 2, 4, 6, 8, 12
  // A double click takes the amount as shown: it reads back as stored.
  chooseField(w, q("added"));
  chooseField(w, q("Unit Price"));
  w.ListValues()->setListIndex(valueRow(w, q("1,50")));
  w.ListValues()->handleDoubleClick();
  EXPECT_EQ(w.TextAreaReplacementValue()->toPlainText(), q("1,50"));
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

// A key no record of the linked table has is named by its link, as a page
// names it, the engine's text as the detail; nothing is written.
TEST_P(Replacing, AKeyNoLinkedRecordHasIsNamedByItsLink) {
  if (!isPostgres()) db->EnableForeignKeys();
  const QStringList before = column(q("artistid"));
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();
  chooseField(w, q("artistid"));
  chooseValues(w, {q("2")});
  replace(w, q("9999"));
  ASSERT_EQ(alerts().size(), 2) << alerts().join(u'|').toStdString();  // the confirmation, the refusal
  EXPECT_TRUE(alerts()[1].startsWith(q("No record of \"artist\" has the key 9999\n"))) << alerts()[1].toStdString();
  EXPECT_EQ(column(q("artistid")), before);
}

TEST_P(Replacing, ReturnPressesReplaceAndEscapeCancels) {
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  chooseField(w, q("composer"));
  w.TextFieldValue()->setFocus();
  QTest::keyClick(w.TextFieldValue(), Qt::Key_Return);  // declined: the default answer keeps
  EXPECT_EQ(messages().size(), 1);
  EXPECT_FALSE(w.isVisible());
  QRXReplaceWindow& e = replaceWindow(*list);
  e.QDialog::show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  QTest::keyClick(&e, Qt::Key_Escape);
  EXPECT_FALSE(e.isVisible());
  EXPECT_EQ(messages().size(), 1);
}

TEST_P(Replacing, WithoutAFieldNothingIsAskedOrWritten) {
  QRXReplaceWindow& w = replaceWindow(sales());
  w.QDialog::show();
  const QStringList before = column(q("composer"));
  replace(w, q("x"));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(column(q("composer")), before);
  EXPECT_TRUE(w.isVisible());
}

// The value searched and the value written are read for the column's kind
// in the user's locale, as a page reads them, and stored in the column's
// one form; a text the kind cannot read is said in words and nothing is
// written.
TEST_P(Replacing, DatesAmountsAndNumbersAreReadBeforeAnythingIsWritten) {
  const struct {
    const char* locale;
    const char* field;
    const char* column;  // as read back
    const char* search;  // on tab "Value"; "" for every record
    const char* replacement;
    const char* stored;  // "" when refused
    int changed;
  } cases[] = {
      {"en_US", "released", "released", "1/5/2020", "5/3/2016", "2016-05-03", 1},
      {"en_GB", "released", "released", "2020-01-06", "5/3/16", "2016-03-05", 1},
      {"de_DE", "released", "released", "07.01.2020", "31.12.99", "1999-12-31", 1},
      {"en_US", "added", "added", "1/8/2020 10:30 AM", "3/15/2016 7:05 PM", "2016-03-15 19:05:00", 1},
      {"en_US", "added", "added", "2020-01-08 10:30:00", "3/15/2016", "2016-03-15 00:00:00", 1},
      {"en_US", "Unit Price", "\"Unit Price\"", "1.29", "1,234.5", "1234.5", 5},
      {"de_DE", "Unit Price", "\"Unit Price\"", "0,99", "1.234,567", "1234.57", 5},  // rounded as a page rounds
      {"en_US", "milliseconds", "milliseconds", "3,000", "1,500", "1500", 4},
      {"de_DE", "milliseconds", "milliseconds", "2.000", "1.500", "1500", 4},
      {"en_US", "released", "released", "", "15/03/2016", "", 0},  // month 15
      {"en_US", "released", "released", "", "3/15/016", "", 0},    // a year half typed
      {"en_GB", "Unit Price", "\"Unit Price\"", "", "1.234,5", "", 0},
      {"en_US", "released", "released", "yesterday", "3/15/2016", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.field + " " + c.replacement);
    ASSERT_TRUE(scratch.exec(q("DELETE FROM \"Track; Sale\"")));
    ASSERT_TRUE(scratch.exec(replaceData(GetParam())));
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QString::fromLatin1(c.locale));
    const QStringList before = column(q(c.column));
    const qsizetype alertsBefore = alerts().size();
    QRXReplaceWindow& w = replaceWindow(sales());
    w.QDialog::show();
    chooseField(w, q(c.field));
    if (qstrlen(c.search) > 0) typeSearch(w, q(c.search));
    replace(w, q(c.replacement));
    if (qstrlen(c.stored) == 0) {
      EXPECT_EQ(column(q(c.column)), before);
      ASSERT_EQ(alerts().size(), alertsBefore + 1);
      const QString refused = QString(c.search) == QLatin1String("yesterday") ? q(c.search) : q(c.replacement);
      EXPECT_TRUE(alerts().last().startsWith(q("The value of \"%1\" is not ").arg(q(c.field))))
          << alerts().last().toStdString();
      EXPECT_TRUE(alerts().last().contains(q("\"%1\"").arg(refused))) << alerts().last().toStdString();
      EXPECT_TRUE(w.isVisible());
      continue;
    }
    // The confirmation alone was shown.
    ASSERT_EQ(alerts().size(), alertsBefore + 1);
    EXPECT_TRUE(alerts().last().startsWith(q("*** WARNING"))) << alerts().last().toStdString();
    // A number compared as a number; a date as its text, which SQLite holds
    // as written and PostgreSQL gives in the same form.
    const bool number = !QString(c.stored).contains(u'-');
    const QString equal = number         ? q("%1 = %2").arg(q(c.column), q(c.stored))
                          : isPostgres() ? q("cast(%1 as text) = '%2'").arg(q(c.column), q(c.stored))
                                         : q("%1 = '%2'").arg(q(c.column), q(c.stored));
    EXPECT_EQ(column(q(c.column), equal).size(), c.changed) << column(q(c.column)).join(u' ').toStdString();
  }
}

TEST_P(Replacing, ANumberFieldWhoseNameNeedsQuoting) {
  QRXReplaceWindow& w = replaceWindow(sales());
  chooseField(w, q("Unit Price"));
  typeSearch(w, q("1.29"));
  replace(w, q("1.49"));
  EXPECT_EQ(column(q("\"Unit Price\""), q("\"Unit Price\" > 1.4")).size(), 5);  // 2, 4, 6, 8, 12
  EXPECT_EQ(column(q("\"Unit Price\""), q("\"Unit Price\" < 1")).size(), 5);    // 1, 3, 7, 9, 11
  EXPECT_TRUE(messages()[0].endsWith(q("This will replace 5 records."))) << messages()[0].toStdString();
}

// The value list shows amounts as the lists show them, in the user's
// locale; the values chosen are still the ones stored.
TEST_P(Replacing, TheValueListShowsAmountsInTheUsersLocale) {
  for (const char* locale : {"C", "de_DE"}) {
    SCOPED_TRACE(locale);
    const bool german = QString::fromLatin1(locale) == QLatin1String("de_DE");
    ASSERT_TRUE(scratch.exec(q("DELETE FROM \"Track; Sale\"")));
    ASSERT_TRUE(scratch.exec(replaceData(GetParam())));
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QString::fromLatin1(locale));
    QRXReplaceWindow& w = replaceWindow(sales());
    w.QDialog::show();
    chooseField(w, q("Unit Price"));
    const QString cheap = german ? q("0,99") : q("0.99");
    ASSERT_GE(valueRow(w, cheap), 0);
    ASSERT_GE(valueRow(w, german ? q("1,29") : q("1.29")), 0);
    EXPECT_GE(valueRow(w, QString()), 0);
    chooseValues(w, {cheap});
    replace(w, german ? q("2,56") : q("2.56"));
    EXPECT_EQ(column(q("\"Unit Price\""), q("\"Unit Price\" = 2.56")).size(), 5);  // 1, 3, 7, 9, 11
    EXPECT_TRUE(column(q("\"Unit Price\""), q("\"Unit Price\" = 0.99")).isEmpty());
    // Read again, the value list shows the amount written.
    chooseField(w, q("composer"));
    chooseField(w, q("Unit Price"));
    EXPECT_GE(valueRow(w, german ? q("2,56") : q("2.56")), 0);
  }
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

TEST_P(Replacing, ALongListIsRestrictedByItsOwnQuery) {
  // 2,400 more sales, half of them in the list's filter.
  ASSERT_TRUE(scratch.exec(q("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400) "
                             "INSERT INTO \"Track; Sale\" (\"Track Name\",milliseconds) "
                             "SELECT 'Bulk', CASE WHEN i % 2 = 0 THEN 500 ELSE 9000 END FROM n")));
  CCQRXList& l = sales(q("t.milliseconds = 500"));
  ASSERT_EQ(l.mActualRecordCount, 1200);
  QRXReplaceWindow& w = replaceWindow(l);
  EXPECT_EQ(w.LabelTitle()->text(), q("In the actual selection of 1200 records of the table \"Track; Sale\""));
  chooseField(w, q("composer"));
  ASSERT_EQ(w.ListValues()->RowCount(), 1);
  EXPECT_EQ(w.ListValues()->Cell(0, 1), q("1200"));
  const std::optional<QString> where = w.PopulateWhereClause();
  ASSERT_TRUE(where);
  EXPECT_TRUE(where->contains(q("\"Track Id\" IN (select t.\"Track Id\" from \"Track; Sale\" t")))
      << where->toStdString();
  replace(w, q("Bulk composer"));
  EXPECT_EQ(column(q("1"), q("composer = 'Bulk composer'")).size(), 1200);
  EXPECT_EQ(column(q("1"), q("composer = 'Bulk composer' and milliseconds <> 500")).size(), 0);
  EXPECT_TRUE(messages()[0].endsWith(q("This will replace 1200 records."))) << messages()[0].toStdString();
}

// The windows layer's registration installs the window as the lists'
// replace dialog.
TEST_P(Replacing, TheListsCommandShowsTheWindowOverItsRecords) {
  qrxapp::registerWindowsLayer();
  CCQRXList& l = sales();
  QString title;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<QRXReplaceWindow*>(top); w && w->isVisible()) {
        title = w->LabelTitle()->text();
        w->CancelButton()->click();
      }
  });
  EXPECT_TRUE(l._EditReplace_Action());
  EXPECT_EQ(title, q("In the actual selection of 12 records of the table \"Track; Sale\""));
  EXPECT_TRUE(messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Replacing, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
