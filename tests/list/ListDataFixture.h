// A music-store database with records, in an SQLite file or a PostgreSQL
// database, and a shown window holding one record list, for the tests of
// the list's paging, formats, painting, selection and keys.
//
// 60 artists ("Artist 00" … "Artist 59", one with a quote in its name),
// 90 albums (albums 1–60 one per artist, 61–90 of artist 1), a playlist
// with its link rows to albums, a keyless table, and the list columns the
// lists rely on (__list_order, __list_line_color).
#pragma once

#include "ListTestSupport.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "records/test_records_fixture.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace listtest {

using recordstest::Engine;

inline QString listSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  const QString key = lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY");
  return q(R"(
CREATE TABLE artist (
  artistid %1,
  name VARCHAR(120) NOT NULL
);
CREATE TABLE album (
  albumid %1,
  title VARCHAR(160) NOT NULL,
  artistid INTEGER NOT NULL REFERENCES artist (artistid),
  price NUMERIC(10,2),
  released DATE,
  cover %2,
  __list_order INTEGER,
  __list_line_color VARCHAR(12)
);
CREATE TABLE playlist (
  playlistid %1,
  name VARCHAR(120)
);
CREATE TABLE playlist_track (
  id %1,
  playlistid INTEGER REFERENCES playlist (playlistid),
  albumid INTEGER REFERENCES album (albumid)
);
CREATE TABLE nokey (
  code TEXT,
  label TEXT
);
)")
      .arg(key, lite ? q("BLOB") : q("bytea"));
}

inline QStringList listData() {
  QStringList artists, albums;
  for (int i = 0; i < 60; ++i) {
    const QString name = i == 7 ? q("O'Brien 07") : q("Artist %1").arg(i, 2, 10, QLatin1Char('0'));
    artists << q("('%1')").arg(QString(name).replace(q("'"), q("''")));
  }
  for (int i = 1; i <= 90; ++i) {
    const int artist = i <= 60 ? i : 1;
    const QString colour = i == 2 ? q("'&h00FF0000'") : q("NULL");
    const QString price = i % 10 == 0 ? q("NULL") : q("%1.50").arg(i);
    albums << q("('Title %1',%2,%3,'2020-01-%4',%5,%6)")
                  .arg(i, 2, 10, QLatin1Char('0'))
                  .arg(artist)
                  .arg(price)
                  .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                  .arg(91 - i)
                  .arg(colour);
  }
  return {q("INSERT INTO artist (name) VALUES ") + artists.join(q(",")),
          q("INSERT INTO album (title,artistid,price,released,__list_order,__list_line_color) VALUES ") +
              albums.join(q(",")),
          q("INSERT INTO playlist (name) VALUES ('Road'),('Night')"),
          q("INSERT INTO playlist_track (playlistid,albumid) VALUES (1,5),(1,3),(1,9),(2,4)"),
          q("INSERT INTO nokey (code,label) VALUES ('b','two'),('a','one'),('c','three')")};
}

// A shown window with one list on a filled database.
class ListFixture : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), listSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : listData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    delete list;
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // A list of the table with the columns, set up and shown (not drawn yet).
  CCQRXList& makeList(const QString& table, const QString& fields, const QString& sort = QString(),
                      const std::function<void(CCQRXList&)>& configure = {}) {
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = table;
    list->mColumnFields = fields;
    list->mColumnsCount = fields.isEmpty() ? 0 : fields.split(u',').size();
    list->mSortClause = sort;
    if (configure) configure(*list);
    list->Event_Open();
    window.show();
    return *list;
  }
  // The list of the artists by name, drawn with a recount.
  CCQRXList& artists(bool canFind = false) {
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("UPPER(artist.name) asc"));
    l.mCanFind = canFind;
    l.RedrawListbox(true, false);
    return l;
  }

  CommonListBox& grid() { return *list->inListbox(); }
  QScrollBar& bar() { return *list->inVScrollBar(); }
  qint64 rowTag(qint64 row) { return grid().RowTag(row).toLongLong(); }
  QStringList column(qint64 c) {
    QStringList texts;
    for (qint64 r = 0; r < grid().RowCount(); ++r) texts << grid().Cell(r, c);
    return texts;
  }
  std::vector<qint64> held() { return list->mSelectedRowIDs->ToListOfIntegers(); }
  std::vector<qint64> offsets() { return list->mSelectedOffsets->ToListOfIntegers(); }
  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }
  qrxtest::FakeKeys& keys() { return *qrxtest::doubles().keys; }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  RecordingListOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
};

inline const char* engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace listtest
