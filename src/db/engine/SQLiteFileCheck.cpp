// The check of a file offered as an SQLite database (see SQLiteFileCheck.h).
#include "db/engine/SQLiteFileCheck.h"

#include "db/engine/SQLiteLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using State = SQLiteFileCheck::State;

constexpr int kHeaderBytes = 100;

SQLiteFileCheck answer(State state, const QString& detail = QString()) {
  SQLiteFileCheck check;
  check.state = state;
  check.detail = detail;
  return check;
}

// The header's own account of the file's length, when it keeps one: the
// page size (offset 16, 1 meaning 65536) times the page count (offset 28),
// valid only while the change counter (24) matches the version it was
// written at (92). -1 when the header keeps none.
qint64 lengthInHeader(const QByteArray& header) {
  const auto at = [&](int offset) { return qFromBigEndian<quint32>(header.constData() + offset); };
  const quint32 rawPageSize = qFromBigEndian<quint16>(header.constData() + 16);
  const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
  const quint32 pages = at(28);
  if (pageSize < 512 || pages == 0 || at(24) != at(92)) return -1;
  return pageSize * qint64(pages);
}

// What an SQLite answer says of a file the program may read; Usable when
// it blames something else (a lock, a journal or log beside the file that
// a read-only connection may not touch).
State stateOf(int resultCode) {
  switch (resultCode & 0xff) {
    case SQLITE_NOTADB: return State::NotADatabase;
    case SQLITE_CORRUPT: return State::Damaged;
    default: return State::Usable;
  }
}

// The schema and, when asked, the quick check, on a read-only connection
// of the check's own.
SQLiteFileCheck readWithSQLite(const QString& path, bool quickCheck) {
  sqlite3* db = nullptr;
  sqlitelibrary::configure();
  int rc = sqlite3_open_v2(SQLiteFileCheck::readingName(path).constData(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  SQLiteFileCheck check;
  // An answer against the file replaces what was found; any other keeps it.
  const auto failed = [&](int code) {
    const State state = stateOf(code);
    if (state != State::Usable)
      check = answer(state, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code)));
    sqlite3_close(db);
    return check;
  };
  if (rc != SQLITE_OK) return failed(rc);
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db,
                          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                          "ESCAPE '\\' ORDER BY name",
                          -1, &statement, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    check.tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return failed(rc);
  check.tablesRead = true;
  if (quickCheck) {
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(statement);
    const QString verdict = rc == SQLITE_ROW
                                ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                                : QString();
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
    if (rc == SQLITE_ROW && verdict != QLatin1String("ok")) {
      sqlite3_close(db);
      return answer(State::Damaged, verdict);
    }
    check.wholeChecked = true;
  }
  sqlite3_close(db);
  return check;
}

// One file's part of a stamp: "-" when there is none.
QByteArray statStamp(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return QByteArrayLiteral("-");
  return QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino)) + ':' +
         QByteArray::number(qint64(status.st_size)) + ':' + QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' +
         QByteArray::number(qint64(status.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(status.st_ctim.tv_sec)) +
         '.' + QByteArray::number(qint64(status.st_ctim.tv_nsec));
}

// Whether this process may write at path: 0, else the system's errno.
int writeRefusal(const QString& path) {
  if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0) return 0;
  return errno;
}

}  // namespace

SQLiteFileCheck::Writing SQLiteFileCheck::writingOf(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return Writing::Allowed;
  if (const int refusal = writeRefusal(info.absoluteFilePath()))
    return refusal == EROFS ? Writing::ReadOnlyMedium : Writing::FileReadOnly;
  // The journal (or the write-ahead log) is made beside the file.
  if (const int refusal = writeRefusal(info.absolutePath()))
    return refusal == EROFS ? Writing::ReadOnlyMedium : Writing::FolderReadOnly;
  return Writing::Allowed;
}

bool SQLiteFileCheck::readsAsUnchangeable(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile() || QFileInfo::exists(path + QStringLiteral("-wal"))) return false;
  // The folder first: where a file can be made (every start-up's case) the
  // file itself is not opened here.
  if (writeRefusal(info.absolutePath()) == 0) return false;
  // Bytes 18 and 19 of the header, the versions that write and read the
  // file: 2 in write-ahead-log mode.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(20);
  return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

QByteArray SQLiteFileCheck::readingName(const QString& path) {
  // A URI path has its own escapes ('%', '?', '#'): QUrl writes them.
  QByteArray name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
  if (readsAsUnchangeable(path)) name += QByteArrayLiteral("?immutable=1");
  return name;
}

QByteArray SQLiteFileCheck::stampOf(const QString& path) {
  const QByteArray file = statStamp(path);
  if (path.isEmpty() || file == "-") return QByteArray();
  return file + ' ' + statStamp(path + QStringLiteral("-wal"));
}

SQLiteFileCheck SQLiteFileCheck::of(const QString& path, const QByteArray& soundStamp) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return answer(State::Missing);
  if (info.isDir()) return answer(State::Folder);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return answer(State::NoPermission, file.errorString());
  const qint64 size = file.size();
  if (size == 0) return answer(State::Empty);
  const QByteArray header = file.read(kHeaderBytes);
  file.close();
  if (header.size() < kHeaderBytes || !header.startsWith(QByteArray("SQLite format 3", 16)))
    return answer(State::NotADatabase);
  // A write-ahead log may hold pages past the file's end; without one the
  // file holds every page its header counts.
  const qint64 expected = lengthInHeader(header);
  if (expected > size && !QFileInfo::exists(path + QStringLiteral("-wal"))) return answer(State::Damaged);
  const bool knownSound = !soundStamp.isEmpty() && stampOf(path) == soundStamp;
  SQLiteFileCheck check = readWithSQLite(path, size <= kQuickCheckBytes && !knownSound);
  if (check.state != State::Usable) return check;
  // SQLite could not even be asked: a log beside the file, without its
  // index, where no index can be made, is why.
  if (!check.tablesRead && QFileInfo::exists(path + QStringLiteral("-wal")) &&
      !QFileInfo::exists(path + QStringLiteral("-shm")) && writeRefusal(info.absolutePath()) != 0)
    return answer(State::LogOutOfReach);
  check.wholeChecked = check.wholeChecked || knownSound;
  check.writing = writingOf(path);
  return check;
}
