// The application style that builds each standard icon once.
#include "appbase/SharedIconStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleOption>
#include <QWidget>

SharedIconStyle::SharedIconStyle() : QProxyStyle(QApplication::style()->name()) {}

// Qt's own styles, the only ones wrapped here, build a standard icon from
// its image files and the layout direction alone (arrows point the other
// way from right to left): one icon per direction is shared, whether it was
// asked for with a style option (tool bars give one) or not (menu bars).
QIcon SharedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
  const Qt::LayoutDirection direction = option   ? option->direction
                                        : widget ? widget->layoutDirection()
                                                 : QGuiApplication::layoutDirection();
  const quint64 key = (quint64(standardIcon) << 1) | (direction == Qt::RightToLeft ? 1 : 0);
  const auto found = mIcons.constFind(key);
  if (found != mIcons.constEnd()) return *found;
  QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
  mIcons.insert(key, icon);
  return icon;
}

// A style applied anew (another icon theme may be in force) builds its
// icons anew.
void SharedIconStyle::polish(QApplication* application) {
  mIcons.clear();
  QProxyStyle::polish(application);
}

void SharedIconStyle::install() {
  if (qobject_cast<SharedIconStyle*>(QApplication::style()) != nullptr) return;
  // The application takes the new style and deletes the one it replaces.
  QApplication::setStyle(new SharedIconStyle);
}
