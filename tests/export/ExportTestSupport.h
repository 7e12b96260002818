// Shared set-up of the export tests: a small record store on a scratch
// SQLite file or PostgreSQL database (albums of artists and genres, with
// text, number, currency, float, date, Boolean and binary columns, a table
// and columns whose names need quotes, an employee table linked to itself,
// a table reached only through a one-to-one link and one reached by no
// link), its links read from the foreign keys, a record list on it in a
// shown window, the field chooser scripted, and the bytes of written files.
#pragma once

#include "list/ListTestSupport.h"

#include "db/QRXTable.h"
#include "export/ExportLayerRegistration.h"
#include "export/ExportStatements.h"
#include "export/FileTypesExportText.h"
#include "export/QRXExportTabuledText.h"
#include "list/ListNaming.h"
#include "records/LinkedFieldMenus.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "records/test_records_fixture.h"
#include "support/AdministrationFixture.h"
#include "support/Doubles.h"
#include "support/ForeignKeyLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace exporttest {

using listtest::q;
using recordstest::Engine;

inline QString storeSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE "Music Genre" (
  genreid INTEGER PRIMARY KEY,
  "Name; Label" VARCHAR(120)
);
CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120)
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160),
  artistid INTEGER REFERENCES artist (artistid),
  genreid INTEGER REFERENCES "Music Genre" (genreid),
  price %1,
  rating %2,
  tracks INTEGER,
  released DATE,
  explicit BOOLEAN,
  "Liner ""Notes""" TEXT,
  cover %3
);
CREATE TABLE employee (
  employeeid INTEGER PRIMARY KEY,
  lastname VARCHAR(40),
  reportsto INTEGER REFERENCES employee (employeeid)
);
CREATE TABLE sleeve (
  sleeveid INTEGER PRIMARY KEY,
  albumid INTEGER UNIQUE,
  material VARCHAR(40)
);
CREATE TABLE loose (
  looseid INTEGER PRIMARY KEY,
  note VARCHAR(40)
);
CREATE TABLE "Side A/B" (
  sideid INTEGER PRIMARY KEY,
  label VARCHAR(20)
);
)")
      .arg(lite ? q("CURRENCY") : q("money"), lite ? q("DOUBLE") : q("double precision"),
           lite ? q("BLOB") : q("bytea"));
}

// Three artists, two genres, five albums (album 5 without artist and title,
// album 3 with CR LF and a Tab in its notes), three employees.
inline QStringList storeData(Engine engine) {
  const QString chr = engine == Engine::SQLite ? q("char") : q("chr");
  return {q("INSERT INTO artist (artistid, name) VALUES (1,'AC/DC'),(2,'Miles ''Davis'''),(3,'Björk')"),
          q("INSERT INTO \"Music Genre\" (genreid, \"Name; Label\") VALUES (1,'Jazz'),(2,'Rock; Roll')"),
          q("INSERT INTO album (albumid,title,artistid,genreid,price,rating,tracks,released,explicit,"
            "\"Liner \"\"Notes\"\"\") VALUES "
            "(1,'Highway',1,2,1234.5,4.25,10,'1979-07-27',TRUE,'loud'),"
            "(2,'Kind of Blue',2,1,9.99,0.1,5,'1959-08-17',FALSE,NULL),"
            "(3,'Debut',3,2,12,3,11,'1993-07-05',FALSE,'line one' || %1(13) || %1(10) || 'two' || %1(9) || 'tab'),"
            "(4,'Post',3,NULL,-7.5,1e20,11,NULL,NULL,''),"
            "(5,NULL,NULL,1,0,NULL,NULL,'2000-01-01',TRUE,'x')")
              .arg(chr),
          q("INSERT INTO employee (employeeid, lastname, reportsto) VALUES (1,'Adams',NULL),(2,'Edwards',1),"
            "(3,'Peacock',2)"),
          q("INSERT INTO sleeve (sleeveid, albumid, material) VALUES (1,1,'card'),(2,3,'vinyl')"),
          q("INSERT INTO loose (looseid, note) VALUES (1,'alone')"),
          q("INSERT INTO \"Side A/B\" (sideid, label) VALUES (1,'A')")};
}

