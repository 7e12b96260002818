// Primary keys and single-column indexes of QRXDatabase.
//
// A PostgreSQL key is changed or dropped under the name the catalogue
// gives it: a key keeps the name it was made with, so after a rename of its
// table (or when it was named by hand) no name can be guessed from the
// table's. Moving a key is one statement, so that a key the server refuses
// (duplicate values in the new column) leaves the old one in place, as
// MySQL's form does. Indexes are named table_field_idx on every engine, so
// the drop finds what the create made.
#include "db/QRXDatabase.h"
#include "db/structure/StructureSupport.h"

#include <optional>

using namespace qrxstructure;

namespace {

// The name of the PostgreSQL table's primary-key constraint, written for a
// statement; empty when the table has none. None when the catalogue could
// not be read, a table the server does not know included: its error is
// left for ShowLastError.
std::optional<QString> postgresKeyConstraint(QRXDatabase& db, const QString& tableSQL) {
  RecordSetPtr rs = db.SQLSelect(QStringLiteral("SELECT c.conname FROM (SELECT ") + StatementNames::literal(tableSQL) +
                                     QStringLiteral("::regclass AS r) t LEFT JOIN pg_constraint c "
                                                    "ON c.conrelid = t.r AND c.contype = 'p'"),
                                 false);
  if (!rs || db.ErrorCode() != 0) return std::nullopt;
  if (rs->RecordCount() <= 0) return QString();
  rs->MoveFirst();
  const QString name = rs->IdxField(1).StringValue();
  return name.isEmpty() ? QString() : qrxschema::quoteIdentifier(6, name);
}

}  // namespace

qint64 QRXDatabase::StructureSetPrimaryKey(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = -1;
  switch (engine) {
    case 5: notYet(QStringLiteral("StructureSetPrimaryKey for sqlite")); break;
    case 6: {
      const QString t = n.id(table);
      const QString add = QStringLiteral("ADD PRIMARY KEY (") + n.id(field) + QStringLiteral(");");
      if (!n.ok()) return -1;
      const std::optional<QString> key = postgresKeyConstraint(*this, t);
      if (!key) {
        result = ShowLastError(false);
        break;
      }
      result = send(
          *this, QStringLiteral("ALTER TABLE ") + t + QLatin1Char(' ') +
                     (key->isEmpty() ? QString() : QStringLiteral("DROP CONSTRAINT ") + *key + QStringLiteral(", ")) +
                     add);
      break;
    }
    case 2: {
      const QString sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') +
                          QStringLiteral("` DROP PRIMARY KEY, ADD PRIMARY KEY ( `") + n.inside(field, u'`') +
                          QStringLiteral("`);");
      if (!n.ok()) return -1;
      result = send(*this, sql);
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureSetPrimaryKey"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropPrimaryKey(const QString& table, bool refresh) {
  if (table.isEmpty()) return -1;
  if (!isSafeName(table)) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = -1;
  switch (engine) {
    case 5: notYet(QStringLiteral("StructureDropPrimaryKey for sqlite")); break;
    case 6: {
      const QString t = n.id(table);
      if (!n.ok()) return -1;
      const std::optional<QString> key = postgresKeyConstraint(*this, t);
      if (!key)
        result = ShowLastError(false);
      else if (key->isEmpty())
        result = 0;  // no key to drop: the table already is as asked
      else
        result = send(
            *this, QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP CONSTRAINT ") + *key + QLatin1Char(';'));
      break;
    }
    case 2: {
      const QString sql = QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') +
                          QStringLiteral("`DROP PRIMARY KEY;");
      if (!n.ok()) return -1;
      result = send(*this, sql);
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureDropPrimaryKey"));
  }
  return refreshed(*this, refresh, result);
}

QString QRXDatabase::indexNameForTableField(const QString& table, const QString& field) {
  return table + QLatin1Char('_') + field + QStringLiteral("_idx");
}

qint64 QRXDatabase::StructureCreateIndex(const QString& table, const QString& field, bool unique, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  const QString prefix = unique ? QStringLiteral("UNIQUE ") : QString();
  const QString name = n.id(indexNameForTableField(table, field));
  qint64 result = -1;
  switch (engine) {
    case 5:
    case 6:
    case 2: {
      const QString sql = engine == 2 ? QStringLiteral("CREATE ") + prefix + QStringLiteral("INDEX ") + name +
                                            QStringLiteral(" ON `") + n.inside(table, u'`') + QStringLiteral("` (`") +
                                            n.inside(field, u'`') + QStringLiteral("`);")
                                      : QStringLiteral("CREATE ") + prefix + QStringLiteral("INDEX ") + name +
                                            QStringLiteral(" ON ") + n.id(table) + QStringLiteral(" (") + n.id(field) +
                                            QStringLiteral(");");
      if (!n.ok()) return -1;
      result = send(*this, sql);
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureCreateIndex"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropIndex(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  const QString name = n.id(indexNameForTableField(table, field));
  qint64 result = -1;
  switch (engine) {
    case 5:
    case 6:
    case 2: {
      const QString sql = engine == 2 ? QStringLiteral("DROP INDEX ") + name + QStringLiteral(" ON `") +
                                            n.inside(table, u'`') + QStringLiteral("`;")
                                      : QStringLiteral("DROP INDEX ") + name + QLatin1Char(';');
      if (!n.ok()) return -1;
      result = send(*this, sql);
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureDropIndex"));
  }
  return refreshed(*this, refresh, result);
}
