// QRXApplication::DownloadUpdate and the update settings it reads, with
// the Desktop in a temporary folder and the loopback server as update
// server.
#include "update/UpdateTestSupport.h"

#include "appbase/Thermo.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

class DownloadUpdate : public UpdateTest {
protected:
  void SetUp() override {
    UpdateTest::SetUp();
    UpdateApp& app = makeUpdateApp();
    app.baseFolder = server.baseUrl();
    app.projectFolder = QStringLiteral("Demo");
    server.addFile(QStringLiteral("Demo/lastversion"), "2.1.0\n");
    server.addFile(QStringLiteral("Demo/2.1.0/Music Store.zip"), archive);
    server.addFile(QStringLiteral("Demo/2.1.0/whatsnew"), "{\\rtf1 notes}");
  }
  QString versionFolder() const { return desktop() + QStringLiteral("/Demo(2.1.0)"); }
  QStringList entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }
  bool progressWindowOpen() const {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<Thermo*>(window) && window->isVisible()) return true;
    return false;
  }

  LoopbackServer server;
  const QByteArray archive = patternBytes(1024 * 1024 + 3);
};

TEST_F(DownloadUpdate, EveryListedFileArrivesInTheVersionsFolderOnTheDesktop) {
  ASSERT_FALSE(QFileInfo::exists(desktop()));
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), QString());
  // Names are used as listed, escapes included, for the address and the file.
  EXPECT_EQ(entries(versionFolder()), QStringList({"Music%20Store.zip", "whatsnew"}));
  EXPECT_TRUE(readFile(versionFolder() + QStringLiteral("/Music%20Store.zip")) == archive);
  EXPECT_EQ(readFile(versionFolder() + QStringLiteral("/whatsnew")), QByteArray("{\\rtf1 notes}"));
  EXPECT_EQ(server.requests(),
            QStringList({"GET /Demo/2.1.0/", "GET /Demo/2.1.0/Music%20Store.zip", "GET /Demo/2.1.0/whatsnew"}));
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList());
}

TEST_F(DownloadUpdate, WhatIsAlreadyAtTheTarget) {
  // A file (such as a fresh temporary item) becomes a folder of that name.
  const QString item = dir.filePath(QStringLiteral("download-item"));
  QFile file(item);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), item);
  EXPECT_TRUE(QFileInfo(item).isDir());
  EXPECT_EQ(entries(item), QStringList({"Music%20Store.zip", "whatsnew"}));

  // A folder with content stays, and receives the version's files.
  const QString kept = dir.filePath(QStringLiteral("kept"));
  ASSERT_TRUE(QDir().mkpath(kept + QStringLiteral("/inner")));
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), kept);
  EXPECT_EQ(entries(kept), QStringList({"Music%20Store.zip", "inner", "whatsnew"}));

  // A link at the place goes, not what it points to.
  const QString pointed = dir.filePath(QStringLiteral("pointed"));
  ASSERT_TRUE(QDir().mkpath(pointed));
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(pointed, link));
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), link);
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_EQ(entries(link).size(), 2);
  EXPECT_EQ(entries(pointed), QStringList());
}

TEST_F(DownloadUpdate, WithoutProjectFolderNothingHappens) {
  updateApp->projectFolder = QString();
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), QString());
  EXPECT_FALSE(QFileInfo::exists(desktop()));
  EXPECT_EQ(server.requests(), QStringList());
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList());
}

TEST_F(DownloadUpdate, AnEmptyOrForeignListingLeavesAnEmptyFolderWithoutMessage) {
  server.page(QStringLiteral("Demo/3.0.0/"), "<html><body>Nothing here</body></html>");
  updateApp->DownloadUpdate(QStringLiteral("3.0.0"), QString());
  updateApp->DownloadUpdate(QStringLiteral("4.0.0"), QString());  // the error page of a missing folder
  EXPECT_TRUE(QFileInfo(desktop() + QStringLiteral("/Demo(3.0.0)")).isDir());
  EXPECT_EQ(entries(desktop() + QStringLiteral("/Demo(3.0.0)")), QStringList());
  EXPECT_EQ(entries(desktop() + QStringLiteral("/Demo(4.0.0)")), QStringList());
  EXPECT_FALSE(progressWindowOpen());
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList());
}

