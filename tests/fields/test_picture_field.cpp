// The picture field: every stored form it reads, what it writes, the
// change marks, drawing geometry, the wheel, drops and pastes of
// synthesised data, the contextual and Edit menus, the files it writes in
// the private folder, and opening its content in the viewer.
#include "PictureFixtures.h"

#include "appbase/MenuModel.h"
#include "fields/QRXPicture.h"
#include "fields/QRXPictureGeometry.h"
#include "fields/pickers/QRXWindowPDFViewer.h"
#include "platform/PrivateTemp.h"
#include "support/Doubles.h"
#include "util/Encodings.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMimeData>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace picturetest;
using windowstest::q;

namespace {

// Records the events the field raises.
class RecordingHolder : public QObject, public QRXPictureHolder {
public:
  // Counts the notifications since construction or since a test last set it to 0, which is how the
  // tests tell an announced change (SetValue, a drop) from a silent one (SetPDF).
  int justAfterSetValue = 0;
  // Returned by AssignTitle. Left empty, the viewer opener receives an empty title, and naming the
  // window is then up to the opener.
  QString title;
  void JustAfterSetValue(QRXPicture&) override { ++justAfterSetValue; }
  QString AssignTitle(QRXPicture&) override { return title; }
};

// The arguments of one opener call, held by value so that they stay as they were when the field's
// content changes afterwards.
struct ViewerCall {
  QByteArray pdf;
  QImage picture;
  QString title;
};

// Puts a recorder in place of the viewer for the test's length.
class RecordedViewer {
public:
  // The opener is shared by all picture fields, so the initialiser list copies the present one
  // before the body overwrites it. The lambda captures this, so the recorder must stay in place
  // and outlive every opening made during the test.
  RecordedViewer() : mSaved(QRXPicture::viewerOpener()) {
    QRXPicture::viewerOpener() = [this](const QByteArray& pdf, const QImage& picture, const QString& title) {
      calls.push_back({pdf, picture, title});
    };
  }
  // Without this, later tests that want the real viewer would call a lambda pointing to a
  // destroyed recorder.
  ~RecordedViewer() { QRXPicture::viewerOpener() = mSaved; }
  std::vector<ViewerCall> calls;

private:
  QRXPicture::ViewerOpener mSaved;
};

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The default decoding skips
// foreign characters such as line breaks, so a test of the one-line form has to look at the text
// itself.
QByteArray decodedValue(const QString& value) { return QByteArray::fromBase64(value.toLatin1()); }

// RGB32 pixels read back with full alpha, as qRgb() builds them, so the tests can compare colours
// with plain equality.
QImage grab(QRXPicture& field) { return field.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// ---------------------------------------------------------- stored forms

TEST(PictureStoredForms, EveryFormLoadsItsContent) {
  // The 40 by 20 size is the mark by which the cases recognise this picture. Pixels are not
  // compared, since a JPEG does not keep them exactly.
  const QImage picture = twoColours(QSize(40, 20));
  const QByteArray jpeg = encoded(picture, "JPEG");
  const QByteArray png = encoded(picture, "PNG");
  // The other size, 2 by 2, shows that the BMP itself was decoded.
  const QByteArray bmp = encoded(twoColours(QSize(2, 2)), "BMP");
  const QByteArray pdf = pdfPages({q("one"), q("two")});
  // The same document in two shapes that get opposite answers from canBeBase64, as asserted below.
  // A raw PDF must therefore be recognised whether or not its bytes could pass for Base64.
  const QByteArray lowPdf = withoutBinaryComment(pdf);
  ASSERT_TRUE(Utilitaires::canBeBase64(bmp)) << "the BMP header must look like Base64 for its case to mean anything";
  ASSERT_TRUE(Utilitaires::canBeBase64(lowPdf));
  ASSERT_FALSE(Utilitaires::canBeBase64(pdf));

  // The name only labels failures. An empty pdf means that the decoder must report no document.
  struct Case {
    const char* name;
    QByteArray value;
    QSize pictureSize;  // empty: no picture
    QByteArray pdf;
  };
  // The size of the drawn page is taken from the decoder rather than written as a number, so the
  // PDF cases check that every stored form gives the same size. The assertion after it rules out
  // an empty size, with which they would pass without any picture.
  const QSize pdfPicture = QRXPicture::DecodeStoredValue(pdf).picture.size();
  ASSERT_FALSE(pdfPicture.isEmpty());
  // The hex cases use PostgreSQL's text form of bytea: a backslash, an x, then two hex digits for
  // each byte. The twice encoded JPEG needs two decodings, so one pass of Base64 is not enough for
  // it. The last case must end with neither picture nor PDF.
  const std::vector<Case> cases = {
      {"empty", QByteArray(), QSize(), QByteArray()},
      {"Base64 of a JPEG", jpeg.toBase64(), QSize(40, 20), QByteArray()},
      {"Base64 of a PNG", png.toBase64(), QSize(40, 20), QByteArray()},
      {"Base64 cut into lines", jpeg.toBase64(QByteArray::Base64Encoding).replace("AAAA", "AA\r\nAA"), QSize(40, 20),
       QByteArray()},
      {"bytea hex of a JPEG", "\\x" + jpeg.toHex(), QSize(40, 20), QByteArray()},
      {"bytea hex of a PDF", "\\x" + pdf.toHex(), pdfPicture, pdf},
      {"raw JPEG", jpeg, QSize(40, 20), QByteArray()},
      {"raw PDF", pdf, pdfPicture, pdf},
      {"raw PDF of low bytes only", lowPdf, pdfPicture, lowPdf},
      {"Base64 of a PDF", pdf.toBase64(), pdfPicture, pdf},
      {"Base64 of Base64 of a JPEG", jpeg.toBase64().toBase64(), QSize(40, 20), QByteArray()},
      {"raw BMP whose header looks like Base64", bmp, QSize(2, 2), QByteArray()},
      {"text that is no picture", "not a picture at all", QSize(), QByteArray()},
  };
  for (const Case& c : cases) {
    const QRXPicture::StoredContent content = QRXPicture::DecodeStoredValue(c.value);
    // A null QImage has the size 0 by 0 while QSize() is -1 by -1, so the null picture is mapped
    // to QSize() before the comparison.
    EXPECT_EQ(content.picture.isNull() ? QSize() : content.picture.size(), c.pictureSize) << c.name;
    EXPECT_EQ(content.pdf, c.pdf) << c.name;
  }
}

// Sends values through SetValue and back out of GetValue: a PDF returns byte for byte, another
// picture is encoded anew as a JPEG, and an empty value stays empty.
TEST(PictureStoredForms, ValueWrittenIsOneLineBase64OfPdfOrJpeg) {
  QRXPicture field;
  const QByteArray pdf = pdfPages({q("signed")});
  field.SetValue(QString::fromLatin1(pdf.toBase64()));
  EXPECT_EQ(field.GetValue(), QString::fromLatin1(pdf.toBase64()));

  // A PNG comes back as a JPEG of the same size, on one line.
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(300, 200)), "PNG").toBase64()));
  // A picture of 300 by 200 gives a text well beyond the usual 76 characters of a Base64 line, so
  // a writer that cut its output into lines would be noticed.
  const QString value = field.GetValue();
  EXPECT_FALSE(value.contains(u'\n'));
  const QByteArray bytes = decodedValue(value);
  // FF D8 FF opens a JPEG, whereas a PNG opens with 89 50 4E 47, so this shows that the loaded PNG
  // bytes were not simply handed back.
  EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(QImage::fromData(bytes).size(), QSize(300, 200));

  // Emptying the field must give the empty text, not the encoding of a null picture or the JPEG
  // from the step before.
  field.SetValue(QString());
  EXPECT_EQ(field.GetValue(), QString());
}

