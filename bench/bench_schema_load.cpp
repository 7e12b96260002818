// Loading the schema model of databases of 10, 100 and 1000 tables, on
// SQLite and on the PostgreSQL and MariaDB test servers (QRX_TEST_PG,
// QRX_TEST_MYSQL; skipped without them). Each load is compared in the same
// run with reading the same catalogue rows through the engine connection
// alone, without building the model, and the ratio is printed as the
// counter "vs_raw". The counter "queries" is the number of statements one
// load sends: on the servers it stays 5 whatever the number of tables.
//
// Goal: on each server, loading 1000 tables costs at most 15 times loading
// 100 (10 times would be linear), both on a database just made, whose
// catalogue statistics the server has not gathered yet, and after ANALYZE.
// The servers' catalogue queries are where a load stops growing linearly
// with the tables, so each one is measured in both states.
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A database that counts the statements it is asked to run.
class CountingDatabase : public QRXDatabase {
public:
  int statements = 0;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    ++statements;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  bool SQLExecute(const QString& sql) override {
    ++statements;
    return QRXDatabase::SQLExecute(sql);
  }
  PreparedStatementPtr Prepare(const QString& sql) override {
    ++statements;
    return QRXDatabase::Prepare(sql);
  }
  RecordSetPtr TableSchema() override {
    ++statements;
    return QRXDatabase::TableSchema();
  }
};

enum class Engine { SQLite, PostgreSQL, MariaDB };

// The DDL of a schema of n tables, each with a key, a few typed columns, a
// default, a foreign key to the first table and an index.

QStringList schemaOf(int n, Engine engine) {
  QStringList statements;
  const QString key = engine == Engine::PostgreSQL ? QStringLiteral("serial PRIMARY KEY")
                      : engine == Engine::MariaDB  ? QStringLiteral("INTEGER PRIMARY KEY AUTO_INCREMENT")
                                                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  for (int i = 0; i < n; ++i) {
    const QString name = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
    QString ddl = QStringLiteral("CREATE TABLE %1 (id %2, name VARCHAR(40) NOT NULL DEFAULT 'x', amount NUMERIC(10,2),"
                                 " created DATE, ref INTEGER")
                      .arg(name, key);
    if (i > 0) ddl += QStringLiteral(", FOREIGN KEY (ref) REFERENCES t0000 (id)");
    ddl += QLatin1Char(')');
    statements << ddl << QStringLiteral("CREATE INDEX %1_name_idx ON %1 (name)").arg(name);
  }
  return statements;
}

// ------------------------------------------------------------ SQLite

struct SQLiteSchema {
  QTemporaryDir dir;
  std::shared_ptr<SQLiteDatabase> conn;
};

SQLiteSchema& sqliteSchema(int n) {
  static std::map<int, std::unique_ptr<SQLiteSchema>> made;
  auto& slot = made[n];
  if (!slot) {
    slot = std::make_unique<SQLiteSchema>();
    slot->conn = SQLiteDatabase::create(slot->dir.filePath(QStringLiteral("bench.sqlite")));
    slot->conn->CreateDatabaseFile();
    slot->conn->SQLExecute(QStringLiteral("BEGIN"));
    for (const QString& statement : schemaOf(n, Engine::SQLite)) slot->conn->SQLExecute(statement);
    slot->conn->SQLExecute(QStringLiteral("COMMIT"));
  }
  return *slot;
}

// The same catalogue rows the model reads, through the connection only.
void readSQLiteCatalogue(Database& conn) {
  RecordSetPtr tables = conn.SQLSelect(QStringLiteral("select name, sql from sqlite_master where type='table'"));
  for (tables->MoveFirst(); !tables->IsEOF(); tables->MoveNext()) {
    const QString name = tables->IdxField(1).StringValue();
    for (const char* sql : {"select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)",
                            "select name, sql from sqlite_master where type='index' and tbl_name=?",
                            "select name, sql from sqlite_master where type='trigger' and tbl_name=?"}) {
      PreparedStatementPtr statement = conn.Prepare(QString::fromUtf8(sql));
      statement->Bind(0, name);
      RecordSetPtr rows = statement->SQLSelect();
      benchmark::DoNotOptimize(rows->RecordCount());
    }
  }
}

