// The "Tables" palette: its design, its buttons and their restacking.
#include "demo/WindowFilePalette.h"

#include "app/QRXApplication.h"
#include "appbase/ControlGeometry.h"
#include "appbase/Exceptions.h"
#include "appbase/NamedPictures.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "windows/QRXBevelTableBtn.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {

struct PaletteButton {
  const char* name;
  const char* caption;
  NamedPictures::Picture (*icon)();
  const char* table;  // none: the end-session button
  int top;
};

// The control names do not match the tables the buttons open.
constexpr PaletteButton kButtons[] = {
    {"QRXBevelTableBtnProjects", "Artists", NamedPictures::client, "artist", 4},
    {"QRXBevelTableBtnContacts", "Albums", NamedPictures::cd, "album", 30},
    {"QRXBevelTableBtnEvents", "Customers", NamedPictures::entreprise, "customer", 90},
    {"QRXBevelTableBtnVersions", "Playlists", NamedPictures::playlist, "playlist", 56},
    {"QRXBevelTableBtnLogs", "Invoices", NamedPictures::documents, "invoice", 116},
    {"QRXBevelTableBtnFinSession", nullptr, NamedPictures::exitIcon, nullptr, 223},
    {"QRXBevelTableBtnLogs1", "Employees", NamedPictures::notes, "employee", 152},
};

constexpr int kDesignWidth = 126;
constexpr int kDesignHeight = 255;
// What a window manager's title bar takes beside the title: the window's
// icon and up to three buttons, whatever the palette asks for (openbox
// keeps them all), and the margins.
constexpr int kTitleBarDecorationsWidth = 112;

// The least width that shows the whole title in the window manager's bar,
// drawn in a bold face of the application's font.
int titleBarWidth(const QString& title) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarDecorationsWidth;
}

QPointer<WindowFilePalette>& shared() {
  static QPointer<WindowFilePalette> palette;
  return palette;
}

void setIcon(QToolButton* button, NamedPictures::Picture (*icon)()) {
  if (NamedPictures::Picture picture = icon()) button->setIcon(QPixmap::fromImage(*picture));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

}  // namespace

WindowFilePalette* WindowFilePalette::instance() {
  if (!shared()) shared() = new WindowFilePalette;
  return shared();
}

WindowFilePalette::WindowFilePalette() {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("WindowFilePalette"));
  Layout();
  CreateControls();
  show();
}

void WindowFilePalette::Layout() {
  setWindowTitle(QStringLiteral("Tables"));
  // The palette carries the application's menu bar above its buttons: the
  // window is as much taller, and as wide as its menus need, so that every
  // menu stands in the bar rather than behind its overflow button.
  // A width saved before is raised to that when the palette opens.
  const QSize bar = menuBar()->sizeHint();
  const int least = std::max(bar.width(), titleBarWidth(windowTitle()));
  resize(std::max(kDesignWidth, least), kDesignHeight + bar.height());
  setMinimumSize(std::max(64, least), 64);
  // Menus shown later (after the login, with the user's rights) widen it
  // again. Too narrow, the window manager's title bar keeps the title a
  // letter or two beside its buttons: the title's width counts as well.
  menuBar()->installEventFilter(this);
  // A palette has no close, minimise or maximise button. Qt passes the
  // buttons to the window manager only for a customised title bar.
  setWindowFlags(
      (windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)) |
      Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

bool WindowFilePalette::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The bar takes the change after this filter: the fit waits for it, once
  // for all the changes of one sync.
  if (watched == menuBar() && !mFitPending &&
      (type == QEvent::ActionAdded || type == QEvent::ActionChanged || type == QEvent::ActionRemoved)) {
    mFitPending = true;
    QTimer::singleShot(0, this, [this] {
      mFitPending = false;
      FitToMenus();
    });
  }
  return QRXWindowFilePalette::eventFilter(watched, event);
}

void WindowFilePalette::FitToMenus() {
  const int needed = menuBar()->sizeHint().width();
  if (needed <= minimumWidth()) return;
  setMinimumWidth(needed);
  if (width() < needed) resize(needed, height());
}

