// Opening the demonstration's track windows on a 1,000,000-track file:
// WindowListeTracks until its first page is shown, and WindowPageTrack
// until its record is loaded. Baseline, in the same run: the statements the
// window sent, replayed through sqlite3 (for the list, its count and its
// first page as the list sent it; for the page, the track's row, the album
// and artist of its joined fields and the names its two popups show), on a
// connection kept open as the application keeps its own, plus a plain widget
// tree of the window's controls filled with the values read. The two sides
// run in turn in every iteration. Goal: at most 2 times.
#include "BenchAlternate.h"
#include "BenchRatio.h"
#include "DemoBench.h"

#include "appbase/Alerts.h"
#include "demo/DesignedListWindows.h"
#include "fields/QRXTextField.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kTracks = 1000000;
constexpr qint64 kTrackId = 123457;

QString& listPageSQL() {
  static QString sql;
  return sql;
}

const QString kListCountSQL = QStringLiteral(
    "select count(*) from Track LEFT JOIN album USING (albumid) LEFT JOIN artist USING (artistid) LEFT JOIN genre "
    "USING (genreid)");

// What the track page shows, read with one statement each: the track's
// row, its album's title and artist's name (the page's joined fields), and
// the names of its media type and genre (its two popups show the name of
// the row the track names).
QStringList pageStatements() {
  return {
      QStringLiteral("select * from track where TrackId=%1").arg(kTrackId),
      QStringLiteral("select Album.Title,Album.AlbumId from Album JOIN Track USING (AlbumId) where "
                     "track.TrackId=%1")
          .arg(kTrackId),
      QStringLiteral("select Artist.Name,Artist.ArtistId from Artist JOIN Album USING (ArtistId)\rJOIN Track "
                     "USING (AlbumId) where track.TrackId=%1")
          .arg(kTrackId),
      QStringLiteral("select MediaType.Name from MediaType JOIN Track USING (MediaTypeId) where track.TrackId=%1")
          .arg(kTrackId),
      QStringLiteral("select Genre.Name from Genre JOIN Track USING (GenreId) where track.TrackId=%1").arg(kTrackId)};
}

// The baseline's connection, open for the whole run as the application's
// is: opening a window reads no schema.
sqlite3* rawConnection() {
  static sqlite3* db = [] {
    const QByteArray file = demobench::musicStoreFile(kTracks).toUtf8();
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(file.constData(), &opened, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      qFatal("sqlite3 cannot open the benchmark file");
    return opened;
  }();
  return db;
}

void openTrackList(benchmark::State& state, benchalternate::SideClock& clock) {
  clock.start();
  auto* window = qobject_cast<DesignedListWindow*>(
      QRXApp()->GetWindowListForTableName(1, QStringLiteral("track"), false));
  QCoreApplication::processEvents();
  clock.stop();
  if (!window || window->CCQRXList1()->mActualRecordCount != kTracks ||
      window->CCQRXList1()->inListbox()->RowCount() == 0)
    state.SkipWithError("the track list did not show its first page");
  else
    listPageSQL() = window->CCQRXList1()->mLastSQLSearchString;
  delete window;
}

void rawTrackList(benchmark::State& state, benchalternate::SideClock& clock) {
  if (listPageSQL().isEmpty()) {
    state.SkipWithError("the list's own run gave no statement to replay");
    return;
  }
  clock.start();
  sqlite3* db = rawConnection();
  demobench::stepAll(db, kListCountSQL);
  QStringList cells;
  const qint64 rows = demobench::stepAll(db, listPageSQL(), &cells);
  auto window = std::make_unique<QWidget>();
  auto* table = new QTableWidget(int(rows), 8, window.get());
  const int columns = rows > 0 ? int(cells.size() / rows) : 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < std::min(columns, 8); ++c)
      table->setItem(r, c, new QTableWidgetItem(cells.at(r * columns + c)));
  window->resize(833, 495);
  window->show();
  QCoreApplication::processEvents();
  clock.stop();
  if (rows == 0) state.SkipWithError("the replayed page read no rows");
}

void openTrackPage(benchmark::State& state, benchalternate::SideClock& clock) {
  static const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  clock.start();
  QRXPageWindowInterface* page = QRXDatabaseModule::QRXOpenPageWindow(db, QStringLiteral("track"), kTrackId, false,
                                                                      QString());
  QCoreApplication::processEvents();
  clock.stop();
  auto* window = dynamic_cast<QWidget*>(page);
  auto* name = window ? window->findChild<QRXTextField*>(QStringLiteral("QRXTFArtist_Name")) : nullptr;
  if (!name || name->text().isEmpty()) state.SkipWithError("the track page did not load its record");
  delete window;
}

void rawTrackPage(benchmark::State& state, benchalternate::SideClock& clock) {
  clock.start();
  const QStringList statements = pageStatements();
  std::vector<QStringList> read(statements.size());
  for (int i = 0; i < statements.size(); ++i) demobench::stepAll(rawConnection(), statements.at(i), &read[i]);
  // The page's controls, each with its label: nine fields (the track's
  // columns but its media type and genre ids, the album's title, the
  // artist's name) and two popups showing the two names.
  const QStringList& track = read[0];
  const QStringList fields{track.value(0), track.value(1), track.value(2), read[1].value(0), read[2].value(0),
                           track.value(5), track.value(6), track.value(7), track.value(8)};
  auto window = std::make_unique<QWidget>();
  for (int i = 0; i < 11; ++i) {
    auto* label = new QLabel(QStringLiteral("Label %1").arg(i), window.get());
    label->setGeometry(20, 20 + i * 26, 100, 20);
    QWidget* control = nullptr;
    if (i < fields.size()) {
      control = new QLineEdit(fields.at(i), window.get());
    } else {
      auto* popup = new QComboBox(window.get());
      popup->addItem(read[i - fields.size() + 3].value(0));
      control = popup;
    }
    control->setGeometry(132, 20 + i * 26, 300, 22);
  }
  window->resize(621, 320);
  window->show();
  QCoreApplication::processEvents();
  clock.stop();
  if (track.size() != 9 || read[4].isEmpty()) state.SkipWithError("the replayed statements did not read the record");
}

void BM_ListeTracks(benchmark::State& state) { benchalternate::alternate(state, openTrackList, rawTrackList); }
void BM_PageTrack(benchmark::State& state) { benchalternate::alternate(state, openTrackPage, rawTrackPage); }

BENCHMARK(BM_ListeTracks)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_PageTrack)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  GuardedApplication qt(argc, argv);
  Utilitaires::globalSilentAlerte = true;  // no dialog may stop a measurement
  benchmark::Initialize(&argc, argv);
  int status = 0;
  {
    demobench::StartedApp started(demobench::musicStoreFile(kTracks));
    // Everything here runs inside the process (sqlite3 included): CPU time,
    // which other work on the machine disturbs far less than wall time; the
    // sides alternate, so what it still disturbs falls on both alike.
    benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printCounterRatio("BM_ListeTracks/iterations:6/manual_time", "ours", "raw", 2.0, benchratio::Clock::Cpu);
    reporter.printCounterRatio("BM_PageTrack/iterations:60/manual_time", "ours", "raw", 2.0, benchratio::Clock::Cpu);
    status = reporter.exitStatus();
  }
  benchmark::Shutdown();
  return status;
}
