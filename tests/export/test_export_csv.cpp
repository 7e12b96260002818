// Semicolon-separated exports as spreadsheets read them, on SQLite and
// PostgreSQL, from the table export and the list-columns export alike: a
// value holding ";", a double quote or a line end written in quotes with
// its quotes doubled and its line ends kept, every other value as before;
// and the file type chosen in the save dialog deciding the separator and,
// for a name typed without one, the extension.
#include "ExportTestSupport.h"

#include "export/QRXExportTabuledTextColonnesListe.h"

#include <QDir>

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

class ExportCsv : public ExportFixture {
protected:
  // The albums under an alias, joined to the genres.
  CCQRXList& albums() {
    return makeList(q("album al"), q("al.albumid,al.title,al.\"Liner \"\"Notes\"\"\""), q("al.albumid asc"),
                    q("LEFT JOIN \"Music Genre\" ON \"Music Genre\".genreid = al.genreid"),
                    [](CCQRXList& l) { l.mColumnNames = q("Id\tTitle; \"Name\"\tNotes"); });
  }

  // The table export from the list, the chooser answering `chosen`, the
  // save dialog the typed name and the type (none told when empty).
  void exportTable(CCQRXList& from, const QString& chosen, const QString& typed,
                   const ExportFileType* type = &FileTypesExportText::TextCommaSeparatedValues()) {
    chooser.answers = {chosen};
    answerSaveDialog(typed, type);
    moduleOf(&from)->RunExport(from.mTableName);
  }
  void exportColumns(CCQRXList& from, const QString& typed,
                     const ExportFileType* type = &FileTypesExportText::TextCommaSeparatedValues()) {
    answerSaveDialog(typed, type);
    auto module = std::make_shared<QRXExportTabuledTextColonnesListe>();
    module->Constructor();
    module->mCCQRXList = &from;
    module->RunExport(from.mTableName);
  }
  void answerSaveDialog(const QString& typed, const ExportFileType* type) {
    dialogs().fileAnswers.push_back(typed);
    dialogs().filterAnswers.push_back(type != nullptr ? type->nameFilter() : QString());
  }
};

// Album 3's notes hold CR LF and a Tab, the genre of albums 1 and 3 a
// semicolon, a heading quotes and a semicolon: those are quoted; album 2's
// NULL notes and album 4's empty ones stay empty, unquoted.
TEST_P(ExportCsv, TheTableExportQuotesWhatWouldBreakItsLine) {
  CCQRXList& list = albums();
  const QString file = path(q("albums.csv"));
  exportTable(list, q("title|Liner \"Notes\"|[Music Genre]Name; Label"), file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  const QByteArray expected = "album.title;\"album.Liner \"\"Notes\"\"\";\"Music Genre.Name; Label\";\r"
                              "Highway;loud;\"Rock; Roll\";\r"
                              "Kind of Blue;;Jazz;\r"
                              "Debut;\"line one\r\ntwo\ttab\";\"Rock; Roll\";\r"
                              "Post;;;\r"
                              ";x;Jazz;\r";
  EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable(expected));
}

TEST_P(ExportCsv, TheListColumnsExportQuotesWhatWouldBreakItsLine) {
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET title='Say \"Hi\"' WHERE albumid=2")));
  CCQRXList& list = albums();
  const QString file = path(q("columns.csv"));
  exportColumns(list, file);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  const QByteArray expected = "Id;\"Title; \"\"Name\"\"\";Notes;\r"
                              "1;Highway;loud;\r"
                              "2;\"Say \"\"Hi\"\"\";;\r"
                              "3;Debut;\"line one\r\ntwo\ttab\";\r"
                              "4;Post;;\r"
                              "5;;x;\r";
  EXPECT_EQ(exporttest::readable(fileBytes(file)), exporttest::readable(expected));
}

