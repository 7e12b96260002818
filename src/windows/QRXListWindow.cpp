// The list window base: opening, focus, toolbar rule, Close item and the
// access to the window's list.
#include "windows/QRXListWindow.h"

#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "windows/WindowToolbarPreferences.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>

QRXListWindow::QRXListWindow(QWidget* parent) : PositionSavingWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  AddMenuHandlers();
}

QRXListWindow::~QRXListWindow() = default;

void QRXListWindow::FinishConstruction() {
  if (mFinished) return;
  mFinished = true;
  // The lists open before the first show, so that the window's Open finds
  // their columns and the grid to focus.
  for (CCQRXList* list : listsOfWindow()) list->Event_Open();
  if (mDesignVisible) show();
}

void QRXListWindow::AddMenuHandlers() {
  MenuCommands::bind(this, QStringLiteral("FichierClose"), [this] { return _FichierClose_Action(); });
}

std::vector<CCQRXList*> QRXListWindow::listsOfWindow() const {
  std::vector<CCQRXList*> lists;
  for (CCQRXList* list : findChildren<CCQRXList*>())
    if (!list->isWindow() && list->window() == this) lists.push_back(list);
  return lists;
}

CCQRXList* QRXListWindow::GetCCQRXList() {
  const std::vector<CCQRXList*> lists = listsOfWindow();
  return lists.empty() ? nullptr : lists.front();
}

void QRXListWindow::SetSelection(const std::vector<qint64>& rowIDs) {
  if (rowIDs.empty()) return;
  if (CCQRXList* list = GetCCQRXList()) list->SetSelection(rowIDs);
}

bool QRXListWindow::_FichierClose_Action() {
  close();
  return true;
}

// ------------------------------------------------------------ window events

void QRXListWindow::Open() {
  // The saved geometry is restored by now: the stagger works on it.
  if (mStaggered) staggerFromOpenWindows();
  ShowOrHideToolbarWhenOpening();
  drawFirstPages();
  ActivateFirstCCQRXList();
  Hook_Open();
}

void QRXListWindow::Close() { Hook_Close(); }

void QRXListWindow::closeEvent(QCloseEvent* event) {
  if (!CCQRXList::CommitCellEditingIn(*this)) {
    event->ignore();
    return;
  }
  PositionSavingWindow::closeEvent(event);
}

bool QRXListWindow::MayQuit() { return CCQRXList::CommitCellEditingIn(*this); }

void QRXListWindow::Event_Activate() {
  // PositionSavingWindow has put the window's menus in already.
  ActivateFirstCCQRXList();
  Hook_Activate();
}

void QRXListWindow::Event_Deactivate() { Hook_Deactivate(); }

bool QRXListWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool result = PositionSavingWindow::event(event);
  if (type == QEvent::WindowActivate && isOpened())
    Event_Activate();
  else if (type == QEvent::WindowDeactivate)
    Event_Deactivate();
  return result;
}

void QRXListWindow::drawFirstPages() {
  // The lists are placed for the restored geometry before they fill their
  // first page (its row count follows the grid's height); that first
  // redraw also counts the records.
  if (QLayout* placing = layout()) placing->activate();
  for (CCQRXList* list : listsOfWindow()) list->RedrawListbox(false, false);
}

void QRXListWindow::ShowOrHideToolbarWhenOpening() {
  // No preference is read for a window without a toolbar.
  QWidget* toolbar = qrxwindows::windowToolbar(this);
  if (!toolbar) return;
  toolbar->setVisible(qrxwindows::toolbarShownAtOpening(this));
}

void QRXListWindow::ActivateFirstCCQRXList() {
  CCQRXList* list = GetCCQRXList();
  if (!list) return;
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  list->setFocus(Qt::OtherFocusReason);
  if (CommonListBox* grid = list->inListbox()) grid->setFocus(Qt::OtherFocusReason);
}

void QRXListWindow::staggerFromOpenWindows() {
  std::vector<QPoint> taken;
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != this && other->isVisible() && other->windowType() == Qt::Window) taken.push_back(other->pos());
  const QScreen* display = screen();
  const QRect area = display != nullptr ? display->availableGeometry() : QRect();
  QPoint place = pos();
  // One step per window at most: a place is taken by at most every window.
  for (size_t steps = 0; steps <= taken.size(); ++steps) {
    if (std::find(taken.begin(), taken.end(), place) == taken.end()) break;
    place += QPoint(kStaggerStep, kStaggerStep);
    // A window whose title bar would leave the screen starts again at its
    // top left.
    if (area.isValid() && !area.contains(place)) place = area.topLeft();
  }
  move(place);
}
