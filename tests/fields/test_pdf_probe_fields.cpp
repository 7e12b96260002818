// The document that crashes the PDF engine, stored in the picture columns
// of a record (raw in a binary column, Base64 in a text column), on an
// SQLite file and a PostgreSQL database: the page window holding picture
// fields opens and shows no picture, nothing is marked changed and a save
// writes the stored bytes back untouched; the viewer refuses the document;
// a list showing the column paints. The program goes on, and a good
// document in the next record shows its first page, each document through
// the probe once.
#include "fields/PictureFixtures.h"

#include "fields/QRXPicture.h"
#include "fields/pickers/QRXWindowPDFViewer.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXListOwner.h"
#include "util/PdfProbeSupport.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace windowstest;
using probetest::crashingPdf;
using recordstest::Engine;

namespace {

QRXPicture* boundPicture(QWidget* parent, const char* column) {
  auto* field = new QRXPicture(parent);
  field->setObjectName(q("QRXPIC") + q(column));
  field->SetTableName(q("customer"));
  field->SetFieldName(q(column));
  field->resize(160, 120);
  return field;
}

// A customer's page with two picture fields: the photo (a binary column)
// and the company (a text column holding Base64).
class PicturePage : public TestPage {
public:
  PicturePage(const QRXDatabasePtr& database, qint64 rowID)
      : TestPage(database, q("customer"), rowID, [](TestPage& p) {
          at(1, boundPicture(p.area, "Photo"));
          at(2, boundPicture(p.area, "Company"))->move(0, 130);
        }) {}
  QRXPicture* photo() const { return findChild<QRXPicture*>(q("QRXPICPhoto")); }
  QRXPicture* company() const { return findChild<QRXPicture*>(q("QRXPICCompany")); }
};

QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Whether some pixel of the rectangle is the red of the fixture's first page.
bool showsRed(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
    }
  return false;
}

class CrashingPdfInRecords : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kept = probetest::keepRuns();
    store(1, crashingPdf());
    store(2, good);
  }

  void store(qint64 id, const QByteArray& pdf) {
    PreparedStatementPtr update = db->Prepare(q("UPDATE customer SET Photo = ?, Company = ? WHERE CustomerId = ?"));
    ASSERT_TRUE(update);
    update->Bind(0, pdf);
    update->Bind(1, QString::fromLatin1(pdf.toBase64()));
    update->Bind(2, id);
    ASSERT_TRUE(update->SQLExecute()) << db->ErrorMessage().toStdString();
  }
  // The columns as the engine gives them back.
  std::pair<QByteArray, QString> stored(qint64 id) {
    RecordSetPtr rows = scratch.query(q("select Photo, Company from customer where CustomerId = %1").arg(id));
    if (!rows || rows->IsEOF()) return {};
    return {rows->IdxField(1).NativeValue(), rows->IdxField(2).StringValue()};
  }
  std::unique_ptr<PicturePage> page(qint64 id) {
    std::unique_ptr<PicturePage> p(QRXPageWindow::make<PicturePage>(db, id));
    p->BeforeEditing();
    p->show();
    return p;
  }

  const QByteArray good = picturetest::pdfPages({q("one"), q("two")});
  std::shared_ptr<probetest::KeptRuns> kept;
};

}  // namespace

TEST_P(CrashingPdfInRecords, ThePageOpensWithoutAPictureAndWritesTheBytesBackUntouched) {
  const std::pair<QByteArray, QString> before = stored(1);
  ASSERT_EQ(before.first, crashingPdf());
  std::unique_ptr<PicturePage> p = page(1);
  QRXPicture empty;
  empty.resize(160, 120);
  for (QRXPicture* field : {p->photo(), p->company()}) {
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->ContainsPicture()) << field->objectName().toStdString();
    EXPECT_EQ(field->PDF(), crashingPdf()) << "the document is still the field's content";
    EXPECT_EQ(grabbed(*field), grabbed(empty)) << "the field's empty look";
  }
  EXPECT_FALSE(p->ContentsChanged());
  EXPECT_EQ(kept->runs.size(), 1u) << "the same bytes in both columns: one probe run";

  DatabaseRecord record;
  p->photo()->SaveToDatabaseRecord(record);
  p->company()->SaveToDatabaseRecord(record);
  db->UpdateRecord(q("customer"), record, 1);
  ASSERT_FALSE(db->Error()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(stored(1), before);

  // The program goes on: the next record's document shows its first page.
  std::unique_ptr<PicturePage> next = page(2);
  EXPECT_TRUE(next->photo()->ContainsPicture());
  EXPECT_EQ(next->photo()->mPicture.size(), QSize(400, 200));
  EXPECT_EQ(next->company()->mPicture, next->photo()->mPicture);
  EXPECT_EQ(kept->runs.size(), 2u);
}

TEST_P(CrashingPdfInRecords, TheViewerRefusesTheDocument) {
  QRXWindowPDFViewer viewer;
  viewer.setWindowTitle(q("before"));
  EXPECT_FALSE(viewer.SetPDF(crashingPdf(), q("after")));
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_EQ(viewer.windowTitle(), q("before"));
  EXPECT_TRUE(viewer.tempFile.isEmpty()) << "refused bytes are not even written";

  // Opened from the page's field, the new viewer goes at once.
  std::unique_ptr<PicturePage> p = page(1);
  p->photo()->OpenInWindow();
  QCoreApplication::processEvents();
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QRXWindowPDFViewer*>(window) && window->isVisible());
  EXPECT_EQ(kept->runs.size(), 1u);
}

TEST_P(CrashingPdfInRecords, AListShowingTheColumnPaints) {
  CCQRXListOwner owner;  // outlives the window and its list
  QWidget window;
  auto* list = new CCQRXList(&window);
  list->setListOwner(&owner);
  window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  list->mTableName = q("customer");
  list->mColumnFields = q("customer.CustomerId,customer.Company");
  list->mColumnsCount = 2;
  list->mColumnWidths = q("40,420");
  list->mColumnFormat = q(",PICT");
  list->mSortClause = q("customer.CustomerId asc");
  list->Event_Open();
  window.show();
  list->RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CommonListBox& grid = *list->inListbox();
  ASSERT_GE(grid.RowCount(), 2);

  const QImage shown = grid.viewport()->grab().toImage();
  ASSERT_FALSE(shown.isNull());
  const QRect crashing = grid.visualRect(grid.gridModel().index(0, 1));
  const QRect fine = grid.visualRect(grid.gridModel().index(1, 1));
  EXPECT_FALSE(showsRed(shown, crashing)) << "no picture for the crashing document";
  EXPECT_TRUE(showsRed(shown, fine)) << "the good document's first page";
  EXPECT_EQ(kept->runs.size(), 2u);

  // Painted again, the verdicts kept answer: no new run.
  grid.viewport()->grab();
  list->RedrawListbox(false, false);
  grid.viewport()->grab();
  EXPECT_EQ(kept->runs.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, CrashingPdfInRecords, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
