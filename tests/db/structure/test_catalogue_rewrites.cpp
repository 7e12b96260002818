// The catalogue queries of PostgreSQL and MariaDB schema loads, written for
// speed, against the texts they replaced (kept here only, as the reference):
// on a generated schema with several schemas, keys whose columns come in
// another order than the table's, quoted and mixed-case names, foreign keys
// with actions, partitioned and inherited tables, and a role or user that
// may see only part of it, both texts return the same columns and the same
// rows, byte for byte and in the same order. The texts run through the C
// clients, so nothing of the framework stands between them and the
// comparison; the new texts are the ones the loaders send.
//
// Where the replaced MariaDB texts were wrong (rows of a database whose name
// differs only in letter case, columns repeated for tables whose names
// differ only in case), the comparison leaves that case out and separate
// tests show what the new texts answer.
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "CountingDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- results

// A result as comparable text: one line describing each column, then one
// line per row with every value (NULL apart from the empty text).
struct Result {
  bool ok = false;
  std::string error;
  std::vector<std::string> columns;
  std::vector<std::string> rows;
};

void expectSameResult(const Result& old, const Result& now, const std::string& what) {
  ASSERT_TRUE(old.ok) << what << " (old): " << old.error;
  ASSERT_TRUE(now.ok) << what << " (new): " << now.error;
  EXPECT_EQ(old.columns, now.columns) << what;
  EXPECT_EQ(old.rows.size(), now.rows.size()) << what;
  EXPECT_EQ(old.rows, now.rows) << what;
}

std::string value(const char* bytes, std::size_t length, bool isNull) {
  return isNull ? std::string("<NULL>") : "'" + std::string(bytes, length) + "'";
}

// ------------------------------------------------------------ PostgreSQL

// The primary-key query the loader sent before: information_schema's
// table_constraints joined by names to key_column_usage.
const char* const kOldPostgresPrimaryKeys =
    "select tc.table_schema, tc.table_name, kc.column_name from information_schema.table_constraints tc, "
    "information_schema.key_column_usage kc where tc.constraint_type = 'PRIMARY KEY' and kc.table_name = "
    "tc.table_name and kc.table_schema = tc.table_schema and kc.constraint_name = tc.constraint_name "
    "order by 1, 2, kc.ordinal_position";

class PgConnection {
public:
  explicit PgConnection(const QString& conninfo) : mConn(PQconnectdb(conninfo.toUtf8().constData())) {}
  ~PgConnection() { PQfinish(mConn); }
  bool ok() const { return PQstatus(mConn) == CONNECTION_OK; }

  bool exec(const QString& sql, QString* error = nullptr) {
    PGresult* result = PQexec(mConn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error)
      *error = QString::fromUtf8(PQerrorMessage(mConn));
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }

  // Columns: name, type oid and type modifier.
  Result select(const QString& sql) {
    Result out;
    PGresult* result = PQexec(mConn, sql.toUtf8().constData());
    out.ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!out.ok) out.error = PQerrorMessage(mConn);
    for (int c = 0; out.ok && c < PQnfields(result); ++c)
      out.columns.push_back(std::string(PQfname(result, c)) + " type " + std::to_string(PQftype(result, c)) + " mod " +
                            std::to_string(PQfmod(result, c)));
    for (int r = 0; out.ok && r < PQntuples(result); ++r) {
      std::string row;
      for (int c = 0; c < PQnfields(result); ++c)
        row += value(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c)),
                     PQgetisnull(result, r, c)) +
               " ";
      out.rows.push_back(row);
    }
    PQclear(result);
    return out;
  }

private:
  PGconn* mConn;
};

// A role of the server, dropped with what it was given.
class PgRole {
public:
  PgRole(PgConnection& admin, const QString& name) : mAdmin(admin), mName(name) {
    mOk = mAdmin.exec(QStringLiteral("CREATE ROLE ") + name + QStringLiteral(" NOLOGIN"));
  }
  ~PgRole() {
    mAdmin.exec(QStringLiteral("RESET ROLE"));
    if (mOk) mAdmin.exec(QStringLiteral("DROP OWNED BY ") + mName + QStringLiteral("; DROP ROLE ") + mName);
  }
  bool ok() const { return mOk; }

private:
  PgConnection& mAdmin;
  QString mName;
  bool mOk = false;
};

