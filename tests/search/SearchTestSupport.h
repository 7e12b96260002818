// Shared set-up of the search layer's tests: a small record store in an
// SQLite file or a PostgreSQL database (albums of genres, with text,
// number, date, time stamp, time, Boolean and blob columns, a table and a
// column whose names need quotes), a shown window holding a record list
// on "album al" joined to the genres, and helpers that make criterion
// rows.
#pragma once

#include "list/ListTestSupport.h"

#include "ScriptedExtension.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "records/QRXSelection.h"
#include "records/SQLText.h"
#include "records/test_records_fixture.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"
#include "search/SearchLayerRegistration.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace searchtest {

using listtest::q;
using qrxsearch::SearchRow;
using recordstest::Engine;

inline QString storeSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE "Music Genre" (
  genreid INTEGER PRIMARY KEY,
  "Name; Label" VARCHAR(120)
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160),
  genreid INTEGER REFERENCES "Music Genre" (genreid),
  price NUMERIC(10,2),
  tracks INTEGER,
  released DATE,
  added TIMESTAMP,
  playtime TIME,
  explicit BOOLEAN,
  cover %1
);
)")
      .arg(lite ? q("BLOB") : q("bytea"));
}

// Five albums; album 5 has no title, album 3 no date and no flag.
inline QStringList storeData() {
  return {q("INSERT INTO \"Music Genre\" (genreid, \"Name; Label\") VALUES (1,'Jazz'),(2,'Rock; Roll')"),
          q("INSERT INTO album (albumid,title,genreid,price,tracks,released,added,playtime,explicit) VALUES "
            "(1,'Rock Road',1,9.99,10,'2009-12-31','2009-12-31 10:00:00','00:40:00',TRUE),"
            "(2,'rock''n''roll',2,12.50,12,'2010-01-15','2010-01-15 08:30:00','00:51:10',FALSE),"
            "(3,'Blue 100%',1,NULL,8,NULL,NULL,NULL,NULL),"
            "(4,'Quiet_Night',NULL,7.00,21,'2011-06-01','2011-06-01 00:00:00','01:02:03',TRUE),"
            "(5,NULL,2,1.00,1,'2008-02-02','2008-02-02 23:59:59','00:03:00',FALSE)")};
}

// A shown window with the album list on a filled database.
class SearchFixture : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), storeSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : storeData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    CCQRXList::setFindDialogFactory({});
    delete list;
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // The albums by id, searchable by title through the template, drawn.
  CCQRXList& albums(const QString& tableText = q("album al")) {
    const QString a = ListNaming::aliasTableName(tableText);
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = tableText;
    list->mColumnFields = a + q(".albumid,") + a + q(".title");
    list->mColumnsCount = 2;
    list->mSortClause = a + q(".albumid asc");
    list->mJoinClause = genreJoin(a);
    list->mWhereClause = q("upper(") + a + q(".title) like upper('%§§%')");
    list->mCanFind = true;
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // The count the list's own query gives with the condition as its search.
  qint64 countWith(const QString& condition) {
    list->mWhereClause = condition;
    list->mWhereClauseIsComposed = true;
    list->mWhereParameters.clear();
    list->mWhereRowIDClause.clear();
    list->RedrawListbox(true, false);
    return list->mActualRecordCount;
  }

  // The join of the album list: the genres by name.
  static QString genreJoin(const QString& alias) {
    return q("LEFT JOIN \"Music Genre\" ON \"Music Genre\".genreid = ") + alias + q(".genreid");
  }
  qrxsearch::SearchList searchList() const { return {q("album"), q("al"), db, genreJoin(q("al"))}; }

  // A row tagged with the field its cell names, or, when the cell names
  // none, with another field (a tag the cell no longer matches).
  SearchRow fieldRow(const QString& connector, const QString& field, const QString& test, const QString& value) {
    std::shared_ptr<QRXField> tag = db->GetField(field);
    if (!tag) tag = db->GetField(q("album.title"));
    return {connector, field, test, value, tag, nullptr};
  }

  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  listtest::RecordingListOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
};

inline const char* engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace searchtest
