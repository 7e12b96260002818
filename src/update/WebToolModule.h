// WebToolModule: the web operations of the online update. They fetch the
// resource at an address into a file (blocking, or polled with a progress
// window), read a downloaded text, list the entry names of the update
// server's directory listing pages and take the last part of an address.
// Everything runs on the main thread; each fetch goes through one
// QRXHTTPSocket, which holds the address rule (https, plain http only to
// loopback), the time-outs and the all-or-nothing file (QRXHTTPSocket.h).
//
// A fetch without a destination lands in the process's private temporary
// folder (platform::privateTempFolder), under the address's last part made
// one safe file name, or "tempFileGetUrl" for an address ending in "/"; a
// later fetch of the same name replaces it. No operation shows a message.
#pragma once

#include "appbase/Thermo.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace WebToolModule {

// The name a fetch without destination uses when the address ends in "/".
inline constexpr char kTempFileName[] = "tempFileGetUrl";

// A downloaded text, decoded once: UTF-8, or Windows-1252 when the bytes
// are not valid UTF-8 (a byte-order mark is dropped). Read as a stream
// positioned at its start.
class TextInputStream {
public:
  explicit TextInputStream(const QByteArray& bytes);
  static std::unique_ptr<TextInputStream> open(const QString& path);  // none when unreadable

  // The rest of the text; the stream is then at its end.
  QString ReadAll();
  // The next line without its end (LF, CR LF or CR).
  QString ReadLine();
  bool atEnd() const { return mPosition >= mText.size(); }

private:
  QString mText;
  qsizetype mPosition = 0;
};

// The file holding the downloaded content, or empty for none: an empty or
// refused address, a transport failure (no connection, TLS refused, a stall
// beyond the transfer time-out, a body cut short) or a file that could not
// be written. An HTTP error status is content: the error page is the file,
// and httpStatus, when given, receives the status (0 when no answer came).
// With a progress window the transfer feeds it (a busy bar while the
// length is unknown) and the wait serves the event loop.
QString GetFileAtUrl(const QString& address, const QString& destination, const QString& proxyAddress, qint64 proxyPort,
                     Thermo* progress = nullptr, int* httpStatus = nullptr);
// GetFileAtUrl without progress window, opened as text; none when nothing
// was downloaded.
std::unique_ptr<TextInputStream> GetTextFileAtUrl(const QString& address, const QString& destination,
                                                  const QString& proxyAddress, qint64 proxyPort);
// The entry names of the listing page at the address, in page order, as
// written; empty when the page cannot be fetched, is empty or holds no
// entry of the listing form (qrxupdate::listingNames).
QStringList GetFilesNamesAtURL(const QString& address, const QString& proxyAddress, qint64 proxyPort);
// The part after the last "/": the whole address without one, empty when
// it ends with "/".
QString UrlLastItem(const QString& address);

// Where a fetch without destination puts the content of that address.
QString DefaultDestination(const QString& address);

}  // namespace WebToolModule
