// The Window menu's items: their commands and their enabling.
#include "appbase/QRXWindowMenu.h"

#include "appbase/PreferenceFunctions.h"
#include "platform/Services.h"

#include <QToolBar>
#include <QWidget>

namespace {

// Carries out and enables Window menu entries by the tag each item holds: a window tag is tested
// first, then a text tag is compared with the known commands. Both passes ask for the front window
// afresh. Two process-wide hooks, shared by all items, can replace how a window's toolbar and its
// remembered name are found.
QRXWindowMenu::ToolbarLocator gToolbarLocator;
QRXWindowMenu::TypeNamer gTypeNamer;

// A tag of another type gives an empty string, which matches none of the commands.
QString textTag(const MenuItem& item) {
  return item.tag().typeId() == QMetaType::QString ? item.tag().toString() : QString();
}

}  // namespace

void QRXWindowMenu::setToolbarLocator(ToolbarLocator locator) { gToolbarLocator = std::move(locator); }

QWidget* QRXWindowMenu::toolbarOf(QWidget* window) {
  if (!window) return nullptr;
  if (gToolbarLocator) return gToolbarLocator(window);
  return window->findChild<QToolBar*>();
}

void QRXWindowMenu::setTypeNamer(TypeNamer namer) { gTypeNamer = std::move(namer); }

QString QRXWindowMenu::typeNameOf(QWidget* window) {
  if (!window) return QString();
  if (gTypeNamer) return gTypeNamer(window);
  return QString::fromLatin1(window->metaObject()->className());
}

bool QRXWindowMenu::action() {
  if (hasWindowTag()) {
    if (QWidget* w = windowTag()) {
      // show() alone would leave a minimised window minimised.
      if (w->isMinimized()) w->showNormal();
      w->show();
      w->raise();
      w->activateWindow();
    }
    return true;
  }
  QWidget* front = MenuCommands::frontWindow();
  const QString command = textTag(*this);
  if (command == QLatin1String("mini")) {
    if (front) front->showMinimized();
  } else if (command == QLatin1String("zoom")) {
    if (front) front->showMaximized();
  } else if (command == QLatin1String("showhidetoolbar")) {
    if (QWidget* toolbar = toolbarOf(front)) {
      // isHidden reads the toolbar's own flag, so a toolbar inside a window that is itself off
      // screen still counts as shown.
      const bool show = toolbar->isHidden();
      toolbar->setVisible(show);
      // With Option down the choice is stored under the shared key, though only the front window's
      // toolbar changes now.
      const QString key = platform::keys().optionDown() ? QStringLiteral("ShowToolbarFor:AllWindows")
                                                        : QStringLiteral("ShowToolbarFor:") + typeNameOf(front);
      Utilitaires::SetPrefValue(key, show, false);
    }
  }
  return true;
}

void QRXWindowMenu::enableMenu() {
  // The branches below only switch on, so an unknown command stays disabled.
  setEnabled(false);
  // Window entries, and the menu's title item that has no tag at all.
  if (hasWindowTag() || tag().typeId() != QMetaType::QString) {
    setEnabled(true);
    return;
  }
  const QString command = textTag(*this);
  QWidget* front = MenuCommands::frontWindow();
  if (command == QLatin1String("mini") || command == QLatin1String("zoom")) {
    if (front) setEnabled(true);
  } else if (command == QLatin1String("showhidetoolbar")) {
    if (toolbarOf(front)) setEnabled(true);
  }
}

MenuItem::Ptr QRXWindowMenu::clone() const {
  auto copy = std::make_shared<QRXWindowMenu>();
  copyPropertiesTo(*copy);
  return copy;
}
