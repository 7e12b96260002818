// The signature of an update archive. The publisher signs the archive with
// Ed25519ph (libsodium's multi-part crypto_sign_init/_update/_final_*: the
// archive's SHA-512 is what is signed, so it is read once, in pieces) and
// publishes the 64 signature bytes, Base64-encoded, beside it as
// "<archive>.sig". The program checks it against the public key it was
// built with (QRXApplication::GetOnlineUpdatePublicKey); tools/sign_update
// makes a key pair and signs an archive.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qrxupdate {

inline constexpr int kSignatureBytes = 64;
inline constexpr int kPublicKeyBytes = 32;
inline constexpr char kSignatureSuffix[] = ".sig";

// The 64 bytes of a signature file's text: standard Base64 (padding
// required), optionally surrounded by blanks and line ends. Anything else
// (other characters, another length, a second line of text) is none.
std::optional<QByteArray> parseSignatureFile(const QByteArray& text);
// The same read from a file of at most 4 KB; none for a longer or
// unreadable one.
std::optional<QByteArray> readSignatureFile(const QString& path);

enum class Verification {
  Valid,
  BadKey,      // the key is not 32 bytes
  Unreadable,  // the archive cannot be opened or read to its end
  Invalid,     // the signature does not belong to these bytes and this key
};

// Checks the file's content against the signature and key, reading it in
// fixed pieces (the memory used does not depend on the file's size).
Verification verifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

// The publisher's side (tools/sign_update, the tests): the 64-byte
// signature of the file's content with a 64-byte libsodium secret key;
// none when the key is not one or the file cannot be read.
std::optional<QByteArray> signFile(const QString& path, const QByteArray& secretKey);

}  // namespace qrxupdate
