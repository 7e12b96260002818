// The single-table export from a real record list, byte for byte, on
// SQLite and PostgreSQL: the chooser's columns (a linked table the list's
// join brings in, one it lacks, names with blanks, quotes and a
// semicolon), the header and record lines, Tab or ";" by the chosen file,
// CR and LF made blanks and Tab kept, floats and currency in two locales,
// every record the list holds in its order, an empty result, the default
// name from the clock; and the failures that leave an earlier file whole.
#include "ExportTestSupport.h"

#include "support/FileLimits.h"

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

class ExportSingleTable : public ExportFixture {
protected:
  // The album list under an alias, joined to the genres, sorted as given.
  CCQRXList& albums(const QString& sort = q("al.albumid asc")) {
    return makeList(q("album al"), q("al.albumid,al.title"), sort,
                    q("LEFT JOIN \"Music Genre\" ON \"Music Genre\".genreid = al.genreid"));
  }

  // Runs the module from the list with the chooser's answer and the file.
  void exportTo(CCQRXList& from, const QString& chosen, const QString& file) {
    chooser.answers = {chosen};
    dialogs().fileAnswers.push_back(file);
    moduleOf(&from)->RunExport(from.mTableName);
  }

  // The record set's text of a Boolean, on both engines.
  static QByteArray booleanText(bool value) { return value ? "1" : "0"; }

  static QString allColumns() {
    return q("albumid|title|price|rating|tracks|released|explicit|Liner \"Notes\"|[artist]name|[Music Genre]Name; "
             "Label");
  }
};

TEST_P(ExportSingleTable, WritesTheListsRecordsByteForByteInTwoLocales) {
  CCQRXList& list = albums();
  const QString file = path(q("albums.txt"));
  exportTo(list, allColumns(), file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(chooser.calls, QStringList{q("1|Choose column(s) to be exported:|album|fixed")});
  ASSERT_EQ(dialogs().fileRequests.size(), 1u);
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, q("Export album 2024-03-15 103000"));
  EXPECT_EQ(dialogs().fileRequests[0].nameFilters, FileTypesExportText::NameFilters());

  const QByteArray header =
      "album.albumid\talbum.title\talbum.price\talbum.rating\talbum.tracks\talbum.released\talbum.explicit\t"
      "album.Liner \"Notes\"\tartist.name\tMusic Genre.Name; Label\t\r";
  const QByteArray usLines = header + "1\tHighway\t1,234.50\t4.25\t10\t1979-07-27\t" + booleanText(true) +
                             "\tloud\tAC/DC\tRock; Roll\t\r" + "2\tKind of Blue\t9.99\t0.1\t5\t1959-08-17\t" +
                             booleanText(false) + "\t\tMiles 'Davis'\tJazz\t\r" +
                             "3\tDebut\t12.00\t3\t11\t1993-07-05\t" + booleanText(false) +
                             "\tline one  two\ttab\tBj\xc3\xb6rk\tRock; Roll\t\r" +
                             "4\tPost\t-7.50\t1E+20\t11\t\t\t\tBj\xc3\xb6rk\t\t\r" + "5\t\t0.00\t\t\t2000-01-01\t" +
                             booleanText(true) + "\tx\t\tJazz\t\r";
  EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable(usLines));

  // A German desktop: decimal comma, point grouping, the sign and blank of
  // "1.234,50 €" gone.
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  exportTo(list, allColumns(), file);
  QByteArray deLines = usLines;
  deLines.replace("1,234.50\t4.25", "1.234,50\t4,25").replace("9.99\t0.1", "9,99\t0,1");
  deLines.replace("12.00\t3", "12,00\t3").replace("-7.50\t1E+20", "-7,50\t1E+20").replace("0.00\t", "0,00\t");
  EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable(deLines));
}

TEST_P(ExportSingleTable, ASemicolonForTheCommaSeparatedTypeAndTheListsOrderAndFilter) {
  CCQRXList& list = albums(q("al.title desc"));
  list.mPermanentWHereClause = q("al.albumid <= 3");
  list.RedrawListbox(true, false);
  const QString file = path(q("albums.csv"));
  exportTo(list, q("title|[artist]name"), file);
  EXPECT_EQ(fileBytes(file), QByteArray("album.title;artist.name;\r"
                                        "Kind of Blue;Miles 'Davis';\r"
                                        "Highway;AC/DC;\r"
                                        "Debut;Bj\xc3\xb6rk;\r"));
}

