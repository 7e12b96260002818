// Dropping 10,000 albums on an artist page's album list (music store of
// 1,000,000 tracks, SQLite): the whole drop (the drag's items decoded, each
// album relinked with its select and its update, the commit and the list's
// one redraw) against the same select/update pairs prepared once and
// stepped raw through the sqlite3 C API in one transaction, in the same
// run, on CPU time. Goal: at most 2x. The raw connection enforces foreign
// keys as the application's connection does (a reference is checked on
// each update on both sides). Each side counts by its fastest repetition,
// the one a busy machine disturbed least.
//
// Two rules are checked while it runs, and a run that breaks one is an
// error: the drop prepares its statements once, not once per album, and
// dragging 10,000 selected rows out of an ordinary list sends no query
// (that drag is timed beside, without a goal).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/DropCounters.h"
#include "platform/DragItems.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <sqlite3.h>

namespace {

constexpr qint64 kTracks = 1000000;
constexpr qint64 kDropped = 10000;

using listtest::CountingDatabase;
using listtest::CountingList;

// An artist's albums are read through an index, as in any database whose
// lists show the records of a record: the list's one redraw after the drop
// counts and pages them.
const QString& databasePath() {
  return benchdb::indexedMusicStoreFile(kTracks,
                                        QStringLiteral("CREATE INDEX IF NOT EXISTS album_artist ON album (ArtistId)"));
}

std::shared_ptr<CountingDatabase>& database() {
  static std::shared_ptr<CountingDatabase> db;
  if (db == nullptr) {
    db = std::make_shared<CountingDatabase>();
    db->mDatabase = SQLiteDatabase::create(databasePath());
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
  }
  return db;
}

// The father of iteration i: the albums go back and forth between two
// artists, so that every update changes its row, on both sides.
qint64 fatherOf(qint64 iteration) { return 1 + iteration % 2; }

// A list in a window, set up on the database and shown.
struct ListWindow {
  QWidget window;
  CountingList* list = nullptr;
  explicit ListWindow(const std::function<void(CCQRXList&)>& configure) {
    database();
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CountingList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = QStringLiteral("album");
    list->mColumnFields = QStringLiteral("album.AlbumId,album.Title");
    list->mColumnsCount = 2;
    configure(*list);
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    // What showing the window posted (its sizing redraws) is not a drop's.
    QCoreApplication::processEvents();
  }
};

std::unique_ptr<QMimeData> droppedAlbums() {
  std::vector<qint64> ids;
  for (qint64 id = 1; id <= kDropped; ++id) ids.push_back(id);
  platform::DragItems items = {platform::DragItem()};
  platform::DragItem table;
  table.set("TABL", "album");
  platform::DragItem count;
  count.set("NBDR", QByteArray::number(kDropped));
  items.push_back(table);
  items.push_back(count);
  for (const qint64 id : ids) {
    platform::DragItem row;
    row.set("ROID", QByteArray::number(id));
    items.push_back(row);
  }
  auto data = std::make_unique<QMimeData>();
  platform::writeDragItems(*data, items);
  return data;
}

qint64 albumsOf(qint64 artist) {
  RecordSetPtr rows = database()->SQLSelect(QStringLiteral("select count(*) from album where AlbumId<=%1 and "
                                                           "ArtistId=%2")
                                                .arg(kDropped)
                                                .arg(artist));
  return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
}

void BM_ListDrop(benchmark::State& state) {
  ListWindow page([](CCQRXList& l) {
    l.mFatherFieldName = QStringLiteral("artist.ArtistId");
    l.mSonFieldName = QStringLiteral("album.ArtistId");
    l.mSonRowtagTableAndField = QStringLiteral("album.AlbumId");
  });
  const std::unique_ptr<QMimeData> data = droppedAlbums();
  CommonListBox& grid = *page.list->inListbox();
  qint64 iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 father = fatherOf(iteration++);
    page.list->mFatherValue = QString::number(father);
    // The desktop's late events (the window's activation redraws the list)
    // belong to no drop.
    QCoreApplication::processEvents();
    page.list->redraws = 0;
    const qint64 prepared = database()->prepares;
    state.ResumeTiming();
    page.list->inListbox_DropObject(grid, *data, Qt::CopyAction);
    state.PauseTiming();
    const char* broken = nullptr;
    if (database()->prepares - prepared != 2)
      broken = "the drop prepared its statements more than once";
    else if (page.list->redraws != 1)
      broken = "the drop did not redraw the list once";
    else if (albumsOf(father) != kDropped)
      broken = "the albums were not relinked";
    if (broken != nullptr) {
      state.SkipWithError(broken);
      break;
    }
    state.ResumeTiming();
  }
}

void BM_RawSelectUpdatePairs(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "SELECT album.ArtistId,album.AlbumId FROM album WHERE album.AlbumId=?", -1, &select, nullptr);
  sqlite3_prepare_v2(db, "UPDATE album SET ArtistId=? WHERE album.AlbumId=?", -1, &update, nullptr);
  qint64 iteration = 0;
  for (auto _ : state) {
    const qint64 father = fatherOf(iteration++);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    qint64 read = 0;
    for (qint64 id = 1; id <= kDropped; ++id) {
      sqlite3_bind_int64(select, 1, id);
      if (sqlite3_step(select) == SQLITE_ROW) read += sqlite3_column_int64(select, 0) + sqlite3_column_int64(select, 1);
      sqlite3_reset(select);
      sqlite3_bind_int64(update, 1, father);
      sqlite3_bind_int64(update, 2, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(read);
  }
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  sqlite3_close(db);
}

void BM_DragOutOfAList(benchmark::State& state) {
  ListWindow listed([](CCQRXList&) {});
  std::vector<qint64> ids;
  for (qint64 id = 1; id <= kDropped; ++id) ids.push_back(id);
  listed.list->mSelectedRowIDs->AddElements(ids);
  CommonListBox& grid = *listed.list->inListbox();
  const qint64 queries = database()->prepares + database()->selects;
  for (auto _ : state) {
    QDrag drag(listed.list);
    drag.setMimeData(new QMimeData);
    if (!listed.list->inListbox_DragRow(grid, drag, 0)) state.SkipWithError("no drag");
    benchmark::DoNotOptimize(drag.mimeData());
  }
  if (database()->prepares + database()->selects != queries) state.SkipWithError("the drag sent a query");
}

BENCHMARK(BM_ListDrop)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(5);
BENCHMARK(BM_RawSelectUpdatePairs)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(5);
BENCHMARK(BM_DragOutOfAList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  database();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListDrop/iterations:6/repeats:5", "BM_RawSelectUpdatePairs/iterations:6/repeats:5", 2.0);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
