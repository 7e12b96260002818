// The drag item list's encoding:
//   "QRXD" version(1) token(16) itemCount(u32)
//   then per item: entryCount(u32), then per entry: type(4) length(u32) data
// integers big-endian.
#include "platform/DragItems.h"

#include <QDrag>
#include <QMimeData>
#include <QRandomGenerator>

namespace platform {

namespace {

constexpr char kMagic[] = "QRXD";
constexpr char kVersion = 1;
constexpr int kTokenSize = 16;
constexpr int kTypeSize = 4;

// Writes the most significant byte first, as Reader::count expects: 258 goes out as the bytes 0,
// 0, 1, 2.
void putCount(QByteArray& out, quint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Reads the encoded bytes front to back; any read past the end fails and
// leaves the reader failed.
class Reader {
public:
  explicit Reader(const QByteArray& bytes) : mBytes(bytes) {}
  bool ok() const { return mOk; }
  bool atEnd() const { return mPos == mBytes.size(); }
  qsizetype left() const { return mBytes.size() - mPos; }
  // Compares the size with what is left instead of adding it to mPos, so a huge length cannot
  // overflow the position. Once mOk is false it stays false, so a caller may make several reads in
  // a row and test ok() once.
  QByteArray take(qsizetype size) {
    if (!mOk || size < 0 || size > left()) {
      mOk = false;
      return {};
    }
    const QByteArray part = mBytes.mid(mPos, size);
    mPos += size;
    return part;
  }
  // Answers 0 both for a stored zero and for a failed read; only ok() tells them apart.
  quint32 count() {
    const QByteArray four = take(4);
    if (!mOk) return 0;
    quint32 value = 0;
    // Where char is signed, a byte of 0x80 or more would sign-extend and set all the higher bits
    // without the cast.
    for (char c : four) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
  }

private:
  // Held by reference: the array must outlive the reader.
  const QByteArray& mBytes;
  qsizetype mPos = 0;
  bool mOk = true;
};

// Reads one item and leaves the reader at the start of the next. With 20 bytes left, at most 2
// entries are believed, so a false count fails before the loop starts.
std::optional<DragItem> readItem(Reader& in) {
  const quint32 entries = in.count();
  // Each entry takes at least eight bytes: a count beyond that is a lie.
  if (!in.ok() || entries > static_cast<quint64>(in.left()) / 8) return std::nullopt;
  DragItem item;
  for (quint32 e = 0; e < entries; ++e) {
    const QByteArray type = in.take(kTypeSize);
    const quint32 length = in.count();
    const QByteArray data = in.take(static_cast<qsizetype>(length));
    // A type given twice would be read as one: the list is not ours.
    if (!in.ok() || item.has(type)) return std::nullopt;
    // A type present with no data must not come back null, because value() answers null for a type
    // the item lacks.
    item.set(type, data.isNull() ? QByteArray("") : data);
  }
  return item;
}

}  // namespace

// Replacing keeps the entry's place in the order. The encoding stores no length for a type, so the
// four-byte rule keeps the fields aligned for readItem.
bool DragItem::set(const QByteArray& type, const QByteArray& data) {
  if (type.size() != kTypeSize) return false;
  for (auto& entry : entries)
    if (entry.first == type) {
      entry.second = data;
      return true;
    }
  entries.emplace_back(type, data);
  return true;
}

bool DragItem::has(const QByteArray& type) const {
  for (const auto& entry : entries)
    if (entry.first == type) return true;
  return false;
}

QByteArray DragItem::value(const QByteArray& type) const {
  for (const auto& entry : entries)
    if (entry.first == type) return entry.second;
  return {};
}

QString dragItemsMimeType() { return QStringLiteral("application/x-qrx-drag-items"); }

QByteArray dragItemsToken() {
  // Drawn once and kept: a new draw on each call would make decodeDragItems refuse this process's
  // own lists.
  static const QByteArray token = [] {
    QByteArray bytes(kTokenSize, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
  }();
  return token;
}

QByteArray encodeDragItems(const DragItems& items) { return encodeDragItems(items, dragItemsToken()); }

QByteArray encodeDragItems(const DragItems& items, const QByteArray& token) {
  QByteArray out(kMagic, 4);
  out.append(kVersion);
  // The field is always 16 bytes wide: a longer token is cut, a shorter one padded with zeros.
  // Decoding compares with the token as given, so a list written with a short token is not read
  // back with it.
  out.append(token.left(kTokenSize).leftJustified(kTokenSize, '\0'));
  putCount(out, static_cast<quint32>(items.size()));
  for (const DragItem& item : items) {
    putCount(out, static_cast<quint32>(item.entries.size()));
    for (const auto& [type, data] : item.entries) {
      out.append(type);
      putCount(out, static_cast<quint32>(data.size()));
      out.append(data);
    }
  }
  return out;
}

std::optional<DragItems> decodeDragItems(const QByteArray& encoded) {
  return decodeDragItems(encoded, dragItemsToken());
}

std::optional<DragItems> decodeDragItems(const QByteArray& encoded, const QByteArray& token) {
  Reader in(encoded);
  if (in.take(4) != QByteArray(kMagic, 4)) return std::nullopt;
  if (in.take(1) != QByteArray(1, kVersion)) return std::nullopt;
  // A token of any other length than 16 matches nothing, even when the read itself came back
  // empty.
  if (in.take(kTokenSize) != token || token.size() != kTokenSize) return std::nullopt;
  const quint32 count = in.count();
  // Each item takes at least its four-byte entry count.
  if (!in.ok() || count > static_cast<quint64>(in.left()) / 4) return std::nullopt;
  DragItems items;
  // The check above bounds this allocation by the input's size: 10 bytes left allow at most 2
  // items.
  items.reserve(count);
  for (quint32 i = 0; i < count; ++i) {
    std::optional<DragItem> item = readItem(in);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  // Bytes after the last item make the whole list malformed.
  if (!in.atEnd()) return std::nullopt;
  return items;
}

void writeDragItems(QMimeData& data, const DragItems& items) {
  data.setData(dragItemsMimeType(), encodeDragItems(items));
}

std::optional<DragItems> readDragItems(const QMimeData& data) {
  if (!data.hasFormat(dragItemsMimeType())) return std::nullopt;
  return decodeDragItems(data.data(dragItemsMimeType()));
}

namespace {

// The one runner shared by runDrag and installDragRunner; empty means the desktop's drag loop.
DragRunner& dragRunner() {
  static DragRunner runner;
  return runner;
}

}  // namespace

Qt::DropAction runDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction) {
  if (drag == nullptr) return Qt::IgnoreAction;
  // A copy, so that a drop handler that installs another runner does not destroy the one being
  // run.
  const DragRunner runner = dragRunner();
  if (!runner) return drag->exec(supported, defaultAction);  // the drag loop deletes the drag itself
  const Qt::DropAction action = runner(*drag, supported, defaultAction);
  // An installed runner only borrows the drag, so it is disposed of here, after the action is
  // known.
  drag->deleteLater();
  return action;
}

DragRunner installDragRunner(DragRunner runner) {
  // The moved-from runner is assigned at once. Passing the answer back to this function restores
  // the earlier state.
  DragRunner previous = std::move(dragRunner());
  dragRunner() = std::move(runner);
  return previous;
}

}  // namespace platform
