// Moving a record page window to the next record of the 1,000,000-row track
// table, with users and groups on: each iteration gives back the lock of
// the record left, locks the next one, loads its row, fills a page of a
// dozen bound controls (eleven from the row, one through a key join to the
// album) and writes "Modify record" to the user log. The same statements
// sent through a raw sqlite3 connection, with the values read as the
// controls take them (text), are the reference.
//
// Goal: ours costs at most 3 times the raw statements.
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXPageControlInterface.h"
#include "records/Session.h"
#include "windows/QRXPageWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;
const char* const kKeyJoin = "JOIN track ON album.AlbumId=track.AlbumId";

const QString& databasePath() { return benchdb::musicStoreFile(kRows); }

// A bound text field as the field controls behave: the column's text, or
// the text kept for a missing column or NULL.
class BenchField : public QLineEdit, public QRXPageControlInterface {
public:
  BenchField(QWidget* parent, QString table, QString field, QString join = QString())
      : QLineEdit(parent), mTable(std::move(table)), mField(std::move(field)), mJoin(std::move(join)) {}
  void PopulateFromRecordSet(RecordSet* rows) override {
    if (rows == nullptr || rows->IsEOF() || !rows->HasColumn(mField)) return;
    DatabaseField value = rows->Field(mField);
    if (!value.IsNull()) setText(value.StringValue());
  }
  void SaveToDatabaseRecord(DatabaseRecord& record) override { record.Column(mField, text()); }
  void SetValue(const QString& value) override { setText(value); }
  QString GetValue() override { return text(); }
  QString GetTableName() override { return mTable; }
  QString GetFieldName() override { return mField; }
  QString GetJoinClause() override { return mJoin; }
  void SetTableName(const QString& table) override { mTable = table; }
  void SetJoinClause(const QString& join) override { mJoin = join; }
  void SetFieldName(const QString& field) override { mField = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return nullptr; }
  void SetOwner(QObject*) override {}
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

private:
  QString mTable, mField, mJoin;
  QRXDatabasePtr mDatabase;
};

class TrackPage : public QRXPageWindow {
public:
  explicit TrackPage(const QRXDatabasePtr& database)
      : QRXPageWindow(database, QStringLiteral("track"), 1, nullptr, false) {
    auto* area = new QWidget(this);
    setCentralWidget(area);
    for (const char* field : {"TrackId", "Name", "AlbumId", "MediaTypeId", "GenreId", "Composer", "Milliseconds",
                              "Bytes", "UnitPrice", "Name", "UnitPrice"})
      new BenchField(area, QStringLiteral("track"), QString::fromLatin1(field));
    title = new BenchField(area, QStringLiteral("album"), QStringLiteral("Title"), QString::fromLatin1(kKeyJoin));
  }
  BenchField* title = nullptr;
};

// The database registered and connected, the administration tables in it,
// and a traced user of a group that reads and writes the two tables.
void setUpSession() {
  auto file = SQLiteDatabase::create(databasePath());
  QRXDatabaseModule::QRXAppendDatabase(file, QString(), false);
  if (!QRXDatabaseModule::QRXConnect()) qFatal("cannot connect the benchmark database");
  QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  if (!db->HasUsersAndGroups()) {
    db->StructureInstallUsersAndGroups(false);
    db->SQLExecute(QStringLiteral("insert into __users (user_name,user_password,is_admin,trace_user) "
                                  "values ('bench','x',0,1)"));
    db->SQLExecute(QStringLiteral("insert into __groups (group_name,is_admin) values ('editors',0)"));
    db->SQLExecute(QStringLiteral("insert into __users_of_groups (id_user,id_group) values (1,1)"));
    db->Refresh(true);
  }
  QRXDatabaseModule::QRXCurrentUserID = 1;
  QRXDatabaseModule::QRXCurrentUserRights.trace_user = true;
  QRXDatabaseModule::QRXCurrentGroupID = {1};
  for (const char* table : {"track", "album"}) {
    QRXDatabaseModule::QRXGroupRights rights;
    rights.tableName = QString::fromLatin1(table);
    rights.fieldName = QStringLiteral("*");
    rights.allow_read = rights.allow_write = rights.allow_see_table = true;
    QRXDatabaseModule::QRXCurrentGroupRights.push_back(rights);
  }
  if (!QRXDatabaseModule::QRXHasUsersAndGroups(1)) qFatal("users and groups are not on");
}

