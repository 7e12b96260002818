// The table-button palette: visibility by table and right, and the packing
// of the visible buttons into one column (each button one point below the
// one above it, the first at 1). Hidden buttons keep their place in the
// order through the Top they had when they were last moved.
#include "app/QRXWindowFilePalette.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXBevelTableBtn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>

// A tool window alone is stacked as any other by most window managers: the
// palette asks to stay above, while the program is the active one, so that
// no document window covers its buttons, and lets other programs' windows
// come over it. A dialog or a sheet comes above it as well: while one is
// in front (or any modal window is shown), the palette stays below, so
// that it hides none of the dialog's buttons.
QRXWindowFilePalette::QRXWindowFilePalette(QWidget* parent)
    : PositionSavingWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    mProgramActive = state == Qt::ApplicationActive;
    followFrontWindow();
  });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { followFrontWindow(); });
}

// The front window is the program's active one, and a window no longer
// shown is in front of nothing: the focus may stay on a dialog for a moment
// after it was hidden, until the window system gives it to another window.
bool QRXWindowFilePalette::dialogInFront() {
  if (QGuiApplication::modalWindow() != nullptr) return true;
  const auto isDialog = [](Qt::WindowType type) { return type == Qt::Dialog || type == Qt::Sheet; };
  if (const QWidget* front = QApplication::activeWindow()) return front->isVisible() && isDialog(front->windowType());
  const QWindow* front = QGuiApplication::focusWindow();
  return front != nullptr && front->isVisible() && isDialog(front->type());
}

void QRXWindowFilePalette::followFrontWindow() { keepAboveDocuments(mProgramActive && !dialogInFront()); }

void QRXWindowFilePalette::keepAboveDocuments(bool above) {
  // The native window takes the change as it stands: the widget's own
  // setWindowFlag would hide it.
  if (QWindow* handle = windowHandle())
    handle->setFlag(Qt::WindowStaysOnTopHint, above);
  else
    setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

QList<QRXBevelTableBtn*> QRXWindowFilePalette::tableButtons() const { return findChildren<QRXBevelTableBtn*>(); }

void QRXWindowFilePalette::sortByTop(QList<QRXBevelTableBtn*>& buttons) {
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const QRXBevelTableBtn* a, const QRXBevelTableBtn* b) { return a->y() < b->y(); });
}

void QRXWindowFilePalette::ShowTableButton(const QString& table, bool visible) {
  QList<QRXBevelTableBtn*> buttons = tableButtons();
  for (QRXBevelTableBtn* button : buttons)
    if (button->mTableName.compare(table, Qt::CaseInsensitive) == 0) button->setVisible(visible);
  sortByTop(buttons);
  int top = 1;
  for (QRXBevelTableBtn* button : buttons) {
    // isHidden: the button's own state, whether or not the palette shows.
    if (button->isHidden()) continue;
    button->move(button->x(), top);
    top += button->height() + 1;
  }
}

void QRXWindowFilePalette::UpdateVisibilityOfButtons() {
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases) {
    if (!database) continue;
    for (const QString& table : database->GetListOfAdminTablesNames())
      ShowTableButton(table, QRXDatabaseModule::QRXcanUserSeeInPaletteTableField(table, QStringLiteral("*")));
  }
}

void QRXWindowFilePalette::ShowOrHideEndSessionButton(bool visible) {
  if (QWidget* button = Utilitaires::GetControlByName(this, QStringLiteral("QRXBevelTableBtnFinSession")))
    button->setVisible(visible);
}

// ------------------------------------------------------------ closing

bool QRXWindowFilePalette::otherWindowShown() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || qobject_cast<QRXWindowFilePalette*>(top) != nullptr) continue;
    if (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog) return true;
  }
  return false;
}

void QRXWindowFilePalette::closeEvent(QCloseEvent* event) {
  QRXApplication* app = QRXApp();
  if (app == nullptr || app->appQuitting()) {
    PositionSavingWindow::closeEvent(event);
    return;
  }
  event->ignore();
  if (otherWindowShown()) {
    // Kept in the Window menu, from which it comes back.
    mHiddenByClose = true;
    hide();
    return;
  }
  const qint64 answer = Utilitaires::ShowMessageDialog(this, QStringLiteral("ask"), kQuit(), Utilitaires::kCancel(),
                                                       QString(), kQuitWithoutPalette(),
                                                       kQuitWithoutPaletteExplanation());
  // The quit closes the palette itself, once this close is over.
  if (answer == 1) QTimer::singleShot(0, app, [app] { app->QuitApplication(); });
}

void QRXWindowFilePalette::showEvent(QShowEvent* event) {
  mHiddenByClose = false;
  PositionSavingWindow::showEvent(event);
}

void QRXWindowFilePalette::comeBackWhenAlone() {
  if (mHiddenByClose && isHidden() && !otherWindowShown()) show();
  // The same pass takes the palette's place above the windows again once a
  // dialog has gone: the focus may have moved back before the dialog left
  // the program's modal windows.
  followFrontWindow();
}
