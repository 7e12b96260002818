// Named preference values kept either in the local preference file or in
// the table __preferences of the users-and-groups database. Every function
// takes `local`: true for the file, false for the database.
//
// A list of texts is stored as one entry per element, named by the list's
// name followed by the element's index written with at least three digits
// (x000, x001 ... x999, x1000): the rule of the local file
// (Preference::IsArrayElementOf), the same in the database, so that writing
// the list "recent" never touches "recentFolder".
//
// In the database:
// - The table is created on first need with the engine's own DDL (SQLite,
//   PostgreSQL or MySQL) and added to the schema model once it exists.
// - Reads, writes and removals all use the users-and-groups database.
// - A row belongs to one user (user_name is the writer's id in decimal) or
//   to all users (user_name empty). A write replaces the row of the same
//   name and owner; a read prefers the current user's row, then the
//   all-users row.
// - Names, values and LIKE patterns are bound as parameters; a name used in
//   a LIKE pattern matches only itself (its "%" and "_" are escaped, a NUL
//   is kept, never dropped).
#pragma once

#include <QString>
#include <QStringList>

namespace QRXDatabaseModule {

// Creates __preferences in database i when its schema model lacks it.
// False when there is no such database or the table could not be made.
bool QRXCreatePreferencesTable(qint64 databaseIndex);

// One value. Locally the type name converts it ("INTEGER", "DATE",
// "BOOLEAN"; any other stores the text). forAllUsers writes the all-users
// row, else the current user's. deferWrite leaves the local file unwritten.
// False when the value was not stored: the database refused it (shown, and
// left in the database's error state), or, on PostgreSQL, whose text
// cannot hold it, the name or value holds a NUL character (refused with a
// message before anything is sent).
bool QRXSetPreferenceValue(const QString& name, const QString& value, bool local, const QString& typeName,
                           bool forAllUsers, bool deferWrite);
// A list: the list's stored elements (and nothing else) are removed first,
// in the database only the current user's unless forAllUsers, then each
// element is written as name + "000", "001" ... An empty list changes
// nothing. A list that cannot be stored whole (a NUL on PostgreSQL) is
// refused before its stored elements are removed; false when any element
// was not stored.
bool QRXSetPreferenceValue(const QString& name, const QStringList& values, bool local, bool forAllUsers,
                           bool deferWrite);
// Removes exactly the list's stored elements (never an entry that merely
// begins with the list's name: "recent" leaves "recentFolder" alone), in
// the database only the current user's unless forAllUsers. Storing an
// empty list changes nothing, so emptying a list takes this. Locally the
// file is written unless deferWrite.
void QRXRemovePreferenceStringArray(const QString& name, bool local, bool forAllUsers, bool deferWrite);
// The elements of a list, in order, up to the first index missing.
QStringList QRXGetPreferenceStringArrayValue(const QString& name, bool local);
// One value: the local entry, or the current user's row, else the
// all-users row; "" when there is none.
QString QRXGetPreferenceValue(const QString& name, bool local);
// Removes every entry whose name begins with the name; in the database
// only the current user's rows unless forAllUsers.
void QRXRemoveSomePreference(const QString& name, bool local, bool forAllUsers);

}  // namespace QRXDatabaseModule
