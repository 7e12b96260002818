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
//
// Its close box never leaves the program without a window to quit from:
// while another window is shown, closing the palette hides it (the Window
// menu brings it back, and it comes back by itself once no other window is
// shown); with no other window, it asks whether to quit. Only the quit
// closes it.
#pragma once

#include "appbase/PositionSavingWindow.h"

class QRXBevelTableBtn;

class QRXWindowFilePalette : public PositionSavingWindow {
  Q_OBJECT
public:
  QRX_TEXT(QRXWindowFilePalette, kQuitWithoutPalette, "Quit the program?");
  QRX_TEXT(QRXWindowFilePalette, kQuitWithoutPaletteExplanation,
           "No other window is open: without the palette, no menu would be left to work from.");
  QRX_TEXT(QRXWindowFilePalette, kQuit, "Quit");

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
  // A dialog, a sheet or a modal window is in front of the program's.
  static bool dialogInFront();

  // Whether a window other than a palette is shown (a document window or a
  // dialog), which the palette's close box hides the palette for.
  static bool otherWindowShown();
  // The palette was hidden by its close box, not yet shown again.
  bool hiddenByItsClose() const { return mHiddenByClose; }
  // Shows the palette again when its close box hid it and no other window
  // is shown any more (the application's menu timer asks).
  void comeBackWhenAlone();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Above the documents while the program is active and no dialog is in
  // front; below otherwise.
  void followFrontWindow();
  // Ascending Top; buttons of equal Top keep the order they had.
  static void sortByTop(QList<QRXBevelTableBtn*>& buttons);

  bool mHiddenByClose = false;
  bool mProgramActive = true;  // as the last change of the program's state said
};
