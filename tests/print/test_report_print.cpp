// Printing the automatic report (SQLite and PostgreSQL): the statement's
// text, the page layout on a recording surface at chosen page sizes, and
// whole prints into PDF files read back with QtPdf.
#include "ReportGridTestSupport.h"

#include "appbase/Thermo.h"
#include "grid/CommonListBox.h"
#include "print/ReportPage.h"
#include "print/ReportQuery.h"
#include "print/ReportTotals.h"
#include "support/AdministrationFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>
#include <set>

using namespace reporttest;
using qrxprint::RecordingReportPage;
using recordstest::Engine;
using Kind = RecordingReportPage::Kind;

namespace {

// One line of the report's body as it was recorded. The three lists run in parallel, one entry per
// printed column, so texts[i] starts at xs[i] and had widths[i] to fit in.
struct PrintedRow {
  int page = 0;
  double baseline = 0;
  QStringList texts;
  std::vector<double> xs;
  std::vector<double> widths;
};

// The body rows of a recording: its plain texts grouped by page and baseline.
std::vector<PrintedRow> bodyRows(const RecordingReportPage& g) {
  // Grouping rests on the order of the marks: a text joins the last row as long as its page and
  // baseline match, and otherwise opens a new row. Texts at 60, 60, 80 give two rows, the first
  // with two columns. The column order inside a row is therefore the drawing order.
  std::vector<PrintedRow> rows;
  for (const auto& mark : g.marks) {
    // Headings and totals are recorded bold and the record values are not, so weight alone
    // separates the body from the rest. A body text drawn bold would vanish from the checks that
    // use these rows.
    if (mark.kind != Kind::Text || mark.bold) continue;
    if (rows.empty() || rows.back().page != mark.page || rows.back().baseline != mark.rect.y())
      rows.push_back({mark.page, mark.rect.y(), {}, {}, {}});
    rows.back().texts << mark.text;
    rows.back().xs.push_back(mark.rect.x());
    rows.back().widths.push_back(mark.width);
  }
  return rows;
}

std::vector<RecordingReportPage::Mark> marksOn(const RecordingReportPage& g, int page, Kind kind) {
  // Marks keep their recording order here. Callers depend on it: the paging test takes the last
  // line of a page as its bottom rule, and the layout test compares the lines as a sequence.
  std::vector<RecordingReportPage::Mark> found;
  for (const auto& mark : g.marks)
    if (mark.page == page && mark.kind == kind) found.push_back(mark);
  return found;
}

class ReportPrint : public ReportFixture {
protected:
  // The texts of each row of a statement, in its column order.
  std::multiset<QStringList> rowsOf(const QString& sql) {
    // A multiset ignores the order of the rows but still counts duplicates, so two tracks with the
    // same name, album and composer must be printed twice to match.
    std::multiset<QStringList> rows;
    const RecordSetPtr set = db->mDatabase->SQLSelect(sql);
    // This method returns a value, so gtest's ASSERT macros cannot be used in it. The failure is
    // recorded here with the engine's message, and the next line leaves with an empty result
    // before the null set is read.
    EXPECT_TRUE(set) << sql.toStdString() << db->mDatabase->ErrorMessage().toStdString();
    if (!set) return rows;
    for (; !set->IsEOF(); set->MoveNext()) {
      QStringList row;
      // Fields of a record set are numbered from 1, whereas the texts in the resulting list count
      // from 0.
      for (int c = 1; c <= set->FieldCount(); ++c) row << set->IdxField(c).StringValue();
      rows.insert(row);
    }
    return rows;
  }
  static QString idList(const std::vector<qint64>& ids) {
    QStringList texts;
    for (qint64 id : ids) texts << QString::number(id);
    return texts.join(u',');
  }
  // Counterpart of rowsOf: the printed rows in the same shape, so that a recording can be compared
  // directly with a statement's result, whatever the order of either.
  static std::multiset<QStringList> printedSet(const RecordingReportPage& g) {
    std::multiset<QStringList> rows;
    for (const PrintedRow& row : bodyRows(g)) rows.insert(row.texts);
    return rows;
  }
  // The report's statements among those sent.
  QStringList reportStatements() const {
    // A report statement is recognised by two marks, the key selected as rowid with a column after
    // it and an id filter. Both are matched on the text, so a change in the wording of the
    // generated statement would make the counts in these tests drop to zero.
    return db->statements.filter(q(" as rowid,")).filter(q(" in ("), Qt::CaseInsensitive);
  }
  QStringList alerts() const { return printtest::dialogs().shownTexts(); }