// The chooser as the field chooser dialog answers: scripted results,
// recording (index, message, table, reorder) of each call.
struct ScriptedChooser {
  QStringList answers;
  QStringList calls;
  void install() {
    QRXDatabaseModule::linkedFieldServices().chooseFields = [this](qint64 index, const QString& message,
                                                                   const QString& table, bool reorder) {
      calls << q("%1|%2|%3|%4").arg(index).arg(message, table, reorder ? q("reorder") : q("fixed"));
      return answers.isEmpty() ? QString() : answers.takeFirst();
    };
  }
};

// The links the application declares: the foreign keys, and a one-to-one
// link from album to sleeve (the sleeve's unique albumid).
inline void defineLinks(QRXDatabase& db) {
  qrxtest::defineLinksFromForeignKeys(db);
  auto album = db.GetField(q("album"), q("albumid"));
  auto sleeve = db.GetField(q("sleeve"), q("albumid"));
  if (album && sleeve) db.DefineQRXLink(album, sleeve, UnVersUn, q("album_sleeve"));
}

// Bytes made readable in a failure message: Tab as "\\t", CR as "\\r" and a
// line break, other control bytes in hexadecimal.
inline std::string readable(const QByteArray& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\t')
      text += "\\t";
    else if (c == '\r')
      text += "\\r\n";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return text;
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// A filled store, registered as database 1 and connected, with a folder
// for the files and a window for the list.
class ExportFixture : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    FileTypesExportText::_Initialize();
    QRXDatabase::applicationHooks().DefineLinks = defineLinks;
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), storeSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : storeData(GetParam())) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    chooser.install();
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    delete list;
    QRXDatabaseModule::linkedFieldServices().chooseFields = nullptr;
    QRXDatabase::applicationHooks().DefineLinks = nullptr;
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // A shown list of the table text, sorted as given, with an optional join.
  // configure sets what else a layout would before the list opens.
  CCQRXList& makeList(const QString& tableText, const QString& columns, const QString& sort,
                      const QString& join = QString(), const std::function<void(CCQRXList&)>& configure = {}) {
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->setListOwner(&owner);
    list->mTableName = tableText;
    list->mColumnFields = columns;
    list->mColumnsCount = columns.count(u',') + 1;
    list->mSortClause = sort;
    list->mJoinClause = join;
    if (configure) configure(*list);
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // The module as the registry makes it, run from the list.
  std::shared_ptr<QRXExportTabuledText> moduleOf(CCQRXList* from) {
    auto module = std::make_shared<QRXExportTabuledText>();
    module->Constructor();
    module->mCCQRXList = from;
    return module;
  }

  QString path(const QString& name) const { return folder.filePath(name); }
  // A file of the folder holding "earlier", which a failed export must
  // leave whole.
  QString earlierFile(const QString& name) const {
    const QString file = path(name);
    QFile earlier(file);
    EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    return file;
  }
  // Whether alert number index (from 0) was shown and begins with the text.
  testing::AssertionResult alertBegins(int index, const QString& text) const {
    const QStringList shown = alerts();
    if (index < shown.size() && shown.at(index).startsWith(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "alert " << index << " of [" << shown.join(u'|').toStdString()
                                       << "] does not begin with " << text.toStdString();
  }
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  ScriptedChooser chooser;
  listtest::RecordingListOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
  QTemporaryDir folder;
};

// Ann, an administrator, and Bob, who may see and read every user table of
// the store.
inline void installStoreUsers(QRXDatabase& db) {
  qrxtest::Administration content;
  content.groups.push_back({q("staff"), false});
  qrxtest::FixtureUser ann;
  ann.name = q("ann");
  ann.admin = true;
  qrxtest::FixtureUser bob;
  bob.name = q("bob");
  bob.groups = {q("staff")};
  content.users = {ann, bob};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(db, content, &error)) << error.toStdString();
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  for (const char* table : {"Music Genre", "artist", "album", "employee", "sleeve", "loose", "Side A/B"})
    QRXDatabaseModule::QRXCurrentGroupRights.push_back({q(table), q("*"), true, true, true, false, false, false});
}

// The session of one of them; the administrators' group may read every
// table, its own included.
inline void logInAs(QRXDatabase& db, const char* name, bool admin) {
  QRXDatabaseModule::QRXCurrentUserID = qrxtest::fixtureUserID(db, q(name));
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = admin;
  if (admin)
    for (const auto& table : db.GetListOfQRXTables())
      QRXDatabaseModule::QRXCurrentGroupRights.push_back(
          {table->TableName, q("*"), true, true, true, true, true, true});
}

inline const char* engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace exporttest
