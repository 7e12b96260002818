// A record page whose record cannot be read: its SQLite file held by
// another program's exclusive transaction, its PostgreSQL server (the
// test's own, support/PrivatePostgres.h) stopped, or its statements stopped
// by the database's statement_timeout while another session locks a table.
// The window does not open and one alert says why in words; a move to a
// record that cannot be read keeps the record shown; once the database
// answers, the same record opens whole.
#include "WindowsTestSupport.h"

#include "db/engine/SQLiteDatabase.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXSelection.h"
#include "support/PrivatePostgres.h"

#include <QApplication>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// How the database goes out of reach.
enum class Outage { BusyFile, StoppedServer, TimeLimit };

std::string outageName(const testing::TestParamInfo<Outage>& info) {
  switch (info.param) {
    case Outage::BusyFile: return "BusyFile";
    case Outage::StoppedServer: return "StoppedServer";
    case Outage::TimeLimit: return "TimeLimit";
  }
  return "?";
}

class UnreadablePage : public testing::TestWithParam<Outage> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QRXIncludedLists::setWatcher(nullptr);
    QString error;
    if (GetParam() == Outage::BusyFile) {
      ASSERT_TRUE(scratch.open(Engine::SQLite, pageSchema(Engine::SQLite), &error)) << error.toStdString();
    } else {
      QRX_REQUIRE_PRIVATE_PG();
      ASSERT_TRUE(scratch.openOnPrivateServer(pageSchema(Engine::PostgreSQL), &error)) << error.toStdString();
    }
    ASSERT_TRUE(scratch.exec(pageRows()));
    // The limit is the database's, as an administrator sets it: every new
    // session of the program has it.
    if (GetParam() == Outage::TimeLimit)
      ASSERT_TRUE(scratch.exec(q("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET statement_timeout = 300', "
                                 "current_database()); END $$")));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    if (GetParam() == Outage::TimeLimit) {
      RecordSetPtr limit = db->SQLSelect(q("show statement_timeout"));
      ASSERT_TRUE(limit && !limit->IsEOF());
      ASSERT_EQ(limit->IdxField(1).StringValue(), q("300ms"));
    }
    QRXDatabaseModule::pageWindowServices().newPageWindow =
        [this](const QRXDatabasePtr& database, const QString& table, qint64 rowID, bool,
               const QString&) -> QRXPageWindowInterface* { return customerPage(database, table, rowID); };
  }
  void TearDown() override {
    if (holder) holder->Close();
    if (locker) locker->mDatabase->Close();
    QRXDatabaseModule::pageWindowServices() = {};
    QRXIncludedLists::setWatcher(nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QRXPageWindow*>(widget)) delete widget;
    recordstest::resetModule();
    if (GetParam() != Outage::BusyFile) qrxtest::privatePostgres().ensureRunning();
  }

  // A customer page: its key, first name, and an included list of its invoices.
  TestPage* customerPage(const QRXDatabasePtr& database, const QString& table, qint64 rowID) {
    return QRXPageWindow::make<TestPage>(database, table, rowID, [&](TestPage& p) {
      at(1, new TestField(p.area, q("key"), q("customer"), q("CustomerId")));
      at(2, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
      auto* list = new CCQRXList(p.area);
      list->setObjectName(q("invoices"));
      list->mTableName = q("invoice");
      list->mFatherFieldName = q("customer.CustomerId");
      list->mSonFieldName = q("invoice.CustomerId");
      list->mSonRowtagTableAndField = q("invoice.InvoiceId");
      list->mDatabase = database;
    });
  }

  // The database out of reach; with a time limit, the tables named are
  // locked by another session for as long as the test lasts.
  void goAway(const QStringList& tables = {q("customer"), q("invoice")}) {
    switch (GetParam()) {
      case Outage::BusyFile:
        holder = SQLiteDatabase::create(scratch.path());
        ASSERT_TRUE(holder->Connect());
        ASSERT_TRUE(holder->SQLExecute(q("BEGIN EXCLUSIVE"))) << holder->ErrorMessage().toStdString();
        break;
      case Outage::StoppedServer: ASSERT_TRUE(qrxtest::privatePostgres().stop()); break;
      case Outage::TimeLimit:
        locker = scratch.otherClient();
        ASSERT_TRUE(locker);
        ASSERT_TRUE(locker->SQLExecute(q("BEGIN; LOCK TABLE ") + tables.join(q(", ")) + q(" IN ACCESS EXCLUSIVE MODE")))
            << locker->ErrorMessage().toStdString();
        break;
    }
  }
  void comeBack() {
    switch (GetParam()) {
      case Outage::BusyFile: ASSERT_TRUE(holder->SQLExecute(q("ROLLBACK"))); break;
      case Outage::StoppedServer: ASSERT_TRUE(qrxtest::privatePostgres().start()); break;
      case Outage::TimeLimit: ASSERT_TRUE(locker->SQLExecute(q("ROLLBACK"))); break;
    }
    qrxtest::doubles().clock->advanceMs(2000);
  }
  QString words() const {
    switch (GetParam()) {
      case Outage::BusyFile: return q("The database is busy: another program is writing to it.");
      case Outage::StoppedServer:
        return q("The server 127.0.0.1:%1 cannot be reached.").arg(qrxtest::privatePostgres().port());
      case Outage::TimeLimit: return q("The server stopped the statement after its time limit.");
    }
    return QString();
  }
  static QString notOpened() { return q("The record could not be read, so its window was not opened. "); }

  static std::vector<QRXPageWindow*> shownPages() {
    std::vector<QRXPageWindow*> pages;
    for (QRXPageWindowInterface* window : QRXDatabaseModule::QRXOpenPageWindows())
      if (auto* page = dynamic_cast<QRXPageWindow*>(window); page != nullptr && page->isVisible())
        pages.push_back(page);
    return pages;
  }
  static QString text(QWidget* page, const char* name) { return page->findChild<QLineEdit*>(q(name))->text(); }
  QStringList alerts() const { return recordstest::alerts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::shared_ptr<SQLiteDatabase> holder;
  QRXDatabasePtr locker;
};

// A stored record and a new one alike: no window, one alert in words, and
// once the database answers the record opens with its values and its
// invoices.
TEST_P(UnreadablePage, OpensNoWindowAndSaysOnceWhy) {
  goAway();
  for (const qint64 rowID : {qint64(1), qint64(0)}) {
    SCOPED_TRACE(rowID);
    const qsizetype before = alerts().size();
    EXPECT_EQ(QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), rowID, false, QString()), nullptr);
    ASSERT_EQ(alerts().size(), before + 1) << alerts().join(u'|').toStdString();
    EXPECT_TRUE(alerts().last().startsWith(notOpened() + words())) << alerts().last().toStdString();
    EXPECT_TRUE(shownPages().empty());
    EXPECT_TRUE(QRXDatabaseModule::QRXOpenPageWindows().empty());
  }

  comeBack();
  auto* page = dynamic_cast<QRXPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), 1, false, QString()));
  ASSERT_NE(page, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_EQ(alerts().size(), 2) << alerts().join(u'|').toStdString();
  EXPECT_EQ(text(page, "first"), q("Luis"));
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_EQ(page->findChild<CCQRXList*>(q("invoices"))->mActualRecordCount, 2);
}

