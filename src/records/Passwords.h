// Passwords of users and groups: stored as argon2id hash strings (libsodium
// crypto_pwhash_str) in the same text columns that once held them in clear.
//
// A stored value that is not a hash string is a password from before
// hashing; it is still accepted once, compared exactly, and the caller then
// replaces it by its hash. Nothing here logs or shows a password.
#pragma once

#include <QString>

namespace Passwords {

// The argon2id hash string of the password; empty when hashing failed (out
// of memory).
QString HashPassword(const QString& password);

// The stored value is a hash string this module can verify.
bool IsPasswordHash(const QString& stored);

enum class Match {
  No,
  Yes,
  // Matched a plain-text value from before hashing: store its hash now.
  YesLegacy,
};

// Compares a typed password with a stored value, letter case included.
Match CheckPassword(const QString& stored, const QString& typed);

}  // namespace Passwords