// Several schemas; keys over two or three columns listed in another order
// than the table's; names that need quotes; a key after a dropped column;
// foreign keys with actions; a partitioned table with partitions of its own
// partitioned; tables inheriting from a keyed table, with and without a key
// of their own; a view, a table without a key and one with only a unique
// constraint.
const char* const kPostgresSchema = R"sql(
CREATE SCHEMA "Sales Dept";
CREATE SCHEMA zeta;
CREATE TABLE artist (
  artistid serial PRIMARY KEY,
  name varchar(120) NOT NULL
);
CREATE TABLE zeta.artist (x int PRIMARY KEY, y text);
CREATE TABLE "MixedCase" (
  "Id" int,
  "Code; x" text,
  note text,
  PRIMARY KEY ("Code; x", "Id")
);
CREATE TABLE "Sales Dept"."Order ""Lines""" (
  line int, "OrderNo" int, sku text, qty int,
  PRIMARY KEY (sku, "OrderNo", line)
);
CREATE TABLE album (
  albumid serial PRIMARY KEY,
  artistid int REFERENCES artist ON DELETE CASCADE ON UPDATE SET NULL,
  title varchar(160) NOT NULL UNIQUE
);
CREATE TABLE "Sales Dept".invoice (
  no int, year int, artist int REFERENCES artist ON DELETE SET NULL,
  sku text, "OrderNo" int, line int,
  PRIMARY KEY (year, no),
  FOREIGN KEY (sku, "OrderNo", line) REFERENCES "Sales Dept"."Order ""Lines""" ON UPDATE CASCADE
);
CREATE TABLE dropped (a int, gone int, b int, c int);
ALTER TABLE dropped DROP COLUMN gone;
ALTER TABLE dropped ADD PRIMARY KEY (c, a);
CREATE TABLE sale (
  id bigint, region text, day date, amount numeric(12,2),
  PRIMARY KEY (region, id, day)
) PARTITION BY LIST (region);
CREATE TABLE sale_north PARTITION OF sale FOR VALUES IN ('north');
CREATE TABLE sale_south PARTITION OF sale FOR VALUES IN ('south') PARTITION BY RANGE (day);
CREATE TABLE sale_south_2024 PARTITION OF sale_south FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');
CREATE TABLE person (id int PRIMARY KEY, name text);
CREATE TABLE employee (salary numeric) INHERITS (person);
CREATE TABLE manager (level int, PRIMARY KEY (level, id)) INHERITS (person);
CREATE VIEW album_view AS SELECT * FROM album;
CREATE TABLE nokey (a int);
CREATE TABLE uniq (a int UNIQUE, b int NOT NULL);
)sql";

// More tables spread over the schemas, keys of one to three columns in
// reverse order.
QStringList generatedPostgresTables() {
  const QStringList schemas = {QStringLiteral("public"), QStringLiteral("\"Sales Dept\""), QStringLiteral("zeta")};
  QStringList statements;
  for (int i = 0; i < 30; ++i) {
    const QStringList key =
        QStringList({QStringLiteral("\"C2\""), QStringLiteral("c1"), QStringLiteral("c0")}).mid(2 - i % 3);
    statements << QStringLiteral("CREATE TABLE %1.\"Gen %2\" (c0 int, c1 int, \"C2\" int, note text, "
                                 "PRIMARY KEY (%3))")
                      .arg(schemas.at(i % 3))
                      .arg(i)
                      .arg(key.join(QStringLiteral(", ")));
  }
  return statements;
}

class PostgresRewrites : public ::testing::Test {
protected:
  void SetUp() override {
    if (qrxtest::postgresConninfo().isEmpty()) return;
    scratch = std::make_unique<qrxtest::PgScratchDatabase>();
    ASSERT_TRUE(scratch->ok());
    QString error;
    ASSERT_TRUE(scratch->exec(QString::fromUtf8(kPostgresSchema), &error)) << error.toStdString();
    ASSERT_TRUE(scratch->exec(generatedPostgresTables().join(QLatin1Char(';')), &error)) << error.toStdString();
  }

