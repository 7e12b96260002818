// The bound check box and the check-box container on a page window over an
// SQLite file: the SetValue tables, NULL loads, enabled-only writes, the
// change test (loading marks nothing, a click does), focus notices, the
// container base's overridable operations and the database hand-on.
#include "fields/CCQRXCheckBoxField.h"
#include "fields/QRXCheckBox.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Puts a page window over a table with one row for each state of the column: 1 is true, 2 is NULL
// and 3 is false. The table name holds a space and a semicolon and the column name a space, so
// both work only where they are quoted.
class CheckBoxes : public testing::Test {
protected:
  void SetUp() override {
    // The database module is reached through static calls, so it is reset before as well as after
    // each test to keep a registered database from carrying over.
    recordstest::resetModule();
    calls().clear();
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE "user; flags" (
  id INTEGER PRIMARY KEY,
  "may read" BOOLEAN,
  label TEXT NOT NULL DEFAULT ''
);
INSERT INTO "user; flags" (id, "may read", label) VALUES (1, 1, 'on');
INSERT INTO "user; flags" (id, "may read", label) VALUES (2, NULL, 'null');
INSERT INTO "user; flags" (id, "may read", label) VALUES (3, 0, 'off');)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("user; flags"), 1));
  }
  void TearDown() override {
    // The page was built on the database, so it goes before the module is reset.
    page.reset();
    recordstest::resetModule();
  }
  // Each call runs a new query. In the tests the returned pointer is a temporary that lives until
  // the end of the statement, so row(1).get() is valid for that one call and must not be kept.
  RecordSetPtr row(int id) { return db->SQLSelect(q(R"(SELECT "may read" FROM "user; flags" WHERE id = %1)").arg(id)); }
  QStringList overrideReports() const { return qrxtest::doubles().dialogs->shownTexts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
};

}  // namespace

TEST_F(CheckBoxes, SetValueTables) {
  QRXCheckBox box;
  // The box is strict: "TRUE" in any case and "1" check it, and any other text listed below, even
  // "yes" or " true" with its leading space, unchecks it. Setting the opposite value first makes
  // sure that the result comes from the tested text.
  for (const char* on : {"TRUE", "true", "True", "1"}) {
    box.SetValue(q("FALSE"));
    box.SetValue(q(on));
    EXPECT_TRUE(box.isChecked()) << on;
    // The two getters differ in case whatever was passed in: after "1", PreviousValue gives "TRUE"
    // and GetValue gives "true".
    EXPECT_EQ(box.PreviousValue(), q("TRUE"));
    EXPECT_EQ(box.GetValue(), q("true"));
  }
  for (const char* off : {"FALSE", "yes", "T", "-1", "0", " true", ""}) {
    box.SetValue(q("TRUE"));
    box.SetValue(q(off));
    EXPECT_FALSE(box.isChecked()) << off;
    EXPECT_EQ(box.GetValue(), q("false"));
  }
  CCQRXCheckBoxField field;
  // The container leans the other way: "FALSE" in any case, "0" and the empty text are false, and
  // the rest counts as true. So "no", "00" and " 0" turn it on, though neither "yes" nor " true"
  // checks the plain box.
  for (const char* off : {"FALSE", "false", "False", "0", "", "FALSE!"}) {
    field.SetValue(q("TRUE"));
    field.SetValue(q(off));
    EXPECT_FALSE(field.GetBooleanValue()) << off;
    EXPECT_EQ(field.GetValue(), q("false"));
  }
  for (const char* on : {"TRUE", "1", "00", "0.0", "no", " 0"}) {
    field.SetValue(q("FALSE"));
    field.SetValue(q(on));
    EXPECT_TRUE(field.GetBooleanValue()) << on;
    EXPECT_EQ(field.GetValue(), q("true"));
  }
  // The integer passes through the boolean, so -1 is kept as true and comes back as 1.
  field.SetIntegerValue(-1);
  EXPECT_EQ(field.GetIntegerValue(), 1);
  field.SetIntegerValue(0);
  EXPECT_EQ(field.GetIntegerValue(), 0);
}

