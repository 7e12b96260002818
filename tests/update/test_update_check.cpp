// The start-up check of the online update, with the loopback server as
// update server (and as the only host the Internet probe reaches), a
// sandbox bundle as the running application, archives made with zip and
// signed with a key made here, and the as-this-user launcher running the
// real updater script: where the check stops, the offer, each answer, the
// browser download, a signed version installed end to end, and every way
// an install is refused.
#include "UpdateTestSupport.h"

#include "update/QRXWindowDownloadAndUpdate.h"
#include "update/UpdateCheck.h"
#include "update/UpdateLayerRegistration.h"
#include "update/UpdateSignature.h"
#include "update/Updater.h"
#include "util/ShellAndNetwork.h"
#include "util/Strings.h"

#include <QDirIterator>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTextEdit>
#include <QThread>

#include <sodium.h>
#include <sys/stat.h>

namespace {

using updatetest::LoopbackServer;
using updatetest::readFile;
using updatetest::writeFile;

struct KeyPair {
  QByteArray publicKey;
  QByteArray secretKey;
};

KeyPair makeKeys() {
  EXPECT_GE(sodium_init(), 0);
  KeyPair keys{QByteArray(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized),
               QByteArray(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized)};
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                      reinterpret_cast<unsigned char*>(keys.secretKey.data()));
  return keys;
}

// A loopback port nothing listens on.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Every file below the folder with its bytes, by relative path.
QMap<QString, QByteArray> snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(QDir(folder).relativeFilePath(path), readFile(path));
  }
  return files;
}

constexpr char kArchive[] = "Demo/2.1.0/Music Store.zip";
constexpr char kArchiveRaw[] = "Demo/2.1.0/Music%20Store.zip";  // as requested

// Public throughout: the case tables arrange through a reference to it.
class UpdateCheckTest : public updatetest::UpdateTest {
public:
  void SetUp() override {
    updatetest::UpdateTest::SetUp();
    ASSERT_TRUE(sandbox.isValid());
    root = sandbox.path();
    mTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp().toUtf8());
    mExecutable = qrxupdate::installExecutablePathFunction([this] { return executable; });
    mOffer = qrxupdate::installOfferFunction([this](QRXWindowDownloadAndUpdate& dialog) {
      offers << dialog.LabelUpdateTitle()->text();
      notes << dialog.TAUpdateDetails()->toPlainText();
      dialog.actionResult = answer;
    });
    platform::installNetwork(nullptr);  // real probes, of the loopback server only
    platform::installShell(nullptr);    // the real unzip
    platform::installClock(clock);
    qrxupdate::registerUpdateLayer();