// JPEG has no alpha channel, so the picture must be laid on white before it is encoded.
TEST(PictureStoredForms, TransparentPartsAreStoredOnWhite) {
  QImage signature(QSize(20, 10), QImage::Format_ARGB32);
  // Qt::transparent is black with alpha 0. Merely dropping the alpha would turn the whole
  // signature black, and the check at x = 15 would fail.
  signature.fill(Qt::transparent);
  // The temporary painter ends with this statement, so the picture is free to be read by the next
  // one. It paints columns 0 to 4 of 20.
  QPainter(&signature).fillRect(QRect(0, 0, 5, 10), Qt::black);
  const QImage stored = QImage::fromData(QRXPicture::JpegBytes(signature));
  ASSERT_EQ(stored.size(), QSize(20, 10));
  // Both sample points lie away from the edge at x = 5, and the limits 40 and 215 leave room for
  // the small errors of JPEG around pure black (0) and white (255).
  EXPECT_LT(qGray(stored.pixel(2, 5)), 40);
  EXPECT_GT(qGray(stored.pixel(15, 5)), 215);
}

// Contrasts the two setters. SetPDF stores the bytes without drawing a picture or telling the
// holder; SetValue decodes the content and tells the holder on each call, even for an empty value.
TEST(PictureStoredForms, PDFSetterAndContentTests) {
  QRXPicture field;
  RecordingHolder holder;
  // RecordingHolder is both a QObject and a QRXPictureHolder, so one object fills both arguments.
  field.SetHolder(&holder, &holder);
  const QByteArray pdf = pdfPages({q("alone")});
  field.SetPDF(pdf);
  EXPECT_TRUE(field.ContainsPDF());
  EXPECT_FALSE(field.ContainsPicture());
  EXPECT_EQ(holder.justAfterSetValue, 0);
  // PDF bytes are what the field stores, with or without their picture.
  EXPECT_EQ(field.GetValue(), QString::fromLatin1(pdf.toBase64()));

  // Loading a picture must also drop the PDF set before it, or GetValue would go on returning the
  // document.
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(8, 8)), "PNG").toBase64()));
  EXPECT_TRUE(field.ContainsPicture());
  EXPECT_FALSE(field.ContainsPDF());
  EXPECT_EQ(holder.justAfterSetValue, 1);
  field.SetValue(QString());
  EXPECT_FALSE(field.ContainsPicture());
  EXPECT_EQ(holder.justAfterSetValue, 2);
}

// ---------------------------------------------------------------- binding

namespace {

// Runs each test on SQLite and on PostgreSQL, against a table with one text and one binary column.
// The tests insert rows, load them into fields with row(), write them back with save() and read
// the raw result with stored().
class PictureBinding : public testing::TestWithParam<recordstest::Engine> {
protected:
  void SetUp() override {
    if (GetParam() == recordstest::Engine::PostgreSQL) QRX_REQUIRE_PG();
    // The database module keeps its state between tests, so it is reset before the scratch
    // database is registered and again in TearDown.
    recordstest::resetModule();
    const bool sqlite = GetParam() == recordstest::Engine::SQLite;
    // The two schemas differ in the key and in the binary type, BLOB or bytea. The names "user
    // name" and "scan; raw" work only when quoted, so code that builds SQL without quoting them
    // fails here.
    const QString schema = sqlite ? q(R"(CREATE TABLE "__users" (
  id INTEGER PRIMARY KEY,
  "user name" TEXT NOT NULL,
  user_signature TEXT,
  "scan; raw" BLOB
);)")
                                  : q(R"(CREATE TABLE "__users" (
  id serial PRIMARY KEY,
  "user name" text NOT NULL,
  user_signature text,
  "scan; raw" bytea
);)");
    QString error;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an unset
    // db.
    ASSERT_TRUE(scratch.open(GetParam(), schema, &error)) << error.toStdString();
    // The scratch database has to be registered before QRXConnect is called on the module.
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  void TearDown() override { recordstest::resetModule(); }

