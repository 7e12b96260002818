// The automatic report's tests share one fixture: a music store on SQLite
// or PostgreSQL with a table whose name SQL must quote, links of every kind
// from track, record lists over any table text, and report windows over
// them. Every statement the lists and windows send is noted.
#pragma once

#include "PrintTestSupport.h"

#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/structure/CountingDatabase.h"
#include "fixtures/MusicStore.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "list/ListTestSupport.h"
#include "print/WindowParamAutomaticReport.h"
#include "records/test_records_fixture.h"

#include <QApplication>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace reporttest {

using printtest::q;

// Every statement the list and the window send through the database object:
// the schema tests' counting database, with the streamed reads the report's
// print sends counted too.
class CountingDatabase : public ::CountingDatabase {
public:
  bool SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values = {},
                         int blockRows = Database::kDefaultBlockRows) override {
    statements << sql;
    return QRXDatabase::SQLSelectInBlocks(sql, read, values, blockRows);
  }
};

// Tables beside the music store whose names SQL must quote.
inline constexpr char kNotesTable[] = R"(CREATE TABLE "Liner Notes; 2nd" (
  noteid INTEGER PRIMARY KEY,
  "note text" VARCHAR(200),
  trackid INTEGER REFERENCES track (TrackId)
))";
inline constexpr char kCutsTable[] = R"(CREATE TABLE "Bob's ""Best"" Cuts" (
  cutid INTEGER PRIMARY KEY,
  "the ""name""" VARCHAR(40),
  "length; s" NUMERIC(8, 2),
  trackid INTEGER REFERENCES track (TrackId)
))";

class ReportFixture : public testing::TestWithParam<recordstest::Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == recordstest::Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), QString(), &error)) << error.toStdString();
    db = scratch.otherClient<CountingDatabase>();
    ASSERT_TRUE(db);
    ASSERT_TRUE(fixtures::createMusicStore(*db->mDatabase, fixtures::MusicStoreScale::forTracks(3000), &error))
        << error.toStdString();
    for (const char* table : {kNotesTable, kCutsTable})
      ASSERT_TRUE(db->mDatabase->SQLExecute(q(table))) << db->mDatabase->ErrorMessage().toStdString();
    db->Refresh(true);
    QRXDatabaseModule::QRXAppendDatabase(db);
    defineLinks();
    holder.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<WindowParamAutomaticReport*>(widget)) delete widget;
    delete list;
    recordstest::resetModule();
  }

  // One link of each kind from track, and one from its key.
  void defineLinks() {
    const auto field = [this](const char* table, const char* column) {
      auto f = db->GetField(q(table), q(column));
      EXPECT_TRUE(f) << table << "." << column;
      return f;
    };
    db->DefineQRXLink(field("track", "AlbumId"), field("album", "AlbumId"), NVersUn, q("track album"));
    db->DefineQRXLink(field("track", "MediaTypeId"), field("mediatype", "MediaTypeId"), UnVersUn, q("track media"));
    // Declared links are held at both ends with their reverse; a field whose
    // only link is one-to-many is made by hand.
    const auto genre = field("track", "GenreId");
    genre->AddLink(std::make_shared<QRXLink>(genre, field("genre", "GenreId"), UnVersN, q("track genre")));
    db->DefineQRXLink(field("track", "Composer"), field("playlist", "Name"), NVersN, q("track playlists"));
    db->DefineQRXLink(field("track", "TrackId"), field("invoiceline", "InvoiceLineId"), NVersUn, q("track line"));
  }

  // A shown list of the table text, drawn.
  // key: the listed column, TrackId (noteid for a quoted table) unless given;
  // join: the list's join clause.
  CCQRXList& listOf(const QString& tableText, const QString& key = QString(), const QString& join = QString()) {
    delete list;
    list = new CCQRXList(&holder);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = tableText;
    list->mColumnsCount = 1;
    list->mColumnFields = ListNaming::aliasTableName(tableText) + q(".") +
                          (!key.isEmpty()               ? key
                           : tableText.startsWith(u'"') ? q("noteid")
                                                        : q("TrackId"));
    list->mJoinClause = join;
    list->Event_Open();
    holder.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // The user's selection in the list: these records.
  static void select(CCQRXList& l, const std::vector<qint64>& ids) {
    l.mSelectedRowIDs->RemoveAllElements();
    for (qint64 id : ids) l.mSelectedRowIDs->AddElement(id);
  }

  std::unique_ptr<WindowParamAutomaticReport> window(const QString& table, CCQRXList* over, qint64 index = 1) {
    return std::make_unique<WindowParamAutomaticReport>(index, table, over);
  }

  static QStringList treeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0).toLower();
    return texts;
  }

  recordstest::ScratchDatabase scratch;
  std::shared_ptr<CountingDatabase> db;
  listtest::RecordingListOwner owner;
  QWidget holder;
  CCQRXList* list = nullptr;
};

inline std::string engineName(const testing::TestParamInfo<recordstest::Engine>& info) {
  return info.param == recordstest::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace reporttest
