// Shared set-up of the online update's tests: an application whose update
// hooks (base address, project folder, proxy) and icon answer what the test
// sets, preferences in a temporary folder, a short transfer time-out, the
// Desktop in a temporary folder, and the loopback server (LoopbackServer.h).
#pragma once

#include "app/AppTestSupport.h"
#include "update/LoopbackServer.h"

#include "appbase/PreferenceFunctions.h"
#include "platform/PrivateTemp.h"
#include "update/DesktopFolder.h"
#include "update/QRXHTTPSocket.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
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

class UpdateApp : public apptest::ScriptedApp {
public:
  std::optional<QString> baseFolder, projectFolder, proxyAddress;
  std::optional<qint64> proxyPort;
  QPixmap icon;

protected:
  QString Hook_GetOnlineUpdateBaseFolder() override { return baseFolder.value_or(QString()); }
  QString Hook_GetOnlineUpdateProjectFolder() override { return projectFolder.value_or(QString()); }
  QString Hook_QRXServerProxyIPAddress() override { return proxyAddress.value_or(QString()); }
  qint64 Hook_QRXServerProxyIPPort() override { return proxyPort.value_or(0); }
  QPixmap DefineApplicationIcon() override { return icon; }
};

// Requests give up after half a second of silence instead of a minute.
class UpdateTest : public apptest::AppTest {
protected:
  void SetUp() override {
    apptest::AppTest::SetUp();
    mTimeout = QRXHTTPSocket::setTransferTimeoutMs(500);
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
