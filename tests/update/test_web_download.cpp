// The web download functions against the loopback server: destinations,
// error pages, transport failures within the time-outs, redirects, the
// address rule, TLS trust, the proxy, progress, listings and texts.
#include "update/UpdateTestSupport.h"

#include "appbase/Thermo.h"
#include "update/QRXHTTPSocket.h"
#include "update/WebToolModule.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace updatetest;
using WebToolModule::GetFileAtUrl;

namespace {

// Downloads files with GetFileAtUrl, and with QRXHTTPSocket directly, and compares the returned
// path, the HTTP status, the server's request log and the files left on disk. A test first tells
// the server how to answer a path (a file, a redirect, a stall, a cut answer) and then requests
// the address that server.url builds for it. The destination path coming back means that an answer
// was stored, an error page included; an empty string means that nothing was. GoogleTest builds a
// new fixture for each test, so the server's answers and log start afresh, which the exact
// comparisons of requests() rely on.
class WebDownload : public UpdateTest {
protected:
  QString privateFile(const QString& name) { return platform::privateTempFolder() + QLatin1Char('/') + name; }
  // Builds the path and creates nothing, so a file found there was written by the download or by
  // the test itself.
  QString destination(const QString& name) { return dir.filePath(name); }

  LoopbackServer server;
};

TEST_F(WebDownload, WithoutDestinationLandsInThePrivateFolderUnderTheLastPart) {
  server.addFile(QStringLiteral("Demo/2.1.0/whatsnew"), "notes of 2.1.0");
  server.addFile(QStringLiteral("Demo/2.2.0/whatsnew"), "notes of 2.2.0");
  // The arguments after the address are the destination, the proxy host and the proxy port; here
  // all three are left empty or zero.
  const QString first = GetFileAtUrl(server.url(QStringLiteral("Demo/2.1.0/whatsnew")), QString(), QString(), 0);
  EXPECT_EQ(first, privateFile(QStringLiteral("whatsnew")));
  EXPECT_EQ(readFile(first), QByteArray("notes of 2.1.0"));
  // The second of the same name replaces the first.
  const QString second = GetFileAtUrl(server.url(QStringLiteral("Demo/2.2.0/whatsnew")), QString(), QString(), 0);
  // Both calls return the same path, so a caller must read the first text before it fetches
  // another file of that name.
  EXPECT_EQ(second, first);
  EXPECT_EQ(readFile(second), QByteArray("notes of 2.2.0"));
  // A folder's address ends with "/": its listing page goes to tempFileGetUrl.
  const QString listing = GetFileAtUrl(server.url(QStringLiteral("Demo/")), QString(), QString(), 0);
  EXPECT_EQ(listing, privateFile(QStringLiteral("tempFileGetUrl")));
  EXPECT_TRUE(readFile(listing).contains("href=\"2.1.0/\""));
}

TEST_F(WebDownload, WithoutDestinationReplacesAPlantedLinkNotItsTarget) {
  const QString victim = destination(QStringLiteral("victim"));
  // Opening for writing creates the empty file, and the temporary QFile closes it again at the end
  // of the statement.
  QFile(victim).open(QIODevice::WriteOnly);
  const QString planted = privateFile(QStringLiteral("lastversion"));
  // QFile::link does not overwrite an existing name, so a file left there earlier would make the
  // assertion below fail.
  QFile::remove(planted);
  ASSERT_TRUE(QFile::link(victim, planted));
  server.addFile(QStringLiteral("lastversion"), "9.9.9\n");
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("lastversion")), QString(), QString(), 0), planted);
  // A write through the link would leave the link in place and put "9.9.9" into the victim. The
  // link must therefore have become a regular file, and the victim must still be empty.
  EXPECT_FALSE(QFileInfo(planted).isSymLink());
  EXPECT_EQ(readFile(planted), QByteArray("9.9.9\n"));
  EXPECT_EQ(readFile(victim), QByteArray());
}

