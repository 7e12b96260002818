// The rows of the users' log (__user_logs) written for a given user, apart
// from the current user's trace (QRXDatabase::TraceCurrentUser), which
// writes through it.
#pragma once

#include <QString>

namespace QRXDatabaseModule {

// Appends a row to __user_logs of database 1 for the user, stamped now,
// whoever is logged in and whatever the user's trace flag; a group id of 0
// or less writes none.
void QRXTraceUser(qint64 userID, qint64 groupID, const QString& table, qint64 rowID, const QString& action);

}  // namespace QRXDatabaseModule
