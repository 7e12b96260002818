// The rows of the users' log (__user_logs) written for a given user, apart
// from the current user's trace (QRXDatabase::TraceCurrentUser), which
// writes through it.
#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <optional>

namespace QRXDatabaseModule {

// The users' log keeps moments, so that programs in different time zones
// sharing one database read its times alike: a row's time is written as
// the UTC wall clock with its offset ("2026-12-18 06:00:00 +00:00"), in a
// TIMESTAMPTZ column on a server. A row written before the log kept
// moments holds a time without its offset, written on the local clock of
// the program that wrote it; that program's zone is not known, so such a
// time is read on this program's local clock (exact where the programs
// shared one zone, as they had to for those times to compare at all).
QString userLogTimeText(qint64 secondsSinceEpoch);
inline constexpr const char* kUserLogTable = "__user_logs";
inline constexpr const char* kUserLogTimeColumn = "log_date_time";
// The moment a stored log time names, in seconds since 1970-01-01 UTC;
// none for a text that is no time.
std::optional<qint64> userLogMoment(const QString& stored);

// Appends a row to __user_logs of database 1 for the user, stamped now,
// whoever is logged in and whatever the user's trace flag; a user id or a
// group id of 0 or less writes none.
void QRXTraceUser(qint64 userID, qint64 groupID, const QString& table, qint64 rowID, const QString& action);

// Why a login was refused, as the users' log tells it.
enum class RefusedLogin { UnknownName, WrongPassword, NoGroup, NoPassword };

// The action of a refused login in the users' log: the reason, the name as
// it was typed and the machine it was typed on, in the program's own words
// ("Login refused (wrong password): name \"clerk\", machine \"desk-2\"").
// Nothing of the password is ever part of it.
QString refusedLoginAction(RefusedLogin reason, const QString& typedName, const QString& machine);

// Appends the row of a refused login: stamped now, for the user the typed
// name names (userID; 0 for a name of nobody), in no group, with this
// machine's name in its action.
void QRXTraceRefusedLogin(qint64 userID, const QString& typedName, RefusedLogin reason);

// The name typed in a refused login's action; none for another action.
std::optional<QString> refusedLoginName(const QString& action);

// The refused logins in a row of a typed name, as the users' log of
// database 1 holds them for every program that shares it: those of the
// user the name names (QRXDatabase::LoginKey, as the login compares
// names) since that user's last "Login" row, or, for a name of nobody,
// those whose typed name has the same key. At most kRefusalsCounted are
// counted. lastAt: the moment the last of them was written, in seconds
// since 1970-01-01 UTC.
struct RefusedLoginRun {
  int refusals = 0;
  std::optional<qint64> lastAt;
};
inline constexpr int kRefusalsCounted = 100;
RefusedLoginRun QRXRefusedLoginRun(const QString& typedName);

}  // namespace QRXDatabaseModule
