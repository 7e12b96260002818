// A record list whose database goes out of reach under it: its PostgreSQL
// server stopped (the test's own, support/PrivatePostgres.h) or its SQLite
// file held by another program's exclusive transaction. A page down, a
// recount and the window's activations say it once in words; the list
// keeps the rows, the place and the counts it showed; once the database
// answers again, the next page reads as usual.
#include "ListDataFixture.h"

#include "db/engine/SQLiteDatabase.h"
#include "support/PrivatePostgres.h"

#include <QLabel>

using namespace listtest;

namespace {

class UnreachableList : public ListFixture {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QString error;
    if (GetParam() == Engine::PostgreSQL) {
      QRX_REQUIRE_PRIVATE_PG();
      ASSERT_TRUE(scratch.openOnPrivateServer(listSchema(Engine::PostgreSQL), &error)) << error.toStdString();
    } else {
      ASSERT_TRUE(scratch.open(Engine::SQLite, listSchema(Engine::SQLite), &error)) << error.toStdString();
    }
    for (const QString& sql : listData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    if (holder) holder->Close();
    ListFixture::TearDown();
    if (GetParam() == Engine::PostgreSQL) qrxtest::privatePostgres().ensureRunning();
  }

  // The server stopped, or the file held by another connection's exclusive
  // transaction.
  void goAway() {
    if (GetParam() == Engine::PostgreSQL) {
      ASSERT_TRUE(qrxtest::privatePostgres().stop());
      return;
    }
    holder = SQLiteDatabase::create(scratch.path());
    ASSERT_TRUE(holder->Connect());
    ASSERT_TRUE(holder->SQLExecute(q("BEGIN EXCLUSIVE"))) << holder->ErrorMessage().toStdString();
  }
  void comeBack() {
    if (GetParam() == Engine::PostgreSQL)
      ASSERT_TRUE(qrxtest::privatePostgres().start());
    else
      ASSERT_TRUE(holder->SQLExecute(q("ROLLBACK")));
    qrxtest::doubles().clock->advanceMs(2000);
  }
  QString words() const {
    return GetParam() == Engine::PostgreSQL
               ? q("The server 127.0.0.1:%1 cannot be reached.").arg(qrxtest::privatePostgres().port())
               : q("The database is busy: another program is writing to it.");
  }
  QString infos() { return list->InfosText()->text(); }

  std::shared_ptr<SQLiteDatabase> holder;
};

TEST_P(UnreachableList, KeepsItsRowsPlaceAndCountsAndSaysItOnce) {
  artists();
  const QStringList names = column(1);
  const QString counts = infos();
  ASSERT_EQ(names.size(), grid().RowCount());
  ASSERT_GT(names.size(), 5);
  ASSERT_TRUE(counts.contains(q("60/60"))) << counts.toStdString();

  goAway();
  bar().setValue(20);  // a page down
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().first().startsWith(words())) << alerts().first().toStdString();
  EXPECT_EQ(column(1), names);
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(infos(), counts);

  // A recount and the window's activations meet the same outage: nothing
  // more is said and nothing of what is shown goes.
  list->RedrawListbox(true, false);
  WindowReactivation::activate(*list);
  WindowReactivation::activate(*list);
  EXPECT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_EQ(column(1), names);
  EXPECT_EQ(infos(), counts);
  EXPECT_EQ(grid().RowTag(0).toLongLong(), rowTag(0));

  comeBack();
  bar().setValue(20);
  EXPECT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  ASSERT_GT(grid().RowCount(), 0);
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 21"));  // "O'Brien 07" sorts after "Artist 59"
  EXPECT_EQ(infos(), counts);
}

// Statements the server stops at their time limit (another session holds
// the table) are the database out of reach for a moment too: said once in
// those words, the rows, place and counts kept.
TEST_P(UnreachableList, StatementsStoppedAtTheirTimeLimitKeepTheRows) {
  if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "a time limit is the server's";
  artists();
  const QStringList names = column(1);
  const QString counts = infos();
  ASSERT_TRUE(db->SQLExecute(q("SET statement_timeout = 300")));
  auto locker = scratch.otherClient();
  ASSERT_TRUE(locker);
  ASSERT_TRUE(locker->SQLExecute(q("BEGIN; LOCK TABLE artist IN ACCESS EXCLUSIVE MODE")));

  bar().setValue(20);
  list->RedrawListbox(true, false);
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts().first().startsWith(q("The server stopped the statement after its time limit.")))
      << alerts().first().toStdString();
  EXPECT_EQ(column(1), names);
  EXPECT_EQ(infos(), counts);

  ASSERT_TRUE(locker->SQLExecute(q("ROLLBACK")));
  locker->mDatabase->Close();
  qrxtest::doubles().clock->advanceMs(2000);
  bar().setValue(20);
  EXPECT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 21"));
}

INSTANTIATE_TEST_SUITE_P(Engines, UnreachableList, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
