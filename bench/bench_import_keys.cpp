// Imports that find records by a key field, each side in one transaction
// that the report's Cancel rolls back (so every iteration finds the same
// tables).
//
// Key Field: 200,000 source rows, half of them naming an existing member
// in other letter case, the key an unindexed text column of a 10,000- and
// a 1,000,000-row table:
//   ours: the import window's run (the key table built by one statement
//   and indexed, a lookup and a read by primary key per found record, the
//   key written back and the record's stamped update, or an insert);
//   raw: the C API building an expression index on the folded column and
//   doing the same lookups, reads and the same UPDATE or INSERT.
// Goals: at most 3 times raw (SQLite on CPU time, the three SQLite runs
// timed in turn; PostgreSQL on wall time), and the run against the 1,000,000-row table at most 2 times the
// run against the 10,000-row one (no scan per row).
//
// Linked key: 200,000 rows, each adding a track whose genre is found by an
// unindexed text column of a 100,000-row table, or created ("Create if not
// Exists"): 20,000 distinct names, half of them already there in other
// letter case. Per row ours looks the genre up (its key table), reads or
// creates and reads it back, inserts the track and writes the genre back;
// raw builds an index on the folded column and does the same lookups,
// inserts, reads and updates. Goal: at most 3 times raw.
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "import/WindowImportTabuledText.h"

#include <QCoreApplication>
#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <algorithm>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// QRX_BENCH_IMPORT_ROWS names a smaller source for a quick look.
const qint64 kSourceRows = qEnvironmentVariableIsSet("QRX_BENCH_IMPORT_ROWS")
                               ? qEnvironmentVariableIntValue("QRX_BENCH_IMPORT_ROWS")
                               : 200000;
constexpr qint64 kLargeTable = 1000000;
constexpr qint64 kSmallTable = 10000;

QByteArray sourceKey(qint64 n) {
  // Odd rows name one of the first 10,000 members, in capitals; even rows
  // a newcomer.
  return n % 2 == 1 ? "MEMBER " + QByteArray::number((n / 2) % kSmallTable + 1) : "Newcomer " + QByteArray::number(n);
}

constexpr qint64 kGenres = 100000;
constexpr qint64 kGenreNames = 20000;

// Names below 10,000 are existing genres (every tenth), in capitals; the
// others new ones.
QByteArray genreName(qint64 n) {
  const qint64 name = n % kGenreNames;
  return name < kGenreNames / 2 ? "GENRE " + QByteArray::number(name * 10 + 1)
                                : "Fresh genre " + QByteArray::number(name);
}

// The genres a linked run creates and finds.
// The names of the upper half are the fresh ones; a short source reaches
// fewer of them, or none.
qint64 genresCreated() { return std::clamp(kSourceRows - kGenreNames / 2, qint64(0), kGenreNames / 2); }
qint64 genresFound() { return kSourceRows - genresCreated(); }