  // The primary-key query the loader sends now.
  QString newPrimaryKeyQuery() {
    auto conn = PostgreSQLDatabase::create();
    conn->setConnectionString(scratch->conninfo());
    CountingDatabase db;
    db.mDatabase = conn;
    db.IsLocale = false;
    EXPECT_TRUE(conn->Connect());
    db.postgresLoadPK(true);
    EXPECT_EQ(db.statements.size(), 1);
    EXPECT_GT(db.postgresPKtable.size(), 40);
    return db.statements.value(0);
  }

  std::unique_ptr<qrxtest::PgScratchDatabase> scratch;
};

}  // namespace

TEST_F(PostgresRewrites, PrimaryKeysFromPgCatalogMatchTheInformationSchemaRows) {
  QRX_REQUIRE_PG();
  const QString newText = newPrimaryKeyQuery();
  ASSERT_FALSE(newText.contains(QLatin1String("information_schema.table_constraints")));

  PgConnection conn(scratch->conninfo());
  ASSERT_TRUE(conn.ok());
  // A temporary table of this session is shown; one of another session,
  // kept open meanwhile, is not.
  ASSERT_TRUE(conn.exec(QStringLiteral("CREATE TEMP TABLE mine (b int, a int, PRIMARY KEY (a, b))")));
  PgConnection other(scratch->conninfo());
  ASSERT_TRUE(other.exec(QStringLiteral("CREATE TEMP TABLE theirs (a int PRIMARY KEY)")));

  const Result old = conn.select(QString::fromUtf8(kOldPostgresPrimaryKeys));
  expectSameResult(old, conn.select(newText), "superuser");
  // The rows are those of the tables, in key order, not column order.
  const std::vector<std::string> expected = {"'Sales Dept' 'Order \"Lines\"' 'sku' ",
                                             "'Sales Dept' 'Order \"Lines\"' 'OrderNo' ",
                                             "'Sales Dept' 'Order \"Lines\"' 'line' "};
  EXPECT_NE(std::search(old.rows.begin(), old.rows.end(), expected.begin(), expected.end()), old.rows.end());
  int temporary = 0;
  for (const std::string& row : old.rows) {
    temporary += row.rfind("'pg_temp_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(row.find("'theirs'"), std::string::npos);
  }
  EXPECT_EQ(temporary, 2);
  // The server reports the domain's base type, name (oid 19).
  EXPECT_EQ(old.columns, std::vector<std::string>({"table_schema type 19 mod -1", "table_name type 19 mod -1",
                                                   "column_name type 19 mod -1"}));
}

TEST_F(PostgresRewrites, ARoleSeesTheSameKeysThroughBothQueries) {
  QRX_REQUIRE_PG();
  const QString newText = newPrimaryKeyQuery();
  PgConnection conn(scratch->conninfo());
  ASSERT_TRUE(conn.ok());
  const QString limited = qrxtest::uniqueName(QStringLiteral("qrx_limited"));
  const QString owner = qrxtest::uniqueName(QStringLiteral("qrx_owner"));
  PgRole limitedRole(conn, limited);
  PgRole ownerRole(conn, owner);
  ASSERT_TRUE(limitedRole.ok() && ownerRole.ok());
  // Each grant below passes one view's filter, both, or neither: SELECT
  // alone shows no constraint, a column privilege shows only that key
  // column, TRIGGER shows the constraint but no column, and membership in
  // the owner's role shows everything of its tables.
  QString error;
  ASSERT_TRUE(
      conn.exec(QStringLiteral("GRANT SELECT ON artist TO %1; GRANT INSERT ON album TO %1;"
                               "GRANT REFERENCES (\"Id\") ON \"MixedCase\" TO %1;"
                               "GRANT UPDATE (qty), SELECT (sku) ON \"Sales Dept\".\"Order \"\"Lines\"\"\" TO %1;"
                               "GRANT TRIGGER ON sale TO %1; GRANT UPDATE ON sale_north TO %1;"
                               "GRANT INSERT (c1) ON zeta.\"Gen 2\" TO %1;"
                               "ALTER TABLE manager OWNER TO %2; ALTER TABLE zeta.artist OWNER TO %2; GRANT %2 TO %1")
                    .arg(limited, owner),
                &error))
      << error.toStdString();
  ASSERT_TRUE(conn.exec(QStringLiteral("SET ROLE ") + limited));

  const Result old = conn.select(QString::fromUtf8(kOldPostgresPrimaryKeys));
  expectSameResult(old, conn.select(newText), "limited role");
  EXPECT_EQ(old.rows, std::vector<std::string>({
                          "'Sales Dept' 'Order \"Lines\"' 'sku' ",
                          "'public' 'MixedCase' 'Id' ",
                          "'public' 'album' 'albumid' ",
                          "'public' 'manager' 'level' ",
                          "'public' 'manager' 'id' ",
                          "'public' 'sale_north' 'region' ",
                          "'public' 'sale_north' 'id' ",
                          "'public' 'sale_north' 'day' ",
                          "'zeta' 'Gen 2' 'c1' ",
                          "'zeta' 'artist' 'x' ",
                      }));
}

namespace {

// --------------------------------------------------------------- MariaDB

// The statements the loaders sent before. "?" stands for the schema.
const char* const kOldMysqlFields =
    "SELECT c.TABLE_NAME,c.COLUMN_NAME,c.ORDINAL_POSITION,c.DATA_TYPE,c.IS_NULLABLE,"
    "c.CHARACTER_MAXIMUM_LENGTH,c.COLUMN_DEFAULT,t.TABLE_ROWS,t.DATA_LENGTH,t.INDEX_LENGTH,"
    "t.AUTO_INCREMENT,t.TABLE_COLLATION,c.COLUMN_KEY FROM information_schema.COLUMNS c "
    "JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = "
    "c.TABLE_NAME WHERE c.TABLE_SCHEMA = ? ORDER BY c.TABLE_NAME,c.ORDINAL_POSITION ASC";
const char* const kOldMysqlKeys =
    "SELECT k.CONSTRAINT_NAME,k.TABLE_NAME,k.COLUMN_NAME,k.TABLE_SCHEMA,k.REFERENCED_TABLE_NAME,"
    "k.REFERENCED_COLUMN_NAME,r.DELETE_RULE,r.UPDATE_RULE FROM information_schema.KEY_COLUMN_USAGE k "
    "LEFT JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = "
    "k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
    "WHERE k.TABLE_SCHEMA = ? ORDER BY k.TABLE_NAME ASC,k.CONSTRAINT_NAME ASC,"
    "k.ORDINAL_POSITION ASC";
const char* const kOldMysqlTriggers =
    "SELECT TRIGGER_NAME,ACTION_TIMING,EVENT_MANIPULATION,EVENT_OBJECT_TABLE,ACTION_STATEMENT "
    "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? ORDER BY EVENT_OBJECT_TABLE,"
    "TRIGGER_NAME";

class MyConnection {
public:
  MyConnection(const QString& user, const QString& password, const QString& database) : mConn(mysql_init(nullptr)) {
    const qrxtest::MySQLParams p = qrxtest::mysqlParams();
    mOk = mysql_real_connect(mConn, p.host.toUtf8().constData(), user.toUtf8().constData(),
                             password.toUtf8().constData(), database.toUtf8().constData(), unsigned(p.port), nullptr,
                             0) != nullptr &&
          mysql_set_character_set(mConn, "utf8mb4") == 0;
  }
  ~MyConnection() { mysql_close(mConn); }
  bool ok() const { return mOk; }
  std::string error() const { return mysql_error(mConn); }

  bool exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mConn, text.constData(), static_cast<unsigned long>(text.size())) != 0) return false;
    if (MYSQL_RES* result = mysql_store_result(mConn)) mysql_free_result(result);
    return true;
  }

  // A statement whose "?" stand for the schema, given as a literal. Columns:
  // name, original name and table, type, character set, length, decimals
  // and flags; the key flags are left out, as the server sets them on the
  // columns of derived tables it indexes for a join.
  Result select(const QString& sql, const QString& schema) {
    QByteArray literal(schema.toUtf8().size() * 2 + 1, '\0');
    const QByteArray raw = schema.toUtf8();
    literal.resize(static_cast<qsizetype>(
        mysql_real_escape_string(mConn, literal.data(), raw.constData(), static_cast<unsigned long>(raw.size()))));
    QString text = sql;
    text.replace(QLatin1Char('?'), QLatin1Char('\'') + QString::fromUtf8(literal) + QLatin1Char('\''));

    Result out;
    const QByteArray bytes = text.toUtf8();
    MYSQL_RES* result = nullptr;
    out.ok = mysql_real_query(mConn, bytes.constData(), static_cast<unsigned long>(bytes.size())) == 0 &&
             (result = mysql_store_result(mConn)) != nullptr;
    if (!out.ok) {
      out.error = error();
      return out;
    }
    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    const unsigned keyFlags = PRI_KEY_FLAG | UNIQUE_KEY_FLAG | MULTIPLE_KEY_FLAG | PART_KEY_FLAG;
    for (unsigned c = 0; c < count; ++c)
      out.columns.push_back(std::string(fields[c].name) + " " + fields[c].org_name + " of " + fields[c].org_table +
                            " type " + std::to_string(fields[c].type) + " charset " +
                            std::to_string(fields[c].charsetnr) + " length " + std::to_string(fields[c].length) +
                            " decimals " + std::to_string(fields[c].decimals) + " flags " +
                            std::to_string(fields[c].flags & ~keyFlags));
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      const unsigned long* lengths = mysql_fetch_lengths(result);
      std::string line;
      for (unsigned c = 0; c < count; ++c) line += value(row[c] ? row[c] : "", lengths[c], row[c] == nullptr) + " ";
      out.rows.push_back(line);
    }
    mysql_free_result(result);
    return out;
  }

