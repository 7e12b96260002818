// Foreign keys of QRXDatabase: create one between two "table.field"
// references, and drop one named by a link of the schema model or by its
// table and constraint name. Only PostgreSQL alters constraints in place;
// the other engines answer with their "not yet" notes.
//
// The referential actions are words the caller picks among those of
// QRXLinkActions, bare ("CASCADE") or with their clause ("ON DELETE
// CASCADE"); anything else is refused rather than pasted into the text.
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXLink.h"
#include "db/structure/StructureSupport.h"
#include "util/Strings.h"

using namespace qrxstructure;

namespace {

// The table part of a reference: before the first "]" without "[", else
// before the first "."; the field part: after it, up to the next "]" or ".".
QString referenceTable(const QString& reference) {
  const qsizetype bracket = reference.indexOf(QLatin1Char(']'));
  if (bracket >= 0) return reference.left(bracket).remove(QLatin1Char('['));
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  return dot >= 0 ? reference.left(dot) : QString();
}

QString referenceField(const QString& reference) {
  const qsizetype bracket = reference.indexOf(QLatin1Char(']'));
  if (bracket >= 0) {
    const qsizetype next = reference.indexOf(QLatin1Char(']'), bracket + 1);
    return next < 0 ? reference.mid(bracket + 1) : reference.mid(bracket + 1, next - bracket - 1);
  }
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  const qsizetype next = reference.indexOf(QLatin1Char('.'), dot + 1);
  return next < 0 ? reference.mid(dot + 1) : reference.mid(dot + 1, next - dot - 1);
}

// An action, bare or after its clause words: one of the five action words.
bool isActionText(const QString& text, const QString& clause) {
  QString words = text.simplified().toUpper();
  if (words.startsWith(clause + QLatin1Char(' '))) words = words.mid(clause.size() + 1);
  for (qint64 a = NoAction; a <= SetDefault; ++a)
    if (words == QRXLink::ActionAsSQL(static_cast<QRXLinkActions>(a))) return true;
  return false;
}

// " ON UPDATE CASCADE", or the text itself when it already holds its clause.
QString actionClause(const QString& action, const QString& clause) {
  if (action.isEmpty()) return QString();
  if (Utilitaires::Contains(action, clause)) return action;
  return QLatin1Char(' ') + clause + QLatin1Char(' ') + action;
}

// The engines without constraint editing; -1 after their note or alert.
void notServed(int engine, const QString& sqliteNote, const QString& mysqlNote, const QString& operation) {
  switch (engine) {
    case 5: notYet(sqliteNote); break;
    case 2: notYet(mysqlNote); break;
    default: otherEngine(engine, operation);
  }
}

}  // namespace

qint64 QRXDatabase::StructureCreateForeignKey(const QString& source, const QString& destination,
                                              const QString& deleteAction, const QString& updateAction, bool refresh) {
  if (source.isEmpty() || destination.isEmpty()) return -1;
  const QString sourceTable = referenceTable(source);
  const QString sourceField = referenceField(source);
  const QString destinationTable = referenceTable(destination);
  const QString destinationField = referenceField(destination);
  if (!safeNames({sourceTable, sourceField, destinationTable, destinationField})) return -1;
  if ((!updateAction.isEmpty() && !isActionText(updateAction, QStringLiteral("ON UPDATE"))) ||
      (!deleteAction.isEmpty() && !isActionText(deleteAction, QStringLiteral("ON DELETE"))))
    return -1;

  const int engine = Engine();
  qint64 result = -1;
  switch (engine) {
    case 6: {
      StatementNames n(engine);
      QString sql = QStringLiteral("ALTER TABLE ") + n.id(sourceTable) + QStringLiteral(" ADD CONSTRAINT \"") +
                    n.inside(QStringLiteral("fk_from") + source + QStringLiteral("_to") + destination, u'"') +
                    QStringLiteral("\" FOREIGN KEY (") + n.id(sourceField) + QStringLiteral(") REFERENCES ") +
                    n.id(destinationTable) + QLatin1Char('(') + n.id(destinationField) + QLatin1Char(')');
      sql += actionClause(updateAction, QStringLiteral("ON UPDATE"));
      sql += actionClause(deleteAction, QStringLiteral("ON DELETE"));
      if (!n.ok()) return -1;
      result = send(*this, sql + QLatin1Char(';'));
      break;
    }
    case 5: notYet(QStringLiteral("SQLite: StructureCreateForeignKey")); break;
    case 4: notYet(QStringLiteral("OracleDatabase: StructureCreateForeignKey")); break;
    case 3: notYet(QStringLiteral("ODBCDatabase: StructureCreateForeignKey")); break;
    case 2: notYet(QStringLiteral("MySQLCommunityServer: StructureCreateForeignKey")); break;
    case 1: notYet(QStringLiteral("MSSQLServerDatabase: StructureCreateForeignKey")); break;
    default: alertUnknownEngine(QStringLiteral("StructureCreateForeignKey"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropLink(const std::shared_ptr<QRXLink>& link, bool refresh) {
  if (!link) return -1;
  const int engine = Engine();
  qint64 result = -1;
  if (engine != 6) {
    notServed(engine, QStringLiteral("Not implemented on sqlite databases"),
              QStringLiteral("Not implemented on mySQL databases"), QStringLiteral("StructureDropLink"));
  } else if (link->mLinkName.isEmpty()) {
    Utilitaires::Alerte(kLinkMustHaveAName(), QString(), false);
  } else {
    StatementNames n(engine);
    const QString sql = QStringLiteral("ALTER TABLE ") + n.id(link->mSourceTableName) +
                        QStringLiteral(" DROP CONSTRAINT \"") + n.inside(link->mLinkName, u'"') + QLatin1Char('"');
    if (!n.ok()) return -1;
    result = send(*this, sql);
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropLink(const QString& table, const QString& linkName, bool refresh, bool ifExists) {
  if (linkName.isEmpty() || table.isEmpty()) {
    Utilitaires::Alerte(QStringLiteral("StructureDropLink: ") + kLinkAndSourceTableMustHaveAName(), QString(), false);
    return -1;
  }
  if (!safeNames({table, linkName})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  if (engine != 6) {
    notServed(engine, QStringLiteral("Not implemented on sqlite databases"),
              QStringLiteral("Not implemented on mySQL databases"), QStringLiteral("StructureDropLink"));
  } else {
    StatementNames n(engine);
    result = send(*this, QStringLiteral("ALTER TABLE ") + n.id(table) + QStringLiteral(" DROP CONSTRAINT ") +
                             (ifExists ? QStringLiteral("IF EXISTS ") : QString()) + QLatin1Char('"') +
                             n.inside(linkName, u'"') + QLatin1Char('"'));
  }
  return refreshed(*this, refresh, result);
}
