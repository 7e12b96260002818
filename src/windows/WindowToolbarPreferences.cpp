// The toolbar preference names shared by the record windows and the Window menu.
#include "windows/WindowToolbarPreferences.h"

#include "appbase/PreferenceFunctions.h"

#include <QToolBar>
#include <QWidget>

namespace qrxwindows {

QString windowTypeName(const QWidget* window) {
  if (!window) return QString();
  return QString::fromLatin1(window->metaObject()->className());
}

QString toolbarPreferenceKey(const QWidget* window) {
  return QStringLiteral("ShowToolbarFor:") + windowTypeName(window);
}

QWidget* windowToolbar(QWidget* window) {
  if (!window) return nullptr;
  // Found by class name: the navigation bar lives in a layer above this one.
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->inherits("QRXToolbarNavigation") && child->window() == window) return child;
  for (QToolBar* bar : window->findChildren<QToolBar*>())
    if (bar->window() == window) return bar;
  return nullptr;
}

bool toolbarShownAtOpening(const QWidget* window, bool shownByDefault) {
  if (Utilitaires::GetPrefBoolValue(allWindowsToolbarKey())) return true;
  const QString classKey = toolbarPreferenceKey(window);
  if (Utilitaires::PreferenceExists(classKey)) return Utilitaires::GetPrefBoolValue(classKey);
  if (Utilitaires::PreferenceExists(allWindowsToolbarKey())) return false;
  return shownByDefault;
}

}  // namespace qrxwindows
