// Table structure operations of QRXDatabase: create, rename, drop and
// duplicate a table, per engine.
//
// Every Structure… operation follows the same steps: refuse empty or
// unwritable names without a word, switch on the engine (the "not yet" note
// for the engines the framework names but never connects, an alert for an
// unknown one), send one text through SQLExecute, answer ShowLastError's
// code, and reload the schema model at the end when the caller asks. The
// model is never edited in place: only the reload brings it up to date.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/ServerColumns.h"
#include "db/structure/StructureSupport.h"
#include "util/Strings.h"

#include <QHash>
#include <optional>

using namespace qrxstructure;

qint64 QRXDatabase::StructureCreateTable(const QString& table, bool refresh, const QString& primaryKey) {
  const QString key = primaryKey.isEmpty()
                          ? QStringLiteral("id_") + Utilitaires::RemoveFromEnd(table, QStringLiteral("s"))
                          : primaryKey;
  if (table.isEmpty()) return -1;
  if (!safeNames({table, key})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  const QString t = n.id(table);
  const QString k = n.id(key);
  if (!n.ok()) return -1;

  qint64 result = -1;
  switch (engine) {
    case 5:
      result = send(*this, QStringLiteral("create table ") + t + QStringLiteral("( ") + k +
                               QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL);"));
      break;
    case 6:
      result = send(*this, QStringLiteral("create table ") + t + QStringLiteral("( ") + k +
                               QStringLiteral(" SERIAL PRIMARY KEY);"));
      break;
    case 2:
      result = send(*this, QStringLiteral("create table ") + t + QStringLiteral("( ") + k +
                               QStringLiteral(" MEDIUMINT Not NULL AUTO_INCREMENT, PRIMARY KEY (") + k +
                               QStringLiteral("));"));
      break;
    default: otherEngine(engine, QStringLiteral("StructureCreateTable"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureRenameTable(const QString& table, const QString& newName) {
  if (table.isEmpty() || newName.isEmpty()) return 0;
  if (!safeNames({table, newName})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  QString sql;
  switch (engine) {
    case 5:
    case 6: sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" RENAME TO ") + n.id(newName); break;
    case 2:
      sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` RENAME TO `") +
            n.inside(newName, u'`') + QLatin1Char('`');
      break;
    case 1:
    case 3:
    case 4: notYet(); return 0;
    default: alertUnknownEngine(QStringLiteral("StructureRenameTable")); return -1;
  }
  return n.ok() ? send(*this, sql) : -1;
}

qint64 QRXDatabase::StructureDropTable(const QString& table, bool refresh) {
  if (table.isEmpty()) return 0;
  if (!isSafeName(table)) return -1;
  if (!TableExists(table)) return 0;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = 0;
  switch (engine) {
    case 5:
    case 6:
    case 2: {
      QString sql;
      if (engine == 5)
        sql = QStringLiteral("DROP TABLE '") + n.inside(table, u'\'') + QStringLiteral("';");
      else if (engine == 6)
        sql = QStringLiteral("DROP TABLE ") + n.id(table) + QLatin1Char(';');
      else
        sql = QStringLiteral("DROP TABLE `") + n.inside(table, u'`') + QStringLiteral("`;");
      if (!n.ok()) return -1;
      result = send(*this, sql);
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureDropTable")); result = -1;
  }
  return refreshed(*this, refresh, result);
}

namespace {

// A column of a copy: its name, its definition for ADD COLUMN, and on
// PostgreSQL its comment, which takes a statement of its own.
struct CopiedColumn {
  QString name;
  QString definition;
  std::optional<QString> comment;
};

QString catalogueName(const QRXField& field) {
  return field.mCatalogueName.isEmpty() ? field.ColumnName : field.mCatalogueName;
}

// The source's columns other than its key, in their order. The servers'
// come with the definitions the server gives (less AUTO_INCREMENT on
// MariaDB: the copy's own key is its one numbering column); SQLite's with
// the model's type texts. None when the server gives no definitions.
std::optional<std::vector<CopiedColumn>> columnsToCopy(QRXDatabase& db, const QRXTable& from) {
  QHash<QString, bool> copied;  // folded catalogue name -> copied (not a key column)
  for (const auto& field : from.Fields)
    if (field) copied.insert(catalogueName(*field).toCaseFolded(), !field->IsPrimary);
  const QString table = from.mCatalogueName.isEmpty() ? from.TableName : from.mCatalogueName;
  std::vector<CopiedColumn> columns;
  if (db.Engine() == 2) {
    std::optional<std::vector<qrxcolumns::MysqlColumn>> server = qrxcolumns::mysqlColumns(db, table);
    if (!server) return std::nullopt;
    for (qrxcolumns::MysqlColumn& column : *server) {
      if (!copied.value(column.name.toCaseFolded())) continue;
      column.definition.removeAutoIncrement();
      columns.push_back({column.name, column.definition.sql(), std::nullopt});
    }
  } else if (db.Engine() == 6) {
    std::optional<std::vector<qrxcolumns::PostgresColumn>> server = qrxcolumns::postgresColumns(db, table);
    if (!server) return std::nullopt;
    for (const qrxcolumns::PostgresColumn& column : *server)
      if (copied.value(column.name.toCaseFolded())) columns.push_back({column.name, column.definition, column.comment});
  } else {
    for (const auto& field : from.Fields)
      if (field && !field->IsPrimary)
        columns.push_back({catalogueName(*field), field->FieldStringType(0), std::nullopt});
  }
  return columns;
}

// Adds one column to the copy; the code of its last statement.
qint64 addColumn(QRXDatabase& db, const QString& table, const CopiedColumn& column) {
  const int engine = db.Engine();
  if (engine != 2 && engine != 6) return db.StructureCreateField(table, column.name, column.definition, false);
  if (column.definition.isEmpty() || !safeNames({column.name})) return -1;
  StatementNames n(engine);
  const QString sql = engine == 2
                          ? QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` ADD COLUMN `") +
                                n.inside(column.name, u'`') + QStringLiteral("` ") + column.definition
                          : QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ADD COLUMN ") +
                                n.id(column.name) + QLatin1Char(' ') + column.definition + QLatin1Char(';');
  const QString comment = column.comment ? QStringLiteral("COMMENT ON COLUMN ") + n.id(table) + QLatin1Char('.') +
                                               n.id(column.name) + QStringLiteral(" IS ") +
                                               StatementNames::literal(*column.comment) + QLatin1Char(';')
                                         : QString();
  if (!n.ok()) return -1;
  const qint64 result = send(db, sql);
  return result == 0 && !comment.isEmpty() ? send(db, comment) : result;
}

}  // namespace

qint64 QRXDatabase::StructureDuplicateTable(const QString& source, const QString& newName, bool refresh) {
  if (newName.isEmpty() || !isSafeName(newName)) return -1;
  // The source is checked first, so that a missing source never leaves a
  // half-made copy behind.
  std::shared_ptr<QRXTable> from = GetTable(source);
  if (!from) return -1;
  // The columns are read now: the reloads below replace the model the
  // source's fields belong to. The copy's columns restate the source's
  // definitions as its server gives them (type with its length, sign and
  // precision, character set, NULL, default, comment): the model's type
  // codes would change them or be refused.
  const std::optional<std::vector<CopiedColumn>> columns = columnsToCopy(*this, *from);
  if (!columns) {
    ShowLastError(false);
    return -1;
  }

  // Columns go only into a table this call created, never into a table
  // that already had the name.
  qint64 result = StructureCreateTable(newName, true, QString());
  if (result == 0 && GetTable(newName) && !columns->empty()) {
    // One reload after the last column instead of one per column: the
    // model ends up the same, without reading the whole schema each time.
    for (const CopiedColumn& column : *columns) result = addColumn(*this, newName, column);
    if (!refresh) Refresh(true);
  }
  return refreshed(*this, refresh, result);
}
