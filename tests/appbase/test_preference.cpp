// The preference store and its file: the bytes it writes, what it reads
// (the older unmarked form and damaged files included), typed and composite
// values, where the file lives, and the module-level functions.
#include "appbase/Exceptions.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "support/Doubles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spaces in the literal only group the bytes by field and are stripped before decoding, so "01 01
// 00" gives three bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file never
// compares equal to a file of no bytes.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Makes the parent folder first, so a test can plant a file before any store has created that
// folder. The ASSERT returns from this helper alone: the calling test records the failure and runs
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Reaches the store's byte conversion directly, for files too large to
// build entry by entry.
class BareStore : public Preference {
public:
  using Preference::deserialize;
  using Preference::Preference;
  using Preference::serialize;
};

// Points the preferences at a temporary configuration folder of its own for each test, so stores
// created under the same name in two tests never meet. The double-free setup is kept in the tests
// that need it.
class PreferenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Preference::overrideConfigFolder(dir.path());
  }
  // The module-level store is a global: left in place, it would still be there for the next test,
  // and ModuleFunctionsNeedTheStore relies on finding none.
  void TearDown() override {
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  // Builds the expected location independently of the store, so comparing it with filePath()
  // checks where the store really puts its file.
  QString folder() const { return dir.path() + QStringLiteral("/" QRX_BUNDLE_IDENTIFIER); }
  QString pathOf(const QString& name) const { return folder() + QLatin1Char('/') + name; }

  // Removes its whole tree when the fixture is destroyed, which happens after TearDown.
  QTemporaryDir dir;
};

// ------------------------------------------------------------ text record

