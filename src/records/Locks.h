// Record locks between users: a record open for editing in a page window is
// marked by a row of __qrxlocks in the users-and-groups database. The
// table's uniqueness constraint on (lock_table, lock_rowid) decides between
// two users (or two programs) asking at once: one insert succeeds, the other
// is refused and reads the holder's id.
//
// Locking exists only while the program runs with users and groups, and
// only for tables of the users-and-groups database. The result of a lock
// request:
//    0  the current user now holds the lock (also, with nothing written,
//       for a row id of 0 or less and on a read-only database)
//   >0  already locked: the id_user of the holder, who may be the current
//       user through a second window on the same record
//   -1  no locking (no users and groups), or the row could not be written
//       and no holder was found
//   -2  the table is not in the users-and-groups database, or that
//       database does not exist
//
// A lock belongs to a live session. Its row records the holder: the host
// (computer_name) and, in holder_pid, the program's process on SQLite or
// the backend of its connection on PostgreSQL; and a sign of life
// (alive_datetime) that the program refreshes every kLockSignOfLifeSeconds
// while it runs. A request that finds the record locked takes the lock
// over (answering 0) when its holder is gone: on PostgreSQL a backend no
// longer in pg_stat_activity, on SQLite a process no longer running on this
// host, on both a sign of life older than kLockLifetimeSeconds (the holder
// on another host, a pid used again, a row of a program that wrote no
// holder, whose start stands for its sign of life). A connection that comes
// back after its server went away claims its rows again for its new
// backend. A lock table made before these columns gets them at the first
// lock; where that is refused, locks are taken as before, without takeover.
//
// The statements themselves are methods of QRXTable (LockRecord,
// UnLockRecord, IsRecordLocked), defined in Locks.cpp.
#pragma once

#include <QString>

namespace QRXDatabaseModule {

constexpr int kLockSignOfLifeSeconds = 60;
constexpr int kLockLifetimeSeconds = 300;

qint64 QRXLockRecordOfTable(const QString& table, qint64 rowID);
// Releases the current user's own lock on the record; another user's lock
// is left alone.
void QRXUnLockRecordOfTable(const QString& table, qint64 rowID);
// True when another window or user holds the record. A free record is
// locked by the test itself, for the current user, until
// QRXUnLockRecordOfTable releases it.
bool QRXIsRecordOfTableLocked(const QString& table, qint64 rowID);
// Refreshes the sign of life of every lock row this session holds (the
// program's timer calls it; nothing is shown when it fails).
void QRXRefreshLockSignsOfLife();

}  // namespace QRXDatabaseModule
