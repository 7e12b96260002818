// The import method generator against golden texts, on SQLite and
// PostgreSQL schemas: every kind of destination field and the date-part
// options, two destinations on one row, destinations that name no field,
// a calculated row, the separators, the first-line choice, the encodings,
// grid texts that would break out of a comment or a literal, and the
// window's button. The first golden text is also compiled below and run,
// so the calls it makes stay the framework's real API and import what the
// window would.
//
// QRX_UPDATE_GOLDEN=1 rewrites the golden files from the generator.
#include "ImportTestSupport.h"

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "import/ImportMethodGenerator.h"
#include "import/ImportValues.h"
#include "records/QRXDatabaseModule.h"
#include "util/Dates.h"
#include "util/Encodings.h"
#include "util/LineEnds.h"
#include "util/Numbers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

namespace {

// The first golden text as the body of a method, as an application would
// paste it.
void generatedStockImport(const QString& inputFile) {
#include "golden/import_method_stock.inc"
}

using namespace importtest;
using namespace qrximport;
using W = WindowImportTabuledText;

// Beside this file; a relative __FILE__ is relative to the folder the
// test executable was built in.
QString goldenPath(const char* name) {
  const QFileInfo source(QDir(QCoreApplication::applicationDirPath()), QString::fromUtf8(__FILE__));
  return source.dir().filePath(QStringLiteral("golden/") + q(name));
}

// The generated text equals the golden file byte for byte.
void expectGolden(const QString& text, const char* name) {
  QFile file(goldenPath(name));
  if (qEnvironmentVariableIsSet("QRX_UPDATE_GOLDEN")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  EXPECT_EQ(text.toUtf8().toStdString(), file.readAll().toStdString()) << name;
}

class Generator : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE "Stock Item" (
  itemid INTEGER PRIMARY KEY,
  "item name" VARCHAR(80) NOT NULL,
  albumid INTEGER REFERENCES album (albumid),
  instock BOOLEAN,
  arrived TIMESTAMP,
  shelved TIMESTAMP,
  released DATE,
  opens TIME,
  weight DOUBLE PRECISION,
  price MONEY,
  note TEXT
))")));
    db->Refresh(true);
  }

  // Every kind of field, the two date-part options on date-time, date-only
  // and text destinations; Tab and CR, UTF-8, the first line skipped.
  GeneratorSnapshot stock() const {
    GeneratorSnapshot snapshot;
    snapshot.table = q("Stock Item");
    snapshot.encoding = Utilitaires::TextEncoding::utf8();
    snapshot.ignoreFirstLine = true;
    snapshot.rows = {{q("Blue Train"), q("Stock Item.item name"), q("")},
                     {q("1"), q("Stock Item.albumid"), q("")},
                     {q("Y"), q("Stock Item.instock"), q("")},
                     {q("2024-03-01 10:00:00"), q("Stock Item.arrived"), q("")},
                     {q("2024-03-02 11:00:00"), q("Stock Item.shelved"), W::kOnlyInDatePartOrDestinationField()},
                     {q("2024-03-05"), q("Stock Item.released"), W::kOnlyInDatePartOrDestinationField()},
                     {q("09:15"), q("Stock Item.opens"), q("")},
                     {q("1.5"), q("Stock Item.weight"), q("")},
                     {q("12,50"), q("Stock Item.price"), q("")},
                     {q("note"), q("Stock Item.note"), W::kOnlyInTimePartOrDestinationField()}};
    return snapshot;
  }
};

TEST_P(Generator, WritesEveryFieldKindAsTheGoldenText) {
  expectGolden(generateImportMethod(stock(), db.get(), q("2024-03-15 10:30:00")), "import_method_stock.inc");
}

TEST_P(Generator, ListsEveryRowButWritesStatementsOnlyForFields) {
  GeneratorSnapshot snapshot;
  snapshot.table = q("album");
  snapshot.fieldSeparator = 59;
  snapshot.recordSeparator = 13;
  snapshot.encoding = Utilitaires::TextEncoding::utf16LE();
  snapshot.rows = {
      {q("line1\r\nline2 \"q\" \\"), q("album.title,album.released"), W::kOnlyInTimePartOrDestinationField()},
      {q(""), q(""), q("")},
      {q("y"), q("albumtitle"), q("")},
      {q("z"), q("album.nosuch"), q("")},
      {q("t"), q("album.added"), W::kOnlyInTimePartOrDestinationField()},
      {q("=calc"), q("album.genreid"), q("Key Field")}};
  expectGolden(generateImportMethod(snapshot, db.get(), q("2024-03-15 10:30:00")), "import_method_album.txt");
}

