// The record file export, byte for byte, on SQLite and PostgreSQL: bare and
// linked columns through a many-to-one join with an aliased list's join,
// where and sort clauses; values holding line breaks, Tabs and 0x01 written
// as they are, NULL as nothing; an empty result; a list of database 2; the
// default name; the folder export for a user and for an administrator
// holding the keys; and the failures (an unjoinable table, a rejected
// statement, a full disk, a file that cannot be made) that leave an earlier
// file whole.
#include "ExportTestSupport.h"

#include "export/QRXExportRecords.h"
#include "support/FileLimits.h"

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

// The bytes of a record file written with the separators named: "|" for
// 0x01 (end of a field), "#" for 0x02 (end of an item).
QByteArray recordFile(const char* named) {
  QByteArray bytes(named);
  bytes.replace('|', '\x01').replace('#', '\x02');
  return bytes;
}

std::string readable(const QByteArray& bytes) {
  QByteArray named = bytes;
  named.replace('\x01', "<1>").replace('\x02', "<2>\n");
  return exporttest::readable(named);
}

class ExportRecords : public ExportFixture {
protected:
  // The album list under an alias, joined to the genres, sorted as given.
  CCQRXList& albums(const QString& sort = q("al.albumid asc")) {
    return makeList(q("album al"), q("al.albumid,al.title"), sort,
                    q("LEFT JOIN \"Music Genre\" ON \"Music Genre\".genreid = al.genreid"));
  }

  std::shared_ptr<QRXExportRecords> recordsModule(CCQRXList* from) {
    auto module = std::make_shared<QRXExportRecords>();
    module->Constructor();
    module->mCCQRXList = from;
    return module;
  }

  // The list's Export command with the chooser's answer and the file.
  void exportTo(CCQRXList& from, const QString& chosen, const QString& file) {
    chooser.answers = {chosen};
    dialogs().fileAnswers.push_back(file);
    recordsModule(&from)->RunExport(from.mTableName);
  }

  // The folder export, called directly (the module is not offered at
  // application level), with the keys held as given.
  QStringList exportFolder(CCQRXList* from, unsigned keys = platform::NoModifier) {
    qrxtest::doubles().keys->held = keys;
    dialogs().fileAnswers.push_back(folder.path());
    recordsModule(from)->RunExport(QString());
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    for (QString& file : files) file = file.toLower();
    files.sort();
    return files;
  }

  static unsigned widenKeys() { return platform::Control | platform::Command | platform::Option; }
};

TEST_P(ExportRecords, WritesLinkedColumnsOfTheListsRecordsInItsOrder) {
  CCQRXList& list = albums(q("al.title desc"));
  list.mPermanentWHereClause = q("al.albumid <= 3");
  list.RedrawListbox(true, false);
  const QString file = path(q("albums.qrxrecords"));
  exportTo(list, q("title|[artist]name|[Music Genre]Name; Label"), file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  // The chooser opens on the real table of the list's database.
  EXPECT_EQ(chooser.calls, QStringList{q("1|Choose column(s) to be exported:|album|fixed")});
  ASSERT_EQ(dialogs().fileRequests.size(), 1u);
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, q("Export album al 2024-03-15 103000.qrxrecords"));
  // The dialog offers the file type by its name.
  EXPECT_EQ(dialogs().fileRequests[0].nameFilters, QStringList{q("QRX records (*.qrxrecords)")});
  // The table text as given, then the real table's column names.
  EXPECT_EQ(readable(fileBytes(file)), readable(recordFile("album al#album.title|artist.name|Music Genre.Name; Label|#"
                                                           "Kind of Blue|Miles 'Davis'|Jazz|#"
                                                           "Highway|AC/DC|Rock; Roll|#"
                                                           "Debut|Bj\xc3\xb6rk|Rock; Roll|#")));
}

TEST_P(ExportRecords, WritesValuesAsTheyAreAndAnEmptyResultItsNames) {
  const QString chr = isPostgres() ? q("chr") : q("char");
  ASSERT_TRUE(scratch.exec(
      q("UPDATE album SET \"Liner \"\"Notes\"\"\" = 'a' || %1(1) || 'b' || %1(2) WHERE albumid=5").arg(chr)));
  CCQRXList& list = albums();
  const QString file = path(q("values.qrxrecords"));
  exportTo(list, q("albumid|Liner \"Notes\"|tracks|released|[artist]name"), file);
  EXPECT_EQ(readable(fileBytes(file)),
            readable(recordFile("album al#album.albumid|album.Liner \"Notes\"|album.tracks|album.released|artist.name|#"
                                "1|loud|10|1979-07-27|AC/DC|#"
                                "2||5|1959-08-17|Miles 'Davis'|#"
                                "3|line one\r\ntwo\ttab|11|1993-07-05|Bj\xc3\xb6rk|#"
                                "4||11||Bj\xc3\xb6rk|#"
                                "5|a") +
                     QByteArray("\x01"
                                "b\x02\x01",
                                4) +
                     recordFile("|2000-01-01||#")));

  list.mPermanentWHereClause = q("al.albumid < 0");
  list.RedrawListbox(true, false);
  exportTo(list, q("title"), file);
  EXPECT_EQ(readable(fileBytes(file)), readable(recordFile("album al#album.title|#")));
}