// Each type with and without an extension typed, through both text
// exports: the type gives the separator whatever the name, and its own
// extension to a name without one. A dialog that tells no type leaves both
// to the name, as before.
TEST_P(ExportCsv, TheChosenTypeGivesTheSeparatorAndTheMissingExtension) {
  const ExportFileType* tab = &FileTypesExportText::TextTabSeparatedValues();
  const ExportFileType* plain = &FileTypesExportText::TextPlain();
  const ExportFileType* csv = &FileTypesExportText::TextCommaSeparatedValues();
  const struct {
    const ExportFileType* type;
    const char* typed;
    const char* written;
    char separator;
  } cases[] = {
      {tab, "albums", "albums.tsv", '\t'},
      {tab, "albums.txt", "albums.txt", '\t'},
      {tab, "albums.csv", "albums.csv", '\t'},
      {plain, "albums", "albums.txt", '\t'},
      {plain, "albums.text", "albums.text", '\t'},
      {csv, "albums", "albums.csv", ';'},
      {csv, "albums.csv", "albums.csv", ';'},
      {csv, "albums.txt", "albums.txt", ';'},
      {csv, "Export album 2024-03-15 103000", "Export album 2024-03-15 103000.csv", ';'},
      {csv, "Version 1.5", "Version 1.5.csv", ';'},
      {nullptr, "albums.csv", "albums.csv", ';'},
      {nullptr, "albums", "albums", '\t'},
  };
  CCQRXList& list = albums();
  for (const bool columns : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (columns ? "list columns, " : "table, ")
                                      << (c.type ? c.type->displayName.toStdString() : "no type") << ", " << c.typed);
      QDir(folder.path()).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(folder.path()));
      if (columns)
        exportColumns(list, path(q(c.typed)), c.type);
      else
        exportTable(list, q("albumid|title"), path(q(c.typed)), c.type);
      EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
      EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{q(c.written)});
      const QByteArray firstLine = fileBytes(path(q(c.written))).split('\r').value(0);
      const QByteArray sep(1, c.separator);
      const QByteArray title = c.separator == ';' ? "\"Title; \"\"Name\"\"\"" : "Title; \"Name\"";
      EXPECT_EQ(firstLine,
                columns ? "Id" + sep + title + sep + "Notes" + sep : "album.albumid" + sep + "album.title" + sep)
          << exporttest::readable(firstLine);
    }
  ASSERT_EQ(dialogs().fileRequests.size(), 2 * std::size(cases));
  for (const platform::FileRequest& request : dialogs().fileRequests)
    EXPECT_EQ(request.nameFilters, FileTypesExportText::NameFilters());
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportCsv,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

// A chosen type is told by its dialog filter; the extension a name lacks is
// a point and letters (and digits) after it.
TEST(ExportCsvTargets, TypesAreToldByFilterAndExtensionsByTheirLetters) {
  FileTypesExportText::_Initialize();
  for (const ExportFileType* type : FileTypesExportText::AllFileTypes()) {
    EXPECT_EQ(FileTypesExportText::TypeOfFilter(type->nameFilter()), type);
    EXPECT_TRUE(type->nameFilter().contains(q("(*") + type->extension));
  }
  EXPECT_EQ(FileTypesExportText::TypeOfFilter(q("All files (*)")), nullptr);
  EXPECT_EQ(FileTypesExportText::TextPlain().nameFilter().section(u'(', 1).section(u' ', 0, 0), q("*.txt"));
  const struct {
    const char* path;
    bool extension;
  } names[] = {{"/a/b.csv", true}, {"/a/b.TXT", true}, {"/a/b.m2", true},      {"/a/b", false},        {"/a/b.", false},
               {"/a/v1.5", false}, {"/a.d/b", false},  {"/a/b.tar gz", false}, {"/a/b.\u00e9t", false}};
  for (const auto& n : names) EXPECT_EQ(FileTypesExportText::HasExtension(q(n.path)), n.extension) << n.path;
}

}  // namespace