  // Name, album title and composer of track t.
  std::unique_ptr<WindowParamAutomaticReport> trackReport(CCQRXList& tracks) {
    // The list must have been opened with kTrackJoin, because the album column resolves against
    // the model but its table reaches the statement through the list's join.
    auto w = window(tracks.mTableName, &tracks);
    for (const char* key : {"Name", "[album]Title", "Composer"}) w->AppendColumn(q(key));
    return w;
  }
  // Written for a start table with the alias t; a list opened on plain "track" needs its own join
  // text, as the AJoinWithoutAlias case shows.
  static constexpr char kTrackJoin[] = "LEFT JOIN album ON t.AlbumId=album.AlbumId";
};

// ------------------------------------------------------------- statement

struct QueryCase {
  const char* name;
  const char* startTable;
  QStringList keys;
  const char* join;
  std::vector<qint64> ids;
  const char* expected;  // compared without regard to case (PostgreSQL folds names)
  bool runs = true;      // the Part's own example names a table it does not join
};

class ReportQueryText : public ReportPrint {};

// Takes each case through the same steps as a print: resolve the keys to SQL columns, look up the
// key of the start table, build the statement, then run it. The exact text is compared as well as
// its fate on the engine, since a wrong qualifier can still run when there is no ambiguity.
TEST_P(ReportQueryText, EachFormRunsOnTheEngine) {
  const QueryCase cases[] = {
      {"ThePartsForm",
       "album",
       {q("[album]Title"), q("[artist]Name")},
       "",
       {3, 7, 12},
       "select AlbumId as rowid,album.Title,artist.Name from album where AlbumId in (3,7,12)",
       false},
      {"TheAliasTakesTheStartTablesKeys",
       "playlist tPL",
       {q("[playlist]Name")},
       "",
       {1, 2},
       "select PlaylistId as rowid,tPL.Name from playlist tPL where PlaylistId in (1,2)"},
      {"AJoinQualifiesTheKey",
       "track t",
       {q("[track]Name"), q("[album]Title"), q("[album]AlbumId")},
       kTrackJoin,
       {1, 2},
       "select t.TrackId as rowid,t.Name,album.Title,album.AlbumId from track t LEFT JOIN album ON "
       "t.AlbumId=album.AlbumId where t.TrackId in (1,2)"},
      {"AJoinWithoutAlias",
       "track",
       {q("Name")},
       "LEFT JOIN album ON track.AlbumId=album.AlbumId",
       {4},
       "select track.TrackId as rowid,track.Name from track LEFT JOIN album ON track.AlbumId=album.AlbumId where "
       "track.TrackId in (4)"},
      {"NamesWithBlanksAndSemicolons",
       "\"Liner Notes; 2nd\" n",
       {q("[Liner Notes; 2nd]note text"), q("[track]Name")},
       "LEFT JOIN track ON n.trackid=track.TrackId",
       {5},
       "select n.noteid as rowid,n.\"note text\",track.Name from \"Liner Notes; 2nd\" n LEFT JOIN track ON "
       "n.trackid=track.TrackId where n.noteid in (5)"},
      {"NamesWithQuotes",
       "\"Bob's \"\"Best\"\" Cuts\"",
       {q("[Bob's \"Best\" Cuts]the \"name\""), q("length; s")},
       "",
       {1},
       "select cutid as rowid,\"Bob's \"\"Best\"\" Cuts\".\"the \"\"name\"\"\",\"Bob's \"\"Best\"\" "
       "Cuts\".\"length; s\" from \"Bob's \"\"Best\"\" Cuts\" where cutid in (1)"},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString startTable = q(c.startTable);
    // The start table may carry an alias, so its first word is taken for the lookup in the model:
    // "playlist tPL" is looked up as playlist. The quoted names with blanks and semicolons in the
    // cases must survive this step as one word.
    const QString real = ListNaming::modelName(ListNaming::word(startTable, 1));
    const qrxprint::ReportColumns columns = qrxprint::resolveReportColumns(*db, startTable, c.keys);
    ASSERT_TRUE(columns.ok()) << columns.refusedKey.toStdString();
    const RecordNames names = db->RecordNamesOf(real);
    ASSERT_TRUE(names.namesRows());
    const QString text = qrxprint::reportQueryText(startTable, names, columns.sql, q(c.join), c.ids);
    EXPECT_EQ(text.toLower(), q(c.expected).toLower());
    // Success is compared with the flag rather than required. The first case selects artist.Name
    // from album alone, which the engine must reject, while the remaining ones must give a record
    // set.
    EXPECT_EQ(db->mDatabase->SQLSelect(text) != nullptr, c.runs) << db->mDatabase->ErrorMessage().toStdString();
  }
}

// The sound key comes first and the bad one second, which shows that a refusal names the key at
// fault and leaves no SQL behind for the columns already resolved. A key has to match a field of
// the model as a whole, so extra SQL after a real name makes it unknown.
TEST_P(ReportQueryText, KeysTheModelLacksOrTheUserMayNotReadAreRefused) {
  const QStringList good{q("[track]Name")};
  for (const char* bad : {"[nosuch]Name", "[track]nosuch", "[track]Name; drop table track", "nosuch", "[]"}) {
    SCOPED_TRACE(bad);
    const auto columns = qrxprint::resolveReportColumns(*db, q("track t"), good + QStringList{q(bad)});
    EXPECT_FALSE(columns.ok());
    EXPECT_EQ(columns.refusedKey, q(bad));
    EXPECT_TRUE(columns.sql.isEmpty());
  }
  // No columns at all is a valid report, not a refusal: it resolves to an empty list. The paging
  // test prints such a report.
  EXPECT_TRUE(qrxprint::resolveReportColumns(*db, q("track t"), {}).ok());
}

// --------------------------------------------------------------- layout

TEST_P(ReportPrint, EveryPageCarriesTheBandTheColumnLinesAndTheRule) {
  CCQRXList& tracks = listOf(q("track t"), QString(), q(kTrackJoin));
  const std::vector<qint64> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  select(tracks, ids);
  auto w = trackReport(tracks);
  // Far wider than its 200-unit column. The recording must hold the uncut text together with the
  // column's width, which shows that fitting the text is left to the page it is drawn on.
  const QString longTitle(300, u'W');
  w->ListReport()->setCell(WindowParamAutomaticReport::kHeaderRow, 2, longTitle);
  // The heading band ends at 40 and the bottom rule lies at 200 - 20 = 180. Baselines run from 60
  // in steps of 20, so (200 - 60) / 20 = 7 rows fit. Three columns share the width of 600, which
  // gives 200 apiece. Ten rows thus need two pages.
  RecordingReportPage g(600, 200);  // R = 7, C = 200
  w->DoPrint(g);
  ASSERT_EQ(g.pageCount(), 2);
  const QStringList titles{w->ListReport()->Cell(0, 1), longTitle, w->ListReport()->Cell(0, 3)};
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    const auto fills = marksOn(g, page, Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, QRectF(0, 20, 600, 20));
    EXPECT_EQ(fills[0].colour, QColor(0xF6, 0xF6, 0xF6));
    const auto frames = marksOn(g, page, Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, QRectF(0, 20, 600, 20));
    QStringList printedTitles;
    for (const auto& mark : marksOn(g, page, Kind::Text)) {
      if (!mark.bold) continue;
      printedTitles << mark.text;
      EXPECT_EQ(mark.rect.y(), 35);
      // The title has already been added to the list, hence the - 1: the third title is expected
      // at 5 + 200 * 2 = 405.
      EXPECT_EQ(mark.rect.x(), 5 + 200 * double(printedTitles.size() - 1));
      EXPECT_EQ(mark.width, 200);
    }
    EXPECT_EQ(printedTitles, titles);
    std::vector<QRectF> lines;
    for (const auto& mark : marksOn(g, page, Kind::Line)) lines.push_back(mark.rect);
    // The order matters in this comparison: the left edge of the three columns first, then the
    // right border at 599, the last unit inside the page, and the horizontal rule at the end.
    EXPECT_EQ(lines, (std::vector<QRectF>{
                         QRectF(QPointF(0, 20), QPointF(0, 180)), QRectF(QPointF(200, 20), QPointF(200, 180)),
                         QRectF(QPointF(400, 20), QPointF(400, 180)), QRectF(QPointF(599, 20), QPointF(599, 180)),
                         QRectF(QPointF(0, 180), QPointF(599, 180))}));
  }
  const auto rows = bodyRows(g);
  ASSERT_EQ(rows.size(), 10u);
  // The eighth row (j = 7) is the first of the second page and starts again at baseline 60. Body
  // texts are set in by 3 on both sides of a column, which leaves 200 - 6 = 194 for the text.
  for (size_t j = 0; j < rows.size(); ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(rows[j].page, j < 7 ? 0 : 1);
    EXPECT_EQ(rows[j].baseline, 60 + 20 * double(j % 7));
    EXPECT_EQ(rows[j].xs, (std::vector<double>{3, 203, 403}));
    EXPECT_EQ(rows[j].widths, (std::vector<double>{194, 194, 194}));
  }
  // The selected records only, values as the database gives them as text.
  EXPECT_EQ(printedSet(g), rowsOf(q("select t.Name,album.Title,t.Composer from track t ") + q(kTrackJoin) +
                                  q(" where t.TrackId in (") + idList(ids) + q(")")));
  EXPECT_TRUE(alerts().isEmpty());
}

// One page size and row count with the pagination they must lead to. The baselines of the last
// page show how far it is filled, and stay empty when there are no columns to draw texts in.
struct PagingCase {
  const char* name;
  double height;
  int rows;  // selected
  bool columns;
  int pages;
  std::vector<double> baselinesOfLastPage;
};

class ReportPaging : public ReportPrint {};

