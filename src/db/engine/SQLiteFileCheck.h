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
// checked by its header and schema alone. An answer SQLite gives for
// reasons other than the file (another program's lock, a journal left to
// roll back) says nothing against the file: it counts as usable, and the
// connection meets it as usual.
#pragma once

#include <QString>
#include <QStringList>

struct SQLiteFileCheck {
  enum class State { Usable, Missing, Folder, NoPermission, Empty, NotADatabase, Damaged };

  State state = State::Usable;
  QString detail;           // the system's or SQLite's own words, when they say more
  QStringList tables;       // a usable file's tables (SQLite's own left out)
  bool tablesRead = false;  // false when SQLite could not be asked (a lock)

  static constexpr qint64 kQuickCheckBytes = 64LL * 1024 * 1024;

  static SQLiteFileCheck of(const QString& path);
};
