// A page of the real field controls (text fields, check box, labelled text
// and number containers) on real rows: filled from the record and a key
// join, typing marks the page changed, the save is read back from a second
// connection, and "OK && Next" empties the text fields of the columns it
// does not keep (a text field keeps its text for NULL); on an SQLite file
// and a PostgreSQL database.
#include "WindowsTestSupport.h"

#include "fields/CCQRXTextField.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "windows/QRXToolbarNavigation.h"

#include <QTest>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Each test opens a customer page built from real controls, works it as a user would, then
// compares the controls with the row read back through the scratch connection. The helper below
// ties a control to its column, or to a joined one, and gives it the object name by which value()
// and control() find it later. It returns the control with its own type, so the call can sit
// inside at(). The page must have gone through BeforeEditing() before its values are read.
template <class Field>
Field* bind(Field* field, const char* name, const char* table, const char* column, const char* join = "") {
  field->setObjectName(q(name));
  field->SetTableName(q(table));
  field->SetFieldName(q(column));
  field->SetJoinClause(q(join));
  return field;
}

class FieldsPage : public TestPage {
public:
  // The flag is captured by value, so the builder keeps its own copy, and it is set on the page
  // before the toolbar is constructed.
  FieldsPage(const QRXDatabasePtr& database, qint64 rowID, bool showOkNext)
      : TestPage(database, q("customer"), rowID, [showOkNext](TestPage& p) {
          p.mShowOkNextButton = showOkNext;
          new QRXToolbarNavigation(&p);
          at(1, bind(new QRXTextField(p.area), "key", "customer", "CustomerId"));
          at(2, bind(new QRXTextField(p.area), "first", "customer", "FirstName"));
          at(3, bind(new QRXTextField(p.area), "last", "customer", "LastName"));
          at(4, bind(new QRXCheckBox(p.area), "active", "customer", "Active"));
          at(5, bind(new CCQRXTextField(p.area), "company", "customer", "Company"));
          at(6, bind(new CCQRXNumberField(p.area), "rep", "customer", "SupportRepId"));
          // Read from employee through the customer's SupportRepId: customer 1 has 2 there, so
          // this shows the last name of employee 2.
          at(7, bind(new QRXTextField(p.area), "repName", "employee", "LastName",
                     "JOIN customer ON employee.EmployeeId=customer.SupportRepId"));
        }) {}

  std::optional<QStringList> keep;

  // Looks through the page's registered controls and asks the control itself for its value, so a
  // check box answers "true". A missing name gives a marker text, because an empty string would
  // pass where a test expects an emptied field.
  QString value(const char* name) const {
    for (const QRXPageControlRef& ref : qrxcontrols)
      if (ref.widget() && ref.widget()->objectName() == q(name)) return ref.get()->GetValue();
    return q("<no control>");
  }
  // Searches the Qt object tree, and both type and name must match; otherwise findChild gives
  // null, which the tests don't check for.
  template <class T>
  T* control(const char* name) const {
    return findChild<T*>(q(name));
  }

protected:
  // Reads the member when called, so a test can set it after the page is built.
  std::optional<QStringList> Hook_OkNextFieldToKeep() override { return keep; }
};

class PageRealFields : public PageTest {
protected:
  std::unique_ptr<FieldsPage> page(qint64 rowID, bool showOkNext = false) {
    std::unique_ptr<FieldsPage> p(QRXPageWindow::make<FieldsPage>(db, rowID, showOkNext));
    p->BeforeEditing();
    p->show();
    return p;
  }
  // A missing row gives an empty list, which can't equal the five expected cells.
  QStringList storedRow(qint64 id) {
    RecordSetPtr rows = scratch.query(q("select FirstName,LastName,Company,SupportRepId,Active from customer where "
                                        "CustomerId=") +
                                      QString::number(id));
    if (!rows || rows->IsEOF()) return {};
    QStringList cells;
    for (int i = 1; i <= 4; ++i) cells << rows->IdxField(i).StringValue();
    // Read as a boolean so that SQLite's 1 and PostgreSQL's true both become "on"; NULL stays
    // distinct from "off".
    cells << (rows->IdxField(5).IsNull() ? q("NULL") : rows->IdxField(5).BooleanValue() ? q("on") : q("off"));
    return cells;
  }
};