TEST_F(WebDownload, WithDestinationWritesThereByteForByte) {
  // 3 * 1048576 + 17 gives 3145745 bytes, an odd size that leaves a short last piece when the data
  // is copied in even blocks.
  const QByteArray bytes = patternBytes(3 * 1024 * 1024 + 17);
  server.addFile(QStringLiteral("Demo/2.1.0/App.zip"), bytes);
  const QString target = destination(QStringLiteral("App.zip"));
  // No HTTP status is -1, so the 200 below can only have been written by the call.
  int status = -1;
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("Demo/2.1.0/App.zip")), target, QString(), 0, nullptr, &status),
            target);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(readFile(target) == bytes);
}

TEST_F(WebDownload, AnErrorPageIsContentAndItsStatusIsKept) {
  const QString target = destination(QStringLiteral("whatsnew"));
  int status = 0;
  // Nothing was added under this path, yet the call returns the target as it does for a 200. A
  // caller that must tell the wanted file from an error page has to look at the status.
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("Demo/9.9.9/whatsnew")), target, QString(), 0, nullptr, &status),
            target);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(readFile(target), LoopbackServer::errorPage(QStringLiteral("Demo/9.9.9/whatsnew")));
}

TEST_F(WebDownload, TransportFailuresGiveNoneAndLeaveNoPartialFile) {
  // Every stalled request waits out the silence; TearDown restores the limit.
  QRXHTTPSocket::setTransferTimeoutMs(500);
  // The announced length of 1000 bytes is never reached: 100 bytes come before the first silence,
  // none before the second, and the third answer is cut after 600.
  server.stall(QStringLiteral("stalled.zip"), 1000, QByteArray(100, 'x'));
  server.stall(QStringLiteral("silent.zip"), 1000, QByteArray());
  server.truncate(QStringLiteral("short.zip"), 1000, QByteArray(600, 'y'));
  QTcpServer closed;
  // Port 0 lets the system pick a free port. Once the listener is closed nothing answers there, so
  // the connection is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString unreachable = QStringLiteral("http://127.0.0.1:%1/file").arg(closed.serverPort());
  closed.close();
  // Each address is fetched three times: without progress, with progress and without a
  // destination. The two silent ones wait 500 ms each time, so these six waits alone take about 3
  // seconds.
  for (const QString& address : {server.url(QStringLiteral("stalled.zip")), server.url(QStringLiteral("silent.zip")),
                                 server.url(QStringLiteral("short.zip")), unreachable}) {
    // All turns share this one name, so a file left by one of them would also show up in the next.
    const QString target = destination(QStringLiteral("download"));
    for (bool withProgress : {false, true}) {
      Thermo progress(QString(), 0, true);
      int status = -1;
      EXPECT_EQ(GetFileAtUrl(address, target, QString(), 0, withProgress ? &progress : nullptr, &status), QString())
          << address.toStdString();
      EXPECT_FALSE(QFileInfo::exists(target)) << address.toStdString();
      // Nothing but the destination's name was ever used in the folder.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << address.toStdString();
    }
    // Without a destination neither.
    EXPECT_EQ(GetFileAtUrl(address, QString(), QString(), 0), QString());
  }
  // Without a destination the last part of the address is the file name, so this is where a
  // partial file would have been left.
  EXPECT_FALSE(QFileInfo::exists(privateFile(QStringLiteral("short.zip"))));
}

TEST_F(WebDownload, AFailedDownloadLeavesAnEarlierFileAsItWas) {
  const QString target = destination(QStringLiteral("App.zip"));
  QFile earlier(target);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier");
  // QFile buffers its writes; closing puts the seven bytes on disk before the download and the
  // later comparison.
  earlier.close();
  // Three of 50 announced bytes arrive, so the answer begins and then breaks off. Emptying the
  // target at the first byte would already have lost the earlier content.
  server.truncate(QStringLiteral("App.zip"), 50, "cut");
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("App.zip")), target, QString(), 0), QString());
  EXPECT_EQ(readFile(target), QByteArray("earlier"));
}

