// Shared set-up of the online update's tests: an application whose update
// hooks (base address, project folder, proxy, archive key) and icon answer what the test
// sets, preferences in a temporary folder, a short transfer time-out, the
// Desktop in a temporary folder, and the loopback server (LoopbackServer.h).
#pragma once

#include "app/AppTestSupport.h"
#include "update/LoopbackServer.h"

#include "appbase/PreferenceFunctions.h"
#include "platform/PrivateTemp.h"
#include "support/Doubles.h"
#include "update/DesktopFolder.h"
#include "update/QRXHTTPSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace updatetest {

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Bytes that show any change: every value of a byte, many times over.
inline QByteArray patternBytes(qint64 size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
  file.write(bytes);
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A stub executable that records its arguments, one a line, in the file
// record (written whole, by a rename).
inline QByteArray stubExecutable(const QString& record) {
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".part' && /bin/mv '" + record.toUtf8() +
         ".part' '" + record.toUtf8() + "'\n";
}

// A clock that moves on a sixtieth of a second each time it is read, so the
// updater's one-second wait ends after sixty polls.
class SteppingClock : public qrxtest::FakeClock {
public:
  qint64 ticks() const override { return ++reads; }
  mutable qint64 reads = 0;
};

class UpdateApp : public apptest::ScriptedApp {
public:
  std::optional<QString> baseFolder, projectFolder, proxyAddress;
  std::optional<qint64> proxyPort;
  QByteArray publicKey;  // the built-in key of update archives (none by default)
  // Called instead of DownloadUpdate when set.
  std::function<void(const QString& version, const QString& folder)> downloadSpy;

  void DownloadUpdate(const QString& version, const QString& folder) override {
    if (downloadSpy)
      downloadSpy(version, folder);
    else
      QRXApplication::DownloadUpdate(version, folder);
  }
  QPixmap icon;

protected:
  QString Hook_GetOnlineUpdateBaseFolder() override { return baseFolder.value_or(QString()); }
  QString Hook_GetOnlineUpdateProjectFolder() override { return projectFolder.value_or(QString()); }
  QString Hook_QRXServerProxyIPAddress() override { return proxyAddress.value_or(QString()); }
  qint64 Hook_QRXServerProxyIPPort() override { return proxyPort.value_or(0); }
  QByteArray Hook_GetOnlineUpdatePublicKey() override { return publicKey; }
  QPixmap DefineApplicationIcon() override { return icon; }
};

// Requests give up after five seconds of silence instead of a minute: long
// enough for a cold first request on a loaded machine. Tests of a server that
// falls silent shorten it further where they wait for it.
class UpdateTest : public apptest::AppTest {
protected:
  void SetUp() override {
    apptest::AppTest::SetUp();
    mTimeout = QRXHTTPSocket::setTransferTimeoutMs(5000);
    ASSERT_TRUE(desktopParent.isValid());
    mDesktop = qrxupdate::installDesktopFolderFunction([this] { return desktop(); });
  }
  void TearDown() override {
    updateApp.reset();
    QRXHTTPSocket::setTransferTimeoutMs(mTimeout);
    qrxupdate::installDesktopFolderFunction(mDesktop);
    LoopbackServer::trustCertificate(false);
    apptest::AppTest::TearDown();
  }

  UpdateApp& makeUpdateApp() {
    updateApp.reset();
    updateApp = std::make_unique<UpdateApp>();
    updateApp->setVersion(1, 4, 2, SimpleApplication::Final, 0);
    updateApp->setMenuBar(bar);
    Utilitaires::InitPreferences();
    return *updateApp;
  }

  // The user's Desktop, not made until a download makes it.
  QString desktop() const { return desktopParent.filePath(QStringLiteral("Desktop")); }

  QTemporaryDir desktopParent;
  std::unique_ptr<UpdateApp> updateApp;

private:
  int mTimeout = 0;
  qrxupdate::DesktopFolderFunction mDesktop;
};

}  // namespace updatetest
