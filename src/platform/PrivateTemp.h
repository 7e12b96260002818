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

// One plain path component made from any text (a window title, a table
// name, a generated identifier): separators, control characters and NUL
// become "_", and a name that is empty or only dots becomes "_" too, so the
// result always names an entry of the folder it is joined to.
QString safeFileName(const QString& name);

// Writes the bytes into the private folder under safeFileName(name),
// replacing an earlier file of that name. The file is created exclusively
// (O_EXCL), so nothing planted under that name, a link least of all, is
// followed. The file's path, or empty when it could not be written (no
// folder, a full disk: nothing is left behind then).
QString writePrivateTempFile(const QString& name, const QByteArray& bytes);

}  // namespace platform