TEST_F(CheckBoxes, LoadingMarksNothingAndAClickDoes) {
  auto* box = new QRXCheckBox(page->area);
  box->setObjectName(q("QRXCBflags"));
  box->SetFieldName(q("may read"));
  box->PopulateFromRecordSet(row(1).get());
  EXPECT_TRUE(box->isChecked());
  box->PopulateFromRecordSet(row(3).get());
  EXPECT_FALSE(box->isChecked());
  // The second load really flipped the box from checked to unchecked, so a state change alone must
  // not mark the page while a record is loading.
  EXPECT_FALSE(page->ContentsChanged());
  box->click();
  EXPECT_TRUE(page->ContentsChanged());
  box->click();  // back to the loaded state: the flag stays
  EXPECT_TRUE(page->ContentsChanged());
}

TEST_F(CheckBoxes, ANullColumnShowsTheDesignedStateAndMarksOnlyANewRecord) {
  auto* box = new QRXCheckBox;
  box->setChecked(true);  // designed checked, before the page holds it
  box->setParent(page->area);
  box->SetFieldName(q("may read"));
  // Row 3 leaves the box unchecked, so the NULL load that follows has to restore the designed
  // state actively instead of finding it already there.
  box->PopulateFromRecordSet(row(3).get());
  box->PopulateFromRecordSet(row(2).get());
  EXPECT_TRUE(box->isChecked());  // the designed state, not the previous record's
  EXPECT_FALSE(page->ContentsChanged());
  // Row id 0 makes the page a new record. The same NULL load now marks it, because the designed
  // check is a value that no stored row holds yet.
  page->mRowID = 0;
  box->PopulateFromRecordSet(row(2).get());
  EXPECT_TRUE(page->ContentsChanged());

  auto* unchecked = new QRXCheckBox(page->area);
  unchecked->SetFieldName(q("may read"));
  // The mirror case: row 1 leaves the box checked, and the NULL load has to bring back the
  // unchecked design.
  unchecked->PopulateFromRecordSet(row(1).get());
  unchecked->PopulateFromRecordSet(row(2).get());
  EXPECT_FALSE(unchecked->isChecked());
}

TEST_F(CheckBoxes, OnlyAnEnabledBoxActsAndWrites) {
  struct Holder : QObject, QRXCheckBoxHolder {
    int actions = 0;
    void Action(QRXCheckBox*) override { ++actions; }
  } holder;
  auto* box = new QRXCheckBox(page->area);
  box->SetFieldName(q("may read"));
  // The one object is passed for both arguments, as it is both a QObject and a holder. It ends
  // with the test body, while the box lives on under the page until TearDown.
  box->SetHolder(&holder, &holder);
  box->setEnabled(false);
  // Qt lets code toggle a disabled box, so the state does change here; the notice to the holder,
  // the page mark and the write are what must be held back.
  box->setChecked(true);
  EXPECT_EQ(holder.actions, 0);
  EXPECT_FALSE(page->ContentsChanged());
  DatabaseRecord record;
  box->SaveToDatabaseRecord(record);
  EXPECT_FALSE(record.Contains(q("may read")));
  box->setEnabled(true);
  box->setChecked(false);
  EXPECT_EQ(holder.actions, 1);
  // The record is the one the disabled box left without the column. Now the column appears with
  // false, so an unchecked box is written and not skipped.
  box->SaveToDatabaseRecord(record);
  ASSERT_TRUE(record.Contains(q("may read")));
  EXPECT_FALSE(record.BooleanColumn(q("may read")));
}

