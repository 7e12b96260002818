// Duplicating from a record list: DuplicateSelectedRecords of 1,000
// selected albums of the music store (1,000,000 tracks, ten to an album)
// with their tracks, the redraw that follows included, against the raw C
// API doing the same copies in the same run: per album a transaction, the
// album's row read and inserted, its tracks read in one query and each
// inserted pointing at the new album, through one prepared statement per
// table. SQLite through sqlite3 on CPU time, PostgreSQL through libpq on
// wall time. Goal: ours costs at most 2.5 times the raw copies. Both sides
// read the tracks of an album through an index on track.AlbumId, made with
// the fixture; the copies are deleted outside the timed part. The
// PostgreSQL half needs the test server (QRX_TEST_PG).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kTracks = 1000000;
constexpr qint64 kAlbums = 1000;  // albums 1 to 1000 are copied
const fixtures::MusicStoreScale kScale = fixtures::MusicStoreScale::forTracks(kTracks);

// The copies' rows go, the source rows stay.
QString removeCopies() {
  return QStringLiteral("DELETE FROM track WHERE AlbumId > %1; DELETE FROM album WHERE AlbumId > %1")
      .arg(kScale.albums);
}

const char kAlbumSelect[] = "SELECT Title, ArtistId FROM album WHERE AlbumId = ";
const char kAlbumInsert[] = "INSERT INTO album (Title, ArtistId) VALUES ";
const char kTrackSelect[] =
    "SELECT Name, MediaTypeId, GenreId, Composer, Milliseconds, Bytes, UnitPrice FROM track WHERE AlbumId = ";
const char kTrackInsert[] =
    "INSERT INTO track (Name, AlbumId, MediaTypeId, GenreId, Composer, Milliseconds, Bytes, UnitPrice) VALUES ";

// The tracks of an album are read through an index, and so are the rows
// that refer to a track, which the database checks when the copies are
// deleted between runs.
const QString kIndexes = QStringLiteral("CREATE INDEX IF NOT EXISTS track_album ON track (AlbumId);"
                                        "CREATE INDEX IF NOT EXISTS invoiceline_track ON invoiceline (TrackId);"
                                        "CREATE INDEX IF NOT EXISTS playlisttrack_track ON playlisttrack (TrackId)");

// ------------------------------------------------------------ the list

void duplicateThroughTheList(benchmark::State& state, const QRXDatabasePtr& database,
                             const std::function<void()>& cleanUp) {
  database->DefineQRXLink(database->GetField(QStringLiteral("album"), QStringLiteral("AlbumId")),
                          database->GetField(QStringLiteral("track"), QStringLiteral("AlbumId")), UnVersN,
                          QStringLiteral("album_tracks"));
  listbench::ListWindow w(database, QStringLiteral("album"), QStringLiteral("album.AlbumId,album.Title"),
                          [](CCQRXList& list) {
                            list.mCanDuplicate = true;
                            list.mLinkedTablesToDuplicate = QStringLiteral("track");
                          });
  std::vector<qint64> ids;
  for (qint64 id = 1; id <= kAlbums; ++id) ids.push_back(id);
  w.list->mSelectedRowIDs->AddElements(ids);
  for (auto _ : state) {
    state.PauseTiming();
    cleanUp();
    state.ResumeTiming();
    w.list->DuplicateSelectedRecords();
    state.PauseTiming();
    if (w.list->mActualRecordCount != kScale.albums + kAlbums) {
      state.SkipWithError("the albums were not copied");
      break;
    }
    state.ResumeTiming();
  }
  cleanUp();  // the timing is over
}

// ------------------------------------------------------------ SQLite

QString sqliteFile() { return benchdb::indexedMusicStoreFile(kTracks, kIndexes); }

void BM_ListDuplicateSQLite(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  duplicateThroughTheList(state, database, [&] { database->mDatabase->SQLExecute(removeCopies()); });
}

struct SQLiteCopier {
  sqlite3* db = nullptr;
  sqlite3_stmt* album = nullptr;
  sqlite3_stmt* albumInsert = nullptr;
  sqlite3_stmt* tracks = nullptr;
  sqlite3_stmt* trackInsert = nullptr;