void BM_SchemaLoadSQLite(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SQLiteSchema& schema = sqliteSchema(n);
  auto db = std::make_shared<CountingDatabase>();
  db->mDatabase = schema.conn;
  db->IsLocale = true;
  if (!db->Connect()) {
    state.SkipWithError("cannot open the SQLite file");
    return;
  }
  qint64 modelNs = 0, rawNs = 0;
  int statements = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    db->statements = 0;
    db->Refresh(false);
    statements = db->statements;
    modelNs += clock.nsecsElapsed();
    state.PauseTiming();
    clock.restart();
    readSQLiteCatalogue(*schema.conn);
    rawNs += clock.nsecsElapsed();
    state.ResumeTiming();
  }
  state.counters["tables"] = static_cast<double>(db->CountTables());
  state.counters["queries"] = statements;
  state.counters["vs_raw"] = rawNs > 0 ? static_cast<double>(modelNs) / static_cast<double>(rawNs) : 0.0;
}
BENCHMARK(BM_SchemaLoadSQLite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ servers

// The argument pairs of a server benchmark: every size on a database just
// made, then every size again after ANALYZE (benchmarks run in the order
// they are registered).
void serverArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"tables", "analysed"});
  for (int analysed : {0, 1})
    for (int n : {10, 100, 1000}) b->Args({n, analysed});
  b->Unit(benchmark::kMillisecond);
}

// A database of n tables of its own on a test server, dropped at exit.
class ServerSchema {
public:
  virtual ~ServerSchema() = default;
  bool ok() const { return ok_; }
  std::shared_ptr<Database> conn() const { return conn_; }
  // Gathers the statistics of the catalogue and of the tables, once.
  void analyse() {
    if (!analysed_) analysed_ = analyseNow();
  }
  // The value every "?" of the catalogue queries stands for.
  virtual QString schemaValue() const = 0;

protected:
  // The tables, each statement on its own, in one transaction.
  void fill(int n, Engine engine) {
    ok_ = conn_->SQLExecute(QStringLiteral("BEGIN"));
    for (const QString& statement : schemaOf(n, engine)) ok_ = ok_ && conn_->SQLExecute(statement);
    ok_ = conn_->SQLExecute(QStringLiteral("COMMIT")) && ok_;
  }
  virtual bool analyseNow() = 0;

  QString name_;
  std::shared_ptr<Database> admin_, conn_;
  bool ok_ = false, analysed_ = false;
};

