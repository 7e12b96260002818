// What a file offered as an SQLite database really is, found before the
// program opens it: missing, a folder, unreadable, empty, no SQLite file,
// damaged, or a database and its tables. The file is only ever read: the
// check opens it read-only, and never creates, repairs or journals it, so
// a file that cannot be used is left exactly as it was.
//
// The checks, cheapest first: the file system (exists, folder, may be
// read), its size, the 100-byte header (the SQLite magic text; a page
// count its length cannot hold means the file was cut short), then SQLite
// itself: a first read of the schema, and PRAGMA quick_check for a file
// small enough that it costs a moment (kQuickCheckBytes); a larger one is
// checked by its header and schema alone. The quick check reads every page:
// a file found sound before and untouched since (its stamp, stampOf, the
// same as then) is not read whole again. An answer SQLite gives for
// reasons other than the file (another program's lock, a journal left to
// roll back) says nothing against the file: it counts as usable, and the
// connection meets it as usual.
//
// A usable file is also asked whether the program may change it
// (writingOf): SQLite writes the file itself and, while it writes, a
// journal beside it, so a file that may not be written, a folder where no
// file may be made, or a medium mounted read-only each leave the database
// readable but unchangeable. The connection opens such a file for reading
// only (SQLiteDatabase), and the start-up says so before it opens.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct SQLiteFileCheck {
  // LogOutOfReach: a write-ahead-log database whose log is beside it, in a
  // folder (or on a medium) where SQLite cannot make the shared-memory
  // index it reads a log through: the file is sound, but cannot be read
  // where it lies without losing the changes in its log.
  enum class State { Usable, Missing, Folder, NoPermission, Empty, NotADatabase, Damaged, LogOutOfReach };

  // Whether the program may change the file, and what stops it when not:
  // the file itself, its folder (no journal can be made there), the medium
  // it lies on, or SQLite, which could open it only for reading.
  enum class Writing { Allowed, FileReadOnly, FolderReadOnly, ReadOnlyMedium, OpenedForReading };

  State state = State::Usable;
  Writing writing = Writing::Allowed;  // of a usable file
  QString detail;                      // the system's or SQLite's own words, when they say more
  QStringList tables;                  // a usable file's tables (SQLite's own left out)
  bool tablesRead = false;             // false when SQLite could not be asked (a lock)
  // A usable file whose every page is known sound: the quick check passed,
  // or its stamp was the one it had when it was last found sound.
  bool wholeChecked = false;

  static constexpr qint64 kQuickCheckBytes = 64LL * 1024 * 1024;

  // soundStamp: the stamp the file had when it was last known sound (a
  // clean close after a check); empty when none is known.
  static SQLiteFileCheck of(const QString& path, const QByteArray& soundStamp = QByteArray());
  // What changes whenever anything writes, replaces, truncates or moves the
  // file, or writes a log beside it: the device, inode, size, and
  // modification and status-change times (to the nanosecond, the status
  // time being one no program can set back) of the file and of its
  // write-ahead log. Empty when there is no file at path.
  static QByteArray stampOf(const QString& path);
  // What stops the program from changing the file at path, as the system
  // answers for this process (its effective user): Allowed when nothing
  // does, or when there is no file there to ask about.
  static Writing writingOf(const QString& path);
  // The name by which a connection that only reads opens the file at path,
  // a URI (SQLite is given SQLITE_OPEN_URI with it): the file's own, or,
  // for a database SQLite could not read otherwise, one that reads it as
  // unchangeable (readsAsUnchangeable).
  static QByteArray readingName(const QString& path);
  // A database in write-ahead-log mode is read through a shared-memory
  // index that SQLite makes beside it at the first read. With no log
  // beside it (closed cleanly, or copied without it) every committed page
  // is in the file itself; in a folder, or on a medium, where no new file
  // can be made, SQLite would refuse to read it ("unable to open database
  // file"), and reads it instead as a file nothing changes. No session has
  // it open in that mode when there is no log; a program that opened it
  // for writing afterwards would not be seen by this one.
  static bool readsAsUnchangeable(const QString& path);
};
