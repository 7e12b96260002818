// What a window needs of a grid to offer "Paste Array": the grid control
// (CommonListBox, a higher layer) implements this interface, and the window
// base finds its grids among its child widgets through it.
#pragma once

#if __has_include("util/GridGeometry.h")
#include "util/GridGeometry.h"
#else
#include <QtGlobal>
namespace Utilitaires {
// Row then column, 0-based; (-1, -1) for no cell.
struct CellCoordinates {
  qint64 Row = -1;
  qint64 Column = -1;
};
}  // namespace Utilitaires
#endif

class PasteArrayTarget {
public:
  virtual ~PasteArrayTarget() = default;
  // True while the grid holds the keyboard focus (the grid's own flag).
  virtual bool hasFocusForPaste() const = 0;
  // The focused cell, (-1, -1) when none.
  virtual Utilitaires::CellCoordinates GetFocusedCell() const = 0;
  // Pastes the clipboard's tabular text from that cell on.
  virtual void HandlePasteArray(const Utilitaires::CellCoordinates& cell) = 0;
  // The grid's layout allows pasting several rows and columns at once.
  virtual bool canPasteMultipleRowColumns() const = 0;
};
