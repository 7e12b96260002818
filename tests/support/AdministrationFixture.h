// The administration tables of a users-and-groups database, as tests of the
// records, users and preferences layers need them: made by the framework's
// own structure function (QRXDatabase::StructureInstallUsersAndGroups) on
// either engine, then filled with groups, users, memberships and rights
// rows through bound statements, so that names with quotes, blanks,
// semicolons and accents are stored exactly as given.
//
// A password is stored as given (a plain value, as an older version kept
// it) or as its argon2id hash; each distinct password is hashed once per
// process. The database's schema model is reloaded afterwards, so that its
// user count is known.
#pragma once

#include "db/QRXDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qrxtest {

struct FixtureGroup {
  QString name;
  bool admin = false;
};

struct FixtureUser {
  QString name;
  std::optional<QString> password = QStringLiteral("secret");  // none: NULL
  bool hashed = false;                                         // stored as its argon2id hash
  bool admin = false;
  bool trace = false;
  bool showDisconnect = false;
  qint64 oid = 0;
  QByteArray signature;  // image bytes; empty: NULL
  QStringList groups;    // group names, one membership row each
};

struct FixtureRight {
  QString group;
  QString table;
  QString field = QStringLiteral("*");
  bool seeTable = true, seeInPalette = true, read = true, write = true, remove = true, admin = false;
};

struct Administration {
  std::vector<FixtureGroup> groups;
  std::vector<FixtureUser> users;
  std::vector<FixtureRight> rights;
};

// Installs the tables and the rows; false with the reason in error.
bool installAdministration(QRXDatabase& database, const Administration& content, QString* error = nullptr);

// The id a fixture row got (-1 when there is none of that name).
qint64 fixtureUserID(QRXDatabase& database, const QString& name);
qint64 fixtureGroupID(QRXDatabase& database, const QString& name);

// The argon2id hash of a password, made once per process.
QString cachedPasswordHash(const QString& password);

}  // namespace qrxtest
