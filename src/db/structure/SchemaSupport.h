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
  QRX_TEXT(QRXDatabase, kNameTooLongPostgreSQL,
           "The name [1] is too long: PostgreSQL keeps names of up to 63 bytes and would cut it.");
  QRX_TEXT(QRXDatabase, kNameTooLongMySQL, "The name [1] is too long: MySQL keeps names of up to 64 characters.");
  QRX_TEXT(QRXDatabase, kNameTooLong, "The name [1] is too long: names of up to 128 characters are accepted.");

  // A message with its "[1]" replaced by a name.
  static QString with(QString text, const QString& name) { return text.replace(QStringLiteral("[1]"), name); }
};

namespace qrxschema {

// ---- reports
void alert(const QString& message);            // Alerte with no explanation
void notYet(const QString& name = QString());  // the "not yet" note, after the name when there is one
[[noreturn]] void throwNilObject(const char* what);

// ---- names
// The ordinary text equality of the framework: letter case ignored (the
// same spelling, the usual case, known without folding).
inline bool sameName(const QString& a, const QString& b) { return a == b || a.compare(b, Qt::CaseInsensitive) == 0; }
// A name a user is shown: no "_" anywhere and not beginning with "sql".
bool isUserName(const QString& name);
// A table SQLite keeps for itself (sqlite_sequence, sqlite_stat1 …): the
// engine reserves every name beginning "sqlite_", whatever its letter case.
bool isSQLiteInternalTable(const QString& name);
// An identifier as SQL must write it on the engine: unchanged when it is a
// plain identifier the engine reads back as written and not one of its
// reserved words, else quoted ("", or `` on MySQL) with its quote
// characters doubled.
QString quoteIdentifier(int engine, const QString& name);

// quoteIdentifier's answer for the last name and engine asked, kept by a
// model object whose SQL name is written once per value of every row an
// import or a copy writes. The name is compared on each call, so a model
// object renamed in place is never written under its old name.
class QuotedName {
public:
  const QString& of(int engine, const QString& name) const {
    if (engine != mEngine || name != mName || mQuoted.isNull()) {
      mQuoted = quoteIdentifier(engine, name);
      mName = name;
      mEngine = engine;
    }
    return mQuoted;
  }

private:
  mutable QString mName;
  mutable QString mQuoted;
  mutable int mEngine = -1;
};
// The name an identifier written in SQL stands for: the text between its
// quotes ("" or ``) with each doubled quote made single, when the whole
// text is one such quoted name; any other text as it is. Configuration
// texts (a list's table and columns) name tables this way, and the model
// is asked under the name itself.
QString unquoteIdentifier(const QString& text);
// The text cut at every separator that stands outside a quoted name (""
// or ``): "\"Order Details\" od" at blanks gives two words.
QStringList splitOutsideQuotedNames(const QString& text, QChar separator);
// The text holds a quoted name (a " or ` anywhere).
bool holdsQuotedName(const QString& text);
// A word the engine's parser reserves, so that as a name it must be quoted
// (letter case ignored): PostgreSQL's reserved keywords, MySQL's reserved
// words, SQLite's keywords it does not take as names.
bool isReservedWord(int engine, const QString& word);

// Names the catalogues are asked about. A catalogue compares a name with
// another when it holds a control character (libpq ends a text at NUL), a
// blank at either end (trimmed by some parsers, padded by some
// comparisons) or more than the engine keeps (PostgreSQL cuts names to 63
// bytes): such a name is refused, never looked up or written into a
// statement.
constexpr int kMaxNameLength = 128;  // the longest name on engines without a limit of their own
// No control, format or line-separator character, no lone surrogate, no
// blank at either end (an empty text has none of them).
bool hasPlainCharacters(const QString& name);
// The engine keeps the whole name: 63 bytes of UTF-8 on PostgreSQL, 64
// characters on MySQL, kMaxNameLength characters elsewhere.
bool fitsEngine(int engine, const QString& name);
// The message that refuses a name too long for the engine.
QString nameTooLongMessage(int engine, const QString& name);
// 'text' with its single quotes doubled (the sessions keep backslashes
// literal on every engine).
QString sqlLiteral(const QString& text);

// ---- queries
// Runs a query whose "?" parameters take values, through the database's
// prepared statements; none when the statement fails, or without asking
// when a text value is not a name the catalogues can be asked about (see
// hasPlainCharacters and fitsEngine): no name matches it.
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