TEST_F(WebDownload, RedirectsWithinLoopbackAreFollowed) {
  // A second server has a port of its own, so the first redirect leaves the original host and port
  // but stays on loopback.
  LoopbackServer other;
  other.addFile(QStringLiteral("real/App.zip"), "moved content");
  server.addFile(QStringLiteral("here/App.zip"), "relative content");
  server.redirect(QStringLiteral("old/App.zip"), other.url(QStringLiteral("real/App.zip")), 301);
  // This location has no host and must be resolved against the server that sent it.
  server.redirect(QStringLiteral("rel/App.zip"), QStringLiteral("/here/App.zip"));
  const QString target = destination(QStringLiteral("App.zip"));
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("old/App.zip")), target, QString(), 0), target);
  EXPECT_EQ(readFile(target), QByteArray("moved content"));
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("rel/App.zip")), target, QString(), 0), target);
  EXPECT_EQ(readFile(target), QByteArray("relative content"));
  // One entry shows that the absolute redirect reached the second server and that the relative one
  // did not.
  EXPECT_EQ(other.requests(), QStringList({"GET /real/App.zip"}));
}

// The loopback server is also the proxy (Qt sends even loopback requests
// through a proxy it is given): a request that the rule let through would
// reach it as "GET http://…".
TEST_F(WebDownload, PlainHttpElsewhereIsRefusedWithoutARequest) {
  server.redirect(QStringLiteral("old/App.zip"), QStringLiteral("http://updates.example.com/App.zip"));
  const QString target = destination(QStringLiteral("App.zip"));
  const QString proxy = QStringLiteral("127.0.0.1");
  // The first request is allowed, since its address is on loopback. The redirect in its answer
  // names another host over plain HTTP, and the rule must stop the download there.
  EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("old/App.zip")), target, proxy, server.port()), QString());
  EXPECT_EQ(GetFileAtUrl(QStringLiteral("http://updates.example.com/App.zip"), target, proxy, server.port()),
            QString());
  // The host is loopback, so it is the scheme that gets this address refused. This call and the
  // next name no proxy, so their evidence is the empty result and not the request log.
  EXPECT_EQ(GetFileAtUrl(QStringLiteral("ftp://127.0.0.1/App.zip"), target, QString(), 0), QString());
  EXPECT_EQ(GetFileAtUrl(QString(), target, QString(), 0), QString());
  // A request sent through a proxy carries the whole address instead of just the path, hence the
  // full URL after "GET ".
  EXPECT_EQ(server.requests(), QStringList({server.url(QStringLiteral("old/App.zip")).prepend("GET ")}));
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(WebDownload, TheProxyAddressAndPortAreUsed) {
  const QString target = destination(QStringLiteral("App.zip"));
  // Names under .invalid never resolve, so the request can be seen at the server only if the host
  // name was handed to the proxy. The download itself still yields nothing.
  EXPECT_EQ(GetFileAtUrl(QStringLiteral("https://updates.example.invalid/Demo/App.zip"), target,
                         QStringLiteral("127.0.0.1"), server.port()),
            QString());
  // HTTPS through a proxy begins with CONNECT, and the address names no port, so the HTTPS default
  // 443 appears.
  EXPECT_EQ(server.requests(), QStringList({"CONNECT updates.example.invalid:443"}));

  QRXHTTPSocket socket;
  // Port 0 stands for "not given" and becomes 80, as the check of port() shows.
  socket.SetProxy(QStringLiteral("proxy.example.com"), 0);
  EXPECT_EQ(socket.proxy().type(), QNetworkProxy::HttpProxy);
  EXPECT_EQ(socket.proxy().hostName(), QStringLiteral("proxy.example.com"));
  EXPECT_EQ(socket.proxy().port(), 80);
  socket.SetProxy(QStringLiteral("proxy.example.com"), 3128);
  EXPECT_EQ(socket.proxy().port(), 3128);
  // An empty host switches the proxy off even with a port given. NoProxy means a direct
  // connection, whereas DefaultProxy would fall back to the application's proxy.
  socket.SetProxy(QString(), 3128);
  EXPECT_EQ(socket.proxy().type(), QNetworkProxy::NoProxy);
}

