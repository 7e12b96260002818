// Primary keys and single-column indexes of QRXDatabase.
//
// PostgreSQL key changes rely on the server's default constraint name,
// table_pkey; a key created under another name is not found by the drop,
// and the following ADD then fails with the server's error. Indexes are
// named table_field_idx on every engine, so the drop finds what the create
// made.
#include "db/QRXDatabase.h"
#include "db/structure/StructureSupport.h"

using namespace qrxstructure;

qint64 QRXDatabase::StructureSetPrimaryKey(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = -1;
  switch (engine) {
    case 5: notYet(QStringLiteral("StructureSetPrimaryKey for sqlite")); break;
    case 6: {
      const QString drop = QStringLiteral("ALTER TABLE ") + n.id(table) +
                           QStringLiteral(" DROP CONSTRAINT IF EXISTS ") + n.id(table + QStringLiteral("_pkey")) +
                           QLatin1Char(';');
      const QString add = QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" ADD PRIMARY KEY (") +
                          n.id(field) + QStringLiteral(");");
      if (!n.ok()) return -1;
      // The ADD goes even when the drop failed; its code is the answer.
      send(*this, drop);
      result = send(*this, add);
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
    case 6:
    case 2: {
      const QString sql = engine == 6 ? QStringLiteral("ALTER TABLE ") + n.id(table) +
                                            QStringLiteral(" DROP CONSTRAINT IF EXISTS ") +
                                            n.id(table + QStringLiteral("_pkey")) + QLatin1Char(';')
                                      : QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') +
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
