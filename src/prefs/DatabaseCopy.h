// DatabaseCopy: the administrator's copy of database 1, the local database
// file, to the PostgreSQL server the Database Location panel names, apart
// from the panel whose "Copy Database…" button runs it
// (CCPREFAdministration).
//
// The target is the server the Database Location panel shows when the
// button's window holds one (what is typed there, even unsaved; an empty
// field stands for its stored value), else the stored server: "ipserveur",
// "ipport" (5432 when missing or 0), "ipschema" (the database),
// "remoteuser", and the password of the keyring entry the panel writes,
// else the preference, else the password this copy once had built in; SSL
// by QRXApplication::ServerSSLMode. No message and no log carries the
// password.
//
// Every table of database 1's model is copied, administration tables
// included (the model holds none of SQLite's own bookkeeping tables).
// After a confirmation that names the target and the server tables it
// replaces, everything runs in one transaction on the server:
//   structure phase (a progress step per table): per table a savepoint,
//     DROP TABLE IF EXISTS, CREATE TABLE with the mapped column types, the
//     primary key and NOT NULL. A table of which the server refuses any of
//     these goes back to its savepoint, so the server's earlier table stays
//     whole; the run goes on, and the table gets no rows. Before a table
//     is dropped, the foreign keys by which the server's other tables of
//     this copy refer to it are dropped (they are made again below).
//   row phase (a progress step per row): per table one COPY fed from the
//     streamed read of the source, a block at a time; each serial column's
//     sequence then follows the highest key copied. When the server
//     refuses a table's rows, everything goes back and the copy runs again
//     without that table, so its earlier server table stays whole too.
//     Stop rolls everything back.
//   constraint phase: per copied table its UNIQUE constraints, its CHECK
//     constraints and its indexes (ConstraintSteps), each in a savepoint
//     once the rows are in; one the server refuses, or one the copy cannot
//     write, is left out and named with its reason.
//   The views of an earlier copy of the same names are dropped first, so
//   that the tables under them can be replaced.
//   key phase: the source's foreign keys between copied tables, as the
//     engine describes them (columns, referenced columns, ON UPDATE and ON
//     DELETE), each "ALTER TABLE … ADD FOREIGN KEY" in a savepoint once all
//     rows and unique constraints are in; one the server refuses is left
//     out and named with the server's reason.
//   view phase: each view of the source, made on the server from its
//     SELECT (one statement) in a savepoint once the tables are whole; one
//     the server refuses (a function SQLite has and the server has not, a
//     table refused) is left out and named with the server's reason. A
//     trigger is named with why the copy does not make it: the server's
//     triggers run functions of its own language.
// The rest is committed at the end. Codes are written as the server writes
// them (its SQLSTATE). The run behind the button ends with one message:
// the tables, records and foreign keys copied, each table refused with its
// reason in words (the column and value the plan found, or the server's
// message; never a statement), the constraints and indexes left out with
// theirs, the keys refused, and the column defaults the server was not
// given.
//
// Column types follow the source's declared type as closely as the server
// can hold its values unchanged: NUMERIC(10,2) stays numeric(10,2), DATE is
// date, BIGINT bigint, LONGTEXT text, every float double precision, an
// amount numeric with its scale (four decimals unless it declares others;
// money keeps two). One scan of each table then reads what its values ask
// for (PlanColumns): an integer column grows to bigint for a value past
// its width, a timestamp column whose times name their offset becomes
// timestamptz (the users' log's times always do: they are moments, and a
// time of it kept from before without its offset was written on the local
// clock, read so by this program and sent with its offset), a CHAR(n) column holding shorter texts varchar(n) (char
// would pad them), and a column of no declared type takes bytea when it
// holds bytes only, text for texts, numeric for numbers. A table holding a
// value no server type would keep (more decimals than its scale keeps,
// more whole digits than its precision leaves, a text longer than its
// column's length, a time of day in a date column, a text in a number
// column, times with and without their offset, texts and numbers, or bytes
// and either, in a column of no type) is
// refused before anything of it is sent, its reason naming the column and
// the value, so the server never changes a value silently.
//
// Defaults are the source's text, so they are parsed, never pasted: a
// number, a quoted text (quoted again for the server), TRUE/FALSE, a blob
// literal, and the current date and time forms (CURRENT_TIMESTAMP,
// CURRENT_DATE, CURRENT_TIME, datetime('now') and its date/time kin, UTC as
// SQLite gives them, or local with 'localtime'), each only where the
// column's server type holds it as SQLite would store it. Any other default
// is left out and named in the closing message.
//
// Names: one made only of ASCII letters, digits and underscores, not
// beginning with a digit and not a reserved word, is written as it is (the
// server folds it to lower case); any other is quoted.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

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
// [1] the host, [2] the port, [3] the database.
QRX_MODULE_TEXT(DatabaseCopy, kConfirmCopy,
                "Copy every table of the local database, its structure and its rows, to the PostgreSQL server "
                "[1]:[2], database [3] ?");
