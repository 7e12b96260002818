// Loading the schema model of databases of 10, 100 and 1000 tables, on
// SQLite and on the PostgreSQL test server (QRX_TEST_PG; skipped without
// it). Each load is compared in the same run with reading the same
// catalogue rows through the engine connection alone, without building the
// model, and the ratio is printed as the counter "vs_raw". The counter
// "queries" is the number of statements one load sends: on PostgreSQL it
// stays 5 whatever the number of tables.
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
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

// The DDL of a schema of n tables, each with a key, a few typed columns, a
// default, a foreign key to the first table and an index.
QStringList schemaOf(int n, bool postgres) {
  QStringList statements;
  const QString key = postgres ? QStringLiteral("serial PRIMARY KEY")
                               : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  for (int i = 0; i < n; ++i) {
    const QString name = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
    QString ddl = QStringLiteral("CREATE TABLE %1 (id %2, name VARCHAR(40) NOT NULL DEFAULT 'x', amount NUMERIC(10,2),"
                                 " created DATE, ref INTEGER")
                      .arg(name, key);
    if (i > 0)
      ddl += QStringLiteral(", FOREIGN KEY (ref) REFERENCES t0000 (id)");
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
    for (const QString& statement : schemaOf(n, false))
      slot->conn->SQLExecute(statement);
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

// ------------------------------------------------------------ PostgreSQL

// A database of its own on the test server, dropped at exit.
class PostgresSchema {
public:
  explicit PostgresSchema(int n) {
    const QString base = qEnvironmentVariable("QRX_TEST_PG");
    if (base.isEmpty())
      return;
    name_ = QStringLiteral("qrx_bench_schema_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    admin_ = PostgreSQLDatabase::create();
    admin_->setConnectionString(base);
    if (!admin_->Connect() || !admin_->SQLExecute(QStringLiteral("CREATE DATABASE ") + name_))
      return;
    conn_ = PostgreSQLDatabase::create();
    conn_->setConnectionString(base + QStringLiteral(" dbname=") + name_);
    if (!conn_->Connect())
      return;
    conn_->SQLExecute(QStringLiteral("BEGIN"));
    for (const QString& statement : schemaOf(n, true))
      conn_->SQLExecute(statement);
    ok_ = conn_->SQLExecute(QStringLiteral("COMMIT"));
  }
  ~PostgresSchema() {
    if (conn_)
      conn_->Close();
    if (admin_ && !name_.isEmpty())
      admin_->SQLExecute(QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
  }
  bool ok() const { return ok_; }
  std::shared_ptr<PostgreSQLDatabase> conn() const { return conn_; }

private:
  QString name_;
  std::shared_ptr<PostgreSQLDatabase> admin_, conn_;
  bool ok_ = false;
};

// The five catalogue queries of a load, through the connection only.
void readPostgresCatalogue(QRXDatabase& db, Database& conn) {
  // The texts the model sends, taken from a counting load, replayed raw.
  static QStringList texts;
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
    recorder.Refresh(false);
  }
  for (const QString& sql : texts) {
    if (sql.contains(QLatin1Char('?'))) {
      PreparedStatementPtr statement = conn.Prepare(sql);
      statement->Bind(0, QStringLiteral("public"));
      benchmark::DoNotOptimize(statement->SQLSelect()->RecordCount());
    } else {
      benchmark::DoNotOptimize(conn.SQLSelect(sql)->RecordCount());
    }
  }
}

void BM_SchemaLoadPostgreSQL(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<PostgresSchema>> made;
  auto& schema = made[n];
  if (!schema)
    schema = std::make_unique<PostgresSchema>(n);
  if (!schema->ok()) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  auto db = std::make_shared<CountingDatabase>();
  db->mDatabase = schema->conn();
  db->Refresh(false);   // the connection is already open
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
    readPostgresCatalogue(*db, *schema->conn());
    rawNs += clock.nsecsElapsed();
    state.ResumeTiming();
  }
  state.counters["tables"] = static_cast<double>(db->CountTables());
  state.counters["queries"] = statements;
  state.counters["vs_raw"] = rawNs > 0 ? static_cast<double>(modelNs) / static_cast<double>(rawNs) : 0.0;
}
BENCHMARK(BM_SchemaLoadPostgreSQL)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The keep-alive timer of a server load needs an application object.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
