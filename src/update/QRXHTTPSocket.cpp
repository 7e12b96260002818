// The online update's HTTP client over Qt Network (see QRXHTTPSocket.h).
#include "update/QRXHTTPSocket.h"

#include "update/WebRules.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace {

int gTransferTimeoutMs = QRXHTTPSocket::kDefaultTransferTimeoutMs;

// Held back by the reply while the file catches up, so memory stays flat
// whatever the size of the download.
constexpr qint64 kReadBufferBytes = 1 << 20;

// The reply's own error codes of an answer that did arrive with an HTTP
// error status (401, 404, 500 …): the body is the server's error page.
bool isHttpStatusError(QNetworkReply::NetworkError error) { return error >= QNetworkReply::ContentAccessDenied; }

}  // namespace

int QRXHTTPSocket::setTransferTimeoutMs(int milliseconds) {
  const int previous = gTransferTimeoutMs;
  gTransferTimeoutMs = milliseconds;
  return previous;
}

int QRXHTTPSocket::transferTimeoutMs() { return gTransferTimeoutMs; }

QRXHTTPSocket::QRXHTTPSocket(QObject* parent) : QObject(parent) {}

QRXHTTPSocket::~QRXHTTPSocket() {
  if (mReply) {
    mReply->disconnect(this);
    mReply->abort();
  }
}

void QRXHTTPSocket::SetProxy(const QString& address, qint64 port) {
  if (address.isEmpty()) {
    mProxy = QNetworkProxy(QNetworkProxy::NoProxy);
    return;
  }
  const quint16 p = (port <= 0 || port > 65535) ? 80 : static_cast<quint16>(port);
  mProxy = QNetworkProxy(QNetworkProxy::HttpProxy, address, p);
}

void QRXHTTPSocket::Get(const QString& address, const QString& file) {
  mDownloadIsComplete = false;
  start(address, file);
}

bool QRXHTTPSocket::GetBlocking(const QString& address, const QString& file, int timeoutSeconds) {
  mDownloadIsComplete = false;
  start(address, file);
  if (!mFinished) {
    QEventLoop loop;
    connect(this, &QRXHTTPSocket::transferEnded, &loop, &QEventLoop::quit);
    QTimer limit;
    if (timeoutSeconds > 0) {
      limit.setSingleShot(true);
      connect(&limit, &QTimer::timeout, this, [this] {
        if (mReply) mReply->abort();
      });
      limit.start(timeoutSeconds * 1000);
    }
    if (!mFinished) loop.exec();
  }
  return mSucceeded;
}

void QRXHTTPSocket::Poll() {
  if (mFinished) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ------------------------------------------------------------------ request

void QRXHTTPSocket::start(const QString& address, const QString& file) {
  mFinished = mSucceeded = mRefused = false;
  mHttpStatus = 0;
  mReceived = 0;
  mAnnounced = -1;
  mErrorString.clear();
  mAddress = QUrl(address);
  mFilePath = file;
  if (!qrxupdate::isAllowedAddress(mAddress)) {
    fail(QStringLiteral("refused address: ") + address);
    return;
  }
  // The body goes to a file of its own beside the destination (same file
  // system, so the final rename is atomic), removed unless it completes.
  const QFileInfo destination(file);
  mFile = std::make_unique<QTemporaryFile>(destination.path() + QStringLiteral("/.download-XXXXXX"));
  if (file.isEmpty() || destination.isDir() || !mFile->open()) {
    fail(QStringLiteral("cannot write ") + file);
    return;
  }
  mManager = std::make_unique<QNetworkAccessManager>();
  mManager->setProxy(mProxy);
  QNetworkRequest request(mAddress);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // The body as the server sends it: its announced length can then be
  // checked against what arrived.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setTransferTimeout(gTransferTimeoutMs);
  mReply = mManager->get(request);
  mReply->setReadBufferSize(kReadBufferBytes);
  connect(mReply, &QNetworkReply::readyRead, this, &QRXHTTPSocket::onReadyRead);
  connect(mReply, &QNetworkReply::redirected, this, &QRXHTTPSocket::onRedirected);
  connect(mReply, &QNetworkReply::finished, this, &QRXHTTPSocket::onFinished);
}

void QRXHTTPSocket::onReadyRead() {
  if (!writeAvailable() && mReply) mReply->abort();
}

// Writes what the reply holds; false when the file refused it.
bool QRXHTTPSocket::writeAvailable() {
  if (!mReply || !mFile) return false;
  if (!mReply->isReadable()) return true;  // aborted: nothing more comes
  const QByteArray data = mReply->readAll();
  if (data.isEmpty()) return true;
  if (mAnnounced < 0) {
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) mAnnounced = length.toLongLong();
  }
  if (mFile->write(data) != data.size()) {
    mErrorString = mFile->errorString();
    return false;
  }
  mReceived += data.size();
  ReceiveProgress(mReceived, mAnnounced, data);
  return true;
}

