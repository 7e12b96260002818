// Filling the bound controls of a record page window on an SQLite file and
// a PostgreSQL database: the rules by binding, the order, the exact
// placeholder and key-join queries (a quote doubled), empty placeholders, a
// failing join, controls without a join; field access (first match, every
// match, the kept record first), the manual-order test, the edit-record
// buttons, presetting a parent key and the early insert.
#include "WindowsTestSupport.h"

#include <QPushButton>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// An edit-record button as the page window sees it.
class FakeEditButton : public QPushButton, public QRXEditRecordButtonInterface {
public:
  // The object name given here opens each line the button writes to the shared call log, so a test
  // can tell several buttons apart.
  FakeEditButton(QWidget* parent, const QString& name) : QPushButton(parent) { setObjectName(name); }
  void SetForeignRowID(qint64 rowID) override {
    calls() << objectName() + q(".SetForeignRowID ") + QString::number(rowID);
  }
  // Logs "button.Reload" or "button.Reload forced"; an expected list with the short form therefore
  // also checks that the page did not force the reload.
  void ReloadAssociatedFields(bool force) override {
    calls() << objectName() + (force ? q(".Reload forced") : q(".Reload"));
  }
};

// Fixture whose pages work through a second client, recording, that keeps the selects sent through
// it. The tests change and check the same database through scratch, so those statements do not mix
// with the page's own.
class PageFields : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    recording = scratch.otherClient<RecordingDatabase>();
    ASSERT_NE(recording, nullptr);
    // Registered after the main database, which keeps its place as the first one; the manual-order
    // test depends on that.
    QRXDatabaseModule::QRXAppendDatabase(recording);
  }

  QString text(const char* name) const { return page->findChild<QLineEdit*>(q(name))->text(); }
  // The queries the filling sent, after the load's.
  QStringList fill(qint64 rowID) {
    // Reuses the open page for another record. The list is emptied first, so what remains is this
    // filling alone, and mid(1) drops the select that loads the record. That holds for row 0 too,
    // where one select still comes before the controls' own.
    page->mRowID = rowID;
    recording->selects.clear();
    page->BeforeEditing();
    return recording->selects.mid(1);
  }
  // Keeps the order of the log, so comparing this list checks the sequence of the filling as well
  // as which controls took part.
  QStringList populated() const { return calls().filter(q(".Populate")); }

  std::shared_ptr<RecordingDatabase> recording;
  std::unique_ptr<TestPage> page;
};