TEST_P(PageRealFields, ThePageShowsTheRecordAndItsJoinedField) {
  // PostgreSQL doesn't assign an integer to a boolean column, hence the two literals. This must
  // run before the page loads the row.
  ASSERT_TRUE(scratch.exec(isPostgres() ? q("update customer set Active=true where CustomerId=1")
                                        : q("update customer set Active=1 where CustomerId=1")));
  auto p = page(1);
  EXPECT_EQ(QStringList({p->value("key"), p->value("first"), p->value("last"), p->value("active"), p->value("company"),
                         p->value("rep"), p->value("repName")}),
            QStringList({q("1"), q("Luis"), q("O'Hara"), q("true"), q("Embraer"), q("2"), q("O'Hara")}));
  EXPECT_FALSE(p->ContentsChanged());
}

TEST_P(PageRealFields, TypedValuesAreSavedAndReadBackFromAnotherConnection) {
  auto p = page(2);
  QRXTextField* first = p->control<QRXTextField>("first");
  first->setFocus();
  // Without the selection the typed text would be added to the loaded name instead of replacing
  // it.
  first->selectAll();
  QTest::keyClicks(first, q("Anne O'Neil"));
  // Checked before the other controls are touched, so only the typing can have set the mark.
  EXPECT_TRUE(p->ContentsChanged());  // the field marked its page
  p->control<QRXCheckBox>("active")->setChecked(true);
  p->control<CCQRXTextField>("company")->SetValue(q("Peacock; & Sons"));
  p->control<CCQRXNumberField>("rep")->SetValue(q("2"));
  ASSERT_TRUE(p->SaveChanges(QString(), QString()));
  EXPECT_FALSE(p->ContentsChanged());
  EXPECT_EQ(storedRow(2), QStringList({q("Anne O'Neil"), q("Kohler"), q("Peacock; & Sons"), q("2"), q("on")}));
  // A move back to the record shows what was stored, the joined name too.
  p->BeforeEditing();
  EXPECT_EQ(p->value("repName"), q("O'Hara"));
}

TEST_P(PageRealFields, OkAndNextEmptiesTheTextFieldsOfTheColumnsNotKept) {
  auto p = page(0, true);
  // These are column names, not the object names given to the controls.
  p->keep = QStringList{q("LastName"), q("SupportRepId")};
  p->control<QRXTextField>("first")->setText(q("Ada"));
  p->control<QRXTextField>("last")->setText(q("Byron"));
  p->control<CCQRXTextField>("company")->SetValue(q("Analytical"));
  p->control<CCQRXNumberField>("rep")->SetValue(q("1"));
  p->findChild<QRXToolbarNavigation*>()->ToolItemOkNext->trigger();
  // The page is back at row 0 by now, so the new key has to come from the table: three customers
  // to start with, hence 4.
  RecordSetPtr last = scratch.query(q("select max(CustomerId) from customer"));
  const qint64 stored = last->IdxField(1).IntegerValue();
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(storedRow(stored), QStringList({q("Ada"), q("Byron"), q("Analytical"), q("1"), q("off")}));
  EXPECT_EQ(QStringList({p->value("key"), p->value("first"), p->value("last"), p->value("company"), p->value("rep")}),
            QStringList({QString(), QString(), q("Byron"), QString(), q("1")}));
  EXPECT_EQ(p->mRowID, 0);
  EXPECT_FALSE(p->ContentsChanged());
}

INSTANTIATE_TEST_SUITE_P(Engines, PageRealFields, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
