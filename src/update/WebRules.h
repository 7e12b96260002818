// The rules of the online update that read outside input and need no
// network: which addresses a download may reach, the entry names of a
// server's directory listing page, and which listed names may become a
// local file name. They sit apart from the HTTP client so that the fuzz
// target of the listing reader links nothing but the platform layer.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qrxupdate {

// A host name or address that stays on this machine: "localhost" or an
// IPv4/IPv6 loopback address.
bool isLoopbackHost(const QString& host);

// Downloads go over https; plain http only to a loopback host (the test
// server). Any other scheme, an invalid address or one without a host is
// refused before a request is made. Every redirect hop is held to the same
// rule.
bool isAllowedAddress(const QUrl& address);
bool isAllowedAddress(const QString& address);

// The link targets of a directory listing page, in page order, duplicates
// kept, exactly as written (no decoding of %-escapes). An entry is the
// alternative text of an icon, three characters between square brackets,
// one space and a link:  alt="[DIR]"> <a href="name/">
// Names, attribute words and letter case are matched as the listing pages
// of the update server write them; anything else yields nothing.
QStringList listingNames(const QString& page);

// A listed name that may be written as a file of the target folder: one
// path component (no "/", "\" or NUL), not empty, "." or "..".
bool isSafeListedName(const QString& name);

}  // namespace qrxupdate
