// The music-store database the choice-control tests read, on SQLite or
// PostgreSQL: the generated store plus a media type whose label needs
// quoting, a second media type of an existing label, a genre without a
// label, track 1 on media type 3 without a genre, and a small table of
// record labels with repeated, empty and NULL names.
#pragma once

#include "fixtures/MusicStore.h"
#include "windows/WindowsTestSupport.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <memory>

namespace choicetest {

using recordstest::Engine;
using windowstest::q;

// Run as one script after the generated store exists, because it inserts into and updates the
// store's own tables. The quotes and semicolon sit inside a literal: 'O''Neil; "live"' is stored
// as O'Neil; "live". In label, beta and BETA differ only in case, rows 5 and 6 hold an empty and a
// NULL name, and Code mixes number-like text with abc and NULL.
inline QString extraRows() {
  return q(R"(
INSERT INTO mediatype (MediaTypeId, Name) VALUES (6, 'O''Neil; "live"');
INSERT INTO mediatype (MediaTypeId, Name) VALUES (7, 'Lossless audio file');
INSERT INTO genre (GenreId, Name) VALUES (26, NULL);
UPDATE track SET MediaTypeId = 3, GenreId = NULL WHERE TrackId = 1;
UPDATE track SET MediaTypeId = 5, GenreId = 2 WHERE TrackId = 2;
CREATE TABLE label (
  LabelId INTEGER PRIMARY KEY,
  Name VARCHAR(40),
  Founded INTEGER,
  Code VARCHAR(8)
);
INSERT INTO label VALUES (1, 'beta', 2001, '12');
INSERT INTO label VALUES (2, 'Alpha', 1999, 'abc');
INSERT INTO label VALUES (3, 'Gamma', NULL, '0');
INSERT INTO label VALUES (4, 'delta', 2001, '-4');
INSERT INTO label VALUES (5, '', 1999, NULL);
INSERT INTO label VALUES (6, NULL, NULL, NULL);
INSERT INTO label VALUES (7, 'BETA', 2005, '7');
)");
}

class ChoiceTest : public testing::TestWithParam<Engine> {
protected:
  // One connection builds and fills the database and is closed; a second one is then registered
  // with the module and opened by QRXConnect. The module's shared state is reset first, so nothing
  // from an earlier test is registered when the new database is added.
  void SetUp() override {
    recordstest::resetModule();
    windowstest::calls().clear();
    QRXDatabaseModule::pageWindowServices() = {};
    if (isPostgres()) {
      QRX_REQUIRE_PG();
      pg = std::make_unique<qrxtest::PgScratchDatabase>();
      ASSERT_TRUE(pg->ok());
      auto build = PostgreSQLDatabase::create();
      build->setConnectionString(pg->conninfo());
      ASSERT_TRUE(build->Connect());
      fill(*build);
      build->Close();
      auto conn = PostgreSQLDatabase::create();
      conn->setConnectionString(pg->conninfo());
      conn->setDatabaseName(pg->name());
      QRXDatabaseModule::QRXAppendDatabase(conn, QString(), false);
    } else {
      // The blanks and the semicolon in the file name make each SQLite run open a path that holds
      // such characters.
      const QString path = dir.filePath(q("music store; 1.sqlite"));
      auto build = SQLiteDatabase::create(path);
      ASSERT_TRUE(build->CreateDatabaseFile());
      fill(*build);
      build->Close();
      QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false);
    }
    // A failed ASSERT inside fill returns only from fill, so SetUp would otherwise carry on with a
    // half-filled database.
    if (HasFatalFailure()) return;
    db = QRXDatabaseModule::theQrxDatabases.back();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new windowstest::TestPage(db, q("track"), 1));
  }
  void TearDown() override {
    // The page was built on db, so it goes before the module is reset; left to the destructor, it
    // would outlive that reset.
    page.reset();
    QRXDatabaseModule::pageWindowServices() = {};
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }
  RecordSetPtr track(qint64 id) { return db->SQLSelect(q("select * from track where TrackId=") + QString::number(id)); }
  static QStringList rowsOf(const QComboBox& box) {
    QStringList rows;
    for (int i = 0; i < box.count(); ++i) rows << box.itemText(i);
    return rows;
  }
  QStringList alerts() const { return recordstest::alerts(); }

  // Members are destroyed in reverse order, so the directory and the scratch database outlast the
  // fixture's own db handle.
  QTemporaryDir dir;
  std::unique_ptr<qrxtest::PgScratchDatabase> pg;
  QRXDatabasePtr db;
  std::unique_ptr<windowstest::TestPage> page;

private:
  static void fill(Database& conn) {
    QString error;
    ASSERT_TRUE(fixtures::createMusicStore(conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
    ASSERT_TRUE(conn.SQLExecute(extraRows())) << conn.ErrorMessage().toStdString();
  }
};

}  // namespace choicetest
