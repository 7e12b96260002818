// The list-columns export from a real record list, byte for byte, on SQLite
// and PostgreSQL: the grid's headings as shown (never replaced), the display
// texts of FormatLine by format, "true" and "false" in any case replaced,
// CR LF made two blanks and Tab kept, ";" for a ".csv" name, every record of
// the list's query in its order (not only its page; an included list only
// its father's), an empty result, the default name; the failures that leave
// an earlier file whole; and the contract with the list's Export command.
#include "ExportTestSupport.h"

#include "app/FrameworkRegistry.h"
#include "export/QRXExportTabuledTextColonnesListe.h"
#include "grid/CommonListBox.h"
#include "platform/Errors.h"
#include "support/FileLimits.h"
#include "util/Numbers.h"

#include <functional>

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

class ExportListColumns : public ExportFixture {
protected:
  // A shown list configured as a layout would: columns, headings, formats.
  CCQRXList& configured(const QString& tableText, const QString& fields, const QString& names, const QString& formats,
                        const QString& sort, const std::function<void(CCQRXList&)>& more = {}) {
    return makeList(tableText, fields, sort, QString(), [&](CCQRXList& l) {
      l.mColumnNames = names;
      l.mColumnFormat = formats;
      if (more) more(l);
    });
  }

  // The albums under an alias: key, title, date, amount and notes.
  CCQRXList& albums(const QString& sort = q("al.albumid asc")) {
    return configured(q("album al"), q("al.albumid,al.title,al.released,al.price,al.\"Liner \"\"Notes\"\"\""),
                      q("Id\ttrue\tReleased\tPrice\tLiner \"Notes\""), q(",,DD/MM/YYYY,MONEY,"), sort);
  }

  std::shared_ptr<QRXExportTabuledTextColonnesListe> columnsModule(CCQRXList* from) {
    auto module = std::make_shared<QRXExportTabuledTextColonnesListe>();
    module->Constructor();
    module->mCCQRXList = from;
    return module;
  }

  // The list's Export command: the module gets the list, then its table text.
  void exportTo(CCQRXList& from, const QString& file) {
    dialogs().fileAnswers.push_back(file);
    columnsModule(&from)->RunExport(from.mTableName);
  }

  // What the grid shows in a row, as the file should hold it.
  static QByteArray shownLine(const CommonListBox& grid, qint64 row, const char* separator) {
    QByteArray line;
    for (qint64 c = 0; c < grid.ColumnCount(); ++c) line += grid.Cell(row, c).toUtf8() + separator;
    return line + '\r';
  }
};

TEST_P(ExportListColumns, WritesTheHeadingsAndDisplayTextsByteForByte) {
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET title='tRuE' WHERE albumid=4")));
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET title='False' WHERE albumid=5")));
  CCQRXList& list = albums();
  const QString file = path(q("albums.txt"));
  exportTo(list, file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  ASSERT_EQ(dialogs().fileRequests.size(), 1u);
  // The first word of the table text, without its alias.
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, q("Export Columns album 2024-03-15 103000"));
  EXPECT_EQ(dialogs().fileRequests[0].nameFilters, FileTypesExportText::NameFilters());

  // The heading "true" stays; record texts "tRuE" and "False" become the
  // framework's Yes and its empty No; CR LF two blanks, Tab kept.
  ASSERT_EQ(Utilitaires::kTrue(), q("Yes"));
  ASSERT_EQ(Utilitaires::kFalse(), QString());
  // The date and amount texts are the grid's (the desktop's short date,
  // the amount without a zero), formatted, not the stored values.
  const CommonListBox& grid = *list.inListbox();
  auto shown = [&grid](qint64 row, qint64 column) { return grid.Cell(row, column).toUtf8(); };
  ASSERT_NE(shown(0, 2), QByteArray("1979-07-27"));
  ASSERT_NE(shown(0, 3), QByteArray("1234.5"));
  EXPECT_EQ(shown(4, 3), QByteArray());
  const QByteArray expected = QByteArray("Id\ttrue\tReleased\tPrice\tLiner \"Notes\"\t\r") + "1\tHighway\t" +
                              shown(0, 2) + "\t" + shown(0, 3) + "\tloud\t\r" + "2\tKind of Blue\t" + shown(1, 2) +
                              "\t" + shown(1, 3) + "\t\t\r" + "3\tDebut\t" + shown(2, 2) + "\t" + shown(2, 3) +
                              "\tline one  two\ttab\t\r" + "4\tYes\t\t" + shown(3, 3) + "\t\t\r" + "5\t\t" +
                              shown(4, 2) + "\t\tx\t\r";
  EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable(expected));
}

