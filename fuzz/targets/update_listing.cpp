// Fuzz target: the update server's directory listing pages. The online
// update reads the entry names of a version folder's listing from the
// server and fetches each one; the page is outside input, decoded as the
// download functions decode any text (UTF-8, else Windows-1252).
//
// Invariants:
//  - every name is the target of a link in the listing form written in the
//    page (alt="[xyz]"> <a href="name">, words in any case), and holds no
//    line end;
//  - entries never span lines: the names of two copies of a page joined by
//    a line break are the page's names twice, in order;
//  - a name that passes the listed-name check is one path component (no
//    "/", "\", NUL, not "." or ".."), and joined to the version folder's
//    address it leaves the server's host unchanged, so a listing cannot
//    send a fetch elsewhere or a file outside the target folder.
#include "support/FuzzSupport.h"

#include "update/WebRules.h"
#include "update/WebToolModule.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString page = WebToolModule::TextInputStream(bytes).ReadAll();
  const QString what = fuzz::shown(page);
  const QStringList names = qrxupdate::listingNames(page);
  for (const QString& name : names) {
    FUZZ_CHECK(!name.contains(u'\n') && !name.contains(u'\r'), what);
    FUZZ_CHECK(page.contains(QStringLiteral("<a href=\"") + name + QStringLiteral("\">"), Qt::CaseInsensitive), what);
    if (!qrxupdate::isSafeListedName(name)) continue;
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)), what);
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."), what);
    const QUrl address(QStringLiteral("https://updates.example.invalid/Demo/2.1.0/") + name);
    FUZZ_CHECK(!address.isValid() || address.host() == QLatin1String("updates.example.invalid"),
               what + " " + fuzz::shown(name));
  }
  FUZZ_CHECK(qrxupdate::listingNames(page + u'\n' + page) == names + names, what);
  return 0;
}
