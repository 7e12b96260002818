// The styled text area as a print template, printed into PDF files and
// read back by QtPdf's text extraction: which text it prints, where, and
// how tall its content is.
#include "fields/QRXTextArea.h"
#include "records/QRXRecordSet.h"
#include "support/Doubles.h"
#include "util/RTFWriter.h"
#include "windows/WindowsTestSupport.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Prints a styled text area into a PDF file, reads the file back and compares the text and its
// position. The holder answers the area's print hook from a list, the fixture supplies a record
// set from a one-row SQLite table, and print joins them in one DrawInPrinter call. An empty answer
// lets the area go on to its column, or to its own text if it has no field name. Printing writes
// the result into the area and an RTF value is kept there, so a test that prints again must first
// restore whatever it relies on.
class AnsweringHolder : public QObject, public QRXTextAreaHolder {
public:
  QStringList answers;  // one per print, in order; "" lets the area choose
  QString ReturnPrintValue(QRXTextArea*, int, int, const QString&, QRXRecordSet*, int) override {
    return answers.isEmpty() ? QString() : answers.takeFirst();
  }
};

struct Printed {
  QString text;
  QRectF bounds;  // of the text, in points from the page's top left
};

class TextAreaPrint : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE "album; titles" (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160) NOT NULL,
  "released on" DATE
);
INSERT INTO "album; titles" VALUES (1, 'Abbey Road', '1969-09-26');)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    // The scratch database has to be opened and registered before the connection is made, and the
    // select needs that connection.
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    rows = QRXRecordSet(db->SQLSelect(q(R"(SELECT * FROM "album; titles")")));
    window.resize(600, 500);
    area = new QRXTextArea(&window);
    area->setGeometry(20, 40, 400, 120);
  }
  void TearDown() override { recordstest::resetModule(); }

  Printed print(int top = 0) {
    // Some tests print twice, so each print gets a file of its own in the temporary folder.
    const QString path = dir.filePath(qrxtest::uniqueName(q("print")) + q(".pdf"));
    {
      // The inner scope ends the painter first and then the printer, which completes the file
      // before QPdfDocument loads it.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      QPainter painter(&printer);
      area->DrawInPrinter(painter, 1, 2, q("pass"), &rows, 3, top);
    }
    QPdfDocument pdf;
    EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
    const QPdfSelection all = pdf.getAllText(0);
    return {all.text().trimmed(), all.boundingRectangle()};
  }

  QTemporaryDir dir;
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  QRXRecordSet rows;
  QWidget window;
  // Owned by the window, so it is not deleted here.
  QRXTextArea* area = nullptr;
};

}  // namespace

TEST_F(TextAreaPrint, TheTextPrintedComesFromTheHookTheColumnOrTheArea) {
  struct Case {
    const char* what;
    const char* answer;  // of the hook; "" lets the area choose
    const char* field;
    const char* own;
    const char* printed;
    const char* alert;
  };
  // The cases go down the order of choice: the hook's answer wins, then the column, then the
  // area's own text. Each [1] in the own text is replaced by the column's value, and own text
  // without a placeholder gives way to the value altogether. A missing column prints nothing and
  // shows an alert.
  const Case cases[] = {
      {"the hook's word", "Handled", "title", "Album: [1]", "Handled", ""},
      {"the column into the template", "", "title", "Album: [1] and [1]", "Album: Abbey Road and Abbey Road", ""},
      {"the column alone", "", "title", "no placeholder", "Abbey Road", ""},
      {"a column with blanks and a semicolon", "", "released on", "On [1]", "On 1969-09-26", ""},
      {"a missing column", "", "label", "Label: [1]", "", "Field unknown: label"},
      {"the area's own text", "", "", "Own words", "Own words", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh doubles in each round keep the alert of the missing column out of the next case.
    qrxtest::installFreshDoubles();
    AnsweringHolder holder;
    if (*c.answer) holder.answers << q(c.answer);
    area->SetHolder(&holder, &holder);
    // RTF kept from an earlier print would take precedence over later values, and the last print
    // also replaced the text, so both are set anew for each case.
    area->mInitialRTFData.clear();
    area->mFieldName = q(c.field);
    area->SetValue(q(c.own));
    const Printed printed = print();
    EXPECT_EQ(printed.text, q(c.printed));
    EXPECT_EQ(area->toPlainText(), q(c.printed));
    EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts().join(u'|'), q(c.alert));
  }
}