// The "source" table an import window reads, made once and kept: one
// column of member names, or (linked) a genre name and a title.
QString sourceFile(bool linked = false) {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_keys_source%1_%2.sqlite")
                                                    .arg(linked ? QStringLiteral("_linked") : QString())
                                                    .arg(kSourceRows));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, "create table source (id integer primary key, field1 text, field2 text); begin", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into source (field1, field2) values (?, ?)", -1, &insert, nullptr);
  for (qint64 n = 1; n <= kSourceRows; ++n) {
    const QByteArray key = linked ? genreName(n) : sourceKey(n);
    const QByteArray title = "Track " + QByteArray::number(n);
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (linked) sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

const char* const kMemberTable =
    "create table member (memberid integer primary key, fullname varchar(80), code integer, "
    "_modificationdate timestamp)";

const char* const kGenreTables =
    "create table genre (genreid integer primary key, label varchar(80), _modificationdate timestamp); "
    "create table track (trackid integer primary key, title varchar(80), _modificationdate timestamp)";

QString linkedFile() {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_keys_genres_%1.sqlite").arg(kGenres));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, kGenreTables, nullptr, nullptr, nullptr);
  const QByteArray fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                          QByteArray::number(kGenres) + ") insert into genre (label) select 'Genre ' || i from n";
  sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

QString destinationFile(qint64 members) {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_keys_members_%1.sqlite").arg(members));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, kMemberTable, nullptr, nullptr, nullptr);
  const QByteArray fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                          QByteArray::number(members) +
                          ") insert into member (fullname, code) select 'Member ' || i, i from n";
  sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

// The report's question answered Cancel: every iteration rolls back. Its
// counts (added, modified) are kept to check the work done.
class CancellingDialogs : public listbench::ConfirmingDialogs {
public:
  QString lastReport;
  platform::MessageAnswer message(const platform::MessageRequest& request) override {
    lastReport = request.explanation;
    return 2;
  }
};
std::shared_ptr<CancellingDialogs> gDialogs;

// The counts of a table in the last report: added, modified, skipped
// (and linked for a linked table).
QList<qint64> reportedFor(const QString& table) {
  static const QRegularExpression line(QStringLiteral("^ (\\d+) "));
  QList<qint64> counts;
  bool inTable = false;
  for (const QString& text : gDialogs->lastReport.split(u'\r')) {
    if (text.startsWith(u'[')) inTable = text == u'[' + table + u']';
    const QRegularExpressionMatch m = line.match(text);
    if (inTable && m.hasMatch()) counts << m.captured(1).toLongLong();
  }
  return counts;
}

bool reportedHalfAndHalf() {
  const QList<qint64> counts = reportedFor(QStringLiteral("member"));
  return counts.size() >= 2 && counts[0] == kSourceRows / 2 && counts[1] == kSourceRows / 2;
}

bool reportedGenres() {
  const QList<qint64> tracks = reportedFor(QStringLiteral("track"));
  const QList<qint64> genres = reportedFor(QStringLiteral("genre"));
  return tracks.size() >= 1 && tracks[0] == kSourceRows && genres.size() >= 2 && genres[0] == genresCreated() &&
         genres[1] == genresFound();
}

// One press of Import; each mapping row is a destination and its option.
void runImport(const QRXDatabasePtr& database, const QString& table, bool linked,
               const QList<QPair<QString, QString>>& mapping) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->mDatabase = database;
  window->mDestinationTable = table;
  std::shared_ptr<SQLiteDatabase> rows = SQLiteDatabase::create(sourceFile(linked));
  rows->Connect();
  window->mSourceDB = rows;
  window->mNumberOfSourceFields = mapping.size();
  for (qsizetype r = 0; r < mapping.size(); ++r) {
    window->ListMappings()->AddRow(QStringList{QString()});
    window->ListMappings()->setCell(r, 1, mapping[r].first);
    window->ListMappings()->setCell(r, 2, mapping[r].second);
  }
  window->DoImport();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void runImport(const QRXDatabasePtr& database) {
  runImport(database, QStringLiteral("member"), false,
            {{QStringLiteral("member.fullname"), QStringLiteral("Key Field")}});
}

void runLinkedImport(const QRXDatabasePtr& database) {
  runImport(database, QStringLiteral("track"), true,
            {{QStringLiteral("genre.label"), WindowImportTabuledText::kCreateIfNotExists()},
             {QStringLiteral("track.title"), QString()}});
}

// ------------------------------------------------------------ SQLite

std::map<qint64, QRXDatabasePtr> gSQLiteOpen;

// Opened once per file; the linked file under the key 0.
QRXDatabasePtr sqliteDestination(qint64 members) {
  QRXDatabasePtr& database = gSQLiteOpen[members];
  if (!database) {
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = SQLiteDatabase::create(members == 0 ? linkedFile() : destinationFile(members));
    database->IsLocale = true;
    database->Connect();
  }
  return database;
}

void rawFold(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  if (!text) {
    sqlite3_result_null(context);
    return;
  }
  const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])).toLower().toUtf8();
  sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// The raw form's connection to a destination, with the fold its index uses.
sqlite3* openWithFold(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_create_function_v2(db, "raw_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rawFold, nullptr, nullptr,
                             nullptr);
  return db;
}

// Steps a bound lookup to its end: how many records it found (at most the
// two its LIMIT lets through), the last one's id in *id.
int stepLookup(sqlite3_stmt* lookup, qint64* id) {
  int found = 0;
  while (sqlite3_step(lookup) == SQLITE_ROW) {
    *id = sqlite3_column_int64(lookup, 0);
    ++found;
  }
  sqlite3_reset(lookup);
  return found;
}

// Reads every column of the record by its key, as the run reads a record
// it found or created.
void readRecord(sqlite3_stmt* record, qint64 id) {
  sqlite3_bind_int64(record, 1, id);
  qint64 bytes = 0;
  while (sqlite3_step(record) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(record); ++c) bytes += sqlite3_column_bytes(record, c);
  benchmark::DoNotOptimize(bytes);
  sqlite3_reset(record);
}

// The raw form of the key import into the destination; whether it added
// and modified half of the rows each.
bool rawKeysSQLite(const QString& destination) {
  qint64 added = 0;
  qint64 modified = 0;
  {
    sqlite3* from = nullptr;
    sqlite3_open(sourceFile().toUtf8().constData(), &from);
    sqlite3* to = openWithFold(destination);
    sqlite3_exec(to, "begin; create index member_fold on member (raw_fold(fullname))", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* record = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    sqlite3_prepare_v2(to, "select memberid from member where raw_fold(fullname) = raw_fold(?) limit 2", -1, &lookup,
                       nullptr);
    sqlite3_prepare_v2(to, "select * from member where memberid = ?", -1, &record, nullptr);
    sqlite3_prepare_v2(to, "update member set _modificationdate = ? where memberid = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(to, "insert into member (_modificationdate) values (?)", -1, &insert, nullptr);
    added = modified = 0;
    const QByteArray now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      sqlite3_bind_text(lookup, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                        sqlite3_column_bytes(read, 1), SQLITE_TRANSIENT);
      qint64 id = 0;
      const int found = stepLookup(lookup, &id);
      if (found == 1) {
        readRecord(record, id);
        sqlite3_bind_text(update, 1, now.constData(), int(now.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, id);
        if (sqlite3_step(update) == SQLITE_DONE) ++modified;
        sqlite3_reset(update);
      } else if (found == 0) {
        sqlite3_bind_text(insert, 1, now.constData(), int(now.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) == SQLITE_DONE) ++added;
        sqlite3_reset(insert);
      }
    }
    sqlite3_exec(to, "rollback", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* s : {read, lookup, record, update, insert}) sqlite3_finalize(s);
    sqlite3_close(from);
    sqlite3_close(to);
  }
  return added == kSourceRows / 2 && modified == kSourceRows / 2;
}

// The raw form of the linked import; whether it created and found the
// genres it should.
bool rawLinkedSQLite() {
  qint64 created = 0;
  qint64 found = 0;
  {
    sqlite3* from = nullptr;
    sqlite3_open(sourceFile(true).toUtf8().constData(), &from);
    sqlite3* to = openWithFold(linkedFile());
    sqlite3_exec(to, "begin; create index genre_fold on genre (raw_fold(label))", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* record = nullptr;
    sqlite3_stmt* create = nullptr;
    sqlite3_stmt* track = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    sqlite3_prepare_v2(to, "select genreid from genre where raw_fold(label) = raw_fold(?) limit 2", -1, &lookup,
                       nullptr);
    sqlite3_prepare_v2(to, "select * from genre where genreid = ?", -1, &record, nullptr);
    sqlite3_prepare_v2(to, "insert into genre (label, _modificationdate) values (?, ?)", -1, &create, nullptr);
    sqlite3_prepare_v2(to, "insert into track (title, _modificationdate) values (?, ?)", -1, &track, nullptr);
    sqlite3_prepare_v2(to, "update genre set label = ?, _modificationdate = ? where genreid = ?", -1, &update, nullptr);
    created = found = 0;
    const QByteArray now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      const int nameBytes = sqlite3_column_bytes(read, 1);
      sqlite3_bind_text(lookup, 1, name, nameBytes, SQLITE_TRANSIENT);
      qint64 id = 0;
      const int matches = stepLookup(lookup, &id);
      if (matches > 1) continue;
      if (matches == 0) {
        sqlite3_bind_text(create, 1, name, nameBytes, SQLITE_TRANSIENT);
        sqlite3_bind_text(create, 2, now.constData(), int(now.size()), SQLITE_STATIC);
        const bool inserted = sqlite3_step(create) == SQLITE_DONE;
        sqlite3_reset(create);
        if (!inserted) continue;
        id = sqlite3_last_insert_rowid(to);
        ++created;
      } else {
        ++found;
      }
      readRecord(record, id);
      sqlite3_bind_text(track, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 2)),
                        sqlite3_column_bytes(read, 2), SQLITE_TRANSIENT);
      sqlite3_bind_text(track, 2, now.constData(), int(now.size()), SQLITE_STATIC);
      sqlite3_step(track);
      sqlite3_reset(track);
      sqlite3_bind_text(update, 1, name, nameBytes, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 2, now.constData(), int(now.size()), SQLITE_STATIC);
      sqlite3_bind_int64(update, 3, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_exec(to, "rollback", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* s : {read, lookup, record, create, track, update}) sqlite3_finalize(s);
    sqlite3_close(from);
    sqlite3_close(to);
  }
  return created == genresCreated() && found == genresFound();
}

// The key import into the 1,000,000- and the 10,000-row tables and the raw
// form into the larger, timed in turn (bench/BenchAlternate.h) on CPU time:
// the three meet the same moments of the machine's load.
void BM_KeysSQLiteInTurn(benchmark::State& state) {
  sourceFile();
  const auto run = [](qint64 members) {
    return [members](benchmark::State& s, benchalternate::SideClock& clock) {
      const QRXDatabasePtr database = sqliteDestination(members);
      clock.start();
      runImport(database);
      clock.stop();
      if (!reportedHalfAndHalf()) s.SkipWithError("the run did not add and modify half of the rows each");
    };
  };
  const auto raw = [](benchmark::State& s, benchalternate::SideClock& clock) {
    const QString destination = destinationFile(kLargeTable);
    clock.start();
    const bool counted = rawKeysSQLite(destination);
    clock.stop();
    if (!counted) s.SkipWithError("wrong counts in the raw form");
  };
  benchalternate::inTurn(state, {{"large", run(kLargeTable)}, {"small", run(kSmallTable)}, {"raw", raw}});
}

// The linked import and its raw form, timed in turn on CPU time.
void BM_LinkedSQLiteInTurn(benchmark::State& state) {
  const QRXDatabasePtr database = sqliteDestination(0);
  sourceFile(true);
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    runLinkedImport(database);
    clock.stop();
    if (!reportedGenres()) s.SkipWithError("the run did not add, find and create what it should");
  };
  const auto raw = [](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool counted = rawLinkedSQLite();
    clock.stop();
    if (!counted) s.SkipWithError("wrong counts in the raw form");
  };
  benchalternate::alternate(state, ours, raw);
}

// ------------------------------------------------------------ PostgreSQL

// One scratch database per table size, each with its "member" table.
std::map<qint64, benchserver::ScratchDatabase*> gServers;

QString serverConninfo(qint64 members) { return gServers.at(members)->conninfo(); }

std::map<qint64, QRXDatabasePtr> gPostgresOpen;

QRXDatabasePtr postgresDestination(qint64 members) {
  QRXDatabasePtr& database = gPostgresOpen[members];
  if (!database) {
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(serverConninfo(members));
    connection->setDatabaseName(gServers.at(members)->name);
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = connection;
    database->Connect();
  }
  return database;
}

bool serverReady(benchmark::State& state) {
  const auto server = gServers.find(state.range(0));
  if (server != gServers.end() && server->second->ok) return true;
  state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
  return false;
}

void BM_ImportKeysPostgres(benchmark::State& state) {
  if (!serverReady(state)) return;
  const QRXDatabasePtr database = postgresDestination(state.range(0));
  sourceFile();
  for (auto _ : state) runImport(database);
  if (!reportedHalfAndHalf()) state.SkipWithError("the run did not add and modify half of the rows each");
}

void BM_ImportLinkedPostgres(benchmark::State& state) {
  if (!serverReady(state)) return;
  const QRXDatabasePtr database = postgresDestination(state.range(0));
  sourceFile(true);
  for (auto _ : state) runLinkedImport(database);
  if (!reportedGenres()) state.SkipWithError("the run did not add, find and create what it should");
}

void BM_RawLinkedLibpq(benchmark::State& state) {
  if (!serverReady(state)) return;
  PGconn* conn = PQconnectdb(serverConninfo(state.range(0)).toUtf8().constData());
  qint64 created = 0;
  qint64 found = 0;
  const auto run = [&](const char* sql) { PQclear(PQexec(conn, sql)); };
  for (auto _ : state) {
    sqlite3* from = nullptr;
    sqlite3_open(sourceFile(true).toUtf8().constData(), &from);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    run("BEGIN");
    run("CREATE INDEX genre_fold ON genre (lower(label))");
    run("ANALYZE genre");
    PQclear(PQprepare(conn, "lookup", "SELECT genreid FROM genre WHERE lower(label) = lower($1) LIMIT 2", 1, nullptr));
    PQclear(PQprepare(conn, "record", "SELECT * FROM genre WHERE genreid = $1", 1, nullptr));
    PQclear(PQprepare(conn, "create", "INSERT INTO genre (label, _modificationdate) VALUES ($1, $2) RETURNING genreid",
                      2, nullptr));
    PQclear(PQprepare(conn, "track", "INSERT INTO track (title, _modificationdate) VALUES ($1, $2) RETURNING trackid",
                      2, nullptr));
    PQclear(PQprepare(conn, "update", "UPDATE genre SET label = $1, _modificationdate = $2 WHERE genreid = $3", 3,
                      nullptr));
    created = found = 0;
    const char* now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      PGresult* ids = PQexecPrepared(conn, "lookup", 1, &name, nullptr, nullptr, 0);
      const int matches = PQntuples(ids);
      QByteArray id = matches == 1 ? QByteArray(PQgetvalue(ids, 0, 0)) : QByteArray();
      PQclear(ids);
      if (matches > 1) continue;
      if (matches == 0) {
        const char* values[2] = {name, now};
        PGresult* result = PQexecPrepared(conn, "create", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
          PQclear(result);
          continue;
        }
        id = PQgetvalue(result, 0, 0);
        PQclear(result);
        ++created;
      } else {
        ++found;
      }
      const char* idValue = id.constData();
      PQclear(PQexecPrepared(conn, "record", 1, &idValue, nullptr, nullptr, 0));
      const char* trackValues[2] = {reinterpret_cast<const char*>(sqlite3_column_text(read, 2)), now};
      PQclear(PQexecPrepared(conn, "track", 2, trackValues, nullptr, nullptr, 0));
      const char* updateValues[3] = {name, now, idValue};
      PQclear(PQexecPrepared(conn, "update", 3, updateValues, nullptr, nullptr, 0));
    }
    run("ROLLBACK");
    run("DEALLOCATE ALL");
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  PQfinish(conn);
  if (created != genresCreated() || found != genresFound()) state.SkipWithError("wrong counts in the raw form");
}

void BM_RawLibpq(benchmark::State& state) {
  if (!serverReady(state)) return;
  PGconn* conn = PQconnectdb(serverConninfo(state.range(0)).toUtf8().constData());
  qint64 added = 0;
  qint64 modified = 0;
  const auto run = [&](const char* sql) { PQclear(PQexec(conn, sql)); };
  for (auto _ : state) {
    sqlite3* from = nullptr;
    sqlite3_open(sourceFile().toUtf8().constData(), &from);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    run("BEGIN");
    run("CREATE INDEX member_fold ON member (lower(fullname))");
    run("ANALYZE member");
    PQclear(
        PQprepare(conn, "lookup", "SELECT memberid FROM member WHERE lower(fullname) = lower($1) LIMIT 2", 1, nullptr));
    PQclear(PQprepare(conn, "record", "SELECT * FROM member WHERE memberid = $1", 1, nullptr));
    PQclear(PQprepare(conn, "update", "UPDATE member SET _modificationdate = $1 WHERE memberid = $2", 2, nullptr));
    PQclear(
        PQprepare(conn, "insert", "INSERT INTO member (_modificationdate) VALUES ($1) RETURNING memberid", 1, nullptr));
    added = modified = 0;
    const char* now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      PGresult* ids = PQexecPrepared(conn, "lookup", 1, &key, nullptr, nullptr, 0);
      const int found = PQntuples(ids);
      const QByteArray id = found == 1 ? QByteArray(PQgetvalue(ids, 0, 0)) : QByteArray();
      PQclear(ids);
      if (found == 1) {
        const char* idValue = id.constData();
        PQclear(PQexecPrepared(conn, "record", 1, &idValue, nullptr, nullptr, 0));
        const char* values[2] = {now, idValue};
        PGresult* result = PQexecPrepared(conn, "update", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_COMMAND_OK) ++modified;
        PQclear(result);
      } else if (found == 0) {
        PGresult* result = PQexecPrepared(conn, "insert", 1, &now, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_TUPLES_OK) ++added;
        PQclear(result);
      }
    }
    run("ROLLBACK");
    run("DEALLOCATE ALL");
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  PQfinish(conn);
  if (added != kSourceRows / 2 || modified != kSourceRows / 2) state.SkipWithError("wrong counts in the raw form");
}

void bothSizes(benchmark::internal::Benchmark* b) {
  b->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
}

BENCHMARK(BM_KeysSQLiteInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_ImportKeysPostgres)->Apply(bothSizes)->UseRealTime();
BENCHMARK(BM_RawLibpq)->Arg(kLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
// The linked case has one size: its argument 0 names the genre tables.
BENCHMARK(BM_LinkedSQLiteInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_ImportLinkedPostgres)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RawLinkedLibpq)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  gDialogs = std::make_shared<CancellingDialogs>();
  platform::installDialogs(gDialogs);
  benchserver::ScratchDatabase smallServer(QStringLiteral("bench_import_keys_small"));
  benchserver::ScratchDatabase largeServer(QStringLiteral("bench_import_keys_large"));
  benchserver::ScratchDatabase linkedServer(QStringLiteral("bench_import_keys_linked"));
  gServers = {{kSmallTable, &smallServer}, {kLargeTable, &largeServer}, {0, &linkedServer}};
  if (linkedServer.ok)
    linkedServer.ok = benchserver::ScratchDatabase::run(
        linkedServer.conninfo(),
        QStringLiteral("CREATE TABLE genre (genreid serial primary key, label varchar(80), _modificationdate "
                       "timestamp); CREATE TABLE track (trackid serial primary key, title varchar(80), "
                       "_modificationdate timestamp); INSERT INTO genre (label) SELECT 'Genre ' || i FROM "
                       "generate_series(1, %1) AS i; ANALYZE genre")
            .arg(kGenres));
  for (const auto& [members, server] : gServers) {
    if (!server->ok || members == 0) continue;
    server->ok = benchserver::ScratchDatabase::run(
        server->conninfo(),
        QStringLiteral("CREATE TABLE member (memberid serial primary key, fullname varchar(80), code integer, "
                       "_modificationdate timestamp); INSERT INTO member (fullname, code) SELECT 'Member ' || i, i "
                       "FROM generate_series(1, %1) AS i; ANALYZE member")
            .arg(members));
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string large = "/1000000/iterations:1/repeats:3";
  const std::string small = "/10000/iterations:1/repeats:3";
  const std::string keys = "BM_KeysSQLiteInTurn/iterations:1/repeats:3/manual_time";
  reporter.printCounterRatio(keys, "large", "raw", 3.0, benchratio::Clock::Cpu);
  reporter.printCounterRatio(keys, "large", "small", 2.0, benchratio::Clock::Cpu);
  const std::string wall = "/real_time";
  reporter.printRatio("BM_ImportKeysPostgres" + large + wall, "BM_RawLibpq" + large + wall, 3.0,
                      benchratio::Clock::Wall);
  reporter.printRatio("BM_ImportKeysPostgres" + large + wall, "BM_ImportKeysPostgres" + small + wall, 2.0,
                      benchratio::Clock::Wall);
  reporter.printCounterRatio("BM_LinkedSQLiteInTurn/iterations:1/repeats:3/manual_time", "ours", "raw", 3.0,
                             benchratio::Clock::Cpu);
  reporter.printRatio("BM_ImportLinkedPostgres/0/iterations:1/repeats:3" + wall,
                      "BM_RawLinkedLibpq/0/iterations:1/repeats:3" + wall, 3.0, benchratio::Clock::Wall);
  gPostgresOpen.clear();
  gSQLiteOpen.clear();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
