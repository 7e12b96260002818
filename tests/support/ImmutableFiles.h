// A file or folder made unchangeable for the length of a test step, so
// that tests see what a read-only database does whoever runs them: the
// tests run as root, whom file modes do not stop, but the file system's
// immutable attribute (chattr +i) stops every writer, root included. An
// immutable folder takes no new file, so SQLite can make no journal there.
#pragma once

#include <QString>

namespace qrxtest {

class ImmutableFlag {
public:
  // Sets the attribute on path; refused() then tells why it could not be
  // set (a file system without it, no right to set it).
  explicit ImmutableFlag(const QString& path);
  // Clears the attribute again, whatever the test did, so that its
  // temporary folder can be removed.
  ~ImmutableFlag();
  ImmutableFlag(const ImmutableFlag&) = delete;
  ImmutableFlag& operator=(const ImmutableFlag&) = delete;

  bool isSet() const { return mSet; }
  QString refused() const { return mRefused; }

private:
  QString mPath;
  bool mSet = false;
  QString mRefused;
};

}  // namespace qrxtest