// Every row of the rules' table, the controls taken from the last to the
// first, one query per joined control.
TEST_P(PageFields, EachBindingIsFilledByItsRuleFromTheLastControlToTheFirst) {
  // The numbers given to at() set the controls' order. The filling runs from 9 down to 1, and both
  // expected lists below follow from that.
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
    // The join is sent as typed; the page adds the condition on its own key,
    // customer.CustomerId=1, so the row found belongs to the record shown.
    at(2, new TestField(p.area, q("rep"), q("employee"), q("LastName"),
                        q("JOIN customer ON Employee.EmployeeId=Customer.SupportRepId")));
    // [LastName] is replaced by the value in the page's record. O'Hara goes out as 'O''Hara',
    // since a single quote would end the SQL string early.
    at(3, new TestField(p.area, q("namesake"), q("employee"), q("FirstName"), q("where LastName=[LastName]")));
    // The table is the page's own, whatever its case, yet a clause with a placeholder still causes
    // a query: SupportRepId is 2, so the field shows customer 2's Kohler and not the page's
    // O'Hara.
    at(4,
       new TestField(p.area, q("ownPlaceholder"), q("CUSTOMER"), q("LastName"), q("WHERE CustomerId=[SupportRepId]")));
    // On the page's own table a clause with neither a join nor a placeholder is not used: no query
    // is sent and the field takes Company from the loaded record.
    at(5, new TestField(p.area, q("ownOtherClause"), q("customer"), q("Company"), q("where nothing at all")));
    // Bound to another table without a join, but the field name carries its table. It is filled
    // without a query and without the missing-join alert.
    at(6, new TestField(p.area, q("dotted"), q("employee"), q("employee.LastName")));
    // A __LIST__ control is populated although its table is not the page's, and it needs neither a
    // query nor a join.
    at(7, new TestField(p.area, q("whole"), q("other"), q("__LIST__")));
    at(8, new TestField(p.area, q("dash"), q("-"), q("LastName")));
    // Only [SupportRepId] is replaced here; the quoted '[x]' reaches the database unchanged. The
    // number is put between quotes as well, giving EmployeeId='2'.
    at(9, new TestField(p.area, q("lowerWhere"), q("employee"), q("LastName"),
                        q("where EmployeeId=[SupportRepId] and FirstName<>'[x]'")));
  }));
  calls().clear();
  const QStringList sent = fill(1);
  // Four queries for nine controls, from 9, 4, 3 and 2 in that order. The others are filled from
  // the loaded record or not at all.
  EXPECT_EQ(sent, QStringList({q("select * from employee where EmployeeId='2' and FirstName<>'[x]'"),
                               q("select * from customer WHERE CustomerId='2'"),
                               q("select * from employee where LastName='O''Hara'"),
                               q("select employee.") + col("LastName") + q(",employee.") + col("EmployeeId") +
                                   q(" from employee JOIN customer ON Employee.EmployeeId=Customer.SupportRepId "
                                     "where customer.") +
                                   col("CustomerId") + q("=1")}));
  // Eight names for nine controls: the one bound to the table "-" is passed over.
  EXPECT_EQ(populated(), QStringList({q("lowerWhere.Populate"), q("whole.Populate"), q("dotted.Populate"),
                                      q("ownOtherClause.Populate"), q("ownPlaceholder.Populate"),
                                      q("namesake.Populate"), q("rep.Populate"), q("first.Populate")}));
  EXPECT_EQ(text("first"), q("Luis"));
  EXPECT_EQ(text("rep"), q("O'Hara"));
  EXPECT_EQ(text("namesake"), q("Sean"));
  EXPECT_EQ(text("ownPlaceholder"), q("Kohler"));
  EXPECT_EQ(text("ownOtherClause"), q("Embraer"));
  EXPECT_EQ(text("dotted"), q("O'Hara"));  // the page's own LastName
  EXPECT_EQ(text("dash"), QString());
  EXPECT_EQ(text("lowerWhere"), q("O'Hara"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// An empty placeholder: a control of the page's table is emptied rather
// than left showing the previous record; another table's is queried with ''.
TEST_P(PageFields, EmptyPlaceholderValues) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    at(1,
       new TestField(p.area, q("ownPlaceholder"), q("customer"), q("LastName"), q("WHERE CustomerId=[SupportRepId]")));
    at(2, new TestField(p.area, q("byCompany"), q("employee"), q("FirstName"), q("where LastName=[Company]")));
  }));
  // Customer 2 has Company Peacock and SupportRepId 1, so both controls send a query, the higher
  // position first.
  EXPECT_EQ(fill(2), QStringList({q("select * from employee where LastName='Peacock'"),
                                  q("select * from customer WHERE CustomerId='1'")}));
  EXPECT_EQ(text("ownPlaceholder"), q("O'Hara"));
  EXPECT_EQ(text("byCompany"), q("Jane"));
  // Customer 3 has neither value. The control of the page's table sends nothing and is emptied,
  // while the employee one is still queried, with an empty string.
  EXPECT_EQ(fill(3), QStringList({q("select * from employee where LastName=''")}));
  EXPECT_EQ(text("ownPlaceholder"), QString());
  EXPECT_EQ(text("byCompany"), q("Jane"));  // no row: the field keeps its text
  // A new record has no row: its placeholders read as empty.
  page->findChild<QLineEdit*>(q("ownPlaceholder"))->setText(q("stale"));
  // The text set just before makes the emptying visible: the field was already blank after
  // customer 3, so a filling that skipped it would otherwise pass.
  EXPECT_EQ(fill(0), QStringList({q("select * from employee where LastName=''")}));
  EXPECT_EQ(text("ownPlaceholder"), QString());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(PageFields, AFailingJoinIsReportedWhileTheOtherControlsAreFilled) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    // Placed first and so filled last, after both failing joins; its value shows that an error
    // does not stop the loop.
    at(1, new TestField(p.area, q("rep"), q("employee"), q("LastName"),
                        q("JOIN customer ON employee.EmployeeId=customer.SupportRepId")));
    at(2, new TestField(p.area, q("broken"), q("employee"), q("FirstName"), q("JOIN nosuchtable ON 1=1")));
    at(3, new TestField(p.area, q("unknownTable"), q("nosuch"), q("name"), q("JOIN customer ON 1=1")));
    at(4, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
  }));
  page->findChild<QLineEdit*>(q("broken"))->setText(q("before"));
  const QStringList sent = fill(1);
  // Position 3 is the first joined control reached from the end. No key column is known for
  // nosuch, so nothing follows the second "nosuch.", and the statement is sent all the same.
  EXPECT_EQ(sent.value(0), q("select nosuch.name,nosuch. from nosuch JOIN customer ON 1=1 where customer.") +
                               col("CustomerId") + q("=1"));
  const QStringList shown = alerts();
  // Two failing controls give three alerts: the unknown table is reported by name and its query
  // then fails too, while the broken join fails once in the database.
  ASSERT_EQ(shown.size(), 3) << shown.join(q(" | ")).toStdString();
  EXPECT_EQ(shown[0], q("Table nosuch does not exist !"));
  EXPECT_TRUE(shown[1].startsWith(q("Database Error: "))) << shown[1].toStdString();
  EXPECT_TRUE(shown[2].startsWith(q("Database Error: "))) << shown[2].toStdString();
  EXPECT_EQ(text("broken"), q("before"));
  EXPECT_EQ(text("rep"), q("O'Hara"));
  EXPECT_EQ(text("first"), q("Luis"));
}

