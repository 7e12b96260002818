// Comma- and semicolon-separated import files: the guess of both
// separators for files of two and five columns with each field separator
// and each line end, the presets that show them, and the reading of quoted
// fields as spreadsheets write them (quoted separators and line ends,
// doubled quotes, empty quoted values, UTF-8), while a Tab file keeps its
// quotes as they stand.
#include "ImportTestSupport.h"

#include "export/FileTypesExportText.h"
#include "export/QRXExportTabuledText.h"
#include "import/SourceExploration.h"
#include "records/LinkedFieldMenus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

using namespace importtest;
using qrximport::Separators;

class ImportCsv : public ImportFixture {
protected:
  void TearDown() override {
    if (window) delete window.data();
    ImportFixture::TearDown();
  }

  // A window on the file, guessed and explored as the import module opens it.
  WindowImportTabuledText& explore(const QString& path) {
    if (window) delete window.data();
    window = exploredWindow(path);
    return *window;
  }

  // The rows of "source", each a list of its fields (NULL as "<null>").
  std::vector<QStringList> sourceRows() {
    std::vector<QStringList> rows;
    const RecordSetPtr rs = window->mSourceDB->SQLSelect(q("select * from source order by id"));
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
      QStringList values;
      for (int c = 2; c <= rs->FieldCount(); ++c)
        values << (rs->IdxField(c).IsNull() ? q("<null>") : rs->IdxField(c).StringValue());
      rows.push_back(values);
    }
    return rows;
  }

  QPointer<WindowImportTabuledText> window;
};

std::string shown(const std::vector<QStringList>& rows) {
  QStringList lines;
  for (const QStringList& row : rows) lines << q("[") + row.join(q("] [")) + q("]");
  return lines.join(u'\n').toStdString();
}

// Every field separator with every line end, in files of two and of five
// columns (a header line, then records; the last one with or without its
// line end): the guess is that preset, the popup shows it, and each record
// is one row of its fields.
TEST_P(ImportCsv, EachSeparatorWithEachLineEndIsGuessedShownAndRead) {
  const struct {
    const char* name;
    QString text;
  } ends[] = {{"CR", q("\r")}, {"LF", q("\n")}, {"CRLF", q("\r\n")}};
  const struct {
    const char* name;
    QChar separator;
  } separators[] = {{"Tab", u'\t'}, {"semicolon", u';'}, {"comma", u','}};
  const std::vector<QStringList> twoColumns = {
      {q("Title"), q("Artist")}, {q("Blue Train"), q("John Coltrane")}, {q("Kind of Blue"), q("Miles Davis")}};
  const std::vector<QStringList> fiveColumns = {
      {q("Id"), q("Title"), q("Artist"), q("Price"), q("Released")},
      {q("1"), q("Blue Train"), q("John Coltrane"), q("9.99"), q("1957-09-15")},
      {q("2"), q("It's Only Rock"), q("Rolling Stones"), q(""), q("1974-10-18")},
      {q("3"), q("Bj\u00f6rk"), q("Debut"), q("12"), q("")}};
  for (const auto& end : ends)
    for (const auto& separator : separators)
      for (const auto* rows : {&twoColumns, &fiveColumns})
        for (const bool lastEnded : {true, false}) {
          SCOPED_TRACE(testing::Message() << separator.name << " " << end.name << " " << rows->front().size()
                                          << " columns" << (lastEnded ? "" : ", last line unended"));
          QStringList lines;
          for (const QStringList& row : *rows) lines << row.join(separator.separator);
          const QString text = lines.join(end.text) + (lastEnded ? end.text : QString());
          WindowImportTabuledText& w = explore(importFile(q("file.txt"), text));
          const int item = qrximport::presetItemFor(w.separators());
          ASSERT_GE(item, 0);
          EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), item);
          EXPECT_EQ(w.separators().field, separator.separator.unicode());
          EXPECT_EQ(w.separators().recordBytes(), end.text.toUtf8());
          EXPECT_EQ(w.PopupMenuSeparators()->itemText(item),
                    q("Sep = %1 EOL = %2")
                        .arg(separator.separator == u'\t' ? q("9,") : q("\"%1\"").arg(separator.separator),
                             end.text == q("\r")   ? q("13")
                             : end.text == q("\n") ? q("10")
                                                   : q("CR+LF")));
          EXPECT_EQ(sourceRows(), *rows) << shown(sourceRows());
          EXPECT_EQ(w.LabelNbFields()->text(), q("%1  Fields").arg(rows->front().size()));
          // A final line end ends the last record and starts none.
          EXPECT_EQ(w.LabelNbRecords()->text(), q("%1  Records").arg(rows->size()));
        }
}

