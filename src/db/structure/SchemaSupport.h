// Small helpers shared by the schema model and the catalogue caches: the
// naming rules of the model, name comparison, SQL identifiers and literals
// per engine, bound catalogue queries, the reading of SQLite column
// definitions, and the way the model reports to the user.
#pragma once

#include "db/engine/RecordSet.h"
#include "platform/Localization.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QRXDatabase;

// The messages of the schema model and the catalogue caches. "[1]" stands
// for the name the message is about.
struct QRXSchemaTexts {
  QRX_TEXT(QRXDatabase, kPopulateTablesUnknownEngine, "PopulateTables: Unknown database engine !");
  QRX_TEXT(QRXDatabase, kTableDoesNotExist, "Table [1] does not exist !");
  QRX_TEXT(QRXDatabase, kTriggerExistsUnknownEngine, "TriggerExists: unknown database engine !");
  QRX_TEXT(QRXDatabase, kIndexExistsUnknownEngine, "IndexExists: unknown database engine !");
  QRX_TEXT(QRXDatabase, kHasTriggersUnknownEngine, "HasTrigger: unknown database engine !");
  QRX_TEXT(QRXDatabase, kHasIndexesUnknownEngine, "Hasindexes: unknown database engine !");
  QRX_TEXT(QRXDatabase, kPostgresFieldSchemaNil, "postgresLoadFieldSchema: rs2 is nil !");
  QRX_TEXT(QRXDatabase, kPostgresUnknownType, "postgres unknown type : [1]");
  QRX_TEXT(QRXDatabase, kPostgresUsersOnlyPostgres,
           "postgresGetUsersList: can only be done on an postgresql database.");
  QRX_TEXT(QRXDatabase, kMysqlFieldSchemaNil, "mySqlLoadFieldSchema: rs is nil !");
  QRX_TEXT(QRXDatabase, kMysqlRowCountsNil, "mySqlLoadTableRowCounts: rs is nil !");
  QRX_TEXT(QRXDatabase, kMysqlUnknownType, "mysql unknown type : [1]");
  QRX_TEXT(QRXDatabase, kTypeToDrelmUnknownEngine, "DatabaseFieldTypeToDrelm: Unknown database engine !");
  QRX_TEXT(QRXDatabase, kSQLDataTypesListUnknownEngine, "SQLDataTypesList: unknown database engine !");
  QRX_TEXT(QRXDatabase, kCountDataSizeUnknownEngine, "CountDataSize: Unknown database engine !");
  QRX_TEXT(QRXDatabase, kCountTableSizeUnknownEngine, "CountTableSize: Unknown database engine !");
  QRX_TEXT(QRXDatabase, kCountIndexSizeUnknownEngine, "CountIndexSize: Unknown database engine !");

  // A message with its "[1]" replaced by a name.
  static QString with(QString text, const QString& name) { return text.replace(QStringLiteral("[1]"), name); }
};

namespace qrxschema {

// ---- reports
void alert(const QString& message);   // Alerte with no explanation
void notYet(const QString& name = QString());  // the "not yet" note, after the name when there is one
[[noreturn]] void throwNilObject(const char* what);

// ---- names
// The model's name of a table or column: blanks removed, "_" in front of a
// leading digit.
QString modelName(const QString& catalogueName);
// The ordinary text equality of the framework: letter case ignored.
inline bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// A name a user is shown: no "_" anywhere and not beginning with "sql".
bool isUserName(const QString& name);
// An identifier as SQL must write it on the engine: unchanged when it is a
// plain identifier the engine reads back as written, else quoted ("", or
// `` on MySQL) with its quote characters doubled.
QString quoteIdentifier(int engine, const QString& name);
// 'text' with its single quotes doubled (the sessions keep backslashes
// literal on every engine).
QString sqlLiteral(const QString& text);

// ---- queries
// Runs a query whose "?" parameters take values, through the database's
// prepared statements; none when the statement fails.
RecordSetPtr selectBound(QRXDatabase& db, const QString& sql, const QVariantList& values);
// The integer in column 1 of the first row; fallback when nothing comes back.
qint64 selectInteger(QRXDatabase& db, const QString& sql, qint64 fallback);

// ---- SQLite CREATE texts
// The column definitions of a CREATE TABLE text, by folded column name
// ("albumid" -> "AlbumId INTEGER PRIMARY KEY AUTOINCREMENT").
QHash<QString, QString> sqliteColumnDefinitions(const QString& createText);
// The definition holds the AUTOINCREMENT keyword (outside quoted text).
bool hasAutoIncrement(const QString& columnDefinition);

}  // namespace qrxschema