TEST_P(PageFields, AnotherTablesControlWithoutJoinIsReportedUnlessBoundToADash) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    // The two controls bound to employee without a join are reported, the container at 2 before
    // the field at 1. A dash as field name, with or without one as table, silences the message.
    at(1, new TestField(p.area, q("QRXTFemployee_LastName"), q("employee"), q("LastName")));
    at(2, new TestContainer(p.area, q("box"), q("employee"), q("FirstName")));
    at(3, new TestField(p.area, q("dashedField"), q("employee"), q("-")));
    at(4, new TestField(p.area, q("dashedTable"), q("-"), q("-")));
  }));
  page->findChild<QLineEdit*>(q("QRXTFemployee_LastName"))->setText(q("kept"));
  fill(1);
  EXPECT_EQ(alerts(), QStringList({q("employee.FirstName\nForeignKey without join clause definition"),
                                   q("QRXTFemployee_LastName\nForeignKey without join clause definition")}));
  // A reported control is left alone: it keeps its earlier text and is not emptied.
  EXPECT_EQ(text("QRXTFemployee_LastName"), q("kept"));
}

TEST_P(PageFields, WithoutADatabaseNothingIsFilled) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    new TestField(p.area, q("first"), q("customer"), q("FirstName"));
  }));
  page->BeforeEditing();
  calls().clear();
  // The record set was loaded just before, so the missing database is the one thing that stops
  // this call.
  page->mDatabase = nullptr;
  page->PopulateFromRecordset(page->mRecordSet.get());
  EXPECT_EQ(alerts(), QStringList({q("PopulateFromRecordset: mDatabase is nil !")}));
  EXPECT_TRUE(populated().isEmpty());
}

