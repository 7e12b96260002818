// The drag item list: round trips of ordered items, the process token, and
// malformed lists (cut anywhere, lying counts, trailing bytes) decoding to
// nothing.
#include "platform/DragItems.h"

#include <QMimeData>
#include <gtest/gtest.h>

using platform::DragItem;
using platform::DragItems;

namespace {

// Lists of typed entries are encoded to bytes and decoded again, directly or by way of QMimeData,
// then compared item by item. The tests of damaged lists start from a valid encoding and change
// one thing in it, so that a refusal can be put down to that change. The byte positions they use
// follow the encoded layout and have to move with it.
DragItem record(const char* table, const char* count, const char* rowID) {
  DragItem item;
  item.set("TABL", table);
  item.set("NBDR", count);
  if (rowID != nullptr) item.set("ROID", rowID);
  return item;
}

bool same(const DragItems& a, const DragItems& b) {
  // Comparing the sizes first keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].entries != b[i].entries) return false;
  return true;
}

}  // namespace

TEST(DragItems, RoundTripsKeepItemsEntriesAndEmptyData) {
  DragItem empty;
  DragItem binary;
  // The length is given because the data holds a zero byte, where a plain C string would end.
  binary.set("FILD", QByteArray("a\0b\xff", 4));
  binary.set("COLN", QByteArray(""));
  const DragItems cases[] = {
      {},
      {record("album", "1", "7")},
      {record("o'dd; \"name\"", "2", "3"), record("album", "2", nullptr), empty, binary},
  };
  for (const DragItems& items : cases) {
    const std::optional<DragItems> back = platform::decodeDragItems(platform::encodeDragItems(items));
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, items));
  }
  const DragItems decoded = *platform::decodeDragItems(platform::encodeDragItems({binary}));
  EXPECT_TRUE(decoded[0].has("COLN"));
  // Empty data must stay distinct from a missing entry: the first reads as an empty but non-null
  // value, the second as a null one.
  EXPECT_FALSE(decoded[0].value("COLN").isNull());
  EXPECT_TRUE(decoded[0].value("ROID").isNull());
}

TEST(DragItems, TypesAreFourBytesAndSetReplaces) {
  DragItem item;
  EXPECT_FALSE(item.set("ROI", "1"));
  EXPECT_FALSE(item.set("ROIDX", "1"));
  EXPECT_TRUE(item.set("ROID", "1"));
  EXPECT_TRUE(item.set("ROID", "2"));
  ASSERT_EQ(item.entries.size(), 1u);
  EXPECT_EQ(item.value("ROID"), QByteArray("2"));
}

TEST(DragItems, OnlyThisProcessesListsDecode) {
  const DragItems items = {record("album", "1", "7")};
  const QByteArray other(16, 'x');
  EXPECT_FALSE(platform::decodeDragItems(platform::encodeDragItems(items, other)));
  // With the matching token the same list decodes, so the token alone caused the refusal above.
  EXPECT_TRUE(platform::decodeDragItems(platform::encodeDragItems(items, other), other));
  QMimeData data;
  platform::writeDragItems(data, items);
  const std::optional<DragItems> read = platform::readDragItems(data);
  ASSERT_TRUE(read);
  EXPECT_TRUE(same(*read, items));
  QMimeData foreign;
  // The foreign list sits under the right MIME type, so only its token can give it away.
  foreign.setData(platform::dragItemsMimeType(), platform::encodeDragItems(items, other));
  EXPECT_FALSE(platform::readDragItems(foreign));
  EXPECT_FALSE(platform::readDragItems(QMimeData()));
}

TEST(DragItems, MalformedListsDecodeToNothing) {
  const QByteArray whole = platform::encodeDragItems({record("album", "1", "7"), record("track", "1", "9")});
  for (qsizetype size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(platform::decodeDragItems(whole.left(size))) << "cut at " << size;
  EXPECT_FALSE(platform::decodeDragItems(whole + 'x'));
  QByteArray lyingItems = whole;
  // The count takes bytes 21 to 24, and the list now claims far more than its two items.
  lyingItems[21 + 3] = '\x7f';  // the item count
  EXPECT_FALSE(platform::decodeDragItems(lyingItems));
  QByteArray lyingLength = whole;
  // The offset skips the item's entry count and the four-byte type, then hits the second byte of
  // the length, which now reaches far past the end.
  lyingLength[25 + 4 + 4 + 1] = '\x7f';  // the first entry's length
  EXPECT_FALSE(platform::decodeDragItems(lyingLength));
  QByteArray otherVersion = whole;
  otherVersion[4] = 2;
  EXPECT_FALSE(platform::decodeDragItems(otherVersion));
}

TEST(DragItems, ATypeGivenTwiceInAnItemIsRefused) {
  // set() replaces an entry of the same type, so a duplicate has to be made in the bytes.
  QByteArray twice = platform::encodeDragItems({record("album", "1", "7")});
  // The item's second type, NBDR, renamed TABL: two TABL entries.
  const qsizetype second = twice.indexOf("NBDR");
  // Both names have four bytes, so counts and lengths still hold and only the duplicate is wrong.
  twice.replace(second, 4, "TABL");
  EXPECT_FALSE(platform::decodeDragItems(twice));
}