private:
  MYSQL* mConn;
  bool mOk = false;
};

// A user of the server (at every host, as the test servers' own user is),
// dropped at the end.
class MyUser {
public:
  MyUser(MyConnection& admin, const QString& name, const QString& password) : mAdmin(admin), mName(name) {
    mOk = mAdmin.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(name, password)) &&
          mAdmin.exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'").arg(name, password));
  }
  ~MyUser() {
    mAdmin.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(mName));
    mAdmin.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(mName));
  }
  bool ok() const { return mOk; }
  bool grant(const QString& what) {
    return mAdmin.exec(QStringLiteral("GRANT %1 TO '%2'@'%'").arg(what, mName)) &&
           mAdmin.exec(QStringLiteral("GRANT %1 TO '%2'@'localhost'").arg(what, mName));
  }

private:
  MyConnection& mAdmin;
  QString mName;
  bool mOk = false;
};

// One statement per entry, so that a failing one is seen. Keys over columns
// in another order than the table's, names with blanks, quotes, semicolons
// and capitals, foreign keys with actions (one over three columns), a
// unique key, a MyISAM table, a view, triggers.
QStringList mysqlSchema() {
  QStringList statements = {
      QStringLiteral("CREATE TABLE artist (\n  id INT AUTO_INCREMENT PRIMARY KEY,\n"
                     "  name VARCHAR(120) NOT NULL DEFAULT '',\n  note TEXT\n) ENGINE=InnoDB"),
      QStringLiteral("CREATE TABLE `Mixed Case` (`Id` INT, `Code; x` VARCHAR(20), note TEXT,\n"
                     "  PRIMARY KEY (`Code; x`, `Id`)) ENGINE=InnoDB"),
      QStringLiteral("CREATE TABLE `Order ``Lines``` (line INT, OrderNo INT, sku VARCHAR(20), qty INT DEFAULT 1,\n"
                     "  PRIMARY KEY (sku, OrderNo, line)) ENGINE=InnoDB"),
      QStringLiteral("CREATE TABLE album (\n  id INT AUTO_INCREMENT PRIMARY KEY,\n  artist_id INT,\n"
                     "  title VARCHAR(160) NOT NULL,\n  price DECIMAL(10,2) DEFAULT 0.99,\n"
                     "  UNIQUE KEY uq_title (title),\n"
                     "  CONSTRAINT fk_album_artist FOREIGN KEY (artist_id) REFERENCES artist (id)\n"
                     "    ON DELETE CASCADE ON UPDATE SET NULL\n) ENGINE=InnoDB"),
      QStringLiteral(
          "CREATE TABLE line_ref (id INT PRIMARY KEY, a VARCHAR(20), b INT, c INT,\n"
          "  CONSTRAINT `Fk; Lines` FOREIGN KEY (a, b, c) REFERENCES `Order ``Lines``` (sku, OrderNo, line)\n"
          "    ON DELETE RESTRICT ON UPDATE CASCADE) ENGINE=InnoDB"),
      QStringLiteral("CREATE TABLE logs (a INT NOT NULL, b INT NOT NULL, PRIMARY KEY (b, a)) ENGINE=MyISAM"),
      QStringLiteral("CREATE VIEW album_view AS SELECT id, title FROM album"),
      QStringLiteral("CREATE TRIGGER album_bi BEFORE INSERT ON album FOR EACH ROW SET NEW.title = TRIM(NEW.title)"),
      QStringLiteral("CREATE TRIGGER `Trg; Mixed` AFTER UPDATE ON `Mixed Case` FOR EACH ROW SET @seen = 1"),
      QStringLiteral("INSERT INTO artist (name) VALUES ('First'), ('Second')"),
  };
  for (int i = 0; i < 20; ++i) {
    const char* actions[] = {"", " ON DELETE SET NULL", " ON DELETE CASCADE ON UPDATE CASCADE", " ON UPDATE RESTRICT"};
    statements << QStringLiteral("CREATE TABLE `Gen %1` (c0 INT NOT NULL, c1 INT NOT NULL, C2 INT, ref INT,\n"
                                 "  PRIMARY KEY (c1, c0),\n"
                                 "  CONSTRAINT `gen%1_ref` FOREIGN KEY (ref) REFERENCES artist (id)%2) ENGINE=InnoDB")
                      .arg(i)
                      .arg(QLatin1String(actions[i % 4]));
  }
  return statements;
}

