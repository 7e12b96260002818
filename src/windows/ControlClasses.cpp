// The registry of control classes (see ControlClasses.h).
#include "windows/ControlClasses.h"

#include <QHash>

namespace qrxwindows {
namespace {

// The map is filled from windowsControlClasses() on the first call, whichever function makes it,
// so those rows precede a layer's own and a later insert under the same name replaces them.
QHash<QString, ControlMaker>& registry() {
  static QHash<QString, ControlMaker> makers = [] {
    QHash<QString, ControlMaker> own;
    for (const ControlClass& row : windowsControlClasses()) own.insert(row.name, row.make);
    return own;
  }();
  return makers;
}

}  // namespace

void registerControlClasses(const std::vector<ControlClass>& classes) {
  for (const ControlClass& row : classes) registry().insert(row.name, row.make);
}

// An unknown name gives an empty std::function, which buildControls tests before calling.
ControlMaker controlMaker(const QString& className) { return registry().value(className); }

QStringList availableControlClasses() {
  QStringList names = registry().keys();
  names.sort();
  return names;
}

}  // namespace qrxwindows
