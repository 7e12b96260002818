// .sort files through the sort dialog's Save and Open buttons, the file
// dialogs scripted: the bytes written and their default name, reopening and
// saving again, opening appends, LF, CR and CR LF, the count of line 2
// (beyond the cap), files that are no saved sort, an unknown table, files of
// aliased lists and of lists of another database, bytes that are no text,
// and a failed write that keeps the earlier file.
#include "SortWindowSupport.h"

#include "search/SearchFiles.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

using namespace sortwindow;
using findrows::readAll;
using findrows::withTinyFiles;
using findrows::writeAll;

namespace {

class SortFiles : public SortWindowTest {
protected:
  void SetUp() override {
    SortWindowTest::SetUp();
    ASSERT_TRUE(files.isValid());
  }
  QString path(const char* name) const { return files.filePath(q(name)); }

  void save(const QString& to) {
    dialogs().fileAnswers = {to};
    s->SaveBtn()->click();
  }
  void open(const QString& from) {
    dialogs().fileAnswers = {from};
    s->OpenBtn()->click();
  }
  void openBytes(const QByteArray& bytes) {
    writeAll(path("input.sort"), bytes);
    open(path("input.sort"));
  }
  void fillTwoRows() {
    rows().AddRow({q("track.name"), q("Descending")});
    rows().AddRow({q("album.title"), QString()});
  }

  QTemporaryDir files;
};

TEST_F(SortFiles, ReopeningAndSavingAgainWritesTheSameBytesAndOpeningAppends) {
  makeList(q("track t"), q("name"));
  openSort();
  fillTwoRows();
  save(path("first.sort"));
  ASSERT_EQ(dialogs().fileKinds, QStringList({"save"}));
  // The clock of the tests reads 2024-03-15 10:30:00.
  EXPECT_EQ(dialogs().fileRequests.back().suggestedName, q("[track t]Sort2024-03-15 103000.sort"));
  const QByteArray bytes = readAll(path("first.sort"));
  EXPECT_EQ(bytes, QByteArray("track t\n2\ntrack.name\tDescending\t\nalbum.title\t\t\n"));

  rows().DeleteAllRows();
  rows().AddRow({q("track.trackid"), q("Ascending")});
  rows().setListIndex(0);
  open(path("first.sort"));
  EXPECT_EQ(allRows(),
            QList<QStringList>({{"track.trackid", "Ascending"}, {"track.name", "Descending"}, {"album.title", ""}}));
  // Read rows get no selection and no border.
  EXPECT_EQ(rows().ListIndex(), 0);
  EXPECT_EQ(rows().CellBorderBottom(1, 0), rows().CellBorderBottom(0, 0));
  open(path("first.sort"));
  EXPECT_EQ(rows().RowCount(), 5);
  EXPECT_EQ(row(4), QStringList({"album.title", ""}));

  rows().DeleteAllRows();
  open(path("first.sort"));
  save(path("second.sort"));
  EXPECT_EQ(readAll(path("second.sort")), bytes);
  EXPECT_TRUE(dialogs().messages.empty());

  // No rows: the two lines.
  rows().DeleteAllRows();
  save(path("empty.sort"));
  EXPECT_EQ(readAll(path("empty.sort")), QByteArray("track t\n0\n"));
}

TEST_F(SortFiles, LineEndsOfEveryKindAreRead) {
  makeList(q("track"), q("name"));
  openSort();
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(QByteArray(end).toHex().toStdString());
    rows().DeleteAllRows();
    const QByteArray e(end);
    openBytes("track" + e + "2" + e + "track.name\tAscending\t" + e + "track.milliseconds\tDescending\t" + e);
    EXPECT_EQ(allRows(), QList<QStringList>({{"track.name", "Ascending"}, {"track.milliseconds", "Descending"}}));
  }
}

TEST_F(SortFiles, LineTwoCountsTheRowsThatFollow) {
  makeList(q("track"), q("name"));
  openSort();
  // Rows as the dialog writes them (an empty third cell) and without it.
  openBytes("track\n2\ntrack.name\tAscending\t\ntrack.trackid\tDescending\n");
  EXPECT_EQ(allRows(), QList<QStringList>({{"track.name", "Ascending"}, {"track.trackid", "Descending"}}));
  EXPECT_TRUE(dialogs().messages.empty());

  // Beyond the cap: refused with its reason, the grid as it was.
  rows().DeleteAllRows();
  fillTwoRows();
  openBytes("track\n1001\ntrack.name\tAscending\t\n");
  EXPECT_EQ(rows().RowCount(), 2);
  EXPECT_EQ(dialogs().shownTexts(),
            QStringList({q("This sort announces more than 1000 rows.\n") + path("input.sort")}));
}