  // Takes the ID from the caller, so the later lookups need not ask for a generated key. Bind
  // counts from 0, in the order of the question marks; the name is a literal in the statement and
  // takes no position.
  void insert(qint64 id, const QVariant& text, const QVariant& bytes) {
    PreparedStatementPtr insert = db->Prepare(
        q(R"(INSERT INTO "__users" (id, "user name", user_signature, "scan; raw") VALUES (?, 'o''neil', ?, ?))"));
    ASSERT_TRUE(insert);
    insert->Bind(0, id);
    insert->Bind(1, text);
    insert->Bind(2, bytes);
    ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  }
  // Selects both columns each time, so a field has to find its own by name.
  RecordSetPtr row(qint64 id) {
    return db->SQLSelect(q(R"(SELECT user_signature, "scan; raw" FROM "__users" WHERE id = %1)").arg(id));
  }
  // The column's value as the engine gives it: its bytes, or none for NULL.
  std::optional<QByteArray> stored(qint64 id, const QString& column) {
    RecordSetPtr rows = row(id);
    EXPECT_TRUE(rows && !rows->IsEOF());
    // The ASSERT macros return without a value and cannot be used in this function, so the failure
    // is recorded above and the method leaves by hand.
    if (!rows || rows->IsEOF()) return std::nullopt;
    const DatabaseField field = rows->Field(column);
    if (field.IsNull()) return std::nullopt;
    return field.NativeValue();
  }
  // Goes the way a page would: the field puts its column into the record, if it has something to
  // write, and the update sends the record. UpdateRecord's outcome is read from the database's
  // error state.
  void save(QRXPicture& field, qint64 id) {
    DatabaseRecord record;
    field.SaveToDatabaseRecord(record);
    db->UpdateRecord(q("__users"), record, id);
    ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
  }

  // Declared before db, so it is destroyed after the test's reference to the database has been
  // released.
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
};

}  // namespace

// Each row holds one kind of content in both columns: a JPEG, NULL, a PDF and junk. A field that
// is loaded and saved without an edit must leave the column as it was, so it may neither convert
// the form nor encode the picture again.
TEST_P(PictureBinding, EveryColumnFormLoadsAndAnUntouchedSaveKeepsItByteForByte) {
  const QImage picture = twoColours(QSize(64, 32));
  // Encoded at quality 95, so that a save which encoded the picture afresh would be likely to
  // produce other bytes.
  const QByteArray jpeg = encoded(picture, "JPEG", 95);
  const QByteArray pdf = pdfPages({q("page")});
  insert(1, QString::fromLatin1(jpeg.toBase64()), jpeg);
  insert(2, QVariant(), QVariant());
  // In the text column the PDF stands in hex. Writing it back as Base64 would keep the document
  // but change the column, which the final comparison would catch.
  insert(3, q("\\x") + QString::fromLatin1(pdf.toHex()), pdf);
  // The length counts two control bytes and four letters. The second escape ends before the j,
  // which is no hex digit.
  insert(4, q("not a picture at all"), QByteArray("\x01\x02junk", 6));

  struct Case {
    qint64 id;
    const char* column;
    bool picture;
    bool pdf;
  };
  // Junk, like NULL, loads as an empty field. The difference shows on saving, where the junk must
  // still be there afterwards.
  for (const Case& c : std::vector<Case>{{1, "user_signature", true, false},
                                         {1, "scan; raw", true, false},
                                         {2, "user_signature", false, false},
                                         {2, "scan; raw", false, false},
                                         {3, "user_signature", true, true},
                                         {3, "scan; raw", true, true},
                                         {4, "user_signature", false, false},
                                         {4, "scan; raw", false, false}}) {
    const QString column = QString::fromLatin1(c.column);
    QRXPicture field;
    field.mTableName = q("__users");
    field.mFieldName = column;
    // Read before the field touches the row, as the reference for the comparison after the save.
    const std::optional<QByteArray> before = stored(c.id, column);
    RecordSetPtr rows = row(c.id);
    field.PopulateFromRecordSet(rows.get());
    EXPECT_EQ(field.ContainsPicture(), c.picture) << c.id << " " << c.column;
    EXPECT_EQ(field.ContainsPDF(), c.pdf) << c.id << " " << c.column;
    // The size is checked for the JPEG only, since a PDF's picture takes its size from the drawn
    // page.
    if (c.picture && !c.pdf) {
      EXPECT_EQ(field.mPicture.size(), QSize(64, 32));
    }
    save(field, c.id);
    // An empty optional equals only another empty one, so a NULL that came back as an empty text
    // would fail.
    EXPECT_EQ(stored(c.id, column), before) << c.id << " " << c.column;
  }
}

// Once the user edits a field, both column kinds receive Base64 text, even the binary one that
// held raw bytes before.
TEST_P(PictureBinding, EditsAreWrittenAsBase64InEitherColumnKind) {
  const QImage picture = twoColours(QSize(64, 32));
  // The text column starts with Base64 and the binary one with the raw PNG, so both forms are
  // loaded before the edit.
  insert(1, QString::fromLatin1(encoded(picture, "PNG").toBase64()), encoded(picture, "PNG"));
  for (const char* name : {"user_signature", "scan; raw"}) {
    const QString column = QString::fromLatin1(name);
    QRXPicture field;
    field.mFieldName = column;
    RecordSetPtr rows = row(1);
    field.PopulateFromRecordSet(rows.get());
    ASSERT_TRUE(field.ContainsPicture()) << name;

    QMimeData drop;
    // The 30 by 90 size sets the new picture apart from the stored one of 64 by 32.
    drop.setImageData(twoColours(QSize(30, 90), Qt::yellow, Qt::black));
    field.DropObject(drop);
    save(field, 1);
    const std::optional<QByteArray> written = stored(1, column);
    ASSERT_TRUE(written) << name;
    // Decoding first is the point of the check: raw picture bytes in the binary column would not
    // survive it.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(*written)).size(), QSize(30, 90)) << name;
    // The temporary record set lives until the end of the statement, so the raw pointer is valid
    // for the whole call.
    field.PopulateFromRecordSet(row(1).get());
    EXPECT_EQ(field.mPicture.size(), QSize(30, 90)) << name;

    // mNoPaste is off here, so clearing needs no force. It counts as an edit, and the save that
    // follows must write it.
    ASSERT_TRUE(field.DoClear(false));
    save(field, 1);
    // The empty text, which an update writes as NULL.
    EXPECT_EQ(stored(1, column).value_or(QByteArray("?")), QByteArray("?")) << name;
  }
}

