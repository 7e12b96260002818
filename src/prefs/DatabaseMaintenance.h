// DatabaseMaintenance: the administrator's maintenance commands on database
// 1, the main database, apart from the panel whose buttons run them
// (CCPREFAdministration):
//   Vacuum                      SQLite: the whole file; PostgreSQL: chosen
//                               tables, FULL when the administrator says so;
//   Reindex                     chosen tables, on every engine;
//   CleanupSQLite               the numeric columns of chosen SQLite tables
//                               made ready for a stricter engine: empty
//                               texts become NULL, decimal commas of
//                               floating columns full stops, and integer
//                               columns holding separators are reported;
//   LowercasePostgresqlSchema   chosen PostgreSQL tables and their columns
//                               renamed to lower case without accents.
//
// Each command does nothing unless the current user is an administrator.
// Table and column names come from the schema model and are written into
// SQL through QRXTable::SQLName() / QRXField::SQLName(), so a chosen name
// only ever reaches the table it names. Every statement runs on its own
// (the connection autocommits; VACUUM refuses a transaction) and is
// followed by the database error alert; a failure never stops a command.
// The clean-up and the lower-casing show their progress, and their Stop
// ends the command after the table at work. The schema model is not
// reloaded after the lower-casing: until it is, a second run meets the old
// names and reports the server's refusals.
#pragma once

#include "platform/Localization.h"

#include <QString>

namespace DatabaseMaintenance {

QRX_MODULE_TEXT(DatabaseMaintenance, kDone, "Done.");
QRX_MODULE_TEXT(DatabaseMaintenance, kSelectTablesToVacuum, "Select table(s) to vacuum");
QRX_MODULE_TEXT(DatabaseMaintenance, kFullVacuum, "Do a full vacuum ?");
QRX_MODULE_TEXT(DatabaseMaintenance, kVacuumNotNeededOnMySQL, "VACUUM not needed on mySql.");
QRX_MODULE_TEXT(DatabaseMaintenance, kVacuumEngineNotSupported, "Database engine not supported for vacuum.");
QRX_MODULE_TEXT(DatabaseMaintenance, kSelectTablesToReindex, "Select table(s) to reindex");
QRX_MODULE_TEXT(DatabaseMaintenance, kCleanupQuestion,
                "nettoie une base sqlite si on veut exporter - sqlite est  très permissif avec les types de données "
                "et les autres bdd ne le sont pas");
QRX_MODULE_TEXT(DatabaseMaintenance, kCleanupOnlySQLite, "Cleanup can only be done on an SQLite database.");
QRX_MODULE_TEXT(DatabaseMaintenance, kSelectTablesToCleanup, "Select table(s) to cleanup");
QRX_MODULE_TEXT(DatabaseMaintenance, kCleaningUpTables, "Cleaning up tables…");
QRX_MODULE_TEXT(DatabaseMaintenance, kCleaningUp, "Cleaning up ");
// [1] the table and field, [2] the number of rows.
QRX_MODULE_TEXT(DatabaseMaintenance, kIntegerWithSeparators,
                "The field [1] is an integer and contains ',' or '.' in the datas ! ( [2]X )");
QRX_MODULE_TEXT(DatabaseMaintenance, kLowercaseOnlyPostgres,
                "Lowercase Schema can only be done on an postgresql database.");
QRX_MODULE_TEXT(DatabaseMaintenance, kSelectTablesToLowercase, "Select table(s) to lowercase");
QRX_MODULE_TEXT(DatabaseMaintenance, kLoweringCaseOfTablesAndFields, "Lowering case of tables and fields…");
QRX_MODULE_TEXT(DatabaseMaintenance, kLoweringCaseOfTable, "Lowering case of table ");

void Vacuum();
void Reindex();
void CleanupSQLite();
void LowercasePostgresqlSchema();

// The name a table or column gets from the lower-casing: lower case, then
// the French accented letters replaced by plain ones.
QString LowercaseName(const QString& name);

}  // namespace DatabaseMaintenance
