// Declaring the links of a schema of 1000 tables with three foreign-key
// clauses each (DefineLinksFromForeignKeys over the schema model already
// loaded) against reading the same keys raw through the sqlite3 C API
// (PRAGMA foreign_key_list of every table), in the same run, on CPU time.
// Goal: ours costs at most 1x the raw read.
#include "BenchRatio.h"

#include "app/QRXApplication.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kTables = 1000;

QString tableName(int i) { return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')); }

// Each table refers to the three tables after it, with the actions varied.
QString ddlOf(int i) {
  return QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, label VARCHAR(40) NOT NULL DEFAULT 'x',\n"
                        "  a INTEGER, b INTEGER, c INTEGER,\n"
                        "  FOREIGN KEY (a) REFERENCES %2(id) ON UPDATE CASCADE ON DELETE SET NULL,\n"
                        "  FOREIGN KEY (b) REFERENCES %3(id) ON DELETE CASCADE,\n"
                        "  FOREIGN KEY (c) REFERENCES %4(id))")
      .arg(tableName(i), tableName((i + 1) % kTables), tableName((i + 2) % kTables), tableName((i + 3) % kTables));
}

struct Schema {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<QRXDatabase> model;
};

Schema& schema() {
  static std::unique_ptr<Schema> made;
  if (!made) {
    made = std::make_unique<Schema>();
    made->path = made->dir.filePath(QStringLiteral("links.sqlite"));
    auto conn = SQLiteDatabase::create(made->path);
    conn->CreateDatabaseFile();
    conn->SQLExecute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kTables; ++i) conn->SQLExecute(ddlOf(i));
    conn->SQLExecute(QStringLiteral("COMMIT"));
    conn->Close();
    made->model = std::make_shared<QRXDatabase>();
    made->model->mDatabase = SQLiteDatabase::create(made->path);
    made->model->IsLocale = true;
    made->model->Connect();
  }
  return *made;
}

// The links of the last round go, so that every round declares them anew.
void forgetLinks(QRXDatabase& database) {
  database.Links.clear();
  for (const auto& table : database.GetListOfQRXTables()) {
    table->Links.clear();
    for (const auto& field : table->Fields) field->Links.clear();
  }
}

void BM_DefineLinksFromForeignKeys(benchmark::State& state) {
  Schema& s = schema();
  QRXApplication application;
  qint64 links = 0;
  for (auto _ : state) {
    state.PauseTiming();
    forgetLinks(*s.model);
    state.ResumeTiming();
    application.DefineLinksFromForeignKeys(*s.model);
    links = s.model->CountLinks();
  }
  if (links != 3 * kTables) state.SkipWithError("not every clause became a link");
  state.counters["links"] = static_cast<double>(links);
}

void BM_RawForeignKeyList(benchmark::State& state) {
  Schema& s = schema();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(s.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the file");
    return;
  }
  QList<QByteArray> statements;
  for (int i = 0; i < kTables; ++i)
    statements << QStringLiteral("PRAGMA foreign_key_list(%1)").arg(tableName(i)).toUtf8();
  qint64 keys = 0;
  for (auto _ : state) {
    keys = 0;
    for (const QByteArray& sql : statements) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // table, from, to, on_update, on_delete: what a link is made of.
        for (int column : {2, 3, 4, 5, 6}) benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++keys;
      }
      sqlite3_finalize(statement);
    }
  }
  sqlite3_close(db);
  if (keys != 3 * kTables) state.SkipWithError("unexpected number of keys");
}

BENCHMARK(BM_DefineLinksFromForeignKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawForeignKeyList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_DefineLinksFromForeignKeys", "BM_RawForeignKeyList", 1.0);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
