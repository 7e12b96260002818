// Column structure operations of QRXDatabase: add, rename and drop a
// column, allow or forbid NULL in it, and set, drop and read its default.
//
// SQLite has no ALTER COLUMN, so most of these answer "not yet" there. The
// MySQL texts that redefine a column (CHANGE, MODIFY) must restate its
// whole definition: they take it from the server (ServerColumns.h) and
// change only the name or the NULL clause, for a column the schema model
// knows (one added without a refresh is refused with -1, as is one whose
// definition the server does not give).
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/ServerColumns.h"
#include "db/structure/StructureSupport.h"

using namespace qrxstructure;

namespace {

// The operations that differ only in their text and their names share this
// switch: SQLite gets the note "<operation> for sqlite", the other named
// engines the plain note, an unknown engine the alert; each answers -1.
bool servedOnServers(int engine, const QString& operation) {
  switch (engine) {
    case 6:
    case 2: return true;
    case 5: notYet(operation + QStringLiteral(" for sqlite")); return false;
    default: otherEngine(engine, operation); return false;
  }
}

}  // namespace

qint64 QRXDatabase::StructureCreateField(const QString& table, const QString& field, const QString& type,
                                         bool refresh) {
  if (table.isEmpty() || field.isEmpty() || type.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  switch (engine) {
    case 5:
    case 6: {
      StatementNames n(engine);
      const QString sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ADD COLUMN ") + n.id(field) +
                          QLatin1Char(' ') + type + QLatin1Char(';');
      if (!n.ok() || !isAllowedType(engine, type)) return -1;
      result = send(*this, sql);
      break;
    }
    case 2:
    case 1:
    case 3:
    case 4: notYet(); break;
    default: alertUnknownEngine(QStringLiteral("StructureCreateField"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureRenameField(const QString& table, const QString& field, const QString& newName) {
  if (table.isEmpty() || field.isEmpty() || newName.isEmpty()) return 0;
  if (!safeNames({table, field, newName})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  QString sql;
  switch (engine) {
    case 5:
    case 6:
      sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" RENAME COLUMN ") + n.id(field) +
            QStringLiteral(" TO ") + n.id(newName);
      break;
    case 2: {
      if (!GetField(table, field)) return -1;
      std::optional<qrxcolumns::MysqlColumnDefinition> definition = qrxcolumns::mysqlColumn(*this, table, field);
      if (!definition) return -1;
      definition->renameColumn(field, newName);
      const QString text = definition->sql();
      if (text.isEmpty()) return -1;
      sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` CHANGE `") +
            n.inside(field, u'`') + QStringLiteral("` `") + n.inside(newName, u'`') + QStringLiteral("` ") + text;
      break;
    }
    case 4:
      sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` RENAME COLUMN `") +
            n.inside(field, u'`') + QStringLiteral("` TO `") + n.inside(newName, u'`') + QLatin1Char('`');
      break;
    case 1:
    case 3: notYet(); return 0;
    default: alertUnknownEngine(QStringLiteral("StructureRenameField")); return -1;
  }
  return n.ok() ? send(*this, sql) : -1;
}

qint64 QRXDatabase::StructureDropField(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  if (servedOnServers(engine, QStringLiteral("StructureDropField"))) {
    StatementNames n(engine);
    const QString sql = engine == 6
                            ? QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" DROP COLUMN ") +
                                  n.id(field) + QLatin1Char(';')
                            : QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') +
                                  QStringLiteral("` DROP COLUMN `") + n.inside(field, u'`') + QStringLiteral("`;");
    if (!n.ok()) return -1;
    result = send(*this, sql);
  }
  return refreshed(*this, refresh, result);
}

namespace {

// StructureAllowNULL and StructureDontAllowNULL, which differ in their
// words only.
qint64 changeNullability(QRXDatabase& db, const QString& table, const QString& field, bool refresh, bool allow) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = db.Engine();
  const QString operation = allow ? QStringLiteral("StructureAllowNULL") : QStringLiteral("StructureDontAllowNULL");
  qint64 result = -1;
  if (servedOnServers(engine, operation)) {
    StatementNames n(engine);
    QString sql;
    if (engine == 6) {
      sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ALTER COLUMN ") + n.id(field) +
            (allow ? QStringLiteral(" DROP NOT NULL;") : QStringLiteral(" SET NOT NULL;"));
    } else if (db.GetField(table, field)) {
      if (std::optional<qrxcolumns::MysqlColumnDefinition> definition = qrxcolumns::mysqlColumn(db, table, field)) {
        definition->setNullAllowed(allow);
        if (const QString text = definition->sql(); !text.isEmpty())
          sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` MODIFY `") +
                n.inside(field, u'`') + QStringLiteral("` ") + text + QLatin1Char(';');
      }
    }
    if (!n.ok()) return -1;
    if (!sql.isEmpty()) result = send(db, sql);
  }
  return refreshed(db, refresh, result);
}

}  // namespace

qint64 QRXDatabase::StructureAllowNULL(const QString& table, const QString& field, bool refresh) {
  return changeNullability(*this, table, field, refresh, true);
}

qint64 QRXDatabase::StructureDontAllowNULL(const QString& table, const QString& field, bool refresh) {
  return changeNullability(*this, table, field, refresh, false);
}

qint64 QRXDatabase::StructureSetDefault(const QString& table, const QString& field, const QString& value,
                                        bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  if (servedOnServers(engine, QStringLiteral("StructureSetDefault"))) {
    StatementNames n(engine);
    QString sql;
    if (engine == 6) {
      // PostgreSQL reads the value as an expression: only literals and a
      // few known expressions go through.
      if (!isSafeDefaultExpression(value)) return -1;
      sql = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ALTER COLUMN ") + n.id(field) +
            QStringLiteral(" SET DEFAULT ") + value + QLatin1Char(';');
    } else {
      sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` ALTER `") +
            n.inside(field, u'`') + QStringLiteral("` SET DEFAULT ") + StatementNames::literal(value) +
            QLatin1Char(';');
    }
    if (!n.ok()) return -1;
    result = send(*this, sql);
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropDefault(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  if (servedOnServers(engine, QStringLiteral("StructureDropDefault"))) {
    StatementNames n(engine);
    const QString sql = engine == 6
                            ? QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ALTER COLUMN ") +
                                  n.id(field) + QStringLiteral(" DROP DEFAULT;")
                            : QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` ALTER `") +
                                  n.inside(field, u'`') + QStringLiteral("` DROP DEFAULT;");
    if (!n.ok()) return -1;
    result = send(*this, sql);
  }
  return refreshed(*this, refresh, result);
}

QString QRXDatabase::StructureGetDefault(const QString& table, const QString& field) {
  if (table.isEmpty() || field.isEmpty()) return QString();
  QString sql;
  switch (Engine()) {
    case 5: {
      std::shared_ptr<QRXField> model = GetField(table, field);
      return model ? model->DefaultValue : QString();
    }
    case 6:
      sql = QStringLiteral("Select column_default FROM information_schema.columns WHERE (table_schema, "
                           "table_name,column_name) = ('public', ") +
            StatementNames::literal(table) + QStringLiteral(", ") + StatementNames::literal(field) + QLatin1Char(')');
      break;
    case 2:
      sql = QStringLiteral("Select Column_Default FROM Information_Schema.Columns WHERE Table_Schema = ") +
            StatementNames::literal(DatabaseName()) + QStringLiteral(" And Table_Name = ") +
            StatementNames::literal(table) + QStringLiteral(" And Column_Name = ") + StatementNames::literal(field);
      break;
    default: otherEngine(int(Engine()), QStringLiteral("StructureGetDefault")); return QString();
  }
  QString result;
  if (RecordSetPtr rs = SQLSelect(sql, false); rs && rs->RecordCount() == 1) {
    rs->MoveFirst();
    result = rs->IdxField(1).StringValue();
  }
  ShowLastError();
  return result;
}
