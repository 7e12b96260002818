// The window base: geometry kept in the preferences, the Window menu entry,
// the window's own menus before Help while it is active, and Paste Array.
#include "appbase/PositionSavingWindow.h"

#include "appbase/CloseCommand.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SharedIconStyle.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "platform/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>

namespace {

const char* const kEditArrayPaste = "EditArrayPaste";
// Paste Array's place in the Edit menu (0-based), just after Clear in the
// application's Edit menu.
constexpr int kPasteArrayIndex = 5;

// The application object when it has a menu bar to work on.
SimpleApplication* applicationWithMenuBar() {
  SimpleApplication* app = SimpleApplication::instance();
  return app && app->menuBar() ? app : nullptr;
}

// Every window's menu bar and tool bar ask the style for the same icons: the
// style that shares them is put in place before the first window is made.
QWidget* withSharedIcons(QWidget* parent) {
  SharedIconStyle::install();
  return parent;
}

}  // namespace

PositionSavingWindow::PositionSavingWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(withSharedIcons(parent), flags) {
  // Document windows and palettes (tool windows) show the application's
  // menu bar: with only a palette open, the palette is where the menus are.
  if (windowType() == Qt::Window || windowType() == Qt::Tool) new MenuBarView(menuBar());
  MenuCommands::bind(this, QLatin1String(kEditArrayPaste), [this] { return pasteArray(); });
  // Close (Cmd+W) closes any window in front; the record windows bind
  // their own, which takes this one's place.
  bindCloseCommand(this);
  MenuCommands::addEnabler(this, [this](MenuBar&) { enableWindowMenus(); });
}

PositionSavingWindow::~PositionSavingWindow() {
  // A window destroyed without closing still leaves the menus clean.
  if (mOpened && !mClosed) {
    HideWindowMenuBar();
    if (SimpleApplication* app = applicationWithMenuBar()) app->RemoveWindowFromWindowMenu(this);
  }
  MenuCommands::removeAll(this);
}

QString PositionSavingWindow::preferenceKeyName() {
  const QString name = GetNameOfPreference();
  return name.isEmpty() ? QString::fromLatin1(metaObject()->className()) : name;
}

bool PositionSavingWindow::isResizable() const { return minimumSize() != maximumSize(); }

QToolBar* PositionSavingWindow::GetToolbar() const { return findChild<QToolBar*>(); }

// ------------------------------------------------------------ open, close

void PositionSavingWindow::setDocumentDesign(const QString& title, QSize size, bool maximizeButton) {
  setWindowTitle(title);
  mDesignedSize = size;
  resize(size);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  setWindowFlag(Qt::WindowMaximizeButtonHint, maximizeButton);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setWindowFlag(Qt::WindowCloseButtonHint, true);
}

QSize PositionSavingWindow::leastSizeAtOpening() {
  if (!mDesignedSize.isValid()) return QSize();
  return QSize(mDesignedSize.width(), mDesignedSize.height() + menuBarHeight(std::max(width(), mDesignedSize.width())));
}

int PositionSavingWindow::menuBarHeight(int windowWidth) const {
  // Before its first showing a window's bar is not visible yet: what
  // counts is whether it will be.
  const QWidget* menus = menuWidget();
  if (menus == nullptr || !menus->isVisibleTo(this)) return 0;
  // As the main window's layout measures its menu bar. (Laying the menus
  // out for a width costs more than the rest: only a window narrower than
  // its menus asks.)
  const QSize oneRow = menus->sizeHint();
  if (oneRow.width() <= windowWidth) return oneRow.height();
  const int wrapped = menus->heightForWidth(std::max(windowWidth, menus->minimumWidth()));
  return wrapped >= 0 ? wrapped : oneRow.height();
}

void PositionSavingWindow::setVisible(bool visible) {
  if (visible && !mOpened) openWindow();
  QMainWindow::setVisible(visible);
}

void PositionSavingWindow::openWindow() {
  mOpened = true;
  // A window its code has placed keeps that place, as one restored does.
  bool placed = testAttribute(Qt::WA_Moved);
  // Without a preference store (a window made outside a running
  // application) the designed geometry stays.
  if (SavePositionOfWindow() && Utilitaires::mLocalPreferences)
    placed = Utilitaires::GetPrefWindowPosition(*this) || placed;
  const QSize least = minimumSize().expandedTo(leastSizeAtOpening());
  if (width() < least.width() || height() < least.height())
    resize(std::max(width(), least.width()), std::max(height(), least.height()));
  WindowPlacement::placeAtOpening(*this, placed);
  theWindowMenuBar = mOwnMenus;
  if (SimpleApplication* app = applicationWithMenuBar()) app->AddWindowToWindowMenu(this);
  Open();
}

void PositionSavingWindow::closeWindow() {
  mClosed = true;
  if (SavePositionOfWindow() && Utilitaires::mLocalPreferences)
    Utilitaires::SavePrefWindowPosition(*this, SaveSizeOnlyOfWindow());
  HideWindowMenuBar();
  RemoveEditArrayPaste();
  if (SimpleApplication* app = applicationWithMenuBar()) app->RemoveWindowFromWindowMenu(this);
  Close();
}