// Follows one field through the cases with nothing to load or to write: an unknown column, no
// record set, a disabled control, an emptied field, and a PDF that has no picture.
TEST_P(PictureBinding, MissingColumnKeepsContentAndDisabledFieldWritesNothing) {
  insert(1, q("x"), QVariant());
  QRXPicture field;
  field.mFieldName = q("no_such_column");
  // Gives the field content it could lose; the two loads below must leave it in place.
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(4, 4)), "PNG").toBase64()));
  field.PopulateFromRecordSet(row(1).get());
  EXPECT_TRUE(field.ContainsPicture());
  field.PopulateFromRecordSet(nullptr);
  EXPECT_TRUE(field.ContainsPicture());

  field.mFieldName = q("user_signature");
  // A disabled field must leave its column out of the record altogether. An empty text there would
  // wipe the stored value on update.
  field.setEnabled(false);
  DatabaseRecord record;
  field.SaveToDatabaseRecord(record);
  EXPECT_EQ(record.FieldCount(), 0);
  field.setEnabled(true);
  field.SetValue(QString());
  // Enabled and empty, the field does add its column, with the empty text.
  field.SaveToDatabaseRecord(record);
  EXPECT_EQ(record.FieldCount(), 1);
  EXPECT_EQ(record.Column(q("user_signature")), QString());

  // PDF bytes without a picture (set through the PDF setter) are still
  // the field's content: they are saved, not replaced by the empty text.
  const QByteArray pdf = pdfPages({q("kept")});
  field.SetPDF(pdf);
  // The record still holds the empty text from the save above, so reading the PDF back also shows
  // that a second save replaces the column's value.
  field.SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("user_signature")), QString::fromLatin1(pdf.toBase64()));
}

// Runs every PictureBinding test once per engine, with engineName supplying the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, PictureBinding,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

// ------------------------------------------------------------ change marks

TEST(PictureChanges, OnlyUserEditsMarkThePageWindow) {
  recordstest::resetModule();
  QRXPicture* field = nullptr;
  // The page has no database, as only its change mark is examined. The callback creates the field
  // under the page's area, which owns it, and hands out the pointer through the captured
  // reference.
  windowstest::TestPage page(QRXDatabasePtr(), [&](windowstest::TestPage& p) {
    field = new QRXPicture(p.area);
    // The name returns in the focus call expected at the end of the test.
    field->setObjectName(q("QRXPICuser_signature"));
  });
  const QString png = QString::fromLatin1(encoded(twoColours(QSize(6, 6)), "PNG").toBase64());

  field->SetValue(png);
  field->SetValue(QString());
  field->SetPDF(pdfPages({q("x")}));
  EXPECT_FALSE(page.ContentsChanged()) << "loading and the PDF setter are no edits";

  // Empties the field first, since SetPDF left a document in it and DoClear would have had
  // something to remove.
  field->SetValue(QString());
  EXPECT_TRUE(field->DoClear(false));
  EXPECT_FALSE(page.ContentsChanged()) << "clearing an empty field changes nothing";

  field->mNoPaste = true;
  field->SetValue(png);
  // mNoPaste also refuses an ordinary clear, and the answer false goes with unchanged content.
  EXPECT_FALSE(field->DoClear(false));
  EXPECT_TRUE(field->ContainsPicture());
  EXPECT_FALSE(page.ContentsChanged());
  // The argument true overrides mNoPaste. The clear now takes effect and, as an edit, marks the
  // page.
  EXPECT_TRUE(field->DoClear(true));
  EXPECT_FALSE(field->ContainsPicture());
  EXPECT_TRUE(page.ContentsChanged());

  page.SetContentsChanged(false);
  QMimeData drop;
  drop.setImageData(twoColours(QSize(3, 3)));
  // mNoPaste is still set, yet the drop is accepted: drops follow their own setting, mNoDrop.
  field->DropObject(drop);
  EXPECT_TRUE(page.ContentsChanged());

  // Drops what the steps above recorded, so that only the focus events count.
  windowstest::calls().clear();
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(field, &popup);
  EXPECT_TRUE(windowstest::calls().isEmpty()) << "a popup taking the focus is no loss of focus";
  QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &tab);
  EXPECT_EQ(windowstest::calls(), QStringList({q("page.ControlJustLostFocus QRXPICuser_signature")}));
}

// --------------------------------------------------------------- geometry

TEST(PictureGeometry, PictureRectangles) {
  using QRXPictureGeometry::pictureRect;
  struct Case {
    QSize control;
    QSize picture;
    bool fit;
    QRect expected;
  };
  // With fit, a control wider than high scales by its height, any other by its width. For 475 by
  // 164 and a picture of 640 by 480 the width is 640 * 164 / 480 = 218.66, cut to 218. Without fit
  // the picture keeps its size and moves by the scroll offsets.
  for (const Case& c : std::vector<Case>{
           {{400, 100}, {100, 100}, true, {0, 0, 100, 100}},
           {{100, 400}, {100, 100}, true, {0, 0, 100, 100}},
           {{200, 100}, {400, 100}, true, {0, 0, 400, 100}},  // landscape: by the height, cut at the right
           {{100, 200}, {100, 400}, true, {0, 0, 100, 400}},  // portrait: by the width, cut at the bottom
           {{100, 100}, {300, 200}, true, {0, 0, 100, 66}},   // square counts as portrait; 66.6 truncated
           {{475, 164}, {640, 480}, true, {0, 0, 218, 164}},  // 218.66 truncated
           {{400, 100}, {100, 100}, false, {-7, -9, 100, 100}},
       }) {
    // The offsets 7 and 9 are passed in every case, so the fitted rectangles starting at 0, 0 show
    // that fitting ignores scrolling.
    EXPECT_EQ(pictureRect(c.control, c.picture, c.fit, 7, 9), c.expected)
        << c.control.width() << "x" << c.control.height();
  }
  // A picture without a size gives the null rectangle.
  EXPECT_EQ(pictureRect(QSize(10, 10), QSize(), true, 0, 0), QRect());
  // Half the control's height less the text's height: 164 / 2 - 17 = 65.
  EXPECT_EQ(QRXPictureGeometry::cueTextTop(164, 17), 65);
  EXPECT_EQ(QRXPictureGeometry::cueTextTop(33, 17), -0);  // 16.5 - 17 = -0.5 truncates to 0
}

