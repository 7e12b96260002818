// The record list's drag and drop rules that need no widget (ListDrag):
// the items and pictures of a drag of records, the reading of a drop, the
// drop's kind, and the bytes a dropped file stores.
#include "ListTestSupport.h"

#include "fields/PictureFixtures.h"
#include "list/ListDrag.h"

#include <QFile>
#include <QTemporaryDir>

using namespace listtest;

namespace {

platform::DragItem item(const char* type, const QByteArray& value) {
  platform::DragItem made;
  made.set(type, value);
  return made;
}

// The leftmost and rightmost opaque pixels of a picture's row; (-1, -1)
// when the row has none.
std::pair<int, int> opaqueSpan(const QImage& picture, int y) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < picture.width(); ++x) {
    if (qAlpha(picture.pixel(x, y)) < 128) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

int countOf(const QImage& picture, QRgb colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) == colour) ++count;
  return count;
}

}  // namespace

// ------------------------------------------------------------ dragging out

TEST(ListDragRules, RecordItemsHoldOneValuePerItemAfterAnEmptyFirstItem) {
  const platform::DragItems items = ListDrag::recordItems(q("Album"), 3, {12, -4, 9223372036854775807LL});
  ASSERT_EQ(items.size(), 6u);
  EXPECT_TRUE(items[0].entries.empty());
  const std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"TABL", "Album"}, {"NBDR", "3"}, {"ROID", "12"}, {"ROID", "-4"}, {"ROID", "9223372036854775807"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(items[i + 1].entries.size(), 1u) << i;
    EXPECT_EQ(items[i + 1].entries[0], expected[i]) << i;
  }
  // What a drop reads back is what was dragged.
  const ListDrag::DroppedRecords read = ListDrag::readRecords(items);
  EXPECT_EQ(read.table, q("Album"));
  EXPECT_EQ(read.count, 3);
  EXPECT_EQ(read.rowIDs, (std::vector<qint64>{12, -4, 9223372036854775807LL}));
}

TEST(ListDragRules, TheOvalWidensByOneDigitWidthPerDecade) {
  const std::vector<std::pair<qint64, int>> cases = {{2, 20},   {9, 20},    {10, 28},    {99, 28},     {100, 36},
                                                     {999, 36}, {1000, 44}, {12345, 52}, {1000000, 68}};
  for (const auto& [rows, width] : cases) {
    EXPECT_EQ(ListDrag::countOvalWidth(rows), width) << rows;
    // Drawn without an icon, the oval is the only opaque thing on the row
    // through its middle, from x = 5 on.
    const QImage picture = ListDrag::countPicture(rows, nullptr);
    ASSERT_EQ(picture.size(), QSize(52, 64));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    const int drawnEnd = std::min(5 + width, 52) - 1;
    EXPECT_EQ(opaqueSpan(picture, 15), std::make_pair(5, drawnEnd)) << rows;
    EXPECT_EQ(opaqueSpan(picture, 40), std::make_pair(-1, -1)) << rows;
  }
}

TEST(ListDragRules, TheCountPictureLiesOverTheIconWithTheCountInWhite) {
  QImage icon(32, 80, QImage::Format_ARGB32);  // taller than the picture: cropped
  icon.fill(QColor(0, 0, 200));
  const QImage picture = ListDrag::countPicture(42, &icon);
  EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 0, 200));    // icon, outside the oval
  EXPECT_EQ(picture.pixel(31, 63), qRgb(0, 0, 200));  // icon, cropped at the bottom
  EXPECT_EQ(qAlpha(picture.pixel(40, 30)), 0);        // beside the icon
  EXPECT_EQ(picture.pixel(7, 15), qRgb(255, 0, 0));   // the oval, left of the text
  EXPECT_GT(countOf(picture, qRgb(255, 255, 255)), 10);
}

