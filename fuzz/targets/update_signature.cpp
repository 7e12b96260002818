// Fuzz target: the signature file published beside an update archive
// ("<archive>.sig"), which comes from the update server and decides whether
// a downloaded version may be installed.
//
// Invariants:
//  - a parsed signature is exactly 64 bytes, and the input less its outer
//    blanks is its one Base64 text (no other spelling of the same bytes is
//    accepted);
//  - that text parses back to the same bytes, with or without a line end.
#include "support/FuzzSupport.h"

#include "update/UpdateSignature.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString what = fuzz::shown(QString::fromLatin1(bytes));
  const std::optional<QByteArray> signature = qrxupdate::parseSignatureFile(bytes);
  if (!signature) return 0;
  FUZZ_CHECK(signature->size() == qrxupdate::kSignatureBytes, what);
  FUZZ_CHECK(signature->toBase64() == bytes.trimmed(), what);
  FUZZ_CHECK(qrxupdate::parseSignatureFile(signature->toBase64()) == signature, what);
  FUZZ_CHECK(qrxupdate::parseSignatureFile(signature->toBase64() + "\r\n") == signature, what);
  return 0;
}