TEST(PreferenceTextRecord, WritesTheWidthTheLengthNeedsAndReadsItBack) {
  struct Case {
    int length;
    QByteArray head;
  };
  // The lengths sit on both sides of each change of width: 255 is the last that fits one byte,
  // 65535 the last that fits two, and 65536 goes straight to four bytes, 00 01 00 00. A head is
  // the marker 01, the width, then the length with its high byte first.
  const Case cases[] = {
      {0, hex("01 01 00")},      {1, hex("01 01 01")},        {255, hex("01 01 ff")},
      {256, hex("01 02 01 00")}, {65535, hex("01 02 ff ff")}, {65536, hex("01 04 00 01 00 00")},
  };
  for (const Case& c : cases) {
    const QByteArray body(c.length, 'x');
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Utilitaires::WriteString(out, body));
    EXPECT_EQ(bytes.left(c.head.size()).toHex(), c.head.toHex()) << "length " << c.length;
    EXPECT_EQ(bytes.size(), c.head.size() + c.length);

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    bool ok = false;
    EXPECT_EQ(Utilitaires::ReadStringBytes(in, 1, &ok), body) << "length " << c.length;
    EXPECT_TRUE(ok);
    // The reader must stop exactly at the end of the record, since in a file the next record
    // starts there.
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(PreferenceTextRecord, ReadsTheOlderForms) {
  struct Case {
    const char* bytes;
    int width;
    QByteArray text;
    // Where the reader must stand afterwards. For "05 68 65 6c 6c 6f 21" that is 1 length byte
    // plus 5 text bytes, so 6, and the trailing 21 stays unread.
    qint64 consumed;
  };
  const Case cases[] = {
      {"01 00 41 42", 1, "", 2},                // marker and tag 0: the empty text
      {"01 41 42", 1, "A", 2},                  // a one-byte text "A" in the older form
      {"05 68 65 6c 6c 6f 21", 1, "hello", 6},  // unmarked, one-byte length
      {"00 03 61 62 63", 2, "abc", 5},          // unmarked, two-byte length
      {"00 00 00 02 68 69", 4, "hi", 6},        // unmarked, four-byte length
      {"00", 1, "", 1},                         // unmarked empty text
  };
  for (const Case& c : cases) {
    QByteArray bytes = hex(c.bytes);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    bool ok = false;
    EXPECT_EQ(Utilitaires::ReadStringBytes(in, c.width, &ok), c.text) << c.bytes;
    EXPECT_TRUE(ok) << c.bytes;
    EXPECT_EQ(in.pos(), c.consumed) << c.bytes;
  }
}

TEST(PreferenceTextRecord, TheCallersEncodingAppliesToOneByteFormsOnly) {
  // Three records in a row, each meant to read as "é". The first and last hold the single Latin-1
  // byte e9, in the marked and the older form. The middle one has a two-byte length and holds c3
  // a9, which is UTF-8: decoding it with the caller's Latin-1 would give two characters instead of
  // one.
  QByteArray bytes = hex("01 01 01 e9  01 02 00 02 c3 a9  01 e9");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  const QString latin1 = QStringLiteral("ISO-8859-1");
  EXPECT_EQ(Utilitaires::ReadString(in, latin1), QStringLiteral("é"));
  EXPECT_EQ(Utilitaires::ReadString(in, latin1), QStringLiteral("é"));
  EXPECT_EQ(Utilitaires::ReadString(in, latin1), QStringLiteral("é"));
}

TEST(PreferenceTextRecord, ReportsARecordCutShort) {
  QByteArray bytes = hex("01 01 05 61 62");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  // Starts true so that the failure has to be reported by the call itself. The record announces 5
  // bytes and holds 2, and those 2 are still returned.
  bool ok = true;
  EXPECT_EQ(Utilitaires::ReadStringBytes(in, 1, &ok), QByteArray("ab"));
  EXPECT_FALSE(ok);
}

// ------------------------------------------------------------------- file

TEST_F(PreferenceTest, AnEmptyStoreWritesThePageSetupTextAndACountOfZero) {
  {
    Preference store(QStringLiteral("Test Prefs"), QStringLiteral("spap"), QStringLiteral("pref"));
    EXPECT_EQ(store.filePath(), pathOf(QStringLiteral("Test Prefs")));
    // Created holding the empty store, never as a file of no bytes (which
    // reads as one cut short).
    EXPECT_EQ(readFile(store.filePath()).toHex(), hex("01 01 00 00 00").toHex());
    EXPECT_TRUE(store.WriteAll());
    EXPECT_EQ(readFile(store.filePath()).toHex(), hex("01 01 00 00 00").toHex());
  }
  // The file may hold a server password: private to the user.
  const QFile::Permissions filePerms = QFileInfo(pathOf(QStringLiteral("Test Prefs"))).permissions();
  // The group and other bits are masked out and must all be clear. The exact modes are checked in
  // the PreferenceModes tests.
  EXPECT_EQ(filePerms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
  EXPECT_TRUE(filePerms & QFile::ReadOwner);
  EXPECT_TRUE(filePerms & QFile::WriteOwner);
  const QFile::Permissions folderPerms = QFileInfo(folder()).permissions();
  EXPECT_EQ(folderPerms & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
            QFile::Permissions());
}

TEST_F(PreferenceTest, EntriesAreWrittenAsNameValueRecordsInEntryOrder) {
  Preference store(QStringLiteral("p"), QStringLiteral("spap"), QStringLiteral("pref"));
  // The third argument defers the write: this entry stays in memory until the next call, which has
  // no such argument, writes both. The bytes are the empty page-setup text, the count 00 02, then
  // a name and a value for each entry. Lengths count UTF-8 bytes, so "é" has length 2, and the
  // number 1 is stored as the text "1", byte 31.
  store.SetPrefValue(QStringLiteral("ip"), QStringLiteral("é"), true);
  store.SetPrefValue(QStringLiteral("n"), 1);
  EXPECT_EQ(readFile(store.filePath()).toHex(),
            hex("01 01 00  00 02  01 01 02 69 70  01 01 02 c3 a9  01 01 01 6e  01 01 01 31").toHex());

  const QString longValue(300, QLatin1Char('v'));
  store.SetPrefValue(QStringLiteral("IP"), longValue);  // same entry, other case
  const QByteArray bytes = readFile(store.filePath());
  // 300 bytes take the two-byte length 01 2c.
  EXPECT_EQ(bytes.left(14).toHex(), hex("01 01 00  00 02  01 01 02 69 70  01 02 01 2c").toHex());
  // The head is 3 bytes of page-setup text, 2 of count, 5 for the name "ip" and 4 for the marker,
  // width and length of the value, so the value itself starts at offset 14.
  EXPECT_EQ(bytes.mid(14, 300), longValue.toUtf8());

  // A second store on the same file shows what was really written, free of anything the first one
  // holds in memory.
  Preference again(QStringLiteral("p"), QStringLiteral("spap"), QStringLiteral("pref"));
  ASSERT_EQ(again.count(), 2);
  EXPECT_EQ(again.nameAt(0), QStringLiteral("ip"));  // the case first written stays
  EXPECT_EQ(again.GetPrefValue(QStringLiteral("Ip")), longValue);
  EXPECT_EQ(again.GetPrefIntegerValue(QStringLiteral("n")), 1);
}

TEST_F(PreferenceTest, ReadsAFileInTheOlderUnmarkedForm) {
  // Plain one-byte-length texts: an empty page-setup text, two entries.
  writeFile(pathOf(QStringLiteral("old")), hex("00  00 02  08") + QByteArray("ipserveu") + hex("09") + "127.0.0.1" +
                                               hex("05") + "hello" + hex("05") + "world");
  Preference store(QStringLiteral("old"), QString(), QString());
  ASSERT_EQ(store.count(), 2);
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("ipserveu")), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("hello")), QStringLiteral("world"));
}

