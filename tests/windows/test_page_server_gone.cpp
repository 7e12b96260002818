// A record page saved while its PostgreSQL server is gone: the test's own
// server (support/PrivatePostgres.h) stopped under the open page and
// started again. One alert in words for one OK, the page open with what
// was typed, and once the server answers the next OK stores it, on a new
// session that holds the record's lock again.
#include "WindowsTestSupport.h"

#include "support/PrivatePostgres.h"

#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

class PageServerGone : public PageTest {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QRXIncludedLists::setWatcher(nullptr);
    QRX_REQUIRE_PRIVATE_PG();
    QString error;
    ASSERT_TRUE(scratch.openOnPrivateServer(pageSchema(Engine::PostgreSQL) + pageRows(), &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  void TearDown() override {
    PageTest::TearDown();
    server().ensureRunning();
  }

  static qrxtest::PrivatePostgres& server() { return qrxtest::privatePostgres(); }
  // The user's next action comes later than the statements of this one.
  static void later() { qrxtest::doubles().clock->advanceMs(2000); }

  std::unique_ptr<TestPage> customerPage(qint64 rowID) {
    return std::unique_ptr<TestPage>(QRXPageWindow::make<TestPage>(db, q("customer"), rowID, [&](TestPage& p) {
      at(1, new TestField(p.area, q("key"), q("customer"), q("CustomerId")));
      at(2, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
      at(3, new TestField(p.area, q("last"), q("customer"), q("LastName")));
    }));
  }
  static QLineEdit* field(QWidget* page, const char* name) { return page->findChild<QLineEdit*>(q(name)); }

  QString storedFirstName(qint64 id) {
    RecordSetPtr row = scratch.query(q("select FirstName from customer where CustomerId=") + QString::number(id));
    return row && !row->IsEOF() ? row->IdxField(1).StringValue() : q("<none>");
  }
  QString serverWords() const { return q("The server 127.0.0.1:%1 cannot be reached.").arg(server().port()); }
};

// Without a lock the page reads the row before it writes; with one it
// writes at once. Either way the same one alert, and the same save later.
TEST_P(PageServerGone, OneAlertForOneOKThenTheNextOKStoresWhatWasTyped) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "not locked");
    if (locked) startTracedSession();
    const qint64 id = locked ? 2 : 1;
    auto page = customerPage(id);
    page->BeforeEditing();
    field(page.get(), "first")->setText(q("Typed; 'while' gone"));
    page->SetContentsChanged(true);
    const qsizetype alertsBefore = alerts().size();

    ASSERT_TRUE(server().stop()) << server().problem().toStdString();
    EXPECT_FALSE(page->SaveChanges(QString(), QString()));
    ASSERT_EQ(alerts().size(), alertsBefore + 1) << alerts().join(u'|').toStdString();
    EXPECT_TRUE(alerts().last().startsWith(serverWords())) << alerts().last().toStdString();
    EXPECT_TRUE(page->ContentsChanged());
    EXPECT_EQ(field(page.get(), "first")->text(), q("Typed; 'while' gone"));

    // Pressed again at once: refused again in the same words, nothing else.
    EXPECT_FALSE(page->SaveChanges(QString(), QString()));
    ASSERT_EQ(alerts().size(), alertsBefore + 2);
    EXPECT_TRUE(alerts().last().startsWith(serverWords()));

    ASSERT_TRUE(server().start());
    later();
    EXPECT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(alerts().size(), alertsBefore + 2) << alerts().join(u'|').toStdString();
    EXPECT_EQ(storedFirstName(id), q("Typed; 'while' gone"));
    EXPECT_FALSE(page->ContentsChanged());
    if (locked) {
      // The refused OKs let go of nothing: the page still counts on its
      // lock, and giving it back leaves no row to stand for it.
      EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='customer' and lock_rowid=2")), 1);
      page->ReleaseRecordLock();
      EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='customer' and lock_rowid=2")), 0);
    }
  }
  EXPECT_TRUE(userLog().contains(q("customer 2 Modify record"))) << userLog().join(u'|').toStdString();
}

// The lock the page held is its own again on the new session: another
// program asking for the record finds it held, not a dead holder's.
TEST_P(PageServerGone, TheNewSessionHoldsThePagesLockAgain) {
  startTracedSession();
  const qint64 user = QRXDatabaseModule::QRXCurrentUserID;
  auto page = customerPage(3);
  page->BeforeEditing();
  ASSERT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='customer' and lock_rowid=3")), 1);

  ASSERT_TRUE(server().stop());
  ASSERT_TRUE(server().start());
  later();
  // Any statement of the user's next action renews the session.
  RecordSetPtr backend = db->SQLSelect(q("select pg_backend_pid()"));
  ASSERT_TRUE(backend) << db->ErrorMessage().toStdString();
  RecordSetPtr holder = scratch.query(q("select holder_pid from __qrxlocks where lock_rowid=3"));
  ASSERT_TRUE(holder && !holder->IsEOF());
  EXPECT_EQ(holder->IdxField(1).IntegerValue(), backend->IdxField(1).IntegerValue());

  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXDatabaseModule::QRXCurrentUserID = user + 1000;  // someone else
  EXPECT_EQ(other->LockRecordOfTable(q("customer"), 3), user);
  QRXDatabaseModule::QRXCurrentUserID = user;
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PageServerGone, testing::Values(Engine::PostgreSQL), recordstest::engineName);

}  // namespace