// The cases every CSV reader meets, read in files cut at LF and at CR LF
// (and the one with CR), each record one row.
TEST_P(ImportCsv, QuotedFieldsReadAsSpreadsheetsWriteThem) {
  const struct {
    const char* name;
    QString text;
    std::vector<QStringList> rows;
  } cases[] = {
      {"quoted commas",
       q("Name,City\n\"Smith, John\",\"Anytown, WW\"\nDoe,Springfield\n"),
       {{q("Name"), q("City")}, {q("Smith, John"), q("Anytown, WW")}, {q("Doe"), q("Springfield")}}},
      {"quoted line ends in an LF file",
       q("Id,Note,Rest\n1,\"line one\nline two\",x\n2,\"a\r\nb\",y\n"),
       {{q("Id"), q("Note"), q("Rest")}, {q("1"), q("line one\nline two"), q("x")}, {q("2"), q("a\r\nb"), q("y")}}},
      {"quoted line ends in a CR LF file",
       q("Id,Note\r\n1,\"first\r\nsecond\r\n\"\r\n2,\"lone\nLF\"\r\n"),
       {{q("Id"), q("Note")}, {q("1"), q("first\r\nsecond\r\n")}, {q("2"), q("lone\nLF")}}},
      {"quoted line ends in a CR file", q("a;b\r\"x\ry\";z\r"), {{q("a"), q("b")}, {q("x\ry"), q("z")}}},
      {"doubled quotes",
       q("Title,Size\r\n\"12\"\" single\",\"say \"\"hi\"\"\"\r\n\"\"\"\",q\r\n"),
       {{q("Title"), q("Size")}, {q("12\" single"), q("say \"hi\"")}, {q("\""), q("q")}}},
      {"empty quoted fields",
       q("a,b,c\n\"\",x,\"\"\n,\"\",\n"),
       {{q("a"), q("b"), q("c")}, {QString(), q("x"), QString()}, {QString(), QString(), QString()}}},
      {"quoted separators in a semicolon file",
       q("Genre;Label\r\n\"Rock; Roll\";\"A \"\"B\"\"; C\"\r\nJazz;x,y\r\n"),
       {{q("Genre"), q("Label")}, {q("Rock; Roll"), q("A \"B\"; C")}, {q("Jazz"), q("x,y")}}},
      {"UTF-8",
       q("Artist,Title\n\"Bj\u00f6rk, Gu\u00f0mundsd\u00f3ttir\",\u00c9t\u00e9 \u20ac\n"),
       {{q("Artist"), q("Title")}, {q("Bj\u00f6rk, Gu\u00f0mundsd\u00f3ttir"), q("\u00c9t\u00e9 \u20ac")}}},
      // A quote inside an unquoted field is a character of it; what follows
      // a closing quote is kept as it stands.
      {"quotes that open no field",
       q("Size,Note\n5\" disk,\"ab\"cd\n"),
       {{q("Size"), q("Note")}, {q("5\" disk"), q("abcd")}}},
      // A quote never closed runs to the end of the file.
      {"a quote never closed", q("a,b\n1,\"open\n2,3\n"), {{q("a"), q("b")}, {q("1"), q("open\n2,3\n")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowImportTabuledText& w = explore(importFile(q("file.csv"), c.text));
    EXPECT_TRUE(w.separators().quoted());
    EXPECT_EQ(sourceRows(), c.rows) << shown(sourceRows());
    EXPECT_EQ(w.mNumberOfSourceFields, c.rows.front().size());
  }
}

// The guess reads the opening lines as each candidate would cut them:
// separators and line ends inside quotes part nothing, and the candidate
// that parts the lines most evenly wins over one that is more frequent.
TEST_P(ImportCsv, TheGuessIgnoresWhatQuotesHoldAndWeighsEvenness) {
  const struct {
    const char* name;
    QByteArray bytes;
    Separators separators;
  } cases[] = {
      // Semicolons and line ends inside quotes outnumber the commas.
      {"quoted semicolons and LFs", "a,b\r\n\"x;y;z\nw;v\",1\r\n\"p;q;r\n;s\",2\r\n", {',', 13, q("\r\n")}},
      // More commas than semicolons, but their count changes from line to line.
      {"even semicolons", "Name;City\rSmith, J., Dr.;Anytown\rDoe;Springfield, WW\rRoe;X\r", {';', 13, q("\r")}},
      // A tie between evenly parted candidates: Tab before ";" before ",".
      {"Tab before semicolon", "a\tb;c\n1\t2;3\n", {9, 10, q("\n")}},
      {"semicolon before comma", "a,b;c\r1,2;3\r", {';', 13, q("\r")}},
      // A line end of their own to values: CR LF inside quotes, CR between records.
      {"CR records holding CR LF", "a;b\r\"1\r\n2\r\n3\";x\r\"4\r\n5\";y\r", {';', 13, q("\r")}},
      // No candidate in the opening lines, one further on.
      {"a comma late", QByteArray(70000, 'x') + "\n" + "a,b\n", {',', 10, q("\n")}},
      // One value a line stays one column.
      {"one column", "alpha\nbeta\ngamma\n", {9, 10, q("\n")}},
      // Records parted by control characters of their own.
      {"control separators",
       "a\x01"
       "b\x02"
       "c\x01"
       "d\x02",
       {1, 2, QString(QChar(2))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qrximport::guessSeparators(c.bytes), c.separators);
  }
}

// A Tab file is never read with quotes: files the Tab export wrote read
// as they always did.
TEST_P(ImportCsv, ATabFileKeepsItsQuotesAsTheyStand) {
  explore(importFile(q("tab.txt"), q("\"a\tb\"\t\"\"\r\"x\r")));
  EXPECT_EQ(sourceRows(),
            (std::vector<QStringList>{{q("\"a"), q("b\""), q("\"\"")}, {q("\"x"), q("<null>"), q("<null>")}}))
      << shown(sourceRows());
}

// The record count comes from the counts of the whole file unless a quote
// could hide a line end; then the file is counted by reading it.
TEST_P(ImportCsv, RecordsAreCountedAsQuotesCutThem) {
  WindowImportTabuledText& w = explore(importFile(q("notes.csv"), q("a;b\n\"1\n2\n3\";x\n")));
  EXPECT_EQ(w.LabelNbRecords()->text(), q("2  Records"));  // the quoted line ends and the last LF start none
  EXPECT_EQ(w.DCSource()->mCaption, q("1/2"));
}

// What the table export writes as semicolon-separated text, the import
// reads back whole, on SQLite and PostgreSQL.
class ImportCsvRoundTrip : public ImportFixture {
protected:
  void TearDown() override {
    QRXDatabaseModule::linkedFieldServices().chooseFields = nullptr;
    ImportFixture::TearDown();
  }

  QStringList titles() {
    QStringList stored;
    for (RecordSetPtr rows = scratch.query(q("SELECT title FROM album ORDER BY albumid")); rows && !rows->IsEOF();
         rows->MoveNext())
      stored << rows->IdxField(1).StringValue();
    return stored;
  }
};

// Titles holding ";", quotes and every line end are exported from the
// album list with the semicolon type and a name typed without extension;
// the albums are deleted and the file imported into the table again: the
// guess is ";" and CR, and every title comes back as it was.
TEST_P(ImportCsvRoundTrip, ASemicolonExportImportsBackWhole) {
  const QStringList written = {q("Rock; \"Roll\"\r\nLive"),
                               q("a;b;c"),
                               q("\"quoted\""),
                               q("line\nbreak"),
                               q("cr\ronly"),
                               q("Bj\u00f6rk, \u00e9t\u00e9 \"\";"),
                               q("plain, with comma"),
                               q(" spaced ; "),
                               q("\r\n"),
                               q("\"")};
  ASSERT_TRUE(scratch.exec(q("DELETE FROM album")));
  for (int i = 0; i < written.size(); ++i)
    ASSERT_TRUE(scratch.exec(
        q("INSERT INTO album (albumid, title) VALUES (%1, %2)").arg(i + 1).arg(Database::QuoteString(written[i]))));
  ASSERT_EQ(titles(), written);

  CCQRXList& list = albums();
  FileTypesExportText::_Initialize();
  QRXDatabaseModule::linkedFieldServices().chooseFields = [](qint64, const QString&, const QString&, bool) {
    return q("albumid|title");
  };
  dialogs().fileAnswers.push_back(dir.filePath(q("albums")));
  dialogs().filterAnswers.push_back(FileTypesExportText::TextCommaSeparatedValues().nameFilter());
  auto exporter = std::make_shared<QRXExportTabuledText>();
  exporter->Constructor();
  exporter->mCCQRXList = &list;
  exporter->RunExport(list.mTableName);
  const QString file = dir.filePath(q("albums.csv"));
  ASSERT_TRUE(QFile::exists(file));
  ASSERT_TRUE(dialogs().shownTexts().isEmpty()) << dialogs().shownTexts().join(u'\n').toStdString();

  ASSERT_TRUE(scratch.exec(q("DELETE FROM album")));
  app->DefineImportModules();
  auto importer = std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
  ASSERT_NE(importer, nullptr);
  importer->mCCQRXList = &list;
  importer->RunImport(file, q("album"));
  ASSERT_EQ(importWindows().size(), 1u);
  WindowImportTabuledText& w = *importWindows().front();
  EXPECT_EQ(w.separators(), (Separators{';', 13, q("\r")}));
  EXPECT_EQ(w.LabelNbRecords()->text(), q("%1  Records").arg(written.size() + 1));  // the header
  ASSERT_EQ(w.mNumberOfSourceFields, 3);                                            // each line ends with its separator
  w.cbIgnoreFirstLine()->setChecked(true);
  w.ListMappings()->setCell(0, 1, q("album.albumid"));
  w.ListMappings()->setCell(1, 1, q("album.title"));
  w.OKButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(titles(), written) << dialogs().shownTexts().join(u'\n').toStdString();
}

// A picture's bytes (every byte value, NUL, CR, LF, Tab, ";" and quotes
// among them), exported with Tab and with ";" and imported into the
// emptied table, come back byte for byte; NULL stays NULL, and bytes that
// happen to read as UTF-8 stay bytes.
TEST_P(ImportCsvRoundTrip, BinaryValuesExportAndImportBackByteForByte) {
  QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
  for (int i = 0; png.size() < 276; ++i) png.append(char(i % 256));
  const auto literal = [&](const QByteArray& bytes) {
    return GetParam() == Engine::SQLite ? q("X'%1'").arg(QString::fromLatin1(bytes.toHex()))
                                        : q("'\\x%1'::bytea").arg(QString::fromLatin1(bytes.toHex()));
  };
  const auto covers = [&] {
    QList<QByteArray> stored;
    for (RecordSetPtr rows = scratch.query(q("SELECT cover FROM album ORDER BY albumid")); rows && !rows->IsEOF();
         rows->MoveNext())
      stored << (rows->IdxField(1).IsNull() ? QByteArray("<null>") : rows->IdxField(1).NativeValue());
    return stored;
  };
  const QList<QByteArray> written = {png, QByteArray("<null>"), QByteArray("Caf\xc3\xa9 as bytes")};
  CCQRXList& list = albums();
  FileTypesExportText::_Initialize();
  QRXDatabaseModule::linkedFieldServices().chooseFields = [](qint64, const QString&, const QString&, bool) {
    return q("albumid|title|cover");
  };
  app->DefineImportModules();
  for (const ExportFileType* type :
       {&FileTypesExportText::TextTabSeparatedValues(), &FileTypesExportText::TextCommaSeparatedValues()}) {
    SCOPED_TRACE(type->nameFilter().toStdString());
    ASSERT_TRUE(scratch.exec(q("DELETE FROM album")));
    for (int i = 0; i < written.size(); ++i)
      ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid, title, cover) VALUES (%1, 'a%1', %2)")
                                   .arg(i + 1)
                                   .arg(written[i] == "<null>" ? q("NULL") : literal(written[i]))));
    ASSERT_EQ(covers(), written);

    const QString name = type == &FileTypesExportText::TextTabSeparatedValues() ? q("tab") : q("semicolon");
    dialogs().fileAnswers.push_back(dir.filePath(name));
    dialogs().filterAnswers.push_back(type->nameFilter());
    auto exporter = std::make_shared<QRXExportTabuledText>();
    exporter->Constructor();
    exporter->mCCQRXList = &list;
    exporter->RunExport(list.mTableName);
    const QStringList files = QDir(dir.path()).entryList({name + q(".*")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir.filePath(files.front());
    ASSERT_TRUE(dialogs().shownTexts().isEmpty()) << dialogs().shownTexts().join(u'\n').toStdString();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    EXPECT_TRUE(text.contains("\\x89504e470d0a1a0a000102")) << text.left(200).toStdString();
    EXPECT_TRUE(QString::fromUtf8(text).toUtf8() == text);  // UTF-8 throughout

    ASSERT_TRUE(scratch.exec(q("DELETE FROM album")));
    auto importer = std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
    ASSERT_NE(importer, nullptr);
    importer->mCCQRXList = &list;
    importer->RunImport(file, q("album"));
    ASSERT_EQ(importWindows().size(), 1u);
    WindowImportTabuledText& w = *importWindows().front();
    ASSERT_EQ(w.mNumberOfSourceFields, 4);  // each line ends with its separator
    w.cbIgnoreFirstLine()->setChecked(true);
    w.ListMappings()->setCell(0, 1, q("album.albumid"));
    w.ListMappings()->setCell(1, 1, q("album.title"));
    w.ListMappings()->setCell(2, 1, q("album.cover"));
    w.OKButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(covers(), written) << dialogs().shownTexts().join(u'\n').toStdString();
    dialogs().messages.clear();

    // The same file into the records it finds by their key.
    ASSERT_TRUE(scratch.exec(q("UPDATE album SET cover = %1").arg(literal("old"))));
    importer->RunImport(file, q("album"));
    ASSERT_EQ(importWindows().size(), 1u);
    WindowImportTabuledText& again = *importWindows().front();
    again.cbIgnoreFirstLine()->setChecked(true);
    again.ListMappings()->setCell(0, 1, q("album.albumid"));
    again.ListMappings()->setCell(0, 2, q("Key Field"));
    again.ListMappings()->setCell(2, 1, q("album.cover"));
    again.OKButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty value leaves the found record's value, as for every column.
    EXPECT_EQ(covers(), (QList<QByteArray>{png, "old", written[2]}))
        << dialogs().shownTexts().join(u'\n').toStdString();
    dialogs().messages.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportCsvRoundTrip, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

INSTANTIATE_TEST_SUITE_P(Import, ImportCsv, testing::Values(Engine::SQLite), engineName);

}  // namespace