// With users and groups the preparation first takes the record's lock; a
// database out of reach is no other user holding the record: the one alert
// is the outage's, not a "record is busy" before it.
TEST_P(UnreadablePage, TheLockOfAUsersDatabaseSaysNothingOfItsOwn) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  ASSERT_TRUE(scratch.exec(q("insert into __users (user_name, user_password, is_admin) values ('Ann O''Neil', 'pw', ") +
                           (GetParam() == Outage::BusyFile ? q("1)") : q("true)"))));
  db->Refresh(true);
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  RecordSetPtr user = scratch.query(q("select id_user from __users"));
  ASSERT_TRUE(user && !user->IsEOF());
  QRXDatabaseModule::QRXCurrentUserID = user->IdxField(1).IntegerValue();
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;

  goAway();
  EXPECT_EQ(QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), 1, false, QString()), nullptr);
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().last().startsWith(notOpened() + words())) << alerts().last().toStdString();
  EXPECT_TRUE(QRXDatabaseModule::QRXOpenPageWindows().empty());

  comeBack();
  auto* page = dynamic_cast<QRXPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), 1, false, QString()));
  ASSERT_NE(page, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='customer' and lock_rowid=1")), 1);
}

// The record can be read but its included list cannot: the window would
// show a count the database does not hold, so it is not opened either.
TEST_P(UnreadablePage, AnIncludedListThatCannotBeReadKeepsTheWindowClosed) {
  if (GetParam() != Outage::TimeLimit) GTEST_SKIP() << "only a lock of one table leaves the others readable";
  goAway({q("invoice")});
  EXPECT_EQ(QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), 1, false, QString()), nullptr);
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().first().startsWith(notOpened() + words())) << alerts().first().toStdString();
  EXPECT_TRUE(shownPages().empty());
}

// A move to a record that cannot be read is not made: the page keeps the
// record it shows, its values and its place in the selection.
TEST_P(UnreadablePage, AMoveToARecordThatCannotBeReadKeepsTheRecordShown) {
  auto* page = dynamic_cast<QRXPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("customer"), 1, false, QString()));
  ASSERT_NE(page, nullptr);
  page->SetSelection(std::make_shared<QRXSelection>(q("customer"), std::vector<qint64>{1, 2, 3}, 1), 1);
  goAway();
  page->MoveNext();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().first().startsWith(q("The next record could not be read: the window keeps the one it "
                                            "shows. ") +
                                          words()))
      << alerts().first().toStdString();
  EXPECT_EQ(page->mRowID, 1);
  EXPECT_EQ(text(page, "first"), q("Luis"));
  EXPECT_EQ(page->GetSelection()->Position(), 0);

  comeBack();
  page->MoveNext();
  EXPECT_EQ(page->mRowID, 2);
  EXPECT_EQ(text(page, "first"), q("Leonie"));
  EXPECT_EQ(page->findChild<CCQRXList*>(q("invoices"))->mActualRecordCount, 1);
  EXPECT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outages, UnreadablePage,
                         testing::Values(Outage::BusyFile, Outage::StoppedServer, Outage::TimeLimit), outageName);

}  // namespace