    bundle = root + QStringLiteral("/Apps/Music Store.app");
    executable = bundle + QStringLiteral("/Contents/Linux/musicstore");
    writeFile(executable, updatetest::stubExecutable(record()), true);
    writeFile(bundle + QStringLiteral("/Contents/which"), "old");
    installed = snapshot(root + QStringLiteral("/Apps"));
    useServer(std::make_unique<LoopbackServer>());
  }
  void TearDown() override {
    Utilitaires::SetInternetProbeHosts({});
    qrxupdate::installOfferFunction(mOffer);
    qrxupdate::installExecutablePathFunction(mExecutable);
    if (mTmp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", mTmp);
    server.reset();
    for (const QString& left : QDir(tmp()).entryList({QStringLiteral("tovu-*")}, QDir::Dirs | QDir::Hidden))
      QDir(tmp() + u'/' + left).removeRecursively();
    updatetest::UpdateTest::TearDown();
  }

  using updatetest::UpdateTest::updateApp;

  // A fresh application configured for the server, version 1.4.2.
  updatetest::UpdateApp& configuredApp() {
    updatetest::UpdateApp& app = makeUpdateApp();
    app.baseFolder = server->baseUrl();
    app.projectFolder = QStringLiteral("Demo");
    app.publicKey = keys.publicKey;
    app.icon = QPixmap(32, 32);
    app.icon.fill(Qt::darkBlue);
    return app;
  }
  void useServer(std::unique_ptr<LoopbackServer> made) {
    server = std::move(made);
    Utilitaires::SetInternetProbeHosts({QStringLiteral("127.0.0.1:%1").arg(server->port())});
    server->addFile(QStringLiteral("Demo/lastversion"), "2.1.0\n");
    server->addFile(QStringLiteral("Demo/2.1.0/whatsnew"), "Better sound.\n");
    configuredApp();
  }

  // The system's temporary folder while a test runs: one for the process,
  // since the private temporary folder made in it lives as long.
  static QString tmp() {
    static QTemporaryDir folder;
    return folder.path();
  }
  QString record() const { return root + QStringLiteral("/launched"); }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  qrxtest::ScriptedPrivileged& launcher() { return *qrxtest::doubles().privileged; }
  QStringList downloadFolders() const {
    return QDir(tmp()).entryList({QStringLiteral("tovu-download-*")}, QDir::Dirs | QDir::Hidden);
  }

  // A set of files to zip, made below the sandbox; answers its folder.
  QString newSet(const QString& name) {
    const QString set = root + QStringLiteral("/sets/") + name;
    QDir(set).removeRecursively();
    QDir().mkpath(set);
    return set;
  }
  QString newBundleSet(const QString& name) {
    const QString set = newSet(name);
    writeFile(set + QStringLiteral("/Music Store.app/Contents/Linux/musicstore"), updatetest::stubExecutable(record()),
              true);
    writeFile(set + QStringLiteral("/Music Store.app/Contents/which"), "new");
    return set;
  }
  // The set's content zipped (links kept as links) as the version's archive.
  void publishArchive(const QString& set) {
    const QString archive = server->root() + u'/' + QLatin1String(kArchive);
    QDir().mkpath(QFileInfo(archive).absolutePath());
    QFile::remove(archive);
    QProcess zip;
    zip.setWorkingDirectory(set);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("--symlinks"), archive, QStringLiteral(".")});
    ASSERT_TRUE(zip.waitForFinished(60000) && zip.exitCode() == 0) << zip.readAllStandardError().constData();
  }
  // The archive's signature published beside it, made with that key.
  void signArchive(const QByteArray& secretKey) {
    const QString archive = server->root() + u'/' + QLatin1String(kArchive);
    const auto signature = qrxupdate::signFile(archive, secretKey);
    ASSERT_TRUE(signature.has_value());
    writeFile(archive + QStringLiteral(".sig"), signature->toBase64() + "\n");
  }
  void publishSignedBundle() {
    publishArchive(newBundleSet(QStringLiteral("good")));
    signArchive(keys.secretKey);
  }

  // The check, through the application's start-up entry.
  void runCheck(const char* answered) {
    answer = QLatin1String(answered);
    EXPECT_FALSE(updateApp->IsOnlineUpdateAvailable());
  }

  // Waits for the relaunched stub to write its arguments.
  QStringList launchedWith() {
    for (int i = 0; i < 6000 && !QFileInfo::exists(record()); ++i) QThread::msleep(10);
    return QString::fromUtf8(readFile(record())).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir sandbox;
  QString root, bundle, executable;
  QMap<QString, QByteArray> installed;
  std::unique_ptr<LoopbackServer> server;
  KeyPair keys = makeKeys();
  QString answer;
  QStringList offers, notes;
  std::shared_ptr<updatetest::SteppingClock> clock = std::make_shared<updatetest::SteppingClock>();

private:
  QByteArray mTmp;
  qrxupdate::ExecutablePathFunction mExecutable;
  qrxupdate::OfferFunction mOffer;
};

// ------------------------------------------------------------------ stops