// A page takes (height - 60) / 20 rows, rounded down, but at least one. Height 200 gives 7, so 15
// rows need three pages. Heights 70 and 79 would give none, and the minimum of one keeps the print
// moving forward instead of producing pages without end.
TEST_P(ReportPaging, RowsFillPagesAndTheLastPageEndsTheReport) {
  const PagingCase cases[] = {
      {"AFullPage", 200, 7, true, 1, {60, 80, 100, 120, 140, 160, 180}},  // no trailing empty page
      {"TwoFullPages", 200, 14, true, 2, {60, 80, 100, 120, 140, 160, 180}},
      {"OneRowMore", 200, 15, true, 3, {60}},
      {"ATinyPageTakesOneRow", 70, 3, true, 3, {60}},
      {"APageJustTooShort", 79, 2, true, 2, {60}},
      {"NoColumns", 200, 10, false, 2, {}},
  };
  CCQRXList& tracks = listOf(q("track t"));
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<qint64> ids;
    // The ids have gaps between them (3, 6, 9 and so on), so a selection is not simply the first
    // rows of the table. The longest case reaches 45, well inside the 3,000 tracks.
    for (int i = 1; i <= c.rows; ++i) ids.push_back(i * 3);
    select(tracks, ids);
    auto w = window(q("track t"), &tracks);
    if (c.columns) w->AppendColumn(q("Name"));
    RecordingReportPage g(400, c.height);
    w->DoPrint(g);
    // Stops the test on a mismatch, because the checks below go through the expected pages one by
    // one and would only repeat the same failure.
    ASSERT_EQ(g.pageCount(), c.pages);
    std::vector<double> last;
    for (const PrintedRow& row : bodyRows(g))
      if (row.page == c.pages - 1) last.push_back(row.baseline);
    EXPECT_EQ(last, c.baselinesOfLastPage);
    for (int page = 0; page < c.pages; ++page) {
      const auto lines = marksOn(g, page, Kind::Line);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().rect, QRectF(QPointF(0, c.height - 20), QPointF(399, c.height - 20)));  // the rule
      EXPECT_EQ(lines.size(), c.columns ? 3u : 2u);  // column lines, right border, rule
      EXPECT_EQ(marksOn(g, page, Kind::Fill).size(), 1u);
    }
    // Without columns the ten selected rows still count for the paging, which gives two pages of
    // band, border and rule, but there are neither headings nor values to write.
    if (!c.columns) {
      EXPECT_TRUE(marksOn(g, 0, Kind::Text).empty());
    }
  }
}

// 2,500 selected ids have to be split into statements of 1000, 1000 and 500. With nothing selected
// the report covers the list's filter, which goes into one statement as a subselect, so no id list
// is sent whatever the size of the table.
TEST_P(ReportPrint, SelectedIdsGoInStatementsOfAThousandAndTheWholeFilterInOne) {
  CCQRXList& tracks = listOf(q("track t"));
  ASSERT_EQ(tracks.GetWorkingNumberOfRows(), 3000);
  std::vector<qint64> chosen;
  // Ids are chosen downwards so that the order of selection differs from ascending key order.
  for (qint64 id = 3000; id > 500; --id) chosen.push_back(id);  // 2,500 ids
  struct {
    const char* name;
    std::vector<qint64> selected;
    int statements;
    qint64 rows;
  } cases[] = {{"Selected", chosen, 3, 2500}, {"WholeFilter", {}, 1, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select(tracks, c.selected);
    auto w = window(q("track t"), &tracks);
    w->AppendColumn(q("Name"));
    w->AppendColumn(q("TrackId"));
    // Opening the window and adding columns may have sent statements of their own. Clearing just
    // before the print leaves those of the print alone.
    db->statements.clear();
    RecordingReportPage g(300, 10060);  // 500 rows a page
    w->DoPrint(g);
    // Integer division rounded up: 2,500 rows give 2999 / 500 = 5 pages, and 3,000 rows give 3499
    // / 500 = 6.
    EXPECT_EQ(g.pageCount(), int((c.rows + 499) / 500));
    const QStringList statements = reportStatements();
    ASSERT_EQ(statements.size(), c.statements);
    std::set<qint64> sent;
    const QString sort = tracks.SQLBuildSortClause(false);
    // Any text ends with an empty string, so without this guard the order check in the loop would
    // pass on statements that carry no sort at all.
    ASSERT_FALSE(sort.isEmpty());
    for (const QString& sql : statements) {
      // Every statement keeps the list's order.
      ASSERT_TRUE(sql.endsWith(sort)) << sql.toStdString();
      // Cuts the filter out of the statement: drop the sort clause from the end, take what follows
      // the first " in (", and drop the closing parenthesis. What remains is either the
      // comma-separated ids or the subselect of the whole filter.
      const QString ids =
          sql.chopped(sort.size()).section(q(" in ("), 1, 1, QString::SectionCaseInsensitiveSeps).chopped(1);
      if (c.selected.empty()) {
        EXPECT_TRUE(ids.startsWith(q("select "))) << sql.toStdString();
        continue;
      }
      // The number of ids is one more than the number of commas between them.
      EXPECT_LE(ids.count(u',') + 1, qrxprint::kReportIdsPerStatement);
      for (const QString& id : ids.split(u',')) sent.insert(id.toLongLong());
    }
    std::set<qint64> printed;
    for (const PrintedRow& row : bodyRows(g)) printed.insert(row.texts.value(1).toLongLong());
    // Printed ids are gathered in a set, so a row printed twice would leave the set smaller than
    // the expected count.
    EXPECT_EQ(qint64(printed.size()), c.rows);
    if (!c.selected.empty()) {
      // Together these two comparisons show that the splitting loses no id at the edge between two
      // statements, and that what was asked for is also what was printed.
      EXPECT_EQ(sent, std::set<qint64>(c.selected.begin(), c.selected.end()));
      EXPECT_EQ(printed, sent);
    }
  }
}

// Two risks of joins. Columns from different tables can share a name, so values have to be taken
// by position and not by name. And a join can return several rows per selected record, while the
// report has as many places as there are selected records.
TEST_P(ReportPrint, SameNamedColumnsKeepTheirSlotsAndAMultiplyingJoinStillPrintsN) {
  CCQRXList& tracks = listOf(q("track t"), QString(),
                             q(kTrackJoin) + q(" LEFT JOIN artist ON album.ArtistId=artist.ArtistId"));
  select(tracks, {11, 12});
  auto w = window(q("track t"), &tracks);
  for (const char* key : {"Name", "[artist]Name", "[album]Title"}) w->AppendColumn(q(key));
  RecordingReportPage g(600, 400);
  w->DoPrint(g);
  // Track name and artist name are both called Name in the result. Reading by name would print one
  // of them twice, which this comparison by position would reveal.
  EXPECT_EQ(printedSet(g), rowsOf(q("select t.Name,artist.Name,album.Title from track t ") + q(kTrackJoin) +
                                  q(" LEFT JOIN artist ON album.ArtistId=artist.ArtistId where t.TrackId in (11,12)")));

  // Two albums, many tracks each through the join: two rows printed.
  CCQRXList& albums = listOf(q("album a"), q("AlbumId"), q("LEFT JOIN track ON track.AlbumId=a.AlbumId"));
  select(albums, {1, 2});
  auto byAlbum = window(q("album a"), &albums);
  byAlbum->AppendColumn(q("Title"));
  byAlbum->AppendColumn(q("[track]Name"));
  // Makes sure that the join really multiplies the rows. If the two albums had just one track
  // each, the count of two below would prove nothing.
  ASSERT_GT(rowsOf(q("select TrackId from track where AlbumId in (1,2)")).size(), 2u);
  RecordingReportPage joined(600, 400);
  byAlbum->DoPrint(joined);
  EXPECT_EQ(bodyRows(joined).size(), 2u);
  EXPECT_TRUE(alerts().isEmpty());
}

// A failure still yields a page with the frame, so the user gets a sheet and one message. The
// cases differ in where they fail: an artist column is known to the model and fails on the engine
// for lack of a join, whereas the other keys are refused before a statement is sent.
TEST_P(ReportPrint, FailuresPrintTheFramePageAfterOneAlert) {
  CCQRXList& tracks = listOf(q("track t"));
  select(tracks, {1, 2});
  struct {
    const char* key;
    const char* alert;
    bool sent;  // the statement reached the database
  } cases[] = {
      {"[artist]Name", "Database Error: ", true},  // a table the statement does not bring in
      {"[nosuch]Name", "This report column cannot be printed: [nosuch]Name", false},
      {"[track]Name) or (1=1", "This report column cannot be printed: [track]Name) or (1=1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Alerts collect in shared state across the cases, so they have to be emptied here for the
    // count of exactly one to refer to this case.
    printtest::dialogs().messages.clear();
    db->statements.clear();
    auto w = window(q("track t"), &tracks);
    w->AppendColumn(q(c.key));
    RecordingReportPage g(400, 200);
    w->DoPrint(g);
    EXPECT_EQ(g.pageCount(), 1);
    EXPECT_TRUE(bodyRows(g).empty());
    EXPECT_EQ(marksOn(g, 0, Kind::Fill).size(), 1u);
    // One column gives a left line, a right border and the bottom rule, the same frame as on a
    // page with rows.
    EXPECT_EQ(marksOn(g, 0, Kind::Line).size(), 3u);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().at(0).startsWith(q(c.alert))) << alerts().at(0).toStdString();
    EXPECT_EQ(reportStatements().size(), c.sent ? 1 : 0);
  }

  // A field the user may not read is refused the same way.
  qrxtest::Administration content;
  content.groups = {{q("clerks")}};
  qrxtest::FixtureUser ann;
  ann.name = q("ann");
  ann.groups = {q("clerks")};
  content.users = {ann};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  // The stored column name is read from the model, since the engines differ in how they fold the
  // case of a name and the rights entry has to match it.
  const QString composer = db->GetField(q("track"), q("Composer"))->ColumnName;
  // The entry for the whole table comes first, then one for Composer that differs in its last
  // three flags. It is the entry for the single column that makes the report refuse the field.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("track"), q("*"), true, true, true, true, true},
                                              {q("track"), composer, true, true, false, false, false}};
  printtest::dialogs().messages.clear();
  db->statements.clear();
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Name"));
  w->AppendColumn(q("Composer"));
  RecordingReportPage g(400, 200);
  w->DoPrint(g);
  // The readable Name column is not printed either: one refused column stops the report's query as
  // a whole, leaving just the frame.
  EXPECT_TRUE(bodyRows(g).empty());
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().at(0).contains(q("[track]Composer"), Qt::CaseInsensitive));
  EXPECT_TRUE(reportStatements().isEmpty());
}