TEST(PictureGeometry, WheelBounds) {
  using QRXPictureGeometry::wheelScroll;
  struct Case {
    qint64 offset, delta, extent, expected;
  };
  // The sum is raised to at least 0, then cut to the extent less 10, so 80 + 30 = 110 becomes 90.
  // The upper limit comes last and wins for tiny pictures: with an extent of 8 it is -2, whatever
  // the delta.
  for (const Case& c : std::vector<Case>{
           {0, -5, 100, 0}, {20, 30, 100, 50}, {80, 30, 100, 90}, {0, 3, 8, -2}, {0, -3, 8, -2}, {40, 0, 100, 40}}) {
    EXPECT_EQ(wheelScroll(c.offset, c.delta, c.extent), c.expected) << c.offset << "+" << c.delta;
  }
  // The first argument counts 120 to a step, as Qt's wheel angle does, and the sign is turned:
  // -240 gives 2 steps. When the second argument is not null it is used instead, turned but not
  // divided.
  EXPECT_EQ(QRXPictureGeometry::wheelSteps(QPoint(0, -240), QPoint()), QPoint(0, 2));
  EXPECT_EQ(QRXPictureGeometry::wheelSteps(QPoint(120, 120), QPoint()), QPoint(-1, -1));
  EXPECT_EQ(QRXPictureGeometry::wheelSteps(QPoint(0, -120), QPoint(3, -7)), QPoint(-3, 7));

  QRXPicture field;
  // MouseWheel answers false with and without a picture, so the scroll offsets are what shows
  // whether it did anything.
  EXPECT_FALSE(field.MouseWheel(5, 5));
  EXPECT_EQ(field.mScrollX, 0) << "no picture: the wheel does nothing";
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(50, 30)), "PNG").toBase64()));
  // The picture is 50 by 30, so the offsets may reach 40 and 20: the 100 is cut to 40 and the 7 is
  // kept.
  EXPECT_FALSE(field.MouseWheel(100, 7));
  EXPECT_EQ(field.mScrollX, 40);
  EXPECT_EQ(field.mScrollY, 7);
}

TEST(PictureGeometry, DrawnFieldShowsPictureFrameAndScroll) {
  QRXPicture field;
  field.resize(400, 100);
  // A PNG keeps the two colours exact, which the equality checks below rely on. Scaled to the
  // height of 100, the picture fills x = 0 to 99, red in the left half and blue in the right.
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(100, 100)), "PNG").toBase64()));
  QImage shot = grab(field);
  EXPECT_EQ(shot.pixel(25, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(75, 50), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(200, 50), qRgb(255, 255, 255)) << "no centring";
  // The picture would be red here, so black shows that the frame is drawn over it. The next check
  // takes the opposite corner of the control.
  EXPECT_EQ(shot.pixel(0, 50), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(399, 99), qRgb(0, 0, 0));

  // The border goes so that the pixel at 0, 0 shows the picture, and the fitting goes because it
  // ignores the scroll offset.
  field.mHasBorder = false;
  field.mZoomToFit = false;
  field.mScrollX = 40;
  shot = grab(field);
  // Shifted by 40, x = 5 shows the picture's column 45, still red, and x = 15 shows column 55,
  // already blue.
  EXPECT_EQ(shot.pixel(5, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(15, 50), qRgb(0, 0, 255)) << "the picture starts 40 pixels to the left";
  EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
}

// ------------------------------------------------------- drops and pastes

namespace {

// Supplies a field with a recording holder and three real files to drop: a picture, a PDF and a
// text. The clipboard and the cursor stack belong to the whole application, so TearDown puts them
// back for the next test.
class PictureTransfer : public testing::Test {
protected:
  void SetUp() override {
    field.SetHolder(&holder, &holder);
    ASSERT_TRUE(folder.isValid());
    jpegFile = writeFile(q("photo.jpg"), encoded(twoColours(QSize(12, 8)), "JPEG"));
    // The space, semicolon and quotes in the name have to survive the way through a file URL and
    // back to a path.
    pdfFile = writeFile(q("scan; \"copy\".pdf"), pdf);
    textFile = writeFile(q("notes.txt"), "just text");
  }
  void TearDown() override {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    QGuiApplication::clipboard()->clear();
  }
  // The file is closed when the local QFile goes out of scope, so its bytes are written out before
  // the caller uses the path.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  // Carries file URLs and nothing else, neither picture nor PDF data, so the field has to read the
  // files itself. The caller owns the result.
  static QMimeData* files(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
  }

  // Removes itself and its files when the fixture is destroyed. As the first member it goes last,
  // after the field.
  QTemporaryDir folder;
  QString jpegFile, pdfFile, textFile;
  const QByteArray pdf = pdfPages({q("dropped")});
  QRXPicture field;
  RecordingHolder holder;
};

}  // namespace

TEST_F(PictureTransfer, DropsReplaceTheWholeContent) {
  struct Case {
    const char* name;
    // A function rather than a ready object, so each case builds its own data, which the loop then
    // owns.
    std::function<QMimeData*()> data;
    bool picture;
    bool pdf;
  };
  const std::vector<Case> cases = {
      {"picture",
       [] {
         auto* d = new QMimeData;
         d->setImageData(twoColours(QSize(5, 5)));
         return d;
       },
       true, false},
      {"picture with PDF data",
       [this] {
         auto* d = new QMimeData;
         d->setImageData(twoColours(QSize(5, 5)));
         d->setData(q("application/pdf"), pdf);
         return d;
       },
       true, true},
      {"JPEG file", [this] { return files({jpegFile}); }, true, false},
      {"PDF file", [this] { return files({pdfFile}); }, true, true},
  };
  for (const Case& c : cases) {
    // Leaves something behind for the drop to replace: in the cases without a PDF, ContainsPDF
    // would stay true if the old bytes were kept.
    field.SetPDF(QByteArray("%PDF-left over"));
    holder.justAfterSetValue = 0;
    std::unique_ptr<QMimeData> data(c.data());
    EXPECT_TRUE(field.DragEnter(*data)) << c.name;
    // Takes back the cursor that DragEnter pushed, so none piles up over the cases.
    field.DragExit();
    field.DropObject(*data);
    EXPECT_EQ(field.ContainsPicture(), c.picture) << c.name;
    EXPECT_EQ(field.ContainsPDF(), c.pdf) << c.name;
    if (c.pdf) {
      EXPECT_EQ(field.PDF(), pdf) << c.name;
    }
    // One drop raises one event, even when it brings both a picture and a PDF.
    EXPECT_EQ(holder.justAfterSetValue, 1) << c.name;
  }
  // A JPEG dropped on a PDF leaves a picture alone, stored as a JPEG.
  std::unique_ptr<QMimeData> photo(files({jpegFile}));
  // The last case left the field holding a PDF with its picture, so the document has to go here.
  field.DropObject(*photo);
  EXPECT_FALSE(field.ContainsPDF());
  EXPECT_TRUE(decodedValue(field.GetValue()).startsWith("\xFF\xD8"));
}

TEST_F(PictureTransfer, RefusedDropsChangeNothing) {
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(7, 7)), "PNG").toBase64()));
  holder.justAfterSetValue = 0;
  std::unique_ptr<QMimeData> text(files({textFile}));
  EXPECT_FALSE(field.DragEnter(*text)) << "a text file is no accepted type";
  field.DragExit();
  // DropObject is called although DragEnter refused, so it must check the data for itself.
  field.DropObject(*text);
  EXPECT_EQ(field.mPicture.size(), QSize(7, 7));
  EXPECT_EQ(holder.justAfterSetValue, 1) << "raised even when the item held nothing to take";

  field.mNoDrop = true;
  std::unique_ptr<QMimeData> photo(files({jpegFile}));
  EXPECT_FALSE(field.DragEnter(*photo));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a refused drag pushes no cursor";
  field.DropObject(*photo);
  EXPECT_EQ(field.mPicture.size(), QSize(7, 7));
  // With mNoDrop the drop ends before the event is raised, unlike the text file above, so the
  // count stays at 1.
  EXPECT_EQ(holder.justAfterSetValue, 1);
}

