// Address rule, listing reader and listed-name check of the online update
// (see WebRules.h).
#include "update/WebRules.h"

#include "platform/Regex.h"

#include <QHostAddress>

namespace qrxupdate {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  QString bare = host;
  if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress address(bare);
  return !address.isNull() && address.isLoopback();
}

bool isAllowedAddress(const QUrl& address) {
  if (!address.isValid() || address.host().isEmpty()) return false;
  const QString scheme = address.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && isLoopbackHost(address.host());
}

bool isAllowedAddress(const QString& address) { return isAllowedAddress(QUrl(address)); }

QStringList listingNames(const QString& page) {
  // The inline options make the repetition lazy (U), the words
  // case-insensitive (i), and keep "." off line ends (-s), so an entry
  // broken over two lines is not an entry.
  static const platform::Regex entry(QStringLiteral(R"((?Umi-s)alt="\[(...)\]"> <a href="(.*)["]>)"));
  QStringList names;
  if (page.isEmpty()) return names;
  for (const platform::RegexMatch& match : entry.matchAll(page)) names << match.captured(2);
  return names;
}

bool isSafeListedName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() == 0) return false;
  return true;
}

}  // namespace qrxupdate
