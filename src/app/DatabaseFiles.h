// Whether a database file can serve the program, said in words: the one
// rule the start-up applies to every SQLite file it is about to open, and
// that whatever else offers a file (the location window) can ask too.
//
// The file is looked at, never changed (db/engine/SQLiteFileCheck.h):
// missing, a folder, unreadable, empty, no database, damaged, and, for a
// program that names its tables, a database that lacks them ("not this
// application's database": another program's file, an empty one).
// A database the program may read but not change (the file, its folder or
// its medium read-only) can still serve for looking at its records: that
// is said in the database's own words (QRXDatabase::ReadOnlyFileText, the
// words every refused write repeats), and the connection opens it for
// reading only.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace DatabaseFiles {

QRX_MODULE_TEXT(DatabaseFiles, kMissing, "The database file \u201c%1\u201d cannot be found.");
QRX_MODULE_TEXT(DatabaseFiles, kMissingWhy, "It may have been moved, renamed or deleted.");
QRX_MODULE_TEXT(DatabaseFiles, kNoFileChosen, "No database file has been chosen.");
QRX_MODULE_TEXT(DatabaseFiles, kFolder, "\u201c%1\u201d is a folder, not a database file.");
QRX_MODULE_TEXT(DatabaseFiles, kNoPermission,
                "The database file \u201c%1\u201d cannot be read: you have no "
                "permission to open it.");
QRX_MODULE_TEXT(DatabaseFiles, kEmpty, "The database file \u201c%1\u201d is empty: it holds no database.");
QRX_MODULE_TEXT(DatabaseFiles, kNotADatabase, "The file \u201c%1\u201d is not a database.");
QRX_MODULE_TEXT(DatabaseFiles, kNotADatabaseWhy, "It is not an SQLite database file.");
QRX_MODULE_TEXT(DatabaseFiles, kDamaged, "The database file \u201c%1\u201d is damaged.");
QRX_MODULE_TEXT(DatabaseFiles, kDamagedWhy, "It may have been cut short or written over.");
QRX_MODULE_TEXT(DatabaseFiles, kLogOutOfReach, "The database file \u201c%1\u201d cannot be read where it is.");
QRX_MODULE_TEXT(DatabaseFiles, kLogOutOfReachWhy,
                "Its latest changes are still in the log \u201c%1\u201d beside it, which can be read only in a "
                "folder where new files may be made. Copy both files to such a folder, or open the database once "
                "where it may be written, so that the log is merged into it.");
QRX_MODULE_TEXT(DatabaseFiles, kNotThisApplication, "The database \u201c%1\u201d is not this application's database.");
QRX_MODULE_TEXT(DatabaseFiles, kMissingTable, "It lacks the table %1.");
QRX_MODULE_TEXT(DatabaseFiles, kMissingTables, "It lacks the tables %1.");
// The first tables named, and how many more are missing besides them.
QRX_MODULE_TEXT(DatabaseFiles, kMissingTablesAndOthers, "It lacks the tables %1 and %2 others.");
QRX_MODULE_TEXT(DatabaseFiles, kLeftAsItWas, "The file was left as it is.");

struct Problem {
  QString message;      // what is wrong, naming the file
  QString explanation;  // why, in more words, and that a file there was left as it is
  // The file serves for reading only: it may be opened so, though no change
  // can be saved.
  bool readOnly = false;
};

// None when the SQLite file at path is a database that can be read and
// written and, when applicationTables is not empty, holds every one of
// them (names compared without regard to letter case). One that lacks
// nothing but the right to be written is a read-only Problem.
std::optional<Problem> problemOf(const QString& path, const QStringList& applicationTables);

// The check reads a small file whole at every start (its quick check),
// unless the file is exactly as this program left it at its last clean
// close after finding it sound: each file found sound is remembered for
// this run, and rememberSoundFiles, called once every connection is
// closed, keeps their stamps in the preferences (SQLiteFileCheck::stampOf),
// for the next start. A crash, another program's write, a copy or a
// restore changes the stamp, and the file is read whole again.
void rememberSoundFiles();

}  // namespace DatabaseFiles
