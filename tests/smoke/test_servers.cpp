// The private test servers answer through their C clients, and the scratch
// databases the other tests rely on are really separate databases.
#include "support/TestSupport.h"

#include <libpq-fe.h>
#include <mysql.h>

// Each test makes a scratch database, connects to it through the engine's C client and reads back
// a single row. The database name in that row shows that the connection landed in the scratch
// database, and the 42 that the server evaluated the query. The requirement macro stands first, so
// a missing server is dealt with before a scratch database is asked for.
TEST(Servers, PostgresAnswersAQuery) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase db;
  ASSERT_TRUE(db.ok());
  PGconn* conn = PQconnectdb(db.conninfo().toUtf8().constData());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* res = PQexec(conn, "SELECT current_database(), 6 * 7");
  ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK);
  EXPECT_EQ(QString::fromUtf8(PQgetvalue(res, 0, 0)), db.name());
  // The C client hands values over as text, so the integer is compared as a string.
  EXPECT_STREQ(PQgetvalue(res, 0, 1), "42");
  PQclear(res);
  PQfinish(conn);
}

TEST(Servers, MariaDBAnswersAQuery) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase db;
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(db.exec("CREATE TABLE t (v INT); INSERT INTO t VALUES (6), (7)"));
  qrxtest::MySQLParams p = db.params();
  MYSQL* conn = mysql_init(nullptr);
  ASSERT_NE(mysql_real_connect(conn, p.host.toUtf8().constData(), p.user.toUtf8().constData(),
                               p.password.toUtf8().constData(), p.database.toUtf8().constData(), unsigned(p.port),
                               nullptr, 0),
            nullptr)
      << mysql_error(conn);
  // SQL has no product aggregate, so the logarithms are summed: EXP(LN 6 + LN 7) is 42 up to
  // floating-point error, hence the rounding below.
  ASSERT_EQ(mysql_query(conn, "SELECT DATABASE(), EXP(SUM(LN(v))) FROM t"), 0) << mysql_error(conn);
  MYSQL_RES* res = mysql_store_result(conn);
  MYSQL_ROW row = mysql_fetch_row(res);
  EXPECT_EQ(QString::fromUtf8(row[0]), db.name());
  EXPECT_EQ(qRound(QString::fromUtf8(row[1]).toDouble()), 42);
  // The row's pointers belong to the result, so they are read before it is freed.
  mysql_free_result(res);
  mysql_close(conn);
}
