// .search files through the find dialog's Save and Open buttons, the file
// dialogs scripted: the bytes written and their default name, the round
// trip of rows and tags and a second save writing the same bytes, LF, CR
// and CR LF input, the row count of line 2 (beyond the cap), files that are
// no saved search (another dialog's, an import model, counts and rows that
// disagree), an unknown or another table, files of aliased lists and of
// lists of another database, an extension row, a failed write that keeps
// the earlier file, and bytes that are no text.
#include "FindRowsSupport.h"

#include "search/SearchFiles.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace findrows;

class SearchFiles : public FindRows {
protected:
  void SetUp() override {
    FindRows::SetUp();
    ASSERT_TRUE(files.isValid());
  }
  QString path(const char* name) const { return files.filePath(q(name)); }

  void save(const QString& to) {
    dialogs().fileAnswers = {to};
    w->SaveBtn()->click();
  }
  void open(const QString& from) {
    dialogs().fileAnswers = {from};
    w->OpenBtn()->click();
  }
  // Opens the bytes as a file.
  void openBytes(const QByteArray& bytes) {
    writeAll(path("input.search"), bytes);
    open(path("input.search"));
  }
  void fillTwoRows() {
    grid().AddRow({"", "track.name", "contains", "ro"});
    grid().setRowTag(0, qrxsearch::rowTag(db->GetField(q("track.name"))));
    grid().AddRow({"Or", "album.title", "is equal to", "B"});
    grid().setRowTag(1, qrxsearch::rowTag(db->GetField(q("album.title"))));
  }

  QTemporaryDir files;
};

TEST_F(SearchFiles, RowsAndTagsMakeTheRoundTripAndASecondSaveWritesTheSameBytes) {
  makeList(q("track t"), q("name"));
  openDialog(false);
  EXPECT_FALSE(w->SaveBtn()->icon().isNull());
  EXPECT_FALSE(w->OpenBtn()->icon().isNull());
  fillTwoRows();
  save(path("first.search"));
  ASSERT_EQ(dialogs().fileKinds, QStringList({"save"}));
  // The clock of the tests reads 2024-03-15 10:30:00.
  EXPECT_EQ(dialogs().fileRequests.back().suggestedName, q("[track t]Search2024-03-15 103000.search"));
  const QByteArray bytes = readAll(path("first.search"));
  EXPECT_EQ(bytes, QByteArray("track t\n2\n\ttrack.name\tcontains\tro\nOr\talbum.title\tis equal to\tB\n"));

  grid().DeleteAllRows();
  grid().AddRow({"And", "x", "", ""});
  open(path("first.search"));
  ASSERT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(cells(0), QStringList({"", "track.name", "contains", "ro"}));
  EXPECT_EQ(cells(1), QStringList({"Or", "album.title", "is equal to", "B"}));
  EXPECT_EQ(tagField(0), db->GetField(q("track.name")));
  EXPECT_EQ(tagField(1), db->GetField(q("album.title")));
  save(path("second.search"));
  EXPECT_EQ(readAll(path("second.search")), bytes);
  EXPECT_TRUE(dialogs().messages.empty());

  // No rows: two lines, and opening them empties the grid.
  grid().DeleteAllRows();
  save(path("empty.search"));
  EXPECT_EQ(readAll(path("empty.search")), QByteArray("track t\n0\n"));
  fillTwoRows();
  open(path("empty.search"));
  EXPECT_EQ(grid().RowCount(), 0);
}

// The value typed into a row's Value cell is in the grid when it is read,
// whatever ends the typing: the save button (which takes no focus), Tab in
// the last cell (which keeps the editor open), Search.
TEST_F(SearchFiles, AValueStillBeingTypedIsSavedAndSearched) {
  makeList(q("album"), q("title"));
  openDialog(false);
  w->Expand();
  // A new row on the artist's name, its value typed into the cell's editor,
  // the editor left open.
  const auto typeValue = [this](const char* text) -> QLineEdit* {
    grid().DeleteAllRows();
    w->PlusBtn()->click();
    menus().choices = {q("artist.name")};
    click(0, 1);
    menus().choices = {q("begins with")};
    click(0, 2);
    grid().EditCell(0, 3);
    // The open editor; a closed one may wait for its deletion.
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : grid().findChildren<QLineEdit*>(q("CommonListBoxCellEditor")))
      if (line->isVisible()) editor = line;
    if (editor == nullptr || !grid().isEditingCell()) return nullptr;
    QTest::keyClicks(editor, q(text));
    return editor;
  };
  ASSERT_TRUE(typeValue("Tod"));
  save(path("typed.search"));
  EXPECT_EQ(readAll(path("typed.search")), QByteArray("album\n1\n\tartist.name\tbegins with\tTod\n"));

  QLineEdit* editor = typeValue("Dan");
  ASSERT_TRUE(editor);
  QTest::keyClick(editor, Qt::Key_Tab);
  save(path("tab.search"));
  EXPECT_EQ(readAll(path("tab.search")), QByteArray("album\n1\n\tartist.name\tbegins with\tDan\n"));

  ASSERT_TRUE(typeValue("Sak"));
  w->OKButton()->click();
  EXPECT_TRUE(w->mResult);
  EXPECT_TRUE(w->mSQLSearchString.contains(q("LIKE 'SAK%'"))) << w->mSQLSearchString.toStdString();
  EXPECT_EQ(cells(0), QStringList({"", "artist.name", "begins with", "Sak"}));
  EXPECT_TRUE(dialogs().messages.empty());
}