class MySQLRewrites : public ::testing::Test {
protected:
  void SetUp() override {
    if (!qrxtest::mysqlParams().valid()) return;
    scratch = std::make_unique<qrxtest::MySQLScratchDatabase>();
    other = std::make_unique<qrxtest::MySQLScratchDatabase>();
    ASSERT_TRUE(scratch->ok() && other->ok());
    for (const QString& statement : mysqlSchema()) {
      QString error;
      ASSERT_TRUE(scratch->exec(statement, &error)) << error.toStdString();
    }
    // Another schema with tables, keys, a constraint and a trigger of the
    // same names.
    for (const QString& statement : mysqlSchema().mid(0, 4) + mysqlSchema().mid(7, 1)) {
      QString error;
      ASSERT_TRUE(other->exec(statement, &error)) << error.toStdString();
    }
  }

  std::shared_ptr<CountingDatabase> open(const QString& database) {
    const qrxtest::MySQLParams p = qrxtest::mysqlParams();
    auto conn = MySQLCommunityServer::create();
    conn->setHost(p.host);
    conn->setPort(p.port);
    conn->setUserName(p.user);
    conn->setPassword(p.password);
    conn->setDatabaseName(database);
    auto db = std::make_shared<CountingDatabase>();
    db->mDatabase = conn;
    db->IsLocale = false;
    EXPECT_TRUE(db->Connect());
    return db;
  }