TEST_F(PictureTransfer, DragCursorIsPushedOnceAndOnlyOursIsRestored) {
  std::unique_ptr<QMimeData> photo(files({jpegFile}));
  // Stands for a cursor set elsewhere, which lies under the field's own on the application's
  // stack.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  EXPECT_TRUE(field.DragEnter(*photo));
  // A repeated enter must not push a second cursor, or the exit below would leave one behind.
  EXPECT_TRUE(field.DragEnter(*photo));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
  field.DragExit();
  // The first exit has removed the field's cursor, so this one must do nothing; popping again
  // would take the wait cursor.
  field.DragExit();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST_F(PictureTransfer, CopyAndPaste) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A marker text: if copying from an empty field emptied or replaced the clipboard, the text
  // would be gone.
  clipboard->setText(q("kept"));
  EXPECT_FALSE(field.DoCopy()) << "an empty field copies nothing";
  EXPECT_EQ(clipboard->text(), q("kept"));
  EXPECT_FALSE(field.DoPaste()) << "no picture on the clipboard";

  field.DropObject(*std::unique_ptr<QMimeData>(files({pdfFile})));
  ASSERT_TRUE(field.DoCopy());
  const QMimeData* copied = clipboard->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->hasImage());
  EXPECT_EQ(copied->data(q("application/pdf")), pdf);

  // A fresh field, so that whatever it holds after the paste came from the clipboard.
  QRXPicture other;
  RecordingHolder otherHolder;
  other.SetHolder(&otherHolder, &otherHolder);
  ASSERT_TRUE(other.DoPaste());
  EXPECT_EQ(other.PDF(), pdf);
  EXPECT_TRUE(other.ContainsPicture());
  EXPECT_EQ(otherHolder.justAfterSetValue, 2) << "the picture (offered as TIFF) first, then the picture and PDF";

  auto* picture = new QMimeData;
  picture->setImageData(twoColours(QSize(9, 4)));
  // The clipboard takes ownership of the data, so it is not deleted here. It carries no PDF, and
  // the paste must remove the one pasted before.
  clipboard->setMimeData(picture);
  ASSERT_TRUE(other.DoPaste());
  EXPECT_FALSE(other.ContainsPDF());
  EXPECT_EQ(other.mPicture.size(), QSize(9, 4));

  // The picture is still on the clipboard, so the refusal can only come from the setting.
  other.mNoPaste = true;
  other.SetValue(QString());
  EXPECT_FALSE(other.DoPaste());
  EXPECT_FALSE(other.ContainsPicture());
}