void QRXHTTPSocket::onRedirected(const QUrl& target) {
  if (!mReply) return;
  if (!qrxupdate::isAllowedAddress(target)) {
    mRefused = true;
    mErrorString = QStringLiteral("refused redirect to ") + target.toString();
    mReply->abort();
    return;
  }
  // Whatever the redirecting answer carried is not the content.
  mFile->seek(0);
  mFile->resize(0);
  mReceived = 0;
  mAnnounced = -1;
  emit mReply->redirectAllowed();
}

void QRXHTTPSocket::onFinished() {
  if (mFinished || !mReply) return;
  QNetworkReply* reply = mReply;
  const bool written = writeAvailable();
  if (mAnnounced < 0) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) mAnnounced = length.toLongLong();
  }
  mHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = reply->error();
  // The reply stays with its manager, which goes with the socket: this may
  // run inside an event loop the reply's own signal started (the progress
  // window lets events through), and a reply deleted there would go on
  // signalling from freed memory once the loop returns.
  reply->disconnect(this);
  mReply = nullptr;
  if (mRefused) return fail(mErrorString);
  if (!written) return fail(mErrorString);
  if (mHttpStatus <= 0 || (error != QNetworkReply::NoError && !isHttpStatusError(error)))
    return fail(reply->errorString());
  if (mAnnounced >= 0 && mReceived != mAnnounced)
    return fail(QStringLiteral("the answer ended after %1 of %2 bytes").arg(mReceived).arg(mAnnounced));
  if (!commit()) return fail(mErrorString);
  mFinished = mSucceeded = mDownloadIsComplete = true;
  DownloadComplete(mAddress, mHttpStatus, reply->rawHeaderPairs(), mFilePath);
  emit transferEnded();
}

// The whole answer takes the destination's name. rename(2) replaces
// whatever stands there, a link itself and never what it points to. No
// sync to disk: a download lost to a crash is simply fetched again.
bool QRXHTTPSocket::commit() {
  if (!mFile->flush()) {
    mErrorString = mFile->errorString();
    return false;
  }
  mFile->close();
  if (std::rename(QFile::encodeName(mFile->fileName()).constData(), QFile::encodeName(mFilePath).constData()) != 0) {
    mErrorString = QStringLiteral("cannot write ") + mFilePath;
    return false;
  }
  mFile->setAutoRemove(false);
  mFile.reset();
  return true;
}

// Ends the request as a failure; the partial body goes with its own file,
// so the destination stays as it was.
void QRXHTTPSocket::fail(const QString& why) {
  if (mReply) {
    mReply->disconnect(this);
    mReply->abort();  // left to its manager, as in onFinished
    mReply = nullptr;
  }
  mFile.reset();
  mErrorString = why;
  mFinished = true;
  mSucceeded = false;
  emit transferEnded();
}

// ------------------------------------------------------------------- events

void QRXHTTPSocket::ReceiveProgress(qint64 bytesReceived, qint64 totalBytes, const QByteArray&) {
  if (!getFileThermo) return;
  // Without an announced length the bar shows that work goes on.
  const double maximum = totalBytes > 0 ? double(totalBytes) : 0.0;
  if (getFileThermo->longMax() != maximum) getFileThermo->SetMaximum(maximum);
  // The window lets the event loop run, which may meanwhile have brought
  // (and shown) more of the answer, or restarted it after a redirect: the
  // bar takes the socket's count as it is now, never the one this call
  // started with.
  Q_UNUSED(bytesReceived);
  getFileThermo->SetValue(double(mReceived));
}

void QRXHTTPSocket::DownloadComplete(const QUrl&, int, const QList<QPair<QByteArray, QByteArray>>&, const QString&) {}