// A file that does not read whole is neither taken in part nor written
// over: it is kept beside the new one under a dated name, byte for byte,
// the store starts from the defaults, and the user is told both. A file
// that reads whole says nothing.
TEST_F(PreferenceTest, AnUnreadableFileIsKeptAsideAndTheDefaultsAreUsed) {
  // Three whole entries, a=1, b=2 and c=3, put behind different counts below.
  const QByteArray pairs = hex("01 01 01 61 01 01 01 31  01 01 01 62 01 01 01 32  01 01 01 63 01 01 01 33");
  QByteArray noise;
  // Computed rather than random, so each run sees the same bytes. The first is 41, not the marker
  // 01, so it reads as an unmarked length; after those 41 bytes the count is 35 and 108, or 9068
  // entries, far more than the 300 bytes can hold.
  for (int i = 0; i < 300; ++i) noise.append(char((i * 73 + 41) % 256));
  const struct {
    const char* what;
    // In the first case the value of b announces 9 bytes and has one, although a=1 before it is
    // whole. A count of 1 before three entries is refused here, while 65537 entries behind a count
    // of 1 are accepted in MoreEntriesThanTheCountHoldsAreNotLostOnReading, because that is what a
    // wrapped 16-bit count looks like.
    QByteArray bytes;
  } cases[] = {
      {"cut inside a pair", hex("01 01 00 00 03  01 01 01 61 01 01 01 31  01 01 01 62  01 01 09 32")},
      {"a count that is not its entries'", hex("01 01 00 00 01") + pairs},
      {"entries after a count of zero", hex("01 01 00 00 00") + pairs},
      {"cut inside the count", hex("01 01 00 00")},
      {"random bytes", noise},
      {"no bytes at all", QByteArray()},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh doubles for each case, so the list of shown texts compared below holds the alert of
    // this case alone.
    qrxtest::installFreshDoubles();
    // A new name per case keeps the dated copies apart: the test clock stands still, so one name
    // would give the same copy name each time.
    const QString name = QStringLiteral("prefs %1").arg(++n);
    writeFile(pathOf(name), c.bytes);
    Preference store(name, QString(), QString());
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(store.PrefExists(QStringLiteral("a")));
    // The clock of the tests reads 2024-03-15 10:30:00.
    const QString aside = pathOf(name + QStringLiteral(" (unreadable 2024-03-15 103000)"));
    EXPECT_EQ(readFile(aside), c.bytes);
    EXPECT_EQ(readFile(pathOf(name)).toHex(), hex("01 01 00 00 00").toHex());
    EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
              QStringList{QStringLiteral("The preferences could not be read: every setting is back to its default.\n"
                                         "The unreadable file was kept as ") +
                          aside});
    // The new file is the store's; the one kept aside stays as it was.
    store.SetPrefValue(QStringLiteral("a"), QStringLiteral("new"));
    Preference again(name, QString(), QString());
    EXPECT_EQ(again.GetPrefValue(QStringLiteral("a")), QStringLiteral("new"));
    EXPECT_EQ(readFile(aside), c.bytes);
  }
  // Whole files, of an empty store or not, read without a word.
  qrxtest::installFreshDoubles();
  writeFile(pathOf(QStringLiteral("whole")), hex("01 01 00 00 03") + pairs);
  writeFile(pathOf(QStringLiteral("empty")), hex("01 01 00 00 00"));
  EXPECT_EQ(Preference(QStringLiteral("whole"), QString(), QString()).count(), 3);
  EXPECT_EQ(Preference(QStringLiteral("empty"), QString(), QString()).count(), 0);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  // The wildcards would also match a copy kept aside, such as "whole (unreadable ...)", so exactly
  // two files means neither store set anything aside.
  EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("whole*"), QStringLiteral("empty*")}, QDir::Files).size(), 2);
}

TEST_F(PreferenceTest, MoreEntriesThanTheCountHoldsAreNotLostOnReading) {
  BareStore store(QStringLiteral("big"), QString(), QString());
  QByteArray bytes = hex("01 01 00 00 01");  // the count as older stores wrote it, modulo 65536
  // One more than 65536, so the count wraps to 1, the 00 01 in the bytes above. Trusting the count
  // would keep one entry and lose the other 65536.
  const int n = 65537;
  for (int i = 0; i < n; ++i) {
    const QByteArray name = "k" + QByteArray::number(i);
    // One entry: marker 01, width 1, the length and the name, then the value "x" as a marked
    // one-byte record. The longest name, "k65536", has 6 characters, so its length fits the single
    // byte.
    bytes += char(1) + QByteArray(1, 1) + char(name.size()) + name + hex("01 01 01 78");
  }
  EXPECT_TRUE(store.deserialize(bytes));
  ASSERT_EQ(store.count(), n);
  const QByteArray written = store.serialize();
  // When writing, the count stops at 65535 instead of wrapping, and the read below must still take
  // in all 65537 entries that follow it.
  EXPECT_EQ(written.mid(3, 2).toHex(), hex("ff ff").toHex());
  EXPECT_TRUE(store.deserialize(written));
  EXPECT_EQ(store.count(), n);
}