  // The statements the field, key and trigger loaders send now, in this
  // order.
  QStringList newQueries() {
    auto db = open(scratch->name());
    db->statements.clear();
    db->mySqlLoadFieldSchema(true);
    db->mySqlLoadPKFK(true);
    db->mySqlLoadTriggers(true);
    EXPECT_EQ(db->statements.size(), 3);
    return db->statements;
  }

  // Old and new statements side by side, for each loader.
  std::vector<std::pair<const char*, QString>> pairs() {
    const QStringList now = newQueries();
    return {{kOldMysqlFields, now.value(0)}, {kOldMysqlKeys, now.value(1)}, {kOldMysqlTriggers, now.value(2)}};
  }

  std::unique_ptr<qrxtest::MySQLScratchDatabase> scratch, other;
};

}  // namespace

TEST_F(MySQLRewrites, FieldsKeysAndTriggersMatchTheReplacedStatements) {
  QRX_REQUIRE_MYSQL();
  const qrxtest::MySQLParams p = qrxtest::mysqlParams();
  MyConnection conn(p.user, p.password, scratch->name());
  ASSERT_TRUE(conn.ok()) << conn.error();
  // Columns (the view's included), key columns, triggers.
  const std::vector<int> expectedRows = {3 + 3 + 4 + 4 + 4 + 2 + 2 + 20 * 4, 1 + 2 + 3 + 3 + 4 + 2 + 20 * 3, 2};
  int i = 0;
  for (const auto& [oldText, newText] : pairs()) {
    ASSERT_NE(QString::fromUtf8(oldText), newText);
    const Result old = conn.select(QString::fromUtf8(oldText), scratch->name());
    expectSameResult(old, conn.select(newText, scratch->name()), newText.left(60).toStdString());
    EXPECT_EQ(static_cast<int>(old.rows.size()), expectedRows.at(i++)) << newText.left(60).toStdString();
    // The other schema is not this one.
    expectSameResult(conn.select(QString::fromUtf8(oldText), other->name()), conn.select(newText, other->name()),
                     "other schema");
  }
}

