// The grid as text: export files byte for byte (separators, line ends,
// headings, RFC 4180 quoting of the comma kinds, the default name on the
// Desktop), ToText, automatic and print column widths, the drawing lock
// and the encoding repair of a column.
#include "GridTestSupport.h"

#include "appbase/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Answers print widths from a map the test fills. A column missing from the map answers 0, and
// WidthOfColumn then goes by the grid's own width setting.
class WidthOwner : public CommonListBoxOwner {
public:
  QMap<qint64, qint64> printWidths;
  qint64 ColumnPrintWidth(CommonListBox&, qint64 column) override { return printWidths.value(column, 0); }
};

}  // namespace

// Each test starts with a temporary folder standing in for the Desktop and a grid whose cells hold
// a comma, quotes and nothing at all, so separators, quoting and empty fields show up in every
// full export of it.
class ExportTest : public ::testing::Test {
protected:
  QTemporaryDir folder;
  CommonListBox grid;

  void SetUp() override {
    grid.setColumnCount(3);
    grid.setHeadings({QString::fromUtf8("Prénom"), "Ville", "Note"});
    grid.AddRow({"Anne", "Paris, FR", "say \"hi\""});
    grid.AddRow({"Bob", "", ""});
    CommonListBox::overrideDesktopFolder(folder.path());
  }
  // The override belongs to the class, not to one grid, so left in place it would point later
  // tests at a folder that is deleted with this fixture.
  void TearDown() override { CommonListBox::overrideDesktopFolder(QString()); }

  // Opened without text translation, so CR LF and a lone LF stay distinguishable. A file that does
  // not open fails the test but does not stop it.
  QByteArray read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }
  // QDir sorts by name unless told otherwise, so expected lists must be in name order, not in the
  // order of the exports.
  QStringList exported() const { return QDir(folder.path()).entryList(QDir::Files); }
};

TEST_F(ExportTest, TabKindsWriteTextsAsTheyStand) {
  const QString path = folder.filePath("list.txt");
  // With no line end given, lines end in CR LF. Tab kinds quote nothing, and Bob's two empty cells
  // still leave their two tabs.
  grid.ExportFile(path, ExportTypeText, QString(), false, false);
  EXPECT_EQ(read(path),
            QString::fromUtf8("Prénom\tVille\tNote\r\nAnne\tParis, FR\tsay \"hi\"\r\nBob\t\t\r\n").toUtf8());

  // The first flag puts the headings in capitals, accents included; the cells stay as they are.
  grid.ExportFile(path, ExportTypeTab, "\n", true, false);
  EXPECT_EQ(read(path), QString::fromUtf8("PRÉNOM\tVILLE\tNOTE\nAnne\tParis, FR\tsay \"hi\"\nBob\t\t\n").toUtf8());

  // The second flag strips accents from the headings: "Prénom" becomes "Prenom".
  grid.ExportFile(path, 7, "\n", false, true);  // an unknown kind behaves as Text
  EXPECT_TRUE(read(path).startsWith("Prenom\tVille\tNote\n"));
}

TEST_F(ExportTest, CommaKindsQuoteWhatWouldBreakTheFields) {
  // A lone LF and a lone CR must each force quotes, and both stay unchanged inside them although
  // the rows end in CR LF.
  grid.AddRow({"Line\nbreak", "Cr\rhere", "plain"});
  const QString path = folder.filePath("list.csv");
  for (qint64 type : {ExportTypeCSV, ExportTypeCSV2}) {
    grid.ExportFile(path, type, QString(), false, false);
    // Inner quotes are doubled before the field is wrapped: say "hi" becomes "say ""hi""". Empty
    // fields get no quotes.
    EXPECT_EQ(read(path), QString::fromUtf8("Prénom,Ville,Note\r\n"
                                            "Anne,\"Paris, FR\",\"say \"\"hi\"\"\"\r\n"
                                            "Bob,,\r\n"
                                            "\"Line\nbreak\",\"Cr\rhere\",plain\r\n")
                              .toUtf8());
  }
}

TEST_F(ExportTest, WithoutAFileANewFileGoesToTheDesktop) {
  // The fake clock stands at 2024-03-15 10:30:00.
  grid.ExportFile(QString(), ExportTypeTab, QString(), false, false);
  // Same second as the export before; the extension alone keeps the two names apart.
  grid.ExportFile(QString(), ExportTypeCSV, QString(), false, false);
  qrxtest::doubles().clock->advanceMs(1000);
  grid.ExportFile(QString(), 1, QString(), false, false);
  EXPECT_EQ(exported(), QStringList({"ExportList 20240315103000.csv", "ExportList 20240315103000.tab",
                                     "ExportList 20240315103001.txt"}));
  EXPECT_TRUE(
      read(folder.filePath("ExportList 20240315103000.tab")).startsWith(QString::fromUtf8("Prénom\t").toUtf8()));
}