  bool open() {
    if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) return false;
    return prepare(std::string(kAlbumSelect) + "?", &album) &&
           prepare(std::string(kAlbumInsert) + "(?, ?)", &albumInsert) &&
           prepare(std::string(kTrackSelect) + "? ORDER BY TrackId", &tracks) &&
           prepare(std::string(kTrackInsert) + "(?, ?, ?, ?, ?, ?, ?, ?)", &trackInsert);
  }
  ~SQLiteCopier() {
    for (sqlite3_stmt* statement : {album, albumInsert, tracks, trackInsert}) sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  bool prepare(const std::string& sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v2(db, sql.c_str(), -1, statement, nullptr) == SQLITE_OK;
  }
  bool command(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  const char* error() const { return sqlite3_errmsg(db); }

  bool copy(qint64 id) {
    if (!command("BEGIN")) return false;
    sqlite3_reset(album);
    sqlite3_bind_int64(album, 1, id);
    if (sqlite3_step(album) != SQLITE_ROW) return false;
    sqlite3_reset(albumInsert);
    for (int c = 0; c < 2; ++c) sqlite3_bind_value(albumInsert, c + 1, sqlite3_column_value(album, c));
    if (sqlite3_step(albumInsert) != SQLITE_DONE) return false;
    const sqlite3_int64 newID = sqlite3_last_insert_rowid(db);
    sqlite3_reset(tracks);
    sqlite3_bind_int64(tracks, 1, id);
    while (sqlite3_step(tracks) == SQLITE_ROW) {
      sqlite3_reset(trackInsert);
      sqlite3_bind_value(trackInsert, 1, sqlite3_column_value(tracks, 0));
      sqlite3_bind_int64(trackInsert, 2, newID);
      for (int c = 1; c < 7; ++c) sqlite3_bind_value(trackInsert, c + 2, sqlite3_column_value(tracks, c));
      if (sqlite3_step(trackInsert) != SQLITE_DONE) return false;
    }
    return command("COMMIT");
  }
};

// The raw copies of the albums, the previous run's copies deleted first.
template <class Copier>
void copyThroughTheCAPI(benchmark::State& state) {
  Copier copier;
  if (!copier.open()) {
    state.SkipWithError("cannot prepare the copies");
    return;
  }
  const std::string cleanUp = removeCopies().toStdString();
  for (auto _ : state) {
    state.PauseTiming();
    copier.command(cleanUp.c_str());
    state.ResumeTiming();
    for (qint64 id = 1; id <= kAlbums; ++id)
      if (!copier.copy(id)) {
        state.SkipWithError(copier.error());
        break;
      }
    if (state.error_occurred()) break;
  }
  copier.command(cleanUp.c_str());
}

void BM_RawDuplicateSQLite(benchmark::State& state) { copyThroughTheCAPI<SQLiteCopier>(state); }

// ------------------------------------------------------------ PostgreSQL

benchserver::ScratchDatabase* gPostgres = nullptr;

void BM_ListDuplicatePostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  const QRXDatabasePtr database = listbench::openPostgres(*gPostgres);
  if (!database) {
    state.SkipWithError("cannot connect");
    return;
  }
  duplicateThroughTheList(state, database,
                          [] { benchserver::ScratchDatabase::run(gPostgres->conninfo(), removeCopies()); });
}

struct PostgresCopier {
  PGconn* conn = nullptr;

  bool open() {
    conn = PQconnectdb(gPostgres->conninfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) return false;
    return prepare("album", std::string(kAlbumSelect) + "$1", 1) &&
           prepare("album_insert", std::string(kAlbumInsert) + "($1, $2) RETURNING AlbumId", 2) &&
           prepare("tracks", std::string(kTrackSelect) + "$1 ORDER BY TrackId", 1) &&
           prepare("track_insert", std::string(kTrackInsert) + "($1, $2, $3, $4, $5, $6, $7, $8)", 8);
  }
  ~PostgresCopier() { PQfinish(conn); }
  const char* error() const { return PQerrorMessage(conn); }
  bool prepare(const char* name, const std::string& sql, int parameters) {
    PGresult* result = PQprepare(conn, name, sql.c_str(), parameters, nullptr);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
  }
  bool command(const char* sql) {
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
  }
  // Runs a prepared statement; the result, or none when it failed.
  PGresult* run(const char* name, const std::vector<const char*>& values) {
    PGresult* result = PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    PQclear(result);
    return nullptr;
  }
  static const char* valueOf(PGresult* result, int row, int column) {
    return PQgetisnull(result, row, column) ? nullptr : PQgetvalue(result, row, column);
  }

  bool copy(qint64 id) {
    if (!command("BEGIN")) return false;
    const std::string key = std::to_string(id);
    PGresult* album = run("album", {key.c_str()});
    if (album == nullptr || PQntuples(album) != 1) return false;
    PGresult* inserted = run("album_insert", {valueOf(album, 0, 0), valueOf(album, 0, 1)});
    PQclear(album);
    if (inserted == nullptr) return false;
    const std::string newID = PQgetvalue(inserted, 0, 0);
    PQclear(inserted);
    PGresult* tracks = run("tracks", {key.c_str()});
    if (tracks == nullptr) return false;
    bool copied = true;
    for (int row = 0; row < PQntuples(tracks) && copied; ++row) {
      std::vector<const char*> values = {valueOf(tracks, row, 0), newID.c_str()};
      for (int c = 1; c < 7; ++c) values.push_back(valueOf(tracks, row, c));
      PGresult* track = run("track_insert", values);
      copied = track != nullptr;
      PQclear(track);
    }
    PQclear(tracks);
    return copied && command("COMMIT");
  }
};

void BM_RawDuplicatePostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  copyThroughTheCAPI<PostgresCopier>(state);
}

// The music store on the test server, with the same index.
bool makePostgresStore(const benchserver::ScratchDatabase& scratch) {
  auto db = PostgreSQLDatabase::create();
  db->setConnectionString(scratch.conninfo());
  QString error;
  if (!db->Connect() || !fixtures::createMusicStore(*db, kScale, &error) ||
      !db->SQLExecute(kIndexes + QStringLiteral("; ANALYZE"))) {
    std::printf("bench_list_duplicate: cannot build the PostgreSQL store: %s\n", qPrintable(error));
    return false;
  }
  return true;
}

BENCHMARK(BM_ListDuplicateSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawDuplicateSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListDuplicatePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RawDuplicatePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  listbench::PreferenceStore preferences;
  sqliteFile();  // built before any timing
  benchserver::ScratchDatabase postgres(QStringLiteral("qrx_bench_list"));
  if (postgres.ok && makePostgresStore(postgres))
    gPostgres = &postgres;
  else
    std::printf("bench_list_duplicate: no PostgreSQL test server: its half is not measured\n");

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListDuplicateSQLite/iterations:3", "BM_RawDuplicateSQLite/iterations:3", 2.5,
                      benchratio::Clock::Cpu);
  reporter.printRatio("BM_ListDuplicatePostgreSQL/iterations:3/real_time",
                      "BM_RawDuplicatePostgreSQL/iterations:3/real_time", 2.5, benchratio::Clock::Wall);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