// [1] the tables, one a line.
QRX_MODULE_TEXT(DatabaseCopy, kTablesReplaced, "These tables of the server will be replaced with their rows:\n[1]");
QRX_MODULE_TEXT(DatabaseCopy, kNoTableReplaced, "No table of the server will be replaced.");
// [1] the host, [2] the port, [3] the database, [4] tables, [5] records, [6] foreign keys.
QRX_MODULE_TEXT(DatabaseCopy, kCopyDone,
                "Copied to the PostgreSQL server [1]:[2], database [3]: [4] tables, [5] records, [6] foreign keys.");
QRX_MODULE_TEXT(DatabaseCopy, kCopyStopped, "The copy was stopped: nothing was changed on the server.");
// [1] the host, [2] the port.
QRX_MODULE_TEXT(DatabaseCopy, kCopyCutShort,
                "The copy was cut short: the server [1]:[2] could no longer be reached. Nothing was changed on the "
                "server.");
// [1] one line per table, kBecause.
QRX_MODULE_TEXT(DatabaseCopy, kTablesRefused, "Tables refused (the server keeps what it had):\n[1]");
// [1] what was refused, [2] why.
QRX_MODULE_TEXT(DatabaseCopy, kBecause, "[1]: [2]");
// [1] the server's message.
QRX_MODULE_TEXT(DatabaseCopy, kStructureRefused, "the server did not take its structure ([1])");
QRX_MODULE_TEXT(DatabaseCopy, kRowsRefused, "the server refused its rows ([1])");
// [1] one line per constraint or index, kBecause.
QRX_MODULE_TEXT(DatabaseCopy, kConstraintsRefused, "Constraints and indexes the server was not given:\n[1]");
// [1] the columns, comma separated, [2] the table.
QRX_MODULE_TEXT(DatabaseCopy, kUniqueOf, "UNIQUE ([1]) of [2]");
// [1] the condition as the source writes it, [2] the table.
QRX_MODULE_TEXT(DatabaseCopy, kCheckOf, "CHECK ([1]) of [2]");
// [1] the table.
QRX_MODULE_TEXT(DatabaseCopy, kChecksOf, "the CHECK constraints of [1]");
// [1] the index, [2] the table.
QRX_MODULE_TEXT(DatabaseCopy, kIndexOf, "index [1] of [2]");
// [1] the collation.
QRX_MODULE_TEXT(DatabaseCopy, kCollationUnknown,
                "the server has no collation [1] that compares texts as SQLite's does");
QRX_MODULE_TEXT(DatabaseCopy, kUnreadDefinition, "its definition is not one statement the copy can read");
QRX_MODULE_TEXT(DatabaseCopy, kNoTableRefused, "No table was refused.");
// [1] the view.
QRX_MODULE_TEXT(DatabaseCopy, kViewOf, "view [1]");
// [1] the trigger, [2] its table.
QRX_MODULE_TEXT(DatabaseCopy, kTriggerOf, "trigger [1] of [2]");
QRX_MODULE_TEXT(DatabaseCopy, kTriggerNotTranslated,
                "a trigger on the server runs a function written in the server's own language, into which the copy "
                "does not translate SQLite's trigger; make it again on the server");
