// The music-store SQLite file the benchmarks read, built once per process by
// the fixture generator in a temporary folder that lives until the program
// ends.
#pragma once

#include "db/engine/SQLiteDatabase.h"
#include "fixtures/MusicStore.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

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

}  // namespace benchdb
