// The music-store SQLite file the benchmarks read, built once per process by
// the fixture generator in a temporary folder that lives until the program
// ends.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "fixtures/MusicStore.h"
#include "records/QRXDatabaseModule.h"

#include <QString>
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
};

// The file opened once as the only registered database.
inline std::shared_ptr<WatchedDatabase>& watchedDatabase(const QString& path) {
  static std::shared_ptr<WatchedDatabase> db;
  if (db == nullptr) {
    db = std::make_shared<WatchedDatabase>();
    db->mDatabase = SQLiteDatabase::create(path);
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
  }
  return db;
}

}  // namespace benchdb
