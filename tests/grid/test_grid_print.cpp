// Printing the grid: the layout numbers, what a printed page shows (heading
// band, frame, borders, grey rows) on an image page and in a PDF, the holder
// taking over areas, the printer dialogs through the platform seam, and the
// report-row marks.
#include "GridTestSupport.h"

#include "grid/GridDecisions.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

using GridDecisions::planPrintLayout;
using GridDecisions::PrintLayout;

namespace {

class PrintOwner : public RecordingOwner {
public:
  qint64 rowHeight = 0;
  bool drawHeader = false;
  QStringList printed;
  qint64 PrintRowHeight(CommonListBox&) override { return rowHeight; }
  bool PrintHeader(CommonListBox&, GridGraphics&, qint64 page, qint64 pages) override {
    printed << QStringLiteral("header %1/%2").arg(page).arg(pages);
    return drawHeader;
  }
  bool PrintRow(CommonListBox&, GridGraphics& g, qint64 page, qint64, qint64 line, qint64 row) override {
    printed << QStringLiteral("row %1 p%2 l%3 h%4").arg(row).arg(page).arg(line).arg(g.Height);
    return false;
  }
  bool PrintFooter(CommonListBox&, GridGraphics& g, qint64 page, qint64) override {
    printed << QStringLiteral("footer %1 h%2").arg(page).arg(g.Height);
    return true;
  }
};

}  // namespace

TEST(PrintLayout, WorkedExampleFitsEightHundredUnitsOnALetterPage) {
  const PrintLayout l = planPrintLayout(612, 792, 800, true, 0, 0, 0, 1000);
  EXPECT_DOUBLE_EQ(l.hf, 0.765);
  EXPECT_DOUBLE_EQ(l.vf, 612 * 0.765 / 792);
  EXPECT_EQ(l.lineHeight, 7);
  EXPECT_EQ(l.headerHeight, 8);
  EXPECT_EQ(l.footerHeight, 8);
  EXPECT_EQ(l.linesPerPage, 110);
  EXPECT_EQ(l.pageCount, 10);
}

TEST(PrintLayout, DefaultsEmptyGridsAndPagesTooShort) {
  PrintLayout l = planPrintLayout(612, 792, 800, false, 0, 0, 0, 0);
  EXPECT_EQ(l.hf, 1.0);
  EXPECT_EQ(l.lineHeight, 12);
  EXPECT_EQ(l.linesPerPage, (792 - 30) / 12);
  EXPECT_EQ(l.pageCount, 1);  // an empty grid prints one page
  EXPECT_TRUE(l.printable());

  l = planPrintLayout(612, 792, 0, true, 0, 0, 0, 5);  // all widths 0: scale 1
  EXPECT_EQ(l.hf, 1.0);
  EXPECT_EQ(l.lineHeight, 12);

  l = planPrintLayout(612, 792, 800, false, 20, 40, 30, 100);
  EXPECT_EQ(l.linesPerPage, (792 - 70) / 20);
  EXPECT_EQ(l.pageCount, 3);

  EXPECT_FALSE(planPrintLayout(612, 792, 800, false, 1000, 0, 0, 5).printable());
  EXPECT_FALSE(planPrintLayout(612, 20, 800, false, 0, 0, 0, 5).printable());
}

class PrintTest : public ::testing::Test {
protected:
  PrintOwner owner;
  CommonListBox grid;
  QTemporaryDir folder;

  void SetUp() override {
    grid.setOwner(&owner);
    grid.setColumnCount(3);
    grid.setColumnWidths("100,100,100");
    grid.setHeadings({"Name", "Genre", "Price"});
    for (int r = 0; r < 30; ++r) grid.AddRow({QStringLiteral("Track %1").arg(r), "Rock", "0,99"});
  }
  QImage printOnImage(bool fit = false) {
    QImage page(612, 792, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    grid.PrintListbox(&painter, false, fit);
    painter.end();
    return page;
  }
  static bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }
  static int inked(const QImage& image, const QRect& box) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) count += qGray(image.pixel(x, y)) < 160;
    return count;
  }
};

