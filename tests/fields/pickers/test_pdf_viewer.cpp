// The PDF and picture viewer window: its decisions (zoom ladder, drawn
// size, scroll maxima and moves, pages and copies of a print), its layout
// through resizes, the titles and pages SetPDF and SetPicture show, the life
// of the PDF's private copy, printing a PDF and a zoomed picture into PDF
// files through the scripted printer dialog (a copy the PDF probe refuses
// prints nothing), and its page setup.
#include "fields/PictureFixtures.h"

#include "fields/pickers/QRXWindowPDFViewer.h"
#include "fields/pickers/QRXWindowPDFViewerGeometry.h"
#include "platform/PrivateTemp.h"
#include "support/Doubles.h"
#include "util/PdfProbeSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <climits>
#include <gtest/gtest.h>

using namespace PDFViewerGeometry;
using namespace picturetest;

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

// Resizes the window so that its content area (the page panel) gets the size.
void resizeContent(QRXWindowPDFViewer& viewer, QSize size) {
  // The chrome is whatever the window has around the panel. Adding it to the wanted size gives the
  // window size that leaves the panel exactly that size.
  const QSize chrome = viewer.size() - viewer.PDFPagePanel()->size();
  viewer.resize(size + chrome);
  // The pending layout request is delivered at once, so that the caller reads settled geometry and
  // not that of the previous size.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
}

QRect geometryOf(const QWidget* w) { return QRect(w->pos(), w->size()); }

// A rendered page is transparent where nothing was drawn: paper is white.
QImage onWhite(const QImage& rendered) {
  QImage page(rendered.size(), QImage::Format_RGB32);
  page.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so painting is finished before the
  // image is returned.
  QPainter(&page).drawImage(0, 0, rendered);
  return page;
}

// Which page of the document each printed page shows, told by the colour
// of its corner (the nearest of the fixture's page colours; compression
// may move a channel a little).
QList<int> printedPages(const QString& pdfFile) {
  QPdfDocument document;
  // No page has index -1, so an unreadable file fails the caller's comparison instead of passing
  // for an empty document.
  if (document.load(pdfFile) != QPdfDocument::Error::None) return {-1};
  QList<int> pages;
  for (int page = 0; page < document.pageCount(); ++page) {
    // Rendered at its size in points, the page has one pixel per point, so (10, 10) lies 10 points
    // in from the top left corner.
    const QRgb corner = onWhite(document.render(page, document.pagePointSize(page).toSize())).pixel(10, 10);
    int nearest = -1, best = INT_MAX;
    // Only six colours are compared, so the answer lies between 0 and 5 and the printed documents
    // must not have more pages than that. The distance is the sum of the three channel
    // differences, and a tie keeps the lower index.
    for (int i = 0; i < 6; ++i) {
      const QColor c = pageColour(i);
      const int distance = qAbs(qRed(corner) - c.red()) + qAbs(qGreen(corner) - c.green()) +
                           qAbs(qBlue(corner) - c.blue());
      if (distance < best) best = distance, nearest = i;
    }
    pages << nearest;
  }
  return pages;
}

class ViewerPrinting : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The name has a space, a semicolon and quotes, so a printed file also shows that such a path
    // gets through unharmed.
    output = folder.filePath(q("printed; \"out\".pdf"));
  }
  // The printer dialog confirms with a PDF file as the printer, the range
  // (none: every page) and the copies.
  void scriptPrinter(int from, int to, int copies) {
    auto& printing = *qrxtest::doubles().printing;
    // Each printer dialog needs an answer of its own, so this is called again before each print.
    // The configure function stays in place until another one replaces it.
    printing.printAnswers.push_back(true);
    printing.configure = [this, from, to, copies](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(output);
      // Without margins the fixture's coloured corner stays at the corner of the printed page, and
      // a picture starts at the page's origin.
      printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
      printer.setCopyCount(copies);
      // Page numbers count from 1 here, as in the dialog, which leaves 0 free to mean no range.
      if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
      } else {
        printer.setPrintRange(QPrinter::AllPages);
      }
    };
  }
  QTemporaryDir folder;
  QString output;
};

}  // namespace