TEST_F(MySQLRewrites, AUserWithSomePrivilegesGetsTheSameRowsFromBoth) {
  QRX_REQUIRE_MYSQL();
  const qrxtest::MySQLParams p = qrxtest::mysqlParams();
  MyConnection admin(p.user, p.password, scratch->name());
  ASSERT_TRUE(admin.ok()) << admin.error();
  const QString name = qrxtest::uniqueName(QStringLiteral("qrxlim"));
  MyUser user(admin, name, QStringLiteral("limited pass"));
  ASSERT_TRUE(user.ok()) << admin.error();
  const QString db = QLatin1Char('`') + scratch->name() + QLatin1Char('`');
  // A whole table, some columns of another, a trigger privilege (which shows
  // triggers), a privilege on the other schema; nothing on the rest.
  ASSERT_TRUE(user.grant(QStringLiteral("SELECT ON %1.artist").arg(db))) << admin.error();
  ASSERT_TRUE(user.grant(QStringLiteral("SELECT (title), INSERT (artist_id) ON %1.album").arg(db))) << admin.error();
  ASSERT_TRUE(user.grant(QStringLiteral("TRIGGER ON %1.`Mixed Case`").arg(db))) << admin.error();
  ASSERT_TRUE(user.grant(QStringLiteral("REFERENCES (b, c) ON %1.line_ref").arg(db))) << admin.error();
  ASSERT_TRUE(user.grant(QStringLiteral("SELECT ON %1.`Gen 3`").arg(db))) << admin.error();
  ASSERT_TRUE(user.grant(QStringLiteral("SELECT ON `%1`.album").arg(other->name()))) << admin.error();
  const auto queries = pairs();

  MyConnection conn(name, QStringLiteral("limited pass"), scratch->name());
  ASSERT_TRUE(conn.ok()) << conn.error();
  int seen = 0;
  for (const auto& [oldText, newText] : queries) {
    const Result old = conn.select(QString::fromUtf8(oldText), scratch->name());
    expectSameResult(old, conn.select(newText, scratch->name()), newText.left(60).toStdString());
    seen += static_cast<int>(old.rows.size());
    expectSameResult(conn.select(QString::fromUtf8(oldText), other->name()), conn.select(newText, other->name()),
                     "other schema");
  }
  EXPECT_GT(seen, 0);  // the user sees part of the schema, not nothing
}

