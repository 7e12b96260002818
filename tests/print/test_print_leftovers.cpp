// What a print to a file leaves when its program is killed: the hidden
// part beside the chosen name goes at the next print or start of a
// program, whichever folder it was in; the part of a print still under
// way in a living program stays.
#include "print/PrintProgress.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrintLeftovers : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid() && output.isValid());
    Preference::overrideConfigFolder(config.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("prefs"), QString(), QString());
  }
  void TearDown() override {
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  QStringList hidden() const {
    return QDir(output.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // A program that starts printing to the name and is killed (SIGKILL)
  // with the part half written.
  void printAndDie(const QString& name) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      QPrinter printer;
      printer.setOutputFileName(output.filePath(name));
      qrxprint::PrintFile file(printer);
      QFile part(file.partial());
      if (part.open(QIODevice::WriteOnly)) part.write("%PDF-1.4 half");
      part.close();
      ::raise(SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  QTemporaryDir config;
  QTemporaryDir output;
};

TEST_F(PrintLeftovers, AKilledPrintsPartGoesAtTheNextPrintOrStart) {
  struct Case {
    const char* what;
    std::function<void()> next;
  };
  const Case cases[] = {
      {"the next start", [] { qrxprint::PrintFile::removeLeftovers(); }},
      {"a print to another name",
       [&] {
         QPrinter printer;
         printer.setOutputFileName(output.filePath(QStringLiteral("other.pdf")));
         qrxprint::PrintFile other(printer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printAndDie(QStringLiteral("print3.pdf"));
    ASSERT_EQ(hidden(), QStringList{QStringLiteral(".print3.pdf.part")});
    c.next();
    EXPECT_TRUE(hidden().isEmpty()) << hidden().join(u' ').toStdString();
  }
}

TEST_F(PrintLeftovers, ThePartOfAPrintUnderWayStaysAndAFileOfTheUserIsNeverTouched) {
  QPrinter printer;
  printer.setOutputFileName(output.filePath(QStringLiteral("long.pdf")));
  qrxprint::PrintFile underWay(printer);
  QFile part(underWay.partial());
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.close();
  // A marker that names a file of the user's (no hidden part) is dropped,
  // the file kept.
  const QString mine = output.filePath(QStringLiteral("mine.pdf"));
  QFile(mine).open(QIODevice::WriteOnly);
  const QString markers =
      QFileInfo(Utilitaires::mLocalPreferences->filePath()).absoluteDir().filePath(QStringLiteral("prints under way"));
  QFile marker(markers + QStringLiteral("/999999999-1"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.write(mine.toUtf8());
  marker.close();
  qrxprint::PrintFile::removeLeftovers();
  EXPECT_TRUE(QFile::exists(underWay.partial()));
  EXPECT_TRUE(QFile::exists(mine));
  EXPECT_FALSE(marker.exists());
  ASSERT_TRUE(underWay.keep());
  EXPECT_TRUE(QDir(markers).entryList(QDir::Files).isEmpty());
}

}  // namespace
