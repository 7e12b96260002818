// Makes the key pair of the online update and signs update archives.
//
//   qrx_sign_update keygen <secret key file>
//       writes a new Ed25519 secret key (Base64, mode 0600, never replacing
//       a file) and prints the public key in Base64: the program answers
//       its bytes from QRXApplication::Hook_GetOnlineUpdatePublicKey;
//   qrx_sign_update sign <secret key file> <archive>
//       writes "<archive>.sig", the Base64 of the archive's Ed25519ph
//       signature, to publish beside the archive;
//   qrx_sign_update verify <public key in Base64> <archive>
//       checks "<archive>.sig" as the program does.
//
// The archive is read in pieces, so its size does not matter.
#include "update/UpdateSignature.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <sodium.h>
#include <sys/stat.h>

namespace {

int fail(const char* message, const QString& detail = QString()) {
  std::fprintf(stderr, "qrx_sign_update: %s%s\n", message, qPrintable(detail));
  return 1;
}

int keygen(const QString& secretPath) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(publicKey, secretKey);
  const QByteArray secret =
      QByteArray(reinterpret_cast<const char*>(secretKey), crypto_sign_SECRETKEYBYTES).toBase64() + '\n';
  sodium_memzero(secretKey, sizeof secretKey);
  QFile file(secretPath);
  const mode_t previous = ::umask(077);
  const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  ::umask(previous);
  if (!opened) return fail("cannot create the secret key file (it must not exist yet): ", secretPath);
  if (file.write(secret) != secret.size() || !file.flush()) return fail("cannot write ", secretPath);
  file.close();
  std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64().constData());
  return 0;
}

int sign(const QString& secretPath, const QString& archivePath) {
  QFile keyFile(secretPath);
  if (!keyFile.open(QIODevice::ReadOnly)) return fail("cannot read ", secretPath);
  QByteArray secret = QByteArray::fromBase64(keyFile.readAll().trimmed());
  const auto signature = qrxupdate::signFile(archivePath, secret);
  sodium_memzero(secret.data(), size_t(secret.size()));
  if (!signature) return fail("not a secret key, or the archive cannot be read: ", archivePath);
  QSaveFile out(archivePath + QLatin1String(qrxupdate::kSignatureSuffix));
  const QByteArray text = signature->toBase64() + '\n';
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
    return fail("cannot write the signature of ", archivePath);
  return 0;
}

int verify(const QString& publicKey, const QString& archivePath) {
  const auto signature = qrxupdate::readSignatureFile(archivePath + QLatin1String(qrxupdate::kSignatureSuffix));
  if (!signature) return fail("no readable signature file beside ", archivePath);
  const QByteArray key = QByteArray::fromBase64(publicKey.toLatin1());
  switch (qrxupdate::verifyFileSignature(archivePath, *signature, key)) {
    case qrxupdate::Verification::Valid:
      std::printf("valid\n");
      return 0;
    case qrxupdate::Verification::BadKey:
      return fail("not a public key: ", publicKey);
    case qrxupdate::Verification::Unreadable:
      return fail("cannot read ", archivePath);
    case qrxupdate::Verification::Invalid:
      break;
  }
  return fail("the signature does not match ", archivePath);
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return fail("libsodium cannot start");
  const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (command == QLatin1String("keygen") && argc == 3) return keygen(QString::fromLocal8Bit(argv[2]));
  if (command == QLatin1String("sign") && argc == 4)
    return sign(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  if (command == QLatin1String("verify") && argc == 4)
    return verify(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  std::fprintf(stderr,
               "usage: qrx_sign_update keygen <secret key file>\n"
               "       qrx_sign_update sign <secret key file> <archive>\n"
               "       qrx_sign_update verify <public key in Base64> <archive>\n");
  return 2;
}
