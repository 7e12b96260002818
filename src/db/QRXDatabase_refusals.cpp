// How the database tells the user of its refusals: error codes written as
// the engine writes them, and a delete refused because other records still
// refer to the rows told in words, naming the tables whose records do.
//
// Every engine refuses such a delete in its own terms (SQLite's "FOREIGN
// KEY constraint failed", which names nothing; PostgreSQL's 23503;
// MariaDB's 1451). The tables are found the same way on each: the foreign
// keys that refer to the table are read from the engine's catalogue, and
// of those that refuse a delete (no CASCADE, SET NULL or SET DEFAULT) the
// ones whose tables hold records referring to the rows are named, one
// query each. This runs only after a refusal, so it costs nothing before.
//
// A write refused the same way is told from the other side
// (WriteRefusals.h): the table's own foreign keys are read, and the first
// whose key, as the record writes it, no record of the linked table has is
// named, with that key.
//
// A write refused because the database is read only (an SQLite file the
// program may not change, opened for reading) is told in words naming the
// file and what keeps it from being written: the same words the start-up
// says before it opens such a file. A PostgreSQL server that lets the
// session only read (a database or role set to read-only transactions, a
// standby) refuses every write with SQLSTATE 25006; it is told in the same
// words, naming the database rather than a file. Such a server is asked at
// connection, so that the database is known not to be written from the
// start. A database the program is not to write (mDatabaseIsReadOnly)
// refuses a write itself with the engine's own code, so that it is told
// the same way.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/SQLiteForeignKeys.h"
#include "db/WriteRefusals.h"
#include "db/engine/SQLiteDatabase.h"
#include "db/structure/SchemaSupport.h"

#include "appbase/Alerts.h"
#include "platform/Localization.h"
#include "platform/Regex.h"
#include "util/TypedValues.h"

#include <QDir>

namespace {

class RefusalTexts {
public:
  // "[2]" the linked table, "[3]" the key.
  QRX_TEXT(WriteRefusals, kNoRecordHasTheKey, "No record of \"[2]\" has the key [3]");
  // "[1]" the field, "[2]" the characters its column holds.
  QRX_TEXT(WriteRefusals, kValueTooLong, "The value of \"[1]\" is longer than the field holds ([2] characters)");
};

// SQLite's code and message of a failed foreign-key check, PostgreSQL's
// SQLSTATE 23503 as its code is read, MariaDB's "row is referenced".
constexpr qint64 kSQLiteConstraint = 19;
constexpr qint64 kPostgresForeignKeyViolation = 23503;
constexpr qint64 kMariaRowIsReferenced = 1451;
constexpr qint64 kMariaRowIsReferencedOld = 1217;
// A write refused for a column left without a value, or for a link to a
// record that does not exist.
constexpr qint64 kPostgresNotNullViolation = 23502;
constexpr qint64 kPostgresValueTooLong = 22001;
constexpr qint64 kPostgresUniqueViolation = 23505;
constexpr qint64 kMariaDuplicateEntry = 1062;
constexpr qint64 kMariaDataTooLong = 1406;
constexpr qint64 kMariaColumnCannotBeNull = 1048;
constexpr qint64 kMariaNoDefaultValue = 1364;
constexpr qint64 kMariaNoReferencedRow = 1452;
constexpr qint64 kMariaNoReferencedRowOld = 1216;
// SQLite's primary code of a write to a database it reads only;
// PostgreSQL's "read-only SQL transaction".
constexpr qint64 kSQLiteReadOnly = 8;
constexpr qint64 kPostgresReadOnlyTransaction = 25006;

// One foreign key of a table that refers to another: its columns and the
// referenced columns, in key order. A table's own key is named by the
// table it refers to.
struct ReferringKey {
  QString table;
  QStringList columns;
  QStringList referencedColumns;
};

// A delete action that takes the referring records along or lets go of
// them rather than refusing.
bool letsGo(const QString& action) {
  const QString words = action.trimmed().toUpper();
  return words == QLatin1String("CASCADE") || words == QLatin1String("SET NULL") ||
         words == QLatin1String("SET DEFAULT");
}

// Rows of (table, column, referenced column, delete action, key name), in
// key order, become the keys that may refuse a delete (every key when
// everyKey).
std::vector<ReferringKey> keysOfRows(const RecordSetPtr& rows, bool everyKey) {
  std::vector<ReferringKey> keys;
  QString lastKey;
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    const QString table = rows->IdxField(1).StringValue();
    const QString name = table + u'\n' + rows->IdxField(5).StringValue();
    if (!everyKey && letsGo(rows->IdxField(4).StringValue())) continue;
    if (keys.empty() || name != lastKey) keys.push_back({table, {}, {}});
    lastKey = name;
    keys.back().columns << rows->IdxField(2).StringValue();
    keys.back().referencedColumns << rows->IdxField(3).StringValue();
  }
  return keys;
}