TEST_F(SearchFiles, TheDefaultNameLosesEveryColonAndStaysOneFileName) {
  makeList(q("\"Play List\" pl"), q("playlistid"));
  list->mTableName = q("\"Play List\" pl:a/b");  // as a table text never is, to see the name made safe
  openDialog(false);
  const QString name = w->defaultSearchFileName();
  EXPECT_EQ(name, q("[\"Play List\" pla_b]Search2024-03-15 103000.search"));
}

TEST_F(SearchFiles, LineEndsOfEveryKindAreRead) {
  makeList(q("track"), q("name"));
  openDialog(false);
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(QByteArray(end).toHex().toStdString());
    const QByteArray e(end);
    openBytes("track" + e + "2" + e + "\ttrack.name\tbegins with\tA" + e +
              "Except\ttrack.milliseconds\tis less than\t9" + e);
    ASSERT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(cells(1), QStringList({"Except", "track.milliseconds", "is less than", "9"}));
    EXPECT_EQ(tagField(1), db->GetField(q("track.milliseconds")));
  }
  // Byte-order marks, one or several, and a missing last line end are
  // taken too.
  for (const QByteArray& marks : {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"), QByteArray("\xEF\xBB\xBF")}) {
    openBytes(marks + "track\n1\n\ttrack.name\tends with\tz");
    ASSERT_EQ(grid().RowCount(), 1);
    EXPECT_EQ(cells(0), QStringList({"", "track.name", "ends with", "z"}));
  }
}

TEST_F(SearchFiles, LineTwoCountsTheRowsThatFollow) {
  makeList(q("track"), q("name"));
  openDialog(false);
  const QByteArray rows = "\ttrack.name\tcontains\ta\nAnd\ttrack.trackid\tis equal to\t2\n";
  for (const char* count : {"2", " 2 ", "002"}) {
    SCOPED_TRACE(count);
    grid().DeleteAllRows();
    openBytes("track\n" + QByteArray(count) + "\n" + rows + "\n\n");
    ASSERT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(tagField(1), db->GetField(q("track.trackid")));
  }
  EXPECT_TRUE(dialogs().messages.empty());

  // Beyond the cap: refused, the grid as it was.
  grid().DeleteAllRows();
  fillTwoRows();
  openBytes("track\n1001\n" + rows);
  EXPECT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(cells(0), QStringList({"", "track.name", "contains", "ro"}));
  EXPECT_EQ(dialogs().shownTexts(),
            QStringList({q("This search announces more than 1000 rows.\n") + path("input.search")}));
}

// A file laid out otherwise is no saved search: refused as such before its
// first line is taken for a table, with no row taken from it (an import
// model's counts once read as a search row "0"), the grid as it was.
TEST_F(SearchFiles, AFileThatIsNoSavedSearchIsRefusedAndTheGridKept) {
  makeList(q("track"), q("name"));
  openDialog(false);
  const QByteArray row = "\ttrack.name\tcontains\ta\n";
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"an import model", "track\n2\n0\n2\nmappings\ntrack.name\t\ntrack.trackid\t\ncalculated\noptions\n"
                          "ignorefirstline\t0\ngroupinsert\t0\nFirstLineIsColumnName\t0\n"},
      {"a sort", "track\n1\ntrack.name\tAscending\t\n"},
      {"a count that is no number", "track\nno number\n" + row},
      {"a negative count", "track\n-1\n" + row},
      {"a count with a fraction", "track\n1.0\n" + row},
      {"fewer rows than counted", "track\n2\n" + row},
      {"more rows than counted", "track\n1\n" + row + row},
      {"a short row", "track\n1\n\ttrack.name\n"},
      {"a row of too many cells", "track\n1\nAnd\ttrack.name\tcontains\tx\ty\n"},
      {"one line", "track\n"},
      {"prose", "Dear user,\nthis is a letter.\n"},
  };
  fillTwoRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().messages.clear();
    openBytes(c.bytes);
    EXPECT_EQ(dialogs().shownTexts(), QStringList({q("This file is not a saved search.\n") + path("input.search")}));
    ASSERT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(cells(0), QStringList({"", "track.name", "contains", "ro"}));
  }
}

