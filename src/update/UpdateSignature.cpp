// Checking an archive's detached Ed25519ph signature (see UpdateSignature.h).
#include "update/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

namespace qrxupdate {
namespace {

constexpr qint64 kPiece = 1 << 20;

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Feeds the file's content to the multi-part state, a piece at a time;
// false when it cannot be read to its end.
bool feedFile(const QString& path, crypto_sign_state& state) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (;;) {
    const qint64 read = file.read(piece.data(), kPiece);
    if (read < 0) return false;
    if (read == 0) return file.error() == QFileDevice::NoError;
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(piece.constData()),
                       static_cast<unsigned long long>(read));
  }
}

}  // namespace

std::optional<QByteArray> parseSignatureFile(const QByteArray& text) {
  const QByteArray word = text.trimmed();
  // 64 bytes are 88 characters, the last two of them padding.
  if (word.size() != 88 || !word.endsWith("==")) return std::nullopt;
  for (qsizetype i = 0; i < 86; ++i)
    if (!isBase64Character(word.at(i))) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(word, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureBytes) return std::nullopt;
  // The unused low bits of the last character must be zero, so that one
  // signature has one text.
  if (decoded.decoded.toBase64() != word) return std::nullopt;
  return decoded.decoded;
}

std::optional<QByteArray> readSignatureFile(const QString& path) {
  constexpr qint64 kLongest = 4096;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.read(kLongest + 1);
  if (text.size() > kLongest) return std::nullopt;
  return parseSignatureFile(text);
}

Verification verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
  if (publicKey.size() != kPublicKeyBytes) return Verification::BadKey;
  if (signature.size() != kSignatureBytes) return Verification::Invalid;
  if (sodium_init() < 0) return Verification::Unreadable;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!feedFile(path, state)) return Verification::Unreadable;
  QByteArray signatureCopy = signature;  // crypto_sign_final_verify takes a non-const pointer
  const int verdict = crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(signatureCopy.data()),
                                               reinterpret_cast<const unsigned char*>(publicKey.constData()));
  return verdict == 0 ? Verification::Valid : Verification::Invalid;
}

std::optional<QByteArray> signFile(const QString& path, const QByteArray& secretKey) {
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES || sodium_init() < 0) return std::nullopt;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!feedFile(path, state)) return std::nullopt;
  QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
  crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                           reinterpret_cast<const unsigned char*>(secretKey.constData()));
  return signature;
}

}  // namespace qrxupdate
