// Installing a downloaded bundle: the updater's text functions, the script
// it writes, how tovuRunScript starts it, and the script itself run by dash
// in a sandbox with logger, sleep, date and the relaunched executable
// stubbed.
#include "UpdateTestSupport.h"

#include "support/Doubles.h"
#include "update/AuthorizationShell.h"
#include "update/Updater.h"

#include <QDirIterator>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::PrivilegedStart;
using updatetest::readFile;
using updatetest::SteppingClock;
using updatetest::stubExecutable;
using updatetest::writeFile;

// Builds a scripted answer for the launcher. The code matters for a failure, where it ends up in
// the alert; a cancel leaves it at 0.
PrivilegedStart outcome(PrivilegedStart::Status status, int code = 0) {
  PrivilegedStart start;
  start.status = status;
  start.code = code;
  return start;
}

// Fixture with an installed bundle and a downloaded one inside a temporary folder. A test usually
// calls writeScript, which makes the application write its script without running it, then
// runScript, which runs that script for real, and then looks at the bundles, the log and the
// relaunch record. The functions that name the executable and judge folders are replaced for the
// whole process, so TearDown must put them back.
class UpdaterTest : public updatetest::UpdateTest {
protected:
  // The replaced functions read executable and lockedFolder when they are called, not when they
  // are installed. They can therefore be installed before the paths are filled in, and a test can
  // change either member later.
  void SetUp() override {
    updatetest::UpdateTest::SetUp();
    ASSERT_TRUE(sandbox.isValid());
    root = sandbox.path();
    // Kept for TearDown. A null array means the variable was not set at all, which differs from
    // being set to nothing.
    mTmp = qgetenv("TMPDIR");
    QDir().mkpath(tmp());
    // The script folder and the PID file then land inside the sandbox, where pidFiles looks for
    // them.
    qputenv("TMPDIR", tmp().toUtf8());
    // Installing returns the function that was there before, which is kept to be restored.
    mExecutable = qrxupdate::installExecutablePathFunction([this] { return executable; });
    // Tests may run as root, whom no mode bit stops: the folder the user
    // cannot write is named instead.
    mWritable = qrxupdate::installFolderWritableFunction([this](const QString& folder) {
      // Replacing an entry in a folder takes both write and search permission on it, hence the two
      // bits.
      return folder != lockedFolder && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
    });
    // The clock is shared with the fixture so that a test can count how often it was read.
    platform::installClock(clock);
    makeUpdateApp();
    // The installed application and the downloaded new version.
    apps = root + QStringLiteral("/Apps; \"x\"");
    bundle = apps + QStringLiteral("/Bob's Ledger.app");
    executable = bundle + QStringLiteral("/Contents/Linux/ledger");
    // Both bundles get a stub writing to the same record, so the record shows how the application
    // was relaunched but not from which bundle. The file named which tells the bundles apart.
    writeFile(executable, stubExecutable(record()), true);
    writeFile(bundle + QStringLiteral("/Contents/which"), "old");
    download = root + QStringLiteral("/download/Ledger 2.app");
    writeFile(download + QStringLiteral("/Contents/Linux/ledger"), stubExecutable(record()), true);
    writeFile(download + QStringLiteral("/Contents/which"), "new");
  }
  void TearDown() override {
    // Setting TMPDIR to a null value would leave an empty variable behind where there was none, so
    // that case unsets it.
    if (mTmp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", mTmp);
    // The installed lambdas hold a pointer to this fixture and must be gone before it is
    // destroyed.
    qrxupdate::installExecutablePathFunction(mExecutable);
    qrxupdate::installFolderWritableFunction(mWritable);
    updatetest::UpdateTest::TearDown();
  }

  QString tmp() const { return root + QStringLiteral("/tmp"); }
  QString record() const { return root + QStringLiteral("/launched"); }
  qrxtest::ScriptedPrivileged& launcher() { return *qrxtest::doubles().privileged; }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  QStringList pidFiles() const {
    return QDir(tmp()).entryList({QStringLiteral("tovu-pid-*")}, QDir::Files | QDir::Hidden);
  }

  // Writes the script through tovuRunScript; the start is answered by
  // answer, or really made with /bin/true in the script's place.
  QString writeScript(std::optional<PrivilegedStart> answer = std::nullopt) {
    // A queued answer stands for the outcome of the start, so that cancels and failures can be
    // tested without a real launch.
    if (answer) launcher().answers.push_back(*answer);
    launcher().responder = [](const qrxtest::ScriptedPrivileged::Call&) {
      // A harmless real process satisfies the application that its start succeeded, while the
      // script stays unrun on disk for runScript.
      return platform::startDetached(QStringLiteral("/bin/true"), {});
    };
    updateApp->tovuReplacementAppFolder = download;
    updateApp->tovuRunScript();
    // Cleared so that the responder does not reach into a later start made by the test itself.
    launcher().responder = nullptr;
    // An empty result means that no start was attempted. Calls from earlier in the test are still
    // in the list, so a test that checks a second start clears them first.
    if (launcher().calls.empty() || launcher().calls.back().arguments.isEmpty()) return QString();
    // The program is /bin/sh and the script is its first argument.
    return launcher().calls.back().arguments.first();
  }

  // Runs the script with dash as this user through the real shell service,
  // logger, sleep and date replaced by stubs (mv too when given); answers
  // the script's exit status and its log.
  std::pair<int, QStringList> runScript(const QString& script, const QByteArray& mvStub = QByteArray()) {
    const QString stubs = root + QStringLiteral("/stubs");
    // Drops the first two arguments, which come before the message, and appends the rest as one
    // line to logger.log beside the stub.
    writeFile(stubs + QStringLiteral("/logger"), "#!/bin/sh\nshift 2\nprintf '%s\\n' \"$*\" >> \"$0.log\"\n", true);
    // Returns at once, so the script's ten rounds of waiting take no real time.
    writeFile(stubs + QStringLiteral("/sleep"), "#!/bin/sh\nexit 0\n", true);
    // A fixed stamp makes the name of the set-aside bundle predictable: Bob's
    // Ledger-20260101120000.app.
    writeFile(stubs + QStringLiteral("/date"), "#!/bin/sh\necho 20260101120000\n", true);
    if (!mvStub.isEmpty()) writeFile(stubs + QStringLiteral("/mv"), mvStub, true);
    QByteArray text = readFile(script);
    // A command called by its absolute path is not looked up in PATH, so logger has to be replaced
    // in the text. The other stubs are found because their folder comes first in PATH.
    text.replace("/usr/bin/logger", QFile::encodeName(stubs + QStringLiteral("/logger")));
    writeFile(script, text);
    AuthorizationShell shell;
    shell.setElevation(platform::Elevation::ThisUser);
    // With sh -c the first argument after the command becomes $0 and the next $1, here the script
    // and the stub folder. Passed this way, neither path needs quoting inside the command. The
    // status is echoed because it would otherwise be lost behind the shell's own.
    const QString command = QStringLiteral("PATH=\"$1:$PATH\" dash \"$0\"; echo \"exit:$?\"");
    // A status of -1 means the shell could not be started, and -2 below means the output did not
    // begin with the exit line, for instance because the script itself printed something.
    if (!shell.AuthorizeAndExecute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, script, stubs}))
      return {-1, {}};
    // No event loop runs here, so the shell is polled by hand until it has ended.
    while (shell.IsLive()) {
      shell.Poll();
      QThread::msleep(5);
    }
    const QString out = shell.ReadAll().trimmed();
    const QStringList log =
        QString::fromUtf8(readFile(stubs + QStringLiteral("/logger.log"))).split(u'\n', Qt::SkipEmptyParts);
    return {out.startsWith(QStringLiteral("exit:")) ? out.mid(5).toInt() : -2, log};
  }

  // Waits for the relaunched stub to write its arguments.
  QStringList launchedWith() {
    while (!QFileInfo::exists(record())) QThread::msleep(10);
    // The stub writes one argument per line. The empty piece after the last line end is dropped.
    return QString::fromUtf8(readFile(record())).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir sandbox;
  QString root, apps, bundle, executable, download;
  QString lockedFolder;  // answered as not writable
  // Shared ownership, because the platform layer is handed the same clock.
  std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();

private:
  QByteArray mTmp;
  qrxupdate::ExecutablePathFunction mExecutable;
  qrxupdate::FolderWritableFunction mWritable;
};