TEST_F(PrintTest, APageShowsTheHeadingBandFrameBordersAndGreyRows) {
  grid.mHasGreyRows = true;
  grid.AddGreyRow(1);
  grid.setCellBorderTop(4, 1, GridCodes::BorderThickSolid);
  grid.setCellBorderBottom(6, 1, GridCodes::BorderThickSolid);
  const QImage page = printOnImage();
  // Heading band from y 0 to 15, lines of 12 from y 15, footer from 777.
  EXPECT_TRUE(dark(page, 250, 0));     // top of the band
  EXPECT_TRUE(dark(page, 250, 15));    // bottom of the band
  EXPECT_TRUE(dark(page, 0, 400));     // left edge of the table
  EXPECT_TRUE(dark(page, 302, 400));   // right edge, 2 beyond the columns
  EXPECT_TRUE(dark(page, 150, 777));   // bottom of the table
  EXPECT_FALSE(dark(page, 100, 400));  // no column rules without vertical grid lines
  EXPECT_EQ(QColor(page.pixel(250, 15 + 12 + 6)), QColor(0xF6, 0xF6, 0xF6));  // grey row 1
  EXPECT_EQ(QColor(page.pixel(250, 15 + 24 + 6)), QColor(Qt::white));
  const int top4 = 15 + 4 * 12;
  EXPECT_TRUE(dark(page, 150, top4));
  EXPECT_TRUE(dark(page, 150, top4 + 1));                    // style 4 is two units thick
  EXPECT_FALSE(dark(page, 250, top4));                       // only on its own cell
  EXPECT_FALSE(dark(page, 150, 15 + 7 * 12 - 1));            // a bottom border of style 4 prints nothing
  EXPECT_GT(inked(page, QRect(110, 3, 80, 10)), 10);         // the heading "Genre"
  EXPECT_GT(inked(page, QRect(3, 17, 90, 9)), 10);           // "Track 0"
  EXPECT_EQ(inked(page, QRect(3, 17 + 12 * 30, 90, 9)), 0);  // no row 30

  // Every row, then the footer, with heights of the page layout.
  EXPECT_EQ(owner.printed.front(), "header 1/1");
  EXPECT_EQ(owner.printed.at(1), "row 0 p1 l1 h12");
  EXPECT_EQ(owner.printed.last(), "footer 1 h16");
  EXPECT_EQ(owner.printed.filter("row ").size(), 30);
}

TEST_F(PrintTest, VerticalRulesAndHolderHeaders) {
  grid.setGridLinesVertical(GridCodes::BorderThinSolid);
  QImage page = printOnImage();
  EXPECT_TRUE(dark(page, 100, 400));
  EXPECT_TRUE(dark(page, 200, 400));

  owner.drawHeader = true;  // no default heading: no frame, no rules
  page = printOnImage();
  EXPECT_FALSE(dark(page, 0, 400));
  EXPECT_FALSE(dark(page, 100, 400));
  EXPECT_FALSE(dark(page, 250, 0));
}

TEST_F(PrintTest, FitToPageWidthScalesColumnsAndHeights) {
  grid.setColumnWidths("400,200,200");  // 800 units on a 612-unit page
  const QImage page = printOnImage(true);
  // hf = 0.765: the right edge of the frame lies 2 beyond the page width.
  EXPECT_TRUE(dark(page, 0, 400));
  EXPECT_EQ(owner.printed.at(1), "row 0 p1 l1 h7");
  EXPECT_EQ(owner.printed.last(), "footer 1 h9");
}

TEST_F(PrintTest, ANarrowColumnPrintsAtItsOwnWidth) {
  grid.setGridLinesVertical(GridCodes::BorderThinSolid);
  grid.setColumnWidths("5,100,100");
  QImage page = printOnImage();
  EXPECT_TRUE(dark(page, 5, 400));  // the rule after the 5-unit column
  EXPECT_TRUE(dark(page, 105, 400));
  EXPECT_TRUE(dark(page, 207, 400));  // right edge, 2 beyond 205 units
  EXPECT_FALSE(dark(page, 26, 400));  // not where a widened column would end
  EXPECT_FALSE(dark(page, 228, 400));

  // Fitted to the page, the scale comes from the widths as set: 1224 units
  // on 612 halve every column, so the first rule falls at 2.
  grid.setColumnWidths("5,1000,219");
  page = printOnImage(true);
  EXPECT_TRUE(dark(page, 2, 400));
  EXPECT_TRUE(dark(page, 502, 400));
  EXPECT_FALSE(dark(page, 12, 400));
}

