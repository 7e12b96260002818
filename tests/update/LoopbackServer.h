// A small HTTP server on 127.0.0.1 (a free port) for the online update's
// tests and benchmark: it serves a folder tree the way the update server
// does, and misbehaves on request.
//
// - Files of root() are served with their length; a path ending in "/"
//   that names a folder answers the folder's listing page, one entry per
//   line in the listing form (alt="[DIR]"> <a href="name/">), names
//   %-escaped as a web server writes them; anything missing answers 404
//   with an HTML error page.
// - redirect(): a 302 (or the given status) to a location;
//   stall(): headers and the first bytes, then silence;
//   truncate(): a length announced, fewer bytes sent, then the connection
//   closed; withoutLength(): the body with no length, ended by the close;
//   page(): a fixed answer body for a path.
// - As an HTTP proxy it answers a plain request ("GET http://host/path")
//   from its own tree and refuses a CONNECT with 403; both are logged.
// - Tls mode speaks HTTPS with the certificate of LoopbackCertificate.h
//   for "localhost" and 127.0.0.1; clients trust it only when a test adds
//   it to the default configuration's authorities (trustCertificate()).
// - requests() logs "METHOD target" of every request, in order.
//
// Every answer closes its connection, so each request is one connection.
// Bodies are sent from the file in pieces as the socket drains, so a large
// file costs no memory. The server runs on the thread that made it: a
// client on the same thread must wait in an event loop (as the download
// functions do).
#pragma once

#include "update/LoopbackCertificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

namespace updatetest {

class LoopbackServer : public QTcpServer {
public:
  enum class Mode { Plain, Tls };

  explicit LoopbackServer(Mode mode = Mode::Plain) : mMode(mode) { listen(QHostAddress::LocalHost, 0); }
  ~LoopbackServer() override { close(); }

  quint16 port() const { return serverPort(); }
  // "http://127.0.0.1:port/", or "https://localhost:port/" in Tls mode.
  QString baseUrl() const {
    return mMode == Mode::Tls ? QStringLiteral("https://localhost:%1/").arg(port())
                              : QStringLiteral("http://127.0.0.1:%1/").arg(port());
  }
  QString url(const QString& path) const { return baseUrl() + path; }

  // The folder tree served; path is relative to it ("Demo/2.1.0/whatsnew").
  QString root() const { return mRoot.path(); }
  void addFile(const QString& path, const QByteArray& bytes) {
    const QString full = root() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }
  void addFolder(const QString& path) { QDir().mkpath(root() + QLatin1Char('/') + path); }

  // Paths are given without the leading "/".
  void redirect(const QString& path, const QString& location, int status = 302) {
    mRedirects.insert(path, {location, status});
  }
  void stall(const QString& path, qint64 announced, const QByteArray& first) {
    mStalls.insert(path, {announced, first});
  }
  void truncate(const QString& path, qint64 announced, const QByteArray& sent) {
    mTruncations.insert(path, {announced, sent});
  }
  void withoutLength(const QString& path) { mWithoutLength << path; }
  void page(const QString& path, const QByteArray& body, int status = 200) { mPages.insert(path, {body, status}); }

  QStringList requests() const { return mRequests; }
  void clearRequests() { mRequests.clear(); }

  // The server's certificate among the default TLS configuration's
  // authorities (trusted), or the default configuration put back.
  static void trustCertificate(bool trusted) {
    static const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration configuration = original;
    if (trusted) configuration.addCaCertificate(certificate());
    QSslConfiguration::setDefaultConfiguration(configuration);
  }
  static QSslCertificate certificate() { return QSslCertificate(QByteArray(kLoopbackCertificate), QSsl::Pem); }

  // The error page of a missing file, as a web server writes it.
  static QByteArray errorPage(const QString& path) {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head>\n<title>404 Not Found</title>\n"
           "</head><body>\n<h1>Not Found</h1>\n<p>The requested URL /" +
           path.toUtf8() + " was not found on this server.</p>\n</body></html>\n";
  }