TEST_F(UpdaterTest, TextFunctions) {
  QRXApplication& app = *updateApp;
  // Trailing slashes are removed before quoting, so a lone slash becomes an empty quoted string.
  // An apostrophe closes the quotes, is written escaped and opens them again: x's gives 'x'\''s'.
  // Semicolon and dollar need nothing more inside single quotes.
  const std::pair<QString, QString> paths[] = {
      {QStringLiteral("/a/b"), QStringLiteral("'/a/b'")},
      {QStringLiteral("/a/b///"), QStringLiteral("'/a/b'")},
      {QStringLiteral("/"), QStringLiteral("''")},
      {QStringLiteral("/x's y;$z/"), QStringLiteral("'/x'\\''s y;$z'")},
  };
  for (const auto& [path, quoted] : paths) EXPECT_EQ(app.tovuShellPathQuote(path), quoted) << qPrintable(path);

  // No items give no text, not even an empty assignment. Otherwise there is one line per item,
  // numbered from 0, with the value quoted like a path.
  EXPECT_EQ(app.tovuArrayToShellScript({}, QStringLiteral("N")), QString());
  EXPECT_EQ(
      app.tovuArrayToShellScript({QStringLiteral("x y"), QStringLiteral("z'")}, QStringLiteral("NEW_APP_OTHER_NAME")),
      QStringLiteral("NEW_APP_OTHER_NAME[0]='x y'\nNEW_APP_OTHER_NAME[1]='z'\\'''\n"));

  // LEDGER is left out although the name passed is in lower case, so that comparison ignores case.
  // The .ds_store entry is dropped too, while other hidden files and subfolders stay, in sorted
  // order.
  const QString folder = root + QStringLiteral("/manifest");
  for (const char* name : {"b c", ".ds_store", "LEDGER", "a", ".hidden"})
    writeFile(folder + u'/' + QLatin1String(name), "x");
  QDir().mkpath(folder + QStringLiteral("/sub"));
  EXPECT_EQ(
      app.tovuGetManifest(folder, QStringLiteral("ledger")),
      (QStringList{QStringLiteral(".hidden"), QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("sub")}));

  const QString windows = QStringLiteral(
      "A\r\nREM BEGIN PSEUDO-ARRAY\r\nset @@OTHER_NAME_WO_SPACES@@=\"@@OTHER_NAME@@\"\r\nREM END PSEUDO-ARRAY\r\nB\r\n"
      "REM BEGIN PSEUDO-ARRAY\r\nkept\r\nREM END PSEUDO-ARRAY\r\n");
  // The text between the markers is repeated once per item, including its line ends, which is
  // where the blank lines come from. Only the first block is expanded. The item $1\x shows that
  // values go in literally and are not read as references of a regular expression; in the variable
  // name the space of "a b" becomes an underscore.
  EXPECT_EQ(qrxupdate::expandPseudoArray(windows, {QStringLiteral("a b"), QStringLiteral("$1\\x")}),
            QStringLiteral("A\r\n\r\nset a_b=\"a b\"\r\n\r\nset $1\\x=\"$1\\x\"\r\n\r\nB\r\n"
                           "REM BEGIN PSEUDO-ARRAY\r\nkept\r\nREM END PSEUDO-ARRAY\r\n"));
  // With no items the first block disappears altogether, and the second still stays as it was.
  EXPECT_EQ(qrxupdate::expandPseudoArray(windows, {}),
            QStringLiteral("A\r\n\r\nB\r\nREM BEGIN PSEUDO-ARRAY\r\nkept\r\nREM END PSEUDO-ARRAY\r\n"));
  // With the last argument true, only the first occurrence is replaced.
  EXPECT_EQ(
      qrxupdate::replacePlaceholder(QStringLiteral("@@X@@ @@X@@"), QStringLiteral("@@X@@"), QStringLiteral("1"), true),
      QStringLiteral("1 @@X@@"));
}

