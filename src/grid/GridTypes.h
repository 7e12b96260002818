// Value types shared by the grid control and the windows that hold it: the
// colour entry of a cell, the ordered choices of an in-cell editor, the
// enumerations of the Return-key policy and of the export kinds, and the
// numeric codes of the platform list box that the grid keeps (cell types,
// border styles, alignments, header types).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// Colours are 32-bit RRGGBB values as the platform gives them: 0 is black,
// 0xFFFFFF white. The grid reads a text colour of 0 and a background of
// 0xFFFFFF as "no colour of its own".
using GridColor = quint32;
constexpr GridColor kGridBlack = 0x000000;
constexpr GridColor kGridWhite = 0xFFFFFF;
constexpr GridColor kAlternateRowColor = 0xC6FFFB;  // RGB (198, 255, 251)
constexpr GridColor kGreyRowColor = 0xF6F6F6;       // RGB (246, 246, 246)
constexpr GridColor kPrintRuleGrey = 0xBFBFBF;      // RGB (191, 191, 191)

// One cell's own colours (see CellAttributes).
struct CellAttribut {
  qint64 Row = -1;
  qint64 Column = -1;
  GridColor TextColor = 0;
  GridColor BackgroundColor = 0;
  bool operator==(const CellAttribut&) const = default;
};

// The values an in-cell editor offers, as key → shown value, in the order the
// holder listed them. Keys need not be unique in their shown value.
class ChoiceDictionary {
public:
  ChoiceDictionary() = default;
  ChoiceDictionary(std::initializer_list<QPair<QVariant, QVariant>> entries) : mEntries(entries) {}
  void insert(const QVariant& key, const QVariant& value) { mEntries.append({key, value}); }
  qsizetype count() const { return mEntries.size(); }
  bool isEmpty() const { return mEntries.isEmpty(); }
  QVariant key(qsizetype i) const { return mEntries.at(i).first; }
  QVariant value(qsizetype i) const { return mEntries.at(i).second; }

private:
  QList<QPair<QVariant, QVariant>> mEntries;
};

// What Return does in a cell being edited in place.
enum CommonListBoxReturnKeyAction : qint64 {
  ReturnEndsEditing = 0,
  ReturnEditsNextCell = 1,
  ReturnAddsAtEnd = 2,
  ReturnAddsAfterCurrent = 3,
};

// The kinds of text export (separator and default extension).
enum CommonListBoxExportFileTypes : qint64 {
  ExportTypeTab = 0,
  ExportTypeText = 1,
  ExportTypeCSV = 2,
  ExportTypeCSV2 = 3,
};

// Codes of the platform list box, kept as the layouts and other windows
// write them.
namespace GridCodes {
// Cell and column types.
constexpr int TypeDefault = 0;
constexpr int TypeNormal = 1;
constexpr int TypeCheckbox = 2;
constexpr int TypeEditable = 3;
constexpr int TypeEditableTextArea = 4;
// Border styles of a cell side, and of the vertical grid lines.
constexpr int BorderDefault = 0;
constexpr int BorderNone = 1;
constexpr int BorderThinDotted = 2;
constexpr int BorderThinSolid = 3;
constexpr int BorderThickSolid = 4;
// Column and cell alignments.
constexpr int AlignDefault = 0;
constexpr int AlignLeft = 1;
constexpr int AlignCenter = 2;
constexpr int AlignRight = 3;
constexpr int AlignDecimal = 4;
// Header types.
constexpr int HeaderSortable = 0;
constexpr int HeaderNotSortable = 1;
// Selection types.
constexpr int SelectionSingle = 0;
constexpr int SelectionMultiple = 1;
}  // namespace GridCodes
