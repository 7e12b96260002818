// QRXDatabase: the seven administration tables of the multi-user layer
// (users, groups, memberships, rights, preferences, user log, record locks)
// and the test of whether a database carries that layer.
//
// The statements are fixed texts: databases made by earlier versions hold
// exactly these columns, and other programs read them.
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"
#include "db/QRXTable.h"
#include "records/Session.h"

#include <array>

namespace {

// In the order of creation: the foreign keys need __users and __groups first.
const std::array<QString, 7>& sqliteStatements() {
  // Built on the first call and kept until the program ends, so callers may hold a pointer to it.
  // Each key is SQLite's rowid under another name, and autoincrement keeps the id of a deleted row
  // from being given out again. SQLite applies the ON DELETE CASCADE clauses only on connections
  // where foreign keys are switched on.
  static const std::array<QString, 7> statements = {
      QStringLiteral(
          "CREATE TABLE __groups (id_group integer primary key autoincrement not null,group_name text,group_password text,group_oid integer,is_admin boolean,trace_group boolean,show_disconnect_user boolean)"),
      QStringLiteral(
          "CREATE TABLE __users (id_user integer primary key autoincrement not null,user_name text,user_password text,user_oid integer,is_admin boolean,trace_user boolean,show_disconnect_user boolean,user_signature blob)"),
      QStringLiteral(
          "CREATE TABLE __users_of_groups (id_users_of_group integer primary key autoincrement not null,id_user integer, id_group integer,FOREIGN KEY (id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __rights_of_groups (id_rights_of_group integer primary key autoincrement not null,id_group integer,table_name text,field_name text,allow_read boolean,allow_write boolean,allow_delete boolean,allow_see_table boolean,admin_rights boolean,allow_see_table_in_palette boolean,FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference integer primary key autoincrement not null,show_users_list boolean,allow_guests boolean,guest_user_id integer)"),
      QStringLiteral(
          "CREATE TABLE __user_logs (  id_user_log integer primary key autoincrement not null,  log_date_time datetime ,  table_involved text ,  record_id_involved integer ,  action text ,  id_user integer ,  id_group integer ,FOREIGN KEY (id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __qrxlocks (  id_qrxlock integer primary key autoincrement not null,  start_datetime datetime ,  "
          "id_user integer ,  lock_type text ,  lock_table text ,  lock_rowid integer ,  computer_name text ,  "
          "parent_id_qrxlock integer ,  holder_pid integer ,  alive_datetime datetime ,FOREIGN KEY (id_user) "
          "REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT uniqueLock UNIQUE "
          "(lock_table ASC, lock_rowid ASC))"),
  };
  return statements;
}

// The same seven tables, in the same order and with the same column names as the SQLite texts, so
// a change to one list has to be made in the other. The types differ: serial or bigserial for the
// autoincrement keys, bytea for blob, TIMESTAMPTZ for datetime. The ids of log entries, locks and
// the records they point to take 64 bits, while users and groups keep int4.
const std::array<QString, 7>& postgresStatements() {
  // PostgreSQL refuses a REFERENCES to a table that does not exist yet, so __groups and __users
  // must stay ahead of the rest. The name to_users can recur because foreign key names are unique
  // per table only. uniqueLock allows one row per table and record: with a lock on record 12 of a
  // table stored, a second insert for that pair fails, whoever makes it.
  static const std::array<QString, 7> statements = {
      QStringLiteral(
          "CREATE TABLE __groups (id_group serial,group_name varchar,group_password varchar,group_oid int4,is_admin bool,trace_group bool,show_disconnect_user bool,CONSTRAINT __groups_pkey PRIMARY KEY (id_group))"),
      QStringLiteral(
          "CREATE TABLE __users (id_user serial,user_name varchar,user_password varchar,user_oid int4,is_admin bool,trace_user bool,show_disconnect_user bool,user_signature bytea,CONSTRAINT __users_pkey PRIMARY KEY (id_user))"),
      QStringLiteral(
          "CREATE TABLE __users_of_groups (id_users_of_group serial,id_user int4,id_group int4,CONSTRAINT __users_of_groups_pkey PRIMARY KEY (id_users_of_group),CONSTRAINT to_users FOREIGN KEY (id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT to_groups FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __rights_of_groups (id_rights_of_group serial,id_group int4,table_name varchar,field_name varchar,allow_read bool,allow_write bool,allow_delete bool,allow_see_table bool,admin_rights bool,allow_see_table_in_palette bool,CONSTRAINT __rights_of_groups_pkey PRIMARY KEY (id_rights_of_group),CONSTRAINT to_groups FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference serial,show_users_list bool,allow_guests bool,guest_user_id int4,CONSTRAINT __usersandgroups_preferences_pkey PRIMARY KEY (id_usersandgroups_preference))"),
      QStringLiteral(
          "CREATE TABLE __user_logs (  id_user_log bigserial,  log_date_time TIMESTAMPTZ ,  table_involved VARCHAR ,  record_id_involved INT8 ,  action VARCHAR ,  id_user INT4 ,  id_group INT4 ,CONSTRAINT __user_logs_pkey PRIMARY KEY (id_user_log),CONSTRAINT to_users FOREIGN KEY (id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT to_groups FOREIGN KEY (id_group) REFERENCES __groups(id_group) ON UPDATE CASCADE ON DELETE CASCADE)"),
      QStringLiteral(
          "CREATE TABLE __qrxlocks (  id_qrxlock bigserial,  start_datetime TIMESTAMPTZ ,  id_user INT4 ,  lock_type "
          "VARCHAR ,  lock_table VARCHAR ,  lock_rowid INT8 ,  computer_name VARCHAR ,  parent_id_qrxlock INT8 ,  "
          "holder_pid INT8 ,  alive_datetime TIMESTAMPTZ ,CONSTRAINT __qrxlocks_pkey PRIMARY KEY (id_qrxlock),"
          "CONSTRAINT to_users FOREIGN KEY (id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE "
          "CASCADE,CONSTRAINT uniqueLock UNIQUE (lock_table,lock_rowid))"),
  };
  return statements;
}

}  // namespace