TEST_F(UpdaterTest, SaveScriptReplacesTheFileAndReportsAWriteError) {
  const QString folder = root + QStringLiteral("/save");
  // The old content is longer than the new, so a write that did not truncate the file would leave
  // a tail behind and fail the comparison.
  writeFile(folder + QStringLiteral("/tovu_updater.sh"), "old content that is longer");
  const QString path = updateApp->tovuSaveScript(QStringLiteral("#!/bin/sh\necho é\n"), folder);
  EXPECT_EQ(path, folder + QStringLiteral("/tovu_updater.sh"));
  EXPECT_EQ(readFile(path), QStringLiteral("#!/bin/sh\necho é\n").toUtf8());
  EXPECT_TRUE(dialogs().messages.empty());

  // The folder is not created on demand. A failed write gives an empty path and a single alert
  // carrying the error number.
  EXPECT_EQ(updateApp->tovuSaveScript(QStringLiteral("x"), root + QStringLiteral("/no such folder")), QString());
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, QStringLiteral("Error writing script file: 2"));
}

TEST_F(UpdaterTest, TheWrittenScriptFollowsItsContract) {
  const QString script = writeScript();
  ASSERT_FALSE(script.isEmpty());
  EXPECT_TRUE(dialogs().messages.empty());
  // The PID file tells the script that the application is still running, so it must not outlive
  // the call.
  EXPECT_TRUE(pidFiles().isEmpty());
  ASSERT_EQ(launcher().calls.size(), 1u);
  EXPECT_EQ(launcher().calls[0].program, QStringLiteral("/bin/sh"));
  EXPECT_EQ(launcher().calls[0].arguments, QStringList{script});
  // The application's folder is writable here, so no elevation is asked for.
  EXPECT_EQ(launcher().calls[0].elevation, platform::Elevation::ThisUser);
  EXPECT_EQ(QFileInfo(script).fileName(), QStringLiteral("tovu_updater.sh"));

  const QString text = QString::fromUtf8(readFile(script));
  EXPECT_TRUE(text.startsWith(QStringLiteral("#!/bin/sh\n")));
  // A carriage return would become part of the command or value at the end of its line.
  EXPECT_FALSE(text.contains(u'\r'));
  // A leftover marker would mean that a placeholder of the template was never filled in.
  EXPECT_FALSE(text.contains(QStringLiteral("@@")));
  // The line feeds on both sides pin the whole assignment, so a longer variable name or trailing
  // text cannot match by accident.
  EXPECT_TRUE(text.contains(QStringLiteral("\nAPP_NAME='Bob'\\''s Ledger.app'\n")));
  EXPECT_TRUE(
      text.contains(QStringLiteral("\nAPP_PARENT='") + QString(apps).replace(u'\'', "'\\''") + QStringLiteral("'\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nAPP_VERSION='1.4.2'\n")));
  // The replacement took the bundle's name and was staged beside it.
  EXPECT_TRUE(text.contains(QStringLiteral("\nNEW_APP_NAME='Bob'\\''s Ledger.app'\n")));
  // Relative to the bundle, so the same value serves whichever bundle stands at the install path.
  EXPECT_TRUE(text.contains(QStringLiteral("\nAPP_EXECUTABLE='Contents/Linux/ledger'\n")));
  EXPECT_FALSE(QFileInfo::exists(download));
  // The staging folder has a hidden, generated name, so it is searched for by its prefix. It lies
  // in the application's own folder, next to the bundle it will replace.
  const QStringList staged = QDir(apps).entryList({QStringLiteral(".tovu-update.*")}, QDir::Dirs | QDir::Hidden);
  ASSERT_EQ(staged.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(apps + u'/' + staged[0] + QStringLiteral("/Bob's Ledger.app/Contents/which")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nSTAGE_FOLDER='") +
                            QString(apps + u'/' + staged[0]).replace(u'\'', "'\\''") + QStringLiteral("'\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("counter=$((counter-1))")));

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &info), 0);
  // Everyone may execute the script, but nobody except its owner may write to it.
  EXPECT_EQ(info.st_mode & 0111, 0111u);
  EXPECT_EQ(info.st_mode & 022, 0u);
  ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(script).absolutePath()).constData(), &info), 0);
  // The script's folder is closed to other users altogether. The mode is compared exactly, so a
  // wider one inherited from the umask fails.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A name differing only in letter case is kept as it is on disk.
  launcher().calls.clear();
  download = root + QStringLiteral("/download2/bob's ledger.APP");
  writeFile(download + QStringLiteral("/Contents/which"), "new");
  lockedFolder = apps;  // no staging by the application
  const QString second = writeScript();
  // Without staging the download stays where it is and STAGE_FOLDER is empty, which leaves the
  // copying to the script.
  EXPECT_TRUE(QFileInfo::exists(download));
  const QString secondText = QString::fromUtf8(readFile(second));
  EXPECT_TRUE(secondText.contains(QStringLiteral("\nNEW_APP_NAME='bob'\\''s ledger.APP'\n")));
  EXPECT_TRUE(secondText.contains(QStringLiteral("\nSTAGE_FOLDER=''\n")));
}