bool PositionSavingWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close: {
      const bool result = QMainWindow::event(event);
      if (event->isAccepted() && mOpened && !mClosed) closeWindow();
      return result;
    }
    case QEvent::WindowActivate:
      MenuCommands::noteActivated(this);
      if (mOpened && !mClosed) ShowWindowMenuBar();
      break;
    case QEvent::WindowDeactivate: HideWindowMenuBar(); break;
    default: break;
  }
  return QMainWindow::event(event);
}

// ---------------------------------------------------- the window's menus

void PositionSavingWindow::ShowWindowMenuBar() {
  // Each showing is matched by one hiding: a second activation without a
  // deactivation inserts nothing more.
  if (!theWindowMenuBar || !mInsertedMenus.empty()) return;
  SimpleApplication* app = applicationWithMenuBar();
  if (!app) return;
  for (int i = 0; i < theWindowMenuBar->count(); ++i) {
    MenuItem::Ptr copy = theWindowMenuBar->item(i)->clone();
    app->AppendMenuItemBeforeHelpMenu(copy);
    mInsertedMenus.push_back(copy);
  }
}

void PositionSavingWindow::HideWindowMenuBar() {
  if (mInsertedMenus.empty()) return;
  // Take out exactly the copies this window put in, wherever they stand
  // now: a menu inserted after them (a text area's Format menu) stays.
  if (MenuBar::Ptr bar = MenuBar::application())
    for (const auto& copy : mInsertedMenus) bar->remove(copy);
  mInsertedMenus.clear();
  MenuBarView::syncAll();
}

// ------------------------------------------------------------ Paste Array

std::vector<PasteArrayTarget*> PositionSavingWindow::grids() const {
  std::vector<PasteArrayTarget*> found;
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* grid = dynamic_cast<PasteArrayTarget*>(w)) found.push_back(grid);
  return found;
}

int PositionSavingWindow::countCommonListbox() const { return int(grids().size()); }

PasteArrayTarget* PositionSavingWindow::lastFocusCommonListbox() const {
  return dynamic_cast<PasteArrayTarget*>(mLastFocusGrid.data());
}

bool PositionSavingWindow::hasFocusOnCommonListboxCell() {
  mLastFocusGrid = nullptr;
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* grid = dynamic_cast<PasteArrayTarget*>(w);
    if (!grid || !grid->hasFocusForPaste()) continue;
    mLastFocusGrid = w;
    const Utilitaires::CellCoordinates cell = grid->GetFocusedCell();
    if (cell.Row >= 0 && cell.Column >= 0) return true;
  }
  return false;
}

void PositionSavingWindow::RemoveEditArrayPaste() {
  MenuBar::Ptr bar = MenuBar::application();
  if (!bar) return;
  MenuItem::Ptr edit = bar->child(QStringLiteral("EditMenu"));
  if (!edit) return;
  for (int i = edit->count() - 1; i >= 0; --i)
    if (edit->item(i)->name() == QLatin1String(kEditArrayPaste)) edit->remove(i);
}

bool PositionSavingWindow::pasteArrayOffered() {
  if (!hasFocusOnCommonListboxCell()) return false;
  PasteArrayTarget* grid = lastFocusCommonListbox();
  if (!grid || !grid->canPasteMultipleRowColumns()) return false;
  const QString text = QGuiApplication::clipboard()->text();
  // Tabular text: several lines (CR as the framework writes them, LF as
  // Linux programs do) or several cells.
  const bool tabular = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       text.contains(QLatin1Char('\t'));
  return tabular && !platform::keys().optionDown();
}

void PositionSavingWindow::enableWindowMenus() {
  MenuBar::Ptr bar = MenuBar::application();
  MenuItem::Ptr edit = bar ? bar->child(QStringLiteral("EditMenu")) : nullptr;
  const bool offered = edit && pasteArrayOffered();
  // The item lives only as long as the pass that offers it. One that is
  // already in place stays where it is rather than being taken out and put
  // back, which would rebuild every window's menus ten times a second.
  MenuItem::Ptr kept;
  if (offered) {
    const int at = std::min(kPasteArrayIndex, edit->count() - 1);
    MenuItem::Ptr there = edit->item(at);
    if (there && there->name() == QLatin1String(kEditArrayPaste)) kept = there;
  }
  if (edit) {
    for (int i = edit->count() - 1; i >= 0; --i)
      if (edit->item(i) != kept && edit->item(i)->name() == QLatin1String(kEditArrayPaste)) edit->remove(i);
  }
  if (offered) {
    if (!kept) {
      kept = MenuItem::create(QLatin1String(kEditArrayPaste), kPasteArray(), QStringLiteral("cmd-shift-V"));
      edit->insert(std::min(kPasteArrayIndex, edit->count()), kept);
    }
    kept->setText(kPasteArray());
    kept->setVisible(true);
    kept->setEnabled(true);
  }
  EnableMenuItems();
}

bool PositionSavingWindow::pasteArray() {
  PasteArrayTarget* grid = lastFocusCommonListbox();
  if (!grid) return false;
  grid->HandlePasteArray(grid->GetFocusedCell());
  return true;
}
