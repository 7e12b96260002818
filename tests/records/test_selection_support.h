// Shared set-up of the tests of selections, sessions, locks, formats and
// database preferences: small databases registered in the module's
// registry, and a clean module state around every test.
#pragma once

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace selectionstest {

// The administration tables the session, rights and lock functions look
// for, with the columns they read, and one user.
inline QString adminTablesSQLite() {
  // The two users get the ids 1 (ann, an administrator) and 2 (bob). The uniqueLock constraint
  // allows one lock per table and row id, so a second insert for the same pair fails at the
  // database. Deleting a user also deletes that user's locks, which SQLite does only while foreign
  // key enforcement is on for the connection.
  return QStringLiteral(
      "CREATE TABLE __groups (id_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, group_name TEXT);"
      "CREATE TABLE __users (id_user INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, user_name TEXT, "
      "user_password TEXT, is_admin BOOLEAN, trace_user BOOLEAN, show_disconnect_user BOOLEAN, user_oid INTEGER);"
      "CREATE TABLE __users_of_groups (id_user_of_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
      "id_user INTEGER, id_group INTEGER);"
      "CREATE TABLE __rights_of_groups (id_right_of_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
      "id_group INTEGER, table_name TEXT, field_name TEXT, allow_see_table BOOLEAN, "
      "allow_see_table_in_palette BOOLEAN, allow_read BOOLEAN, allow_write BOOLEAN, allow_delete BOOLEAN, "
      "admin_rights BOOLEAN);"
      "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference INTEGER PRIMARY KEY "
      "AUTOINCREMENT NOT NULL, pref_name TEXT);"
      "CREATE TABLE __user_logs (id_user_log INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, log_date_time "
      "DATETIME, table_involved TEXT, record_id_involved INTEGER, action TEXT, id_user INTEGER, id_group INTEGER);"
      "CREATE TABLE __qrxlocks (id_qrxlock integer primary key autoincrement not null, start_datetime datetime, "
      "id_user integer, lock_type text, lock_table text, lock_rowid integer, computer_name text, "
      "parent_id_qrxlock integer, FOREIGN KEY (id_user) REFERENCES __users (id_user) ON UPDATE CASCADE ON DELETE "
      "CASCADE, CONSTRAINT uniqueLock UNIQUE (lock_table ASC, lock_rowid ASC));"
      "INSERT INTO __users (user_name, user_password, is_admin, trace_user) VALUES ('ann', 'x', 1, 0);"
      "INSERT INTO __users (user_name, user_password, is_admin, trace_user) VALUES ('bob', 'y', 0, 0);");
}

inline QString adminTablesPostgres() {
  // These are the tables, columns and users of the SQLite version, and a column added to one
  // belongs in the other. Booleans are written true and false because PostgreSQL does not accept 1
  // and 0 for them in an insert. __users must come before __qrxlocks, whose foreign key refers to
  // it.
  return QStringLiteral(
      "CREATE TABLE __groups (id_group SERIAL PRIMARY KEY, group_name VARCHAR);"
      "CREATE TABLE __users (id_user SERIAL PRIMARY KEY, user_name VARCHAR, user_password VARCHAR, "
      "is_admin BOOLEAN, trace_user BOOLEAN, show_disconnect_user BOOLEAN, user_oid INT8);"
      "CREATE TABLE __users_of_groups (id_user_of_group SERIAL PRIMARY KEY, id_user INT4, id_group INT4);"
      "CREATE TABLE __rights_of_groups (id_right_of_group SERIAL PRIMARY KEY, id_group INT4, table_name VARCHAR, "
      "field_name VARCHAR, allow_see_table BOOLEAN, allow_see_table_in_palette BOOLEAN, allow_read BOOLEAN, "
      "allow_write BOOLEAN, allow_delete BOOLEAN, admin_rights BOOLEAN);"
      "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference SERIAL PRIMARY KEY, "
      "pref_name VARCHAR);"
      "CREATE TABLE __user_logs (id_user_log SERIAL PRIMARY KEY, log_date_time TIMESTAMPTZ, table_involved "
      "VARCHAR, record_id_involved INT8, action VARCHAR, id_user INT4, id_group INT4);"
      "CREATE TABLE __qrxlocks (id_qrxlock bigserial, start_datetime TIMESTAMPTZ, id_user INT4, lock_type VARCHAR, "
      "lock_table VARCHAR, lock_rowid INT8, computer_name VARCHAR, parent_id_qrxlock INT8, "
      "CONSTRAINT __qrxlocks_pkey PRIMARY KEY (id_qrxlock), CONSTRAINT to_users FOREIGN KEY (id_user) "
      "REFERENCES __users (id_user) ON UPDATE CASCADE ON DELETE CASCADE, "
      "CONSTRAINT uniqueLock UNIQUE (lock_table, lock_rowid));"
      "INSERT INTO __users (user_name, user_password, is_admin, trace_user) VALUES ('ann', 'x', true, false);"
      "INSERT INTO __users (user_name, user_password, is_admin, trace_user) VALUES ('bob', 'y', false, false);");
}

// Creates an SQLite file, runs the set-up SQL on it, and connects a
// QRXDatabase to it (its schema model loaded). Not registered.
inline QRXDatabasePtr openSQLite(const QString& path, const QString& setupSql = QString()) {
  auto connection = SQLiteDatabase::create(path);
  // This returns null without recording a test failure, while a set-up error below records one.
  // Callers have to check the result in both cases.
  if (!connection->CreateDatabaseFile()) return nullptr;
  if (!setupSql.isEmpty() && !connection->SQLExecute(setupSql)) {
    ADD_FAILURE() << connection->ErrorMessage().toStdString();
    return nullptr;
  }
  // The set-up connection is closed and then handed to the QRXDatabase, whose Connect opens it
  // again. The tables exist by then, so the schema model sees them.
  connection->Close();
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = connection;
  database->IsLocale = true;
  // The displayed name is the file name up to its first dot, so music.sqlite shows as music.
  database->mDisplayedName = QFileInfo(path).baseName();
  if (!database->Connect()) return nullptr;
  return database;
}

// Follows the same steps as openSQLite on a server. The set-up SQL runs in whatever database
// conninfo names, and nothing here drops what it creates, so the caller has to supply a database
// it may fill. The result is not registered either.
inline QRXDatabasePtr openPostgres(const QString& conninfo, const QString& setupSql = QString()) {
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(conninfo);
  if (!connection->Connect()) {
    ADD_FAILURE() << connection->ErrorMessage().toStdString();
    return nullptr;
  }
  if (!setupSql.isEmpty() && !connection->SQLExecute(setupSql)) {
    ADD_FAILURE() << connection->ErrorMessage().toStdString();
    return nullptr;
  }
  // Connect below opens this connection again and loads the schema, now with the new tables in it.
  connection->Close();
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = connection;
  database->mDisplayedName = QStringLiteral("pg");
  if (!database->Connect()) return nullptr;
  return database;
}

// Declares the many-to-one link source -> destination ("table.field") unless
// the schema load already made one from the foreign key.
inline void ensureLink(QRXDatabase& database, const QString& source, const QString& destination) {
  std::shared_ptr<QRXField> from = database.GetField(source);
  std::shared_ptr<QRXField> to = database.GetField(destination);
  // An ASSERT leaves this helper and not the test that called it. A misspelled field is reported
  // as a failure, but the calling test goes on without the link.
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  // A source field that already has such a link is left alone, so calling this twice does not
  // define a second one. For the source album.artist_id the link is named album.artist_id_fk.
  if (!from->HasNVersUnLinks()) database.DefineQRXLink(from, to, NVersUn, source + QStringLiteral("_fk"));
}

// Empties the registry and the session before and after each test.
inline void resetModule() {
  // Databases are closed explicitly because clearing the list just drops references, and a test
  // may still hold a pointer that keeps the connection open. Null entries are skipped.
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases) {
    if (database != nullptr) database->Close();
  }
  QRXDatabaseModule::theQrxDatabases.clear();
  // The users and groups database and the session live outside the registry, so they need their
  // own reset or they would carry over to the next test.
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  QRXDatabaseModule::QRXEndSession();
  QRXDatabaseModule::QRXCurrentUserRights = {};
}

// Gives a test an empty registry and its own temporary directory. A derived SetUp has to call this
// one before it registers anything, since the reset empties the registry. TearDown closes the
// databases before the directory member is destroyed, which matters on systems that refuse to
// delete open files.
class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override { resetModule(); }
  void TearDown() override { resetModule(); }
  QString path(const QString& name) const { return dir.filePath(name); }
  QRXDatabasePtr registerSQLite(const QString& name, const QString& setupSql) {
    QRXDatabasePtr database = openSQLite(path(name), setupSql);
    // A database that failed to open is not registered, so it takes no index. The first one
    // registered after a reset is database 1, the next is 2.
    if (database != nullptr) QRXDatabaseModule::QRXAppendDatabase(database);
    return database;
  }
  // Returns the texts that the dialog double has been shown, so a test can check messages without
  // a real dialog.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  // GoogleTest builds a new fixture object for each test, so file names can be reused from one
  // test to the next.
  QTemporaryDir dir;
};

}  // namespace selectionstest