TEST_F(TextAreaPrint, PlainValuesTakeTheAreasBaseStyle) {
  // Styled own text: two runs before, one style (the area's: bold,
  // centred) once printed.
  Utilitaires::RTFDocument doc;
  Utilitaires::RTFCharacterStyle italic;
  italic.italic = true;
  doc.append(q("Own "), Utilitaires::RTFCharacterStyle());
  doc.append(q("words"), italic);
  area->SetValue(QString::fromLatin1(Utilitaires::RTFWriter::write(doc)));
  // Confirms the two runs before printing; otherwise the single run afterwards would prove
  // nothing.
  ASSERT_EQ(area->StyleRunCount(), 2);
  area->mBaseBold = true;
  area->mBaseAlignment = Qt::AlignHCenter;
  // There is no holder and no field name, so the area prints its own words, reduced to plain text
  // in the base style. The italic of "words" is lost.
  EXPECT_EQ(print().text, q("Own words"));
  EXPECT_EQ(area->StyleRunCount(), 1);
  const QTextCharFormat format = area->document()->begin().begin().fragment().charFormat();
  EXPECT_GE(format.fontWeight(), QFont::Bold);
  EXPECT_FALSE(format.fontItalic());
  EXPECT_EQ(area->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(TextAreaPrint, AnRTFValueStaysForTheLaterPrints) {
  Utilitaires::RTFDocument doc;
  Utilitaires::RTFCharacterStyle bold;
  bold.bold = true;
  doc.append(q("Side "), Utilitaires::RTFCharacterStyle());
  doc.append(q("One\u2019s"), bold);
  QString rtf = QString::fromLatin1(Utilitaires::RTFWriter::write(doc));
  AnsweringHolder holder;
  // The second answer is there to be passed over: once the first print has brought RTF, the next
  // one prints that again and "plain later" never appears.
  holder.answers << rtf << q("plain later");
  area->SetHolder(&holder, &holder);
  EXPECT_EQ(print().text, q("Side One\u2019s"));
  EXPECT_EQ(print().text, q("Side One\u2019s"));
  EXPECT_EQ(area->StyleRunCount(), 2);
  EXPECT_EQ(area->mInitialRTFData, rtf);
}

TEST_F(TextAreaPrint, TopZeroPrintsAtTheAreasOwnTop) {
  area->mFieldName.clear();
  area->SetValue(q("Placed"));
  const Printed own = print(0);
  // Set again because the first print wrote into the area.
  area->SetValue(q("Placed"));
  const Printed lower = print(300);
  ASSERT_EQ(own.text, q("Placed"));
  ASSERT_EQ(lower.text, q("Placed"));
  const double pointsPerUnit = 72.0 / area->logicalDpiY();
  // The area's own top is 40, so a top of 300 lies 260 units lower. At 96 dpi a unit is 0.75
  // points, which makes 195 points on the page.
  EXPECT_NEAR(lower.bounds.top() - own.bounds.top(), (300 - 40) * pointsPerUnit, 1.0);
  EXPECT_NEAR(lower.bounds.left(), own.bounds.left(), 0.5);
}

TEST_F(TextAreaPrint, TheHeightOfTheContentAtTheAreasWidth) {
  QImage page(800, 1000, QImage::Format_ARGB32);
  // Measuring needs only a painter, so an image serves in place of a printer.
  QPainter painter(&page);
  area->SetValue(QString());
  const qint64 empty = area->GetRealTextAreaHeight(painter);
  EXPECT_GE(empty, 1);
  area->SetValue(q("one line"));
  const qint64 one = area->GetRealTextAreaHeight(painter);
  area->SetValue(q("one line\ntwo\nthree"));
  const qint64 three = area->GetRealTextAreaHeight(painter);
  EXPECT_GT(three, one);
  // Every line of the same font adds the same height.
  area->SetValue(q("one line\ntwo"));
  const qint64 two = area->GetRealTextAreaHeight(painter);
  EXPECT_NEAR(double(three - two), double(two - one), 1.0);
  // A narrower area wraps the same words onto more lines.
  area->SetValue(q("many words that wrap when the area is narrow enough to need it"));
  const qint64 wide = area->GetRealTextAreaHeight(painter);
  // Only the width changes, from 400 to 60, while the height stays 120, so a greater result can
  // come only from the wrapping.
  area->resize(60, 120);
  EXPECT_GT(area->GetRealTextAreaHeight(painter), wide);
}
