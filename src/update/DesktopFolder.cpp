// The replaceable Desktop folder of the online update (see DesktopFolder.h).
#include "update/DesktopFolder.h"

#include <QStandardPaths>
#include <utility>

namespace qrxupdate {

namespace {
DesktopFolderFunction& installed() {
  static DesktopFolderFunction function;
  return function;
}
}  // namespace

QString desktopFolder() {
  if (installed()) return installed()();
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

DesktopFolderFunction installDesktopFolderFunction(DesktopFolderFunction function) {
  return std::exchange(installed(), std::move(function));
}

}  // namespace qrxupdate
