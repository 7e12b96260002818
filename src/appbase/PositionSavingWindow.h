// The base of the framework's document and palette windows. A window of
// this class
//  - restores its geometry from the preference store when it opens and
//    saves it when it closes, under a name the subclass may choose; a
//    window with no saved or given place opens in the cascade beside the
//    palette, and one whose place lies off the screens is moved back on
//    (WindowPlacement.h);
//  - is listed in the application's Window menu while it is open;
//  - shows the application menu bar in its own QMenuBar, and inserts
//    copies of its own menus (setWindowMenuBar) before the Help menu while
//    it is active;
//  - offers "Paste Array" in the Edit menu while one of its grids
//    (PasteArrayTarget) has a focused cell and the clipboard holds tabular
//    text.
// "Open" is the first time the window is shown; "Close" is an accepted
// close event.
#pragma once

#include "appbase/MenuModel.h"
#include "appbase/PasteArrayTarget.h"
#include "platform/Localization.h"

#include <QMainWindow>
#include <QPointer>

class QToolBar;

class PositionSavingWindow : public QMainWindow {
  Q_OBJECT
public:
  QRX_TEXT(PositionSavingWindow, kPasteArray, "Paste Array");

  explicit PositionSavingWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~PositionSavingWindow() override;

  // True: the geometry is restored at Open and saved at Close.
  virtual bool SavePositionOfWindow() { return true; }
  // The NameOfPreference answer; "" when the subclass gives none.
  QString GetNameOfPreference() { return NameOfPreference(); }
  // The name the geometry is stored under: GetNameOfPreference, or the
  // window's class name when that is empty.
  QString preferenceKeyName();

  // The window's own menus; shown before Help while the window is active.
  void setWindowMenuBar(const MenuBar::Ptr& bar) { mOwnMenus = bar; }
  MenuBar::Ptr theWindowMenuBar;

  virtual void ShowWindowMenuBar();
  virtual void HideWindowMenuBar();
  bool windowMenusShown() const { return !mInsertedMenus.empty(); }

  // Grids of the window.
  // The grid found holding the focus by the last hasFocusOnCommonListboxCell
  // (the target of Paste Array); none once that grid is gone.
  PasteArrayTarget* lastFocusCommonListbox() const;
  virtual bool hasFocusOnCommonListboxCell();
  int countCommonListbox() const;
  bool hasCommonListbox() const { return countCommonListbox() > 0; }
  void RemoveEditArrayPaste();

  // Geometry helpers the preference store uses.
  bool isResizable() const;
  QToolBar* GetToolbar() const;
  bool HasToolbar() const { return GetToolbar() != nullptr; }

  // Quit asks every shown window this before it closes any, so that a
  // cancelled quit leaves every window as it was: a window whose close
  // would ask the user (unsaved changes) asks now and keeps the answer for
  // its close; one whose close would be refused says so. False stops the
  // quit. The default: nothing to ask.
  virtual bool MayQuit() { return true; }

  bool isOpened() const { return mOpened; }
  // The window was closed: what it still holds is no longer the user's.
  bool isClosed() const { return mClosed; }
  void setVisible(bool visible) override;

protected:
  // The design document windows share: the title and size, resizable from
  // 64×64 to 32000×32000, minimise and close buttons, and a maximise
  // button only when asked for.
  void setDocumentDesign(const QString& title, QSize size, bool maximizeButton = false);
  // The size setDocumentDesign was given (invalid before it ran).
  QSize designedSize() const { return mDesignedSize; }
  // The smallest size the window takes when it opens, after its geometry
  // was restored. The default: the design (setDocumentDesign) below the
  // menu bar, which a Linux window shares its height with, so that the
  // whole design shows where the screen has room; without a design, the
  // minimum size alone (an invalid size).
  virtual QSize leastSizeAtOpening();
  // The height of the window's menu bar at that window width (a narrow
  // window wraps its menus onto more rows); 0 without a shown one.
  int menuBarHeight(int windowWidth) const;

  // Events raised to the subclass (defaults: nothing, false, "").
  virtual void Open() {}
  virtual void Close() {}
  virtual bool SaveSizeOnlyOfWindow() { return false; }
  virtual QString NameOfPreference() { return QString(); }
  virtual void EnableMenuItems() {}

  bool event(QEvent* event) override;

private:
  void openWindow();
  void closeWindow();
  void enableWindowMenus();
  bool pasteArrayOffered();
  bool pasteArray();
  std::vector<PasteArrayTarget*> grids() const;

  MenuBar::Ptr mOwnMenus;
  QSize mDesignedSize;
  QPointer<QWidget> mLastFocusGrid;
  std::vector<MenuItem::Ptr> mInsertedMenus;
  bool mOpened = false;
  bool mClosed = false;
};