TEST_P(ExportRecords, AListOfTheSecondDatabaseIsReadThere) {
  recordstest::ScratchDatabase second;
  QString error;
  ASSERT_TRUE(second.open(GetParam(), exporttest::storeSchema(GetParam()), &error)) << error.toStdString();
  ASSERT_TRUE(second.exec(q("INSERT INTO artist (artistid, name) VALUES (7,'Elsewhere')")));
  ASSERT_TRUE(second.exec(q("INSERT INTO album (albumid, title, artistid) VALUES (70,'Second',7)")));
  const QRXDatabasePtr db2 = second.registerIn();
  ASSERT_TRUE(db2->Connect());
  CCQRXList& fromSecond = makeList(q("album"), q("album.albumid,album.title"), QString(), QString(),
                                   [](CCQRXList& l) { l.mListDatabaseIndex = 2; });
  const QString file = path(q("second.qrxrecords"));
  exportTo(fromSecond, q("title|[artist]name"), file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(chooser.calls, QStringList{q("2|Choose column(s) to be exported:|album|fixed")});
  EXPECT_EQ(readable(fileBytes(file)), readable(recordFile("album#album.title|artist.name|#Second|Elsewhere|#")));
}

TEST_P(ExportRecords, TheFolderExportForAUserAndForAnAdministratorHoldingTheKeys) {
  // A list left from an earlier run: its clauses play no part here.
  CCQRXList& list = albums(q("al.albumid desc"));
  list.mPermanentWHereClause = q("al.albumid = 1");
  list.RedrawListbox(true, false);
  const QStringList userTables = {q("album.qrxrecords"), q("artist.qrxrecords"),      q("employee.qrxrecords"),
                                  q("loose.qrxrecords"), q("music genre.qrxrecords"), q("side a_b.qrxrecords"),
                                  q("sleeve.qrxrecords")};
  EXPECT_EQ(exportFolder(&list, widenKeys()), userTables);  // no administrator: the keys change nothing
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(readable(fileBytes(path(q("Music Genre.qrxrecords")))),
            readable(recordFile("Music Genre#Music Genre.genreid|Music Genre.Name; Label|#1|Jazz|#2|Rock; Roll|#")));
  EXPECT_EQ(readable(fileBytes(path(q("Side A_B.qrxrecords")))),
            readable(recordFile("Side A/B#Side A/B.sideid|Side A/B.label|#1|A|#")));
  const QByteArray albums = fileBytes(path(q("album.qrxrecords")));
  EXPECT_EQ(albums.count('\x02'), 2 + 5) << readable(albums);  // every album, not only the list's
  EXPECT_TRUE(albums.contains(recordFile("#1|Highway|1|2|"))) << readable(albums);

  ASSERT_NO_FATAL_FAILURE(exporttest::installStoreUsers(*db));
  exporttest::logInAs(*db, "bob", false);
  EXPECT_EQ(exportFolder(nullptr, widenKeys()), userTables);
  exporttest::logInAs(*db, "ann", true);
  EXPECT_EQ(exportFolder(nullptr, platform::Control | platform::Option), userTables);  // Command missing
  const QStringList every = exportFolder(nullptr, widenKeys());
  for (const char* admin : {"__users.qrxrecords", "__groups.qrxrecords", "__rights_of_groups.qrxrecords"})
    EXPECT_TRUE(every.contains(q(admin))) << admin << " " << every.join(u' ').toStdString();
  const QByteArray users = fileBytes(path(q("__users.qrxrecords")));
  EXPECT_TRUE(users.contains("ann")) << readable(users);
  EXPECT_FALSE(users.toLower().contains("password")) << readable(users);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

TEST_P(ExportRecords, FailuresAlertAndLeaveAnEarlierFileWhole) {
  CCQRXList& list = albums();
  const QString file = earlierFile(q("kept.qrxrecords"));
  // A table nothing joins to the exported one.
  exportTo(list, q("title|[loose]note"), file);
  EXPECT_TRUE(alertBegins(0, q("This table cannot be joined to the exported table: loose\nNothing was exported.")));
  // A statement the database rejects, and a disk that fills while the
  // records are written.
  list.mPermanentWHereClause = q("al.nosuchcolumn = 1");
  exportTo(list, q("title"), file);
  EXPECT_TRUE(alertBegins(1, q("Database Error: ")));
  list.mPermanentWHereClause.clear();
  qrxtest::withTinyFiles([&] { exportTo(list, q("title"), file); });
  EXPECT_TRUE(alertBegins(2, q("The records could not be exported to ") + file + q("\n")));
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));
  // A file that cannot be created: its folder is a file.
  exportTo(list, q("title"), file + q("/albums.qrxrecords"));
  EXPECT_TRUE(alertBegins(3, q("The records could not be exported to ") + file + q("/albums.qrxrecords\n")));
  // The chooser or the save dialog cancelled: nothing more.
  const size_t asked = dialogs().fileRequests.size();
  exportTo(list, QString(), file);
  EXPECT_EQ(dialogs().fileRequests.size(), asked);
  dialogs().fileAnswers.clear();
  chooser.answers = {q("title")};
  recordsModule(&list)->RunExport(list.mTableName);
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));
  EXPECT_EQ(alerts().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportRecords,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