TEST_F(UpdaterTest, RunScriptStartsBeforeThePidFileGoesAndElevatesOnlyWhenItMust) {
  // Nothing to install: nothing happens.
  updateApp->tovuReplacementAppFolder = root + QStringLiteral("/gone.app");
  updateApp->tovuRunScript();
  // A path that no longer exists is forgotten, so the second call runs with no replacement set and
  // does nothing either.
  EXPECT_EQ(updateApp->tovuReplacementAppFolder, QString());
  updateApp->tovuRunScript();
  EXPECT_TRUE(launcher().calls.empty());
  EXPECT_TRUE(dialogs().messages.empty());

  // A start: the PID file is there when the script starts and gone after.
  bool pidPresentAtStart = false;
  launcher().responder = [&](const qrxtest::ScriptedPrivileged::Call&) {
    // Counted inside the responder, at the very moment of the start. Were the file missing by
    // then, the script would take the application to have quit already.
    pidPresentAtStart = pidFiles().size() == 1;
    return platform::startDetached(QStringLiteral("/bin/echo"), {QStringLiteral("started")});
  };
  updateApp->tovuReplacementAppFolder = download;
  updateApp->tovuRunScript();
  EXPECT_TRUE(pidPresentAtStart);
  EXPECT_TRUE(pidFiles().isEmpty());
  EXPECT_GE(clock->reads, 60);  // the one-second wait ran
  EXPECT_TRUE(dialogs().messages.empty());

  // A cancel is silent, and the bundle staged for the script goes back.
  launcher().calls.clear();
  // The start above moved the download into a staging folder, so a new bundle is written for the
  // next attempt.
  writeFile(download + QStringLiteral("/Contents/which"), "new");
  ASSERT_FALSE(writeScript(outcome(PrivilegedStart::Status::Cancelled)).isEmpty());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_TRUE(pidFiles().isEmpty());
  // The path is read from the application and not from download, because the field follows the
  // bundle to wherever it was put back.
  EXPECT_TRUE(QFileInfo::exists(updateApp->tovuReplacementAppFolder + QStringLiteral("/Contents/which")));
  // The one staging folder left belongs to the successful start above, whose script never ran. The
  // cancelled attempt has removed its own.
  EXPECT_EQ(QDir(apps).entryList({QStringLiteral(".tovu-update.*")}, QDir::Dirs | QDir::Hidden).size(), 1);
  // The next attempt has to start from the place where the bundle now lies.
  download = updateApp->tovuReplacementAppFolder;

  // A failure in a folder the user cannot write: elevated, alerted, PID file gone.
  launcher().calls.clear();
  launcher().responder = nullptr;
  lockedFolder = apps;
  ASSERT_FALSE(writeScript(outcome(PrivilegedStart::Status::Failed, 127)).isEmpty());
  EXPECT_EQ(launcher().calls.back().elevation, platform::Elevation::Administrator);
  // The whole list is compared, which also shows that the cancel before it added no alert.
  EXPECT_EQ(dialogs().shownTexts(), QStringList{QStringLiteral("The update process returned an error :\n127")});
  EXPECT_TRUE(pidFiles().isEmpty());

  // Not inside a bundle: refused with the reason, PID file gone, nothing started.
  launcher().calls.clear();
  dialogs().messages.clear();
  // The replaced path function reads this member at each call, so from here on the application
  // believes it runs outside any bundle.
  executable = root + QStringLiteral("/build/ledger");
  writeFile(executable, "#!/bin/sh\n", true);
  writeFile(download + QStringLiteral("/Contents/which"), "new");
  updateApp->tovuReplacementAppFolder = download;
  updateApp->tovuRunScript();
  EXPECT_TRUE(launcher().calls.empty());
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].message.startsWith(QStringLiteral("Could not complete update - ")));
  // The reason names the folder that was expected in the path, not just that something failed.
  EXPECT_TRUE(dialogs().messages[0].message.contains(QStringLiteral("Contents")));
  EXPECT_TRUE(pidFiles().isEmpty());
}

