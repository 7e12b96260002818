// QRXListWindow: the base of every list window, a document window whose
// content is one record list (CCQRXList) of one table.
//
// Life of a list window:
//  - The subclass builds its controls and configures its lists, then runs
//    the finishing step (make<T>() or FinishConstruction()): every list of
//    the window opens (columns, first query) and a window designed visible
//    shows itself, so a caller's show() only brings it forward.
//  - At the first show PositionSavingWindow restores the geometry and
//    registers the window in the Window menu; the window then shows or
//    hides its toolbar from the two toolbar preferences, gives the focus to
//    its list's grid and raises Hook_Open.
//  - Closing (the close box, Close, a quit) first ends an in-place edit
//    still open in its lists as Return would; a refused value keeps the
//    window open.
//  - While active, its own menus (if any) stand in the application's menu
//    bar; each activation gives the focus to the grid again.
//
// Events raised to the subclass are the protected Hook_ methods (default:
// nothing).
#pragma once

#include "appbase/PositionSavingWindow.h"

#include <QPointer>
#include <utility>
#include <vector>

class CCQRXList;

class QRXListWindow : public PositionSavingWindow {
  Q_OBJECT

public:
  explicit QRXListWindow(QWidget* parent = nullptr);
  ~QRXListWindow() override;

  // Builds a list window of class T and runs its finishing step, once T
  // has built and configured its controls.
  template <class T, class... Args>
  static T* make(Args&&... args) {
    T* window = new T(std::forward<Args>(args)...);
    window->FinishConstruction();
    return window;
  }
  // The finishing step: opens every list of the window, then shows the
  // window when its design is visible. Runs once.
  void FinishConstruction();

  // The offset of a staggered window from the window it would cover.
  static constexpr int kStaggerStep = 22;

  // A page window associated with the list window; the base neither sets
  // nor reads it.
  QPointer<QWidget> mPageWindow;

  // The window's record list: the first CCQRXList placed on this window;
  // none when it holds none.
  virtual CCQRXList* GetCCQRXList();
  // Restricts the list to these rows and redraws it with a recount. An
  // empty array, or a window without a list, changes nothing.
  virtual void SetSelection(const std::vector<qint64>& rowIDs);
  // File > Close: closes the window; always handled.
  virtual bool _FichierClose_Action();

  // The lists placed on this window, in creation order.
  std::vector<CCQRXList*> listsOfWindow() const;

protected:
  // The window design's Visible: false keeps a list window hidden after the
  // finishing step until its opener shows it.
  void setDesignVisible(bool visible) { mDesignVisible = visible; }
  // The window design's staggered placement: a window opening exactly where
  // another open document window stands (both unplaced, or both restored
  // from the same saved position) moves down and right by kStaggerStep
  // until it stands alone.
  void setStaggered(bool staggered) { mStaggered = staggered; }
  // Binds the two menu items every list window handles: "FichierClose" to
  // _FichierClose_Action, "EditArrayPaste" to the paste-array handler
  // (PositionSavingWindow binds the latter for every window it builds).
  void AddMenuHandlers();

  virtual void Event_Activate();
  virtual void Event_Deactivate();

  // Events raised to the subclass.
  virtual void Hook_Open() {}
  virtual void Hook_Close() {}
  virtual void Hook_Activate() {}
  virtual void Hook_Deactivate() {}

  void Open() final;
  void Close() final;
  bool event(QEvent* event) override;
  // A cell still being edited is written before the window goes; a
  // refused value keeps the window open (and stops a quit).
  void closeEvent(QCloseEvent* event) override;
  // The same, before a quit closes anything.
  bool MayQuit() override;

private:
  void ShowOrHideToolbarWhenOpening();
  void drawFirstPages();
  void ActivateFirstCCQRXList();
  void staggerFromOpenWindows();

  bool mFinished = false;
  bool mDesignVisible = true;
  bool mStaggered = false;
};
