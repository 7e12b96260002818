// The rebuild of an SQLite table with a new CREATE text. See
// StructureSQLiteRebuild.h.
//
// Foreign keys are switched off for the rebuild: with them on, dropping the
// table would run the ON DELETE actions of the tables that refer to it (a
// cascade would empty them). The switch cannot change inside a
// transaction, so a rebuild inside a caller's transaction with foreign keys
// on is refused.
#include "db/structure/StructureSQLiteRebuild.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "db/structure/StructureSupport.h"

#include <QSet>

namespace qrxstructure {

namespace {

const QString kSavepoint = QStringLiteral("qrx_table_rebuild");
const QString kBackup = QStringLiteral("qrx_table_rebuild_rows");
const QString kRowidColumn = QStringLiteral("qrx_table_rebuild_rowid");

// Where the definition list of a CREATE TABLE text opens and closes,
// skipping quoted names, literals and comments; false when unbalanced.
bool definitionList(const QString& text, qsizetype* open, qsizetype* close) {
  int depth = 0;
  *open = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      const QChar closer = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      qsizetype j = i + 1;
      for (;; ++j) {
        if (j >= text.size()) return false;
        if (text.at(j) == closer) {
          if (closer != QLatin1Char(']') && j + 1 < text.size() && text.at(j + 1) == closer) {
            ++j;
            continue;
          }
          break;
        }
      }
      i = j;
    } else if (c == QLatin1Char('-') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('-')) {
      const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
      if (end < 0) return false;
      i = end;
    } else if (c == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*')) {
      const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) return false;
      i = end + 1;
    } else if (c == QLatin1Char('(')) {
      if (depth++ == 0 && *open < 0) *open = i;
    } else if (c == QLatin1Char(')')) {
      if (--depth < 0) return false;
      if (depth == 0) {
        *close = i;
        return true;
      }
    }
  }
  return false;
}

// What may follow the definition list: table options only.
bool onlyTableOptions(const QString& tail) {
  const QStringList words = tail.simplified()
                                .toUpper()
                                .replace(QLatin1Char(','), QLatin1Char(' '))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& w : words)
    if (w != QLatin1String("WITHOUT") && w != QLatin1String("ROWID") && w != QLatin1String("STRICT")) return false;
  return true;
}

// One rebuild, step by step; the first failing step ends it.
class Rebuild {
public:
  Rebuild(QRXDatabase& db, const QString& table) : mDb(db), mTable(table), mNames(5) {}

  // Runs a statement; false (error state left for the alert) when it failed.
  bool run(const QString& sql) {
    mDb.SQLExecute(sql);
    return mDb.ErrorCode() == 0;
  }
  RecordSetPtr query(const QString& sql) {
    RecordSetPtr rs = mDb.SQLSelect(sql, false);
    return mDb.ErrorCode() == 0 ? rs : nullptr;
  }

  qint64 perform(const QString& createText, const QString& newText);

private:
  bool collectColumns();
  bool collectIndexesAndTriggers();
  // rowid: how the table's row id is named ("rowid", or one of its other
  // names when a column has taken it); empty for a WITHOUT ROWID table.
  bool keepRows(const QString& rowid);
  bool restoreRows(const QString& rowid);
  bool restoreSequence(const QString& literal, qint64 sequence);
  qint64 fail();

  QRXDatabase& mDb;
  QString mTable;
  StatementNames mNames;
  QStringList mColumns;        // ordinary columns, quoted where needed
  QSet<QString> mFoldedNames;  // every column name, folded
  QStringList mSchemaTexts;    // CREATE INDEX and CREATE TRIGGER texts
  bool mInSavepoint = false;
};

bool Rebuild::collectColumns() {
  RecordSetPtr rs = query(QStringLiteral("PRAGMA table_xinfo(") + StatementNames::literal(mTable) + QLatin1Char(')'));
  if (!rs) return false;
  const int nameColumn = rs->ColumnIndex(QStringLiteral("name"));
  const int hiddenColumn = rs->ColumnIndex(QStringLiteral("hidden"));
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString name = rs->IdxField(nameColumn).StringValue();
    mFoldedNames.insert(name.toCaseFolded());
    // Generated columns (hidden 2 and 3) are computed again, not copied.
    if (hiddenColumn <= 0 || rs->IdxField(hiddenColumn).IntegerValue() == 0)
      mColumns << qrxschema::quoteIdentifier(5, name);
  }
  return !mColumns.isEmpty();
}

bool Rebuild::collectIndexesAndTriggers() {
  // Automatic indexes (of UNIQUE and PRIMARY KEY) have no text: the new
  // CREATE text makes them again.
  RecordSetPtr rs = query(QStringLiteral("select sql from sqlite_master where tbl_name=") +
                          StatementNames::literal(mTable) +
                          QStringLiteral(" and type in ('index','trigger') and sql is not null "
                                         "order by case type when 'index' then 0 else 1 end, rowid"));
  if (!rs) return false;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) mSchemaTexts << rs->IdxField(1).StringValue();
  return true;
}

bool Rebuild::keepRows(const QString& rowid) {
  const QString columns = mColumns.join(QStringLiteral(", "));
  const bool withRowid = !rowid.isEmpty();
  return run(QStringLiteral("DROP TABLE IF EXISTS temp.") + kBackup) &&
         run(QStringLiteral("CREATE TEMP TABLE ") + kBackup + QStringLiteral(" AS SELECT ") +
             (withRowid ? rowid + QStringLiteral(" AS ") + kRowidColumn + QStringLiteral(", ") : QString()) + columns +
             QStringLiteral(" FROM ") + mNames.id(mTable));
}