TEST_F(PictureTransfer, DragOutCarriesThePDFAsAFileNamedByTheWindow) {
  QWidget window;
  auto* inside = new QRXPicture(&window);
  struct Case {
    const char* title;
    const char* fileName;
  };
  // A title ending in lower-case .pdf is used as it is, and any other gets the ending added, even
  // Scan.PDF. Slashes become underscores, so a title like ../a/b gives a plain file name instead
  // of a path out of the folder.
  for (const Case& c : std::vector<Case>{{"Scan.pdf", "Scan.pdf"},
                                         {"Scan.PDF", "Scan.PDF.pdf"},
                                         {"Invoice 12", "Invoice 12.pdf"},
                                         {"../a/b", ".._a_b.pdf"}}) {
    window.setWindowTitle(q(c.title));
    inside->DropObject(*std::unique_ptr<QMimeData>(files({pdfFile})));
    std::unique_ptr<QMimeData> data(inside->DragData());
    ASSERT_EQ(data->urls().size(), 1) << c.title;
    const QFileInfo file(data->urls().first().toLocalFile());
    EXPECT_EQ(file.fileName(), q(c.fileName));
    // The file must lie directly in the private folder, whatever the title holds.
    EXPECT_EQ(file.absolutePath(), QFileInfo(platform::privateTempFolder()).absoluteFilePath());
    QFile written(file.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
  }
  // Keeps the path of the latest file, to look for it once the field is gone.
  const QString last = inside->DragData()->urls().first().toLocalFile();

  // A picture without a PDF travels as image data alone, with no file.
  inside->SetValue(QString::fromLatin1(encoded(twoColours(QSize(5, 5)), "PNG").toBase64()));
  std::unique_ptr<QMimeData> picture(inside->DragData());
  EXPECT_TRUE(picture->hasImage());
  EXPECT_FALSE(picture->hasUrls());
  inside->SetValue(QString());
  EXPECT_TRUE(std::unique_ptr<QMimeData>(inside->DragData())->formats().isEmpty());
  // Deleting a child takes it off its parent's list, so the window does not delete it again.
  delete inside;
  EXPECT_FALSE(QFile::exists(last)) << "the field's files go with it";
}

// ------------------------------------------------------------------ menus

TEST(PictureMenus, ContextualItemsFollowTheNoPasteSetting) {
  QRXPicture field;
  // Joins each item's name and text. The separator has no name and the text -, hence the entry =-
  // in the lists below.
  const auto names = [&] {
    QStringList list;
    for (const platform::MenuItem& item : field.ConstructContextualMenu()) list << item.name + u'=' + item.text;
    return list;
  };
  EXPECT_EQ(names(), QStringList({q("EditClear=Clear"), q("EditCopy=Copy"), q("EditPaste=Paste"), q("=-"),
                                  q("OpenInsideApplication=Open inside Application"),
                                  q("OpenWithSystemApplication=Open with System Application")}));
  // Clear and Paste would both change the content, so both disappear; Copy and the two ways of
  // opening stay.
  field.mNoPaste = true;
  EXPECT_EQ(names(), QStringList({q("EditCopy=Copy"), q("=-"), q("OpenInsideApplication=Open inside Application"),
                                  q("OpenWithSystemApplication=Open with System Application")}));
}

TEST(PictureMenus, ChosenItemsActAndAnswer) {
  QRXPicture field;
  field.resize(100, 100);
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(5, 5)), "PNG").toBase64()));
  RecordedViewer viewer;
  auto& menus = *qrxtest::doubles().popupMenus;

  // Queues the answer before sending the event, because the menu is shown and answered within
  // sendEvent.
  const auto choose = [&](const char* name) {
    menus.choices.push_back(q(name));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &event);
  };
  choose("OpenInsideApplication");
  EXPECT_EQ(viewer.calls.size(), 1u);
  choose("EditCopy");
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
  // One menu for each of the two choices made through the event.
  EXPECT_EQ(menus.shown.size(), 2u);

  platform::MenuItem clear;
  clear.name = q("EditClear");
  // Called directly with an item that carries just a name, so the name alone decides the action.
  EXPECT_TRUE(field.ContextualMenuAction(clear));
  EXPECT_FALSE(field.ContainsPicture());
  platform::MenuItem inside;
  inside.name = q("OpenInsideApplication");
  EXPECT_FALSE(field.ContextualMenuAction(inside));
  EXPECT_EQ(viewer.calls.size(), 1u) << "an empty field opens nothing";
  QGuiApplication::clipboard()->clear();
}

TEST(PictureMenus, EditItemsEnabling) {
  MenuBar bar;
  auto edit = MenuItem::create(q("EditMenu"), q("Edit"));
  for (const char* name : {"EditClear", "EditCopy", "EditPaste"}) edit->append(MenuItem::create(q(name), q(name)));
  bar.append(edit);
  // One digit per item in the order Clear, Copy, Paste, 1 for enabled.
  const auto states = [&] {
    QString s;
    for (const char* name : {"EditClear", "EditCopy", "EditPaste"}) s += bar.child(q(name))->isEnabled() ? u'1' : u'0';
    return s;
  };
  // Sets a known start, since EnableMenuItems leaves alone the items it has no reason to enable.
  const auto reset = [&](bool on) {
    for (const char* name : {"EditClear", "EditCopy", "EditPaste"}) bar.child(q(name))->setEnabled(on);
  };
  // Paste depends on the clipboard, which other tests share, so it must start empty.
  QGuiApplication::clipboard()->clear();
  QRXPicture field;
  reset(false);
  field.EnableMenuItems(bar);
  EXPECT_EQ(states(), q("000"));

  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(5, 5)), "PNG").toBase64()));
  field.EnableMenuItems(bar);
  EXPECT_EQ(states(), q("110"));
  QGuiApplication::clipboard()->setImage(twoColours(QSize(2, 2)));
  reset(false);
  field.EnableMenuItems(bar);
  EXPECT_EQ(states(), q("111"));

  field.mNoPaste = true;
  reset(false);
  field.EnableMenuItems(bar);
  EXPECT_EQ(states(), q("010"));
  // Starting from all enabled, an empty field leaves all three on, Copy included: the method does
  // not switch them off here.
  reset(true);
  field.SetValue(QString());
  field.EnableMenuItems(bar);
  EXPECT_EQ(states(), q("111")) << "Clear and Paste are left as they were";
  QGuiApplication::clipboard()->clear();
}