TEST_F(DownloadUpdate, UnsafeListedNamesAreSkipped) {
  server.page(QStringLiteral("Demo/5.0.0/"), "<pre>\n<img alt=\"[   ]\"> <a href=\"../../escape.txt\">x</a>\n"
                                             "<img alt=\"[DIR]\"> <a href=\"sub/\">sub/</a>\n"
                                             "<img alt=\"[DIR]\"> <a href=\"..\">..</a>\n"
                                             "<img alt=\"[   ]\"> <a href=\"a\\b.txt\">x</a>\n"
                                             "<img alt=\"[   ]\"> <a href=\"ok.txt\">ok.txt</a>\n</pre>\n");
  server.addFile(QStringLiteral("Demo/5.0.0/ok.txt"), "fine");
  updateApp->DownloadUpdate(QStringLiteral("5.0.0"), QString());
  EXPECT_EQ(entries(desktop()), QStringList({"Demo(5.0.0)"}));
  EXPECT_EQ(entries(desktop() + QStringLiteral("/Demo(5.0.0)")), QStringList({"ok.txt"}));
  EXPECT_EQ(server.requests(), QStringList({"GET /Demo/5.0.0/", "GET /Demo/5.0.0/ok.txt"}));
}

TEST_F(DownloadUpdate, TheDesktopFolderNameIsOnePlainComponent) {
  updateApp->projectFolder = QStringLiteral("Demo");
  server.page(QStringLiteral("Demo/../x/"), "");
  updateApp->DownloadUpdate(QStringLiteral("../x"), QString());
  EXPECT_EQ(entries(desktop()), QStringList({"Demo(.._x)"}));
}

TEST_F(DownloadUpdate, GoesThroughTheProxyOfTheUpdateSettings) {
  updateApp->baseFolder = QStringLiteral("https://updates.example.invalid/");
  updateApp->proxyAddress = QStringLiteral("127.0.0.1");
  updateApp->proxyPort = server.port();
  updateApp->DownloadUpdate(QStringLiteral("2.1.0"), QString());
  EXPECT_EQ(server.requests(), QStringList({"CONNECT updates.example.invalid:443"}));
  EXPECT_EQ(entries(versionFolder()), QStringList());
}

TEST_F(DownloadUpdate, TheUpdateSettings) {
  UpdateApp& app = *updateApp;
  app.baseFolder.reset();
  EXPECT_EQ(app.GetOnlineUpdateBaseFolder(), QStringLiteral("https://updates.qrx.invalid/"));
  EXPECT_TRUE(QUrl(app.GetOnlineUpdateBaseFolder()).host().endsWith(QStringLiteral(".invalid")));
  EXPECT_EQ(app.GetOnlineUpdatePath(), QStringLiteral("https://updates.qrx.invalid/Demo"));
  app.baseFolder = QStringLiteral("https://example.com/updates/");
  EXPECT_EQ(app.GetOnlineUpdatePath(), QStringLiteral("https://example.com/updates/Demo"));
  app.projectFolder.reset();
  EXPECT_EQ(app.GetOnlineUpdatePath(), QString());
  EXPECT_FALSE(app.HasOnlineUpdate());

  // Without the program's address and without "ipproxy": no proxy, port 0
  // whatever the program's port.
  ASSERT_FALSE(Utilitaires::PreferenceExists(QStringLiteral("ipproxy")));
  app.proxyPort = 8080;
  EXPECT_EQ(app.GetOnlineUpdateProxy().address, QString());
  EXPECT_EQ(app.GetOnlineUpdateProxy().port, 0);
  // The program's proxy wins; the preferences are not read then.
  Utilitaires::SetPrefValue(QStringLiteral("ipproxy"), QStringLiteral("pref.example.com"));
  Utilitaires::SetPrefValue(QStringLiteral("ipportproxy"), QStringLiteral("8080.9"));
  app.proxyAddress = QStringLiteral("hook.example.com");
  app.proxyPort = 3128;
  EXPECT_EQ(app.GetOnlineUpdateProxy().address, QStringLiteral("hook.example.com"));
  EXPECT_EQ(app.GetOnlineUpdateProxy().port, 3128);
  // Without its address: the preferences, the port's whole part.
  app.proxyAddress.reset();
  EXPECT_EQ(app.GetOnlineUpdateProxy().address, QStringLiteral("pref.example.com"));
  EXPECT_EQ(app.GetOnlineUpdateProxy().port, 8080);
  Utilitaires::SetPrefValue(QStringLiteral("ipportproxy"), QStringLiteral("none"));
  EXPECT_EQ(app.GetOnlineUpdateProxy().port, 0);
}

}  // namespace