// [1] one line per view or trigger, kBecause.
QRX_MODULE_TEXT(DatabaseCopy, kViewsAndTriggersLeftOut, "Views and triggers the server was not given:\n[1]");
// [1] the views, comma separated.
QRX_MODULE_TEXT(DatabaseCopy, kViewsMade, "Views made on the server: [1]");
// [1] one line per key, kBecause.
QRX_MODULE_TEXT(DatabaseCopy, kKeysRefused, "Foreign keys refused:\n[1]");
// [1] the columns, [2] their table, [3] the table referred to, [4] its columns.
QRX_MODULE_TEXT(DatabaseCopy, kForeignKeyOf, "FOREIGN KEY ([1]) of [2] to [3] ([4])");
// [1] "table.column DEFAULT text" items, comma separated.
QRX_MODULE_TEXT(DatabaseCopy, kDefaultsLeftOut, "Defaults the server was not given: [1]");
// [1] the column, [2] the value, [3] the server type.
QRX_MODULE_TEXT(DatabaseCopy, kValueWouldChange,
                "Column [1] holds [2], which the server's [3] would not keep as it is.");
// [1] the column, [2] a text it holds, [3] a number it holds.
QRX_MODULE_TEXT(DatabaseCopy, kTextsAndNumbers,
                "Column [1] declares no type and holds both texts ([2]) and numbers ([3]), which no one server type "
                "keeps as they are.");
// [1] the column, [2] a text or a number it holds.
QRX_MODULE_TEXT(DatabaseCopy, kBytesAndValues,
                "Column [1] declares no type and holds both bytes and texts or numbers ([2]), which no one server "
                "type keeps as they are.");
// [1] the column, [2] a time it holds with its offset, [3] one without.
QRX_MODULE_TEXT(DatabaseCopy, kOffsetsAndNone,
                "Column [1] holds times with their offset ([2]) and times without one ([3]), which no one server "
                "type keeps as they are.");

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
// The target a Database Location panel shows: each non-empty field over
// the stored value (a typed port that is no port is kept as 0, which no
// connection reaches).
Target ShownTarget(const QString& host, const QString& port, const QString& database, const QString& user,
                   const QString& password);

// The run behind the button: nothing unless the current user is an
// administrator; the "not yet" note when the database location is not the
// local file; the closing message at the end.
void Run(const Target& target);
void Run();

// What a copy did, for its closing message.
struct Summary {
  qint64 tables = 0;
  qint64 records = 0;
  qint64 foreignKeys = 0;
  QStringList refusedTables;
  // Why each refused table was, in the order of refusedTables.
  QStringList tableRefusals;
  // The UNIQUE and CHECK constraints and indexes the server took, and
  // "what: why" of each it was not given.
  qint64 constraints = 0;
  QStringList refusedConstraints;
  // "what: why" of each refused foreign key.
  QStringList refusedKeys;
  // "table.column DEFAULT text" of each default left out.
  QStringList defaultsLeftOut;
  // The views made on the server, and "what: why" of each view and
  // trigger it was not given.
  QStringList views;
  QStringList leftOutViewsAndTriggers;
  // Stop ended the copy: everything went back.
  bool stopped = false;
  // The server went away during the copy, which took nothing of it.
  bool cutShort = false;
};
// The closing message's text and explanation.
QString SummaryMessage(const Target& target, const Summary& summary);
QString SummaryExplanation(const Summary& summary);

// The copy itself, from the confirmation on: both phases in one
// transaction on the connected server. False when Stop rolled everything
// back or the transaction failed (alerted); refused tables are alerted and
// left out, the others committed.
bool Copy(QRXDatabase& source, PostgreSQLDatabase& server, Summary* summary = nullptr);