// A file laid out otherwise is no saved sort: refused as such, no row
// taken from it, the grid as it was.
TEST_F(SortFiles, AFileThatIsNoSavedSortIsRefusedAndTheGridKept) {
  makeList(q("track"), q("name"));
  openSort();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"an import model", "track\n1\n0\n1\nmappings\ntrack.name\t\ncalculated\noptions\n"
                          "ignorefirstline\t0\ngroupinsert\t0\nFirstLineIsColumnName\t0\n"},
      {"a search", "track\n1\n\ttrack.name\tcontains\ta\n"},
      {"a count that is no number", "track\nall\ntrack.name\tAscending\t\n"},
      {"fewer rows than counted", "track\n3\ntrack.name\tAscending\t\n"},
      {"a row without its direction", "track\n1\ntrack.name\n"},
  };
  fillTwoRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().messages.clear();
    openBytes(c.bytes);
    EXPECT_EQ(dialogs().shownTexts(), QStringList({q("This file is not a saved sort.\n") + path("input.sort")}));
    EXPECT_EQ(allRows(), QList<QStringList>({{"track.name", "Descending"}, {"album.title", ""}}));
  }
}

TEST_F(SortFiles, AFileOfAnUnknownTableIsRefusedAndTheGridKept) {
  makeList(q("track"), q("name"));
  openSort();
  fillTwoRows();
  openBytes("invoice i\n1\ninvoice.total\tAscending\t\n");  // a table of database 2 only
  EXPECT_EQ(dialogs().shownTexts(),
            QStringList({q("The table does not exist\nThis sort has been made for the table invoice i")}));
  EXPECT_EQ(allRows(), QList<QStringList>({{"track.name", "Descending"}, {"album.title", ""}}));

  // A file of another table of the list's database is read.
  openBytes("album\n1\nalbum.title\tAscending\t\n");
  EXPECT_EQ(rows().RowCount(), 3);
  EXPECT_EQ(dialogs().messages.size(), 1u);

  // Bytes that are no text, a file that is not there.
  openBytes("track\n1\ntrack.name\t\xFF\xFE\t\n");
  EXPECT_EQ(dialogs().shownTexts().last(), q("This file cannot be read as text.\n") + path("input.sort"));
  open(path("missing.sort"));
  EXPECT_EQ(dialogs().messages.size(), 3u);
  EXPECT_EQ(rows().RowCount(), 3);

  // Cancelled file dialogs: nothing read, nothing written.
  dialogs().fileAnswers.clear();
  s->OpenBtn_Action();
  s->SaveBtn_Action();
  EXPECT_EQ(rows().RowCount(), 3);
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList({"input.sort"}));
}

TEST_F(SortFiles, AliasedListsAndListsOfAnotherDatabaseReopenTheirOwnFiles) {
  const struct {
    const char* table;
    const char* column;
    qint64 database;
    QStringList row;
    const char* sql;
  } cases[] = {
      {"\"Play List\" pl", "playlistid", 1, {"Play List.Name; Label", "Descending"}, "pl.\"Name; Label\" desc"},
      {"invoice i", "total", 2, {"invoice.total", "Ascending"}, "i.total asc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    makeList(q(c.table), q(c.column), c.database);
    openSort();
    rows().AddRow(c.row);
    save(path("own.sort"));
    EXPECT_TRUE(readAll(path("own.sort")).startsWith(QByteArray(c.table) + "\n1\n"));
    rows().DeleteAllRows();
    open(path("own.sort"));
    EXPECT_EQ(allRows(), QList<QStringList>({c.row}));
    EXPECT_EQ(s->ComposeSQLSort(), q(c.sql));
    EXPECT_TRUE(dialogs().messages.empty());
  }
}

TEST_F(SortFiles, AFailedWriteKeepsTheEarlierFileAndSaysSo) {
  makeList(q("track"), q("name"));
  openSort();
  writeAll(path("earlier.sort"), "track\n0\n");
  fillTwoRows();
  withTinyFiles([&] { save(path("earlier.sort")); });

  EXPECT_EQ(readAll(path("earlier.sort")), QByteArray("track\n0\n"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages.front().message, q("The sort could not be saved."));
  EXPECT_TRUE(dialogs().messages.front().explanation.startsWith(path("earlier.sort")));
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList({"earlier.sort"}));
}

}  // namespace
