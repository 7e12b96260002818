// The locked copy of an SQLite file that the backups make. A plain file
// copy taken while another program writes can tear: half of one
// transaction's pages and half of the next. Holding the write lock keeps
// every writer out for the length of the copy, and checkpointing the
// write-ahead log first puts every committed page into the file itself.
#include "db/engine/SQLiteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A checkpoint may lose the race with a writer that commits between it and
// the lock; the log is then not empty and the round is tried again.
constexpr int kAttempts = 5;

bool logIsEmpty(const QString& file) {
  const QFileInfo log(file + QStringLiteral("-wal"));
  return !log.exists() || log.size() == 0;
}

}  // namespace

bool SQLiteDatabase::CopyFileLocked(const QString& file, const QString& destination, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo(file).isFile()) return fail(QStringLiteral("No database file: ") + file);
  auto connection = create(file);
  if (!connection->Connect()) return fail(connection->ErrorMessage());
  sqlite3* db = connection->handle();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // A file that is not in WAL mode answers at once.
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // The read after BEGIN IMMEDIATE takes the shared lock too, which rolls
    // back a journal a crashed writer left behind before the copy.
    if (!connection->SQLExecute(QStringLiteral("BEGIN IMMEDIATE; SELECT count(*) FROM sqlite_master;")))
      return fail(connection->ErrorMessage());
    if (!logIsEmpty(file)) {
      connection->SQLExecute(QStringLiteral("ROLLBACK"));
      continue;
    }
    QFile source(file);
    const bool copied = source.copy(destination);
    // Nothing was written: ending the transaction only releases the lock.
    connection->SQLExecute(QStringLiteral("ROLLBACK"));
    if (!copied) return fail(source.errorString());
    return true;
  }
  return fail(QStringLiteral("The database file kept changing during its copy."));
}