TEST_F(WebDownload, TlsServesOnlyACertificateTheClientTrusts) {
  LoopbackServer tls(LoopbackServer::Mode::Tls);
  tls.addFile(QStringLiteral("Demo/lastversion"), "2.1.0\n");
  const QString target = destination(QStringLiteral("lastversion"));
  // This attempt has to come before trustCertificate. The handshake fails before an HTTP request
  // is sent, so the server's log stays empty.
  EXPECT_EQ(GetFileAtUrl(tls.url(QStringLiteral("Demo/lastversion")), target, QString(), 0), QString());
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(tls.requests(), QStringList());
  LoopbackServer::trustCertificate(true);
  EXPECT_EQ(GetFileAtUrl(tls.url(QStringLiteral("Demo/lastversion")), target, QString(), 0), target);
  EXPECT_EQ(readFile(target), QByteArray("2.1.0\n"));
  // The certificate names 127.0.0.1 too.
  const QString byAddress = QStringLiteral("https://127.0.0.1:%1/Demo/lastversion").arg(tls.port());
  EXPECT_EQ(GetFileAtUrl(byAddress, target, QString(), 0), target);
}

TEST_F(WebDownload, ProgressGoesIntoTheProgressWindowBusyWithoutALength) {
  const QByteArray bytes = patternBytes(2 * 1024 * 1024);
  server.addFile(QStringLiteral("App.zip"), bytes);
  server.addFile(QStringLiteral("Unknown.zip"), bytes);
  // Both names serve the same bytes, so a difference between the two progress windows comes from
  // the missing length alone.
  server.withoutLength(QStringLiteral("Unknown.zip"));
  {
    Thermo progress(QString(), 0, true);
    const QString target = destination(QStringLiteral("App.zip"));
    EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("App.zip")), target, QString(), 0, &progress), target);
    EXPECT_EQ(progress.longMax(), double(bytes.size()));
    EXPECT_EQ(progress.longValue(), double(bytes.size()));
    // The window keeps the byte count, here 2097152, in longMax, while the bar itself ends at 200;
    // the two scales must not be mixed up.
    EXPECT_EQ(progress.Thermobar()->maximum(), 200);
    EXPECT_TRUE(readFile(target) == bytes);
  }
  {
    Thermo progress(QString(), 0, true);
    const QString target = destination(QStringLiteral("Unknown.zip"));
    EXPECT_EQ(GetFileAtUrl(server.url(QStringLiteral("Unknown.zip")), target, QString(), 0, &progress), target);
    // Without a length the maximum stays 0, which QProgressBar shows as busy when its minimum is 0
    // too, but the received bytes are still counted.
    EXPECT_EQ(progress.longMax(), 0.0);
    EXPECT_EQ(progress.Thermobar()->maximum(), 0);  // a busy bar
    EXPECT_EQ(progress.longValue(), double(bytes.size()));
    EXPECT_TRUE(readFile(target) == bytes);
  }
}

// The socket's own events: progress as the data comes, one completion
// after the whole answer, none for a failure.
class CountingSocket : public QRXHTTPSocket {
public:
  // One entry per completion, made of the address path, the status and the bare file name, so that
  // the changing test folder does not matter.
  QStringList completions;
  qint64 lastReceived = 0, lastTotal = 0, bytesSeen = 0;

protected:
  void ReceiveProgress(qint64 received, qint64 total, const QByteArray& data) override {
    lastReceived = received;
    lastTotal = total;
    // The first argument is a running total, the data just the new piece. The sum of the pieces
    // equals the total only if none is lost or delivered twice.
    bytesSeen += data.size();
  }
  void DownloadComplete(const QUrl& address, int status, const QList<QPair<QByteArray, QByteArray>>&,
                        const QString& file) override {
    completions << QStringLiteral("%1 %2 %3").arg(address.path()).arg(status).arg(QFileInfo(file).fileName());
  }
};

