// What a window needs of a grid to offer "Paste Array": the grid control
// (CommonListBox, a higher layer) implements this interface, and the window
// base finds its grids among its child widgets through it.
#pragma once

#include "util/GridGeometry.h"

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
