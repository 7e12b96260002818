// Test runner of every test executable: an offscreen QApplication, the
// utility functions' locale pinned, the PDF probe of the build tree (a test
// executable has none beside it), and fresh platform doubles before each
// test so no test sees another's dialogs, clock or key state.
#include "support/Doubles.h"
#include "util/PdfProbe.h"

#include <QApplication>
#include <QLocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class FreshDoubles : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { qrxtest::installFreshDoubles(); }
  void OnTestEnd(const ::testing::TestInfo&) override { platform::installQtServices(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QApplication app(argc, argv);
  pdfprobe::Settings probe = pdfprobe::settings();
  probe.program = QStringLiteral(QRX_PDF_PROBE_PROGRAM);
  pdfprobe::setSettings(probe);
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDoubles);
  return RUN_ALL_TESTS();
}