TEST_F(CheckBoxes, FocusLossNoticesThePageWindowButNotForAPopup) {
  auto* box = new QRXCheckBox(page->area);
  box->setObjectName(q("QRXCBflags"));
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  // Sent straight to the box, so the test needs no active window or real focus. With the popup
  // reason the focus is only lent to a pop-up, which is not the user leaving the control.
  QCoreApplication::sendEvent(box, &popup);
  EXPECT_TRUE(calls().filter(q("ControlJustLostFocus")).isEmpty());
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(box, &tab);
  EXPECT_EQ(calls().filter(q("ControlJustLostFocus")), QStringList{q("page.ControlJustLostFocus QRXCBflags")});
}

TEST_F(CheckBoxes, ContainerLoadingMarksNothingAndAClickDoes) {
  auto* field = new CCQRXCheckBoxField(page->area);
  field->mWindow = page.get();
  field->SetTableName(q("user; flags"));
  field->SetFieldName(q("may read"));
  EXPECT_EQ(field->inCheckBox->GetTableName(), q("user; flags"));
  EXPECT_EQ(field->inCheckBox->GetFieldName(), q("may read"));
  field->PopulateFromRecordSet(row(1).get());
  field->PopulateFromRecordSet(row(3).get());
  // Loads the inner box directly, bypassing the container, and flips it from row 3's false to
  // true; this must not pass for a user's change either.
  field->inCheckBox->PopulateFromRecordSet(row(1).get());
  EXPECT_FALSE(field->Changed);
  EXPECT_FALSE(page->ContentsChanged());
  field->inCheckBox->click();
  EXPECT_TRUE(field->Changed);
  EXPECT_TRUE(page->ContentsChanged());
  // Only the page flag is cleared. The container's own Changed is still set by the click, and
  // CheckDirty raises the page flag again from it.
  page->SetContentsChanged(false);
  field->CheckDirty();
  EXPECT_TRUE(page->ContentsChanged());

  DatabaseRecord record;
  field->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("may read")), q("false"));
  field->PopulateFromRecordSet(nullptr);
  EXPECT_FALSE(field->GetBooleanValue());
}

TEST_F(CheckBoxes, CheckDirtyNeverClearsThePageFlag) {
  CCQRXCheckBoxField field;
  field.CheckDirty();  // no page window: nothing
  field.mWindow = page.get();
  page->SetContentsChanged(true);
  // This field has no change of its own, but the page flag may stand for another control's edit,
  // so CheckDirty may raise it but not lower it.
  field.CheckDirty();
  EXPECT_TRUE(page->ContentsChanged());
}

TEST_F(CheckBoxes, ContainerBaseReportsWhatMustBeOverridden) {
  CCQRXControl control;
  EXPECT_EQ(control.GetIntegerValue(), -1);
  EXPECT_FALSE(control.GetBooleanValue());
  EXPECT_EQ(control.GetStringValue(), QString());
  // Each of the three getters reports once and then still returns a fallback: -1, false or an
  // empty string.
  EXPECT_EQ(overrideReports().filter(q("You must override this function !")).size(), 3);
}

TEST_F(CheckBoxes, TheDatabaseReachesTheBoundControlsAndTheLabelShowsTheColumn) {
  CCQRXCheckBoxField field;
  auto* other = new QRXCheckBox(&field);
  // The label is a child too but no bound control, so the hand-on has to pass over it. Both
  // children belong to the field, which deletes them.
  new QLabel(q("label"), &field);
  field.SetDatabase(db);
  EXPECT_EQ(field.inCheckBox->GetDatabase(), db);
  EXPECT_EQ(other->GetDatabase(), db);
  EXPECT_EQ(field.GetDatabase(), QRXDatabaseModule::QRXGetDatabase(1));

  field.SetLabel(q("designed"));
  field.show();
  EXPECT_EQ(field.inCheckBox->text(), q("designed"));  // no column name yet
  CCQRXCheckBoxField named;
  named.SetFieldName(q("may read"));
  // By the time it is shown, a field with a column name carries that name as its text; without
  // one, the designed label above stays.
  named.show();
  EXPECT_EQ(named.inCheckBox->text(), q("may read"));
}