// -------------------------------------------------------------- decisions

TEST(ViewerDecisions, ZoomLadder) {
  // A factor of 2 or more enlarges that many times, and a negative one divides: -4 draws a quarter
  // of the size. Each step doubles or halves. The ladder goes straight from 1 to -2 and back,
  // without 0 or -1, and stays put at 16 and -16.
  struct Case {
    qint64 from;
    bool in;
    qint64 to;
  };
  for (const Case& c : std::vector<Case>{{16, true, 16},
                                         {-16, false, -16},
                                         {1, false, -2},
                                         {-2, true, 1},
                                         {1, true, 2},
                                         {8, true, 16},
                                         {-8, false, -16},
                                         {-4, true, -2}}) {
    EXPECT_EQ(nextZoom(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
  }
}

// Division drops the fraction: 50 / 4 = 12.5 gives 12 and 100 / 16 = 6.25 gives 6. One scroll unit
// is 8 pixels, so positions 5 and 3 draw the picture from -40 and -24. The last case works out as
// (100 - 652 + 15) / 8 = -537 / 8 = -67 and (50 - 842 + 15) / 8 = -777 / 8 = -97.
TEST(ViewerDecisions, DrawnSizeOriginAndMaxima) {
  EXPECT_EQ(drawnSize(QSize(100, 50), -4), QSize(25, 12));
  EXPECT_EQ(drawnSize(QSize(100, 50), -16), QSize(6, 3));
  EXPECT_EQ(drawnSize(QSize(100, 50), 1), QSize(100, 50));
  EXPECT_EQ(drawnSize(QSize(100, 50), 16), QSize(1600, 800));
  EXPECT_EQ(drawnOrigin(5, 3), QPoint(-40, -24));
  // 2000 - 652 + 15 = 1363 / 8 = 170; 1000 - 842 + 15 = 173 / 8 = 21.
  EXPECT_EQ(scrollMaxima(QSize(2000, 1000), QSize(652, 842), 15, 15), QSize(170, 21));
  // A picture that fits: 0 or less, truncated toward zero.
  EXPECT_EQ(scrollMaxima(QSize(100, 50), QSize(652, 842), 15, 15), QSize(-67, -97));
}

TEST(ViewerDecisions, ScrollMoves) {
  struct Case {
    // The expected values are the maximum to set, the value to set and the pixels to move the
    // drawing by. The move is (applied - value) * 8: from 3 to 5 gives -16, so the picture goes up
    // or left as the bar advances. A negative maximum becomes 0 and pulls the value to 0 with it,
    // as -67 and -4 do. With 2 applied, that return to 0 moves the picture back by 16.
    int maximum, value;
    qint64 applied;
    ScrollChange expected;
  };
  for (const Case& c : std::vector<Case>{{100, 5, 3, {100, 5, -16}},
                                         {100, 3, 5, {100, 3, 16}},
                                         {-67, -4, 0, {0, 0, 0}},
                                         {-1, 0, 2, {0, 0, 16}},
                                         {10, 10, 10, {10, 10, 0}}}) {
    EXPECT_EQ(scrollChange(c.maximum, c.value, c.applied), c.expected) << c.value << " from " << c.applied;
  }
}

TEST(ViewerDecisions, PagesCopiesAndRenderSize) {
  using Ranges = QList<QPair<int, int>>;
  // Ranges count pages from 1 and the result counts from 0. No range means the whole document.
  EXPECT_EQ(pagesToPrint(3, Ranges()), QList<int>({0, 1, 2}));
  EXPECT_EQ(pagesToPrint(5, Ranges({{2, 3}})), QList<int>({1, 2}));
  // The end is cut to the page count, so 2 to 9 of three pages gives the second and third. A range
  // wholly past the end gives nothing.
  EXPECT_EQ(pagesToPrint(3, Ranges({{2, 9}})), QList<int>({1, 2}));
  EXPECT_EQ(pagesToPrint(3, Ranges({{4, 9}})), QList<int>());
  EXPECT_EQ(pagesToPrint(6, Ranges({{1, 1}, {5, 6}})), QList<int>({0, 4, 5}));
  EXPECT_EQ(pagesToPrint(0, Ranges()), QList<int>());
  // With true a single pass is made whatever the number of copies. With false there is one pass
  // per copy, and never fewer than one, even for a count of 0.
  EXPECT_EQ(passesToPrint(true, 3), 1);
  EXPECT_EQ(passesToPrint(false, 3), 3);
  EXPECT_EQ(passesToPrint(false, 0), 1);
  // A page of 72 points is one inch, so at 72 dpi it takes 72 pixels. A 1200 dpi printer is held
  // to 300, which gives 300 by 600.
  EXPECT_EQ(renderPixels(QSizeF(72, 144), 72), QSize(72, 144));
  EXPECT_EQ(renderPixels(QSizeF(72, 144), 1200), QSize(300, 600)) << "at most 300 dpi";
  // 7200 points are 100 inches, or 30000 pixels at 300 dpi. Both sides are divided by 5 to bring
  // the longer one to 6000, which keeps the page's proportions.
  EXPECT_EQ(renderPixels(QSizeF(7200, 3600), 300), QSize(6000, 3000)) << "at most 6000 pixels a side";
  EXPECT_EQ(renderPixels(QSizeF(), 300), QSize());
}

// ----------------------------------------------------------------- layout

TEST(ViewerLayout, ControlsFollowTheirEdges) {
  QRXWindowPDFViewer viewer;
  EXPECT_EQ(viewer.PDFPagePanel()->currentIndex(), 0);
  EXPECT_EQ(viewer.PDFPagePanel()->size(), QSize(652, 842));
  EXPECT_EQ(viewer.minimumSize(), QSize(64, 64));
  // The design size is 652 by 842 and the bars are 15 thick, which leaves the canvas 637 by 827.
  // The vertical bar and the buttons begin 16 from the far edge, so they overlap the canvas by one
  // pixel. The horizontal bar starts at 30, after the two buttons, and is 652 - 30 - 15 = 607
  // wide.
  EXPECT_EQ(geometryOf(viewer.CanvasPicture()), QRect(0, 0, 637, 827));
  EXPECT_EQ(geometryOf(viewer.VScrollBar()), QRect(636, 0, 15, 842));
  EXPECT_EQ(geometryOf(viewer.HScrollBar()), QRect(30, 827, 607, 15));
  EXPECT_EQ(geometryOf(viewer.ZoomPlusButton()), QRect(0, 826, 15, 15));
  EXPECT_EQ(geometryOf(viewer.ZoomMinusButton()), QRect(15, 826, 15, 15));
  EXPECT_EQ(viewer.ZoomPlusButton()->text(), q("+"));
  EXPECT_EQ(viewer.ZoomMinusButton()->text(), q("-"));
  EXPECT_TRUE(viewer.ZoomPlusButton()->icon().isNull());
  for (QScrollBar* bar : {viewer.VScrollBar(), viewer.HScrollBar()}) {
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->pageStep(), 20);
    // Without tracking a dragged bar reports its new value only on release, so the picture does
    // not follow the drag.
    EXPECT_FALSE(bar->hasTracking());
  }
  EXPECT_EQ(viewer.CanvasPicture()->focusPolicy(), Qt::NoFocus);

  // Brings the picture page to the front, so the resizes below act on the page that holds these
  // controls.
  viewer.SetPicture(twoColours(QSize(10, 10)), QString());
  // The sizes go down to the smallest window and back to the design size. The last row must equal
  // the opening geometry, so any error that adds up over resizes would show there.
  struct Case {
    QSize content;
    QRect canvas, vbar, hbar, plus, minus;
  };
  for (const Case& c : std::vector<Case>{
           {{400, 300}, {0, 0, 385, 285}, {384, 0, 15, 300}, {30, 285, 355, 15}, {0, 284, 15, 15}, {15, 284, 15, 15}},
           {{64, 64}, {0, 0, 49, 49}, {48, 0, 15, 64}, {30, 49, 19, 15}, {0, 48, 15, 15}, {15, 48, 15, 15}},
           {{652, 842}, {0, 0, 637, 827}, {636, 0, 15, 842}, {30, 827, 607, 15}, {0, 826, 15, 15}, {15, 826, 15, 15}},
       }) {
    resizeContent(viewer, c.content);
    // Stops the test if the panel did not get its size, since every rectangle below is worked out
    // from it.
    ASSERT_EQ(viewer.PDFPagePanel()->size(), c.content);
    EXPECT_EQ(geometryOf(viewer.CanvasPicture()), c.canvas) << c.content.width();
    EXPECT_EQ(geometryOf(viewer.VScrollBar()), c.vbar) << c.content.width();
    EXPECT_EQ(geometryOf(viewer.HScrollBar()), c.hbar) << c.content.width();
    EXPECT_EQ(geometryOf(viewer.ZoomPlusButton()), c.plus) << c.content.width();
    EXPECT_EQ(geometryOf(viewer.ZoomMinusButton()), c.minus) << c.content.width();
  }
  resizeContent(viewer, QSize(400, 300));
  ASSERT_TRUE(viewer.SetPDF(pdfPages({q("page")}), QString()));
  // The PDF view has no bars of the window's own beside it, so it takes the full 400 by 300, not
  // the 385 by 285 of the canvas.
  EXPECT_EQ(viewer.PDFViewer()->size(), QSize(400, 300)) << "the PDF page fills the panel too";
  viewer.close();
}

// -------------------------------------------------------------- documents

TEST(ViewerDocuments, TitlesAndPages) {
  QRXWindowPDFViewer viewer;
  // A null picture is refused before anything changes: the window stays hidden and the title is
  // not taken.
  viewer.SetPicture(QImage(), q("ignored"));
  EXPECT_FALSE(viewer.isVisible()) << "no picture: nothing changes";
  EXPECT_EQ(viewer.PDFPagePanel()->currentIndex(), 0);

  viewer.SetPicture(twoColours(QSize(10, 10)), QString());
  EXPECT_EQ(viewer.windowTitle(), q("View Picture"));
  EXPECT_EQ(viewer.PDFPagePanel()->currentIndex(), 1);
  EXPECT_TRUE(viewer.isVisible());
  // A picture is held in memory only, so no private copy is written for it.
  EXPECT_TRUE(viewer.tempFile.isEmpty());

  ASSERT_TRUE(viewer.SetPDF(pdfPages({q("one")}), QString()));
  EXPECT_EQ(viewer.windowTitle(), q("View PDF"));
  EXPECT_EQ(viewer.PDFPagePanel()->currentIndex(), 0);
  // Showing a PDF lets go of the picture, so the window holds one kind of document at a time.
  EXPECT_TRUE(viewer.mPicture.isNull());
  ASSERT_TRUE(viewer.SetPDF(pdfPages({q("two")}), q("Invoice; \"March\"")));
  EXPECT_EQ(viewer.windowTitle(), q("Invoice; \"March\""));
  viewer.SetPicture(twoColours(QSize(10, 10)), q("Signature"));
  EXPECT_EQ(viewer.windowTitle(), q("Signature"));
  viewer.close();
}

TEST(ViewerDocuments, ThePDFCopyLivesInThePrivateFolderUntilClose) {
  const QByteArray pdf = pdfPages({q("kept")});
  QStringList copies;
  {
    QRXWindowPDFViewer viewer;
    ASSERT_TRUE(viewer.SetPDF(pdf, QString()));
    const QFileInfo file(viewer.tempFile);
    // Compares absolute paths, so the copy must lie directly in the private folder and not in a
    // folder below it.
    EXPECT_EQ(file.absolutePath(), QFileInfo(platform::privateTempFolder()).absoluteFilePath());
    EXPECT_FALSE(file.fileName().contains(u'/'));
    QFile copy(viewer.tempFile);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), pdf);
    copies << viewer.tempFile;

    // The same bytes again still make a new file, and the file of the previous call is deleted.
    ASSERT_TRUE(viewer.SetPDF(pdf, QString()));
    EXPECT_NE(viewer.tempFile, copies.first()) << "each copy gets a name of its own";
    EXPECT_FALSE(QFile::exists(copies.first())) << "the earlier copy is gone";
    copies << viewer.tempFile;

    // Closing deletes the copy and empties tempFile, which is how a later call knows that there is
    // nothing left to remove.
    EXPECT_TRUE(viewer._FichierClose_Action());
    EXPECT_FALSE(QFile::exists(copies.last()));
    EXPECT_TRUE(viewer.tempFile.isEmpty());
    viewer.DoClose();  // the close event's second call finds nothing to do
    EXPECT_FALSE(viewer.isVisible());

    // A closed window can show a PDF again. This time it is not closed, so the end of the block
    // tests that the destructor removes the copy.
    ASSERT_TRUE(viewer.SetPDF(pdf, QString()));
    copies << viewer.tempFile;
  }
  EXPECT_FALSE(QFile::exists(copies.last())) << "a destroyed window leaves no copy";
}

