// The password check of the login and the user session it opens, apart
// from the dialog that asks for the name and password.
//
// CheckUserPassword looks the user up in the users-and-groups database
// (QRXDatabase::CheckUserLogin: names folded in the application, argon2id
// hashes compared with letter case, a plain value from before hashing
// accepted once and replaced by its hash) and, when it matches, fills the
// session globals of records/Session.h from the administration tables: the
// user's id, flags and oid, signature, group ids and the rights rows of
// those groups. A refusal changes no global. A user in no group is
// recognised (true) with no group and no rights; the login request then
// refuses to open the session.
//
// Nothing here logs or shows a password. Main thread only.
#pragma once

#include "platform/Localization.h"

#include <QString>

namespace qrxusers {

QRX_MODULE_TEXT(WindowLogin, kCheckWithoutDatabase, "CheckUserPassword: mDatabase is nil !");
QRX_MODULE_TEXT(WindowLogin, kCheckWithoutUsers, "CheckUserPassword: mDatabase has no user nor group !");

// True when the name and password belong to one user; the session globals
// then hold that user. Alerts when there is no users-and-groups database or
// it has no users; an empty name or password is refused before any query.
bool CheckUserPassword(const QString& userName, const QString& password);

}  // namespace qrxusers
