// The all-tables export from the application's File menu, on SQLite and
// PostgreSQL: one Tab-separated file per user table in the chosen folder,
// every table (administration tables too, their passwords never) only for
// an administrator holding Control, Command and Option, a header name per
// column, a table name holding "/" kept inside the folder, and a rejected
// statement alerted while the next tables are done.
#include "ExportTestSupport.h"

namespace {

using exporttest::ExportFixture;
using exporttest::fileBytes;
using exporttest::q;

class ExportAllTables : public ExportFixture {
protected:
  QStringList runInFolder(unsigned keys = platform::NoModifier) {
    qrxtest::doubles().keys->held = keys;
    dialogs().fileAnswers.push_back(folder.path());
    auto module = moduleOf(nullptr);
    module->RunExport(QString());
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    for (QString& file : files) file = file.toLower();
    files.sort();
    return files;
  }

  static unsigned widenKeys() { return platform::Control | platform::Command | platform::Option; }

  void installUsers() { ASSERT_NO_FATAL_FAILURE(exporttest::installStoreUsers(*db)); }
  void logIn(const char* name, bool admin) { exporttest::logInAs(*db, name, admin); }

  static QStringList userTableFiles() {
    return {q("album.txt"),       q("artist.txt"),   q("employee.txt"), q("loose.txt"),
            q("music genre.txt"), q("side a_b.txt"), q("sleeve.txt")};
  }
};

TEST_P(ExportAllTables, WritesEveryUserTableWithAHeaderNamePerColumn) {
  EXPECT_EQ(runInFolder(), userTableFiles());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
  EXPECT_EQ(fileBytes(path(q("Music Genre.txt"))),
            QByteArray("Music Genre.genreid\tMusic Genre.Name; Label\t\r1\tJazz\t\r2\tRock; Roll\t\r"));
  EXPECT_EQ(fileBytes(path(q("Side A_B.txt"))), QByteArray("Side A/B.sideid\tSide A/B.label\t\r1\tA\t\r"));
  const QByteArray employees = fileBytes(path(q("employee.txt")));
  EXPECT_TRUE(employees.startsWith("employee.employeeid\temployee.lastname\temployee.reportsto\t\r1\tAdams\t\t\r"))
      << employees.toStdString();
  // The folder dialog's cancel writes nothing more.
  const QStringList before = QDir(folder.path()).entryList(QDir::Files);
  moduleOf(nullptr)->RunExport(QString());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
}

TEST_P(ExportAllTables, EveryTableOnlyForAnAdministratorHoldingTheKeys) {
  installUsers();
  logIn("bob", false);
  EXPECT_EQ(runInFolder(widenKeys()), userTableFiles());  // not an administrator: keys change nothing

  logIn("ann", true);
  EXPECT_EQ(runInFolder(platform::Control | platform::Command), userTableFiles());  // Option missing
  const QStringList every = runInFolder(widenKeys());
  for (const char* admin : {"__users.txt", "__groups.txt", "__rights_of_groups.txt", "__users_of_groups.txt"})
    EXPECT_TRUE(every.contains(q(admin))) << admin << " " << every.join(u' ').toStdString();
  const QByteArray users = fileBytes(path(q("__users.txt")));
  EXPECT_TRUE(users.contains("ann")) << users.toStdString();
  EXPECT_FALSE(users.toLower().contains("password")) << users.toStdString();
  EXPECT_FALSE(users.contains("secret")) << users.toStdString();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

TEST_P(ExportAllTables, ARejectedStatementIsAlertedAndTheNextTablesAreDone) {
  // A table the model still knows, dropped behind the framework's back.
  ASSERT_TRUE(scratch.exec(q("DROP TABLE loose")));
  QStringList expected = userTableFiles();
  expected.removeAll(q("loose.txt"));
  EXPECT_EQ(runInFolder(), expected);
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportAllTables,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
