// A music-store database for the drag and drop tests of the record list,
// in an SQLite file or a PostgreSQL database, with the lists that take
// drops: an artist page's albums (one-to-many) and artworks (files), a
// playlist page's tracks (many-to-many, through playlisttrack), and a list
// window's list. Drops reach a list as the desktop sends them: drag enter,
// move and drop events on its grid, carrying real drag data.
//
// Rows: artists 1–3; albums 1–6 (1–3 and 5 of artist 1, 4 of artist 3, 6
// of artist 2; album 5 may only belong to artist 1, by a check); playlists
// 1–3 (playlist 3 takes no link row, by a check); tracks 1–6 (track 2 has
// no price and no mood); playlist 1 holds tracks 1 and 2.
#pragma once

#include "DropCounters.h"
#include "ListDataFixture.h"

#include "grid/CommonListBox.h"
#include "platform/DragItems.h"
#include "records/PageWindowFunctions.h"
#include "records/Session.h"
#include "records/test_records_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

namespace listtest {

using recordstest::Engine;

inline QString dropSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE artist (
  artistid %1,
  name VARCHAR(120) NOT NULL
);
CREATE TABLE album (
  albumid %1,
  title VARCHAR(160) NOT NULL,
  artistid INTEGER REFERENCES artist (artistid),
  _modificationdate %2,
  __last_user_id INTEGER,
  CONSTRAINT "held; by ""one""" CHECK (albumid <> 5 OR artistid = 1)
);
CREATE TABLE artwork (
  artworkid %1,
  artistid INTEGER REFERENCES artist (artistid),
  caption VARCHAR(80),
  image TEXT,
  _creationdate %2
);
CREATE TABLE playlist (
  playlistid %1,
  name VARCHAR(120)
);
CREATE TABLE track (
  trackid %1,
  name VARCHAR(200) NOT NULL,
  "unit price" NUMERIC(10,2),
  "mood; tag" VARCHAR(40),
  cover TEXT,
  _uuid VARCHAR(36)
);
CREATE TABLE playlisttrack (
  id %1,
  playlistid INTEGER NOT NULL REFERENCES playlist (playlistid) CHECK (playlistid <> 3),
  trackid INTEGER NOT NULL REFERENCES track (trackid),
  "unit price" NUMERIC(10,2),
  "mood; tag" VARCHAR(40),
  _uuid VARCHAR(36),
  _creationdate %2
);
)")
      .arg(lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY"),
           lite ? q("TIMESTAMP") : q("timestamptz"));
}

inline QStringList dropData() {
  return {q("INSERT INTO artist (name) VALUES ('Artist One'),('Artist Two'),('O''Brien')"),
          q("INSERT INTO album (title,artistid) VALUES ('A1',1),('A2',1),('A3',1),('A4',3),('A5',1),('A6',2)"),
          q("INSERT INTO playlist (name) VALUES ('Road'),('Night'),('Sealed')"),
          q("INSERT INTO track (name,\"unit price\",\"mood; tag\",_uuid) VALUES "
            "('T1',0.99,'calm','U-1'),('T2',NULL,NULL,'U-2'),('T3',1.29,'it''s loud','U-3'),"
            "('T4',0.5,'slow','U-4'),('T5',2,'fast','U-5'),('T6',1,'odd','U-6')"),
          q("INSERT INTO playlisttrack (playlistid,trackid) VALUES (1,1),(1,2)")};
}

// Records the drop events in order and answers what a test sets.
class DropOwner : public CCQRXListOwner {
public:
  QStringList events;
  bool rejectAnswer = false;
  bool specifyAnswer = false;
  QStringList takenFiles;  // file names folderItemDroppedonList takes
  std::function<void(RecordSet&)> onBeforeUpdate;
  std::function<void(DatabaseRecord&)> onBeforeCreate;
  std::vector<std::pair<QString, std::vector<qint64>>> tablesDropped;

  bool RejectDrop(CCQRXList&, const QMimeData&, qint64, const QString& table,
                  const std::vector<qint64>& rowIDs) override {
    events << q("RejectDrop %1 %2").arg(table).arg(rowIDs.size());
    return rejectAnswer;
  }
  void BeforeUpdate1NLink(CCQRXList&, const QString& table, RecordSet& row) override {
    events << q("BeforeUpdate1NLink %1 %2=%3").arg(table, row.IdxField(2).StringValue(), row.IdxField(1).StringValue());
    if (onBeforeUpdate) onBeforeUpdate(row);
  }
  void AddRecordDefaultValues(CCQRXList&, DatabaseRecord& record) override {
    events << q("AddRecordDefaultValues ") + record.Column(q("trackid"));
  }
  void BeforeCreateNNLink(CCQRXList&, const QString& linkTable, const QString& linkedTable, qint64 rowID,
                          DatabaseRecord& record) override {
    events << q("BeforeCreateNNLink %1 %2 %3").arg(linkTable, linkedTable).arg(rowID);
    if (onBeforeCreate) onBeforeCreate(record);
  }
  void TableDropped(CCQRXList&, const QString& table, const std::vector<qint64>& rowIDs) override {
    events << q("TableDropped ") + table;
    tablesDropped.emplace_back(table, rowIDs);
  }
  bool folderItemDroppedonList(CCQRXList&, const QString& path) override {
    const QString name = QFileInfo(path).fileName();
    events << q("folderItemDroppedonList ") + name;
    return takenFiles.contains(name);
  }
  bool SpecifyDragItem(CCQRXList&, QMimeData& data) override {
    events << q("SpecifyDragItem");
    if (specifyAnswer) data.setText(q("the window's own drag"));
    return specifyAnswer;
  }
};