// A message with "[1]", "[2]" … replaced by the values, in one pass (a
// value holding "[2]" stays as it is).
QString Fill(const QString& text, const QStringList& values);

// A name as the server's statements write it.
QString ServerName(const QString& name);
// The name the server keeps for it (folded to lower case when unquoted).
QString StoredServerName(const QString& name);
// The type text of a column on the server, ending in one blank; empty for
// a type none of the rules covers. serialKey: the column is the table's
// one-column integer key; declared: the source's declared type
// ("NUMERIC(10,2)"), which refines the field's type code.
QString ColumnTypeText(const QRXField& field, bool serialKey, const QString& declared = QString());
// The server's expression for a column's default (the source's default
// text), for a column of that server type text; none when the default is
// not one the server can be given as the source would store it. An
// absent or NULL default gives the empty text.
std::optional<QString> DefaultExpression(const QString& sourceDefault, const QString& serverType);
// The server column of each source column: its type from the declaration
// (ColumnTypeText) as the values it holds refine it, the field type code
// its values are copied as, and the alert text for the first value no
// server type would keep as it is. The values are read in one scan when
// the table's database is an SQLite file; elsewhere the declarations stand.
struct ColumnPlan {
  QStringList types;  // each ending in one blank
  std::vector<int> copyTypes;
  // What the source is read with for each column: its name, or an
  // expression that puts its values in the form the server type reads.
  QStringList sourceColumns;
  std::optional<QString> refusal;
};
ColumnPlan PlanColumns(const QRXTable& table);
// The CREATE TABLE statement of a table on the server, with the types of
// its plan and the defaults of its source columns. Each default left out
// is added to *leftOut as "table.column DEFAULT text". The first form
// plans the table itself.
QString CreateTableStatement(const QRXTable& table, QStringList* leftOut = nullptr);
QString CreateTableStatement(const QRXTable& table, const ColumnPlan& plan, QStringList* leftOut = nullptr);
// The plan's refusal.
std::optional<QString> ValueTheServerWouldChange(const QRXTable& table);
// One UNIQUE or CHECK constraint, index or foreign key of a source
// table, as the server is given it once the rows are in: its statement,
// the words that name it, and why the copy cannot write it (then no
// statement); an index's name, for the index of that name the server may
// have already.
struct ConstraintStep {
  QString statement;
  QString description;
  std::optional<QString> refusal;
  QString indexName;
};
// The source's foreign keys between the given tables, as the server's
// ALTER TABLE statements write them (made once the rows are in).
std::vector<ConstraintStep> ForeignKeySteps(QRXDatabase& source, const std::vector<std::shared_ptr<QRXTable>>& tables);
// The UNIQUE constraints (as the engine describes them), the CHECK
// constraints of the CREATE text and the indexes of an SQLite table, in
// that order; none for another engine's table.
std::vector<ConstraintStep> ConstraintSteps(const QRXTable& table);
// The column that becomes the table's serial key: its one primary column
// when that is an integer; none otherwise.
std::shared_ptr<QRXField> SerialKey(const QRXTable& table);
// A foreign key's action as the server's statement writes it: one of the
// SQL actions, NO ACTION for any other text.
QString ForeignKeyAction(const QString& words);
// The source's views, as the server's CREATE VIEW writes them (names of
// the copied tables and columns as the copy wrote them), and its
// triggers, which the copy does not write (each with that reason), in
// the order the source made them; indexName holds a view's name. None
// for another engine's database.
std::vector<ConstraintStep> ViewAndTriggerSteps(QRXDatabase& source,
                                                const std::vector<std::shared_ptr<QRXTable>>& tables);
// Whether an index definition is one CREATE [UNIQUE] INDEX statement by
// its first words (the server's one-statement path refuses a second).
bool IsIndexCreation(const QString& definition);

}  // namespace DatabaseCopy
