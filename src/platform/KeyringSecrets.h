// The Qt-side implementation of platform::Secrets: the desktop keyring
// through QtKeychain when the build found it, otherwise a keyring that is
// always empty (reads find nothing, writes fail), so that callers take
// their fallback and nothing is stored in a place the user did not choose.
#pragma once

#include "platform/Services.h"

namespace platform {

class KeyringSecrets final : public Secrets {
public:
  // How long one keyring request may take before it counts as failed: the
  // Secret Service may be asleep or absent, and start-up must go on.
  static constexpr int kTimeoutMs = 5000;

  std::optional<QString> read(const QString& service, const QString& key) override;
  bool write(const QString& service, const QString& key, const QString& secret) override;
  bool remove(const QString& service, const QString& key) override;
};

}  // namespace platform
