// A linked field stores its link in the page's own key column, on SQLite
// and PostgreSQL: a customer page with the representative's key field and
// the representative's last and first names as linked fields. Each way the
// user links a record (a single match taken at focus loss, a choice in the
// menu, a dropped record, a record created from the field) puts that
// record's key into the key field, shows the record in the other linked
// field, marks the page changed, and the save writes the key and never the
// linked record; a key typed into the key field shows its record in the
// linked fields; a page whose key the user may not change offers no other
// link.
#include "fields/QRXTextField.h"
#include "platform/DragItems.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <functional>

using namespace windowstest;
using recordstest::Engine;

namespace {

const char* const kRepJoin = "JOIN customer ON Employee.EmployeeId=Customer.SupportRepId";

QRXTextField* textField(QWidget* area, const char* name, const char* table, const char* column, const char* join = "") {
  auto* field = new QRXTextField(area);
  field->setObjectName(q(name));
  field->mTableName = q(table);
  field->mFieldName = q(column);
  field->mJoinClause = q(join);
  return field;
}

// Public: the ways of linking below are lambdas given the fixture.
class LinkedKeyColumn : public PageTest {
public:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    QRXDatabaseModule::pageWindowServices() = {};
    page.reset(QRXPageWindow::make<TestPage>(db, q("customer"), 1, [this](TestPage& p) {
      company = at(1, textField(p.area, "QRXTFCustomer_Company", "customer", "Company"));
      key = at(2, textField(p.area, "QRXTFCustomer_SupportRepId", "customer", "SupportRepId"));
      last = at(3, textField(p.area, "QRXTFEmployee_LastName", "employee", "LastName", kRepJoin));
      first = at(4, textField(p.area, "QRXTFEmployee_FirstName", "employee", "FirstName", kRepJoin));
      for (QRXTextField* linked : {last, first}) {
        linked->mAllowRemoteSearch = true;
        linked->mStartOrContainsRemoteSearch = 1;
        linked->setEnabled(false);
        linked->setReadOnly(true);
      }
    }));
    page->BeforeEditing();
    page->show();  // the fields open as they do in a real window
    ASSERT_EQ(key->text(), q("2"));
    ASSERT_EQ(last->text(), q("O'Hara"));
    ASSERT_TRUE(last->IsLocked());
    ASSERT_FALSE(page->ContentsChanged());
  }
  void TearDown() override {
    remote.reset();
    page.reset();
    QRXDatabaseModule::pageWindowServices() = {};
    PageTest::TearDown();
  }

  void press(QRXTextField* field, int afterMs) {
    qrxtest::doubles().clock->advanceMs(afterMs);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(field, &down);
  }
  void doubleClick(QRXTextField* field) {
    press(field, 1000);
    press(field, 100);
  }
  static void loseFocus(QRXTextField* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
  }
  static void drop(QRXTextField* field, const char* rowID) {
    platform::DragItem item;
    item.set("TABL", "employee");
    item.set("NBDR", "1");
    item.set("ROID", rowID);
    QMimeData data;
    platform::writeDragItems(data, {item});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &event);
  }
  // The customer's stored representative, and the employees as stored.
  QString storedRep() {
    RecordSetPtr rows = scratch.query(q("select SupportRepId from customer where CustomerId = 1"));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("?");
  }
  QStringList employees() {
    QStringList names;
    RecordSetPtr rows = scratch.query(q("select EmployeeId, LastName, FirstName from employee order by EmployeeId"));
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      names << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue() + u' ' +
                   rows->IdxField(3).StringValue();
    return names;
  }
  // New employees are made by a page the factory opens.
  void factoryMakesEmployeePages() {
    QRXDatabaseModule::pageWindowServices().openPageWindows = [] { return std::vector<QRXPageWindowInterface*>{}; };
    QRXDatabaseModule::pageWindowServices().newPageWindow = [this](const QRXDatabasePtr& database, const QString& table,
                                                                   qint64 rowID, bool,
                                                                   const QString&) -> QRXPageWindowInterface* {
      remote.reset(QRXPageWindow::make<TestPage>(database, table, rowID, [](TestPage& p) {
        at(1, new TestField(p.area, q("last"), q("employee"), q("LastName")));
        at(2, new TestField(p.area, q("first"), q("employee"), q("FirstName")));
      }));
      remote->BeforeEditing();
      return remote.get();
    };
  }
  qint64 storeNewEmployee() {
    remote->findChild<QLineEdit*>(q("last"))->setText(q("Zappa; 'Z'"));
    remote->findChild<QLineEdit*>(q("first"))->setText(q("Moon"));
    remote->SetContentsChanged(true);
    EXPECT_TRUE(remote->SaveChanges(QString(), QString()));
    RecordSetPtr id = scratch.query(q("select max(EmployeeId) from employee"));
    return id ? id->IdxField(1).IntegerValue() : -1;
  }

  std::unique_ptr<TestPage> page;
  std::unique_ptr<TestPage> remote;
  QRXTextField* company = nullptr;
  QRXTextField* key = nullptr;
  QRXTextField* last = nullptr;
  QRXTextField* first = nullptr;
};

}  // namespace