std::vector<ReferringKey> sqliteKeysReferringTo(QRXDatabase& db, const QString& table) {
  QHash<QString, std::vector<qrxschema::SQLiteForeignKey>> all;
  if (!qrxschema::readSQLiteForeignKeys(db, &all)) return {};
  std::vector<ReferringKey> keys;
  for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
    const std::shared_ptr<QRXTable> child = db.GetTable(it.key());
    for (const qrxschema::SQLiteForeignKey& key : it.value())
      if (child && qrxschema::sameName(key.referencedTable, table) && !letsGo(key.onDelete))
        keys.push_back({child->TableName, key.columns, key.referencedColumns});
  }
  return keys;
}

// Which foreign keys a catalogue query reads: those of other tables that
// refer to the table, or the table's own (each then named by the table it
// refers to).
enum class KeySide { ReferringTo, OwnKeys };

std::vector<ReferringKey> postgresKeys(QRXDatabase& db, const QString& table, KeySide side) {
  const bool own = side == KeySide::OwnKeys;
  const QString named = own ? QStringLiteral("pcl") : QStringLiteral("cl");
  const QString filtered = own ? QStringLiteral("cl") : QStringLiteral("pcl");
  return keysOfRows(
      qrxschema::selectBound(
          db,
          QStringLiteral("SELECT %1.relname, a.attname, pa.attname, "
                         "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' "
                         "WHEN 'd' THEN 'SET DEFAULT' ELSE 'NO ACTION' END, c.conname "
                         "FROM pg_constraint c JOIN pg_class cl ON cl.oid = c.conrelid "
                         "JOIN pg_class pcl ON pcl.oid = c.confrelid "
                         "JOIN pg_namespace n ON n.oid = %2.relnamespace "
                         "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(child, parent, i) "
                         "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.child "
                         "JOIN pg_attribute pa ON pa.attrelid = c.confrelid AND pa.attnum = k.parent "
                         "WHERE c.contype = 'f' AND n.nspname = current_schema() AND %2.relname = ? "
                         "ORDER BY %1.relname, c.conname, k.i")
              .arg(named, filtered),
          {table}),
      own);
}

std::vector<ReferringKey> mysqlKeys(QRXDatabase& db, const QString& table, KeySide side) {
  const bool own = side == KeySide::OwnKeys;
  return keysOfRows(
      qrxschema::selectBound(
          db,
          QStringLiteral("SELECT k.%1, k.COLUMN_NAME, k.REFERENCED_COLUMN_NAME, r.DELETE_RULE, k.CONSTRAINT_NAME "
                         "FROM information_schema.KEY_COLUMN_USAGE k "
                         "JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = "
                         "k.CONSTRAINT_SCHEMA "
                         "AND r.TABLE_NAME = k.TABLE_NAME AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                         "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_SCHEMA = DATABASE() "
                         "AND k.%2 = ? "
                         "ORDER BY k.%1, k.CONSTRAINT_NAME, k.ORDINAL_POSITION")
              .arg(own ? QStringLiteral("REFERENCED_TABLE_NAME") : QStringLiteral("TABLE_NAME"),
                   own ? QStringLiteral("TABLE_NAME") : QStringLiteral("REFERENCED_TABLE_NAME")),
          {table}),
      own);
}

