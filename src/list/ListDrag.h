// ListDrag: the rules of a record list's drags and drops that need no
// widget, so that they are tested apart from the grid and the desktop.
//
// A drag of records is one ordered item list (platform/DragItems.h): an
// empty first item (the picture travels on the drag itself), then "TABL"
// (the table), "NBDR" (the number of selected rows) and one "ROID" per
// record, each value on an item of its own, as decimal text. Readers walk
// every item and test each type on each item.
//
// A drop on a list is read here (the last "TABL", the last "NBDR", every
// "ROID" in order), its kind is decided from the list's configuration, and
// a dropped picture or PDF file is turned into the bytes its record stores.
#pragma once

#include "platform/DragItems.h"
#include "platform/Localization.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

// The texts of the drops. The list's own text table names the unknown-format
// text too; both read the same translation.
class ListDropTexts {
public:
  QRX_TEXT(CCQRXList, kDropPictureUnknownFormat, "Drop Picture: unknown format !");
  QRX_TEXT(CCQRXList, kDropFileNotStored, "Drop Picture: this file cannot be read as a picture or a PDF document: ");
  QRX_TEXT(CCQRXList, kDropInProgress, "Linking the dropped records…");
};

namespace ListDrag {

// ------------------------------------------------------------ dragging out

// The items of a drag of records.
platform::DragItems recordItems(const QString& table, qint64 selectedRows, const std::vector<qint64>& rowIDs);

// The width of the red oval behind the row count: 20 pixels, and 8 more
// for every digit after the first (20 for 2–9 rows, 28 for 10–99 …).
int countOvalWidth(qint64 rows);

// The picture of a drag of several rows: 52 × 64, 32 bits with alpha,
// the icon at its own size in the corner (cropped), the red oval at (5, 5)
// and the count in bold white from x = 11, on the baseline y = 19. No icon:
// a transparent ground.
QImage countPicture(qint64 rows, const QImage* icon);

// The picture of a drag of one row: the outline of one row, as wide and as
// high as given, on a transparent ground.
QImage rowFrame(int width, int height);

// What a drag shows and where the pointer holds it. mouse is the pointer
// relative to the list. Several rows: the count picture with its top-left
// corner on the pointer. One row: the row's frame from the list's left edge,
// its top at the pointer's height, held where the pointer is along it.
struct DragPicture {
  QImage image;
  QPoint hotSpot;
};
DragPicture dragPicture(qint64 rows, const QPoint& mouse, int gridWidth, int rowHeight, const QImage* icon);

// ------------------------------------------------------------ reading a drop

// A row id as the items carry it: optional "-" and decimal digits that fit
// in 64 bits, nothing else; any other text is 0, which names no record.
qint64 readRowID(const QByteArray& text);

struct DroppedRecords {
  QString table;               // the last "TABL"
  qint64 count = 0;            // the last "NBDR", truncated
  std::vector<qint64> rowIDs;  // every "ROID", in item order
};
DroppedRecords readRecords(const platform::DragItems& items);

// Some item carries "TABL" naming the table (letter case ignored).
bool carriesTable(const platform::DragItems& items, const QString& table);
// Some item carries "TABL" naming one of the tables of a list written with
// "," between the names (the whole name, letter case ignored, no blank
// trimmed).
bool carriesOneOfTables(const platform::DragItems& items, const QString& tableList);

// ------------------------------------------------------------ the drop's kind

// The list's configuration as the drop reads it; the references are the
// real forms ("table.field", an alias replaced by its table).
struct DropSetup {
  QString picturesField;   // mStoreDroppedPicturesInField
  QString acceptedTables;  // mAcceptedTableDrop
  QString sonRowtag;       // mRealSonRowtagTableAndField
  QString sonField;        // mRealSonFieldName
};

enum class DropKind {
  Nothing,         // no branch takes the drop
  Files,           // records made of the dropped files
  AcceptedTables,  // handed to the window (TableDropped), nothing written
  Relink,          // one-to-many: the records' son field gets the father key
  Link,            // many-to-many: a link row per record not linked yet
};

// The branch, first match wins: files (when the list takes files and the
// drag's first item is a file), accepted tables, none without a row-tag
// reference, else a relink when the son field's table is the row-tag's,
// a link otherwise.
DropKind dropKind(const DropSetup& setup, bool firstItemIsFile);

// ------------------------------------------------------------ dropped files

enum class FileOutcome {
  Stored,         // bytes holds what the picture column stores (before Base64)
  UnknownFormat,  // an extension none of the formats has
  Unreadable,     // the file cannot be read, or is no picture (PDF) that opens
};
struct StoredFile {
  FileOutcome outcome = FileOutcome::Unreadable;
  QByteArray bytes;
};

// The content a dropped file stores, by its extension (letter case
// ignored): a PDF's own bytes, once the PDF probe opened them; PNG, TIFF,
// BMP and JPEG ("jpeg", "jpg") opened as pictures and written again in that
// format at the default quality; a GIF, which Qt does not write, checked as
// a picture and kept byte for byte.
StoredFile storedFileBytes(const QString& path);

}  // namespace ListDrag
