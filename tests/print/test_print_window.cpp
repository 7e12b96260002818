// "Print window…" into a PDF file, read back with QtPdf: one page, the
// window's picture across the printable width with its ratio kept, cut at
// the page's bottom; the caller's setup unchanged; nothing printed when the
// dialog is cancelled or there is no window.
#include "PrintTestSupport.h"

#include "print/QRXPrintPage.h"

#include <QImage>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

using namespace printtest;

namespace {

// Half an inch. At 72 dots per inch one rendered pixel is one point, so this value compares
// directly with pixel positions.
constexpr double kMargin = 36;  // points on each side

// A window of one colour, at that size.
std::unique_ptr<QWidget> colouredWindow(int width, int height) {
  auto window = std::make_unique<QWidget>();
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, Qt::red);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->resize(width, height);
  window->show();
  return window;
}

// The red area is the bounding box of the red pixels, not proof that it is filled; it stays a null
// rectangle when none is found.
struct PrintedPdf {
  int pages = 0;
  QSizeF pageSize;  // points
  QRect redArea;    // in points (rendered at 72 dots per inch)
};

// Gives nothing when the file is missing or unreadable, so callers assert on the result before
// using it. Only the first page is rendered; further pages show up in the count alone.
std::optional<PrintedPdf> readBack(const QString& path) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None) return std::nullopt;
  PrintedPdf printed;
  printed.pages = document.pageCount();
  printed.pageSize = document.pagePointSize(0);
  const QImage page = document.render(0, printed.pageSize.toSize());
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // The thresholds leave room for small colour shifts from scaling and rendering. Each hit
      // widens the box by one pixel.
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) printed.redArea |= QRect(x, y, 1, 1);
    }
  return printed;
}

class PrintWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Sets up the printer that the module prints on, since the test has no other access to it;
    // without this there would be no PDF to read back.
    printing().configure = [this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path());
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
    };
  }
  QString path() const { return dir.filePath(q("window.pdf")); }

  // A fresh directory for each test, deleted with the fixture, so a PDF found at the path was
  // written by the running test.
  QTemporaryDir dir;
  QRXPrintPage module;
};

TEST_F(PrintWindow, ANarrowWindowSpansThePrintableWidthWithItsRatio) {
  auto window = colouredWindow(200, 100);
  module.mParent = window.get();
  printing().printAnswers = {true};
  module.DoPrint(q("album"));
  const auto printed = readBack(path());
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->pages, 1);
  const double width = printed->pageSize.width() - 2 * kMargin;
  EXPECT_NEAR(printed->redArea.left(), kMargin, 2);
  EXPECT_NEAR(printed->redArea.top(), kMargin, 2);
  EXPECT_NEAR(printed->redArea.width(), width, 2);
  // A4 is about 595 points wide, which leaves 523 between the margins. The 200 by 100 window is
  // therefore enlarged to 523 by 261, the fraction being dropped.
  EXPECT_NEAR(printed->redArea.height(), std::trunc(width / 200 * 100), 2);
}

TEST_F(PrintWindow, ATallWindowIsCutAtThePageBottomOnOnePage) {
  // Scaled to 523 points across, this window would be 5230 high, far beyond the roughly 770 points
  // between the margins.
  auto window = colouredWindow(100, 1000);
  module.mParent = window.get();
  printing().printAnswers = {true};
  module.DoPrint(QString());
  const auto printed = readBack(path());
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->pages, 1);
  EXPECT_NEAR(printed->redArea.top(), kMargin, 2);
  // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get the edge.
  EXPECT_NEAR(printed->redArea.bottom() + 1, printed->pageSize.height() - kMargin, 2);
  EXPECT_NEAR(printed->redArea.width(), printed->pageSize.width() - 2 * kMargin, 2);
}

TEST_F(PrintWindow, ItPrintsOnACopyOfTheCallersSetup) {
  auto window = colouredWindow(300, 100);
  module.mParent = window.get();
  module.mPrinterSetup = std::make_shared<QPrinter>();
  module.mPrinterSetup->setPageOrientation(QPageLayout::Landscape);
  module.mPrinterSetupString = q("kept");
  const QPrinter::OutputFormat format = module.mPrinterSetup->outputFormat();
  // Replaces the fixture's configuration with one that sets neither page size nor orientation, so
  // a landscape page can only come from the caller's setup.
  printing().configure = [this](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path());
  };
  printing().printAnswers = {true};
  module.DoPrint(q("album"));
  const auto printed = readBack(path());
  ASSERT_TRUE(printed);
  EXPECT_GT(printed->pageSize.width(), printed->pageSize.height());  // the caller's layout
  // The caller's object and text are untouched.
  EXPECT_EQ(module.mPrinterSetup->outputFormat(), format);
  // The file name was set on the printer used for the job; finding it here would mean the caller's
  // own object had been used.
  EXPECT_TRUE(module.mPrinterSetup->outputFileName().isEmpty());
  EXPECT_EQ(module.mPrinterSetupString, q("kept"));
}

TEST_F(PrintWindow, NothingIsPrintedWhenCancelledOrWithoutAWindow) {
  auto window = colouredWindow(200, 100);
  module.mParent = window.get();
  printing().printAnswers = {false};
  module.DoPrint(q("album"));
  EXPECT_EQ(printing().printDialogs, 1);
  EXPECT_FALSE(QFile::exists(path()));
  // A window closed since: the module has none, and asks nothing.
  window.reset();
  // mParent does not own the window and turns null by itself when the window is destroyed.
  EXPECT_EQ(module.mParent.data(), nullptr);
  printing().printAnswers = {true};
  module.DoPrint(q("album"));
  // The answer is now a yes, yet the count is still the 1 from the cancelled attempt: the missing
  // window is noticed before the dialog.
  EXPECT_EQ(printing().printDialogs, 1);
  EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