TEST_F(UpdateCheckTest, EachStopMakesOnlyTheRequestsBeforeIt) {
  const QStringList fetchLast = {QStringLiteral("GET /Demo/lastversion")};
  struct Stop {
    const char* what;
    std::function<void(UpdateCheckTest&)> arrange;
    QStringList requests;
  };
  const std::vector<Stop> stops = {
      {"switched off",
       [](UpdateCheckTest&) {
         Utilitaires::SetPrefValue(QStringLiteral("searchupdatesonstartup"), QStringLiteral("0"), false);
       },
       {}},
      {"no Internet",
       [](UpdateCheckTest&) { Utilitaires::SetInternetProbeHosts({QStringLiteral("127.0.0.1:%1").arg(closedPort())}); },
       {}},
      {"no project folder", [](UpdateCheckTest& t) { t.updateApp->projectFolder.reset(); }, {}},
      {"lastversion unreachable",
       [](UpdateCheckTest& t) { t.updateApp->baseFolder = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()); },
       {}},
      {"same version",
       [](UpdateCheckTest& t) { t.server->addFile(QStringLiteral("Demo/lastversion"), "1.4.2\r\nnotes\r\n"); },
       fetchLast + QStringList{QStringLiteral("GET /Demo/1.4.2/whatsnew")}},
      {"older version", [](UpdateCheckTest& t) { t.server->addFile(QStringLiteral("Demo/lastversion"), "1.3.9"); },
       fetchLast + QStringList{QStringLiteral("GET /Demo/1.3.9/whatsnew")}},
  };
  // A missing switch, then "1", run the check.
  ASSERT_FALSE(Utilitaires::PreferenceExists(QStringLiteral("searchupdatesonstartup")));
  runCheck("CANCEL");
  Utilitaires::SetPrefValue(QStringLiteral("searchupdatesonstartup"), QStringLiteral("1"), false);
  runCheck("CANCEL");
  EXPECT_EQ(offers.size(), 2);

  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    configuredApp();
    Utilitaires::SetPrefValue(QStringLiteral("searchupdatesonstartup"), QStringLiteral("1"), false);
    server->addFile(QStringLiteral("Demo/lastversion"), "2.1.0\n");
    stop.arrange(*this);
    server->clearRequests();
    offers.clear();
    runCheck("OK");
    EXPECT_EQ(server->requests(), stop.requests);
    EXPECT_TRUE(offers.isEmpty());
    EXPECT_TRUE(dialogs().messages.empty());
    EXPECT_FALSE(updateApp->pendingQuit());
    Utilitaires::SetInternetProbeHosts({QStringLiteral("127.0.0.1:%1").arg(server->port())});
  }

  // An error page in place of "lastversion": its first line goes into the
  // notes' address, then it reads as version 0.
  QFile::remove(server->root() + QStringLiteral("/Demo/lastversion"));
  configuredApp();
  Utilitaires::SetPrefValue(QStringLiteral("searchupdatesonstartup"), QStringLiteral("1"), false);
  server->clearRequests();
  offers.clear();
  runCheck("OK");
  ASSERT_EQ(server->requests().size(), 2);
  EXPECT_EQ(server->requests()[0], fetchLast[0]);
  EXPECT_TRUE(server->requests()[1].endsWith(QStringLiteral("/whatsnew")));
  EXPECT_TRUE(offers.isEmpty());
}

// ------------------------------------------------------------------ offer

TEST_F(UpdateCheckTest, TheOfferShowsTheVersionsAndTheNotes) {
  struct Offer {
    const char* what;
    QByteArray lastversion, whatsnew;
    QString expectedVersion, expectedNotes;
  };
  const std::vector<Offer> cases = {
      {"plain notes", "1.5.0\n", "Fixed the mixer.\nFaster start.", "1.5.0", "Fixed the mixer.\nFaster start."},
      {"RTF notes", "1.10.0\n", "{\\rtf1\\ansi Better {\\b sound}.\\par}", "1.10.0", "Better sound."},
      {"error page as notes", "1.5.0",
       "<html><!doctype html public \"-//IETF//DTD HTML 2.0//EN\"><title>404</title></html>", "1.5.0", ""},
      {"blanks kept", "1.5.0  \n", "x", "1.5.0  ", "x"},
  };
  for (const Offer& c : cases) {
    SCOPED_TRACE(c.what);
    server->addFile(QStringLiteral("Demo/lastversion"), c.lastversion);
    server->addFile(QStringLiteral("Demo/") + c.expectedVersion + QStringLiteral("/whatsnew"), c.whatsnew);
    configuredApp();
    offers.clear();
    notes.clear();
    runCheck("CANCEL");
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers[0], QStringLiteral("A new version of this Application (") + c.expectedVersion +
                             QStringLiteral(") is available.\nYou have version 1.4.2.\nDo you want to download it ?"));
    EXPECT_EQ(notes[0].trimmed(), c.expectedNotes);
  }
}