TEST_P(ReportPrint, AnEmptyListPrintsOneFramePageWithoutAQuery) {
  CCQRXList& notes = listOf(q("\"Liner Notes; 2nd\" n"));
  ASSERT_EQ(notes.GetWorkingNumberOfRows(), 0);
  auto w = window(q("\"Liner Notes; 2nd\" n"), &notes);
  w->AppendColumn(q("note text"));
  db->statements.clear();
  RecordingReportPage g(400, 200);
  w->DoPrint(g);
  EXPECT_EQ(g.pageCount(), 1);
  EXPECT_TRUE(bodyRows(g).empty());
  EXPECT_EQ(marksOn(g, 0, Kind::Line).size(), 3u);
  // Compares against the complete list of statements, not merely the report's own. An empty list
  // must not cause a single query, which is why the record is cleared after the column has been
  // added.
  EXPECT_EQ(db->statements, QStringList());
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(ReportPrint, ARecordGoneSinceTheSelectionEndsThePrintEarly) {
  CCQRXList& tracks = listOf(q("track t"));
  // A record deleted by another user since it was selected.
  select(tracks, {21, 999999, 23});
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Name"));
  RecordingReportPage g(400, 200);
  w->DoPrint(g);
  // The row count is fixed by the selection, so it stays at 3 although the database returns two
  // records. The print has to end when the records run out instead of waiting for the third.
  EXPECT_EQ(w->NumberOfRowsToPrint(), 3);
  EXPECT_EQ(bodyRows(g).size(), 2u);  // nothing drawn for the missing record
  EXPECT_EQ(g.pageCount(), 1);
  EXPECT_TRUE(alerts().isEmpty());
}

// ---------------------------------------------------------- order and totals

TEST(ReportTotals, PlainDecimalsAddExactlyAndOtherNumbersAsFloatingOnes) {
  const struct {
    const char* name;
    std::vector<const char*> values;
    const char* total;
  } cases[] = {
      {"NoValue", {}, "0"},
      {"Integers", {"12", "-5", "+3", " 40 "}, "50"},
      {"PricesToTheCent", {"0.99", "0.99", "1.5", "0.02"}, "3.50"},
      {"Negative", {"-0.5", "0.25"}, "-0.25"},
      {"SmallerThanOne", {"0.001", "0.002"}, "0.003"},
      {"PointAloneSides", {"5.", ".5"}, "5.5"},
      {"NoNumberAddsNothing", {"", "Rock", "2024-01-05", "12abc", "1.2.3", "-", "."}, "0"},
      {"BeyondTheLongestInteger", {"9223372036854775807", "9223372036854775807"}, "18446744073709551614"},
      {"FloatingText", {"1.5", "1e3"}, "1001.5"},
      {"TooManyDecimalsForTheExactSum", {"0.1234567890123456789", "1"}, "1.1234567890123457"},
      {"NotFinite", {"inf", "nan", "2"}, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sum for each case, since both the scale and a change to floating point would otherwise
    // carry over from the case before.
    qrxprint::ColumnSum sum;
    for (const char* value : c.values) sum.add(q(value));
    EXPECT_EQ(sum.text(), q(c.total));
  }
}

// The list's ids in its order, and a selection of some of them as the list
// holds one: each id beside its place in the list.
std::vector<qint64> selectPlaces(CCQRXList& list, const std::vector<qint64>& listed,
                                 const std::vector<size_t>& places) {
  // Ids and places are two parallel vectors on the list, filled in step so that entry i of one
  // belongs to entry i of the other. Both have to be emptied first, or an earlier selection would
  // remain in front.
  list.mSelectedRowIDs->RemoveAllElements();
  list.mSelectedOffsets->RemoveAllElements();
  for (size_t place : places) {
    list.mSelectedRowIDs->AddElement(listed.at(place));
    list.mSelectedOffsets->AddElement(static_cast<qint64>(place));
  }
  // The list keeps the selection in the order in which it was made, but the report has to print in
  // list order. Sorting a copy of the places gives the ids in that expected order: places 4, 2, 0
  // return the ids at 0, 2, 4.
  std::vector<size_t> ordered = places;
  std::sort(ordered.begin(), ordered.end());
  std::vector<qint64> ids;
  for (size_t place : ordered) ids.push_back(listed.at(place));
  return ids;
}

// The column counts from 0 in printed order. A missing or non-numeric text becomes 0, so it shows
// up as a mismatch and not as a crash.
std::vector<qint64> printedIds(const RecordingReportPage& g, int column) {
  std::vector<qint64> ids;
  for (const PrintedRow& row : bodyRows(g)) ids.push_back(row.texts.value(column).toLongLong());
  return ids;
}

TEST_P(ReportPrint, RowsPrintInTheListsOrderAcrossStatements) {
  CCQRXList& tracks = listOf(q("track t"), QString(), q(kTrackJoin));
  // A sort through the join, then the key.
  tracks.mSortClause = q("album.Title desc,t.Name asc");
  // The new sort clause takes effect with this redraw. The ids read on the next line are the
  // reference for the whole test, so they must not be taken before it.
  tracks.RedrawListbox(true, false);
  const std::vector<qint64> listed = tracks.GetActualListOfRowID();
  ASSERT_EQ(listed.size(), 3000u);
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("[album]Title"));
  w->AppendColumn(q("TrackId"));

  // The whole filter.
  RecordingReportPage all(300, 60060);  // 3,000 rows a page
  w->DoPrint(all);
  // The vectors are compared element by element, so this checks the order as well as the content.
  EXPECT_EQ(printedIds(all, 1), listed);

  // 1,201 selected rows, chosen from the bottom up: two statements, and
  // still the list's order.
  std::vector<size_t> places;
  // The condition compares and then decrements, so the body sees 2400 down to 0 and the unsigned
  // counter ends correctly after zero. The even places among them number 1,201.
  for (size_t place = 2400 + 1; place-- > 0;)
    if (place % 2 == 0) places.push_back(place);
  const std::vector<qint64> expected = selectPlaces(tracks, listed, places);
  db->statements.clear();
  RecordingReportPage some(300, 60060);
  w->DoPrint(some);
  // 1,201 ids are split into 1000 and 201. The rows must still follow the list across that border,
  // so the ids have to be divided by their place in the list and not by the order of selection.
  EXPECT_EQ(reportStatements().size(), 2);
  EXPECT_EQ(printedIds(some, 1), expected);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(ReportPrint, ASumChosenInAFooterEndsTheReportUnderItsColumn) {
  CCQRXList& tracks = listOf(q("track t"));
  select(tracks, {3, 4, 5, 6, 7, 8, 9, 10, 11});
  auto w = window(q("track t"), &tracks);
  for (const char* key : {"Name", "UnitPrice", "Composer", "Milliseconds"}) w->AppendColumn(q(key));
  LRPiedProperties sum;
  sum.sum = true;
  // Grid columns count from 1 for the report's own columns, so 2, 3 and 4 are UnitPrice, Composer
  // and Milliseconds. Name has no sum, and its slot in the totals line must stay empty.
  for (qint64 column : {2, 3, 4})
    w->ListReport()->setCellTag(WindowParamAutomaticReport::kFooterRow, column, sum.toTag());
  const RecordSetPtr sums = db->mDatabase->SQLSelect(
      q("select sum(UnitPrice), sum(Milliseconds) from track where TrackId between 3 and 11"));
  ASSERT_TRUE(sums && !sums->IsEOF());
  // The price total is compared as a number with a small tolerance, since the engine's text for a
  // sum may carry a different number of decimals. Milliseconds are whole numbers and can be
  // compared as text.
  const double prices = sums->IdxField(1).DoubleValue();
  const QString milliseconds = sums->IdxField(2).StringValue();

  // 9 rows on pages of 7: the totals take the row place after the last one.
  RecordingReportPage g(800, 200);  // C = 200
  w->DoPrint(g);
  ASSERT_EQ(g.pageCount(), 2);
  std::vector<RecordingReportPage::Mark> totals;
  // Headings are bold too, but their baseline is 35. Anything bold below the heading band, which
  // ends at 40, belongs to the totals.
  for (const auto& mark : marksOn(g, 1, Kind::Text))
    if (mark.bold && mark.rect.y() > 40) totals.push_back(mark);
  ASSERT_EQ(totals.size(), 3u);
  const QString mark = q("\u2211 ");
  ASSERT_TRUE(totals[0].text.startsWith(mark));
  EXPECT_NEAR(totals[0].text.mid(mark.size()).toDouble(), prices, 1e-9) << totals[0].text.toStdString();
  // The second column starts at 200, plus the inset of 3. Two rows remain for the second page, at
  // 60 and 80, so the totals stand in the next row place at 100.
  EXPECT_EQ(totals[0].rect.topLeft(), QPointF(203, 100));  // under the prices, after rows at 60 and 80
  // A text column sums no name: nothing but its mark and 0.
  EXPECT_EQ(totals[1].text, mark + q("0"));
  EXPECT_EQ(totals[2].text, mark + milliseconds);
  EXPECT_EQ(totals[2].rect.x(), 603);
  // A rule across the page above the totals.
  const auto lines = marksOn(g, 1, Kind::Line);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const auto& l) { return l.rect == QRectF(QPointF(0, 80), QPointF(799, 80)); }),
            lines.end());

  // A full last page gives the totals a page of their own.
  select(tracks, {3, 4, 5, 6, 7, 8, 9});
  RecordingReportPage full(800, 200);
  w->DoPrint(full);
  ASSERT_EQ(full.pageCount(), 2);
  EXPECT_EQ(bodyRows(full).size(), 7u);
  int onSecond = 0;
  for (const auto& text : marksOn(full, 1, Kind::Text))
    if (text.bold && text.rect.y() == 60) ++onSecond;
  EXPECT_EQ(onSecond, 3);
  EXPECT_TRUE(alerts().isEmpty());
}

