// The music-store sample schema (artist, album, track, genre, mediatype,
// playlist, playlisttrack, customer, employee, invoice, invoiceline) for
// SQLite, PostgreSQL and MariaDB, and a deterministic generator of its
// rows at any scale: a few hundred rows for a test, millions for a
// benchmark. The same scale always gives the same rows, on every engine.
//
// Column names are written in mixed case (ArtistId, Title, UnitPrice); on
// PostgreSQL they are created unquoted and so read back in lower case, as
// the demonstration's SQL expects. The demonstration's sample file and the
// tests' and benchmarks' fixtures all come from here.
#pragma once

#include "db/engine/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace musicstore {

struct MusicStoreScale {
  int genres = 25;
  int mediaTypes = 5;
  int employees = 8;
  qint64 artists = 20;
  qint64 albums = 40;
  qint64 tracks = 300;
  qint64 customers = 30;
  qint64 invoices = 60;
  int linesPerInvoice = 4;  // at most; the generator varies it from 1
  qint64 playlists = 6;
  int tracksPerPlaylist = 15;

  // A scale whose track table holds this many rows, the others in proportion.
  static MusicStoreScale forTracks(qint64 tracks);
  // Rows of each table in creation order (see musicStoreTables).
  qint64 rowsIn(const QString& table) const;
};

// The tables, parents before children.
QStringList musicStoreTables();

// CREATE TABLE statements for the engine (5 SQLite, 6 PostgreSQL,
// 2 MySQL/MariaDB), parents before children, with primary keys and
// FOREIGN KEY clauses.
QStringList musicStoreSchema(int engine);

// Creates the tables and fills them. False with the engine's message in
// *error when a statement fails.
bool createMusicStore(Database& db, const MusicStoreScale& scale, QString* error = nullptr);

// The columns of a table, in creation order (empty for an unknown table).
QStringList musicStoreColumns(const QString& table);

// The references between the tables: (child table, parent table), one per
// FOREIGN KEY clause, in creation order.
QList<QPair<QString, QString>> musicStoreReferences();

// The generated values of row n (0-based) of a table, in column order, as
// the generator inserts them (tests compare what they read back with it).
QVariantList musicStoreRow(const QString& table, qint64 n, const MusicStoreScale& scale);

}  // namespace musicstore