TEST_F(PreferenceTest, DeferredSetsAndRemovalsLeaveTheFileAlone) {
  Preference store(QStringLiteral("d"), QString(), QString());
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("1"));
  const QByteArray before = readFile(store.filePath());
  store.SetPrefValue(QStringLiteral("b"), QStringLiteral("2"), true);
  store.RemoveOnePref(QStringLiteral("a"));
  store.RemoveSomePrefs(QStringLiteral("b"));
  // Memory and file now differ: the store is empty while the file still holds a=1. Removals reach
  // the disk with the next write, here WriteAll.
  EXPECT_EQ(readFile(store.filePath()), before);
  EXPECT_EQ(store.count(), 0);
  store.WriteAll();
  EXPECT_EQ(readFile(store.filePath()).toHex(), hex("01 01 00 00 00").toHex());
}

// The file's inode: a write puts a new file in place.
ino_t inodeOf(const QString& path) {
  // Zero stands for a file that cannot be looked up; the test using it first asserts that the
  // number it starts from is not zero.
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(PreferenceTest, AStoreWithNothingNewLeavesItsFileAlone) {
  Preference store(QStringLiteral("same"), QString(), QString());
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("1"));
  // Comparing contents could not tell a skipped write from one that put the same bytes back. The
  // inode can, because a write replaces the file.
  const ino_t written = inodeOf(store.filePath());
  ASSERT_NE(written, 0u);
  EXPECT_TRUE(store.WriteAll());
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("1"));  // the value it has
  EXPECT_EQ(inodeOf(store.filePath()), written);

  // A store reading the file has nothing new either, until it changes.
  {
    Preference reader(QStringLiteral("same"), QString(), QString());
    EXPECT_TRUE(reader.WriteAll());
    EXPECT_EQ(inodeOf(store.filePath()), written);
  }
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("2"));
  const ino_t changed = inodeOf(store.filePath());
  // The old file is still there while its replacement is being made, so the two cannot share an
  // inode number.
  EXPECT_NE(changed, written);

  // A file another program rewrote since is written again, as before.
  writeFile(store.filePath(), QByteArray("other"));
  // Nothing changed in the store since its last write, so a mere "modified" flag would skip this
  // one. The state of the file on disk has to count as well.
  EXPECT_TRUE(store.WriteAll());
  Preference again(QStringLiteral("same"), QString(), QString());
  EXPECT_EQ(again.GetPrefValue(QStringLiteral("a")), QStringLiteral("2"));
  // So is a file that is gone.
  ASSERT_TRUE(QFile::remove(store.filePath()));
  EXPECT_TRUE(store.WriteAll());
  EXPECT_TRUE(QFile::exists(store.filePath()));
}

// ---------------------------------------------------------------- values