TEST_F(PrintTest, PagesTurnOnAPdfAndAShortPageAlerts) {
  for (int r = 0; r < 100; ++r) grid.AddRow({"more", "", ""});
  const QString path = folder.filePath("grid.pdf");
  {
    QPdfWriter pdf(path);
    pdf.setResolution(72);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&pdf);
    grid.PrintListbox(&painter, false, false);
  }
  EXPECT_EQ(owner.printed.filter("header").size(), 3);  // 130 rows, 63 a page
  EXPECT_TRUE(owner.printed.contains("row 63 p2 l1 h12"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);

  owner.printed.clear();
  owner.rowHeight = 1000;
  printOnImage();
  EXPECT_TRUE(owner.printed.isEmpty());
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
            QStringList({"PrintListbox error : see pageNumber or nbLinesPerPage"}));
}

TEST_F(PrintTest, PrinterDialogsGoThroughThePlatformSeam) {
  auto& printing = *qrxtest::doubles().printing;
  grid.PrintListbox(nullptr, true, false);  // cancelled: nothing printed
  EXPECT_EQ(printing.printDialogs, 1);
  EXPECT_TRUE(owner.printed.isEmpty());
  ASSERT_TRUE(grid.mPrinterSetUp);
  EXPECT_EQ(grid.mPrinterSetUp->pageLayout().orientation(), QPageLayout::Landscape);

  const QString path = folder.filePath("printed.pdf");
  printing.printAnswers = {true};
  printing.configure = [path](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
  };
  grid.PrintListbox(nullptr, false, false);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(owner.printed.filter("header").size(), 1);
  EXPECT_EQ(grid.mPrinterSetUp->pageLayout().orientation(), QPageLayout::Landscape);  // the set-up is kept
  EXPECT_EQ(grid.mPrinterGraphics, nullptr);

  grid.mPrinterSetUp.reset();
  grid.PageSetUpListBox(false);  // cancelled: no text
  EXPECT_EQ(grid.mPrinterSetupString, "");
  printing.pageSetupAnswers = {true};
  grid.PageSetUpListBox(true);
  EXPECT_TRUE(grid.mPrinterSetupString.contains("orientation=landscape"));
  EXPECT_TRUE(grid.mPrinterSetupString.contains("paper="));
}

TEST(PrintMarks, LastRowMarksAndGreyRows) {
  CommonListBox grid;
  grid.setColumnCount(3);
  grid.AddGreyRow(-1);
  EXPECT_EQ(grid.tGreyRows, QList<qint64>({-1}));  // matches no row
  grid.AddSeparator(0);
  grid.BoldLastLine(true);  // nothing on an empty grid
  grid.AddRow({"a", "b", "c"});
  grid.AddRow({"d", "e", "f"});
  grid.AddGreyRow(-1);
  grid.AddGreyRow(1);
  EXPECT_EQ(grid.tGreyRows, QList<qint64>({-1, 1}));
  grid.AddSeparator(1);
  EXPECT_EQ(grid.CellBorderBottom(1, 0), GridCodes::BorderDefault);
  EXPECT_EQ(grid.CellBorderBottom(1, 2), GridCodes::BorderThinSolid);
  EXPECT_EQ(grid.CellBorderBottom(0, 2), GridCodes::BorderDefault);
  grid.BoldLastLine(true);
  EXPECT_TRUE(grid.CellBold(1, 0));
  EXPECT_FALSE(grid.CellBold(0, 0));
  grid.VerticalColumnsLastLine(true, 1);
  EXPECT_EQ(grid.CellBorderLeft(1, 0), GridCodes::BorderDefault);
  EXPECT_EQ(grid.CellBorderLeft(1, 1), GridCodes::BorderThinSolid);
  EXPECT_EQ(grid.CellBorderRight(1, 2), GridCodes::BorderThinSolid);
  grid.VerticalColumnsLastLine(false, 0);
  EXPECT_EQ(grid.CellBorderLeft(1, 1), GridCodes::BorderNone);
  grid.RemoveGreyRows();
  EXPECT_TRUE(grid.tGreyRows.isEmpty());
}
