// The console window: appending keeps the caller's line ends, closing
// discards the text, and File > Print goes through its two dialogs.
#include "appbase/ConsoleWindow.h"
#include "support/Doubles.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Every test starts and ends without a console. The window is one shared object, so text appended
// in one test would otherwise still be there in the next. drop() does the removal and is also
// called in the middle of the closing test. The tests reach the window through instance(), which
// creates it when needed, or existing(), which gives null when there is none.
class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override { drop(); }
  void TearDown() override { drop(); }
  static void drop() {
    if (ConsoleWindow* console = ConsoleWindow::existing()) {
      console->close();
      // A deferred deletion waits for an event loop, and none runs in a test body. Sending the
      // event by hand destroys the closed window before the next step looks for it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
};

TEST_F(ConsoleTest, OneConsoleCreatedOnFirstUse) {
  EXPECT_EQ(ConsoleWindow::existing(), nullptr);
  ConsoleWindow* console = ConsoleWindow::instance();
  EXPECT_EQ(ConsoleWindow::instance(), console);
  EXPECT_TRUE(console->isVisible());
  EXPECT_EQ(console->windowTitle(), "Console");
  EXPECT_EQ(console->ConsoleText()->objectName(), "ConsoleText");
  EXPECT_TRUE(console->ConsoleText()->isReadOnly());
  EXPECT_TRUE(console->text().isEmpty());
}

TEST_F(ConsoleTest, AppendingKeepsTheTextAndTheSelection) {
  ConsoleWindow* console = ConsoleWindow::instance();
  console->AppendText("abc");
  console->AppendTextWithNewLine("");  // a carriage return alone
  console->AppendTextWithNewLine("second line");
  // text() gives back the carriage returns as appended, while the editor turns each one into a
  // block break that toPlainText() reports as a line feed.
  EXPECT_EQ(console->text(), "abc\rsecond line\r");
  EXPECT_EQ(console->ConsoleText()->toPlainText(), "abc\nsecond line\n");

  QTextCursor cursor = console->ConsoleText()->textCursor();
  cursor.setPosition(1);
  // Anchor 1 and position 3 select "bc" of "abc". Appending at the end must not move this cursor.
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  console->ConsoleText()->setTextCursor(cursor);
  console->AppendText("tail");
  EXPECT_EQ(console->ConsoleText()->textCursor().selectedText(), "bc");
  EXPECT_EQ(console->text(), "abc\rsecond line\rtail");
}

TEST_F(ConsoleTest, ClosingDiscardsTheText) {
  ConsoleWindow::instance()->AppendTextWithNewLine("old");
  drop();
  EXPECT_EQ(ConsoleWindow::existing(), nullptr);
  EXPECT_TRUE(ConsoleWindow::instance()->text().isEmpty());
}

TEST_F(ConsoleTest, PrintingGoesThroughBothDialogs) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("console.pdf");
  auto& printing = *qrxtest::doubles().printing;
  printing.configure = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  };
  // One answer per attempt: the first stops at page setup, the second goes on to the printer
  // dialog.
  printing.pageSetupAnswers = {false, true};
  printing.printAnswers = {true};
  ConsoleWindow* console = ConsoleWindow::instance();
  for (int i = 0; i < 200; ++i) console->AppendTextWithNewLine(QString("line %1 of the import report").arg(i));

  EXPECT_TRUE(console->_FichierImprimer_Action());  // cancelled page setup: no printer dialog
  EXPECT_EQ(printing.pageSetups, 1);
  EXPECT_EQ(printing.printDialogs, 0);
  EXPECT_FALSE(QFile::exists(pdf));

  EXPECT_TRUE(console->_FichierImprimer_Action());
  EXPECT_EQ(printing.printDialogs, 1);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString content = QString::fromLatin1(file.readAll());
  // The character after /Page must not be an s, so the /Pages tree node is not counted as a page.
  const qsizetype pages = content.count(QRegularExpression("/Type\\s*/Page[^s]"));
  EXPECT_GE(pages, 2);  // 200 lines do not fit in one 10-inch block
}

}  // namespace
