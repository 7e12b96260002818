// Record locks between users: a record open for editing in a page window is
// marked by a row of __qrxlocks in the users-and-groups database. Of two
// users (or two programs) asking at once, one insert succeeds, the other
// writes nothing and reads the holder's id.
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
//   -3  (kLockBusy) the record's lock row stayed busy past
//       kLockWaitSeconds: another program's work holds it; nothing was
//       taken, and the caller says so rather than wait
//
// One holder per record is the framework's own guarantee, not the lock
// table's: the first lock of a connection checks that the table has its
// unique index on (lock_table, lock_rowid) and makes it where it is missing
// (a table copied to a server without its constraints), and the lock row
// is written by a statement that inserts only where no row of the record
// exists, under the record's advisory lock on PostgreSQL and the file's
// write lock on SQLite, so that it cannot succeed twice for one record
// whatever the table's constraints.
//
// A lock belongs to a live session. Its row records the holder: the host
// (computer_name) and, in holder_pid, the program's process on SQLite or
// the backend of its connection on PostgreSQL; and a sign of life
// (alive_datetime) that the program refreshes every kLockSignOfLifeSeconds
// while it runs. Signs of life are on one clock every program shares: the
// server's now() on PostgreSQL, UTC on SQLite (written with a closing "Z";
// a row without it was written by an earlier version on its own local
// clock, and is judged on this program's local clock). A request that finds the record locked takes the lock
// over (answering 0) when its holder is gone: on PostgreSQL a backend no
// longer in pg_stat_activity, on SQLite a process no longer running on this
// host, on both a sign of life older than kLockLifetimeSeconds (the holder
// on another host, a pid used again, a row of a program that wrote no
// holder, whose start stands for its sign of life). A connection that comes
// back after its server went away claims its rows again for its new
// backend, unless another program took them meanwhile: a window that held
// one confirms it before it saves (QRXConfirmLockOfTable). A lock table made before these columns gets them at the
// first lock; where that is refused, locks are taken as before, without takeover.
//
// The statements themselves are methods of QRXTable (LockRecord,
// UnLockRecord, IsRecordLocked), defined in Locks.cpp.
#pragma once

#include <QString>

namespace QRXDatabaseModule {

constexpr int kLockSignOfLifeSeconds = 60;
constexpr int kLockLifetimeSeconds = 300;
// How long taking a lock waits for another program's work on the record's
// lock row before it answers kLockBusy.
constexpr int kLockWaitSeconds = 2;
constexpr qint64 kLockBusy = -3;
// The answer of a lock request means nobody else may take the record now.
constexpr bool lockIsHeld(qint64 answer) { return answer > 0 || answer == kLockBusy; }

qint64 QRXLockRecordOfTable(const QString& table, qint64 rowID);
// Releases the current user's own lock on the record; another user's lock
// is left alone.
void QRXUnLockRecordOfTable(const QString& table, qint64 rowID);
// True when another window or user holds the record. A free record is
// locked by the test itself, for the current user, until
// QRXUnLockRecordOfTable releases it.
bool QRXIsRecordOfTableLocked(const QString& table, qint64 rowID);
// Whether this session still holds the record's lock it took, asked the
// moment before a save writes: 0 when it does (its sign of life renewed on
// the way), the id of the user whose lock it is now (another program may
// have taken it over after a server restart or an administrator's release),
// or -1 when no lock row of the record is left or it cannot be read.
qint64 QRXConfirmLockOfTable(const QString& table, qint64 rowID);
// Refreshes the sign of life of every lock row this session holds (the
// program's timer calls it; nothing is shown when it fails). It never runs
// inside a transaction another operation has open on the connection (an
// import, a paste), which would keep the rows row-locked and take the
// refresh with it when rolled back: it is then put off until that
// transaction has ended (false). Nor does it connect again to a server
// whose session is known lost: that is left to the user's next action.
bool QRXRefreshLockSignsOfLife();

}  // namespace QRXDatabaseModule
