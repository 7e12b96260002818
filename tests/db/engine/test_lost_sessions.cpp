// A PostgreSQL server that goes away and comes back under a connection (a
// private instance, stopped and started by the tests): the loss found once
// (before sending, when the server closed the idle session) and told as
// kConnectionLost, later calls failing at once until the
// renewal delay passed, the new session with the lost one's settings, and a
// transaction the loss cut short never finished on the new session.
#include "support/Doubles.h"
#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include "db/engine/PostgreSQLDatabase.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

class LostSession : public testing::Test {
protected:
  void SetUp() override {
    QRX_REQUIRE_PRIVATE_PG();
    QString error;
    name = server().createDatabase(q("CREATE TABLE kept_rows (\n  id serial PRIMARY KEY,\n  name text NOT NULL\n)"),
                                   &error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    db = PostgreSQLDatabase::create();
    db->setConnectionString(server().conninfo(name));
    ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
  }
  void TearDown() override {
    if (db) db->Close();
    server().ensureRunning();
  }

  static qrxtest::PrivatePostgres& server() { return qrxtest::privatePostgres(); }
  static void later() { qrxtest::doubles().clock->advanceMs(2000); }

  QString single(const QString& sql) {
    RecordSetPtr rows = db->SQLSelect(sql);
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<failed>");
  }
  qint64 rowsOnServer() {
    auto probe = PostgreSQLDatabase::create();
    probe->setConnectionString(server().conninfo(name));
    if (!probe->Connect()) return -1;
    RecordSetPtr rows = probe->SQLSelect(q("SELECT count(*) FROM kept_rows"));
    return rows ? rows->IdxField(1).IntegerValue() : -1;
  }

  QString name;
  std::shared_ptr<PostgreSQLDatabase> db;
};

TEST_F(LostSession, FoundOnceThenRenewedAfterTheDelayWithTheSessionsSettings) {
  ASSERT_TRUE(db->SQLExecute(q("SET TimeZone = 'Asia/Tokyo'; SET IntervalStyle = 'iso_8601'")));
  PreparedStatementPtr kept = db->PrepareKept(q("INSERT INTO kept_rows (name) VALUES (?)"));
  ASSERT_TRUE(kept);
  const quint64 lossesBefore = db->Outages();
  ASSERT_TRUE(server().stop()) << server().problem().toStdString();

  EXPECT_EQ(single(q("SELECT 1")), q("<failed>"));
  EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost) << db->ErrorMessage().toStdString();
  EXPECT_TRUE(db->ConnectionLost());
  EXPECT_EQ(db->Outages(), lossesBefore + 1);
  EXPECT_TRUE(db->IsConnected());  // the next statement may renew it

  // Every call fails at once, the same loss, with or without the server.
  ASSERT_TRUE(server().start());
  EXPECT_FALSE(db->SQLExecute(q("SELECT 1")));
  EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost);
  EXPECT_FALSE(db->Prepare(q("SELECT 1")));
  EXPECT_FALSE(db->SQLSelectInBlocks(q("SELECT 1"), [](const RecordSetPtr&) { return true; }));
  EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost);
  EXPECT_EQ(db->Outages(), lossesBefore + 1);

  // A try while the server is still down fails and waits its delay again.
  ASSERT_TRUE(server().stop());
  later();
  EXPECT_FALSE(db->SQLExecute(q("SELECT 1")));
  EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost);
  ASSERT_TRUE(server().start());
  EXPECT_FALSE(db->SQLExecute(q("SELECT 1")));

  later();
  EXPECT_EQ(single(q("SELECT current_setting('TimeZone')")), q("Asia/Tokyo")) << db->ErrorMessage().toStdString();
  EXPECT_FALSE(db->ConnectionLost());
  EXPECT_EQ(single(q("SELECT current_setting('IntervalStyle')")), q("iso_8601"));
  EXPECT_EQ(single(q("SELECT current_setting('standard_conforming_strings')")), q("on"));
  EXPECT_EQ(db->Outages(), lossesBefore + 1);

  // The lost session's kept statement went with it; the text compiles anew.
  kept->BindAll({q("old")});
  EXPECT_FALSE(kept->SQLExecute());
  PreparedStatementPtr again = db->PrepareKept(q("INSERT INTO kept_rows (name) VALUES (?)"));
  ASSERT_TRUE(again);
  again->BindAll({q("new")});
  EXPECT_TRUE(again->SQLExecute()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rowsOnServer(), 1);
}