QString catalogueName(const QRXTable& table) {
  return table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName;
}

std::vector<ReferringKey> keysReferringTo(QRXDatabase& db, const QRXTable& table) {
  const QString name = catalogueName(table);
  if (db.isSQLite()) return sqliteKeysReferringTo(db, name);
  if (db.isPostgreSql()) return postgresKeys(db, name, KeySide::ReferringTo);
  if (db.isMySql()) return mysqlKeys(db, name, KeySide::ReferringTo);
  return {};
}

// The table's own foreign keys, each named by the table it refers to;
// every key counts, whatever its delete action.
std::vector<ReferringKey> ownKeys(QRXDatabase& db, const QRXTable& table) {
  const QString name = catalogueName(table);
  if (db.isPostgreSql()) return postgresKeys(db, name, KeySide::OwnKeys);
  if (db.isMySql()) return mysqlKeys(db, name, KeySide::OwnKeys);
  if (!db.isSQLite()) return {};
  QHash<QString, std::vector<qrxschema::SQLiteForeignKey>> all;
  if (!qrxschema::readSQLiteForeignKeys(db, &all)) return {};
  std::vector<ReferringKey> keys;
  for (const qrxschema::SQLiteForeignKey& key : all.value(name.toCaseFolded()))
    keys.push_back({key.referencedTable, key.columns, key.referencedColumns});
  return keys;
}

// Whether the key's table holds a record referring to one of the rows
// (ids as the table names its records). Names come from the schema model;
// a key it cannot place answers no.
bool refersTo(QRXDatabase& db, const ReferringKey& key, const QRXTable& table, const std::vector<qint64>& ids) {
  const std::shared_ptr<QRXTable> child = db.GetTable(key.table);
  if (!child || !table.Names().namesRows() || key.columns.size() != key.referencedColumns.size()) return false;
  QString sql = QStringLiteral("select 1 from ") + child->SQLName() +
                QStringLiteral(" c where exists (select 1 from ") + table.SQLName() + QStringLiteral(" p where ") +
                table.Names().condition(ids, QStringLiteral("p"));
  for (qsizetype i = 0; i < key.columns.size(); ++i) {
    const std::shared_ptr<QRXField> from = child->GetField(key.columns.at(i));
    const std::shared_ptr<QRXField> to = table.GetField(key.referencedColumns.at(i));
    if (!from || !to) return false;
    sql += QStringLiteral(" and c.") + from->SQLName() + QStringLiteral(" = p.") + to->SQLName();
  }
  const RecordSetPtr rows = db.SQLSelect(sql + QStringLiteral(") limit 1"));
  return rows && !rows->IsEOF();
}

// A value that leaves its column without one: none, or a text left empty,
// which the record writes make NULL or refuse (qrxschema::emptyText).
bool writesNull(const DatabaseRecord::Entry& entry) {
  return entry.value.isNull() ||
         (!FieldTypes::isBinary(entry.type) && DatabaseRecord::textOf(entry.type, entry.value).isEmpty());
}

const DatabaseRecord::Entry* entryNamed(const DatabaseRecord& record, const QString& column) {
  for (const DatabaseRecord::Entry& entry : record.columns())
    if (qrxschema::sameName(entry.name, column)) return &entry;
  return nullptr;
}

// The column an engine's NOT NULL message names: SQLite's "NOT NULL
// constraint failed: t.c", PostgreSQL's "null value in column "c"",
// MariaDB's "Column 'c' cannot be null" or "Field 'c' doesn't have a
// default value".
QString columnNamedIn(const QString& message) {
  static const platform::Regex named(
      QStringLiteral("(?:constraint failed: .*\\.([^.\\s]+)$|column \"([^\"]+)\"|(?:Column|Field) '([^']+)')"));
  const platform::RegexMatch m = named.match(message.trimmed());
  if (!m.hasMatch()) return {};
  for (int group = 1; group <= m.groupCount(); ++group)
    if (m.capturedStart(group) >= 0) return m.captured(group);
  return {};
}