TEST(PictureMenus, OpenWithSystemApplicationWritesTheRecordsFile) {
  recordstest::resetModule();
  auto& desktop = *qrxtest::doubles().desktop;
  const QByteArray pdf = pdfPages({q("system")});
  {
    // The inner block ends the window's life, and the field's with it, so that the removal of the
    // file can be checked afterwards.
    QWidget plain;
    auto* field = new QRXPicture(&plain);
    field->mTableName = q("__users");
    field->mFieldName = q("user_signature");
    field->OpenWithSystemApplication();
    EXPECT_TRUE(desktop.openedFiles.isEmpty()) << "an empty field has nothing to open";

    field->SetValue(QString::fromLatin1(encoded(twoColours(QSize(10, 10)), "PNG").toBase64()));
    field->OpenWithSystemApplication();
    ASSERT_EQ(desktop.openedFiles.size(), 1);
    // The name is the table in brackets, the field, then the row ID, which is -1 in a window that
    // is no record page. The PNG that was loaded is written as a JPEG.
    EXPECT_EQ(QFileInfo(desktop.openedFiles.last()).fileName(), q("[__users]user_signature-1.jpg"));
    EXPECT_EQ(QImage(desktop.openedFiles.last()).size(), QSize(10, 10));

    field->SetValue(QString::fromLatin1(pdf.toBase64()));
    field->OpenWithSystemApplication();
    ASSERT_EQ(desktop.openedFiles.size(), 2);
    EXPECT_EQ(QFileInfo(desktop.openedFiles.last()).fileName(), q("[__users]user_signature-1.pdf"));
    QFile written(desktop.openedFiles.last());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
    EXPECT_FALSE(QFile::exists(desktop.openedFiles.first())) << "only the last file is kept";
  }
  EXPECT_FALSE(QFile::exists(desktop.openedFiles.last())) << "closing the field removes its file";

  QRXPicture* field = nullptr;
  windowstest::TestPage page(QRXDatabasePtr(), [&](windowstest::TestPage& p) {
    field = new QRXPicture(p.area);
    field->mTableName = q("a/b");
    field->mFieldName = q("scan");
  });
  page.mRowID = 12;
  // The name as built still has the slash, and the ending .jpg because the field holds no PDF yet.
  // When the file is written, the slash becomes an underscore and the ending follows the content.
  EXPECT_EQ(field->SystemApplicationFileName(), q("[a/b]scan12.jpg"));
  field->SetValue(QString::fromLatin1(pdf.toBase64()));
  field->OpenWithSystemApplication();
  EXPECT_EQ(QFileInfo(desktop.openedFiles.last()).fileName(), q("[a_b]scan12.pdf"));
}

// ----------------------------------------------------------------- viewer

TEST(PictureViewer, OpenInWindowHandsTheContentAndTitle) {
  RecordedViewer viewer;
  QRXPicture field;
  RecordingHolder holder;
  field.SetHolder(&holder, &holder);
  // An empty field must not call the opener at all.
  field.OpenInWindow();
  EXPECT_TRUE(viewer.calls.empty());

  const QByteArray pdf = pdfPages({q("seen")});
  field.SetValue(QString::fromLatin1(pdf.toBase64()));
  holder.title = q("Signature of O'Neil");
  field.OpenInWindow();
  // Replaces the content after the first opening; the recorded call keeps the PDF it was given.
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(6, 3)), "PNG").toBase64()));
  holder.title.clear();
  field.OpenInWindow();
  ASSERT_EQ(viewer.calls.size(), 2u);
  EXPECT_EQ(viewer.calls[0].pdf, pdf);
  // The field does hold a picture of the first page, but with a PDF only the document is handed
  // over.
  EXPECT_TRUE(viewer.calls[0].picture.isNull());
  EXPECT_EQ(viewer.calls[0].title, q("Signature of O'Neil"));
  EXPECT_TRUE(viewer.calls[1].pdf.isEmpty());
  EXPECT_EQ(viewer.calls[1].picture.size(), QSize(6, 3));
  EXPECT_EQ(viewer.calls[1].title, QString());
}

TEST(PictureViewer, DefaultOpenerShowsANewViewerForEachKind) {
  // Counts visible windows only, since a closed viewer stays in the list until its deferred
  // deletion has run.
  const auto viewers = [] {
    QList<QRXWindowPDFViewer*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<QRXWindowPDFViewer*>(w); v && v->isVisible()) found << v;
    return found;
  };
  // A viewer left open by another test would spoil the counts below.
  ASSERT_TRUE(viewers().isEmpty());
  QRXPicture field;
  field.SetValue(QString::fromLatin1(pdfPages({q("a"), q("b")}).toBase64()));
  field.OpenInWindow();
  field.SetValue(QString::fromLatin1(encoded(twoColours(QSize(6, 3)), "PNG").toBase64()));
  // The second opening adds a window and leaves the first one, with its PDF, as it was.
  field.OpenInWindow();
  const QList<QRXWindowPDFViewer*> open = viewers();
  ASSERT_EQ(open.size(), 2);
  QStringList titles;
  for (QRXWindowPDFViewer* v : open)
    titles << v->windowTitle() + u':' + QString::number(v->PDFPagePanel()->currentIndex());
  // topLevelWidgets gives no fixed order, so the titles are sorted before the comparison. The
  // number after the colon is the page of the viewer's panel: 0 for a PDF, 1 for a picture.
  titles.sort();
  EXPECT_EQ(titles, QStringList({q("View PDF:0"), q("View Picture:1")}));
  // Taken before closing: a QPointer turns null when its object is destroyed, while the plain
  // pointers in the list would dangle.
  QList<QPointer<QRXWindowPDFViewer>> guarded(open.begin(), open.end());
  for (QRXWindowPDFViewer* v : open) v->close();
  // Closing only schedules the deletion, and with no event loop running here the deferred deletes
  // have to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const auto& v : guarded) EXPECT_TRUE(v.isNull()) << "a closed viewer deletes itself";
}