TEST_P(PageFields, FieldAccessFirstMatchEveryMatchAndTheKeptRecordFirst) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [](TestPage& p) {
    // Created before the control at position 1, so the test can tell position from creation order.
    // With "Other" typed here, reading FirstName still gives Luis, from position 1.
    at(2, new TestField(p.area, q("second"), q("customer"), q("FirstName")));
    at(1, new TestField(p.area, q("first"), q("Customer"), q("firstname")));
    at(3, new TestField(p.area, q("rep"), q("employee"), q("LastName"),
                        q("JOIN customer ON employee.EmployeeId=customer.SupportRepId")));
  }));
  fill(1);
  page->findChild<QLineEdit*>(q("second"))->setText(q("Other"));
  EXPECT_EQ(page->GetFieldValue(q("CUSTOMER"), q("FirstName")), q("Luis"));
  EXPECT_EQ(page->GetFieldValue(q("FirstName")), q("Luis"));
  EXPECT_EQ(page->GetFieldValue(q("employee.LastName")), q("O'Hara"));
  // Values are read from controls: Company is in the loaded record, but no control shows it, so
  // the answer is empty.
  EXPECT_EQ(page->GetFieldValue(q("customer"), q("Company")), QString());
  // An explicitly empty table finds nothing, unlike the call above that passes the field name
  // alone.
  EXPECT_EQ(page->GetFieldValue(QString(), q("FirstName")), QString());

  page->SetFieldValue(q("customer"), q("FIRSTNAME"), q("Both"));
  EXPECT_EQ(text("first"), q("Both"));
  EXPECT_EQ(text("second"), q("Both"));
  // Writing with an empty table raises an alert, whereas reading with one quietly gave an empty
  // string; no control changes.
  page->SetFieldValue(QString(), q("FirstName"), q("x"));
  EXPECT_EQ(alerts(), QStringList({q("QRXPageWindow:SetFieldValue table or field is empty\n[].FirstName")}));

  // A record kept for later answers for the page's table, and only it.
  auto kept = std::make_shared<DatabaseRecord>();
  kept->Column(q("FirstName"), q("Kept"));
  page->KeepRecordForLater(kept);
  EXPECT_EQ(page->GetFieldValue(q("customer.FirstName")), q("Kept"));
  // The rep control still shows O'Hara, but with a record kept the controls are no longer
  // consulted, so another table's field reads as empty.
  EXPECT_EQ(page->GetFieldValue(q("employee"), q("LastName")), QString());
  page->SetFieldValue(q("customer"), q("FirstName"), q("Changed"));
  // Dropped without an alert: the record gains no LastName and the control keeps its text.
  page->SetFieldValue(q("employee"), q("LastName"), q("Ignored"));
  EXPECT_EQ(kept->Column(q("FirstName")), q("Changed"));
  EXPECT_FALSE(kept->Contains(q("LastName")));
  EXPECT_EQ(text("first"), q("Both"));
  EXPECT_EQ(text("rep"), q("O'Hara"));
  // The page hands back the very object it was given, so changes made through SetFieldValue are
  // seen by whoever kept the pointer.
  EXPECT_EQ(page->GetDatabaseRecord(), kept);
}

TEST_P(PageFields, TheManualOrderIsAskedOfTheMainDatabase) {
  // The page works in database 2; database 1 answers.
  page.reset(QRXPageWindow::make<TestPage>(recording, q("customer"), 1));
  EXPECT_FALSE(page->HasListOrder());
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE customer ADD COLUMN __list_order INTEGER")));
  // Only db reads its schema again; the page's own connection is not refreshed, so the answer that
  // turns true comes from db.
  db->Refresh(true);
  EXPECT_TRUE(page->HasListOrder());
  std::unique_ptr<TestPage> unknown(QRXPageWindow::make<TestPage>(recording, q("nokey"), 1));
  EXPECT_FALSE(unknown->HasListOrder());
}

TEST_P(PageFields, EditRecordButtonsOfTheWindowReloadWithoutForce) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("invoice"), 0, [](TestPage& p) {
    // Two buttons differing in their parent: the one on the page's area is reloaded, the one
    // inside a container is not.
    new FakeEditButton(p.area, q("onWindow"));
    auto* container = new TestContainer(p.area, q("box"), q("invoice"), q("Total"));
    new FakeEditButton(container, q("inContainer"));
  }));
  calls().clear();
  page->ReloadEditRecordButtons();
  EXPECT_EQ(calls(), QStringList({q("onWindow.Reload")}));
}