TEST_F(UpdateCheckTest, TheRunningVersionComparesByItsNumbers) {
  // Version 2.0.3 reads "2.3" in its text; its numbers decide, and the offer
  // keeps the text.
  struct Case {
    QByteArray newest;
    bool offered;
  };
  for (const Case& c : {Case{"2.1.0", true}, Case{"2.0.4", true}, Case{"2.0.3", false}, Case{"2.0", false},
                        Case{"1.9.9", false}, Case{"10.0.0", true}}) {
    SCOPED_TRACE(c.newest.constData());
    server->addFile(QStringLiteral("Demo/lastversion"), c.newest + '\n');
    configuredApp().setVersion(2, 0, 3, SimpleApplication::Final, 0);
    ASSERT_EQ(Utilitaires::MotNumero(updateApp->CompleteApplicationVersionNumber(), 2), QStringLiteral("2.3"));
    offers.clear();
    runCheck("CANCEL");
    EXPECT_EQ(offers.size(), c.offered ? 1 : 0);
    if (c.offered) {
      EXPECT_TRUE(offers[0].contains(QStringLiteral("You have version 2.3.")));
    }
  }
}

TEST_F(UpdateCheckTest, AnswersThatDownloadNothing) {
  for (const char* answered : {"CANCEL", "", "SOMETHING"}) {
    SCOPED_TRACE(answered);
    configuredApp();
    server->clearRequests();
    runCheck(answered);
    EXPECT_EQ(server->requests().size(), 2);  // lastversion and whatsnew
    EXPECT_FALSE(updateApp->pendingQuit());
    EXPECT_TRUE(dialogs().messages.empty());
  }
  configuredApp();
  server->clearRequests();
  runCheck("QUIT");
  EXPECT_EQ(updateApp->pendingQuit(), 0);
  EXPECT_EQ(server->requests().size(), 2);
  EXPECT_TRUE(downloadFolders().isEmpty());
}

// --------------------------------------------------------------- browser

TEST_F(UpdateCheckTest, BrowserDownloadOpensTheArchiveOverHttps) {
  useServer(std::make_unique<LoopbackServer>(LoopbackServer::Mode::Tls));
  LoopbackServer::trustCertificate(true);
  executable = root + QStringLiteral("/Apps/Music Store.debug.app/Contents/Linux/musicstore");
  for (const char* name : {"Readme.txt", "Music Store.zip", "MUSIC STORE.ZIP"})
    server->addFile(QStringLiteral("Demo/2.1.0/") + QLatin1String(name), "x");
  const QString https = QStringLiteral("https://localhost:%1/Demo/2.1.0/").arg(server->port());
  const QString http = QStringLiteral("http://localhost:%1/Demo/2.1.0/").arg(server->port());

  // Listed and opened over https though the address says http; the stem
  // matches in any case, the first in page order wins, and the address
  // keeps the slash the folder's address ends with.
  EXPECT_TRUE(qrxupdate::downloadWithBrowser(*updateApp, http, {}));
  EXPECT_EQ(qrxtest::doubles().desktop->openedUrls, QList<QUrl>{QUrl(https + QStringLiteral("/MUSIC%20STORE.ZIP"))});
  EXPECT_EQ(updateApp->pendingQuit(), 0);
  EXPECT_TRUE(dialogs().messages.empty());

  // Through the check itself, with an https base address.
  configuredApp();
  qrxtest::doubles().desktop->openedUrls.clear();
  runCheck("OPENURL");
  EXPECT_EQ(qrxtest::doubles().desktop->openedUrls.size(), 1);
  EXPECT_EQ(updateApp->pendingQuit(), 0);

  // No archive of the application: the alert names the one looked for.
  configuredApp();
  qrxtest::doubles().desktop->openedUrls.clear();
  QFile::remove(server->root() + QStringLiteral("/Demo/2.1.0/Music Store.zip"));
  QFile::remove(server->root() + QStringLiteral("/Demo/2.1.0/MUSIC STORE.ZIP"));
  EXPECT_FALSE(qrxupdate::downloadWithBrowser(*updateApp, http, {}));
  EXPECT_TRUE(qrxtest::doubles().desktop->openedUrls.isEmpty());
  EXPECT_EQ(dialogs().shownTexts(),
            QStringList{QStringLiteral("Update not found :\n") + https + QStringLiteral("/Music Store")});
  EXPECT_FALSE(updateApp->pendingQuit());
}