void WindowFilePalette::CreateControls() { _CreateControls0(); }

void WindowFilePalette::_CreateControls0() {
  auto* area = new QWidget(this);
  area->resize(kDesignWidth, kDesignHeight);
  for (const PaletteButton& design : kButtons) {
    QToolButton* button = nullptr;
    if (design.table) {
      auto* tableButton = new QRXBevelTableBtn(area);
      tableButton->mTableName = QLatin1String(design.table);
      tableButton->mDbIndex = 1;
      tableButton->mDefaultColumns = false;
      tableButton->setText(QLatin1String(design.caption));
      setIcon(tableButton, design.icon);
      button = tableButton;
    } else {
      button = new QToolButton(area);
      button->setText(kEndUserSessionShort());
    }
    button->setObjectName(QLatin1String(design.name));
    const bool endSession = design.table == nullptr;
    // The buttons take the palette's width, however wide its menus make it.
    WksUITools::Place(
        button, 4, design.top, 116, 24,
        WksUITools::LockLeft | WksUITools::LockRight | (endSession ? WksUITools::LockBottom : WksUITools::LockTop));
    button->setVisible(!endSession);
  }
  WksUITools::KeepLocks(area, QSize(kDesignWidth, kDesignHeight));
  // Laid out for the design's size, the buttons follow the area to the
  // window's.
  setCentralWidget(area);
  connect(QRXBevelTableBtnFinSession(), &QToolButton::clicked, this, [this] { QRXBevelTableBtnFinSession_Action(); });
  QRXBevelTableBtnFinSession_Open();
}

template <class T>
T* WindowFilePalette::control(const char* name) const {
  T* found = findChild<T*>(QLatin1String(name));
  if (!found) throw NilObjectException(QStringLiteral("NilObjectException"), QLatin1String(name));
  return found;
}

QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnProjects() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnProjects");
}
QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnContacts() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnContacts");
}
QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnEvents() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnEvents");
}
QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnVersions() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnVersions");
}
QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnLogs() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnLogs");
}
QToolButton* WindowFilePalette::QRXBevelTableBtnFinSession() const {
  return control<QToolButton>("QRXBevelTableBtnFinSession");
}
QRXBevelTableBtn* WindowFilePalette::QRXBevelTableBtnLogs1() const {
  return control<QRXBevelTableBtn>("QRXBevelTableBtnLogs1");
}

void WindowFilePalette::QRXBevelTableBtnFinSession_Action() {
  if (QRXApplication* app = QRXApp()) app->EndUserSession();
}

void WindowFilePalette::QRXBevelTableBtnFinSession_Open() {
  setIcon(QRXBevelTableBtnFinSession(), NamedPictures::exitIcon);
}

qint64 WindowFilePalette::QRXBevelTableBtnsCompare(const QRXBevelTableBtn* a, const QRXBevelTableBtn* b) {
  if (a->y() < b->y()) return -1;
  if (b->y() < a->y()) return 1;
  return 0;
}

void WindowFilePalette::ShowTableButton(const QString& tableName, bool visible) {
  QList<QRXBevelTableBtn*> buttons = tableButtons();
  for (QRXBevelTableBtn* button : buttons)
    if (button->mTableName.compare(tableName, Qt::CaseInsensitive) == 0) button->setVisible(visible);
  std::stable_sort(buttons.begin(), buttons.end(), [](const QRXBevelTableBtn* a, const QRXBevelTableBtn* b) {
    return QRXBevelTableBtnsCompare(a, b) < 0;
  });
  int y = 5;
  for (QRXBevelTableBtn* button : buttons) {
    if (button->isHidden()) continue;
    // From the top of the buttons' area, below the menu bar.
    button->move(button->x(), y);
    y += 28;
  }
}

void WindowFilePalette::UpdateVisibilityOfButtons() {
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(1);
  if (!database) return;
  for (const QString& table : database->GetListOfAdminTablesNames())
    ShowTableButton(table, QRXDatabaseModule::QRXcanUserSeeInPaletteTableField(table, QStringLiteral("*")));
}