TEST_F(PreferenceTest, TypedValuesReadBackAsTheirTextsSay) {
  Preference store(QStringLiteral("t"), QString(), QString());
  struct Case {
    const char* stored;
    qint64 integer;
    bool boolean;
  };
  // Integers take the leading number and cut it toward zero, so "-3.7" gives -3 and not -4, and
  // text without a leading number gives 0. A boolean is true for "1" alone among these: "true",
  // "12.9" and "42abc" are all false, so it is not a test for non-zero.
  const Case cases[] = {{"12.9", 12, false}, {"-3.7", -3, false}, {"", 0, false},  {"abc", 0, false},
                        {"1", 1, true},      {"true", 0, false},  {"0", 0, false}, {"42abc", 42, false}};
  for (const Case& c : cases) {
    store.SetPrefValue(QStringLiteral("v"), QString::fromUtf8(c.stored), true);
    EXPECT_EQ(store.GetPrefIntegerValue(QStringLiteral("v")), c.integer) << c.stored;
    EXPECT_EQ(store.GetPrefBoolValue(QStringLiteral("v")), c.boolean) << c.stored;
  }
  EXPECT_EQ(store.GetPrefIntegerValue(QStringLiteral("absent")), 0);
  EXPECT_FALSE(store.GetPrefBoolValue(QStringLiteral("absent")));

  // This is -(2^53 + 1), which a double cannot hold: passing through floating point on the way in
  // or out would turn the final 3 into a 2.
  store.SetPrefValue(QStringLiteral("big"), Q_INT64_C(-9007199254740993), true);
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("big")), QStringLiteral("-9007199254740993"));
  EXPECT_EQ(store.GetPrefIntegerValue(QStringLiteral("big")), Q_INT64_C(-9007199254740993));
  store.SetPrefValue(QStringLiteral("flag"), true, true);
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("flag")), QStringLiteral("1"));

  // The stored text stops at whole seconds, so the time is built without milliseconds; otherwise
  // it would not compare equal when read back.
  const QDateTime when(QDate(2024, 2, 29), QTime(23, 5, 7));
  store.SetPrefValue(QStringLiteral("when"), when, true);
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("when")), QStringLiteral("2024-02-29 23:05:07"));
  EXPECT_EQ(store.GetPrefDateValue(QStringLiteral("when")), when);
  EXPECT_FALSE(store.GetPrefDateValue(QStringLiteral("absent")).isValid());
  EXPECT_THROW(store.SetPrefValue(QStringLiteral("when"), QDateTime(), true), NilObjectException);

  store.SetPrefValue(QStringLiteral("folder"), QFileInfo(dir.path()), true);
  EXPECT_EQ(store.GetPrefFolderItemValue(QStringLiteral("folder")).absoluteFilePath(), dir.path());
  EXPECT_TRUE(store.GetPrefFolderItemValue(QStringLiteral("absent")).filePath().isEmpty());
  EXPECT_THROW(store.SetPrefValue(QStringLiteral("folder"), QFileInfo(), true), NilObjectException);
}

TEST_F(PreferenceTest, AStringArrayReplacesOnlyItsOwnEntries) {
  Preference store(QStringLiteral("arr"), QString(), QString());
  // An array is kept as ordinary entries named by its name and an index of at least three digits.
  // These three look like an earlier array of three elements, and the two entries after them
  // merely share the prefix.
  store.SetPrefValue(QStringLiteral("recent000"), QStringLiteral("old0"), true);
  store.SetPrefValue(QStringLiteral("recent001"), QStringLiteral("old1"), true);
  store.SetPrefValue(QStringLiteral("recent002"), QStringLiteral("old2"), true);
  store.SetPrefValue(QStringLiteral("recentsearch"), QStringLiteral("kept"), true);
  store.SetPrefValue(QStringLiteral("recent_table"), QStringLiteral("kept too"), true);

  store.SetPrefValue(QStringLiteral("Recent"), QStringList{QStringLiteral("a"), QString()});
  // An empty element is an entry like the others and does not end the list.
  EXPECT_EQ(store.GetPrefStringArrayValue(QStringLiteral("recent")), (QStringList{QStringLiteral("a"), QString()}));
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("recentsearch")), QStringLiteral("kept"));
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("recent_table")), QStringLiteral("kept too"));
  // The new list is shorter than the old one. If recent002 were left behind, reading would run on
  // into it and give "old2" as a third element.
  EXPECT_FALSE(store.PrefExists(QStringLiteral("recent002")));
  // Four entries remain: the two kept ones, then the new array at the end under the case just
  // given. Index 4 - 2 is therefore its first element.
  EXPECT_EQ(store.nameAt(store.count() - 2), QStringLiteral("Recent000"));

  // Written to the file whatever deferWrite said.
  Preference reread(QStringLiteral("arr"), QString(), QString());
  EXPECT_EQ(reread.GetPrefStringArrayValue(QStringLiteral("recent")), (QStringList{QStringLiteral("a"), QString()}));

  // An empty array changes nothing and writes nothing.
  const QByteArray before = readFile(store.filePath());
  // Setting an empty list is not a way to clear an array; DeletePrefStringArrayValue, used below,
  // is.
  store.SetPrefValue(QStringLiteral("recent"), QStringList());
  EXPECT_EQ(store.GetPrefStringArrayValue(QStringLiteral("recent")).size(), 2);
  EXPECT_EQ(readFile(store.filePath()), before);

  store.DeletePrefStringArrayValue(QStringLiteral("recent"));
  EXPECT_TRUE(store.GetPrefStringArrayValue(QStringLiteral("recent")).isEmpty());
  EXPECT_TRUE(store.PrefExists(QStringLiteral("recentsearch")));
}