class PostgresSchema : public ServerSchema {
public:
  explicit PostgresSchema(int n) {
    const QString base = qEnvironmentVariable("QRX_TEST_PG");
    if (base.isEmpty()) return;
    name_ = QStringLiteral("qrx_bench_schema_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    auto admin = PostgreSQLDatabase::create();
    admin->setConnectionString(base);
    admin_ = admin;
    if (!admin_->Connect() || !admin_->SQLExecute(QStringLiteral("CREATE DATABASE ") + name_)) return;
    auto conn = PostgreSQLDatabase::create();
    conn->setConnectionString(base + QStringLiteral(" dbname=") + name_);
    conn_ = conn;
    if (conn_->Connect()) fill(n, Engine::PostgreSQL);
  }
  ~PostgresSchema() override {
    if (conn_) conn_->Close();
    if (admin_ && !name_.isEmpty()) admin_->SQLExecute(QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
  }
  QString schemaValue() const override { return QStringLiteral("public"); }

private:
  bool analyseNow() override { return conn_->SQLExecute(QStringLiteral("ANALYZE")); }
};

// The MariaDB test server's connection data: "host=… port=… user=…
// password=… dbname=…".
QHash<QString, QString> mysqlParams() {
  QHash<QString, QString> values;
  const QStringList parts =
      qEnvironmentVariable("QRX_TEST_MYSQL").split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    if (eq > 0) values.insert(part.left(eq), part.mid(eq + 1));
  }
  return values;
}

std::shared_ptr<MySQLCommunityServer> mysqlConnection(const QString& database) {
  const QHash<QString, QString> p = mysqlParams();
  auto conn = MySQLCommunityServer::create();
  conn->setHost(p.value(QStringLiteral("host")));
  conn->setPort(p.value(QStringLiteral("port"), QStringLiteral("3306")).toInt());
  conn->setUserName(p.value(QStringLiteral("user")));
  conn->setPassword(p.value(QStringLiteral("password")));
  conn->setDatabaseName(database);
  return conn;
}

class MariaDBSchema : public ServerSchema {
public:
  explicit MariaDBSchema(int n) : n_(n) {
    const QHash<QString, QString> p = mysqlParams();
    if (p.isEmpty()) return;
    name_ = QStringLiteral("qrx_bench_schema_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    admin_ = mysqlConnection(p.value(QStringLiteral("dbname")));
    if (!admin_->Connect() || !admin_->SQLExecute(QStringLiteral("CREATE DATABASE ") + name_)) return;
    conn_ = mysqlConnection(name_);
    if (conn_->Connect()) fill(n, Engine::MariaDB);
  }
  ~MariaDBSchema() override {
    if (conn_) conn_->Close();
    if (admin_ && !name_.isEmpty()) admin_->SQLExecute(QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
  }
  QString schemaValue() const override { return name_; }

private:
  bool analyseNow() override {
    QStringList tables;
    for (int i = 0; i < n_; ++i) tables << QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
    RecordSetPtr rs = conn_->SQLSelect(QStringLiteral("ANALYZE TABLE ") + tables.join(QLatin1Char(',')));
    return rs != nullptr;
  }
  int n_;
};

// The catalogue queries of a load, through the connection only: the texts
// the model sends, taken once from a recording load and replayed raw.
void readServerCatalogue(QRXDatabase& db, Database& conn, const QString& schema, QStringList& texts) {
  if (texts.isEmpty()) {
    class Recorder : public QRXDatabase {
    public:
      QStringList* out;
      RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
        *out << sql;
        return QRXDatabase::SQLSelect(sql, unused);
      }
      PreparedStatementPtr Prepare(const QString& sql) override {
        *out << sql;
        return QRXDatabase::Prepare(sql);
      }
    } recorder;
    recorder.out = &texts;
    recorder.mDatabase = db.mDatabase;
    recorder.Refresh(true);
  }
  for (const QString& sql : texts) {
    if (sql.contains(QLatin1Char('?'))) {
      PreparedStatementPtr statement = conn.Prepare(sql);
      for (int i = 0; i < sql.count(QLatin1Char('?')); ++i) statement->Bind(i, schema);
      benchmark::DoNotOptimize(statement->SQLSelect()->RecordCount());
    } else {
      benchmark::DoNotOptimize(conn.SQLSelect(sql)->RecordCount());
    }
  }
}

template <class Schema>
void schemaLoadOnServer(benchmark::State& state, const char* unavailable, QStringList& texts) {
  const int n = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<Schema>> made;
  auto& schema = made[n];
  if (!schema) schema = std::make_unique<Schema>(n);
  if (!schema->ok()) {
    state.SkipWithError(unavailable);
    return;
  }
  if (state.range(1) != 0) schema->analyse();
  auto db = std::make_shared<CountingDatabase>();
  db->mDatabase = schema->conn();
  db->Refresh(true);  // the connection is already open
  qint64 modelNs = 0, rawNs = 0;
  int statements = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    db->statements = 0;
    db->Refresh(true);
    statements = db->statements;
    modelNs += clock.nsecsElapsed();
    state.PauseTiming();
    clock.restart();
    readServerCatalogue(*db, *schema->conn(), schema->schemaValue(), texts);
    rawNs += clock.nsecsElapsed();
    state.ResumeTiming();
  }
  state.counters["tables"] = static_cast<double>(db->CountTables());
  state.counters["queries"] = statements;
  state.counters["vs_raw"] = rawNs > 0 ? static_cast<double>(modelNs) / static_cast<double>(rawNs) : 0.0;
}

void BM_SchemaLoadPostgreSQL(benchmark::State& state) {
  static QStringList texts;
  schemaLoadOnServer<PostgresSchema>(state, "PostgreSQL test server not configured (QRX_TEST_PG)", texts);
}
BENCHMARK(BM_SchemaLoadPostgreSQL)->Apply(serverArgs);

void BM_SchemaLoadMariaDB(benchmark::State& state) {
  static QStringList texts;
  schemaLoadOnServer<MariaDBSchema>(state, "MariaDB test server not configured (QRX_TEST_MYSQL)", texts);
}
BENCHMARK(BM_SchemaLoadMariaDB)->Apply(serverArgs);

}  // namespace

int main(int argc, char** argv) {
  // The keep-alive timer of a server load needs an application object.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Utilitaires::globalSilentAlerte = true;
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string engine : {"PostgreSQL", "MariaDB"})
    for (const std::string analysed : {"0", "1"})
      reporter.printRatio("BM_SchemaLoad" + engine + "/tables:1000/analysed:" + analysed,
                          "BM_SchemaLoad" + engine + "/tables:100/analysed:" + analysed, 15.0);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
