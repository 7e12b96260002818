// Saved sets: the bytes of a .set file, the round trip, a set of another
// table refused, ids that do not fit refused before anything is written,
// and the file dialogs.
#include "records/QRXSelection.h"

#include "test_selection_support.h"

#include <QFile>

using selectionstest::ModuleTest;

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file reads the same as an empty
// one; tests that care about the difference ask QFile::exists.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a failed
// open ends only the helper, not the test that called it.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class SetFiles : public ModuleTest {};

TEST_F(SetFiles, BytesAndRoundTrip) {
  QRXSelection s(QStringLiteral("album"), {3, 1, 2}, 1);
  s.setPosition(2);
  s.SaveToFolderItem(path(QStringLiteral("favourites")));
  EXPECT_EQ(s.Position(), 2);
  // The given name has no extension, and the save adds ".set" to it.
  const QByteArray bytes = readAll(path(QStringLiteral("favourites.set")));
  // The layout is one length byte, the table name, an eight-byte count and four bytes for each id,
  // high byte first: 1 + 5 + 8 + 12 = 26. The literals are split after "\x05" because the "a" of
  // "album" would otherwise be read as another hex digit, and lengths are passed because the zero
  // bytes would end a plain C string.
  const QByteArray expected = QByteArray("\x05"
                                         "album",
                                         6) +
                              QByteArray("\0\0\0\0\0\0\0\x03", 8) +
                              QByteArray("\0\0\0\x03"
                                         "\0\0\0\x01"
                                         "\0\0\0\x02",
                                         12);
  EXPECT_EQ(bytes.size(), 26);
  EXPECT_EQ(bytes, expected);

  // The name differs from the saved one only in case, which must not count as another table. The
  // id 9 is there to show that loading replaces the ids instead of adding to them.
  QRXSelection loaded(QStringLiteral("ALBUM"), {9}, 1);
  loaded.setPosition(0);
  EXPECT_TRUE(loaded.LoadFromFolderItem(path(QStringLiteral("favourites.set"))));
  EXPECT_EQ(loaded.ToListOfIntegers(), (std::vector<qint64>{3, 1, 2}));
  EXPECT_EQ(loaded.Position(), 0);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(SetFiles, NamesEmptySetsLargestIdAndRepeats) {
  QRXSelection empty(QStringLiteral("album a"), 1);
  // A name that already holds ".set", even before a further ending, is used as it stands. The
  // name's length byte covers the whole table text with its alias: 1 + 7 + 8 zero bytes of count =
  // 16.
  empty.SaveToFolderItem(path(QStringLiteral("backup.set.old")));
  EXPECT_EQ(readAll(path(QStringLiteral("backup.set.old"))), QByteArray("\x07"
                                                                        "album a"
                                                                        "\0\0\0\0\0\0\0\0",
                                                                        16));
  // Starts with an id so that loading an empty set is seen to clear it; an empty set is a
  // successful load, not a failure.
  QRXSelection back(QStringLiteral("album a"), {4}, 1);
  EXPECT_TRUE(back.LoadFromFolderItem(path(QStringLiteral("backup.set.old"))));
  EXPECT_EQ(back.Count(), 0);

  // 4294967295 is the largest value four bytes can hold, FF FF FF FF. Read back as a signed number
  // it would become -1.
  QRXSelection largest(QStringLiteral("t"), {4294967295LL, 0}, 1);
  largest.SaveToFolderItem(path(QStringLiteral("largest.set")));
  QRXSelection read(QStringLiteral("t"), 1);
  EXPECT_TRUE(read.LoadFromFolderItem(path(QStringLiteral("largest.set"))));
  EXPECT_EQ(read.ToListOfIntegers(), (std::vector<qint64>{4294967295LL, 0}));

  // The same id twice loads once; a trailing partial id is ignored.
  writeAll(path(QStringLiteral("twice.set")), QByteArray("\x01t"
                                                         "\0\0\0\0\0\0\0\x02"
                                                         "\0\0\0\x07"
                                                         "\0\0\0\x07"
                                                         "\0\0",
                                                         19));
  // The count says 2 and both ids are 7, so one is left. The length 19 takes in a single stray
  // byte after them: 2 + 8 + 4 + 4 + 1.
  EXPECT_TRUE(read.LoadFromFolderItem(path(QStringLiteral("twice.set"))));
  EXPECT_EQ(read.ToListOfIntegers(), (std::vector<qint64>{7}));
}

TEST_F(SetFiles, ASetOfAnotherTableIsRefused) {
  QRXSelection artists(QStringLiteral("artist"), {1, 2}, 1);
  artists.SaveToFolderItem(path(QStringLiteral("artists.set")));
  QRXSelection albums(QStringLiteral("album"), {5, 6}, 1);
  // A refused load returns false, leaves the ids as they were and shows one alert, with the file's
  // table named before the selection's own.
  EXPECT_FALSE(albums.LoadFromFolderItem(path(QStringLiteral("artists.set"))));
  EXPECT_EQ(albums.ToListOfIntegers(), (std::vector<qint64>{5, 6}));
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("This saved set is not for this table !\nartist\u2260album")});
}

