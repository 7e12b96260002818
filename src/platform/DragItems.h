// The drag item list: what one drag carries between the framework's own
// controls (records from a list, fields, columns, dates), as an ordered list
// of items, each holding raw data under four-letter types ("TABL", "NBDR",
// "ROID", "FILD", "COLN", ...), in one MIME type of our own.
//
// A drag is accepted only from this process: the encoded list starts with a
// token drawn once per process, and a list carrying another token (another
// instance of the program, a forged drop) decodes to nothing. The decoder
// reads outside bytes: every count and length is checked against what is
// left, and a malformed list decodes to nothing, never to a part of it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace platform {

struct DragItem {
  // (four-letter type, data) in the order they were added.
  std::vector<std::pair<QByteArray, QByteArray>> entries;

  // Adds or replaces the data of a type (any other length than four is
  // refused: false).
  bool set(const QByteArray& type, const QByteArray& data);
  bool has(const QByteArray& type) const;
  // The data of a type; a null array when the item has none.
  QByteArray value(const QByteArray& type) const;
};

using DragItems = std::vector<DragItem>;

// The MIME type of an encoded list.
QString dragItemsMimeType();

// This process's token (16 random bytes, drawn at first use).
QByteArray dragItemsToken();

QByteArray encodeDragItems(const DragItems& items);
QByteArray encodeDragItems(const DragItems& items, const QByteArray& token);
// The items of an encoded list carrying the token; nothing otherwise.
std::optional<DragItems> decodeDragItems(const QByteArray& encoded);
std::optional<DragItems> decodeDragItems(const QByteArray& encoded, const QByteArray& token);

// Puts the list into (takes it from) drag data; nothing when the data holds
// no list of this process.
void writeDragItems(QMimeData& data, const DragItems& items);
std::optional<DragItems> readDragItems(const QMimeData& data);

}  // namespace platform
