// A PostgreSQL session that the server lets only read is known at
// connection: the connection says it reads only when the database's
// transactions, or the user's in that database, are read-only by default,
// and may write otherwise. Asking leaves the session as it was: no error,
// no transaction open, reads as usual; a write is then refused by the
// server with its read-only code.
#include "EngineTestConnection.h"

#include "db/engine/RecordSet.h"

namespace {

using enginetest::Engine;

QString q(const char* text) { return QString::fromUtf8(text); }

constexpr qint64 kPostgresReadOnlyTransaction = 25006;

class ReadOnlySession : public enginetest::EngineTest {};

TEST_P(ReadOnlySession, AServerThatLetsTheSessionOnlyReadIsKnownAtConnection) {
  exec(q("CREATE TABLE t (\n  id serial PRIMARY KEY,\n  name text\n);INSERT INTO t (name) VALUES ('one'), ('two')"));
  EXPECT_FALSE(db->IsReadOnly());
  const QString name = db->DatabaseName();
  ASSERT_FALSE(name.isEmpty());

  struct Case {
    const char* name;
    QString set;
    QString reset;
  };
  const std::vector<Case> cases = {
      {"database", q("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(name),
       q("ALTER DATABASE \"%1\" RESET default_transaction_read_only").arg(name)},
      {"user in the database",
       q("ALTER ROLE CURRENT_USER IN DATABASE \"%1\" SET default_transaction_read_only = on").arg(name),
       q("ALTER ROLE CURRENT_USER IN DATABASE \"%1\" RESET default_transaction_read_only").arg(name)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(c.set);
    {
      const DatabasePtr reading = mTest->connect();
      ASSERT_TRUE(reading);
      EXPECT_TRUE(reading->IsReadOnly());
      EXPECT_EQ(reading->ErrorCode(), 0) << reading->ErrorMessage().toStdString();
      EXPECT_FALSE(reading->InTransaction());
      const RecordSetPtr rows = reading->SQLSelect(q("SELECT name FROM t ORDER BY id"));
      ASSERT_TRUE(rows) << reading->ErrorMessage().toStdString();
      EXPECT_EQ(rows->RecordCount(), 2);
      EXPECT_FALSE(reading->SQLExecute(q("INSERT INTO t (name) VALUES ('three')")));
      EXPECT_EQ(reading->ErrorCode(), kPostgresReadOnlyTransaction) << reading->ErrorMessage().toStdString();
    }
    exec(c.reset);
    const DatabasePtr writing = mTest->connect();
    ASSERT_TRUE(writing);
    EXPECT_FALSE(writing->IsReadOnly());
    EXPECT_TRUE(writing->SQLExecute(q("UPDATE t SET name = 'uno' WHERE id = 1")))
        << writing->ErrorMessage().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Server, ReadOnlySession, testing::Values(Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