TEST_P(Generator, TwoRunsDifferOnlyInTheirDate) {
  QString first = generateImportMethod(stock(), db.get(), q("2024-03-15 10:30:00"));
  const QString second = generateImportMethod(stock(), db.get(), q("2025-01-02 03:04:05"));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.replace(q("2024-03-15 10:30:00"), q("2025-01-02 03:04:05")), second);
}

// The statement that reads the file, for a snapshot of that encoding and
// record separator.
QString readStatement(QRXDatabase* database, const Utilitaires::TextEncoding& encoding, const QString& pair = {}) {
  GeneratorSnapshot snapshot;
  snapshot.table = q("album");
  snapshot.encoding = encoding;
  snapshot.recordSeparatorText = pair;
  const QStringList lines = generateImportMethod(snapshot, database, q("2024-03-15 10:30:00")).split(QLatin1Char('\n'));
  for (const QString& line : lines)
    if (line.contains(q("ReadLines"))) return line.trimmed();
  return QString();
}

TEST_P(Generator, NamesTheEncodingTheWindowReadWith) {
  using E = Utilitaires::TextEncoding;
  const std::vector<std::pair<E, QString>> cases = {
      {E::utf8(), q("Utilitaires::TextEncoding::utf8()")},
      {E::utf16(), q("Utilitaires::TextEncoding::utf16()")},
      {E::utf32(), q("Utilitaires::TextEncoding::utf32()")},
      {E::macRoman(), q("Utilitaires::TextEncoding::macRoman()")},
      {E::windowsANSI(), q("Utilitaires::TextEncoding::windowsANSI()")},
      {E::dosLatinUS(), q("Utilitaires::TextEncoding::dosLatinUS()")},
      {E::ascii(), q("Utilitaires::TextEncoding::ascii()")},
      // Without a byte-order mark only the window's order reads the file.
      {E::utf16BE(), q("Utilitaires::TextEncoding::utf16BE()")},
      {E::utf32LE(), q("Utilitaires::TextEncoding::utf32LE()")},
      {E::isoLatin(2), q("Utilitaires::TextEncoding() /* Unknown Text Encoding */")},
      {E(), q("Utilitaires::TextEncoding() /* Unknown Text Encoding */")},
  };
  for (const auto& [encoding, expression] : cases)
    EXPECT_EQ(readStatement(db.get(), encoding), q("chs = Utilitaires::ReadLines(&tis, ") + expression +
                                                     q(", kSeparatorRecord);  // lecture des lignes dans un tableau"))
        << expression.toStdString();
  // A two-character record separator is kept whole.
  GeneratorSnapshot pair;
  pair.recordSeparatorText = q("\r\n");
  EXPECT_TRUE(generateImportMethod(pair, db.get(), q("now"))
                  .contains(q("\n  const QString kSeparatorRecord(QString{QChar(13), QChar(10)});  \n")));
}

TEST(GeneratorLiterals, EscapeQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(cppTextLiteral(q("it's \"x\" \\ \t\r\n\x7f"
                             "7 é…")),
            q("QString::fromUtf8(\"it's \\\"x\\\" \\\\ \\011\\015\\012\\1777 é…\")"));
  GeneratorSnapshot snapshot;
  snapshot.table = q("a\"b\nc");
  const QString text = generateImportMethod(snapshot, nullptr, q("now"));
  EXPECT_TRUE(text.startsWith(q("// import fichier a\"bc depuis export 4d\n")));
  EXPECT_TRUE(text.contains(q("QRXInsertRecordinDatabase(mDBIndex, QString::fromUtf8(\"a\\\"b\\012c\"), *dbr);")));
  EXPECT_TRUE(text.endsWith(q("\n  }\n  ")));
}