// ------------------------------------------------------------- amounts

// A ledger beside the music store, in a German desktop: a decimal column of
// prices, a currency column (PostgreSQL's money, whose own text follows the
// server's lc_monetary: "$1,234.50") and a whole number.
class ReportAmounts : public ReportPrint {
protected:
  void SetUp() override {
    ReportPrint::SetUp();
    // A fatal failure or a skip inside the base SetUp only leaves that function. Without this
    // check the lines below would go on and use a database that may not have been opened.
    if (HasFatalFailure() || IsSkipped()) return;
    const QString currency = GetParam() == Engine::PostgreSQL ? q("money") : q("CURRENCY");
    ASSERT_TRUE(db->mDatabase->SQLExecute(q("CREATE TABLE ledger (entryid INTEGER PRIMARY KEY, price NUMERIC(10,2), "
                                            "cost %1, quantity INTEGER)")
                                              .arg(currency)))
        << db->mDatabase->ErrorMessage().toStdString();
    // The table was created behind the model's back. The model has to be read again before a list
    // or a report column can refer to the ledger.
    db->Refresh(true);
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  }
  // Takes whatever may follow the column list of an INSERT, so a test can pass either VALUES or a
  // whole SELECT. The assertion returns from this helper alone; the calling test runs on.
  void insert(const char* values) {
    ASSERT_TRUE(db->mDatabase->SQLExecute(q("INSERT INTO ledger (entryid, price, cost, quantity) ") + q(values)))
        << db->mDatabase->ErrorMessage().toStdString();
  }
  // A list of the ledger's price, cost and quantity, drawn.
  CCQRXList& ledgerList() {
    CCQRXList& ledger = listOf(q("ledger l"), q("entryid"));
    // Field list and column count describe the same thing and have to be changed together, before
    // the redraw that fills the cells.
    ledger.mColumnFields = q("l.price,l.cost,l.quantity");
    ledger.mColumnsCount = 3;
    ledger.RedrawListbox(true, false);
    return ledger;
  }
  // A report of price, cost and quantity over the list, each summed.
  std::unique_ptr<WindowParamAutomaticReport> ledgerReport(CCQRXList& ledger) {
    auto w = window(q("ledger l"), &ledger);
    LRPiedProperties sum;
    sum.sum = true;
    for (const char* key : {"price", "cost", "quantity"}) {
      w->AppendColumn(q(key));
      // The footer tag goes on the column that was just appended, which is the last one of the
      // grid. Tagging by position later would need the same numbering to be repeated.
      w->ListReport()->setCellTag(WindowParamAutomaticReport::kFooterRow, w->ListReport()->ColumnCount() - 1,
                                  sum.toTag());
    }
    return w;
  }
  static QStringList totalsOf(const RecordingReportPage& g) {
    QStringList totals;
    for (const auto& mark : g.marks)
      if (mark.kind == Kind::Text && mark.bold && mark.rect.y() > 40) totals << mark.text;
    return totals;
  }
};

