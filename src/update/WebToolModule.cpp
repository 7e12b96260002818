// The web download functions of the online update (see WebToolModule.h).
#include "update/WebToolModule.h"

#include "platform/PrivateTemp.h"
#include "update/QRXHTTPSocket.h"
#include "update/WebRules.h"
#include "util/Encodings.h"

#include <QFile>

namespace WebToolModule {

// ------------------------------------------------------------ text stream

TextInputStream::TextInputStream(const QByteArray& bytes) {
  bool ok = false;
  // UTF-8 is tried first because a single-byte decoding accepts UTF-8 bytes too and garbles them:
  // C3 A9 would read as two characters instead of "é".
  mText = Utilitaires::TextEncoding::utf8().decode(bytes, &ok);
  if (!ok) mText = Utilitaires::TextEncoding::windowsANSI().decode(bytes);
}

// An empty file still gives a stream, one already at its end; only a file that cannot be opened
// gives null.
std::unique_ptr<TextInputStream> TextInputStream::open(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return std::make_unique<TextInputStream>(file.readAll());
}

QString TextInputStream::ReadAll() {
  const QString rest = mText.mid(mPosition);
  mPosition = mText.size();
  return rest;
}

QString TextInputStream::ReadLine() {
  // Scans from mPosition to the first CR or LF. "a\r\nb" answers "a" and leaves the position at 3,
  // so the next call answers "b". At the end of the text it answers an empty string, as for a
  // blank line; atEnd() tells the two apart.
  qsizetype end = mPosition;
  while (end < mText.size() && mText.at(end) != u'\n' && mText.at(end) != u'\r') ++end;
  const QString line = mText.mid(mPosition, end - mPosition);
  if (end < mText.size()) {
    // CR LF counts as one line end; taken singly, the LF would yield an extra blank line.
    const bool crlf = mText.at(end) == u'\r' && end + 1 < mText.size() && mText.at(end + 1) == u'\n';
    end += crlf ? 2 : 1;
  }
  mPosition = end;
  return line;
}

// ---------------------------------------------------------------- fetching

QString UrlLastItem(const QString& address) { return address.section(u'/', -1); }

// Only the last part of the address counts, so "/3.4/whatsnew" and "/3.5/whatsnew" share one file.
QString DefaultDestination(const QString& address) {
  const QString folder = platform::privateTempFolder();
  if (folder.isEmpty()) return QString();
  QString name = UrlLastItem(address);
  if (name.isEmpty()) name = QLatin1String(kTempFileName);
  return folder + QLatin1Char('/') + platform::safeFileName(name);
}

QString GetFileAtUrl(const QString& address, const QString& destination, const QString& proxyAddress, qint64 proxyPort,
                     Thermo* progress, int* httpStatus) {
  // Set before the early returns, so the caller never reads a stale status.
  if (httpStatus) *httpStatus = 0;
  if (address.isEmpty()) return QString();
  QString target = destination;
  if (target.isEmpty()) {
    target = DefaultDestination(address);
    if (target.isEmpty()) return QString();
    // An earlier file (or anything planted under the name, a link least of
    // all) goes first: the download then writes a file of its own.
    QFile::remove(target);
  }
  QRXHTTPSocket socket;
  if (!proxyAddress.isEmpty()) socket.SetProxy(proxyAddress, proxyPort);
  bool done = false;
  if (progress) {
    socket.SetThermoWindow(progress);
    socket.Get(address, target);
    while (!socket.isDownloadComplete() && !socket.hasFailed()) socket.Poll();
    done = socket.isDownloadComplete();
  } else {
    done = socket.GetBlocking(address, target, 0);
  }
  // Copied on failure too: a status can accompany an empty result.
  if (httpStatus) *httpStatus = socket.httpStatus();
  return done ? target : QString();
}

std::unique_ptr<TextInputStream> GetTextFileAtUrl(const QString& address, const QString& destination,
                                                  const QString& proxyAddress, qint64 proxyPort) {
  const QString file = GetFileAtUrl(address, destination, proxyAddress, proxyPort);
  return file.isEmpty() ? nullptr : TextInputStream::open(file);
}

// An address meant as a folder should end in "/"; the page is then stored as kTempFileName. A
// failed fetch and a page without entries both answer an empty list.
QStringList GetFilesNamesAtURL(const QString& address, const QString& proxyAddress, qint64 proxyPort) {
  const std::unique_ptr<TextInputStream> page = GetTextFileAtUrl(address, QString(), proxyAddress, proxyPort);
  return page ? qrxupdate::listingNames(page->ReadAll()) : QStringList();
}

}  // namespace WebToolModule
