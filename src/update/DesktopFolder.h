// The user's Desktop folder, where a version downloaded from the versions
// history lands. Read through one replaceable function so that tests give
// a temporary folder instead of the real Desktop.
#pragma once

#include <QString>
#include <functional>

namespace qrxupdate {

using DesktopFolderFunction = std::function<QString()>;

// QStandardPaths::DesktopLocation unless a function was installed.
QString desktopFolder();
// Installs a function (an empty one puts the standard location back) and
// answers the one it replaces.
DesktopFolderFunction installDesktopFolderFunction(DesktopFolderFunction function);

}  // namespace qrxupdate