TEST(ListDragRules, OneRowDragsItsFrameAndSeveralTheCountPicture) {
  const QPoint mouse(130, 47);
  const ListDrag::DragPicture one = ListDrag::dragPicture(1, mouse, 525, 18, nullptr);
  EXPECT_EQ(one.image.size(), QSize(525, 18));
  EXPECT_EQ(one.hotSpot, QPoint(130, 0));  // the frame's top at the pointer, its left at the list's
  EXPECT_GT(qAlpha(one.image.pixel(0, 9)), 0);
  EXPECT_GT(qAlpha(one.image.pixel(524, 9)), 0);
  EXPECT_EQ(qAlpha(one.image.pixel(200, 9)), 0);

  const ListDrag::DragPicture two = ListDrag::dragPicture(2, mouse, 525, 18, nullptr);
  EXPECT_EQ(two.image.size(), QSize(52, 64));
  EXPECT_EQ(two.hotSpot, QPoint(0, 0));  // its top-left corner at the pointer
}

// ------------------------------------------------------------ reading a drop

TEST(ListDragRules, RowIDsAreStrict64BitDecimals) {
  const std::vector<std::pair<QByteArray, qint64>> cases = {
      {"12", 12},
      {"-5", -5},
      {"0", 0},
      {"007", 7},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", 0},  // one past the largest
      {"12a", 0},
      {" 12", 0},
      {"12 ", 0},
      {"+5", 0},
      {"1e3", 0},
      {"1.5", 0},
      {"0x1F", 0},
      {"-", 0},
      {"", 0},
      {"12;DROP TABLE album", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ListDrag::readRowID(text), value) << text.toStdString();
}

TEST(ListDragRules, ADropKeepsTheLastTableAndCountAndEveryRowInOrder) {
  const platform::DragItems items = {
      {},
      item("TABL", "album"),
      item("NBDR", "7"),
      item("ROID", "3"),
      item("TABL", "Track"),
      item("ROID", "x"),
      item("NBDR", "2.9"),  // a number, truncated
      item("ROID", "1"),
      item("FILD", "Title"),
  };
  const ListDrag::DroppedRecords read = ListDrag::readRecords(items);
  EXPECT_EQ(read.table, q("Track"));
  EXPECT_EQ(read.count, 2);
  EXPECT_EQ(read.rowIDs, (std::vector<qint64>{3, 0, 1}));

  EXPECT_TRUE(ListDrag::carriesTable(items, q("TRACK")));
  EXPECT_TRUE(ListDrag::carriesTable(items, q("Album")));
  EXPECT_FALSE(ListDrag::carriesTable(items, q("Playlist")));
  // The names of a list are whole: a blank after the comma belongs to the name.
  EXPECT_TRUE(ListDrag::carriesOneOfTables(items, q("artist,track")));
  EXPECT_FALSE(ListDrag::carriesOneOfTables(items, q("artist, track")));
  EXPECT_FALSE(ListDrag::carriesOneOfTables({item("TABL", "Track")}, q("Tracks,Trac")));
}

TEST(ListDragRules, TheDropKindFollowsTheConfigurationFirstMatchWinning) {
  using K = ListDrag::DropKind;
  struct Case {
    ListDrag::DropSetup setup;
    bool file;
    K kind;
  };
  const QString pictures = q("album.cover");
  const std::vector<Case> cases = {
      {{pictures, q(""), q("album.albumid"), q("album.artistid")}, true, K::Files},
      {{pictures, q(""), q("album.albumid"), q("album.artistid")}, false, K::Relink},
      {{q(""), q(""), q("album.albumid"), q("album.artistid")}, true, K::Relink},
      {{q(""), q(""), q("Album.AlbumId"), q("album.ArtistId")}, false, K::Relink},
      {{q(""), q(""), q("track.trackid"), q("playlisttrack.playlistid")}, false, K::Link},
      {{q(""), q("artist"), q("track.trackid"), q("playlisttrack.playlistid")}, false, K::AcceptedTables},
      {{pictures, q("artist"), q(""), q("")}, true, K::Files},
      {{q(""), q("artist"), q(""), q("")}, false, K::AcceptedTables},
      {{q(""), q(""), q(""), q("album.artistid")}, false, K::Nothing},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ListDrag::dropKind(cases[i].setup, cases[i].file), cases[i].kind) << i;
}

// ------------------------------------------------------------ dropped files

class DroppedFileBytes : public testing::Test {
protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir;
  const QImage picture = picturetest::twoColours(QSize(24, 16));
};

TEST_F(DroppedFileBytes, EachFormatStoresItsOwnKindOfBytes) {
  const QByteArray pdf = picturetest::pdfPages({q("Liner notes")});
  struct Case {
    QString name;
    QByteArray bytes;
    QByteArray magic;  // what the stored bytes begin with
    bool exact;        // the file's own bytes are stored
  };
  const std::vector<Case> cases = {
      {q("Notes.PDF"), pdf, "%PDF", true},
      {q("Cover.png"), picturetest::encoded(picture, "png"), "\x89PNG", false},
      {q("Cover.Tiff"), picturetest::encoded(picture, "tiff"), QByteArray("II*\0", 4), false},
      {q("Cover.bmp"), picturetest::encoded(picture, "bmp"), "BM", false},
      {q("Cover.jpg"), picturetest::encoded(picture, "jpeg"), "\xFF\xD8\xFF", false},
      {q("Back.JPEG"), picturetest::encoded(picture, "png"), "\xFF\xD8\xFF", false},  // a PNG named .jpeg: JPEG stored
      {q("Front.png"), picturetest::encoded(picture, "jpeg"), "\x89PNG", false},      // and the other way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const ListDrag::StoredFile stored = ListDrag::storedFileBytes(write(c.name, c.bytes));
    ASSERT_EQ(stored.outcome, ListDrag::FileOutcome::Stored);
    EXPECT_TRUE(stored.bytes.startsWith(c.magic));
    if (c.exact) {
      EXPECT_EQ(stored.bytes, c.bytes);
    } else {
      // Every stored picture still reads as the same picture.
      EXPECT_EQ(QImage::fromData(stored.bytes).size(), picture.size());
    }
  }
}

TEST_F(DroppedFileBytes, AGifKeepsItsOwnBytes) {
  // A GIF written by hand: 1 × 1, one colour (Qt reads GIF but does not
  // write it).
  const QByteArray gif = QByteArray::fromHex(
      "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
  const ListDrag::StoredFile stored = ListDrag::storedFileBytes(write(q("Dot.gif"), gif));
  ASSERT_EQ(stored.outcome, ListDrag::FileOutcome::Stored);
  EXPECT_EQ(stored.bytes, gif);
}

TEST_F(DroppedFileBytes, UnknownUnreadableAndBrokenFiles) {
  using O = ListDrag::FileOutcome;
  const QByteArray png = picturetest::encoded(picture, "png");
  const std::vector<std::pair<QString, O>> cases = {
      {write(q("Readme.txt"), "words"), O::UnknownFormat},
      {write(q("Cover"), png), O::UnknownFormat},  // no extension: nothing tells the format
      {write(q("Broken.png"), png.left(20)), O::Unreadable},
      {write(q("Broken.gif"), "GIF89a and nothing"), O::Unreadable},
      {write(q("Broken.pdf"), "%PDF-1.4\nnot a document"), O::Unreadable},
      {write(q("Empty.jpg"), QByteArray()), O::Unreadable},
      {dir.filePath(q("Missing.pdf")), O::Unreadable},
      {dir.filePath(q("Missing.tiff")), O::Unreadable},
  };
  for (const auto& [path, outcome] : cases) {
    const ListDrag::StoredFile stored = ListDrag::storedFileBytes(path);
    EXPECT_EQ(stored.outcome, outcome) << path.toStdString();
    EXPECT_TRUE(stored.bytes.isEmpty()) << path.toStdString();
  }
}