// Each outcome leaves a working bundle at the install path.
void expectBundle(const QString& bundle, const QByteArray& which) {
  // The content of this file tells the old bundle from the new one; the executable check makes
  // sure that what stands there could be started.
  EXPECT_EQ(readFile(bundle + QStringLiteral("/Contents/which")), which);
  EXPECT_TRUE(QFileInfo(bundle + QStringLiteral("/Contents/Linux/ledger")).isExecutable());
}

TEST_F(UpdaterTest, ScriptSwapsTheBundlesAndRelaunches) {
  const QString script = writeScript();
  // Taken before the run, because a successful script deletes its own folder.
  const QString temp = QFileInfo(script).absolutePath();
  const auto [status, log] = runScript(script);
  EXPECT_EQ(status, 0) << qPrintable(log.join(u'\n'));
  expectBundle(bundle, "new");
  // The relaunched application is told of the success and given the version that the script holds
  // as APP_VERSION.
  EXPECT_EQ(launchedWith(), (QStringList{QStringLiteral("--tovu-success"), QStringLiteral("1.4.2")}));
  EXPECT_FALSE(QFileInfo::exists(temp));
  // Neither the set-aside old bundle nor the staging folder may remain. Hidden entries are listed
  // because the staging folder's name starts with a dot.
  EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Bob's Ledger.app")});
  EXPECT_TRUE(
      log.contains(QStringLiteral("Renaming old application Bob's Ledger.app to Bob's Ledger-20260101120000.app")));
  EXPECT_TRUE(log.contains(QStringLiteral("Starting new application at ") + bundle));
}