TEST_F(SearchFiles, AFileOfAnUnknownOrAnotherTableIsRefusedAndTheGridKept) {
  makeList(q("track"), q("name"));
  openDialog(false);
  fillTwoRows();
  openBytes("invoice i\n1\n\tinvoice.total\tis equal to\t1\n");  // a table of database 2 only
  EXPECT_EQ(dialogs().shownTexts(),
            QStringList({q("The table does not exist\nThis search has been made for the table invoice i")}));
  ASSERT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(tagField(1), db->GetField(q("album.title")));

  // A file made for another table of the list's database is refused the
  // same way: its fields are not the list's.
  openBytes("album\n1\n\talbum.title\tcontains\tBest\n");
  EXPECT_EQ(dialogs().shownTexts().last(),
            q("The table does not exist\nThis search has been made for the table album"));
  ASSERT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(tagField(1), db->GetField(q("album.title")));
}

TEST_F(SearchFiles, AliasedListsAndListsOfAnotherDatabaseReopenTheirOwnFiles) {
  const struct {
    const char* table;
    const char* column;
    qint64 database;
    QStringList row;
  } cases[] = {
      {"\"Play List\" pl", "playlistid", 1, {"", "Play List.Name; Label", "contains", "mix"}},
      {"invoice i", "total", 2, {"", "invoice.total", "is more than", "100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    makeList(q(c.table), q(c.column), c.database);
    openDialog(false);
    const QRXDatabasePtr database = c.database == 1 ? db : db2;
    grid().AddRow(c.row);
    save(path("own.search"));
    EXPECT_TRUE(readAll(path("own.search")).startsWith(QByteArray(c.table) + "\n1\n"));
    grid().DeleteAllRows();
    open(path("own.search"));
    ASSERT_EQ(grid().RowCount(), 1);
    EXPECT_EQ(cells(0), c.row);
    ASSERT_NE(tagField(0), nullptr);
    EXPECT_EQ(tagField(0), database->GetField(c.row.at(1)));
    EXPECT_TRUE(dialogs().messages.empty());
  }
}

TEST_F(SearchFiles, ARowNamingAnExtensionIsTaggedWithTheLastOfThatName) {
  addExtension(*app, q("Sold in"), q("track"), QStringList({q("is")}));
  auto last = addExtension(*app, q("sold IN"), q("track"), QStringList({q("is")}));
  addExtension(*app, q("Sold in"), q("album"), QStringList({q("is")}));  // another table's
  makeList(q("track"), q("name"));
  openDialog(false);
  openBytes("track\n1\nAnd\tSOLD in\tis\t3\n");
  ASSERT_EQ(grid().RowCount(), 1);
  EXPECT_EQ(tagExtension(0), last);
}

TEST_F(SearchFiles, AFailedWriteKeepsTheEarlierFileAndSaysSo) {
  makeList(q("track"), q("name"));
  openDialog(false);
  writeAll(path("earlier.search"), "track\n0\n");
  fillTwoRows();
  withTinyFiles([&] { save(path("earlier.search")); });

  EXPECT_EQ(readAll(path("earlier.search")), QByteArray("track\n0\n"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages.front().message, q("The search could not be saved."));
  EXPECT_TRUE(dialogs().messages.front().explanation.startsWith(path("earlier.search")));
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList({"earlier.search"}));
}

TEST_F(SearchFiles, BytesThatAreNoTextACancelAndNoListChangeNothing) {
  makeList(q("track"), q("name"));
  openDialog(false);
  fillTwoRows();
  openBytes("track\n1\n\ttrack.name\tcontains\t\xFF\xFE\n");
  EXPECT_EQ(dialogs().shownTexts(), QStringList({q("This file cannot be read as text.\n") + path("input.search")}));
  EXPECT_EQ(grid().RowCount(), 2);
  open(path("missing.search"));
  EXPECT_EQ(dialogs().messages.size(), 2u);
  EXPECT_EQ(grid().RowCount(), 2);

  // Cancelled dialogs: nothing read, nothing written.
  dialogs().fileAnswers.clear();
  w->OpenBtn_Action();
  w->SaveBtn_Action();
  EXPECT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(dialogs().messages.size(), 2u);

  // A dialog that no list opened asks for no file.
  QRXFindWindow lone(q("track"), false);
  const size_t asked = dialogs().fileRequests.size();
  lone.SaveBtn_Action();
  lone.OpenBtn_Action();
  EXPECT_EQ(dialogs().fileRequests.size(), asked);
}