// Every value is read as the window's run reads it: an empty one stores
// none (NULL), one the reader refuses refuses its line in words naming the
// field and the text, and nothing of that line is written.
TEST_P(Generator, TheCompiledGoldenMethodImportsTheFile) {
  // The text is the same on both engines (the golden test above); its run
  // is checked on SQLite.
  if (isPostgres()) GTEST_SKIP() << "the run is checked on SQLite";
  const QString path = importFile(q("stock.txt"),
                                  q("heading\r"
                                    "Blue Train\t1\tY\t2024-03-01 10:00:00\t2024-03-02 11:00:00\t2024-03-05\t09:15"
                                    "\t1.5\t12.50\tfirst\r\r"
                                    "Kind of Blue\t2\tno\tnot a date\t\t\t\t\t\tsecond\r"
                                    "Giant Steps\t1\t\t\t\t\t\t\t\tthird\r"));
  Utilitaires::gUserCanceled = false;
  generatedStockImport(path);
  ASSERT_EQ(dialogs().messages.size(), 1u) << dialogs().shownTexts().join(u'|').toStdString();
  EXPECT_TRUE(dialogs().messages[0].message.contains(q("Stock Item.arrived")))
      << dialogs().shownTexts().join(u'|').toStdString();
  EXPECT_TRUE(dialogs().messages[0].message.contains(q("not a date")))
      << dialogs().shownTexts().join(u'|').toStdString();
  const RecordSetPtr rs = db->SQLSelect(
      q("SELECT \"item name\", albumid, instock, arrived, shelved, released, opens, weight, price, note, "
        "opens IS NULL AND weight IS NULL AND price IS NULL FROM \"Stock Item\" ORDER BY itemid"));
  ASSERT_TRUE(rs);
  QStringList rows;
  while (!rs->IsEOF()) {
    QStringList cells;
    for (int column = 1; column <= 11; ++column) cells << rs->IdxField(column).StringValue();
    rows << cells.join(QLatin1Char('|'));
    rs->MoveNext();
  }
  // The writer keeps a time of day in its one form, as the reader writes
  // it; the date-part option gives a new record the value whole, as the
  // window's run does.
  EXPECT_EQ(rows, (QStringList{q("Blue Train|1|1|2024-03-01 10:00:00|2024-03-02 11:00:00|2024-03-05|09:15:00|1.5|"
                                 "12.5|first|0"),
                               q("Giant Steps|1||||||||third|1")}));
}

TEST_P(Generator, TheButtonStaysHiddenAndPutsTheWindowsMethodOnTheClipboard) {
  qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
  auto* window = new WindowImportTabuledText;
  window->Constructor(true);
  window->mDatabase = db;
  window->mDestinationTable = q("album");
  // UTF-16 without a mark, fields cut by ";".
  window->inputFile = writeBytes(q("albums.txt"),
                                 Utilitaires::TextEncoding::utf16LE().encode(q("Caf\u00e9;b;c\r1;2;3\r")));
  window->SearchInputEncodings();
  ASSERT_TRUE(window->InputFileToSourceDB());
  window->ListMappings()->setCell(0, 1, q("album.title"));
  window->cbIgnoreFirstLine()->setChecked(false);
  window->BtnCreateImportMethod_Action();
  EXPECT_TRUE(window->BtnCreateImportMethod()->isHidden());
  EXPECT_FALSE(window->BtnCreateImportMethod()->isEnabled());
  const QString text = QGuiApplication::clipboard()->text();
  ASSERT_EQ(window->inputFileEncodings, Utilitaires::TextEncoding::utf16LE())
      << window->inputFileEncodings.name().toStdString();
  EXPECT_TRUE(text.contains(q("\n  // 2024-03-15 10:30:00  \n")));
  EXPECT_TRUE(text.contains(q("  // Caf\u00e9,b,c  \n"))) << text.left(300).toStdString();
  EXPECT_TRUE(text.contains(q("  const QChar kSeparatorField(QChar(59));  \n")));
  EXPECT_TRUE(text.contains(q("Utilitaires::TextEncoding::utf16LE()")));
  EXPECT_TRUE(text.contains(q("nbimport = 0;  // ne lit pas la ligne d'entete")));
  EXPECT_TRUE(text.contains(
      q("              if (ch3.isEmpty()) ch3 = qrximport::readIntoNewRecord(*dbr, mDBIndex, "
        "QString::fromUtf8(\"album.title\"), ch.section(kSeparatorField, 0, 0), QString::fromUtf8(\"\"));\r"
        "              \n")));
  delete window;
}

INSTANTIATE_TEST_SUITE_P(Engines, Generator, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
