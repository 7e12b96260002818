// PostgreSQL sequences and the auto-increment of a column.
//
// On PostgreSQL a column numbers its rows through a sequence its default
// draws from (nextval); the sequence belongs to the column (OWNED BY), so
// it goes when the column goes. On MySQL the column carries AUTO_INCREMENT,
// and dropping it restates the rest of the column's definition as the
// server gives it.
// The sequence functions send PostgreSQL text whatever the engine; the two
// Structure… operations switch on the engine like the others.
//
// A sequence may be named by the caller ("seq", schema.seq, "Schema"."Seq");
// the create and drop test the existence of that very sequence, in its
// schema, before they act.
#include "appbase/Exceptions.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/structure/SchemaSupport.h"
#include "db/structure/ServerColumns.h"
#include "db/structure/StructureSupport.h"

using namespace qrxstructure;

namespace {

// A sequence as a statement names it and as the catalogue lists it.
struct SequenceReference {
  bool valid = false;
  QString sql;     // how the statements write it
  QString schema;  // empty: the session's current schema
  QString name;    // as the catalogue lists it
};

// One part of a dotted name: a double-quoted identifier (kept as written)
// or a plain one (PostgreSQL folds it to lower case).
bool readNamePart(const QString& text, qsizetype& pos, QString& name) {
  if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
    QString body;
    for (++pos; pos < text.size(); ++pos) {
      if (text.at(pos) == QLatin1Char('"')) {
        if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
          body += QLatin1Char('"');
          ++pos;
          continue;
        }
        ++pos;
        name = body;
        return isSafeName(body);
      }
      body += text.at(pos);
    }
    return false;
  }
  const qsizetype start = pos;
  while (pos < text.size() && text.at(pos) != QLatin1Char('.')) ++pos;
  const QString plain = text.mid(start, pos - start);
  // letters, digits and "_" only
  if (plain.size() > kMaxNameLength || qrxschema::quoteIdentifier(2, plain) != plain) return false;
  name = plain.toLower();
  return true;
}

SequenceReference parseSequence(const QString& text) {
  SequenceReference ref;
  if (text.isEmpty() || text.size() > 2 * kMaxNameLength + 5) return ref;
  QStringList parts;
  qsizetype pos = 0;
  for (;;) {
    QString part;
    if (!readNamePart(text, pos, part)) return ref;
    parts << part;
    if (pos == text.size()) break;
    if (text.at(pos) != QLatin1Char('.') || parts.size() == 2) return ref;
    ++pos;
  }
  ref.valid = true;
  ref.sql = text;
  ref.schema = parts.size() == 2 ? parts.first() : QString();
  ref.name = parts.last();
  return ref;
}

// The sequence the operation works on: the given one, or "schema"."table_field_seq".
SequenceReference sequenceFor(QRXDatabase& db, const QString& table, const QString& field, const QString& sequence,
                              const QString& schema) {
  if (!sequence.isEmpty()) return parseSequence(sequence);
  SequenceReference ref;
  ref.schema = schema.isEmpty() ? QStringLiteral("public") : schema;
  ref.name = db.sequenceNameForTableField(table, field);
  ref.valid = isSafeName(ref.schema) && isSafeName(ref.name);
  StatementNames n(6);
  ref.sql = QLatin1Char('"') + n.inside(ref.schema, u'"') + QStringLiteral("\".\"") + n.inside(ref.name, u'"') +
            QLatin1Char('"');
  return ref;
}

bool sequenceExists(QRXDatabase& db, const SequenceReference& ref) {
  const QString schema = ref.schema.isEmpty() ? QStringLiteral("current_schema()")
                                              : StatementNames::literal(ref.schema);
  RecordSetPtr rs = db.SQLSelect(QStringLiteral("select sequence_name from information_schema.sequences where "
                                                "sequence_schema=") +
                                     schema + QStringLiteral(" and sequence_name=") +
                                     StatementNames::literal(ref.name) + QLatin1Char(';'),
                                 false);
  return rs && rs->RecordCount() >= 1;
}

}  // namespace

QString QRXDatabase::sequenceNameForTableField(const QString& table, const QString& field) {
  return table + QLatin1Char('_') + field + QStringLiteral("_seq");
}

QString QRXDatabase::postgresGetSerialSequence(const QString& table, const QString& field) {
  if (table.isEmpty() || field.isEmpty() || !safeNames({table, field})) return QString();
  // The server reads the table argument as a name (quoted where it must
  // be) and the column argument as it stands.
  RecordSetPtr rs = SQLSelect(QStringLiteral("select pg_get_serial_sequence(") +
                                  StatementNames::literal(qrxschema::quoteIdentifier(6, table)) + QStringLiteral(", ") +
                                  StatementNames::literal(field) + QStringLiteral(");"),
                              false);
  if (!rs || rs->RecordCount() <= 0) return QString();
  rs->MoveFirst();
  return rs->IdxField(1).StringValue();
}

bool QRXDatabase::postgresSequenceExists(const QString& sequence) {
  if (sequence.isEmpty()) return false;
  RecordSetPtr rs = SQLSelect(QStringLiteral("select sequence_name from information_schema.sequences where "
                                             "sequence_name=") +
                                  StatementNames::literal(sequence) + QLatin1Char(';'),
                              false);
  return rs && rs->RecordCount() == 1;
}

