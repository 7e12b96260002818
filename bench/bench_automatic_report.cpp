// Printing an automatic report of a record list over the music store's
// 100,000 tracks (four columns of three tables: the track's name and
// composer, its album's title, its artist's name) into a PDF file, against
// QPainter drawing the same rows' texts, read by one raw sqlite3 query, at
// the same places with the same elision into a PDF file, in the same run.
// Goal: at most 1.5 times the raw drawing's CPU time.
//
// Memory: the print reads its ids page by page and its rows in blocks and
// streams its pages, so the peak resident size (VmHWM, reset before each
// print) of the 100,000-row print must stay within 1.2 times that of a
// 10,000-row print of the same list restricted to its first 10,000 tracks.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "list/CCQRXList.h"
#include "print/PrintLayerRegistration.h"
#include "print/ReportPage.h"
#include "print/WindowParamAutomaticReport.h"
#include "records/QRXDatabaseModule.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <sqlite3.h>

namespace {

constexpr qint64 kTracks = 100000;
constexpr qint64 kSmallPrint = 10000;
const QString kTable = QStringLiteral("track t");
const QString kJoin = QStringLiteral(
    "LEFT JOIN album ON t.AlbumId=album.AlbumId LEFT JOIN artist ON album.ArtistId=artist.ArtistId");
const QStringList kColumns{QStringLiteral("Name"), QStringLiteral("Composer"), QStringLiteral("[album]Title"),
                           QStringLiteral("[artist]Name")};
const char* const kRawQuery =
    "select t.Name,t.Composer,album.Title,artist.Name from track t LEFT JOIN album ON t.AlbumId=album.AlbumId "
    "LEFT JOIN artist ON album.ArtistId=artist.ArtistId";

const QString& databasePath() { return benchdb::musicStoreFile(kTracks); }

void openDatabase() {
  if (!QRXDatabaseModule::theQrxDatabases.empty()) return;
  auto db = std::make_shared<QRXDatabase>();
  db->mDatabase = SQLiteDatabase::create(databasePath());
  db->IsLocale = true;
  if (!db->Connect()) qFatal("cannot open the benchmark database");
  QRXDatabaseModule::theQrxDatabases = {db};
}

QTemporaryDir& outputFolder() {
  static QTemporaryDir folder;
  return folder;
}

void toPdf(QPrinter& printer, const QString& name) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(outputFolder().filePath(name));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

// The track list of the list window, restricted by a permanent condition.
struct TrackList {
  QWidget window;
  CCQRXList* list = nullptr;
  explicit TrackList(const QString& condition = QString()) {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = kTable;
    list->mColumnFields = QStringLiteral("t.TrackId,t.Name");
    list->mColumnsCount = 2;
    list->mJoinClause = kJoin;
    list->mPermanentWHereClause = condition;
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
  }
};

// One whole print of the report through the window; the rows it printed.
qint64 printReport(CCQRXList& list, const QString& file) {
  WindowParamAutomaticReport report(1, kTable, &list);
  for (const QString& key : kColumns) report.AppendColumn(key);
  QPrinter printer(QPrinter::HighResolution);
  toPdf(printer, file);
  qrxprint::PainterReportPage page(printer);
  if (!page.active()) return -1;
  report.DoPrint(page);
  return report.NumberOfRowsToPrint();
}

void BM_PrintAutomaticReport(benchmark::State& state) {
  openDatabase();
  TrackList tracks;
  if (tracks.list->GetWorkingNumberOfRows() != kTracks) {
    state.SkipWithError("the list does not hold every track");
    return;
  }
  for (auto _ : state)
    if (printReport(*tracks.list, QStringLiteral("ours.pdf")) != kTracks) state.SkipWithError("the print failed");
  state.SetItemsProcessed(state.iterations() * kTracks);
}

// The same page layout drawn straight from a raw sqlite3 read.
class RawPage {
public:
  explicit RawPage(QPrinter& printer) : mPrinter(printer), mFont(QApplication::font()), mMetrics(mFont) {
    mFont.setPixelSize(qrxprint::kReportTextSize);
    mPainter.begin(&mPrinter);
    scale();
  }
  ~RawPage() { mPainter.end(); }