// ---------------------------------------------------------------- install

TEST_F(UpdateCheckTest, ASignedVersionInstallsEndToEnd) {
  publishSignedBundle();
  dialogs().messageAnswers = {2};  // "Install"
  runCheck("OK");

  ASSERT_EQ(dialogs().messages.size(), 1u) << qPrintable(dialogs().shownTexts().join(u'\n'));
  EXPECT_EQ(dialogs().messages[0].message, QStringLiteral("Download is finished. Install new version ?"));
  EXPECT_TRUE(server->requests().contains(QStringLiteral("GET /") + QLatin1String(kArchiveRaw)));
  EXPECT_TRUE(server->requests().contains(QStringLiteral("GET /") + QLatin1String(kArchiveRaw) + ".sig"));
  ASSERT_EQ(launcher().calls.size(), 1u);
  EXPECT_EQ(launcher().calls[0].program, QStringLiteral("/bin/sh"));
  EXPECT_EQ(launcher().calls[0].elevation, platform::Elevation::ThisUser);
  EXPECT_EQ(updateApp->pendingQuit(), 0);
  // The download folder was private to this user.
  ASSERT_EQ(downloadFolders().size(), 1);

  // The script, run by the launcher, swapped the bundles and relaunched.
  EXPECT_EQ(launchedWith(), (QStringList{QStringLiteral("--tovu-success"), QStringLiteral("1.4.2")}));
  EXPECT_EQ(readFile(bundle + QStringLiteral("/Contents/which")), QByteArray("new"));
  EXPECT_TRUE(QFileInfo(executable).isExecutable());
}

TEST_F(UpdateCheckTest, DownloadFolderIsPrivateAndDeclinedInstallDeletesIt) {
  publishSignedBundle();
  int seenMode = -1;
  dialogs().onMessage = [&](const platform::MessageRequest&) {
    const QStringList folders = downloadFolders();
    struct stat info {};
    if (folders.size() == 1 && ::stat(QFile::encodeName(tmp() + u'/' + folders[0]).constData(), &info) == 0)
      seenMode = int(info.st_mode & 07777);
  };
  dialogs().messageAnswers = {1};  // "Cancel"
  runCheck("OK");
  EXPECT_EQ(seenMode, 0700);
  EXPECT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(downloadFolders().isEmpty());
  EXPECT_TRUE(launcher().calls.empty());
  EXPECT_FALSE(updateApp->pendingQuit());
  EXPECT_EQ(snapshot(root + QStringLiteral("/Apps")), installed);
}

