// QRXHTTPSocket: the HTTP client of the online update. Every request of
// the web download functions (WebToolModule.h) goes through one of these,
// over Qt Network: one QNetworkAccessManager and one request per object.
//
// What it guarantees to its callers:
// - only addresses that pass qrxupdate::isAllowedAddress are requested, and
//   every redirect hop is checked by the same rule before it is followed
//   (a refused hop ends the request as a failure, with no connection to
//   the refused host); TLS checks the certificate chain and the host name
//   against the default configuration's authorities (the system's);
// - the body is written to a file beside the destination as it arrives,
//   never held whole in memory, and takes the destination's name only once
//   the whole answer is in: a transport failure (no connection, a TLS
//   error, a stall longer than the transfer time-out, a body shorter than
//   its announced length) leaves the destination as it was;
// - an HTTP error status is not a failure: the server's error page is the
//   downloaded content, and httpStatus() tells the caller what it was.
//
// The blocking get waits in a local event loop; the asynchronous Get
// returns at once and the caller polls (Poll) until isDownloadComplete()
// or hasFailed(). ReceiveProgress and DownloadComplete are the client's
// events, raised to subclasses as virtuals.
#pragma once

#include "appbase/Thermo.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

class QRXHTTPSocket : public QObject {
  Q_OBJECT
public:
  // A request that receives nothing for this long, connecting included,
  // ends as a transport failure.
  static constexpr int kDefaultTransferTimeoutMs = 60'000;
  // The time-out of every socket made afterwards (tests shorten it);
  // answers the one it replaces.
  static int setTransferTimeoutMs(int milliseconds);
  static int transferTimeoutMs();

  explicit QRXHTTPSocket(QObject* parent = nullptr);
  ~QRXHTTPSocket() override;

  // ---- the Part's members
  QPointer<Thermo> getFileThermo;
  bool mDownloadIsComplete = false;

  // Clears mDownloadIsComplete, then starts fetching the address into the
  // file and returns at once. A refused address fails at once.
  void Get(const QString& address, const QString& file);
  void SetThermoWindow(Thermo* window) { getFileThermo = window; }
  bool isDownloadComplete() const { return mDownloadIsComplete; }

  // ---- the client's operations
  // An HTTP proxy for this socket's requests; port 0 means 80. An empty
  // address means no proxy (the system's proxy settings are not used).
  void SetProxy(const QString& address, qint64 port);
  QNetworkProxy proxy() const { return mProxy; }
  // Fetches the address into the file and waits for the end. True when the
  // transfer ended without a transport failure (whatever the HTTP status);
  // timeoutSeconds above 0 bounds the whole transfer.
  bool GetBlocking(const QString& address, const QString& file, int timeoutSeconds = 0);
  // Delivers the pending network events of an asynchronous Get, waiting
  // for the next one when there is none yet.
  void Poll();

  // ---- outcome of the last request
  bool isFinished() const { return mFinished; }
  bool hasFailed() const { return mFinished && !mSucceeded; }
  // The HTTP status of the final answer; 0 when none came.
  int httpStatus() const { return mHttpStatus; }
  QString errorString() const { return mErrorString; }

signals:
  // The request ended, completed or failed.
  void transferEnded();

protected:
  // Raised as data arrives: bytes so far, the announced total (-1 when the
  // answer gives none) and the bytes just received. Feeds getFileThermo.
  virtual void ReceiveProgress(qint64 bytesReceived, qint64 totalBytes, const QByteArray& newData);
  // Raised once, after the whole answer is in the file.
  virtual void DownloadComplete(const QUrl& address, int httpStatus,
                                const QList<QPair<QByteArray, QByteArray>>& headers, const QString& file);

private:
  void start(const QString& address, const QString& file);
  void onReadyRead();
  void onRedirected(const QUrl& target);
  void onFinished();
  void fail(const QString& why);
  bool writeAvailable();
  bool commit();

  std::unique_ptr<QNetworkAccessManager> mManager;
  QPointer<QNetworkReply> mReply;
  std::unique_ptr<QTemporaryFile> mFile;
  QString mFilePath;
  QUrl mAddress;
  QNetworkProxy mProxy{QNetworkProxy::NoProxy};
  qint64 mReceived = 0;
  qint64 mAnnounced = -1;
  int mHttpStatus = 0;
  bool mFinished = false;
  bool mSucceeded = false;
  bool mRefused = false;  // a redirect hop the address rule refused
  QString mErrorString;
};