TEST_P(ExportListColumns, ASemicolonForACsvNameAndEveryRecordInTheListsOrder) {
  QStringList values;
  for (int id = 100; id < 400; ++id) values << q("(%1,'t%1',1)").arg(id);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid, title, artistid) VALUES ") + values.join(u',')));
  CCQRXList& list = configured(q("album"), q("album.albumid,album.title"), q("Id\tTitle"), QString(),
                               q("album.albumid desc"));
  ASSERT_LT(list.inListbox()->RowCount(), 305);  // the grid holds one page
  const QString file = path(q("all.CSV"));
  exportTo(list, file);
  const QByteArray bytes = fileBytes(file);
  const QList<QByteArray> lines = bytes.split('\r');
  ASSERT_EQ(lines.size(), 1 + 305 + 1);  // the headings, the records, the empty rest after the last CR
  EXPECT_EQ(lines.at(0), "Id;Title;");
  EXPECT_EQ(lines.at(1), "399;t399;");
  EXPECT_EQ(lines.at(301), "5;;");  // no title
  EXPECT_EQ(lines.at(302), "4;Post;");
  EXPECT_EQ(lines.at(305), "1;Highway;");
  // The page the grid shows is the start of the file.
  QByteArray shown = "Id;Title;\r";
  for (qint64 row = 0; row < list.inListbox()->RowCount(); ++row) shown += shownLine(*list.inListbox(), row, ";");
  EXPECT_TRUE(bytes.startsWith(shown));
}

TEST_P(ExportListColumns, AnIncludedListWritesItsFathersRecordsAndAnEmptyResultItsHeadings) {
  CCQRXList& list = configured(q("album"), q("album.title,album.tracks"), q("Title\tTracks"), QString(),
                               q("album.title asc"), [](CCQRXList& l) {
                                 l.mFatherFieldName = q("artist.artistid");
                                 l.mSonFieldName = q("album.artistid");
                                 l.mSonRowtagTableAndField = q("album.albumid");
                               });
  list.SetFatherValue(q("3"));
  list.RedrawListbox(true, false);
  const QString file = path(q("bjork.txt"));
  exportTo(list, file);
  EXPECT_EQ(fileBytes(file), QByteArray("Title\tTracks\t\rDebut\t11\t\rPost\t11\t\r"));

  list.SetFatherValue(q("99"));
  list.RedrawListbox(true, false);
  exportTo(list, file);
  EXPECT_EQ(fileBytes(file), QByteArray("Title\tTracks\t\r"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

TEST_P(ExportListColumns, FailuresAlertAndLeaveAnEarlierFileWhole) {
  CCQRXList& list = albums();
  const QString file = earlierFile(q("kept.txt"));
  // A statement the database rejects.
  list.mPermanentWHereClause = q("al.nosuchcolumn = 1");
  exportTo(list, file);
  EXPECT_TRUE(alertBegins(0, q("Database Error: ")));
  list.mPermanentWHereClause.clear();
  // A file that cannot be created: its folder is a file.
  const QString inFile = file + q("/albums.txt");
  exportTo(list, inFile);
  EXPECT_TRUE(alertBegins(1, q("The records could not be exported to ") + inFile + q("\n")));
  // A disk that fills while the lines are written.
  qrxtest::withTinyFiles([&] { exportTo(list, file); });
  EXPECT_TRUE(alertBegins(2, q("The records could not be exported to ") + file + q("\n")));
  EXPECT_EQ(alerts().size(), 3);
  EXPECT_EQ(fileBytes(file), QByteArray("earlier"));
}

TEST_P(ExportListColumns, TheListsExportContract) {
  // No table text: nothing at all, list or not.
  auto module = columnsModule(nullptr);
  module->RunExport(QString());
  EXPECT_TRUE(dialogs().fileRequests.empty());
  // A table text without a list is a programming error.
  EXPECT_THROW(module->RunExport(q("album")), platform::NilObjectError);
  // The save dialog cancelled: no file, no alert.
  CCQRXList& list = albums();
  columnsModule(&list)->RunExport(list.mTableName);
  EXPECT_EQ(dialogs().fileRequests.size(), 1u);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportListColumns,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

TEST(ExportLayer, RegistersTheThreeBuiltInModules) {
  qrxexport::registerExportLayer();
  struct Case {
    const char* className;
    const char* displayName;
    bool fromApplication;
  };
  const Case cases[] = {{"QRXExportTabuledText", "Export Tabuled Text File…", true},
                        {"QRXExportRecords", "Export Selected Records…", false},
                        {"QRXExportTabuledTextColonnesListe", "Export List's Columns to Tabuled Text File…", false}};
  for (const Case& c : cases) {
    const QRXExportClassPtr module = framework().newExportModule(q(c.className));
    ASSERT_NE(module, nullptr) << c.className;
    EXPECT_EQ(module->mDisplayName, q(c.displayName));
    EXPECT_EQ(module->mCanExportFromApplication, c.fromApplication) << c.className;
    EXPECT_TRUE(module->CanExportFromTable(q("Playlist")));
  }
}

}  // namespace