// ------------------------------------------------------------ presetting

class DefaultValues : public CCQRXListOwner {
public:
  // Sets Total to 1.5 so that the early insert can show it asked the father list's owner for
  // defaults.
  void AddRecordDefaultValues(CCQRXList&, DatabaseRecord& record) override { record.DoubleColumn(q("Total"), 1.5); }
};

TEST_P(PageFields, PresettingTheParentKeyOfANewRecord) {
  page.reset(QRXPageWindow::make<TestPage>(recording, q("invoice"), 0, [](TestPage& p) {
    at(1, new TestField(p.area, q("key"), q("invoice"), q("InvoiceId")));
    at(2, new TestField(p.area, q("customer"), q("invoice"), q("CustomerId")));
    at(3, new TestField(p.area, q("again"), q("INVOICE"), q("customerid")));
    new FakeEditButton(p.area, q("button"));
  }));
  calls().clear();
  // Every control bound to the field gets the value, whatever the case of its binding, and the
  // parent's row number is taken from the same text: "2" becomes 2.
  page->PreSetQRXControl(q("invoice.CustomerId"), q("2"));
  EXPECT_EQ(text("customer"), q("2"));
  EXPECT_EQ(text("again"), q("2"));
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_EQ(page->mFatherRowID, 2);
  EXPECT_EQ(page->mFatherTableField, q("invoice.CustomerId"));
  EXPECT_EQ(page->GetRowID(), 0);  // the subclass asked for no early insert
  EXPECT_EQ(scratch.count(q("invoice")), 3);
  EXPECT_EQ(calls(), QStringList({q("button.Reload")}));
}

TEST_P(PageFields, TheEarlyInsertOfANewRecordWhenTheSubclassAsks) {
  // Declared before holder, so it is destroyed after the page whose list refers to it.
  DefaultValues defaults;
  CCQRXList* father = nullptr;
  CCQRXList* included = nullptr;
  std::unique_ptr<TestPage> holder(QRXPageWindow::make<TestPage>(recording, q("customer"), 1, [&](TestPage& p) {
    father = new CCQRXList(p.area);
    father->setListOwner(&defaults);
  }));
  page.reset(QRXPageWindow::make<TestPage>(recording, q("invoice"), 0, [&](TestPage& p) {
    at(1, new TestField(p.area, q("key"), q("invoice"), q("InvoiceId")));
    included = new CCQRXList(p.area);
    // The included list hangs on the invoice's key, which has no value until the row is stored;
    // the early insert is what gives it mFatherValue.
    included->mFatherFieldName = q("invoice.InvoiceId");
  }));
  // The request and the father list must both be in place before the preset, since that call does
  // the insert and gathers the defaults.
  page->forceRowID = true;
  page->setFatherList(father);
  page->PreSetQRXControl(q("invoice.CustomerId"), q("2"));
  const qint64 id = page->GetRowID();
  ASSERT_GT(id, 3);
  EXPECT_EQ(text("key"), QString::number(id));
  EXPECT_EQ(included->mFatherValue, QString::number(id));
  // Read through scratch and not the page, so the row must really be in the database. The columns
  // count from 1: CustomerId, then Total.
  RecordSetPtr row = scratch.query(q("select CustomerId,Total from invoice where InvoiceId=") + QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_EQ(row->IdxField(1).IntegerValue(), 2);
  EXPECT_DOUBLE_EQ(row->IdxField(2).DoubleValue(), 1.5);
  // Stored now: a second call inserts nothing.
  page->StoreForcedRowID(q("invoice.CustomerId"), q("2"));
  EXPECT_EQ(page->GetRowID(), id);
  EXPECT_EQ(scratch.count(q("invoice")), 4);
}

// Runs each test above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, PageFields, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