// Each amount prints as the list shows it, in the user's locale; a whole
// number and a NULL print as they are; the totals are the amounts' exact
// sums, written the same way (money included, whatever its own text).
TEST_P(ReportAmounts, AmountsPrintAsTheListShowsThemAndTheirTotalsAddUp) {
  insert("VALUES (1, 1234.5, 1234.5, 1234), (2, 2.56, 0.05, 2), (3, -7, -1000000.25, -7), (4, NULL, NULL, NULL)");
  CCQRXList& ledger = ledgerList();
  const CommonListBox& cells = *ledger.inListbox();
  ASSERT_EQ(cells.RowCount(), 4);
  std::vector<QStringList> shown;
  // Cells are read from the list itself, so the report is compared with what the user sees,
  // including the order of the rows. The literal texts further down then make sure that the two do
  // not merely agree on a wrong format.
  for (qint64 row = 0; row < cells.RowCount(); ++row)
    shown.push_back({cells.Cell(row, 0), cells.Cell(row, 1), cells.Cell(row, 2)});
  auto w = ledgerReport(ledger);
  RecordingReportPage g(600, 400);
  w->DoPrint(g);
  std::vector<QStringList> printed;
  for (const PrintedRow& row : bodyRows(g)) printed.push_back(row.texts);
  EXPECT_EQ(printed, shown);
  const std::multiset<QStringList> expected{{q("1.234,50"), q("1.234,50"), q("1234")},
                                            {q("2,56"), q("0,05"), q("2")},
                                            {q("-7,00"), q("-1.000.000,25"), q("-7")},
                                            {QString(), QString(), QString()}};
  EXPECT_EQ(printedSet(g), expected);
  const QString sum = q("\u2211 ");
  // Worked out by hand: 1234.50 + 2.56 - 7 = 1230.06; 1234.50 + 0.05 - 1000000.25 = -998765.70;
  // 1234 + 2 - 7 = 1229. The NULL row adds nothing. Amounts get German separators and two
  // decimals, whereas the whole number has no grouping.
  EXPECT_EQ(totalsOf(g), (QStringList{sum + q("1.230,06"), sum + q("-998.765,70"), sum + q("1229")}));
  EXPECT_TRUE(alerts().isEmpty());
}

// A thousand amounts add to the cent: 0.10 a thousand times is 100,00, and
// 987654321.09 a thousand times is 987.654.321.090,00 where a floating sum
// ends at 987654321089.9915.
TEST_P(ReportAmounts, AThousandAmountsSumExactly) {
  insert("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "SELECT i, 0.10, 987654321.09, 1 FROM n");
  CCQRXList& ledger = ledgerList();
  ASSERT_EQ(ledger.GetWorkingNumberOfRows(), 1000);
  auto w = ledgerReport(ledger);
  // (20100 - 60) / 20 = 1002 places, so the thousand rows and their totals line stay on a single
  // page.
  RecordingReportPage g(600, 20100);  // 1,002 rows a page
  w->DoPrint(g);
  ASSERT_EQ(bodyRows(g).size(), 1000u);
  EXPECT_EQ(bodyRows(g).front().texts, (QStringList{q("0,10"), q("987.654.321,09"), q("1")}));
  const QString sum = q("\u2211 ");
  EXPECT_EQ(totalsOf(g), (QStringList{sum + q("100,00"), sum + q("987.654.321.090,00"), sum + q("1000")}));
  EXPECT_TRUE(alerts().isEmpty());
}

// ------------------------------------------------------------- into PDFs

class ReportPdf : public ReportPrint {
protected:
  void SetUp() override {
    ReportPrint::SetUp();
    ASSERT_TRUE(dir.isValid());
    // Stands in for the user's choices in the dialogs, for page setup as well as for printing.
    // With landscapeOnSetup set and no further print dialog counted, it changes the orientation
    // and nothing else; otherwise it directs the job to the next numbered PDF file.
    printtest::printing().configure = [this](QPrinter& printer) {
      if (landscapeOnSetup && printtest::printing().printDialogs == printsBefore) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return;
      }
      printer.setOutputFormat(QPrinter::PdfFormat);
      // The counter goes up before the name is built, so jobs is both the number of jobs so far
      // and the name of the latest file. lastPdf relies on this.
      printer.setOutputFileName(dir.filePath(QString::number(++jobs) + q(".pdf")));
    };
  }
  struct Pdf {
    int pages = 0;
    QSizeF pageSize;
    QString text;  // every page's
  };
  Pdf lastPdf() const {
    Pdf pdf;
    QPdfDocument document;
    // A file that is missing or not a complete PDF gives zero pages and no text, so a test fails
    // on its page count and needs no separate check for loading.
    if (document.load(dir.filePath(QString::number(jobs) + q(".pdf"))) != QPdfDocument::Error::None) return pdf;
    pdf.pages = document.pageCount();
    pdf.pageSize = document.pagePointSize(0);
    for (int p = 0; p < pdf.pages; ++p) pdf.text += document.getAllText(p).text() + u'\n';
    return pdf;
  }
  QStringList trackNames(const QString& ids) {
    // The names come back sorted by text, not in the order of the ids passed in, since rowsOf
    // collects its rows in a multiset.
    QStringList names;
    for (const QStringList& row : rowsOf(q("select Name from track where TrackId in (") + ids + q(")")))
      names << row[0];
    return names;
  }
  void print(WindowParamAutomaticReport& w) {
    // The answer has to be queued before the click, because the click runs the dialog and the
    // print to the end before it returns.
    printtest::printing().printAnswers.push_back(true);
    w.BtnPrint()->click();
  }

  QTemporaryDir dir;
  int jobs = 0;
  bool landscapeOnSetup = false;
  int printsBefore = 0;
};

