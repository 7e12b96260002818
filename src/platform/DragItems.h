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
//
// Drags are run through runDrag, whose runner tests replace: the desktop's
// drag loop needs a display and the pointer, and a test drives the drop
// events itself while the drag is "running".
#pragma once

#include <QByteArray>
#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QDrag;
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

// Runs a drag to its end and answers the action the drop took (IgnoreAction
// when none took it). The drop handlers run before it returns. It takes the
// drag, which is deleted once the event loop runs again, so a handler that
// closes the drag's source during the drop leaves nothing dangling.
Qt::DropAction runDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction);

// The runner runDrag calls; the default one is the desktop's drag loop
// (QDrag::exec). Installing an empty runner puts the default back; the
// runner in effect before is answered.
using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supported, Qt::DropAction defaultAction)>;
DragRunner installDragRunner(DragRunner runner);

}  // namespace platform