TEST_F(PreferenceTest, AStringArrayStopsAtTheFirstMissingIndex) {
  Preference store(QStringLiteral("gap"), QString(), QString());
  store.SetPrefValue(QStringLiteral("list000"), QStringLiteral("x"), true);
  store.SetPrefValue(QStringLiteral("list002"), QStringLiteral("z"), true);
  // Reading counts up from 000 and ends at the missing 001, so "z" under 002 is never reached.
  EXPECT_EQ(store.GetPrefStringArrayValue(QStringLiteral("list")), QStringList{QStringLiteral("x")});
  EXPECT_TRUE(store.GetPrefStringArrayValue(QStringLiteral("none")).isEmpty());

  QStringList many;
  // Indexes run to 1001, past what three digits hold. The padding is a minimum width, so many999
  // is followed by many1000, and reading has to carry on across that change.
  for (int i = 0; i < 1002; ++i) many.append(QString::number(i));
  store.SetPrefValue(QStringLiteral("many"), many);
  EXPECT_TRUE(store.PrefExists(QStringLiteral("many1001")));
  EXPECT_EQ(store.GetPrefStringArrayValue(QStringLiteral("many")), many);
}

TEST_F(PreferenceTest, RemoveSomePrefsTakesEveryNameWithThePrefix) {
  Preference store(QStringLiteral("rm"), QString(), QString());
  for (const char* name : {"_windowpos_left_A", "_WINDOWPOS_top_A", "_window", "other"})
    store.SetPrefValue(QString::fromLatin1(name), QStringLiteral("1"), true);
  // The match ignores case, so both position entries go, while "_window" is shorter than the
  // prefix and stays.
  store.RemoveSomePrefs(QStringLiteral("_windowpos_"));
  EXPECT_EQ(store.count(), 2);
  EXPECT_TRUE(store.PrefExists(QStringLiteral("_window")));
  // Every name starts with the empty prefix, so this call empties the store.
  store.RemoveSomePrefs(QString());
  EXPECT_EQ(store.count(), 0);
}

// ---------------------------------------------------------- file location

TEST_F(PreferenceTest, AFileInTheOlderLocationIsCopiedOnceIntoTheNewFolder) {
  // The older location is the configuration folder itself, one level above the store's folder. The
  // bytes hold one entry, a=1.
  writeFile(dir.path() + QStringLiteral("/moved"), hex("01 01 00 00 01 01 01 01 61 01 01 01 31"));
  {
    Preference store(QStringLiteral("moved"), QString(), QString());
    EXPECT_EQ(store.GetPrefValue(QStringLiteral("a")), QStringLiteral("1"));
    store.SetPrefValue(QStringLiteral("a"), QStringLiteral("2"));
  }
  EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/moved")));  // the old file stays
  // Once the folder exists the old location is not looked at again.
  writeFile(dir.path() + QStringLiteral("/moved"), hex("01 01 00 00 01 01 01 01 61 01 01 01 39"));
  Preference again(QStringLiteral("moved"), QString(), QString());
  // The old file now says 9, so reading 9 here would mean it had been copied again over the newer
  // value.
  EXPECT_EQ(again.GetPrefValue(QStringLiteral("a")), QStringLiteral("2"));
}

// Said once, naming the folder, however many stores look for it (the
// demo's sample store and the application's). Tests run as root, which
// writes anywhere: the folder cannot be made where a plain file stands,
// as for a home without write rights.
TEST_F(PreferenceTest, AFolderThatCannotBeMadeLeavesTheStoreInMemoryWithAnAlert) {
  // Two obstacles: a plain file where the store's folder belongs, then one higher up, where "home"
  // is a file and neither .config nor the folder below it can be made.
  for (const QString& blocked : {folder(), dir.path() + QStringLiteral("/home")}) {
    SCOPED_TRACE(blocked.toStdString());
    qrxtest::installFreshDoubles();
    writeFile(blocked, QByteArray("a plain file where a folder should be"));
    const QString config = blocked == folder() ? dir.path() : blocked + QStringLiteral("/.config");
    const QString shownFolder = config + QStringLiteral("/" QRX_BUNDLE_IDENTIFIER);
    Preference::overrideConfigFolder(config);
    Preference store(QStringLiteral("x"), QString(), QString());
    Preference another(QStringLiteral("y"), QString(), QString());
    EXPECT_TRUE(store.filePath().isEmpty());
    EXPECT_TRUE(another.filePath().isEmpty());
    // Two stores give one alert. The second round names another folder and expects an alert again,
    // so it is held back per folder and not once for the whole process.
    ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
    EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].message, QStringLiteral("Unable to create Preferences file"));
    EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].explanation,
              QStringLiteral("The folder ") + shownFolder +
                  QStringLiteral(" cannot be made or written: the settings of this session will not be kept."));
  }
  // The configuration folder is still the blocked one from the last round. Values work in memory,
  // and WriteAll reports that nothing was saved.
  Preference store(QStringLiteral("x"), QString(), QString());
  store.SetPrefValue(QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("k")), QStringLiteral("v"));
  EXPECT_FALSE(store.WriteAll());
}