// The column of the table that must have a value and got none: the one
// the message names, else the first of the record's NOT NULL columns
// written as NULL; as the record names it where it has it.
QString columnWithoutValue(const QRXTable& table, const DatabaseRecord& record, const QString& message) {
  const QString named = columnNamedIn(message);
  if (!named.isEmpty()) {
    if (const DatabaseRecord::Entry* entry = entryNamed(record, named)) return entry->name;
    // A column of another table (a son record stored in the same save)
    // is not this write's to explain.
    const std::shared_ptr<QRXField> field = table.GetField(named);
    return field ? field->ColumnName : QString();
  }
  for (const DatabaseRecord::Entry& entry : record.columns()) {
    const std::shared_ptr<QRXField> field = table.GetField(entry.name);
    if (field && field->NotNull && writesNull(entry)) return entry.name;
  }
  return {};
}

// The column of the record whose text is longer than its column holds:
// the one the message names (MariaDB's "for column 'c'"), else the first
// text of the record beyond its column's length (PostgreSQL names only the
// type, whose length says which columns it can be).
const DatabaseRecord::Entry* entryTooLong(const QRXTable& table, const DatabaseRecord& record, const QString& message) {
  static const platform::Regex named(QStringLiteral("column '([^']+)'"));
  const platform::RegexMatch m = named.match(message);
  if (m.hasMatch())
    if (const DatabaseRecord::Entry* entry = entryNamed(record, m.captured(1))) return entry;
  for (const DatabaseRecord::Entry& entry : record.columns()) {
    const std::shared_ptr<QRXField> field = table.GetField(entry.name);
    if (!field || field->Length <= 0 || FieldTypes::isBinary(entry.type) || entry.value.isNull()) continue;
    if (DatabaseRecord::textOf(entry.type, entry.value).size() > field->Length) return &entry;
  }
  return nullptr;
}

// The key's columns and values another record has: PostgreSQL's detail
// names both ("Key (a, b)=(1, 1) already exists."); SQLite's message the
// columns ("UNIQUE constraint failed: t.a, t.b"), whose values the record
// gives.
void explainSameKey(const QString& message, const DatabaseRecord& record, WriteRefusals::Refusal& why) {
  static const platform::Regex postgres(QStringLiteral("Key \\((.*)\\)=\\((.*)\\) already exists"));
  static const platform::Regex sqlite(QStringLiteral("UNIQUE constraint failed: (.*)$"));
  if (const platform::RegexMatch m = postgres.match(message); m.hasMatch()) {
    for (const QString& column : m.captured(1).split(QStringLiteral(", ")))
      why.sameKey << qrxschema::unquoteIdentifier(column);
    why.sameKeyValues = m.captured(2);
    return;
  }
  const platform::RegexMatch m = sqlite.match(message.trimmed());
  if (!m.hasMatch()) return;
  QStringList values;
  for (const QString& qualified : m.captured(1).split(QStringLiteral(", "))) {
    const QString column = qualified.section(u'.', -1);
    why.sameKey << column;
    const DatabaseRecord::Entry* entry = entryNamed(record, column);
    values << (entry != nullptr ? DatabaseRecord::textOf(entry->type, entry->value) : QString());
  }
  why.sameKeyValues = values.join(QStringLiteral(", "));
}

// The value bound to look the key up: a whole number for an integer
// column given as text, so that every engine compares numbers.
QVariant keyValue(const QRXField* referenced, const DatabaseRecord::Entry& entry) {
  if (referenced != nullptr && referenced->IsaInteger() && entry.value.typeId() == QMetaType::QString) {
    bool whole = false;
    const qint64 number = entry.value.toString().trimmed().toLongLong(&whole);
    if (whole) return number;
  }
  return entry.value;
}

}  // namespace

QString QRXDatabase::ReadOnlyFileText(const QString& path) {
  return kFileCannotBeWritten().replace(QLatin1String("[1]"), QDir::toNativeSeparators(path));
}

