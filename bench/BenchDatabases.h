// The music-store SQLite file the benchmarks read, built once per process by
// the fixture generator in a temporary folder that lives until the program
// ends.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "fixtures/MusicStore.h"
#include "records/QRXDatabaseModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <memory>

namespace benchdb {

// The path of a music-store file with that many tracks; the first call of a
// process builds it (a benchmark uses one size).
inline const QString& musicStoreFile(qint64 tracks) {
  static QTemporaryDir folder;
  static QString path;
  if (path.isEmpty()) {
    path = folder.filePath(QStringLiteral("musicstore.sqlite"));
    auto db = SQLiteDatabase::create(path);
    QString error;
    if (!db->CreateDatabaseFile() ||
        !fixtures::createMusicStore(*db, fixtures::MusicStoreScale::forTracks(tracks), &error))
      qFatal("cannot build the benchmark database: %s", qPrintable(error));
  }
  return path;
}

// The music-store file with the indexes a benchmark reads through, made
// once (statements separated by ";").
inline const QString& indexedMusicStoreFile(qint64 tracks, const QString& indexes) {
  static const QString path = [&] {
    const QString file = musicStoreFile(tracks);
    auto db = SQLiteDatabase::create(file);
    if (!db->Connect() || !db->SQLExecute(indexes))
      qFatal("cannot index the benchmark database: %s", qPrintable(db->ErrorMessage()));
    return file;
  }();
  return path;
}

// The path of a file of that name beside the benchmark program, where the
// large tables are kept between runs.
inline QString buildFolderFile(const QString& name) {
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// A SQLite file holding the table item (id, label, amount, stamp) with
// that many rows, made once by one INSERT … SELECT over a recursive CTE and
// kept; `after` runs once the rows are in (an index). Made under another
// name and renamed, so that a run stopped halfway leaves no half-filled
// file to be taken for the table.
inline void makeItemDatabase(const QString& path, qint64 rows, const QString& after = QString()) {
  if (QFile::exists(path)) return;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  auto db = SQLiteDatabase::create(partial);
  if (!db->CreateDatabaseFile() ||
      !db->SQLExecute(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                                     "CREATE TABLE item (\n"
                                     "  id INTEGER PRIMARY KEY,\n"
                                     "  label TEXT,\n"
                                     "  amount REAL,\n"
                                     "  stamp TIMESTAMP\n"
                                     ");"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO item SELECT i, 'label ' || i, i * 0.5, "
                                     "datetime(1600000000 + (i * 7919) % %1, 'unixepoch') FROM n;")
                          .arg(rows) +
                      after))
    qFatal("cannot build the benchmark database: %s", qPrintable(db->ErrorMessage()));
  db->Close();
  if (!QFile::rename(partial, path)) qFatal("cannot keep the benchmark database");
}

// A framework database that notes the size of every result it hands out,
// so a benchmark can check that a list never read more than a page.
class WatchedDatabase : public QRXDatabase {
public:
  qint64 largestResult = 0;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    RecordSetPtr rows = QRXDatabase::SQLSelect(sql, unused);
    if (rows) largestResult = std::max(largestResult, rows->RecordCount());
    return rows;
  }
  // A streamed read is one result of all its blocks' rows.
  bool SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values,
                         int blockRows) override {
    qint64 rows = 0;
    const bool complete = QRXDatabase::SQLSelectInBlocks(
        sql,
        [&](const RecordSetPtr& block) {
          rows += block->RecordCount();
          return read(block);
        },
        values, blockRows);
    largestResult = std::max(largestResult, rows);
    return complete;
  }
};

// A framework database that notes the largest block any streamed read
// hands over, so a benchmark can check that a whole-table read never held
// more than a block.
class WatchedBlocks : public QRXDatabase {
public:
  qint64 largestBlock = 0;
  bool SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values,
                         int blockRows) override {
    return QRXDatabase::SQLSelectInBlocks(
        sql,
        [&](const RecordSetPtr& block) {
          largestBlock = std::max(largestBlock, block->RecordCount());
          return read(block);
        },
        values, blockRows);
  }
};

// A watched database that also keeps the statements it was sent (the
// caller clears them before a step) and the one that read the largest
// result.
class RecordingDatabase : public WatchedDatabase {
public:
  QStringList sent;
  QString largestStatement;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    sent << sql;
    const qint64 before = largestResult;
    RecordSetPtr rows = WatchedDatabase::SQLSelect(sql, unused);
    if (largestResult > before) largestStatement = sql;
    return rows;
  }
};

// The file opened once, as a database of that class, as the only
// registered database.
template <class Watched>
std::shared_ptr<Watched>& registeredOnce(const QString& path) {
  static std::shared_ptr<Watched> db;
  if (db == nullptr) {
    db = std::make_shared<Watched>();
    db->mDatabase = SQLiteDatabase::create(path);
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
  }
  return db;
}

inline std::shared_ptr<WatchedDatabase>& watchedDatabase(const QString& path) {
  return registeredOnce<WatchedDatabase>(path);
}
inline std::shared_ptr<RecordingDatabase>& recordingDatabase(const QString& path) {
  return registeredOnce<RecordingDatabase>(path);
}

}  // namespace benchdb