TEST(ViewerDocuments, DamagedPDFsAreNotShown) {
  // The two page tree nodes name each other as their child, so a reader that follows them never
  // arrives at a page.
  const QByteArray cycle =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 "
      ">>\nendobj\n3 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\nxref\n0 4\n0000000000 65535 f \n"
      "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n171\n%%EOF\n";
  // The first 300 bytes only, so the end of the document is missing.
  const QByteArray cut = pdfPages({q("cut")}).left(300);
  for (const QByteArray& bytes : {cycle, cut, probetest::crashingPdf()}) {
    QRXWindowPDFViewer viewer;
    // Set beforehand, so that a refused PDF can be seen to leave the old title and not to put
    // "after" in its place.
    viewer.setWindowTitle(q("before"));
    EXPECT_FALSE(viewer.SetPDF(bytes, q("after")));
    EXPECT_EQ(viewer.windowTitle(), q("before"));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.tempFile.isEmpty()) << "no copy is left behind";
  }
}

// ------------------------------------------------------ picture page events

TEST(ViewerCanvas, ZoomWheelAndScroll) {
  QRXWindowPDFViewer viewer;
  viewer.SetPicture(twoColours(QSize(2000, 2000)), QString());
  // The maxima below are those of the window at its design size, which a
  // screen lower than the design does not give it at its opening.
  viewer.resize(QRXWindowPDFViewer::kDesignWidth, QRXWindowPDFViewer::kDesignHeight);
  // The factor goes from 1 to 2, and then two steps down pass through 1 to -2.
  viewer.ZoomPlusButton()->click();
  EXPECT_EQ(viewer.zoomFactor, 2);
  viewer.ZoomMinusButton()->click();
  viewer.ZoomMinusButton()->click();
  EXPECT_EQ(viewer.zoomFactor, -2);

  QScrollBar* v = viewer.VScrollBar();
  v->setValue(3);
  EXPECT_EQ(viewer.YScroll, 3);
  // The arguments are moves across and down in scroll units: 3 + 2 = 5 on the vertical bar and 0 +
  // 1 = 1 on the horizontal one. The bars and XScroll and YScroll must agree afterwards.
  EXPECT_FALSE(viewer.CanvasPicture_MouseWheel(1, 2));
  EXPECT_EQ(v->value(), 5);
  EXPECT_EQ(viewer.YScroll, 5);
  EXPECT_EQ(viewer.XScroll, 1);

  // Two notches toward the user move the bar two units down.
  QWheelEvent wheel(QPointF(10, 10), viewer.CanvasPicture()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewer.CanvasPicture(), &wheel);
  EXPECT_EQ(v->value(), 7);

  // A paint sets the maxima from the drawn size (1000 at -2) and the window.
  viewer.CanvasPicture()->grab();
  // The maxima are read only after the waiting events have run, so a change posted by the paint
  // counts too.
  QCoreApplication::processEvents();
  // 173 / 8 = 21 here and 363 / 8 = 45 across. The 15 added is the thickness of the bar that
  // covers the edge of the canvas.
  EXPECT_EQ(v->maximum(), (1000 - 842 + 15) / 8);
  EXPECT_EQ(viewer.HScrollBar()->maximum(), (1000 - 652 + 15) / 8);
  // Set directly, so the next paint has to notice the new size. 2000 / 16 = 125 pixels fit in the
  // window, which gives negative maxima that become 0 and take the position back to 0 from 7.
  viewer.zoomFactor = -16;
  viewer.CanvasPicture()->grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(v->maximum(), 0) << "a picture that fits has nothing to scroll";
  EXPECT_EQ(v->value(), 0);
  EXPECT_EQ(viewer.YScroll, 0);
  viewer.close();
}