TEST_F(SetFiles, IdsThatDoNotFitAreNotSavedCutShort) {
  // The first values outside the range on either side. Cut to four bytes, 4294967296 would be
  // saved as 0 and -1 as 4294967295, both looking like valid ids. The large one comes first
  // because the checks below read the first alert.
  for (qint64 bad : {4294967296LL, -1LL}) {
    SCOPED_TRACE(bad);
    const QString file = path(QStringLiteral("big%1.set").arg(bad < 0 ? 0 : 1));
    // The bad id stands after a good one, so a save that checked each id only while writing it
    // would already have created the file.
    QRXSelection s(QStringLiteral("album"), {1, bad, 2}, 1);
    s.SaveToFolderItem(file);
    EXPECT_FALSE(QFile::exists(file));
  }
  // One alert for each refused save; the assertion also guards the first() calls below against an
  // empty list.
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts().first().startsWith(QRXSelection::kIdDoesNotFit()));
  EXPECT_TRUE(alerts().first().endsWith(QStringLiteral("4294967296")));

  // A failed save leaves the earlier file of that name whole.
  QRXSelection good(QStringLiteral("album"), {8}, 1);
  good.SaveToFolderItem(path(QStringLiteral("keep.set")));
  const QByteArray before = readAll(path(QStringLiteral("keep.set")));
  QRXSelection bad(QStringLiteral("album"), {8, 1LL << 40}, 1);
  // The low four bytes of 1 << 40 are all zero, so a shortened id would be written as 0 over the
  // good file.
  bad.SaveToFolderItem(path(QStringLiteral("keep.set")));
  EXPECT_EQ(readAll(path(QStringLiteral("keep.set"))), before);
}

TEST_F(SetFiles, DialogsChooseTheFileAndCancelDoesNothing) {
  // The dialog double hands out the queued answers, an empty one standing for a cancelled dialog.
  // Each answer is queued just before the call that uses it.
  auto& dialogs = *qrxtest::doubles().dialogs;
  QRXSelection s(QStringLiteral("album"), {4, 5}, 1);
  dialogs.fileAnswers.push_back(QString());  // cancelled save
  s.SaveToFolderItem();
  // The extension is added to a name chosen in the dialog too, so "chosen" becomes chosen.set.
  dialogs.fileAnswers.push_back(path(QStringLiteral("chosen")));
  s.SaveToFolderItem();
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("chosen.set"))));

  QRXSelection into(QStringLiteral("album"), {1}, 1);
  dialogs.fileAnswers.push_back(QString());  // cancelled open
  EXPECT_FALSE(into.LoadFromFolderItem());
  dialogs.fileAnswers.push_back(path(QStringLiteral("chosen.set")));
  EXPECT_TRUE(into.LoadFromFolderItem());
  EXPECT_EQ(into.ToListOfIntegers(), (std::vector<qint64>{4, 5}));
  // Cancelled dialogs are recorded as well, which makes four entries for two files.
  EXPECT_EQ(dialogs.fileKinds, (QStringList{QStringLiteral("save"), QStringLiteral("save"), QStringLiteral("open"),
                                            QStringLiteral("open")}));

  // A path given by the caller opens no dialog. The single alert below comes from this missing
  // file, so the cancelled dialogs raised none.
  EXPECT_FALSE(into.LoadFromFolderItem(path(QStringLiteral("missing.set"))));
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(QStringLiteral("error occured : ")));
}

TEST_F(SetFiles, ALazySelectionIsSavedWhole) {
  QString sql = QStringLiteral("CREATE TABLE album (k INTEGER PRIMARY KEY);");
  // 230 rows are more than the 100 that a lazy selection reads as its first page; places not yet
  // read hold -1, an id that cannot be saved, so the save has to fetch the rest first.
  for (int i = 1; i <= 230; ++i) sql += QStringLiteral("INSERT INTO album VALUES (%1);").arg(i);
  ASSERT_NE(registerSQLite(QStringLiteral("lazy.sqlite"), sql), nullptr);
  QRXSelection lazy(QStringLiteral("k"), QStringLiteral("album"), QString(), QStringLiteral(" order by k desc"),
                    QString(), 1);
  lazy.SaveToFolderItem(path(QStringLiteral("lazy.set")));
  QRXSelection back(QStringLiteral("album"), 1);
  ASSERT_TRUE(back.LoadFromFolderItem(path(QStringLiteral("lazy.set"))));
  ASSERT_EQ(back.Count(), 230);
  // The selection's query sorts downwards, so 230 in front and 1 at the end show that the file
  // keeps the list's order as well as its full length.
  EXPECT_EQ(back.ToListOfIntegers().front(), 230);
  EXPECT_EQ(back.ToListOfIntegers().back(), 1);
}
