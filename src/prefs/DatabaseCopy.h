// DatabaseCopy: the administrator's copy of database 1, the local database
// file, to the PostgreSQL server the Database Location panel names, apart
// from the panel whose "Copy Database…" button runs it
// (CCPREFAdministration).
//
// The target is the stored server: "ipserveur", "ipport" (5432 when
// missing or 0), "ipschema" (the database), "remoteuser", and the password
// of the keyring entry the panel writes, else the preference, else the
// password this copy once had built in; SSL by QRXApplication::ServerSSLMode.
// No message and no log carries the password.
//
// Every table of database 1's model is copied, administration tables
// included (the model holds none of SQLite's own bookkeeping tables).
// After a confirmation that names the target and the server tables it
// replaces, everything runs in one transaction on the server:
//   structure phase (a progress step per table): per table a savepoint,
//     DROP TABLE IF EXISTS, CREATE TABLE with the mapped column types, the
//     primary key and NOT NULL, then per index DROP INDEX IF EXISTS and its
//     definition. A table of which the server refuses any of these goes
//     back to its savepoint, so the server's earlier table stays whole; the
//     alert "error <code> on table [<CREATE statement>]" shows the server's
//     message, the run goes on, and the table gets no rows. Before a table
//     is dropped, the foreign keys by which the server's other tables of
//     this copy refer to it are dropped (they are made again below).
//   row phase (a progress step per row): per table one COPY fed from the
//     streamed read of the source, a block at a time; each serial column's
//     sequence then follows the highest key copied. When the server
//     refuses a table's rows (the same alert), everything goes back and
//     the copy runs again without that table, so its earlier server table
//     stays whole too. Stop rolls everything back.
//   key phase: the source's foreign keys between copied tables, as the
//     engine describes them (columns, referenced columns, ON UPDATE and ON
//     DELETE), each "ALTER TABLE … ADD FOREIGN KEY" in a savepoint once all
//     rows are in; one the server refuses is alerted ("error <code> on
//     foreign key [<statement>]") and left out.
// The rest is committed at the end. Codes are written as the server writes
// them (its SQLSTATE).
//
// Names: one made only of ASCII letters, digits and underscores, not
// beginning with a digit and not a reserved word, is written as it is (the
// server folds it to lower case); any other is quoted.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <memory>

class PostgreSQLDatabase;
class QRXDatabase;
class QRXField;
class QRXTable;

namespace DatabaseCopy {

QRX_MODULE_TEXT(DatabaseCopy, kNoConnectionTo, "no connection to ");
QRX_MODULE_TEXT(DatabaseCopy, kNoLocaleDatabase, "no locale database !");
QRX_MODULE_TEXT(DatabaseCopy, kCopyTableStructureOf, "Copy table structure of ");
QRX_MODULE_TEXT(DatabaseCopy, kCopyTableDatasOf, "Copy table datas of ");
QRX_MODULE_TEXT(DatabaseCopy, kError, "error ");
QRX_MODULE_TEXT(DatabaseCopy, kOnTable, " on table [");
QRX_MODULE_TEXT(DatabaseCopy, kOnForeignKey, " on foreign key [");
// [1] the host, [2] the port, [3] the database.
QRX_MODULE_TEXT(DatabaseCopy, kConfirmCopy,
                "Copy every table of the local database, its structure and its rows, to the PostgreSQL server "
                "[1]:[2], database [3] ?");
// [1] the tables, one a line.
QRX_MODULE_TEXT(DatabaseCopy, kTablesReplaced, "These tables of the server will be replaced with their rows:\n[1]");
QRX_MODULE_TEXT(DatabaseCopy, kNoTableReplaced, "No table of the server will be replaced.");

// The password the copy used to have built in: the last default of the
// stored server password, for this copy only.
inline constexpr const char* kFormerServerPassword = "dunpik";
inline constexpr int kDefaultPort = 5432;

// The server the copy writes to, as the preferences and the keyring hold it.
struct Target {
  QString host;
  int port = kDefaultPort;
  QString database;
  QString user;
  QString password;
  int sslMode = 2;
};
Target StoredTarget();

// The run behind the button: nothing unless the current user is an
// administrator; the "not yet" note when the database location is not the
// local file.
void Run();

// The copy itself, from the confirmation on: both phases in one
// transaction on the connected server. False when Stop rolled everything
// back or the transaction failed (alerted); refused tables are alerted and
// left out, the others committed.
bool Copy(QRXDatabase& source, PostgreSQLDatabase& server);

// A name as the server's statements write it.
QString ServerName(const QString& name);
// The name the server keeps for it (folded to lower case when unquoted).
QString StoredServerName(const QString& name);
// The type text of a column on the server, ending in one blank; empty for
// a type none of the rules covers. serialKey: the column is the table's
// one-column integer key.
QString ColumnTypeText(const QRXField& field, bool serialKey);
// The CREATE TABLE statement of a table on the server.
QString CreateTableStatement(const QRXTable& table);
// The column that becomes the table's serial key: its one primary column
// when that is an integer; none otherwise.
std::shared_ptr<QRXField> SerialKey(const QRXTable& table);
// A foreign key's action as the server's statement writes it: one of the
// SQL actions, NO ACTION for any other text.
QString ForeignKeyAction(const QString& words);
// Whether an index definition is one CREATE [UNIQUE] INDEX statement by
// its first words (the server's one-statement path refuses a second).
bool IsIndexCreation(const QString& definition);

}  // namespace DatabaseCopy