// --------------------------------------------------------------- printing

TEST_F(ViewerPrinting, APDFPrintsTheDialogsRangeAndCopies) {
  QRXWindowPDFViewer viewer;
  ASSERT_TRUE(viewer.SetPDF(pdfPages({q("Alpha"), q("Bravo"), q("Charlie")}), QString()));
  // Pages 2 to 3, twice. The result below counts from 0 and has the copies one after the other, 1,
  // 2, 1, 2, not each page twice in a row.
  scriptPrinter(2, 3, 2);
  EXPECT_TRUE(viewer._FichierImprimer_Action());
  EXPECT_EQ(printedPages(output), QList<int>({1, 2, 1, 2}));
  EXPECT_EQ(viewer.mPrinterGraphics, nullptr);

  // The old output is removed before each new print, so the checks cannot be met by a file left
  // from the one before.
  QFile::remove(output);
  scriptPrinter(0, 0, 1);
  EXPECT_TRUE(viewer._FichierImprimer_Action());
  EXPECT_EQ(printedPages(output), QList<int>({0, 1, 2}));

  QFile::remove(output);
  // Only the answer changes; the printer settings of the last script are still in place. The
  // action returns true for a cancelled dialog as well, so the absent file is what shows that
  // nothing was printed.
  qrxtest::doubles().printing->printAnswers.push_back(false);
  EXPECT_TRUE(viewer._FichierImprimer_Action());
  EXPECT_FALSE(QFile::exists(output)) << "a cancelled dialog prints nothing";

  QFile::remove(viewer.tempFile);
  // The count is taken before the call to show that the missing copy is noticed before the dialog
  // comes up, since no answer was queued for one.
  const int dialogs = qrxtest::doubles().printing->printDialogs;
  EXPECT_TRUE(viewer._FichierImprimer_Action());
  EXPECT_EQ(qrxtest::doubles().printing->printDialogs, dialogs) << "a copy gone from disk prints nothing";
  viewer.close();
}