TEST_F(ExportTest, EmptyGrid) {
  CommonListBox empty;
  empty.setColumnCount(2);
  const QString path = folder.filePath("empty.txt");
  EXPECT_TRUE(empty.ExportFile(path, ExportTypeCSV, QString(), false, false));
  // Without rows the heading line is still written: two blank headings give one comma and the line
  // end.
  EXPECT_EQ(read(path), QByteArray(",\r\n"));
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(ExportTest, AFileThatCannotBeMadeIsReported) {
  auto& messages = qrxtest::doubles().dialogs->messages;
  // Missing parent folders are not created; the export fails instead.
  const QString missing = folder.filePath("no/such/folder/x.txt");
  EXPECT_FALSE(grid.ExportFile(missing, ExportTypeText, QString(), false, false));
  EXPECT_FALSE(QFile::exists(missing));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, "The list could not be exported to " + missing);
  EXPECT_FALSE(messages[0].explanation.isEmpty());

  // A folder of that name, and a path below a file, are no better.
  ASSERT_TRUE(QDir(folder.path()).mkdir("taken.txt"));
  EXPECT_FALSE(grid.ExportFile(folder.filePath("taken.txt"), ExportTypeText, QString(), false, false));
  EXPECT_TRUE(QFileInfo(folder.filePath("taken.txt")).isDir());
  EXPECT_TRUE(grid.ExportFile(folder.filePath("plain.txt"), ExportTypeText, QString(), false, false));
  EXPECT_FALSE(grid.ExportFile(folder.filePath("plain.txt/x.txt"), ExportTypeText, QString(), false, false));
  // Three failed exports, three messages: the successful one to plain.txt adds none.
  EXPECT_EQ(messages.size(), 3u);
}

// The file size limit of the process makes the write itself fail part way;
// run in a child process so the limit stays there.
TEST_F(ExportTest, AWriteThatFailsIsReportedAndKeepsTheEarlierFile) {
  // The threadsafe style starts the test program anew for the child, which runs this test from its
  // beginning up to the EXPECT_EXIT, with a folder and an earlier file of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString path = folder.filePath("list.txt");
  ASSERT_TRUE(grid.ExportFile(path, ExportTypeText, QString(), false, false));
  const QByteArray earlier = read(path);
  // Each row takes at least 48 bytes, so the export needs over 96,000, far beyond the 4096 allowed
  // below.
  for (int i = 0; i < 2000; ++i) grid.AddRow({"row", QString::number(i), QString(40, u'x')});
  auto exportUnderLimit = [&] {
    // The child that runs this is not told of the test's start: its doubles
    // are installed here, or the alert would open a real dialog.
    qrxtest::installFreshDoubles();
    // Going past the limit normally kills the process with SIGXFSZ; with that signal ignored, the
    // write returns an error that ExportFile can report.
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    const bool written = grid.ExportFile(path, ExportTypeText, QString(), false, false);
    const auto& messages = qrxtest::doubles().dialogs->messages;
    const bool reported = messages.size() == 1 && messages[0].message == "The list could not be exported to " + path;
    const bool kept = read(path) == earlier;
    // One bit for each outcome: 1 failed, 2 reported, 4 earlier file kept. Only all three give 7;
    // a missing report, for example, gives 5.
    std::_Exit((written ? 0 : 1) | (reported ? 2 : 0) | (kept ? 4 : 0));
  };
  EXPECT_EXIT(exportUnderLimit(), ::testing::ExitedWithCode(7), "");
}

TEST(GridText, ToTextWithAndWithoutTheRowCount) {
  CommonListBox grid;
  EXPECT_EQ(grid.ToText(true), "0");
  EXPECT_EQ(grid.ToText(false), "");
  grid.setColumnCount(2);
  grid.AddRow({"a", "b"});
  grid.AddRow({"c", "d"});
  // The count is a line of its own before the rows, and no line end follows the last row.
  EXPECT_EQ(grid.ToText(true), "2\na\tb\nc\td");
  EXPECT_EQ(grid.ToText(false), "a\tb\nc\td");
  grid.AddRow({"e", ""});
  EXPECT_EQ(grid.ToText(false), "a\tb\nc\td\ne\t");

  CommonListBox single;
  single.setColumnCount(1);
  single.AddRow({"x"});
  single.AddRow({""});
  // An empty last row of one column is an empty last line: the text ends
  // with the line end before it.
  EXPECT_EQ(single.ToText(false), "x\n");
  EXPECT_EQ(single.ToText(true), "2\nx\n");
}