qint64 QRXDatabase::postgresCreateSequence(const QString& table, const QString& field, const QString& sequence,
                                           const QString& schema) {
  if (table.isEmpty() || field.isEmpty()) return 0;
  const SequenceReference ref = sequenceFor(*this, table, field, sequence, schema);
  const QString user = UserName();
  if (!ref.valid || !safeNames({table, field}) || (!user.isEmpty() && !isSafeName(user))) return -1;
  StatementNames n(6);
  if (!sequenceExists(*this, ref))
    send(*this, QStringLiteral("CREATE SEQUENCE ") + ref.sql + QStringLiteral(" OWNED BY \"") + n.inside(table, u'"') +
                    QStringLiteral("\".\"") + n.inside(field, u'"') + QStringLiteral("\";"));
  // Without a user name the connection's own role is meant.
  const QString owner = user.isEmpty() ? QStringLiteral("CURRENT_USER") : qrxschema::quoteIdentifier(6, user);
  return send(*this,
              QStringLiteral("ALTER TABLE ") + ref.sql + QStringLiteral(" OWNER TO ") + owner + QLatin1Char(';'));
}

qint64 QRXDatabase::postgresDropSequence(const QString& table, const QString& field, const QString& sequence,
                                         const QString& schema) {
  if (table.isEmpty() || field.isEmpty()) return 0;
  const SequenceReference ref = sequenceFor(*this, table, field, sequence, schema);
  if (!ref.valid || !safeNames({table, field})) return -1;
  if (!sequenceExists(*this, ref)) return 0;
  send(*this, QStringLiteral("ALTER SEQUENCE ") + ref.sql + QStringLiteral(" OWNED BY NONE;"));
  return send(*this, QStringLiteral("DROP SEQUENCE ") + ref.sql + QLatin1Char(';'));
}

void QRXDatabase::postgresSequenceRestart(const QString& sequence, qint64 value) {
  if (sequence.isEmpty()) throw NilObjectException(QStringLiteral("postgresSequenceRestart: no sequence"));
  if (!mDatabase) throw NilObjectException(QStringLiteral("postgresSequenceRestart: no database"));
  const SequenceReference ref = parseSequence(sequence);
  if (!ref.valid) return;
  // Straight to the connection: a restart is never held in a write group.
  mDatabase->SQLExecute(QStringLiteral("ALTER SEQUENCE ") + ref.sql + QStringLiteral(" RESTART WITH ") +
                        QString::number(value));
  ShowLastError();
}

qint64 QRXDatabase::StructureSetAutoIncrement(const QString& table, const QString& field, qint64 start, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  StatementNames n(engine);
  qint64 result = -1;
  switch (engine) {
    case 5: notYet(QStringLiteral("StructureSetAutoIncrement for sqlite")); break;
    case 6: {
      const QString sequence = n.id(sequenceNameForTableField(table, field));
      if (!n.ok()) return -1;
      result = postgresCreateSequence(table, field, QString(), QStringLiteral("public"));
      if (start >= 0)
        result = send(*this, QStringLiteral("ALTER SEQUENCE ") + sequence + QStringLiteral(" RESTART WITH ") +
                                 QString::number(start) + QLatin1Char(';'));
      result = StructureSetDefault(
          table, field, QStringLiteral("nextval(") + StatementNames::literal(sequence) + QStringLiteral("::regclass)"),
          true);
      break;
    }
    case 2:
      result = send(*this, QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` MODIFY `") +
                               n.inside(field, u'`') + QStringLiteral("` BIGINT NOT NULL AUTO_INCREMENT;"));
      if (start >= 0)
        result = send(*this, QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') +
                                 QStringLiteral("` AUTO_INCREMENT=") + QString::number(start) + QLatin1Char(';'));
      break;
    default: otherEngine(engine, QStringLiteral("StructureSetAutoIncrement"));
  }
  return refreshed(*this, refresh, result);
}

qint64 QRXDatabase::StructureDropAutoincrement(const QString& table, const QString& field, bool refresh) {
  if (table.isEmpty() || field.isEmpty()) return -1;
  if (!safeNames({table, field})) return -1;
  const int engine = Engine();
  qint64 result = -1;
  switch (engine) {
    case 5: notYet(QStringLiteral("StructureDropAutoincrement pour SQLite")); break;
    case 6: {
      // The default goes first: the server refuses to drop a sequence a
      // column default still draws from.
      const qint64 dropped = StructureDropDefault(table, field, false);
      const qint64 sequence = postgresDropSequence(table, field, QString(), QStringLiteral("public"));
      result = dropped != 0 ? dropped : sequence;
      Refresh(true);
      break;
    }
    case 2: {
      // The column keeps its whole definition, as the server states it,
      // less the attribute.
      if (!GetField(table, field)) break;
      std::optional<qrxcolumns::MysqlColumnDefinition> definition = qrxcolumns::mysqlColumn(*this, table, field);
      if (!definition) break;
      definition->removeAutoIncrement();
      const QString text = definition->sql();
      if (text.isEmpty()) break;
      StatementNames n(engine);
      result = send(*this, QStringLiteral("ALTER TABLE `") + n.inside(table, u'`') + QStringLiteral("` MODIFY `") +
                               n.inside(field, u'`') + QStringLiteral("` ") + text + QLatin1Char(';'));
      break;
    }
    default: otherEngine(engine, QStringLiteral("StructureDropAutoincrement"));
  }
  return refreshed(*this, refresh, result);
}