QString QRXDatabase::ReadOnlyReasonText(SQLiteFileCheck::Writing writing) {
  switch (writing) {
    case SQLiteFileCheck::Writing::FileReadOnly: return kFileIsReadOnly();
    case SQLiteFileCheck::Writing::FolderReadOnly: return kFolderIsReadOnly();
    case SQLiteFileCheck::Writing::ReadOnlyMedium: return kMediumIsReadOnly();
    case SQLiteFileCheck::Writing::OpenedForReading: return kOpenedForReading();
    case SQLiteFileCheck::Writing::Allowed: break;
  }
  return QString();
}

bool QRXDatabase::IsReadOnlyRefusal(qint64 code) const {
  if (isSQLite()) return (code & 0xff) == kSQLiteReadOnly;
  if (isPostgreSql()) return code == kPostgresReadOnlyTransaction;
  return false;
}

void QRXDatabase::RefuseReadOnlyWrite(const QString& operation) {
  if (!mDatabase) return;
  const qint64 code = isSQLite()       ? kSQLiteReadOnly
                      : isPostgreSql() ? kPostgresReadOnlyTransaction
                                       : Database::kUnsupported;
  mDatabase->setError(code, operation + QStringLiteral(": the database is read-only"));
}

void QRXDatabase::TellReadOnly(const QString& message) {
  const auto file = std::dynamic_pointer_cast<SQLiteDatabase>(mDatabase);
  // The connection knows why it reads only; a file opened for writing that
  // the engine still refused is said by the engine's words alone. A server
  // that refused, or that said at connection that it would, is said to let
  // the session only read; a server database the program itself keeps
  // from writes is said by the refusal's words.
  QStringList why;
  QString text;
  if (file || isSQLite()) {
    text = ReadOnlyFileText(file ? file->DatabaseFile() : mFolderItem);
    if (file) why << ReadOnlyReasonText(file->writing());
  } else {
    const QString name = DatabaseName().isEmpty() ? mDisplayedName : DatabaseName();
    text = kServerDatabaseCannotBeWritten().replace(QLatin1String("[1]"), name);
    if (!mDatabaseIsReadOnly || (mDatabase && mDatabase->IsReadOnly())) why << kServerRefusesWrites();
  }
  why << message;
  why.removeAll(QString());
  Utilitaires::Alerte(text, why.join(u'\n'));
}

QString QRXDatabase::ErrorCodeText(qint64 code) const {
  return mDatabase ? mDatabase->ErrorCodeText(code) : QString::number(code);
}

bool QRXDatabase::IsReferenceRefusal(qint64 code, const QString& message) const {
  if (isSQLite()) return code == kSQLiteConstraint && message.contains(QLatin1String("FOREIGN KEY constraint failed"));
  if (isPostgreSql()) return code == kPostgresForeignKeyViolation;
  if (isMySql()) return code == kMariaRowIsReferenced || code == kMariaRowIsReferencedOld;
  return false;
}

QStringList QRXDatabase::TablesReferringTo(const QString& table, const std::vector<qint64>& ids) {
  const std::shared_ptr<QRXTable> parent = GetTable(table);
  if (!parent || ids.empty()) return {};
  QStringList tables;
  for (const ReferringKey& key : keysReferringTo(*this, *parent)) {
    const std::shared_ptr<QRXTable> child = GetTable(key.table);
    const QString name = child ? child->TableName : key.table;
    if (!tables.contains(name) && refersTo(*this, key, *parent, ids)) tables << name;
  }
  tables.sort(Qt::CaseInsensitive);
  return tables;
}