TEST_F(ViewerPrinting, ACopyThePDFProbeRefusesPrintsNothing) {
  QRXWindowPDFViewer viewer;
  // The window must first accept a sound PDF, since SetPDF would refuse the crashing one and leave
  // no copy to replace.
  ASSERT_TRUE(viewer.SetPDF(pdfPages({q("Alpha")}), QString()));
  // The private copy is replaced by the document that crashes the engine
  // (a new file: the shown document keeps reading the one it opened).
  const QString copy = viewer.tempFile;
  ASSERT_TRUE(QFile::remove(copy));
  QFile replaced(copy);
  ASSERT_TRUE(replaced.open(QIODevice::WriteOnly));
  // Checks that the whole document was written, as a shortened one might be refused for another
  // reason.
  ASSERT_EQ(replaced.write(probetest::crashingPdf()), 301);
  replaced.close();
  // The dialog is set to confirm, so a cancelled print cannot be the reason that no file appears.
  scriptPrinter(0, 0, 1);
  EXPECT_TRUE(viewer._FichierImprimer_Action());
  EXPECT_FALSE(QFile::exists(output)) << "the copy is asked about before it is loaded to print";
  EXPECT_EQ(viewer.mPrinterGraphics, nullptr);
  viewer.close();
}

TEST_F(ViewerPrinting, AZoomedScrolledPicturePrintsAsShown) {
  QRXWindowPDFViewer viewer;
  viewer.SetPicture(twoColours(QSize(200, 100)), QString());
  viewer.ZoomAction(true);           // 400 x 200 drawn
  viewer.HScrollBar()->setValue(5);  // from x = -40
  scriptPrinter(0, 0, 1);
  EXPECT_TRUE(viewer._FichierImprimer_Action());

  QPdfDocument document;
  ASSERT_EQ(document.load(output), QPdfDocument::Error::None);
  ASSERT_EQ(document.pageCount(), 1);
  // At 72 dpi a pixel of the page is a point, and a point a canvas pixel.
  const QImage page = onWhite(document.render(0, document.pagePointSize(0).toSize()));
  // Allows each channel to be off by less than 40, since the picture may be compressed in the PDF.
  // Red, blue and white are much further apart than that.
  const auto near = [](QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
  };
  // Page x turns into picture x by adding the 40 scrolled pixels and dividing by the zoom of 2.
  // The picture is 200 wide, so its colours change at 100: 25 falls in the red half and 170 in the
  // blue.
  EXPECT_TRUE(near(page.pixel(10, 100), Qt::red)) << "(10 + 40) / 2 = 25: the red half";
  EXPECT_TRUE(near(page.pixel(300, 100), Qt::blue)) << "(300 + 40) / 2 = 170: the blue half";
  EXPECT_TRUE(near(page.pixel(10, 300), Qt::white)) << "below the 200 drawn rows";
  // The drawn width of 400 less the 40 scrolled away ends at 360, so 380 must be bare paper.
  EXPECT_TRUE(near(page.pixel(380, 100), Qt::white)) << "past the picture's right edge at 360";
  viewer.close();
}

TEST(ViewerPageSetup, SetupIsMadeOnceAndKeptAsText) {
  QRXWindowPDFViewer viewer;
  auto& printing = *qrxtest::doubles().printing;
  printing.pageSetupAnswers.push_back(true);
  printing.configure = [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); };
  EXPECT_TRUE(viewer._FichierMiseEnPage_Action());
  // The setup is made by the first confirmed dialog and kept by the window, together with a text
  // form of it.
  ASSERT_TRUE(viewer.mPrinterSetup);
  EXPECT_TRUE(viewer.mPrinterSetupString.contains(q("orientation=landscape")));
  const QPrinter* first = viewer.mPrinterSetup.get();
  // The second dialog is cancelled. The same printer object must remain, and the landscape
  // orientation chosen the first time must still be set on it.
  printing.pageSetupAnswers.push_back(false);
  EXPECT_TRUE(viewer._FichierMiseEnPage_Action());
  EXPECT_EQ(viewer.mPrinterSetup.get(), first);
  EXPECT_EQ(viewer.mPrinterSetup->pageLayout().orientation(), QPageLayout::Landscape);
}