  void frame(const QStringList& titles) {
    const QRectF band(0, 20, mWidth, 20);
    mPainter.fillRect(band, QColor(246, 246, 246));
    mPainter.drawRect(band);
    setBold(true);
    for (int c = 0; c < titles.size(); ++c) text(titles[c], c * mColumn + 5, 35, mColumn);
    setBold(false);
    for (int c = 0; c < titles.size(); ++c)
      mPainter.drawLine(QPointF(c * mColumn, 20), QPointF(c * mColumn, mHeight - 20));
    mPainter.drawLine(QPointF(mWidth - 1, 20), QPointF(mWidth - 1, mHeight - 20));
  }
  void rule() { mPainter.drawLine(QPointF(0, mHeight - 20), QPointF(mWidth - 1, mHeight - 20)); }
  void text(const QString& value, double x, double baseline, double width) {
    mPainter.drawText(QPointF(x, baseline), mMetrics.elidedText(value, Qt::ElideRight, width));
  }
  void next() {
    mPrinter.newPage();
    scale();
  }
  double column() const { return mColumn; }
  qint64 rowsPerPage() const { return std::max<qint64>(1, qint64((mHeight - 60) / 20)); }

private:
  void scale() {
    const double factor = mPrinter.resolution() / 72.0;
    mPainter.resetTransform();
    mPainter.scale(factor, factor);
    mPainter.setFont(mFont);
    const QRectF paint = mPrinter.pageLayout().paintRect(QPageLayout::Point);
    mWidth = paint.width();
    mHeight = paint.height();
    mColumn = std::trunc(mWidth / kColumns.size());
  }
  void setBold(bool bold) {
    mFont.setBold(bold);
    mMetrics = QFontMetricsF(mFont);
    mPainter.setFont(mFont);
  }

  QPrinter& mPrinter;
  QPainter mPainter;
  QFont mFont;
  QFontMetricsF mMetrics;
  double mWidth = 0;
  double mHeight = 0;
  double mColumn = 0;
};

void BM_RawPainterReport(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, QStringLiteral("raw.pdf"));
    RawPage page(printer);
    page.frame(kColumns);
    const qint64 perPage = page.rowsPerPage();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kRawQuery, -1, &statement, nullptr);
    qint64 j = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++j;
      const double baseline = 60 + 20 * double((j - 1) % perPage);
      for (int c = 0; c < 4; ++c) {
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                                sqlite3_column_bytes(statement, c));
        page.text(value, c * page.column() + 3, baseline, page.column() - 6);
      }
      if (j % perPage == 0 && j < kTracks) {
        page.rule();
        page.next();
        page.frame(kColumns);
      }
    }
    page.rule();
    sqlite3_finalize(statement);
    if (j != kTracks) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kTracks);
}

BENCHMARK(BM_PrintAutomaticReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawPainterReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// ---------------------------------------------------------------- memory

qint64 statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
  return 0;
}

// The peak resident size of one print, the peak reset before it ("5" to
// clear_refs); 0 when the kernel refuses the reset or the print fails.
double peakOfPrint(const QString& condition, qint64 rows) {
  TrackList tracks(condition);
  if (tracks.list->GetWorkingNumberOfRows() != rows) return 0;
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return 0;
  reset.close();
  if (printReport(*tracks.list, QStringLiteral("memory.pdf")) != rows) return 0;
  return double(statusKb("VmHWM:"));
}

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  qrxprint::registerPrintLayer();
  databasePath();
  openDatabase();
  // Once to warm the caches both sides read through.
  peakOfPrint(QStringLiteral("t.TrackId<=") + QString::number(kSmallPrint), kSmallPrint);
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_PrintAutomaticReport/iterations:1/repeats:3", "BM_RawPainterReport/iterations:1/repeats:3",
                      1.5, benchratio::Clock::Cpu);
  const double small = peakOfPrint(QStringLiteral("t.TrackId<=") + QString::number(kSmallPrint), kSmallPrint);
  const double large = peakOfPrint(QString(), kTracks);
  reporter.printFigureRatio("peak memory of the 100,000-row print / the 10,000-row print", large, small, "kB", 1.2);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