TEST_F(PreferenceTest, AFailedWriteKeepsTheFileThatWasThere) {
  Preference store(QStringLiteral("keep"), QString(), QString());
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("1"));
  const QByteArray before = readFile(store.filePath());
  // The replacement cannot be created beside the file: a folder stands in
  // the way of the target's name, so nothing may be truncated or lost.
  QFile::remove(store.filePath());
  ASSERT_TRUE(QDir().mkdir(store.filePath()));
  // Deferred, so that the failed write shows in the result of WriteAll below.
  store.SetPrefValue(QStringLiteral("a"), QStringLiteral("2"), true);
  EXPECT_FALSE(store.WriteAll());
  // rmdir removes empty folders only, so this also shows that nothing was left inside the one
  // standing in the way.
  ASSERT_TRUE(QDir().rmdir(store.filePath()));
  writeFile(store.filePath(), before);
  // The failed attempt must not count as done: the value "2" is still pending and is written now
  // that the name is free again.
  EXPECT_TRUE(store.WriteAll());
  EXPECT_NE(readFile(store.filePath()), before);
}

// ------------------------------------------------------------- modes

namespace {

// The store's folder and file with no help from the umask: everything a
// process creates would be open to all.
class PreferenceModes : public PreferenceTest {
protected:
  void SetUp() override {
    PreferenceTest::SetUp();
    // The umask belongs to the whole process, so the previous one is kept here and put back in
    // TearDown; otherwise later tests would create files open to everyone.
    oldMask = ::umask(0);
  }
  void TearDown() override {
    ::umask(oldMask);
    PreferenceTest::TearDown();
  }
  // Gives the permission bits without the file type, looking at a link itself rather than its
  // target. A failed lookup gives 0xFFFF, which lies outside 07777 and so matches no expected
  // mode.
  static unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFu;
  }
  // Names in a watched folder whose mode was changed after they were made
  // (the folder's own changes not counted); a file or folder made with the
  // right mode never needs that.
  struct ModeChanges {
    // The watch sees changes from its creation on, so it must be made before the store under test.
    // Attribute changes are the one thing watched: creating a file with its final mode leaves no
    // event, a later chmod does. The descriptor is non-blocking so that reading an empty queue
    // ends instead of waiting.
    explicit ModeChanges(const QString& folder) : fd(inotify_init1(IN_NONBLOCK)) {
      inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_ATTRIB);
    }
    ~ModeChanges() { ::close(fd); }
    QStringList names() const {
      QStringList changed;
      alignas(inotify_event) char events[4096];
      // Reads until the queue is empty. Each event is a fixed header followed by len bytes of
      // name, so the step to the next one is the header size plus len. An event with len 0
      // concerns the watched folder itself and is skipped.
      for (ssize_t n; (n = ::read(fd, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
          if (reinterpret_cast<inotify_event*>(at)->len > 0)
            changed << QFile::decodeName(reinterpret_cast<inotify_event*>(at)->name);
      return changed;
    }
    int fd;
  };
  mode_t oldMask = 0;
};

}  // namespace

TEST_F(PreferenceModes, ANewFolderAndFileAreOwnerOnlyFromTheStart) {
  // Watches the parent, since the store's folder does not exist yet: a folder made open and
  // narrowed afterwards would show up here by name.
  const ModeChanges inConfig(dir.path());
  {
    Preference store(QStringLiteral("Test Prefs"), QString(), QString());
    store.SetPrefValue(QStringLiteral("a"), QStringLiteral("1"));
  }
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(pathOf(QStringLiteral("Test Prefs"))), 0600u);
  EXPECT_TRUE(inConfig.names().isEmpty()) << inConfig.names().join(' ').toStdString();
}

TEST_F(PreferenceModes, AnExistingFolderOpenToOthersIsMadeOwnerOnly) {
  ASSERT_TRUE(QDir().mkdir(folder()));
  ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
  ASSERT_EQ(modeOf(folder()), 0755u);
  // Started after the permissions were set above, so that change is not seen. The store's own
  // narrowing of the folder to 0700 arrives without a name and is not counted, which leaves
  // changes to the files inside.
  const ModeChanges inFolder(folder());
  Preference store(QStringLiteral("Test Prefs"), QString(), QString());
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(store.filePath()), 0600u);
  // The file itself was made with its mode, not given it afterwards.
  EXPECT_TRUE(inFolder.names().isEmpty()) << inFolder.names().join(' ').toStdString();
}