TEST(GridWidths, AutoSizeColumnsFromHeadingsAndCells) {
  CommonListBox grid;
  grid.setColumnCount(3);
  grid.setHeadings({"", "A rather long heading", "x"});
  grid.AddRow({"abc", "", QString(2000, QLatin1Char('W'))});
  // Bold text has its own metrics, so the width must be measured in the cell's font, not the
  // grid's.
  grid.setCellBold(0, 0, true);
  grid.AutoSizeColumns();
  QFont bold = grid.font();
  bold.setBold(true);
  const QStringList widths = grid.ColumnWidths().split(',');
  ASSERT_EQ(widths.size(), 3);
  EXPECT_EQ(widths[0].toInt(), QFontMetrics(bold).horizontalAdvance("abc") + 10);
  // The cell here is empty, so the heading decides the width; the 10 is added to the widest text.
  EXPECT_EQ(widths[1].toInt(), grid.fontMetrics().horizontalAdvance("A rather long heading") + 10);
  EXPECT_EQ(widths[2], "1010");  // a cell counts for at most 1000 pixels
  EXPECT_EQ(grid.ColumnActualWidth(2), 1010);
}

TEST(GridWidths, AnEmptyColumnAutoSizesToTenPixels) {
  CommonListBox grid;
  grid.setColumnCount(2);
  grid.setHeadings({"", "Name"});
  grid.AddRow({"", "Abba"});
  grid.AutoSizeColumns();
  EXPECT_EQ(grid.ColumnWidths().section(',', 0, 0), "10");
  EXPECT_EQ(grid.ColumnActualWidth(0), 10);
  EXPECT_EQ(grid.LeftOfColumn(1), 10);
}

TEST(GridWidths, WidthOfColumnSharesWhatFixedWidthsLeave) {
  CommonListBox grid;
  WidthOwner owner;
  grid.setOwner(&owner);
  grid.setColumnCount(3);
  grid.setColumnWidths("100,*,*");
  EXPECT_EQ(grid.WidthOfColumn(0, 500), 100);
  // The stars share what the fixed column leaves: (500 - 100) / 2 = 200.
  EXPECT_EQ(grid.WidthOfColumn(1, 500), 200);
  EXPECT_EQ(grid.WidthOfColumn(2, 500), 200);
  owner.printWidths[1] = 50;
  EXPECT_EQ(grid.WidthOfColumn(1, 500), 50);
  // The holder's 50 counts as fixed, so the remaining star gets 500 - 100 - 50 = 350.
  EXPECT_EQ(grid.WidthOfColumn(2, 500), 350);
  grid.resize(700, 100);
  // A total of -1 means the grid's own width: 700 - 100 - 50 = 550.
  EXPECT_EQ(grid.WidthOfColumn(2, -1), 550);
  grid.setColumnWidths("100,50");
  EXPECT_EQ(grid.WidthOfColumn(1, 500), 50);
  // The grid has three columns, but the list now names two widths, so the third has none to
  // return.
  EXPECT_THROW(grid.WidthOfColumn(2, 500), OutOfBoundsException);
}

TEST(GridLock, LockDrawingsDoesNotNest) {
  CommonListBox grid;
  grid.LockDrawings();
  grid.LockDrawings();
  EXPECT_TRUE(grid.mLockDrawings);
  // One unlock is enough after two locks, so an inner unlock also ends an outer caller's lock.
  grid.UnLockDrawings();
  EXPECT_FALSE(grid.mLockDrawings);
}

TEST(GridEncodings, ConvertEncodingsForMySQLReadsTheBytesAsWindowsAnsi) {
  CommonListBox grid;
  grid.setColumnCount(2);
  grid.AddRow({QString::fromUtf8("é"), QString::fromUtf8("é")});
  grid.AddRow({"plain", "x"});
  grid.ConvertEncodingsForMySQL(0);
  // "é" is the bytes C3 A9 in UTF-8, which Windows-1252 reads as "Ã" and "©". ASCII text reads the
  // same both ways.
  EXPECT_EQ(grid.Cell(0, 0), QString::fromUtf8("Ã©"));  // each UTF-8 byte becomes a character
  EXPECT_EQ(grid.Cell(1, 0), "plain");
  EXPECT_EQ(grid.Cell(0, 1), QString::fromUtf8("é"));
  // Columns 2 and -1 lie outside this two-column grid; the calls change nothing and do not throw.
  grid.ConvertEncodingsForMySQL(2);
  grid.ConvertEncodingsForMySQL(-1);
  EXPECT_EQ(grid.Cell(0, 1), QString::fromUtf8("é"));
}