TEST_P(ReportPdf, SelectedRowsThenTheWholeFilterThenAnotherSelection) {
  CCQRXList& tracks = listOf(q("track t"));
  select(tracks, {5, 6, 7});
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Name"));
  w->AppendColumn(q("[track]TrackId"));
  const QString title(200, u'W');
  w->ListReport()->setCell(WindowParamAutomaticReport::kHeaderRow, 1, title);
  print(*w);
  Pdf pdf = lastPdf();
  ASSERT_EQ(pdf.pages, 1);
  for (const QString& name : trackNames(q("5,6,7"))) EXPECT_TRUE(pdf.text.contains(name)) << name.toStdString();
  EXPECT_TRUE(pdf.text.contains(u'\u2026'));  // the title is cut with an ellipsis
  EXPECT_FALSE(pdf.text.contains(title));

  // Another selection, printed by the next Print.
  select(tracks, {9});
  print(*w);
  pdf = lastPdf();
  EXPECT_TRUE(pdf.text.contains(trackNames(q("9")).value(0)));
  // A track name that happens to be part of track 9's name would be found on the page for good
  // reason, so such a name is left out of the check.
  for (const QString& name : trackNames(q("5,6,7")))
    if (!trackNames(q("9")).value(0).contains(name)) {
      EXPECT_FALSE(pdf.text.contains(name));
    }

  // The whole filter of a smaller table.
  for (int i = 1; i <= 4; ++i)
    ASSERT_TRUE(db->mDatabase->SQLExecute(
        q("insert into \"Liner Notes; 2nd\" (noteid, \"note text\", trackid) values (%1, 'note %1 it''s', %1)")
            .arg(i)));
  // Opened after the inserts so that the list counts the four new notes. With nothing selected in
  // it, the report covers them all.
  CCQRXList& notes = listOf(q("\"Liner Notes; 2nd\" n"));
  auto all = window(q("\"Liner Notes; 2nd\" n"), &notes);
  all->AppendColumn(q("note text"));
  print(*all);
  pdf = lastPdf();
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(pdf.text.contains(q("note %1 it's").arg(i)));
  EXPECT_EQ(printtest::printing().printDialogs, 3);
  EXPECT_TRUE(alerts().isEmpty());
}

// A long print runs with the progress window, pages done of pages, and
// stops after the page it is on, at Stop or at a quit: the chosen name
// then holds a whole PDF of the pages done. While it prints, the chosen
// name holds nothing: the file grows beside it, and nothing is left
// there afterwards.
TEST_P(ReportPdf, ALongPrintShowsItsPagesAndAStopOrAQuitLeavesAWholeFileOfThem) {
  CCQRXList& tracks = listOf(q("track t"));
  ASSERT_EQ(tracks.GetWorkingNumberOfRows(), 3000);
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Name"));
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "Stop");
    // The file name the coming job will get. The counter is raised during the print, hence the + 1
    // while it is still one behind.
    const QString chosen = dir.filePath(QString::number(jobs + 1) + q(".pdf"));
    // What the timer observed in the middle of the print. The defaults are the opposite of what is
    // expected, so if the observation never takes place the checks fail instead of passing by
    // accident.
    struct Seen {
      QString message;
      qint64 pagesDone = -1;
      bool chosenThere = true;
      QStringList beside;
      bool printing = false;
      bool mayQuit = true;
    } seen;
    // Once three pages are done: Stop pressed, or the quit asked.
    QTimer presser;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    // The print call blocks this test, so the observation runs from a timer while the print
    // processes events. It looks for a visible progress window with at least three pages done,
    // records the state, asks for the stop, and then ends itself so that it acts once per print.
    QObject::connect(&presser, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* thermo = qobject_cast<Thermo*>(top);
        if (thermo == nullptr || !thermo->isVisible() || thermo->longValue() < 3) continue;
        seen.message = thermo->Message()->text();
        seen.pagesDone = qint64(thermo->longValue());
        seen.chosenThere = QFile::exists(chosen);
        seen.beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(q(".part"));
        seen.printing = w->isPrinting();
        if (quit)
          seen.mayQuit = w->MayQuit();
        else
          thermo->BtnStop()->click();
        presser.stop();
        return;
      }
      // If the progress window does not appear within a minute, the timer gives up and the print
      // runs to its end. pagesDone is then still -1 and the assertion below reports it.
      if (deadline.hasExpired()) presser.stop();
    });
    presser.start(0);
    print(*w);
    presser.stop();
    ASSERT_GE(seen.pagesDone, 3) << "the progress window never showed three pages done";
    EXPECT_TRUE(QRegularExpression(q("^Printing page \\d+ of \\d+\u2026$")).match(seen.message).hasMatch())
        << seen.message.toStdString();
    EXPECT_FALSE(seen.chosenThere);
    EXPECT_EQ(seen.beside.size(), 1);
    EXPECT_TRUE(seen.printing);
    if (quit) {
      EXPECT_FALSE(seen.mayQuit);  // the quit waits for the print to stop
    }
    EXPECT_FALSE(w->isPrinting());
    const Pdf pdf = lastPdf();
    // The file holds exactly the pages that were counted as done when the stop was asked, so no
    // further page may be added and no finished one lost.
    EXPECT_EQ(pdf.pages, seen.pagesDone);
    EXPECT_TRUE(pdf.text.contains(trackNames(q("1")).value(0)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(q(".part")).isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ReportPdf, PageSetupGivesTheFormatAndANewWindowStartsFromTheDefault) {
  CCQRXList& tracks = listOf(q("track t"));
  select(tracks, {1});
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Name"));
  // A cancelled page setup must leave no trace in the window, which is checked before the accepted
  // one.
  printtest::printing().pageSetupAnswers = {false};
  w->BtnPageSetup()->click();
  EXPECT_TRUE(w->mPrinterSettings.isEmpty());  // cancelled
  landscapeOnSetup = true;
  // Remembering the present number of print dialogs makes the hook take its landscape branch for
  // the page setup that follows, and not choose an output file.
  printsBefore = printtest::printing().printDialogs;
  printtest::printing().pageSetupAnswers = {true};
  w->BtnPageSetup()->click();
  EXPECT_FALSE(w->mPrinterSettings.isEmpty());
  landscapeOnSetup = false;
  print(*w);
  Pdf pdf = lastPdf();
  ASSERT_EQ(pdf.pages, 1);
  // Width greater than height shows that the orientation from the page setup reached the print job
  // itself.
  EXPECT_GT(pdf.pageSize.width(), pdf.pageSize.height());
  // Printing leaves the window's setup as the page setup made it.
  EXPECT_TRUE(w->mPageSetup->outputFileName().isEmpty());

  auto fresh = window(q("track t"), &tracks);
  fresh->AppendColumn(q("Name"));
  EXPECT_TRUE(fresh->mPrinterSettings.isEmpty());
  print(*fresh);
  pdf = lastPdf();
  EXPECT_LT(pdf.pageSize.width(), pdf.pageSize.height());
}

// Three ways for a print to end without the records: an engine error gives the frame page and one
// alert, a cancelled dialog starts no job, and a window whose list is gone does not even open the
// dialog.
TEST_P(ReportPdf, FailuresAndCancelsAndAClosedList) {
  CCQRXList& tracks = listOf(q("track t"));
  select(tracks, {1, 2});
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("[artist]Name"));
  print(*w);
  Pdf pdf = lastPdf();
  EXPECT_EQ(pdf.pages, 1);  // the frame page
  // The heading is printed although the query failed, so the page still shows which report it was
  // meant to be.
  EXPECT_TRUE(pdf.text.contains(q("[artist]Name")));
  ASSERT_EQ(alerts().size(), 1);
  // The engine's code as the engine writes it: PostgreSQL's undefined table.
  EXPECT_TRUE(alerts().at(0).startsWith(GetParam() == Engine::PostgreSQL ? q("Database Error: 42P01\n")
                                                                         : q("Database Error: 1\n")))
      << alerts().at(0).toStdString();

  // A cancelled dialog prints nothing.
  const int printed = jobs;
  printtest::printing().printAnswers.push_back(false);
  w->BtnPrint()->click();
  EXPECT_EQ(jobs, printed);

  // Once the list has gone, Print does nothing.
  const int dialogs = printtest::printing().printDialogs;
  delete list;
  // The pointer belongs to the fixture, so it is cleared to keep later code from using the deleted
  // list. The local reference to the list is invalid from here on and must not be used any more.
  list = nullptr;
  print(*w);
  // An accepting answer was queued, so the unchanged count shows that Print stopped before the
  // dialog and not at a refusal.
  EXPECT_EQ(printtest::printing().printDialogs, dialogs);
  EXPECT_EQ(jobs, printed);
}