TEST_F(WebDownload, TheSocketRaisesProgressAndOneCompletion) {
  const QByteArray bytes = patternBytes(1024 * 1024);
  server.addFile(QStringLiteral("App.zip"), bytes);
  server.truncate(QStringLiteral("short.zip"), 1000, "cut");
  CountingSocket socket;
  socket.Get(server.url(QStringLiteral("App.zip")), destination(QStringLiteral("App.zip")));
  // Get only starts the transfer and Poll moves it on. The loop has to test both flags, because a
  // failed download never becomes complete and would otherwise be polled for ever.
  EXPECT_FALSE(socket.isDownloadComplete());
  while (!socket.isDownloadComplete() && !socket.hasFailed()) socket.Poll();
  EXPECT_EQ(socket.completions, QStringList({"/App.zip 200 App.zip"}));
  EXPECT_EQ(socket.lastReceived, bytes.size());
  EXPECT_EQ(socket.lastTotal, bytes.size());
  EXPECT_EQ(socket.bytesSeen, bytes.size());

  // A fresh socket starts with an empty completion list, so the success above cannot hide a
  // completion wrongly raised for the failure.
  CountingSocket failing;
  failing.Get(server.url(QStringLiteral("short.zip")), destination(QStringLiteral("short.zip")));
  while (!failing.isDownloadComplete() && !failing.hasFailed()) failing.Poll();
  EXPECT_TRUE(failing.hasFailed());
  EXPECT_FALSE(failing.isDownloadComplete());
  EXPECT_EQ(failing.completions, QStringList());
}

TEST_F(WebDownload, ListingsAndTextsOfTheServer) {
  // The two blanks before the line end belong to the text: ReadLine below takes off the line end
  // and nothing else.
  server.addFile(QStringLiteral("Demo/lastversion"), "2.1.0  \r\nold line\r\n");
  server.addFile(QStringLiteral("Demo/2.1.0/App.zip"), "zip");
  // The byte E9 alone is not valid UTF-8; it must come out as "é" through the Windows-1252
  // reading.
  server.addFile(QStringLiteral("Demo/2.1.0/whatsnew"), "caf\xE9");
  // The listing names direct entries only, so the two files under 2.1.0 appear as the single
  // folder "2.1.0/".
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(server.url(QStringLiteral("Demo/")), QString(), 0),
            QStringList({"2.1.0/", "lastversion"}));
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(server.url(QStringLiteral("Demo/2.1.0/")), QString(), 0),
            QStringList({"App.zip", "whatsnew"}));
  // An error page, a file in another form, an unreachable server: no names.
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(server.url(QStringLiteral("Demo/9.9.9/")), QString(), 0), QStringList());
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(server.url(QStringLiteral("Demo/lastversion")), QString(), 0),
            QStringList());
  server.page(QStringLiteral("empty/"), QByteArray());
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(server.url(QStringLiteral("empty/")), QString(), 0), QStringList());
  EXPECT_EQ(WebToolModule::GetFilesNamesAtURL(QStringLiteral("http://127.0.0.1:1/Demo/"), QString(), 0), QStringList());

  auto version = WebToolModule::GetTextFileAtUrl(server.url(QStringLiteral("Demo/lastversion")), QString(), QString(),
                                                 0);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->ReadLine(), QStringLiteral("2.1.0  "));
  auto notes = WebToolModule::GetTextFileAtUrl(server.url(QStringLiteral("Demo/2.1.0/whatsnew")), QString(), QString(),
                                               0);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->ReadAll(), QString::fromUtf8("café"));
  // A transport failure gives a null result, so callers must test it before they read.
  EXPECT_FALSE(WebToolModule::GetTextFileAtUrl(QStringLiteral("http://127.0.0.1:1/x"), QString(), QString(), 0));
}

}  // namespace
