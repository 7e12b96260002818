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
#include "db/structure/StructureSupport.h"
#include "util/Strings.h"

using namespace qrxstructure;

qint64 QRXDatabase::StructureCreateTable(const QString& table, bool refresh, const QString& primaryKey) {
  const QString key = primaryKey.isEmpty()
                          ? QStringLiteral("id_") + Utilitaires::RemoveFromEnd(table, QStringLiteral("s"))
                          : primaryKey;
  if (table.isEmpty())
    return -1;
  if (!safeNames({table, key}))
    return -1;
  const int engine = Engine();
  StatementNames n(engine);
  const QString t = n.id(table);
  const QString k = n.id(key);
  if (!n.ok())
    return -1;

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
    default:
      otherEngine(engine, QStringLiteral("StructureCreateTable"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureRenameTable(const QString& table, const QString& newName) {
  if (table.isEmpty() || newName.isEmpty())
    return 0;
  if (!safeNames({table, newName}))
    return -1;
  const int engine = Engine();
  StatementNames n(engine);
  QString sql;
  switch (engine) {
    case 5: case 6:
      sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" RENAME TO ") + n.id(newName);
      break;
    case 2:
      sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` RENAME TO `") +
            n.inside(newName, u'`') + QLatin1Char('`');
      break;
    case 1: case 3: case 4:
      notYet();
      return 0;
    default:
      alertUnknownEngine(QStringLiteral("StructureRenameTable"));
      return -1;
  }
  return n.ok() ? send(*this, sql) : -1;
}

qint64 QRXDatabase::StructureDropTable(const QString& table, bool refresh) {
  if (table.isEmpty())
    return 0;
  if (!isSafeName(table))
    return -1;
  if (!TableExists(table))
    return 0;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = 0;
  switch (engine) {
    case 5: case 6: case 2: {
      QString sql;
      if (engine == 5)
        sql = QStringLiteral("DROP TABLE '") + n.inside(table, u'\'') + QStringLiteral("';");
      else if (engine == 6)
        sql = QStringLiteral("DROP TABLE ") + n.id(table) + QLatin1Char(';');
      else
        sql = QStringLiteral("DROP TABLE `") + n.inside(table, u'`') + QStringLiteral("`;");
      if (!n.ok())
        return -1;
      result = send(*this, sql);
      break;
    }
    default:
      otherEngine(engine, QStringLiteral("StructureDropTable"));
      result = -1;
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDuplicateTable(const QString& source, const QString& newName, bool refresh) {
  if (newName.isEmpty() || !isSafeName(newName))
    return -1;
  // The source is checked first, so that a missing source never leaves a
  // half-made copy behind.
  std::shared_ptr<QRXTable> from = GetTable(source);
  if (!from)
    return -1;
  // Names and type texts are read now: the reloads below replace the model
  // the source's fields belong to.
  std::vector<std::pair<QString, QString>> columns;
  for (const auto& field : from->Fields) {
    if (!field || field->IsPrimary)
      continue;
    columns.emplace_back(field->mCatalogueName.isEmpty() ? field->ColumnName : field->mCatalogueName,
                         field->FieldStringType(0));
  }

  // Columns go only into a table this call created, never into a table
  // that already had the name.
  qint64 result = StructureCreateTable(newName, true, QString());
  if (result == 0 && GetTable(newName) && !columns.empty()) {
    // One reload after the last column instead of one per column: the
    // model ends up the same, without reading the whole schema each time.
    for (const auto& [column, type] : columns)
      result = StructureCreateField(newName, column, type, false);
    if (!refresh)
      Refresh(true);
  }
  return refreshed(*this, refresh, result);
}