void QRXDatabase::ShowDeleteError(const QString& table, const std::vector<qint64>& ids) {
  const qint64 code = ErrorCode();
  const QString message = ErrorMessage();
  if (code == 0 || ErrorsAreSilent() || !IsReferenceRefusal(code, message)) {
    ShowLastError();
    return;
  }
  mLastErrorCode = code;
  const QStringList tables = TablesReferringTo(table, ids);
  // The look-ups leave the refusal as the last error, for the caller.
  if (mDatabase) mDatabase->setError(code, message);
  const bool one = ids.size() == 1;
  QString text;
  if (tables.isEmpty()) {
    text = one ? kDeleteRefusedRecordReferred() : kDeleteRefusedRecordsReferred();
  } else {
    QStringList quoted;
    for (const QString& name : tables) quoted << u'"' + name + u'"';
    text = (one ? kDeleteRefusedRecordReferredBy() : kDeleteRefusedRecordsReferredBy())
               .replace(QStringLiteral("[1]"), quoted.join(QStringLiteral(", ")));
  }
  Utilitaires::Alerte(text, message);
}

namespace WriteRefusals {

bool isMissingValue(const QRXDatabase& db, qint64 code, const QString& message) {
  if (db.isSQLite()) return code == kSQLiteConstraint && message.contains(QLatin1String("NOT NULL constraint failed"));
  if (db.isPostgreSql()) return code == kPostgresNotNullViolation;
  if (db.isMySql()) return code == kMariaColumnCannotBeNull || code == kMariaNoDefaultValue;
  return false;
}

bool isMissingLink(const QRXDatabase& db, qint64 code, const QString& message) {
  if (db.isSQLite())
    return code == kSQLiteConstraint && message.contains(QLatin1String("FOREIGN KEY constraint failed"));
  if (db.isPostgreSql()) return code == kPostgresForeignKeyViolation;
  if (db.isMySql()) return code == kMariaNoReferencedRow || code == kMariaNoReferencedRowOld;
  return false;
}

bool isDuplicateKey(const QRXDatabase& db, qint64 code, const QString& message) {
  if (db.isSQLite())
    return code == kSQLiteConstraint && (message.contains(QLatin1String("UNIQUE constraint failed")) ||
                                         message.contains(QLatin1String("PRIMARY KEY constraint failed")));
  if (db.isPostgreSql()) return code == kPostgresUniqueViolation;
  if (db.isMySql()) return code == kMariaDuplicateEntry;
  return false;
}

bool isValueTooLong(const QRXDatabase& db, qint64 code) {
  if (db.isPostgreSql()) return code == kPostgresValueTooLong;
  if (db.isMySql()) return code == kMariaDataTooLong;
  return false;
}

Refusal explain(QRXDatabase& db, const QString& table, const DatabaseRecord& record, qint64 code,
                const QString& message) {
  Refusal why;
  const std::shared_ptr<QRXTable> t = db.GetTable(table);
  if (!t || code == 0) return why;
  if (isDuplicateKey(db, code, message)) {
    explainSameKey(message, record, why);
    return why;
  }
  if (isValueTooLong(db, code)) {
    if (const DatabaseRecord::Entry* entry = entryTooLong(*t, record, message)) {
      why.tooLong = entry->name;
      why.maxLength = t->GetField(entry->name) ? t->GetField(entry->name)->Length : 0;
    }
    return why;
  }
  if (isMissingValue(db, code, message)) {
    why.missingValue = columnWithoutValue(*t, record, message);
    return why;
  }
  if (!isMissingLink(db, code, message)) return why;
  {
    // A look-up that fails tells nothing: the refusal stays unexplained.
    QRXDatabase::SilentErrors quiet(db);
    for (const ReferringKey& key : ownKeys(db, *t)) {
      const std::shared_ptr<QRXTable> linked = db.GetTable(key.table);
      if (!linked || key.columns.size() != key.referencedColumns.size()) continue;
      QString sql = QStringLiteral("select 1 from ") + linked->SQLName() + QStringLiteral(" where ");
      QVariantList values;
      QStringList shown;
      for (qsizetype i = 0; i < key.columns.size(); ++i) {
        const DatabaseRecord::Entry* entry = entryNamed(record, key.columns.at(i));
        const std::shared_ptr<QRXField> from = t->GetField(key.columns.at(i));
        const std::shared_ptr<QRXField> to = linked->GetField(key.referencedColumns.at(i));
        // A key the record does not write whole, or leaves NULL, links nothing.
        if (entry == nullptr || !from || writesNull(*entry) || !to) {
          values.clear();
          break;
        }
        if (i > 0) sql += QStringLiteral(" and ");
        sql += to->SQLName() + QStringLiteral(" = ?");
        values << keyValue(to.get(), *entry);
        shown << DatabaseRecord::textOf(entry->type, entry->value);
      }
      if (values.isEmpty() || !db.mDatabase) continue;
      PreparedStatementPtr statement = db.mDatabase->Prepare(sql + QStringLiteral(" limit 1"));
      if (!statement) continue;
      statement->BindAll(values);
      const RecordSetPtr rows = statement->SQLSelect();
      if (!rows || !rows->IsEOF()) continue;
      why.column = entryNamed(record, key.columns.first())->name;
      why.linkedTable = linked->TableName;
      why.key = shown.join(QStringLiteral(", "));
      break;
    }
  }
  // The look-ups leave the refusal as the last error, for the caller.
  if (db.mDatabase) db.mDatabase->setError(code, message);
  return why;
}

QString sentence(const Refusal& why, const QString& label) {
  if (!why.missingValue.isEmpty())
    return TypedValues::Refusal{TypedValues::Refusal::Reason::NoValue, label.isEmpty() ? why.missingValue : label,
                                QString(), QString()}
        .message();
  if (!why.tooLong.isEmpty())
    return RefusalTexts::kValueTooLong()
        .replace(QLatin1String("[1]"), label.isEmpty() ? why.tooLong : label)
        .replace(QLatin1String("[2]"), QString::number(why.maxLength));
  if (!why.linkedTable.isEmpty())
    return RefusalTexts::kNoRecordHasTheKey()
        .replace(QLatin1String("[2]"), why.linkedTable)
        .replace(QLatin1String("[3]"), why.key);
  return QString();
}

void tell(QRXDatabase& db, const QString& table, const DatabaseRecord& record) {
  const qint64 code = db.ErrorCode();
  if (code == 0 || db.ErrorsAreSilent()) {
    db.ShowLastError();
    return;
  }
  const QString message = db.ErrorMessage();
  const QString inWords = sentence(explain(db, table, record, code, message));
  if (inWords.isEmpty()) {
    db.ShowLastError();
    return;
  }
  db.ShowLastError(true);
  Utilitaires::Alerte(inWords, message);
}

QString refuseMissingValue(QRXDatabase& db, const QRXField& field) {
  const std::shared_ptr<QRXTable> table = field.mParent.lock();
  const QString tableName = table ? catalogueName(*table) : QString();
  // Named as the record names it, so that the refusal is explained by it.
  const QString& column = field.ColumnName;
  qint64 code = Database::kBadParameter;
  QString message;
  if (db.isPostgreSql()) {
    code = kPostgresNotNullViolation;
    message = QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                  .arg(column, tableName);
  } else if (db.isMySql()) {
    code = kMariaColumnCannotBeNull;
    message = QStringLiteral("Column '%1' cannot be null").arg(column);
  } else {
    code = kSQLiteConstraint;
    message = QStringLiteral("NOT NULL constraint failed: %1.%2").arg(tableName, column);
  }
  if (db.mDatabase) db.mDatabase->setError(code, message);
  return message;
}

QString linkedTableOf(QRXDatabase& db, const QString& table, const QString& column) {
  const std::shared_ptr<QRXTable> t = db.GetTable(table);
  if (!t) return {};
  QRXDatabase::SilentErrors quiet(db);
  for (const ReferringKey& key : ownKeys(db, *t)) {
    for (const QString& keyColumn : key.columns) {
      if (!qrxschema::sameName(keyColumn, column)) continue;
      const std::shared_ptr<QRXTable> linked = db.GetTable(key.table);
      return linked ? linked->TableName : key.table;
    }
  }
  return {};
}

}  // namespace WriteRefusals