TEST_F(UpdaterTest, ScriptCopiesTheNewBundleWhenTheApplicationCouldNot) {
  // This only changes what the application believes. The script runs as the test's user, who can
  // write there, so its own copy succeeds.
  lockedFolder = apps;
  const QString script = writeScript();
  const auto [status, log] = runScript(script);
  EXPECT_EQ(status, 0) << qPrintable(log.join(u'\n'));
  expectBundle(bundle, "new");
  EXPECT_EQ(launchedWith().value(0), QStringLiteral("--tovu-success"));
  EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(UpdaterTest, ScriptGivesUpWhenTheApplicationNeverQuits) {
  const QString script = writeScript();
  // Cuts the path out of the script, from the opening quote to the next one. That is enough
  // because the temporary folder's path has no apostrophe of its own.
  const QString pid =
      QString::fromUtf8(readFile(script)).section(QStringLiteral("\nPID_FILE='"), 1).section(u'\'', 0, 0);
  // The application has removed its PID file by now. Putting it back makes the script see an
  // application that is still running.
  writeFile(pid, "");
  const auto [status, log] = runScript(script);
  EXPECT_EQ(status, 1);
  QStringList expected{QStringLiteral("STARTING UPDATE OF Bob's Ledger.app")};
  // One check per round, counting down from 10 to 1, and then the script gives up before touching
  // either bundle.
  for (int counter = 10; counter >= 1; --counter)
    expected << QStringLiteral("Checking to see if %1 exists, %2").arg(pid).arg(counter);
  expected << QStringLiteral("ERROR: Could not update app, it never quit");
  EXPECT_EQ(log, expected);
  expectBundle(bundle, "old");
  // Nothing is relaunched, since the application is taken to be still running.
  EXPECT_FALSE(QFileInfo::exists(record()));
}

TEST_F(UpdaterTest, ScriptRestoresTheOldBundleWhenTheNewOneCannotMoveIn) {
  const QString script = writeScript();
  const QString temp = QFileInfo(script).absolutePath();
  const QStringList staged = QDir(apps).entryList({QStringLiteral(".tovu-update.*")}, QDir::Dirs | QDir::Hidden);
  ASSERT_EQ(staged.size(), 1);
  // The staged bundle vanishes after the script was written, so setting the old bundle aside works
  // and the move that follows fails.
  ASSERT_TRUE(QDir(apps + u'/' + staged[0]).removeRecursively());
  const auto [status, log] = runScript(script);
  // The status is 0 although the update failed. The failure reaches the user through the
  // relaunched old application and its --tovu-fail argument.
  EXPECT_EQ(status, 0);
  expectBundle(bundle, "old");
  EXPECT_EQ(launchedWith(), QStringList{QStringLiteral("--tovu-fail")});
  EXPECT_TRUE(log.contains(QStringLiteral("Could not move in new application")));
  // After a failure the script's folder is kept, unlike after a success.
  EXPECT_TRUE(QFileInfo::exists(temp));
}

TEST_F(UpdaterTest, ScriptStopsWhenTheOldBundleCannotBeSetAside) {
  const QString script = writeScript();
  // Occupies the exact name the old bundle would be given, which the date stub makes known. The
  // folder is not empty, so a rename cannot simply replace it.
  writeFile(apps + QStringLiteral("/Bob's Ledger-20260101120000.app/in the way"), "x");
  const auto [status, log] = runScript(script);
  EXPECT_EQ(status, 0);
  expectBundle(bundle, "old");
  EXPECT_TRUE(log.contains(QStringLiteral("Could not rename old application to ") + apps +
                           QStringLiteral("/Bob's Ledger-20260101120000.app")));
  // The script must stop at this point. Moving the new bundle in while the old one still holds the
  // path would mix the two.
  EXPECT_FALSE(log.contains(QStringLiteral("Could not move in new application")));
  EXPECT_FALSE(QFileInfo::exists(record()));
}

// A signal that ended the script between its two moves would leave no bundle at the install path.
// The mv stub strikes at just those moments and then hands over to the real mv, so the swap itself
// is unchanged.
TEST_F(UpdaterTest, ScriptIgnoresTermDuringTheSwap) {
  const QString script = writeScript();
  // Every mv first sends TERM (then HUP) to the script that runs it.
  const auto [status, log] = runScript(script, "#!/bin/sh\nkill -TERM $PPID\nkill -HUP $PPID\nexec /bin/mv \"$@\"\n");
  EXPECT_EQ(status, 0) << qPrintable(log.join(u'\n'));
  expectBundle(bundle, "new");
  EXPECT_EQ(launchedWith().value(0), QStringLiteral("--tovu-success"));
}

}  // namespace
