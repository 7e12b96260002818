// The definitions of existing columns as their server writes them, for the
// structure operations that redefine or copy a column (rename, NULL
// allowed or forbidden, auto-increment dropped, table duplicated).
//
// The schema model keeps a column-type code and a length, which cannot
// say "bigint unsigned", "datetime(3)", "character(1)" or "inet", a
// character set, a comment or a check: a definition rebuilt from it changes
// the column or is refused. So these operations take the column's whole
// definition from the server (MariaDB's SHOW CREATE TABLE, PostgreSQL's
// catalogue) and change only what the operation is about.
//
// MariaDB writes the texts of SHOW CREATE TABLE with backslash escapes
// whatever the session's mode, while our sessions read quotes doubled and
// backslashes as they are (NO_BACKSLASH_ESCAPES): every quoted text of a
// definition is written again in the session's form before it is sent.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class QRXDatabase;

namespace qrxcolumns {

// One column definition of MariaDB's SHOW CREATE TABLE, everything after
// the column's name ("int(10) unsigned NOT NULL AUTO_INCREMENT"), with the
// changes the structure operations make.
class MysqlColumnDefinition {
public:
  explicit MysqlColumnDefinition(const QString& serverText);

  // NULL allowed: NOT NULL becomes NULL. Forbidden: NULL (or nothing)
  // becomes NOT NULL, and a NULL default, which a NOT NULL column cannot
  // keep, goes.
  void setNullAllowed(bool allowed);
  void removeAutoIncrement();
  // The column's own references to itself (in its CHECK) follow a rename.
  void renameColumn(const QString& from, const QString& to);

  // The definition as this session reads it; empty when it holds what a
  // statement cannot carry (a NUL character in a text).
  QString sql() const;
  // The definition as the server wrote it, with the changes above.
  QString serverText() const { return mText; }

private:
  QString mText;
};

struct MysqlColumn {
  QString name;
  MysqlColumnDefinition definition;
};

// The columns of a MariaDB or MySQL table, in their order, from its SHOW
// CREATE TABLE text (keys and constraints of the table left out).
std::vector<MysqlColumn> mysqlColumnsOfCreateText(const QString& createText);
// The same, asked of the server; none when the server answers nothing (its
// error is then the database's last error).
std::optional<std::vector<MysqlColumn>> mysqlColumns(QRXDatabase& db, const QString& table);
// One column of it (its name compared without letter case, as MariaDB
// does); none when the server answers nothing, after its error is shown,
// or when the table has no such column.
std::optional<MysqlColumnDefinition> mysqlColumn(QRXDatabase& db, const QString& table, const QString& column);

// A column of a PostgreSQL table of schema public, written for ADD COLUMN:
// the type as the server names it (length, precision, time zone, arrays),
// a collation other than the type's, NOT NULL, the default, identity or
// generation; and its comment, which takes a statement of its own.
struct PostgresColumn {
  QString name;
  QString definition;
  std::optional<QString> comment;
};

std::optional<std::vector<PostgresColumn>> postgresColumns(QRXDatabase& db, const QString& table);

}  // namespace qrxcolumns
