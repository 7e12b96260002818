// Argon2id password hashing through libsodium. The interactive limits keep
// a check near a tenth of a second, which is what a login can afford.
#include "records/Passwords.h"

#include <QByteArray>
#include <sodium.h>

namespace Passwords {

namespace {

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

QString HashPassword(const QString& password) {
  if (!sodiumReady()) return QString();
  const QByteArray bytes = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return QString();
  return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

Match CheckPassword(const QString& stored, const QString& typed) {
  if (IsPasswordHash(stored)) {
    if (!sodiumReady()) return Match::No;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0
               ? Match::Yes
               : Match::No;
  }
  // A value from before hashing. Compared in constant time for its length,
  // so the check does not tell how much of it was right.
  const QByteArray a = stored.toUtf8();
  const QByteArray b = typed.toUtf8();
  if (a.size() != b.size()) return Match::No;
  if (a.isEmpty()) return Match::YesLegacy;
  return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0 ? Match::YesLegacy : Match::No;
}

}  // namespace Passwords
