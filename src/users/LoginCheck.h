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
// without a group has no rights at all, and the login window says why.
// Every refusal is written to the users' log, and a name refused again
// and again waits longer and longer between its tries, in every program
// that shares the database: the refusals are counted from the log.
//
// Nothing here logs or shows a password. Main thread only.
#pragma once

#include "platform/Localization.h"

#include <QString>

namespace qrxusers {

QRX_MODULE_TEXT(WindowLogin, kCheckWithoutDatabase, "CheckUserPassword: mDatabase is nil !");
QRX_MODULE_TEXT(WindowLogin, kCheckWithoutUsers, "CheckUserPassword: mDatabase has no user nor group !");

// Why a login was refused.
enum class LoginRefusal {
  None,                 // accepted
  WrongNameOrPassword,  // or no users-and-groups database, or an empty field
  NoGroup,              // the user's name and password match, but no group holds the user
  Waiting,              // the name's wait after its refusals is not over: nothing was checked
};

// True when the name and password belong to one user in at least one
// group; the session globals then hold that user. Otherwise refusal (when
// given) says why. Alerts when there is no users-and-groups database or it
// has no users.
//
// Every refusal that checked something (an empty name or password is a
// try like another) is written to the users' log (the name typed, the time, the
// machine and the reason: unknown name, wrong password, no password, no
// group). After five refusals in a row for one name, each further try is
// checked only once its wait is over (loginWaitSeconds); a try before that
// is refused as Waiting, unchecked and unlogged. The run of a user's name
// ends at the user's next "Login" row, which the program's login writes
// once the session is open.
bool CheckUserPassword(const QString& userName, const QString& password, LoginRefusal* refusal = nullptr);

// The wait, in milliseconds, before the next try of a name refused that
// many times in a row: none below five, then 1 s, 2 s, 4 s … up to 30 s.
qint64 loginWaitAfter(int refusalsInARow);

// The whole seconds the name still waits before its next try is checked,
// by the platform's clock; 0 when it may try now. The run of refusals is
// the users' log's (QRXRefusedLoginRun), which every program sharing
// database 1 writes and reads; where database 1 cannot be written it is
// this program's own, which belongs to the users-and-groups database it
// was made on. The wait runs from the moment of the last refusal as the
// log keeps it (UserLog.h: a moment, whatever the zone of the program that
// wrote it or reads it), in whole seconds.
qint64 loginWaitSeconds(const QString& userName);

}  // namespace qrxusers
