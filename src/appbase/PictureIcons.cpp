// One QIcon per named picture, kept until the application object goes.
#include "appbase/PictureIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPixmap>

namespace NamedPictures {

namespace {

// By the image's own key: a picture read again (its file replaced) is
// another image and gets its own icon.
QHash<qint64, QIcon>& icons() {
  static QHash<qint64, QIcon> kept;
  static const bool cleared = [] {
    // Pixmaps are let go while the application object still stands.
    qAddPostRoutine([] { kept.clear(); });
    return true;
  }();
  Q_UNUSED(cleared);
  return kept;
}

}  // namespace

QIcon iconOf(const Picture& picture) {
  if (!picture) return QIcon();
  QHash<qint64, QIcon>& kept = icons();
  const qint64 key = picture->cacheKey();
  auto found = kept.constFind(key);
  if (found == kept.constEnd()) found = kept.insert(key, QIcon(QPixmap::fromImage(*picture)));
  return *found;
}

}  // namespace NamedPictures
