// The password check of the login and the user session it opens, apart
// from the dialog that asks for the name and password.
//
// CheckUserPassword looks the user up in the users-and-groups database
// (QRXDatabase::CheckUserLogin: names folded in the application, argon2id
// hashes compared with letter case, a plain value from before hashing
// accepted once and replaced by its hash) and, when it matches, fills the
// session globals of records/Session.h from the administration tables: the
// user's id, flags and oid, signature, group ids and the rights rows of
// those groups. A refusal changes no global. A user whose name and
// password match but who is in no group is refused too, since a session
// without a group has no rights at all: that refusal is written to the
// users' log (action kLoginRefusedNoGroup), and the login window says why.
//
// Nothing here logs or shows a password. Main thread only.
#pragma once

#include "platform/Localization.h"

#include <QString>

namespace qrxusers {

QRX_MODULE_TEXT(WindowLogin, kCheckWithoutDatabase, "CheckUserPassword: mDatabase is nil !");
QRX_MODULE_TEXT(WindowLogin, kCheckWithoutUsers, "CheckUserPassword: mDatabase has no user nor group !");
// The users' log action of a login refused to a user in no group; the
// program's own text, like the log's other actions, in every language.
inline const QString kLoginRefusedNoGroup = QStringLiteral("Login refused: the user belongs to no group");

// Why a login was refused.
enum class LoginRefusal {
  None,                 // accepted
  WrongNameOrPassword,  // or no users-and-groups database, or an empty field
  NoGroup,              // the user's name and password match, but no group holds the user
};

// True when the name and password belong to one user in at least one
// group; the session globals then hold that user. Otherwise refusal (when
// given) says why. Alerts when there is no users-and-groups database or it
// has no users; an empty name or password is refused before any query.
bool CheckUserPassword(const QString& userName, const QString& password, LoginRefusal* refusal = nullptr);

}  // namespace qrxusers