bool Rebuild::restoreRows(const QString& rowid) {
  const QString columns = mColumns.join(QStringLiteral(", "));
  const bool withRowid = !rowid.isEmpty();
  return run(QStringLiteral("INSERT INTO ") + mNames.id(mTable) + QStringLiteral(" (") +
             (withRowid ? rowid + QStringLiteral(", ") : QString()) + columns + QStringLiteral(") SELECT ") +
             (withRowid ? kRowidColumn + QStringLiteral(", ") : QString()) + columns + QStringLiteral(" FROM temp.") +
             kBackup + (withRowid ? QStringLiteral(" ORDER BY ") + kRowidColumn : QString())) &&
         run(QStringLiteral("DROP TABLE temp.") + kBackup);
}

bool Rebuild::restoreSequence(const QString& literal, qint64 sequence) {
  // The counter of an AUTOINCREMENT table never goes back, even over rows
  // deleted from the end.
  const QString value = QString::number(sequence);
  return run(QStringLiteral("UPDATE sqlite_sequence SET seq=") + value + QStringLiteral(" WHERE name=") + literal +
             QStringLiteral(" AND seq<") + value) &&
         run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ") + literal + QStringLiteral(", ") +
             value + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name=") + literal +
             QLatin1Char(')'));
}

qint64 Rebuild::fail() {
  // The engine's error is shown before the rollback clears it.
  mDb.ShowLastError(false);
  if (mInSavepoint) {
    mDb.SQLExecute(QStringLiteral("ROLLBACK TO ") + kSavepoint);
    mDb.SQLExecute(QStringLiteral("RELEASE ") + kSavepoint);
  }
  return -1;
}

qint64 Rebuild::perform(const QString& createText, const QString& newText) {
  if (!run(QStringLiteral("SAVEPOINT ") + kSavepoint)) return fail();
  mInSavepoint = true;
  if (!collectColumns() || !collectIndexesAndTriggers()) return fail();

  qsizetype open = -1, close = -1;
  definitionList(createText, &open, &close);
  const bool withoutRowid = createText.mid(close + 1).simplified().toUpper().contains(QLatin1String("WITHOUT ROWID"));
  QString rowid;
  if (!withoutRowid)
    for (const char* alias : {"rowid", "_rowid_", "oid"})
      if (!mFoldedNames.contains(QString::fromLatin1(alias))) {
        rowid = QString::fromLatin1(alias);
        break;
      }

  const QString literal = StatementNames::literal(mTable);
  qint64 sequence = -1;
  if (createText.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
    RecordSetPtr rs = query(QStringLiteral("select seq from sqlite_sequence where name=") + literal);
    if (!rs) return fail();
    if (rs->RecordCount() > 0) {
      rs->MoveFirst();
      sequence = rs->IdxField(1).IntegerValue();
    }
  }

  if (!keepRows(rowid) || !run(QStringLiteral("DROP TABLE ") + mNames.id(mTable)) || !run(newText) ||
      !restoreRows(rowid))
    return fail();
  for (const QString& text : mSchemaTexts)
    if (!run(text)) return fail();
  if (sequence >= 0 && !restoreSequence(literal, sequence)) return fail();

  RecordSetPtr violations = query(QStringLiteral("PRAGMA foreign_key_check(") + literal + QLatin1Char(')'));
  if (!violations) return fail();
  if (violations->RecordCount() > 0) {
    mDb.SQLExecute(QStringLiteral("ROLLBACK TO ") + kSavepoint);
    mDb.SQLExecute(QStringLiteral("RELEASE ") + kSavepoint);
    Utilitaires::Alerte(QRXDatabase::kForeignKeyNotSatisfied(), QString(), false);
    return -1;
  }
  if (!run(QStringLiteral("RELEASE ") + kSavepoint)) return fail();
  return 0;
}

}  // namespace

QString withTableConstraint(const QString& createText, const QString& constraint) {
  qsizetype open = -1, close = -1;
  if (!definitionList(createText, &open, &close) || open < 0 || !onlyTableOptions(createText.mid(close + 1)))
    return QString();
  return createText.left(close) + QLatin1Char(',') + constraint + QStringLiteral(" )") + createText.mid(close + 1);
}

qint64 rebuildSQLiteTable(QRXDatabase& db, const QString& table, const QString& createText, const QString& newText) {
  if (!db.mDatabase) return -1;
  RecordSetPtr state = db.SQLSelect(QStringLiteral("PRAGMA foreign_keys"), false);
  bool enforced = false;
  if (state && state->RecordCount() > 0) {
    state->MoveFirst();
    enforced = state->IdxField(1).IntegerValue() != 0;
  }
  if (enforced && db.mDatabase->InTransaction()) {
    Utilitaires::Alerte(QRXDatabase::kTableRebuildInTransaction(), QString(), false);
    return -1;
  }
  if (enforced) db.SQLExecute(QStringLiteral("PRAGMA foreign_keys=OFF"));
  const qint64 result = Rebuild(db, table).perform(createText, newText);
  if (enforced) db.SQLExecute(QStringLiteral("PRAGMA foreign_keys=ON"));
  return result;
}

}  // namespace qrxstructure