// A server restarted while the program waited closed the session before
// the next statement was sent: that statement runs at once on a new session
// with the lost one's settings, and nothing fails.
TEST_F(LostSession, ARestartWhileIdleIsMetByANewSessionAtOnce) {
  ASSERT_TRUE(db->SQLExecute(q("SET TimeZone = 'America/St_Johns'")));
  const quint64 lossesBefore = db->Outages();
  ASSERT_TRUE(server().stop());
  ASSERT_TRUE(server().start());
  EXPECT_EQ(single(q("SELECT current_setting('TimeZone')")), q("America/St_Johns")) << db->ErrorMessage().toStdString();
  EXPECT_EQ(db->ErrorCode(), 0);
  EXPECT_FALSE(db->ConnectionLost());
  EXPECT_EQ(db->Outages(), lossesBefore + 1);
  DatabaseRecord record;
  record.Column(q("name"), q("after; the 'restart'"));
  EXPECT_TRUE(db->InsertRecord(q("kept_rows"), record)) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rowsOnServer(), 1);
}

// An administrator ended the session while the program waited: the server
// said so and closed it, and the next statement runs at once on a new
// session, whether or not the closing had reached this end when it came.
TEST_F(LostSession, ASessionTheServerEndedWhileIdleIsMetByANewSessionAtOnce) {
  const QString before = single(q("SELECT pg_backend_pid()"));
  ASSERT_NE(before, q("<failed>"));
  auto admin = PostgreSQLDatabase::create();
  admin->setConnectionString(server().conninfo(name));
  ASSERT_TRUE(admin->Connect()) << admin->ErrorMessage().toStdString();
  ASSERT_TRUE(admin->SQLExecute(q("SELECT pg_terminate_backend(") + before + u')'));
  const auto stillThere = [&] {
    RecordSetPtr rows = admin->SQLSelect(q("SELECT count(*) FROM pg_stat_activity WHERE pid=") + before);
    return !rows || rows->IdxField(1).IntegerValue() != 0;
  };
  for (int i = 0; i < 500 && stillThere(); ++i) QThread::msleep(10);
  const quint64 lossesBefore = db->Outages();

  const QString after = single(q("SELECT pg_backend_pid()"));
  EXPECT_NE(after, q("<failed>")) << db->ErrorMessage().toStdString();
  EXPECT_NE(after, before);
  EXPECT_EQ(db->ErrorCode(), 0);
  EXPECT_FALSE(db->ConnectionLost());
  EXPECT_EQ(db->Outages(), lossesBefore + 1);
}

// A transaction the loss cut short: none of it stays, nothing after it runs
// in autocommit on a new session, Commit says it failed and Rollback ends it.
TEST_F(LostSession, ATransactionCutShortWritesNothing) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    ASSERT_TRUE(db->BeginTransaction());
    DatabaseRecord record;
    record.Column(q("name"), q("first"));
    ASSERT_TRUE(db->InsertRecord(q("kept_rows"), record)) << db->ErrorMessage().toStdString();
    ASSERT_TRUE(server().stop());
    ASSERT_TRUE(server().start());
    later();

    record.Column(q("name"), q("second"));
    EXPECT_FALSE(db->InsertRecord(q("kept_rows"), record));
    EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost);
    later();
    EXPECT_FALSE(db->SQLExecute(q("INSERT INTO kept_rows (name) VALUES ('third')")));
    EXPECT_TRUE(db->InTransaction());

    if (commit) {
      EXPECT_FALSE(db->Commit());
      EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost);
    } else {
      EXPECT_TRUE(db->Rollback());
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(rowsOnServer(), 0);
    // The next statement renews the session.
    EXPECT_EQ(single(q("SELECT count(*) FROM kept_rows")), q("0")) << db->ErrorMessage().toStdString();
  }
}

// A streamed read outside a transaction reads on a second connection: the
// server gone under both is the connection's loss.
TEST_F(LostSession, AStreamedReadFindsTheLossOfItsConnection) {
  ASSERT_TRUE(db->SQLSelectInBlocks(q("SELECT 1"), [](const RecordSetPtr&) { return true; }));
  ASSERT_TRUE(server().stop());
  EXPECT_FALSE(db->SQLSelectInBlocks(q("SELECT generate_series(1, 10)"), [](const RecordSetPtr&) { return true; }));
  EXPECT_EQ(db->ErrorCode(), Database::kConnectionLost) << db->ErrorMessage().toStdString();
  EXPECT_TRUE(db->ConnectionLost());
  ASSERT_TRUE(server().start());
  later();
  qint64 rows = 0;
  EXPECT_TRUE(db->SQLSelectInBlocks(q("SELECT generate_series(1, 10)"), [&](const RecordSetPtr& block) {
    rows += block->RecordCount();
    return true;
  })) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows, 10);
}

}  // namespace
