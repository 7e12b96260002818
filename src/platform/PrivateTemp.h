// The process's private temporary folder: one QTemporaryDir per process,
// made on first use with mode 0700 below the system's temporary folder and
// removed with everything in it when the process ends. Every temporary file
// of the framework goes there, so no other user can read it or plant a file
// or link where the program expects its own.
#pragma once

#include <QString>

namespace platform {

// The folder's path, or empty when it could not be made (the caller then
// has nowhere safe to write and fails as it would on a full disk).
QString privateTempFolder();

// A file name pattern inside that folder for QTemporaryFile ("XXXXXX" is
// replaced by a unique part); empty when there is no folder.
QString privateTempFileTemplate(const QString& pattern);

}  // namespace platform