void BM_PageWindowNextRecord(benchmark::State& state) {
  std::unique_ptr<TrackPage> page(QRXPageWindow::make<TrackPage>(QRXDatabaseModule::QRXGetDatabase(1)));
  page->BeforeEditing();
  qint64 row = 1;
  for (auto _ : state) {
    row = row % kRows + 1;
    page->ReleaseRecordLock();
    page->mRowID = row;
    page->BeforeEditing();
  }
  if (page->title->text().isEmpty() || page->IsReadOnly()) state.SkipWithError("the page did not show its record");
  page->ReleaseRecordLock();
}

// ------------------------------------------------------------ raw sqlite3

QString text(sqlite3_stmt* statement, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                           sqlite3_column_bytes(statement, column));
}

// Runs a query and reads every value of its row as text, as the controls do.
qint64 readRow(sqlite3* db, const QByteArray& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
  qint64 characters = 0;
  while (sqlite3_step(statement) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(statement); ++c) characters += text(statement, c).size();
  sqlite3_finalize(statement);
  return characters;
}

void BM_RawSqliteNextRecord(benchmark::State& state) {
  sqlite3* db = nullptr;
  // The same open flags as the engine layer's connection.
  sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_busy_timeout(db, 5000);
  const QByteArray logInsert =
      "INSERT INTO \"__user_logs\" (\"log_date_time\",\"table_involved\",\"record_id_involved\","
      "\"action\",\"id_user\",\"id_group\") VALUES (?,?,?,?,?,?)";
  qint64 row = kRows / 2;
  qint64 characters = 0;
  for (auto _ : state) {
    const qint64 left = row;
    row = row % kRows + 1;
    const QByteArray id = QByteArray::number(row);
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_exec(db,
                 ("delete from __qrxlocks where lock_rowid=" + QByteArray::number(left) +
                  " and lock_table='track' and id_user=1")
                     .constData(),
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 ("INSERT OR IGNORE INTO __qrxlocks (lock_table,lock_rowid,id_user,start_datetime) VALUES ('track'," +
                  id + ",1,'" + now + "')")
                     .constData(),
                 nullptr, nullptr, nullptr);
    if (sqlite3_changes(db) != 1) state.SkipWithError("lock not taken");
    characters += readRow(db, "select * from track where track.TrackId=" + id);
    characters += readRow(
        db, "select album.Title,album.AlbumId from album " + QByteArray(kKeyJoin) + " where track.TrackId=" + id);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, logInsert.constData(), int(logInsert.size()), &statement, nullptr);
    sqlite3_bind_text(statement, 1, now.constData(), int(now.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, "track", 5, SQLITE_STATIC);
    sqlite3_bind_int64(statement, 3, row);
    sqlite3_bind_text(statement, 4, "Modify record", 13, SQLITE_STATIC);
    sqlite3_bind_int64(statement, 5, 1);
    sqlite3_bind_int64(statement, 6, 1);
    if (sqlite3_step(statement) != SQLITE_DONE) state.SkipWithError("log not written");
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
  }
  sqlite3_exec(
      db,
      ("delete from __qrxlocks where lock_rowid=" + QByteArray::number(row) + " and lock_table='track' and id_user=1")
          .constData(),
      nullptr, nullptr, nullptr);
  sqlite3_close(db);
  benchmark::DoNotOptimize(characters);
}

BENCHMARK(BM_RawSqliteNextRecord)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PageWindowNextRecord)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Utilitaires::globalSilentAlerte = true;  // no dialog can show in a benchmark
  benchmark::Initialize(&argc, argv);
  setUpSession();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_PageWindowNextRecord/iterations:2000", "BM_RawSqliteNextRecord/iterations:2000", 3.0);
  benchmark::Shutdown();
  QRXDatabaseModule::QRXDisconnect();
  return reporter.exitStatus();
}