// A record page window as the list sees it: its save stores an artist
// (unless told to answer without storing one).
class ArtistPage : public FakePageWindow {
public:
  QRXDatabasePtr database;
  qint64 rowID = 0;
  bool storesARecord = true;

  qint64 pageRowID() const override { return rowID; }
  bool SaveChanges(const QString& fatherField, const QString& fatherValue) override {
    if (!FakePageWindow::SaveChanges(fatherField, fatherValue) || !storesARecord) return saveAnswer;
    DatabaseRecord record;
    record.Column(q("name"), q("New artist"));
    rowID = database->InsertRecord(q("artist"), record);
    return rowID > 0;
  }
};

// Drag data of records, as a list of this process (or of another one,
// with its own token) writes it.
inline QMimeData* recordsDrag(const QString& table, qint64 count, const std::vector<qint64>& rowIDs,
                              const QByteArray& token = platform::dragItemsToken()) {
  platform::DragItems items(1);
  items.emplace_back();
  items.back().set("TABL", table.toUtf8());
  items.emplace_back();
  items.back().set("NBDR", QByteArray::number(count));
  for (const qint64 id : rowIDs) {
    items.emplace_back();
    items.back().set("ROID", QByteArray::number(id));
  }
  auto* data = new QMimeData;
  data->setData(platform::dragItemsMimeType(), platform::encodeDragItems(items, token));
  return data;
}

inline QMimeData* filesDrag(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
  data->setUrls(urls);
  return data;
}

class DropFixture : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), dropSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : dropData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.database = db;
    page.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    plainWindow.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    delete list;
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // A list configured, opened and shown in its window (the grid opens
  // and registers its drops at the first show), drawn once.
  CountingList& makeList(QWidget& window, const std::function<void(CCQRXList&)>& configure) {
    list = new CountingList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    configure(*list);
    list->Event_Open();
    window.show();
    list->show();  // a window shown before has its later children hidden
    list->RedrawListbox(true, false);
    // What showing the window posted (its sizing redraws) is not the drop's.
    QCoreApplication::processEvents();
    list->redraws = 0;
    return *list;
  }
  using Configure = std::function<void(CCQRXList&)>;
  // The albums of an artist's page (father value given; "" for a page
  // whose record is not stored yet), configured further by more.
  CountingList& albumsOf(const QString& fatherValue, QWidget* window = nullptr, const Configure& more = {}) {
    return makeList(window ? *window : page, [&](CCQRXList& l) {
      l.mTableName = q("album");
      l.mColumnFields = q("album.albumid,album.title");
      l.mColumnsCount = 2;
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("album.artistid");
      l.mSonRowtagTableAndField = q("album.albumid");
      l.mFatherValue = fatherValue;
      if (more) more(l);
    });
  }
  // The tracks of a playlist's page: rows of playlisttrack.
  CountingList& tracksOf(const QString& fatherValue, bool copySameFields = false, const Configure& more = {}) {
    return makeList(page, [&](CCQRXList& l) {
      l.mTableName = q("playlisttrack");
      l.mColumnFields = q("playlisttrack.id,playlisttrack.trackid");
      l.mColumnsCount = 2;
      l.mFatherFieldName = q("playlist.playlistid");
      l.mSonFieldName = q("playlisttrack.playlistid");
      l.mSonRowtagTableAndField = q("track.trackid");
      l.mCopySameFieldsWhenDropped = copySameFields;
      l.mFatherValue = fatherValue;
      if (more) more(l);
    });
  }

  // Drag enter, move and drop on the grid; true when the drop was taken.
  bool drop(QMimeData* data) {
    std::unique_ptr<QMimeData> owned(data);
    QWidget* target = list->inListbox()->viewport();
    const QPoint at(40, 10);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  }

  // One column of the rows of a query on the second connection, as texts
  // ("NULL" for NULL).
  QStringList column(const QString& sql) {
    QStringList texts;
    RecordSetPtr rows = scratch.query(sql);
    if (!rows) return {q("query failed: ") + sql};
    for (; !rows->IsEOF(); rows->MoveNext())
      texts << (rows->IdxField(1).IsNull() ? q("NULL") : rows->IdxField(1).StringValue());
    return texts;
  }
  QStringList artistsOfAlbums() { return column(q("select artistid from album order by albumid")); }

  // Users and groups in use, the current user's rights being these rows.
  void restrictRights(std::vector<QRXDatabaseModule::QRXGroupRights> rights) {
    ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
    ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password) values ('ann','x')")));
    db->Refresh(true);
    QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
    QRXDatabaseModule::QRXCurrentGroupRights = std::move(rights);
    ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  }
  static QRXDatabaseModule::QRXGroupRights rightsRow(const char* table, const char* field, bool write) {
    QRXDatabaseModule::QRXGroupRights row;
    row.tableName = q(table);
    row.fieldName = q(field);
    row.allow_see_table = row.allow_read = row.allow_delete = true;
    row.allow_write = write;
    return row;
  }

  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  DropOwner owner;
  ArtistPage page;
  QWidget plainWindow;
  CountingList* list = nullptr;
};

}  // namespace listtest