TEST_F(PreferenceModes, AFileOpenToOthersIsMadeOwnerOnlyBeforeItIsRewritten) {
  Preference store(QStringLiteral("Test Prefs"), QString(), QString());
  ASSERT_TRUE(QFile::setPermissions(store.filePath(),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  store.SetPrefValue(QStringLiteral("password"), QStringLiteral("secret"));
  EXPECT_TRUE(store.WriteAll());
  EXPECT_EQ(modeOf(store.filePath()), 0600u);
  // A file removed meanwhile is made again, owner-only, and the new content
  // is put in place without any change of mode on that name.
  ASSERT_TRUE(QFile::remove(store.filePath()));
  const ModeChanges inFolder(folder());
  EXPECT_TRUE(store.WriteAll());
  EXPECT_EQ(modeOf(store.filePath()), 0600u);
  // Looks for this one name instead of expecting no changes at all, so a mode set on a replacement
  // under another name, before it is moved into place, is allowed.
  EXPECT_FALSE(inFolder.names().contains(QStringLiteral("Test Prefs")));
  Preference again(QStringLiteral("Test Prefs"), QString(), QString());
  EXPECT_EQ(again.GetPrefValue(QStringLiteral("password")), QStringLiteral("secret"));
}

TEST_F(PreferenceModes, AFileBroughtFromTheOlderLocationIsOwnerOnly) {
  writeFile(dir.path() + QStringLiteral("/moved"), hex("01 01 00 00 01 01 01 01 61 01 01 01 31"));
  // With the umask at 0 the planted file is open to all. This makes sure of that starting point,
  // so 0600 below cannot simply have been carried over from the old file.
  ASSERT_EQ(modeOf(dir.path() + QStringLiteral("/moved")), 0666u);
  Preference store(QStringLiteral("moved"), QString(), QString());
  EXPECT_EQ(store.GetPrefValue(QStringLiteral("a")), QStringLiteral("1"));
  EXPECT_EQ(modeOf(store.filePath()), 0600u);
  EXPECT_EQ(modeOf(folder()), 0700u);
}

// ------------------------------------------------------ module functions

TEST_F(PreferenceTest, ModuleFunctionsNeedTheStore) {
  EXPECT_THROW(Utilitaires::GetPrefValue(QStringLiteral("a")), NilObjectException);
  EXPECT_THROW(Utilitaires::SetPrefValue(QStringLiteral("a"), 1), NilObjectException);
  EXPECT_THROW(Utilitaires::WriteAllPreferences(), NilObjectException);
  // The folder-item setter given no item does nothing at all.
  EXPECT_NO_THROW(Utilitaires::SetPrefValue(QStringLiteral("a"), QFileInfo()));

  Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("m"), QString(), QString());
  Utilitaires::SetPrefValue(QStringLiteral("ipport"), 5432);
  // Another case of the same name replaces the number with a text, so there is still one entry,
  // and the text reads back as an integer.
  Utilitaires::SetPrefValue(QStringLiteral("IPPort"), QStringLiteral("5433"));
  EXPECT_EQ(Utilitaires::mLocalPreferences->count(), 1);
  EXPECT_EQ(Utilitaires::GetPrefIntegerValue(QStringLiteral("ipport")), 5433);
  Utilitaires::SetPrefValue(QStringLiteral("folder"), QFileInfo(dir.path()));
  // The module function ignores an empty item and leaves the stored folder as it was, where the
  // store's own setter throws NilObjectException.
  Utilitaires::SetPrefValue(QStringLiteral("folder"), QFileInfo());
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(QStringLiteral("folder")).absoluteFilePath(), dir.path());
  EXPECT_TRUE(Utilitaires::PreferenceExists(QStringLiteral("FOLDER")));
  EXPECT_FALSE(Utilitaires::GetPrefBoolValue(QStringLiteral("absent")));
}

TEST_F(PreferenceTest, ExitPreferencesWritesEachTimeAndReportsAMissingStore) {
  // Without a store this shows an alert rather than throwing, unlike WriteAllPreferences.
  Utilitaires::ExitPreferences();
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].message,
            QStringLiteral("Erreur: fermeture du fichier de Préférences !"));

  Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("e"), QString(), QString());
  // Deferred, so the bytes checked below can only have reached the file through ExitPreferences.
  Utilitaires::mLocalPreferences->SetPrefValue(QStringLiteral("a"), QStringLiteral("1"), true);
  Utilitaires::ExitPreferences();
  const QString path = Utilitaires::mLocalPreferences->filePath();
  EXPECT_EQ(readFile(path).toHex(), hex("01 01 00 00 01 01 01 01 61 01 01 01 31").toHex());
  // The store stays in place and usable after the first call, and a second call must write what
  // changed since. The count of messages below is still one, the alert from the start of the test.
  Utilitaires::mLocalPreferences->SetPrefValue(QStringLiteral("a"), QStringLiteral("2"), true);
  Utilitaires::ExitPreferences();
  EXPECT_EQ(readFile(path).right(1), QByteArray("2"));
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
}

}  // namespace
