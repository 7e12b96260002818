// A process killed in the middle of an import, between two rows or while
// the report asks to keep the rows, leaves the SQLite file and the
// PostgreSQL database as they were: the rows written so far were inside
// the run's one transaction.
//
// The import runs in a child process (this test program again, running only
// ImportRunKillChild), started on the parent's database and killed with
// SIGKILL at the chosen moment; its death ends its connection as a killed
// program's does. The parent then reads the database.
#include "ImportRunSupport.h"

#include "db/engine/PostgreSQLDatabase.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace importtest;

const char* const kKillAt = "QRX_IMPORT_KILL_AT";  // "rows" or "report"
const char* const kKillEngine = "QRX_IMPORT_KILL_ENGINE";
const char* const kKillTarget = "QRX_IMPORT_KILL_TARGET";  // the file, or the conninfo

// The child's side: the import of 200 rows into the sales, killed when told.
TEST(ImportRunKillChild, ImportsUntilKilled) {
  const QByteArray at = qgetenv(kKillAt);
  if (at.isEmpty()) GTEST_SKIP() << "started by the kill tests only";
  recordstest::resetModule();
  const QString target = QString::fromUtf8(qgetenv(kKillTarget));
  if (qgetenv(kKillEngine) == "sqlite") {
    QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(target), QString(), false);
  } else {
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(target);
    QRXDatabaseModule::QRXAppendDatabase(connection, QString(), false);
  }
  ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  apptest::ScriptedApp app;
  qrximport::registerImportLayer();
  WindowImportTabuledText* window = makeImportWindow(QRXDatabaseModule::theQrxDatabases.back(), q("sale"), 2,
                                                     lines(200), {{q("sale.note"), {}, {}}});
  platform::installClock(std::make_shared<SteppingClock>());
  std::unique_ptr<QTimer> betweenRows;
  if (at == "rows")
    betweenRows.reset(atEveryTurn([] {
      if (Thermo* thermo = progressWindow(); thermo && thermo->longValue() >= 50) ::raise(SIGKILL);
      return false;
    }));
  else
    qrxtest::doubles().dialogs->onMessage = [](const platform::MessageRequest& request) {
      if (request.message == QStringLiteral("The import went all OK.")) ::raise(SIGKILL);
    };
  window->OKButton()->click();
  ADD_FAILURE() << "the import ended without being killed";
}

class ImportRunKill : public ImportRunFixture {
protected:
  // Runs the child on this test's database; true when SIGKILL ended it.
  bool killedChild(const char* at) {
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray target = isPostgres() ? (qrxtest::postgresConninfo() + q(" dbname=") + db->DatabaseName()).toUtf8()
                                           : scratch.path().toUtf8();
    QByteArrayList variables = {QByteArray(kKillAt) + '=' + at,
                                QByteArray(kKillEngine) + '=' + (isPostgres() ? "pg" : "sqlite"),
                                QByteArray(kKillTarget) + '=' + target};
    std::vector<char*> environment;
    for (QByteArray& variable : variables) environment.push_back(variable.data());
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    environment.push_back(nullptr);
    QByteArray filter = "--gtest_filter=ImportRunKillChild.*";
    std::vector<char*> arguments = {const_cast<char*>(program.constData()), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, arguments.data(), environment.data()) != 0)
      return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

TEST_P(ImportRunKill, AKillBetweenRowsLeavesTheDatabaseAsItWas) {
  EXPECT_TRUE(killedChild("rows"));
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_EQ(scratch.count(q("sale"), q("note = 'first'")), 1);
}

TEST_P(ImportRunKill, AKillAtTheReportQuestionLeavesTheDatabaseAsItWas) {
  EXPECT_TRUE(killedChild("report"));
  EXPECT_EQ(scratch.count(q("sale")), 2);
  // Nothing of the dead session holds the database: it takes writes again.
  EXPECT_TRUE(scratch.exec(q("INSERT INTO sale (note) VALUES ('after')")));
  EXPECT_EQ(scratch.count(q("sale")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportRunKill, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