  // The listing page of a folder of the tree, entries sorted by name.
  QByteArray listingPage(const QString& path) const {
    QByteArray page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html>\n <head>\n  <title>Index of /" +
        path.toUtf8() + "</title>\n </head>\n <body>\n<h1>Index of /" + path.toUtf8() +
        "</h1>\n<pre><img src=\"/icons/blank.gif\" alt=\"Icon \"> <a href=\"?C=N;O=D\">Name</a>"
        "                    <a href=\"?C=M;O=A\">Last modified</a>      <a href=\"?C=S;O=A\">Size</a>"
        "\n<hr><img src=\"/icons/back.gif\" alt=\"[PARENTDIR]\"> <a href=\"/\">Parent Directory</a>\n";
    const QDir folder(root() + QLatin1Char('/') + path);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
      const QByteArray name = QUrl::toPercentEncoding(entry.fileName(), "!$&'()*+,;=:@");
      if (entry.isDir())
        page += "<img src=\"/icons/folder.gif\" alt=\"[DIR]\"> <a href=\"" + name + "/\">" + name +
                "/</a>            2026-12-01 10:00    -   \n";
      else
        page += "<img src=\"/icons/unknown.gif\" alt=\"[   ]\"> <a href=\"" + name + "\">" + name +
                "</a>            2026-12-01 10:00  " + QByteArray::number(entry.size()) + "\n";
    }
    return page + "<hr></pre>\n</body></html>\n";
  }

protected:
  void incomingConnection(qintptr descriptor) override {
    QTcpSocket* socket = nullptr;
    if (mMode == Mode::Tls) {
      auto* tls = new QSslSocket(this);
      tls->setSocketDescriptor(descriptor);
      tls->setLocalCertificate(certificate());
      tls->setPrivateKey(QSslKey(QByteArray(kLoopbackPrivateKey), QSsl::Rsa, QSsl::Pem));
      tls->setPeerVerifyMode(QSslSocket::VerifyNone);
      tls->startServerEncryption();
      socket = tls;
    } else {
      socket = new QTcpSocket(this);
      socket->setSocketDescriptor(descriptor);
    }
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      if (request->endsWith("\r\n\r\n")) return;  // answered already
      *request += socket->readAll();
      if (request->contains("\r\n\r\n")) {
        request->truncate(request->indexOf("\r\n\r\n") + 4);
        answer(socket, *request);
      }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

private:
  struct Redirect {
    QString location;
    int status;
  };
  struct Partial {
    qint64 announced;
    QByteArray sent;
  };
  struct Page {
    QByteArray body;
    int status;
  };

  static QByteArray head(int status, qint64 length, const QByteArray& extra = QByteArray()) {
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK" : " Other") + "\r\n";
    if (length >= 0) text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return text + extra + "Connection: close\r\n\r\n";
  }

  void answer(QTcpSocket* socket, const QByteArray& request) {
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = words.value(0), target = words.value(1);
    mRequests << QString::fromLatin1(method + ' ' + target);
    if (method == "CONNECT") return finish(socket, head(403, 0));
    // A request sent to it as a proxy names the whole address; the server
    // then answers from its own tree, whatever the host.
    QByteArray local = target;
    if (local.startsWith("http://")) local = local.mid(local.indexOf('/', 7));
    const QString path = QUrl::fromPercentEncoding(local.mid(1));
    const QString rawPath = QString::fromLatin1(local.mid(1));
    if (mRedirects.contains(rawPath)) {
      const Redirect r = mRedirects.value(rawPath);
      return finish(socket, head(r.status, 0, "Location: " + r.location.toUtf8() + "\r\n"));
    }
    if (mPages.contains(rawPath)) {
      const Page p = mPages.value(rawPath);
      return finish(socket, head(p.status, p.body.size()) + p.body);
    }
    if (mStalls.contains(rawPath)) {
      const Partial s = mStalls.value(rawPath);
      socket->write(head(200, s.announced) + s.sent);  // and nothing more
      return;
    }
    if (mTruncations.contains(rawPath)) {
      const Partial t = mTruncations.value(rawPath);
      return finish(socket, head(200, t.announced) + t.sent);
    }
    const QFileInfo item(root() + QLatin1Char('/') + path);
    if (item.isDir() && (path.isEmpty() || path.endsWith(u'/'))) {
      const QByteArray page = listingPage(path);
      return finish(socket, head(200, page.size(), "Content-Type: text/html\r\n") + page);
    }
    if (!item.isFile()) {
      const QByteArray page = errorPage(path);
      return finish(socket, head(404, page.size(), "Content-Type: text/html\r\n") + page);
    }
    sendFile(socket, item.filePath(), mWithoutLength.contains(rawPath));
  }

  void finish(QTcpSocket* socket, const QByteArray& bytes) {
    socket->write(bytes);
    socket->disconnectFromHost();
  }

  // The file in pieces, each written once the previous ones have left.
  void sendFile(QTcpSocket* socket, const QString& path, bool withoutLength) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return finish(socket, head(500, 0));
    socket->write(head(200, withoutLength ? -1 : file->size()));
    const auto feed = [socket, file] {
      while (file->isOpen() && socket->bytesToWrite() < 4 * kPiece) {
        const QByteArray piece = file->read(kPiece);
        if (piece.isEmpty()) {
          file->close();
          socket->disconnectFromHost();
          return;
        }
        socket->write(piece);
      }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    if (mMode == Mode::Tls) connect(static_cast<QSslSocket*>(socket), &QSslSocket::encryptedBytesWritten, socket, feed);
    feed();
  }

  static constexpr qint64 kPiece = 256 * 1024;
  Mode mMode;
  QTemporaryDir mRoot;
  QHash<QString, Redirect> mRedirects;
  QHash<QString, Partial> mStalls;
  QHash<QString, Partial> mTruncations;
  QHash<QString, Page> mPages;
  QStringList mWithoutLength;
  QStringList mRequests;
};

}  // namespace updatetest