TEST_F(UpdateCheckTest, AnInstallIsRefusedUnlessEverythingVerifies) {
  const KeyPair other = makeKeys();
  const QString archive = QStringLiteral("Music Store.zip");
  struct Refusal {
    const char* what;
    std::function<void(UpdateCheckTest&)> arrange;
    QString reason;
  };
  const std::vector<Refusal> refusals = {
      {"a bad signature",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         const QString sig = t.server->root() + u'/' + QLatin1String(kArchive) + QStringLiteral(".sig");
         QByteArray bytes = QByteArray::fromBase64(readFile(sig).trimmed());
         bytes[10] = char(bytes[10] ^ 1);
         writeFile(sig, bytes.toBase64());
       },
       QRXApplication::kUpdateSignatureInvalid() + archive},
      {"no signature", [](UpdateCheckTest& t) { t.publishArchive(t.newBundleSet(QStringLiteral("unsigned"))); },
       QRXApplication::kUpdateSignatureMissing() + archive + QStringLiteral(".sig")},
      {"an unreadable signature",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         writeFile(t.server->root() + u'/' + QLatin1String(kArchive) + QStringLiteral(".sig"), "not a signature\n");
       },
       QRXApplication::kUpdateSignatureMissing() + archive + QStringLiteral(".sig")},
      {"a signature by another key",
       [&other](UpdateCheckTest& t) {
         t.publishArchive(t.newBundleSet(QStringLiteral("other")));
         t.signArchive(other.secretKey);
       },
       QRXApplication::kUpdateSignatureInvalid() + archive},
      {"a truncated archive",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         const QByteArray whole = readFile(t.server->root() + u'/' + QLatin1String(kArchive));
         t.server->truncate(QLatin1String(kArchiveRaw), whole.size(), whole.left(whole.size() / 2));
       },
       QRXApplication::kUpdateArchiveNotDownloaded() + archive},
      {"an error page in its place",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         t.server->page(QLatin1String(kArchiveRaw), "<html>Internal error</html>", 500);
       },
       QRXApplication::kUpdateArchiveNotDownloaded() + archive},
      {"a redirect to plain http",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         t.server->redirect(QLatin1String(kArchiveRaw), QStringLiteral("http://updates.example.invalid/a.zip"));
       },
       QRXApplication::kUpdateArchiveNotDownloaded() + archive},
      {"an archive holding a link",
       [](UpdateCheckTest& t) {
         const QString set = t.newBundleSet(QStringLiteral("link"));
         ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), set + QStringLiteral("/Music Store.app/Contents/etc")));
         t.publishArchive(set);
         t.signArchive(t.keys.secretKey);
       },
       QRXApplication::kUpdateArchiveNotExtracted() + archive},
      {"an archive holding a .. path",
       [](UpdateCheckTest& t) {
         const QString set = t.newBundleSet(QStringLiteral("dotdot"));
         writeFile(set + QStringLiteral("/aa/evil"), "evil");
         t.publishArchive(set);
         // The entry "aa/evil" renamed "../evil" in place (same length).
         const QString path = t.server->root() + u'/' + QLatin1String(kArchive);
         QByteArray bytes = readFile(path);
         ASSERT_EQ(bytes.count("aa/evil"), 2);
         writeFile(path, bytes.replace("aa/evil", "../evil"));
         t.signArchive(t.keys.secretKey);
       },
       QRXApplication::kUpdateArchiveNotExtracted() + archive},
      {"an archive without the bundle",
       [](UpdateCheckTest& t) {
         const QString set = t.newSet(QStringLiteral("other app"));
         writeFile(set + QStringLiteral("/Other.app/Contents/Linux/musicstore"), "#!/bin/sh\n", true);
         t.publishArchive(set);
         t.signArchive(t.keys.secretKey);
       },
       QRXApplication::kUpdateBundleMissing() + QStringLiteral("Music Store.app")},
      {"a bundle whose executable moved",
       [](UpdateCheckTest& t) {
         const QString set = t.newSet(QStringLiteral("moved"));
         writeFile(set + QStringLiteral("/Music Store.app/Contents/bin/musicstore"), "#!/bin/sh\n", true);
         t.publishArchive(set);
         t.signArchive(t.keys.secretKey);
       },
       QRXApplication::kUpdateBundleMissing() + QStringLiteral("Music Store.app")},
      {"no archive of the application",
       [](UpdateCheckTest& t) { t.server->addFile(QStringLiteral("Demo/2.1.0/Other.zip"), "x"); },
       QRXApplication::kUpdateArchiveMissing()},
      {"a program outside a bundle",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         t.executable = t.root + QStringLiteral("/build/musicstore");
       },
       QRXApplication::kUpdateNotInBundle()},
      {"no key built in",
       [](UpdateCheckTest& t) {
         t.publishSignedBundle();
         t.updateApp->publicKey.clear();
       },
       QRXApplication::kUpdateNoPublicKey()},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    useServer(std::make_unique<LoopbackServer>());
    executable = bundle + QStringLiteral("/Contents/Linux/musicstore");
    refusal.arrange(*this);
    dialogs().messages.clear();
    dialogs().messageAnswers = {2, 2};
    runCheck("OK");
    const QStringList shown = dialogs().shownTexts();
    ASSERT_FALSE(shown.isEmpty());
    // The reason names the file (the folder, for a missing archive).
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("The new version was not installed.\n") + refusal.reason))
        << qPrintable(shown.last());
    EXPECT_TRUE(launcher().calls.empty());
    EXPECT_FALSE(updateApp->pendingQuit());
    EXPECT_TRUE(updateApp->tovuReplacementAppFolder.isEmpty());
    EXPECT_TRUE(downloadFolders().isEmpty());
    EXPECT_EQ(snapshot(root + QStringLiteral("/Apps")), installed);
  }
}