// A PDF page's text less the blanks and line ends its extraction puts
// between glyphs as it sees fit, with the place of each character kept.
struct PlainText {
  QString text;
  std::vector<int> at;  // index in the page's text of each character kept
};
// Drops the white space and records where each remaining character stood. For "a b" the text is
// "ab" and the places are 0 and 2, which lets a match in the reduced text be traced back to the
// page.
PlainText plainText(const QString& text) {
  PlainText plain;
  for (int i = 0; i < text.size(); ++i)
    if (!text.at(i).isSpace()) {
      plain.text += text.at(i);
      plain.at.push_back(i);
    }
  return plain;
}
QString withoutBlanks(const QString& text) { return plainText(text).text; }

// The left edge, in points, of a text on the first page of a PDF; -1 when
// it is not there.
double leftOf(const QString& path, const QString& text) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None) return -1;
  const PlainText page = plainText(document.getAllText(0).text());
  const QString wanted = withoutBlanks(text);
  const qsizetype found = page.text.indexOf(wanted);
  // The empty text needs its own test, since it would be found at position 0 and the index of its
  // last character would then lie before the start.
  if (found < 0 || wanted.isEmpty()) return -1;
  const int first = page.at[size_t(found)];
  const int last = page.at[size_t(found + wanted.size() - 1)];
  // The selection is made in the page's own text, so its length covers the blanks in between. On a
  // page "1 2 3" the text "23" is found at 1, which maps to the places 2 to 4 and a length of 3.
  return document.getSelectionAtIndex(0, first, last - first + 1).boundingRectangle().left();
}

TEST_P(ReportPdf, ASumMovedByDragIsTotalledUnderItsColumnAndRowsFollowTheListsSort) {
  CCQRXList& tracks = listOf(q("track t"));
  tracks.mSortClause = q("t.Milliseconds desc");
  tracks.RedrawListbox(true, false);
  select(tracks, {21, 22, 23, 24, 25, 26});
  auto w = window(q("track t"), &tracks);
  w->AppendColumn(q("Milliseconds"));
  w->AppendColumn(q("Name"));
  LRPiedProperties sum;
  sum.sum = true;
  CommonListBox& grid = *w->ListReport();
  grid.setCellTag(WindowParamAutomaticReport::kFooterRow, 1, sum.toTag());
  // The drag works on the positions of the headings on screen, so the window has to be shown
  // before the edges can be used.
  w->show();
  ASSERT_TRUE(grid.isOpen());
  // The Milliseconds heading dragged onto the Name column's right edge: the
  // two change places, and the sum goes with its column.
  ASSERT_EQ(runColumnDrag(grid, 1, {edgeInHeader(grid, 2)}), 1);
  ASSERT_EQ(grid.Heading(2), q("[track]Milliseconds"));
  print(*w);
  const Pdf pdf = lastPdf();
  ASSERT_EQ(pdf.pages, 1);

  const RecordSetPtr rows = db->mDatabase->SQLSelect(
      q("select Name, Milliseconds from track where TrackId between 21 and 26 order by Milliseconds desc, TrackId"));
  ASSERT_TRUE(rows);
  const QString text = withoutBlanks(pdf.text);
  qint64 total = 0;
  QString firstValue;
  qsizetype from = 0;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    // After the drag, Name is printed before Milliseconds, so name and value follow each other
    // directly once the blanks are gone. This also checks that values and headings changed places
    // together.
    const QString row = withoutBlanks(rows->IdxField(1).StringValue() + rows->IdxField(2).StringValue());
    const qsizetype at = text.indexOf(row, from);
    EXPECT_GE(at, from) << row.toStdString() << " out of the list's order";
    // A row that is not found gives -1. Keeping the larger value stops one such failure from
    // moving the search back to the start.
    from = std::max(from, at);
    total += rows->IdxField(2).IntegerValue();
    if (firstValue.isEmpty()) firstValue = rows->IdxField(2).StringValue();
  }
  const QString totalText = q("\u2211 ") + QString::number(total);
  ASSERT_TRUE(text.contains(withoutBlanks(totalText))) << pdf.text.toStdString();
  EXPECT_GT(text.indexOf(withoutBlanks(totalText)), from);  // after the rows
  // Under the column's values, in the second column's slot.
  const QString path = dir.filePath(QString::number(jobs) + q(".pdf"));
  const double totalLeft = leftOf(path, totalText);
  const double valueLeft = leftOf(path, firstValue);
  // A text that is not found has the left edge -1. If both were missing the two edges would agree,
  // so the first is checked before the comparison.
  ASSERT_GE(totalLeft, 0);
  EXPECT_NEAR(totalLeft, valueLeft, 1.0);
  // Being more than 100 points to the right of the first heading rules out that the total stayed
  // in the slot where its column stood before the drag.
  EXPECT_GT(totalLeft, leftOf(path, grid.Cell(WindowParamAutomaticReport::kHeaderRow, 1)) + 100);
  EXPECT_TRUE(alerts().isEmpty());
}

// Parameters are not inherited from the base fixture's suite, so each derived class needs its own
// line here. A new fixture class with TEST_P tests that is not added would not run on the engines.
// The plain ReportTotals test needs none.
INSTANTIATE_TEST_SUITE_P(Engines, ReportQueryText, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportPrint, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportPaging, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportAmounts, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ReportPdf, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