TEST_P(LinkedKeyColumn, EachWayOfLinkingStoresThePickedKey) {
  auto& menus = *qrxtest::doubles().popupMenus;
  struct Way {
    const char* name;
    std::function<qint64(LinkedKeyColumn&)> link;  // the employee linked
  };
  const Way ways[] = {
      {"a single match taken at focus loss",
       [](LinkedKeyColumn& t) {
         t.doubleClick(t.last);
         t.last->insert(q("pea"));
         loseFocus(t.last);
         return qint64(1);
       }},
      {"a choice in the menu",
       [&menus](LinkedKeyColumn& t) {
         t.doubleClick(t.first);
         menus.choices = {q("Jane")};
         t.first->insert(q("e"));  // Jane and Sean
         loseFocus(t.first);
         return qint64(1);
       }},
      {"a dropped record",
       [](LinkedKeyColumn& t) {
         t.doubleClick(t.last);
         drop(t.last, "1");

         return qint64(1);
       }},
      {"a record created from the field",
       [&menus](LinkedKeyColumn& t) {
         t.factoryMakesEmployeePages();
         menus.choices = {q("CreateNew")};
         QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 30));
         QCoreApplication::sendEvent(t.last, &event);
         EXPECT_TRUE(t.remote);
         return t.remote ? t.storeNewEmployee() : qint64(-1);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    page->BeforeEditing();
    ASSERT_FALSE(page->ContentsChanged());
    const QStringList before = employees();
    const qint64 linked = way.link(*this);
    EXPECT_EQ(key->text(), QString::number(linked));
    EXPECT_TRUE(page->ContentsChanged());
    RecordSetPtr names = scratch.query(q("select LastName, FirstName from employee where EmployeeId = ") +
                                       QString::number(linked));
    ASSERT_TRUE(names && !names->IsEOF());
    EXPECT_EQ(last->text(), names->IdxField(1).StringValue());
    EXPECT_EQ(first->text(), names->IdxField(2).StringValue());
    // The page never writes the linked record: only a created one is new.
    const QStringList after = employees();
    EXPECT_EQ(after.mid(0, before.size()), before);
    ASSERT_TRUE(page->SaveChanges(QString(), QString()));
    EXPECT_EQ(storedRep(), QString::number(linked));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
    // Back to the first representative for the next way.
    ASSERT_TRUE(scratch.exec(q("UPDATE customer SET SupportRepId = 2 WHERE CustomerId = 1")));
  }
}

TEST_P(LinkedKeyColumn, AnUnlockedFieldHasTheFocusAndAGivenUpPickStoresNothing) {
  company->setFocus();
  doubleClick(last);
  EXPECT_FALSE(last->IsLocked());
  EXPECT_EQ(page->focusWidget(), last);
  last->insert(q("pea"));
  loseFocus(last);
  ASSERT_EQ(key->text(), q("1"));
  page->cancelAndClose();
  EXPECT_EQ(storedRep(), q("2"));
}

TEST_P(LinkedKeyColumn, AKeyTypedIntoTheKeyFieldShowsItsRecordOnceLeft) {
  key->setText(q("1"));
  EXPECT_EQ(last->text(), q("O'Hara")) << "not before the field is left";
  loseFocus(key);
  EXPECT_EQ(last->text(), q("Peacock"));
  EXPECT_EQ(first->text(), q("Jane"));
  EXPECT_TRUE(last->IsLocked());
  key->setText(QString());
  loseFocus(key);
  EXPECT_EQ(last->text(), QString());
  EXPECT_FALSE(last->IsLocked()) << "no link: open for a search";
  key->setText(q("99"));
  loseFocus(key);
  EXPECT_EQ(first->text(), QString()) << "no such employee";
  key->setText(q("1"));
  loseFocus(key);
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(storedRep(), q("1"));
}

TEST_P(LinkedKeyColumn, AKeyTheUserMayNotChangeKeepsTheLinkedFieldLocked) {
  key->setEnabled(false);
  doubleClick(last);
  EXPECT_TRUE(last->IsLocked());
  auto& menus = *qrxtest::doubles().popupMenus;
  menus.choices = {QString()};
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 30));
  QCoreApplication::sendEvent(last, &event);
  ASSERT_EQ(menus.shown.size(), 1u);
  QStringList offered;
  for (const auto& item : menus.shown[0]) offered << item.text;
  EXPECT_EQ(offered, QStringList{q("Copy \"O'Hara\"")});
}

// Fields linked through other tables (an invoice's sales representative,
// through its customer) follow the customer key typed on the page; a
// query of theirs the database refuses (the column renamed behind the
// program) empties them and is said once, not once per field.
TEST_P(LinkedKeyColumn, FieldsLinkedThroughOtherTablesFollowTheKeyAndARefusedQueryIsSaidOnce) {
  const char* const chain = "JOIN customer ON customer.SupportRepId = employee.EmployeeId "
                            "JOIN invoice ON invoice.CustomerId = customer.CustomerId";
  QRXTextField* customer = nullptr;
  QRXTextField* repLast = nullptr;
  QRXTextField* repFirst = nullptr;
  std::unique_ptr<TestPage> invoice(QRXPageWindow::make<TestPage>(db, q("invoice"), 1, [&](TestPage& p) {
    customer = at(1, textField(p.area, "QRXTFInvoice_CustomerId", "invoice", "CustomerId"));
    repLast = at(2, textField(p.area, "QRXTFEmployee_LastName", "employee", "LastName", chain));
    repFirst = at(3, textField(p.area, "QRXTFEmployee_FirstName", "employee", "FirstName", chain));
  }));
  invoice->BeforeEditing();
  invoice->show();
  customer->setText(q("2"));
  loseFocus(customer);
  EXPECT_EQ(repLast->text(), q("Peacock"));
  EXPECT_EQ(repFirst->text(), q("Jane"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  ASSERT_TRUE(scratch.exec(q("ALTER TABLE customer RENAME COLUMN SupportRepId TO RepId")));
  customer->setText(q("1"));
  loseFocus(customer);
  EXPECT_EQ(repLast->text(), QString());
  EXPECT_EQ(repFirst->text(), QString());
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: "))) << alerts()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LinkedKeyColumn, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