// ------------------------------------------------------------- signatures

TEST(UpdateSignatureTest, SignatureFilesAreReadStrictly) {
  // Bytes whose Base64 holds both "+" and "/".
  const QByteArray signature = QByteArray("\xfb\xef\xbe\xff\xff\xff").repeated(11).left(64);
  const QByteArray text = signature.toBase64();
  struct Case {
    QByteArray text;
    bool read;
  };
  const std::vector<Case> cases = {
      {text, true},
      {"  " + text + "\r\n\n", true},
      {text.left(86), false},                        // unpadded
      {text.left(44) + "\n" + text.mid(44), false},  // broken over lines
      {QByteArray(63, 'a').toBase64(), false},       // too short
      {QByteArray(65, 'a').toBase64(), false},       // too long
      {text.left(85) + "B==", false},                // unused bits set
      {QByteArray(text).replace('/', '_'), false},   // URL alphabet
      {"<html>404</html>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto read = qrxupdate::parseSignatureFile(c.text);
    EXPECT_EQ(read.has_value(), c.read) << c.text.constData();
    if (read) {
      EXPECT_EQ(*read, signature);
    }
  }
}

TEST(UpdateSignatureTest, VerificationNeedsTheSameBytesTheSameKeyAndAKey) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.zip"));
  // Several reading pieces and a part of one.
  writeFile(path, updatetest::patternBytes(3 * 1024 * 1024 + 17));
  const KeyPair keys = makeKeys();
  const KeyPair other = makeKeys();
  const auto signature = qrxupdate::signFile(path, keys.secretKey);
  ASSERT_TRUE(signature.has_value());
  using qrxupdate::Verification;
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, *signature, keys.publicKey), Verification::Valid);
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, *signature, other.publicKey), Verification::Invalid);
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, *signature, QByteArray()), Verification::BadKey);
  EXPECT_EQ(qrxupdate::verifyFileSignature(path + QStringLiteral("x"), *signature, keys.publicKey),
            Verification::Unreadable);
  // Ed25519ph is not the one-shot signature of the same bytes.
  QByteArray plain(64, Qt::Uninitialized);
  const QByteArray content = readFile(path);
  crypto_sign_detached(reinterpret_cast<unsigned char*>(plain.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(content.constData()),
                       static_cast<unsigned long long>(content.size()),
                       reinterpret_cast<const unsigned char*>(keys.secretKey.constData()));
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, plain, keys.publicKey), Verification::Invalid);
  // One byte more, or one changed: no longer valid.
  writeFile(path, content + "x");
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, *signature, keys.publicKey), Verification::Invalid);
  QByteArray changed = content;
  changed[2 * 1024 * 1024] = char(changed[2 * 1024 * 1024] ^ 0x40);
  writeFile(path, changed);
  EXPECT_EQ(qrxupdate::verifyFileSignature(path, *signature, keys.publicKey), Verification::Invalid);
}

}  // namespace
