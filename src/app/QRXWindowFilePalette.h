// QRXWindowFilePalette: the base of an application's palette of table
// buttons. The subclass places one QRXBevelTableBtn per table it offers and
// a button named "QRXBevelTableBtnFinSession" that ends the user session;
// this class shows only the buttons of the tables the user's groups may see
// in the palette and packs the visible ones into one column without gaps.
//
// The application registers its palettes with DefineNewWindowFilePalette;
// the start-up and the end of a session refresh them
// (QRXApplication::RefreshPalettes). The palette floats above the document
// windows (a Qt::Tool window that stays on top while the program is the
// active one), so it is never the front window.
#pragma once

#include "appbase/PositionSavingWindow.h"

class QRXBevelTableBtn;

class QRXWindowFilePalette : public PositionSavingWindow {
  Q_OBJECT
public:
  explicit QRXWindowFilePalette(QWidget* parent = nullptr);

  // Shows or hides every button of the table (letter case ignored), then
  // restacks the visible buttons from the top.
  virtual void ShowTableButton(const QString& table, bool visible);
  // Applies the see-in-palette right to the buttons of every table of
  // every registered database.
  virtual void UpdateVisibilityOfButtons();
  // Shows or hides the end-session button, when the palette has one.
  virtual void ShowOrHideEndSessionButton(bool visible);

  // The table buttons in control order.
  QList<QRXBevelTableBtn*> tableButtons() const;
  // Keeps the palette above every window (the program active) or lets
  // other windows come over it (another program active).
  void keepAboveDocuments(bool above);

private:
  // Ascending Top; buttons of equal Top keep the order they had.
  static void sortByTop(QList<QRXBevelTableBtn*>& buttons);
};