// The replaced statements also returned rows of a database whose name
// differs from this one only in letter case (the catalogue compares schema
// names without case), and repeated each column of tables whose names
// differ only in case. The new ones read this database alone and match
// tables exactly.
TEST_F(MySQLRewrites, NamesDifferingOnlyInCaseAreOtherDatabasesAndTables) {
  QRX_REQUIRE_MYSQL();
  const qrxtest::MySQLParams p = qrxtest::mysqlParams();
  MyConnection conn(p.user, p.password, scratch->name());
  ASSERT_TRUE(conn.ok()) << conn.error();
  const QString upper = scratch->name().toUpper();
  ASSERT_TRUE(conn.exec(QStringLiteral("CREATE DATABASE `%1`").arg(upper))) << conn.error();
  struct Drop {
    MyConnection& conn;
    QString name;
    ~Drop() { conn.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name)); }
  } dropUpper{conn, upper};
  for (QString statement : mysqlSchema().mid(0, 4) + mysqlSchema().mid(7, 1))
    ASSERT_TRUE(
        conn.exec(statement.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE `%1`.").arg(upper))
                      .replace(QStringLiteral("CREATE TRIGGER album_bi BEFORE INSERT ON album"),
                               QStringLiteral("CREATE TRIGGER `%1`.album_bi BEFORE INSERT ON `%1`.album").arg(upper))
                      .replace(QStringLiteral("REFERENCES artist"), QStringLiteral("REFERENCES `%1`.artist").arg(upper))
                      // InnoDB names foreign keys without regard to the database's case
                      .replace(QStringLiteral("fk_album_artist"), QStringLiteral("fk_upper_album_artist"))))
        << conn.error();
  ASSERT_TRUE(conn.exec(QStringLiteral("CREATE TABLE Pair (a INT PRIMARY KEY, b INT)")));
  ASSERT_TRUE(conn.exec(QStringLiteral("CREATE TABLE pair (x INT PRIMARY KEY)")));

  const auto queries = pairs();
  const Result oldFields = conn.select(QString::fromUtf8(queries[0].first), scratch->name());
  const Result newFields = conn.select(queries[0].second, scratch->name());
  const Result columns = conn.select(
      QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?"),
      scratch->name());
  ASSERT_TRUE(oldFields.ok && newFields.ok && columns.ok);
  EXPECT_GT(oldFields.rows.size(), columns.rows.size());  // why the comparison leaves this case out
  EXPECT_EQ(newFields.rows.size(), columns.rows.size());  // each column once
  // Each table's columns together, in column order.
  std::vector<std::string> pairRows;
  for (const std::string& row : newFields.rows)
    if (row.rfind("'Pair' ", 0) == 0 || row.rfind("'pair' ", 0) == 0)
      pairRows.push_back(row.substr(0, row.find(' ', row.find(' ') + 1)));
  EXPECT_EQ(pairRows, std::vector<std::string>({"'Pair' 'a'", "'Pair' 'b'", "'pair' 'x'"}));

  const Result newKeys = conn.select(queries[1].second, scratch->name());
  const Result keyColumns = conn.select(
      QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ?"),
      scratch->name());
  EXPECT_EQ(newKeys.rows.size(), keyColumns.rows.size());
  const Result oldTriggers = conn.select(QString::fromUtf8(queries[2].first), scratch->name());
  const Result newTriggers = conn.select(queries[2].second, scratch->name());
  EXPECT_EQ(oldTriggers.rows.size(), 3u);  // the other database's trigger too
  EXPECT_EQ(newTriggers.rows.size(), 2u);

  // The model of this database has each column, key and trigger once.
  auto db = open(scratch->name());
  auto album = db->GetTable(QStringLiteral("album"));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->GetListOfFieldsNames(), QStringList({"id", "artist_id", "title", "price"}));
  EXPECT_EQ(album->ForeignKeyDefinitionString.size(), 1);
  EXPECT_EQ(db->mysqlTriggerTable, QStringList({"album_bi", "Trg; Mixed"}));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join(QLatin1Char('|')).toStdString();
}
