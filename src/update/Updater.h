// The updater's text functions and its seams: the running executable's path
// (tests place it in a sandbox bundle) and the script template.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qrxupdate {

// The running executable, QCoreApplication::applicationFilePath() unless a
// function was installed. Answers the function it replaced.
using ExecutablePathFunction = std::function<QString()>;
QString executablePath();
ExecutablePathFunction installExecutablePathFunction(ExecutablePathFunction function);

// Whether this user may replace an item of folder (access(2) for writing
// and searching) unless a function was installed; the updater asks for
// administrator rights only when not.
using FolderWritableFunction = std::function<bool(const QString&)>;
bool folderWritable(const QString& folder);
FolderWritableFunction installFolderWritableFunction(FolderWritableFunction function);

// The updater script before its placeholders are filled.
QString updaterScriptTemplate();

// The name of the written script.
inline constexpr char kScriptName[] = "tovu_updater.sh";

// Every occurrence of the placeholder (exact case), or the first only.
QString replacePlaceholder(QString text, const QString& placeholder, const QString& value, bool firstOnly = false);

// The block between "REM BEGIN PSEUDO-ARRAY" and the nearest
// "REM END PSEUDO-ARRAY" (markers included) replaced by one copy of its
// inside per name, "@@OTHER_NAME@@" filled with the name and
// "@@OTHER_NAME_WO_SPACES@@" with the name less its spaces ("_"). A text
// without such a block is answered as it is.
QString expandPseudoArray(const QString& text, const QStringList& names);

}  // namespace qrxupdate