TEST_P(ExportSingleTable, WritesEveryRecordTheListHoldsNotOnlyItsPage) {
  QStringList values;
  for (int id = 100; id < 400; ++id) values << q("(%1,'t%1',1)").arg(id);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid, title, artistid) VALUES ") + values.join(u',')));
  CCQRXList& list = albums(q("al.albumid desc"));
  ASSERT_LT(list.mNumberOfVisibleRows(), 305);
  const QString file = path(q("all.tsv"));
  exportTo(list, q("albumid"), file);
  const QList<QByteArray> lines = fileBytes(file).split('\r');
  ASSERT_EQ(lines.size(), 1 + 305 + 1);  // header, records, the empty rest after the last CR
  EXPECT_EQ(lines.at(1), "399\t");
  EXPECT_EQ(lines.at(305), "1\t");
  EXPECT_TRUE(lines.last().isEmpty());
}

TEST_P(ExportSingleTable, AnEmptyResultWritesTheHeaderAlone) {
  CCQRXList& list = albums();
  list.mPermanentWHereClause = q("al.albumid < 0");
  list.RedrawListbox(true, false);
  const QString file = path(q("none.txt"));
  exportTo(list, q("title|[Music Genre]Name; Label"), file);
  EXPECT_EQ(fileBytes(file), QByteArray("album.title\tMusic Genre.Name; Label\t\r"));
}

// Columns named with a lone quote and a reserved word export as chosen,
// with the rest, on either engine.
TEST_P(ExportSingleTable, ColumnsWithAQuoteOrAReservedWordExport) {
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE ledger (\n  id INTEGER PRIMARY KEY,\n  \"a\"\"b\" TEXT,\n  \"select\" "
                             "INTEGER,\n  amount INTEGER\n);\nINSERT INTO ledger VALUES (1, 'x\"y', 2, 30), (2, NULL, "
                             "NULL, 4)")));
  db->Refresh(true);
  CCQRXList& list = makeList(q("ledger"), q("ledger.id"), q("ledger.id"));
  const QString file = path(q("ledger.txt"));
  exportTo(list, q("a\"b|select|amount"), file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(fileBytes(file), QByteArray("ledger.a\"b\tledger.select\tledger.amount\t\r"
                                        "x\"y\t2\t30\t\r\t\t4\t\r"));
}

TEST_P(ExportSingleTable, ASelfLinkedFieldIsTheTablesOwnColumn) {
  CCQRXList& list = makeList(q("employee"), q("employee.employeeid,employee.lastname"), q("employee.employeeid"));
  const QString file = path(q("staff.txt"));
  exportTo(list, q("lastname|[employee]lastname"), file);
  EXPECT_EQ(fileBytes(file), QByteArray("employee.lastname\temployee.lastname\t\rAdams\tAdams\t\r"
                                        "Edwards\tEdwards\t\rPeacock\tPeacock\t\r"));
}

TEST_P(ExportSingleTable, CancellingTheChooserOrTheSaveDialogWritesNothing) {
  CCQRXList& list = albums();
  chooser.answers = {QString()};
  moduleOf(&list)->RunExport(list.mTableName);
  EXPECT_TRUE(dialogs().fileRequests.empty());
  chooser.answers = {q("title")};
  moduleOf(&list)->RunExport(list.mTableName);  // no scripted file: the save dialog is cancelled
  EXPECT_EQ(dialogs().fileRequests.size(), 1u);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(ExportSingleTable, FailuresAlertAndLeaveAnEarlierFileWhole) {
  CCQRXList& list = albums();
  const QString file = earlierFile(q("kept.txt"));
  // A table no link reaches.
  exportTo(list, q("title|[loose]note"), file);
  EXPECT_EQ(alerts().value(0), q("This table cannot be joined to the exported table: loose\nNothing was exported."));
  // A statement the database rejects: the list's where clause names a
  // column that is not there.
  list.mPermanentWHereClause = q("al.nosuchcolumn = 1");
  exportTo(list, q("title"), file);
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts().at(1).startsWith(q("Database Error: "))) << alerts().at(1).toStdString();
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));

  // A folder that cannot be written: the chosen folder is a file (which
  // holds whatever the user running the tests may do).
  list.mPermanentWHereClause.clear();
  const QString inLocked = file + q("/albums.txt");
  exportTo(list, q("title"), inLocked);
  ASSERT_EQ(alerts().size(), 3);
  EXPECT_TRUE(alerts().at(2).startsWith(q("The records could not be exported to ") + inLocked + q("\n")))
      << alerts().at(2).toStdString();
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));

  // A disk that fills while the lines are written: never a cut file.
  qrxtest::withTinyFiles([&] { exportTo(list, q("title"), file); });
  EXPECT_TRUE(alertBegins(3, q("The records could not be exported to ") + file + q("\n")));
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportSingleTable,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