// Creates the tables when HasUsersAndGroups() answers false, then reloads the schema model if
// asked, even when nothing was created. A result of 0 does not prove that tables were made: it is
// also returned when the layer was already there or the engine has no statements.
qint64 QRXDatabase::StructureInstallUsersAndGroups(bool refresh) {
  qint64 result = 0;
  // Also true when the tables exist but __users is empty. All the statements are then sent again,
  // and since none says IF NOT EXISTS, those for existing tables fail and leave their rows alone.
  if (!HasUsersAndGroups()) {
    // Stays null for an engine without statements, which skips the loop below. The array size is
    // part of the type: an eighth statement needs the 7 changed everywhere, and a list one text
    // short would still compile, with a null string at its end.
    const std::array<QString, 7>* statements = nullptr;
    switch (Engine()) {
      case QRXDatabaseModule::dbSQLite: statements = &sqliteStatements(); break;
      case QRXDatabaseModule::dbPostgreSQL: statements = &postgresStatements(); break;
      case QRXDatabaseModule::dbOracle:
      case QRXDatabaseModule::dbODBC:
      case QRXDatabaseModule::dbMySQL:
      case QRXDatabaseModule::dbMicrosoftSQLServer:
        Utilitaires::NotYet(QStringLiteral("StructureInstallUsersAndGroups"));
        break;
      default:
        Utilitaires::Alerte(QStringLiteral("StructureInstallUsersAndGroups: Unknown database engine !"), QString());
        break;
    }
    // Each statement stands alone: one that fails (its table is already
    // there) is shown and the next ones still run.
    if (statements) {
      for (const QString& statement : *statements) {
        SQLExecute(statement);
        // Read straight after each statement, before the next one replaces the connection's error.
        result = ShowLastError(false);
      }
    }
  }
  // HasUsersAndGroups() asks the schema model, not the engine, so new tables count only once the
  // model has been reloaded.
  if (refresh) Refresh(true);
  return result;
}

// The six tables are in the schema model and __users holds a user. A count
// that cannot be read, while the tables are there, answers true: a login is
// then required rather than everyone being let in.
bool QRXDatabase::HasUsersAndGroups() {
  // One missing table is enough to answer false, and it spares counting rows in a __users that may
  // not exist. The names come from the module's list, not from the statements above.
  for (const QString& table : QRXDatabaseModule::QRXUsersAndGroupsTables())
    if (!TableExists(table)) return false;
  std::shared_ptr<QRXTable> users = GetTable(QStringLiteral("__users"));
  if (!users) return false;
  // With the tables there, 0 users gives false and 3 give true. A test for > 0 would turn a
  // negative count into false.
  return users->CountRecords(false) != 0;
}
