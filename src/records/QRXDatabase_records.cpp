// QRXDatabase: writing records. The insert with its system columns, the
// update and the delete, the update group, and two small helpers built on
// the insert and on a query.
//
// Values never become SQL text as typed. A statement that runs at once
// binds them as parameters; a statement queued in a group (sent later as
// one text with many others) writes them as literals made by
// groupedLiteral(), which parses numbers, Booleans and dates and prints
// them again, and quotes everything else with its quotes doubled. Table
// and column names come from the schema model; a name it does not know is
// refused before any SQL is built.
//
// A value is stored as given or refused with a message, never stored as
// something else: an amount for a PostgreSQL money column must read whole
// as an amount (ValueText::parseCurrency), a text for PostgreSQL, which
// cannot hold the NUL character, must have none (libpq would cut it
// there), and a value queued in a group must have none on any engine (the
// batch text would end at it and every queued row would be lost). Number
// tests read ASCII digits only: the regular expressions run in Unicode
// mode, where \d also takes other scripts' digits, which no engine reads as
// a number.
//
// SQLite stores whatever it is given, so a text that is no number would sit
// in a number or currency column ("twelve" as a price) where every other
// engine refuses it. SQLite writes refuse it too, with the error PostgreSQL
// gives for the same value, so that callers meet one behaviour.
//
// What is stored follows the column's kind in the schema model: on insert
// an empty text is '' for a text or binary column and NULL for the others;
// on update an empty text is NULL for every column.
#include "db/QRXDatabase.h"
#include "db/ReadOnlyTables.h"

#include "appbase/Alerts.h"
#include "db/FieldValueKinds.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/TableChanges.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/ValueText.h"
#include "db/structure/SchemaSupport.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Regex.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "records/ValueFormats.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/TypedValues.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace QRXDatabaseModule;

namespace {

class RecordTexts {
public:
  QRX_TEXT(QRXDatabase, kInsertUnknownEngine, "QRXDatabase.InsertRecord: unknown database engine !");
  QRX_TEXT(QRXDatabase, kInsertUnknownField, "InsertRecord: Unknown Field : ");
  QRX_TEXT(QRXDatabase, kUpdateUnknownField, "UpdateRecord: Unknown Field : ");
  QRX_TEXT(QRXDatabase, kInvalidValue, "This value cannot be written into the field ");
  QRX_TEXT(QRXDatabase, kNulInText, "The text holds a NUL character, which the database cannot store.");
  QRX_TEXT(QRXDatabase, kNotAnAmount, "The text is not an amount, or the amount is too large.");
};

enum class WriteKind { Insert, Update };

// How a value reaches the engine: as the text or number the statement
// takes, or to SQLite's binder of rows (BoundRowForInsert), which makes the
// text of a date given as a date, or of an amount, itself
// (SQLiteDatabase::bindValue through DatabaseRecord::textOf): such a value
// then goes typed, with the type whose text is the one written here, and
// the writer's thread makes that text instead of the caller's.
enum class Delivery { Statement, SQLiteBinder };

// The value to write for one field of a record, decided by the field's
// kind in the schema model. Null QVariant: SQL NULL.
struct FieldValue {
  QVariant value;  // QString, QByteArray or null; a number for a column of no declared type
  // Delivered to the binder: the type the value is bound with when not
  // its entry's (a date bound as its column's kind).
  std::optional<int> boundType;
  bool currency = false;  // written through a MONEY cast on PostgreSQL
  bool binary = false;
  bool inColumnForm = false;  // a date already in its column's form
  QString refusal;            // why the value cannot be written; empty when it can
  // The error code when the refusal stands for the engine's own (the
  // message is then the engine's error text); 0 for the layer's refusals.
  qint64 refusalCode = 0;
};

// PostgreSQL's SQLSTATE 22P02 (invalid text representation), as the engine
// layer turns it into a code.
const qint64 kInvalidTextRepresentation = QByteArrayLiteral("22P02").toLongLong(nullptr, 36);

// The PostgreSQL type a column of the model stands for, as its errors name it.
QString postgresTypeName(const QRXField& field) {
  switch (field.FieldType) {
    case FieldTypes::kByte:
    case FieldTypes::kSmallInteger: return QStringLiteral("smallint");
    case FieldTypes::kInteger: return QStringLiteral("integer");
    case FieldTypes::kFloat: return QStringLiteral("real");
    case FieldTypes::kDouble: return QStringLiteral("double precision");
    case FieldTypes::kCurrency: return QStringLiteral("money");
    case FieldTypes::kDecimal: return QStringLiteral("numeric");
    default: return QStringLiteral("bigint");
  }
}

bool parseNumber(const QString& text, bool integer, QString* printed) {
  const QString t = text.trimmed();
  bool ok = false;
  if (integer) {
    const qint64 n = t.toLongLong(&ok);
    if (ok) *printed = QString::number(n);
  } else {
    // Kept digit for digit once it reads as a plain decimal number: going
    // through a double would cut the digits of a wide numeric column.
    ok = TypedValues::readPlainNumber(t).has_value();
    if (ok) *printed = t;
  }
  return ok;
}

// A text given for an SQLite number or currency column that no engine would
// take as one: PostgreSQL's error for it. Typed values (integers, doubles,
// amounts) are numbers already.
std::optional<QString> sqliteNumberRefusal(const QRXField& field, const DatabaseRecord::Entry& entry) {
  if (!field.IsaNumber() || entry.value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  const QString text = entry.value.toString();
  if (text.isEmpty()) return std::nullopt;
  QString printed;
  const bool number = field.IsaCurrency() ? ValueText::parseCurrency(text).has_value()
                                          : parseNumber(text, field.IsaInteger(), &printed);
  if (number) return std::nullopt;
  return QStringLiteral("22P02: invalid input syntax for type ") + postgresTypeName(field) + QStringLiteral(": \"") +
         text + u'"';
}

bool isBinaryEntry(const DatabaseRecord::Entry& entry) { return FieldTypes::isBinary(entry.type); }

// A date in the one form its column's kind gives every date it holds
// (QRXColumnDateText); none when the text reads as no date.
struct ColumnDate {
  QString text;               // the column's form
  platform::DateTime moment;  // the date read
  bool zoned = false;         // the text named its offset, kept in the form
};

// A year before Christ goes to the engine as written.
bool beforeYearOne(const platform::DateTime& moment) { return moment.year() < 1; }

std::optional<ColumnDate> columnDate(const QRXField& field, const TypedValues::SqlMoment& moment) {
  if (beforeYearOne(moment.wallClock)) return std::nullopt;
  return ColumnDate{QRXColumnDateText(field, moment), moment.wallClock, moment.offsetSeconds.has_value()};
}

std::optional<ColumnDate> readColumnDate(const QRXField& field, const QString& text) {
  const std::optional<TypedValues::SqlMoment> moment = TypedValues::readSqlMoment(text);
  if (!moment) return std::nullopt;
  return columnDate(field, *moment);
}

// A date given as a date, as its text (DatabaseRecord::textOf) would be
// read, without writing and reading it: none for a time of day or another
// kind of value.
std::optional<platform::DateTime> typedDate(const DatabaseRecord::Entry& entry) {
  if (entry.type == FieldTypes::kTime || entry.value.metaType() != QMetaType::fromType<platform::DateTime>())
    return std::nullopt;
  qint64 seconds = static_cast<const platform::DateTime*>(entry.value.constData())->totalSeconds();
  // A date column's text names the day alone.
  if (entry.type == FieldTypes::kDate) seconds -= ((seconds % 86400) + 86400) % 86400;
  return platform::DateTime::fromTotalSeconds(seconds);
}

// The same, in its column's form.
std::optional<ColumnDate> typedColumnDate(const QRXField& field, const DatabaseRecord::Entry& entry) {
  const std::optional<platform::DateTime> date = typedDate(entry);
  if (!date) return std::nullopt;
  TypedValues::SqlMoment moment;
  moment.wallClock = *date;
  return columnDate(field, moment);
}

// A value SQLite's binder writes in the text valueFor would give it: a date
// given as a date for a date column, bound as the column's kind (the
// binder writes a date column's day, a timestamp's date and time, with
// neither fraction nor offset: the column's form), and an amount for a
// column of another kind than a date or a time (written as
// ValueText::fromCurrency). None for any other value.
std::optional<FieldValue> typedForBinder(const QRXField& field, const DatabaseRecord::Entry& entry) {
  FieldValue out;
  if (field.IsaDate()) {
    const std::optional<platform::DateTime> date = typedDate(entry);
    if (!date || beforeYearOne(*date)) return std::nullopt;
    out.value = QVariant::fromValue(*date);
    out.boundType = field.IsaTimeStamp() ? FieldTypes::kTimestamp : FieldTypes::kDate;
    return out;
  }
  if (field.IsaTime() || entry.type != FieldTypes::kCurrency || entry.value.metaType() != QMetaType::fromType<qint64>())
    return std::nullopt;
  out.value = entry.value;
  return out;
}

// A date for its column: the column's form where it reads as one (a
// timestamp without an offset takes PostgreSQL's offset at the moment),
// else the text as it is, for the engine's own refusal.
void writeDate(QRXDatabase& database, const QRXField& field, std::optional<ColumnDate> date, const QString& text,
               FieldValue& out) {
  QString written = date ? std::move(date->text) : text;
  if (field.IsaTimeStamp() && database.Engine() == dbPostgreSQL && !(date && date->zoned)) {
    // The offset of the moment written, not of now: a winter date written
    // in summer keeps its own offset.
    written += u' ' + (date ? postgresTimezoneOffsetAt(date->moment) : postgresGetLocalTimezone(&database));
  }
  out.value = written;
  out.inColumnForm = date.has_value();
}

std::optional<QString> columnDateForm(const QRXField& field, const QString& text) {
  std::optional<ColumnDate> date = readColumnDate(field, text);
  if (!date) return std::nullopt;
  return std::move(date->text);
}

FieldValue valueFor(QRXDatabase& database, const QRXField& field, const DatabaseRecord::Entry& entry, WriteKind kind,
                    Delivery delivery) {
  FieldValue out;
  // A value the caller set to NULL stays NULL; only a text left empty
  // follows the rule of the column's kind.
  if (entry.value.isNull()) return out;
  if (isBinaryEntry(entry)) {
    const QByteArray bytes = entry.value.toByteArray();
    out.binary = true;
    if (!bytes.isEmpty() || kind == WriteKind::Insert) out.value = bytes;
    return out;
  }
  // A column of no declared type keeps each number in the kind it is given,
  // and an SQLite number column takes a number given as one as it is: the
  // engine stores it as it would store the number's text.
  const QMetaType meta = entry.value.metaType();
  const bool integer = meta == QMetaType::fromType<qint64>();
  const bool real = meta == QMetaType::fromType<double>() &&
                    std::isfinite(*static_cast<const double*>(entry.value.constData()));
  if ((integer || real) &&
      (field.Untyped || (database.Engine() == dbSQLite && (field.IsaInteger() || field.IsaFloat())))) {
    out.value = entry.value;
    return out;
  }
  if (delivery == Delivery::SQLiteBinder)
    if (std::optional<FieldValue> typed = typedForBinder(field, entry)) return std::move(*typed);
  if (field.IsaDate())
    if (std::optional<ColumnDate> date = typedColumnDate(field, entry)) {
      writeDate(database, field, std::move(date), QString(), out);
      return out;
    }
  const QString text = DatabaseRecord::textOf(entry.type, entry.value);
  const bool postgres = database.Engine() == dbPostgreSQL;
  if (postgres && text.contains(QChar(u'\0'))) {
    out.refusal = RecordTexts::kNulInText();
    return out;
  }
  if (text.isEmpty()) {
    if (!qrxschema::emptyTextIsNull(field)) out.value = QStringLiteral("");
    return out;
  }
  if (database.Engine() == dbSQLite) {
    if (const std::optional<QString> refusal = sqliteNumberRefusal(field, entry)) {
      out.refusal = *refusal;
      out.refusalCode = kInvalidTextRepresentation;
      return out;
    }
  }
  if (field.IsaDate()) {
    writeDate(database, field, readColumnDate(field, text), text, out);
  } else if (field.IsaTime()) {
    // Read as the reader of typed values reads a time in the database's own
    // texts: a text that is no time is refused in words, never midnight.
    const TypedValues::Reading time = QRXReadStoredValue(field, text);
    if (time.isRefused()) {
      out.refusal = time.refusal.message();
      return out;
    }
    if (time.isValue()) out.value = time.value;
  } else if (field.IsaCurrency()) {
    if (postgres) {
      const std::optional<qint64> amount = ValueText::parseCurrency(text);
      if (!amount) {
        out.refusal = RecordTexts::kNotAnAmount();
        return out;
      }
      out.value = ValueText::fromCurrency(*amount);
      out.currency = true;
    } else {
      out.value = text;
    }
  } else {
    out.value = text;
  }
  return out;
}

// ---- literals of grouped statements

bool isTimeText(const QString& text) {
  static const platform::Regex pattern(QStringLiteral("^[0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?$"));
  return pattern.match(text).hasMatch();
}

// The SQL literal of a value queued in a group, appended to out; false
// when the value does not read as the field's kind (the statement is then
// refused).
bool appendGroupedLiteral(const QRXField& field, const FieldValue& value, QString& out) {
  if (value.value.isNull()) {
    out += QLatin1StringView("NULL");
    return true;
  }
  if (value.binary) {
    out += QLatin1StringView("'\\x") + QLatin1StringView(value.value.toByteArray().toHex()) + u'\'';
    return true;
  }
  const QString text = value.value.toString();
  if (text.contains(QChar(u'\0'))) return false;
  if (text.isEmpty()) {
    out += QLatin1StringView("''");
    return true;
  }
  if (field.IsaDate()) {
    // A date valueFor put in its column's form is that form already.
    const std::optional<QString> date = value.inColumnForm ? std::optional<QString>(text) : columnDateForm(field, text);
    if (!date) return false;
    out += u'\'' + *date + u'\'';
    return true;
  }
  if (field.IsaTime()) {
    if (!isTimeText(text)) return false;
    out += u'\'' + text + u'\'';
    return true;
  }
  QString printed;
  if (field.IsaCurrency()) {
    if (!parseNumber(text, false, &printed)) return false;
    if (value.currency)
      out += QLatin1StringView("CAST(") + printed + QLatin1StringView(" AS MONEY)");
    else
      out += printed;
    return true;
  }
  if (field.IsaBoolean()) {
    out += ValueText::toBoolean(text) ? QLatin1StringView("true") : QLatin1StringView("false");
    return true;
  }
  if (field.IsaNumber()) {
    if (!parseNumber(text, field.IsaInteger(), &printed)) return false;
    out += printed;
    return true;
  }
  out += Database::QuoteString(text);
  return true;
}

// One field of a statement being built: the value, bound or literal, and
// the field of the model it goes to.
struct Assignment {
  FieldValue value;
  const QRXField* field;
};

// Alerts a value the field cannot take and leaves the reason in the
// connection's error state; false, for the caller to return.
bool refuseValue(QRXDatabase& database, const QRXField& field, const QString& explanation) {
  const QString message = RecordTexts::kInvalidValue() + field.ColumnName + u'.';
  if (!database.ErrorsAreSilent()) Utilitaires::Alerte(message, explanation);
  if (database.mDatabase) database.mDatabase->setError(Database::kBadParameter, message + u' ' + explanation);
  return false;
}

// A refusal that stands for the engine's own error: set and shown as the
// engine's would be.
bool refuseAsEngine(QRXDatabase& database, qint64 code, const QString& message) {
  if (database.mDatabase) database.mDatabase->setError(code, message);
  database.ShowLastError();
  return false;
}

// The fields of the record checked against the table's model. An unknown
// field is alerted and refuses the whole write, so that no value ever lands
// in a column it was not meant for. The fields are the record's, column by
// column (none for a column the model does not know).
bool collectAssignments(QRXDatabase& database, const std::vector<const QRXField*>& fields, const DatabaseRecord& record,
                        WriteKind kind, std::vector<Assignment>* out, Delivery delivery = Delivery::Statement) {
  const std::vector<DatabaseRecord::Entry>& entries = record.columns();
  out->reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const DatabaseRecord::Entry& entry = entries[i];
    const QRXField* field = fields[i];
    if (!field) {
      const QString text = kind == WriteKind::Insert ? RecordTexts::kInsertUnknownField()
                                                     : RecordTexts::kUpdateUnknownField();
      if (!database.ErrorsAreSilent()) Utilitaires::Alerte(text + entry.name, QString());
      if (database.mDatabase) database.mDatabase->setError(Database::kBadParameter, text + entry.name);
      return false;
    }
    FieldValue value = valueFor(database, *field, entry, kind, delivery);
    if (value.refusalCode != 0) return refuseAsEngine(database, value.refusalCode, value.refusal);
    if (!value.refusal.isEmpty()) return refuseValue(database, *field, value.refusal);
    out->push_back({std::move(value), field});
  }
  return true;
}

// The same, the fields looked up in the model of the table named.
bool collectAssignments(QRXDatabase& database, const QString& table, const DatabaseRecord& record, WriteKind kind,
                        std::vector<Assignment>* out) {
  const std::shared_ptr<QRXTable> t = database.GetTable(table.trimmed());
  std::vector<std::shared_ptr<QRXField>> held;
  std::vector<const QRXField*> fields;
  for (const DatabaseRecord::Entry& entry : record.columns()) {
    held.push_back(t ? t->GetField(entry.name) : nullptr);
    fields.push_back(held.back().get());
  }
  return collectAssignments(database, fields, record, kind, out);
}

// The literals of the assignments appended to out, a comma between two,
// each after its column's name and "=" when named (an UPDATE's SET list);
// false, with the value refused, when one does not read as its field's kind
// (out is then to be dropped).
bool appendGroupedLiterals(QRXDatabase& database, const std::vector<Assignment>& assignments, bool named,
                           QString& out) {
  for (size_t i = 0; i < assignments.size(); ++i) {
    const Assignment& a = assignments[i];
    if (i > 0) out += u',';
    if (named) out += a.field->SQLName() + u'=';
    if (!appendGroupedLiteral(*a.field, a.value, out)) {
      const QString text = a.value.value.toString();
      return refuseValue(database, *a.field, text.contains(QChar(u'\0')) ? RecordTexts::kNulInText() : text);
    }
  }
  return true;
}

QString placeholder(const FieldValue& value) {
  return value.currency ? QStringLiteral("CAST(? AS MONEY)") : QStringLiteral("?");
}

// What a server insert returns to name the new record: the key's first
// column (kept as LastInsertedKey), then, where the key's values name the
// record, those values as the naming's literals; empty for a table whose
// records nothing names.
QString insertReturning(const QRXTable& table) {
  const RecordNames& names = table.Names();
  if (names.keyFields().empty()) return QString();
  QString returning = QStringLiteral(" RETURNING ") + names.keyFields().front()->SQLName();
  if (names.kind() == RecordNames::Kind::KeyValues) returning += u',' + names.idExpression(QString());
  return returning;
}

QString catalogueName(const QString& catalogue, const QString& model) {
  return catalogue.isEmpty() ? model : catalogue;
}

bool recordHolds(const DatabaseRecord& record, const QString& name) {
  return record.Contains(name) && !record.Column(name).isEmpty();
}

// What an insert works out from the schema model for one table and one
// list of column names: which system columns the table has, each column's
// field and catalogue name, and on a server the head of the statement. An
// import inserts a million records of one shape, so the plan of the latest
// shape is kept and used again while the table's model is the same object
// under the same names with the same fields under the same names (a reload
// or a change of the structure makes a new plan).
struct InsertPlan {
  const QRXDatabase* database = nullptr;
  const QRXTable* table = nullptr;
  std::weak_ptr<QRXTable> tableAlive;  // a table gone may leave its address to another
  // The model's fields as the plan saw them: the fields themselves and the
  // two names of each.
  std::vector<const QRXField*> modelFields;
  std::vector<QString> modelNames;
  bool creationDate = false;
  bool uuid = false;
  bool modificationDate = false;
  bool lastUser = false;
  // The record's columns when the system columns are in: their names, the
  // field of each (none for an unknown one), and the names the engine knows
  // them by; empty when every name is already the engine's.
  std::vector<QString> columns;
  std::vector<const QRXField*> fields;
  std::vector<QString> catalogueNames;
  // On SQLite: the record of the columns' values as written, its values
  // replaced at each insert of these columns.
  DatabaseRecord written;
  QString sqliteInsert;                      // the statement of these columns, once a writer asked for it
  std::vector<Assignment> boundAssignments;  // each bound row's, its room kept
  QString tableName;
  QString modelTableNames[2];
  // On a server: "INSERT INTO t (a,b) VALUES (", or "INSERT INTO t DEFAULT
  // VALUES" for a record without columns, and " RETURNING key" (empty for a
  // table without a key); made by the first insert of the shape.
  QString serverHead;
  QString serverReturning;
  // The name the table was last looked up by, and the generation of the
  // schema model's dictionary then: while both are the same, the name
  // still gives this table.
  QString lookedUpName;
  quint64 lookedUpGeneration = 0;

  std::shared_ptr<QRXTable> tableLookedUp(const QRXDatabase* db, const QString& name, quint64 generation) const {
    if (db != database || generation != lookedUpGeneration || name != lookedUpName) return nullptr;
    return tableAlive.lock();
  }

  bool sameModel(const QRXDatabase* db, const std::shared_ptr<QRXTable>& t) const {
    if (db != database || t.get() != table || tableAlive.expired() || t->Fields.size() != modelFields.size() ||
        t->TableName != modelTableNames[0] || t->mCatalogueName != modelTableNames[1])
      return false;
    for (size_t i = 0; i < modelFields.size(); ++i) {
      const QRXField* field = t->Fields[i].get();
      if (field != modelFields[i] || field->ColumnName != modelNames[2 * i] ||
          field->mCatalogueName != modelNames[2 * i + 1])
        return false;
    }
    return true;
  }

  void takeModel(const QRXDatabase* db, const std::shared_ptr<QRXTable>& t) {
    database = db;
    table = t.get();
    tableAlive = t;
    modelFields.clear();
    modelNames.clear();
    for (const std::shared_ptr<QRXField>& field : t->Fields) {
      modelFields.push_back(field.get());
      modelNames.push_back(field->ColumnName);
      modelNames.push_back(field->mCatalogueName);
    }
    creationDate = t->FieldExists(QStringLiteral("_creationdate"));
    uuid = t->FieldExists(QStringLiteral("_uuid"));
    modificationDate = t->FieldExists(QStringLiteral("_modificationdate"));
    lastUser = t->FieldExists(QStringLiteral("__last_user_id"));
    tableName = catalogueName(t->mCatalogueName, t->TableName);
    modelTableNames[0] = t->TableName;
    modelTableNames[1] = t->mCatalogueName;
    columns.clear();
    fields.clear();
    catalogueNames.clear();
    written.Clear();
    sqliteInsert.clear();
    serverHead.clear();
  }

  bool sameColumns(const DatabaseRecord& record) const {
    const std::vector<DatabaseRecord::Entry>& entries = record.columns();
    if (entries.size() != columns.size()) return false;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name != columns[i]) return false;
    return true;
  }

  void takeColumns(const QRXTable& t, const DatabaseRecord& record) {
    columns.clear();
    fields.clear();
    catalogueNames.clear();
    written.Clear();
    sqliteInsert.clear();
    serverHead.clear();
    bool renamed = false;
    for (const DatabaseRecord::Entry& entry : record.columns()) {
      const std::shared_ptr<QRXField> field = t.GetField(entry.name);
      written.setColumn(entry.name, entry.type, QVariant());
      columns.push_back(entry.name);
      fields.push_back(field.get());
      catalogueNames.push_back(field ? catalogueName(field->mCatalogueName, field->ColumnName) : entry.name);
      renamed = renamed || catalogueNames.back() != entry.name;
    }
    if (!renamed) catalogueNames.clear();
  }

  // The head of a server insert of these columns, once they are known
  // fields.
  void takeServerHead(const QRXTable& t) {
    if (!serverHead.isEmpty()) return;
    serverReturning = insertReturning(t);
    serverHead = QStringLiteral("INSERT INTO ") + t.SQLName();
    if (fields.empty()) {
      serverHead += QStringLiteral(" DEFAULT VALUES");
      return;
    }
    serverHead += QStringLiteral(" (");
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) serverHead += u',';
      serverHead += fields[i]->SQLName();
    }
    serverHead += QStringLiteral(") VALUES (");
  }
};

thread_local InsertPlan tInsertPlan;

// The table is known and its naming names the record of the id (-1: the
// whole table); otherwise the error says why (an unknown table is also
// alerted), and nothing is to be written: a condition that names no record
// would change none and look done.
bool namesRecord(QRXDatabase& database, const QString& table, qint64 rowID, const char* operation) {
  const QString what = QString::fromLatin1(operation);
  const std::shared_ptr<QRXTable> t = database.GetTable(table);
  QString why;
  if (!t) {
    database.GetPrimaryKeyForTable(table);  // alerts the unknown table
    why = what + QStringLiteral(": unknown table ") + table;
  } else if (rowID == -1) {
    return true;  // every row of the table
  } else if (!t->Names().namesRows()) {
    why = what + QStringLiteral(": no primary key for ") + table;
  } else if (t->Names().describe(rowID).isEmpty()) {
    why = what + QStringLiteral(": no record of ") + table + QStringLiteral(" has the id ") + QString::number(rowID);
  }
  if (why.isEmpty()) return true;
  if (database.mDatabase) database.mDatabase->setError(Database::kBadParameter, why);
  return false;
}

// The id of the record an SQLite insert has just stored, as the table's
// naming names it: the rowid; the key's value where the key is one integer
// column (a key that is not the rowid's alias has a value of its own); the
// key's values read back where they name the record (a WITHOUT ROWID
// table, whose inserts set no rowid). -1 when it cannot be told.
qint64 sqliteInsertedID(QRXDatabase& database, const QRXTable& table, const DatabaseRecord& record) {
  const RecordNames& names = table.Names();
  if (names.kind() == RecordNames::Kind::Key) {
    const QString key = names.keyFields().front()->ColumnName;
    bool whole = false;
    const qint64 value = record.Contains(key) ? record.Column(key).toLongLong(&whole) : 0;
    if (whole) return value;
  }
  if (names.kind() != RecordNames::Kind::KeyValues) return database.mDatabase->LastRowID();
  QStringList equal;
  QVariantList values;
  for (const std::shared_ptr<QRXField>& field : names.keyFields()) {
    const auto& entries = record.columns();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&field](const DatabaseRecord::Entry& e) {
      return qrxschema::sameName(e.name, field->ColumnName);
    });
    if (entry == entries.end()) return -1;
    equal << field->SQLName() + QStringLiteral("=?");
    values << entry->value;
  }
  const PreparedStatementPtr read = database.mDatabase->Prepare(
      QStringLiteral("select ") + names.idExpression(QString()) + QStringLiteral(" from ") + table.SQLName() +
      QStringLiteral(" where ") + equal.join(QStringLiteral(" and ")));
  if (!read) return -1;
  read->BindAll(values);
  const RecordSetPtr row = read->SQLSelect();
  return row && row->RecordCount() == 1 ? names.idOfLiterals(row->IdxField(1).StringValue()) : -1;
}

}  // namespace

// ------------------------------------------------------------------ insert

std::shared_ptr<QRXTable> QRXDatabase::prepareInsert(const QString& table, DatabaseRecord& record) {
  // The table is looked up once, and not again for the next record of the
  // same table while the schema model's dictionary is unchanged: an import
  // inserts row after row.
  InsertPlan& plan = tInsertPlan;
  const quint64 generation = TablesDictionnary.Generation();
  std::shared_ptr<QRXTable> t = plan.tableLookedUp(this, table, generation);
  const bool lookedUp = !t;
  if (lookedUp) t = GetTable(table);
  if (!t) return nullptr;
  // Duplicates come through here too.
  t->MarkRecordCountStale();

  if (!plan.sameModel(this, t)) plan.takeModel(this, t);
  if (lookedUp) {
    plan.lookedUpName = table;
    plan.lookedUpGeneration = generation;
  }

  // System columns, in this order, when the table's model has them. The
  // clock is read only for them: a reading costs a time-zone check.
  std::optional<platform::DateTime> now;
  const auto moment = [&now] { return now ? *now : *(now = platform::DateTime::now()); };
  if (plan.creationDate && !recordHolds(record, QStringLiteral("_creationdate")))
    record.DateColumn(QStringLiteral("_creationdate"), moment());
  if (plan.uuid && !recordHolds(record, QStringLiteral("_uuid")))
    record.Column(QStringLiteral("_uuid"), Utilitaires::NewDatabaseUUID());
  if (plan.modificationDate && !recordHolds(record, QStringLiteral("_modificationdate")))
    record.DateColumn(QStringLiteral("_modificationdate"), moment());
  if (plan.lastUser) record.IntegerColumn(QStringLiteral("__last_user_id"), QRXCurrentUserID);
  return t;
}

qint64 QRXDatabase::InsertRecord(const QString& table, DatabaseRecord& record) {
  mLastInsertedKey.clear();
  const std::shared_ptr<QRXTable> t = prepareInsert(table, record);
  if (!t) return -1;
  InsertPlan& plan = tInsertPlan;
  switch (Engine()) {
    case dbSQLite: {
      if (!plan.sameColumns(record)) plan.takeColumns(*t, record);
      // Every value written as an update or a server insert writes it.
      std::vector<Assignment> assignments;
      if (!collectAssignments(*this, plan.fields, record, WriteKind::Insert, &assignments)) {
        mLastTableInsert.clear();
        return -1;
      }
      DatabaseRecord& written = plan.written;
      const std::vector<DatabaseRecord::Entry>& entries = record.columns();
      for (size_t i = 0; i < entries.size(); ++i)
        written.setColumnAt(int(i), entries[i].type, std::move(assignments[i].value.value));
      if (plan.catalogueNames.empty()) {
        mDatabase->InsertRecord(plan.tableName, written);
      } else {
        DatabaseRecord named;
        const std::vector<DatabaseRecord::Entry>& values = written.columns();
        for (size_t i = 0; i < values.size(); ++i)
          named.setColumn(plan.catalogueNames[i], values[i].type, values[i].value);
        mDatabase->InsertRecord(plan.tableName, named);
      }
      if (ErrorCode() != 0) {
        mLastTableInsert.clear();
        return -1;
      }
      mLastTableInsert = table;
      const qint64 id = sqliteInsertedID(*this, *t, written);
      tLastRowID.insert(table, id);
      TableChanges::announce(*this, *t);  // duplicates come through here too
      return id;
    }
    case dbPostgreSQL: return insertPostgres(table, record);
    default: Utilitaires::Alerte(RecordTexts::kInsertUnknownEngine(), QString()); return -1;
  }
}

qint64 QRXDatabase::insertPostgres(const QString& table, const DatabaseRecord& record) {
  // InsertRecord has just held the plan against the table's model.
  InsertPlan& plan = tInsertPlan;
  const std::shared_ptr<QRXTable> t = plan.tableAlive.lock();
  if (!t) return -1;
  if (!plan.sameColumns(record)) plan.takeColumns(*t, record);
  std::vector<Assignment> assignments;
  if (!collectAssignments(*this, plan.fields, record, WriteKind::Insert, &assignments)) {
    mGroupInsertFailed = mGroupInsertFailed || mGroupInsertActive;
    mLastTableInsert.clear();
    return -1;
  }
  plan.takeServerHead(*t);
  const bool withColumns = !assignments.empty();

  if (mGroupInsertActive) {
    // Queued: its key is never read back, so the statement returns none.
    QString sql;
    sql.reserve(plan.serverHead.size() + 32 * qsizetype(assignments.size()));
    sql += plan.serverHead;
    if (!appendGroupedLiterals(*this, assignments, false, sql)) {
      mGroupInsertFailed = true;
      mLastTableInsert.clear();
      return -1;
    }
    if (withColumns) sql += u')';
    SQLExecute(sql);  // queued; empties mLastTableInsert
    mLastTableInsert.clear();
    TableChanges::announce(*this, *t);
    return -1;
  }

  QString sql = plan.serverHead;
  for (size_t i = 0; i < assignments.size(); ++i) {
    if (i > 0) sql += u',';
    sql += placeholder(assignments[i].value);
  }
  if (withColumns) sql += u')';
  sql += plan.serverReturning;
  // The statement of this table and column list is kept for the next
  // insert of the same shape (a page saved again, an import's rows).
  RecordSetPtr rows;
  if (PreparedStatementPtr statement = mDatabase->PrepareKept(sql)) {
    statement->ClearBindings();
    for (size_t i = 0; i < assignments.size(); ++i) statement->Bind(static_cast<int>(i), assignments[i].value.value);
    rows = statement->SQLSelect();
  }
  ShowLastError();
  if (rows && ErrorCode() == 0) {
    mLastTableInsert = table;
    qint64 id = -1;
    if (rows->RecordCount() > 0) {
      mLastInsertedKey = rows->IdxField(1).Value();
      const RecordNames& names = t->Names();
      id = names.kind() == RecordNames::Kind::KeyValues ? names.idOfLiterals(rows->IdxField(2).StringValue())
                                                        : rows->IdxField(1).IntegerValue();
    }
    tLastRowID.insert(table, id);
    TableChanges::announce(*this, *t);
    return id;
  }
  mLastTableInsert.clear();
  return -1;
}

bool QRXDatabase::CopyRowForInsert(const QString& table, DatabaseRecord& record, CopyRow* row) {
  row->fields.clear();
  row->text.resize(0);
  row->ends.clear();
  if (!mDatabase || Engine() != dbPostgreSQL) {
    if (mDatabase) mDatabase->setError(Database::kUnsupported, QStringLiteral("COPY is a PostgreSQL statement."));
    return false;
  }
  if (!prepareInsert(table, record)) {
    mDatabase->setError(Database::kBadParameter, QStringLiteral("No table ") + table);
    return false;
  }
  InsertPlan& plan = tInsertPlan;
  const std::shared_ptr<QRXTable> t = plan.tableAlive.lock();
  if (!t) return false;
  if (!plan.sameColumns(record)) plan.takeColumns(*t, record);
  std::vector<Assignment> assignments;
  if (!collectAssignments(*this, plan.fields, record, WriteKind::Insert, &assignments)) return false;
  for (size_t i = 0; i < assignments.size(); ++i) {
    const FieldValue& value = assignments[i].value;
    if (i > 0) row->text.append('\t');
    if (value.value.isNull())
      PostgreSQLDatabase::appendCopyNull(row->text);
    else if (value.binary)
      PostgreSQLDatabase::appendCopyBytes(row->text, value.value.toByteArray());
    else
      PostgreSQLDatabase::appendCopyText(row->text, value.value.toString());
    row->fields.push_back(assignments[i].field);
    row->ends.push_back(row->text.size());
  }
  return true;
}

bool QRXDatabase::BoundRowForInsert(const QString& table, DatabaseRecord& record, BoundRow* row) {
  row->types.clear();
  row->values.clear();
  if (!mDatabase || Engine() != dbSQLite) {
    if (mDatabase) mDatabase->setError(Database::kUnsupported, QStringLiteral("Not an SQLite database."));
    return false;
  }
  const std::shared_ptr<QRXTable> t = prepareInsert(table, record);
  if (!t) {
    mDatabase->setError(Database::kBadParameter, QStringLiteral("No table ") + table);
    return false;
  }
  InsertPlan& plan = tInsertPlan;
  if (!plan.sameColumns(record)) plan.takeColumns(*t, record);
  // One row after another of a long import: the room of the last row's
  // values is used again.
  std::vector<Assignment>& assignments = plan.boundAssignments;
  assignments.clear();
  if (!collectAssignments(*this, plan.fields, record, WriteKind::Insert, &assignments, Delivery::SQLiteBinder))
    return false;
  if (plan.sqliteInsert.isEmpty()) {
    // The columns as InsertRecord names them: the engine's names where
    // they differ from the record's.
    DatabaseRecord named;
    const std::vector<DatabaseRecord::Entry>& entries = plan.written.columns();
    for (size_t i = 0; i < entries.size(); ++i)
      named.setColumn(plan.catalogueNames.empty() ? entries[i].name : plan.catalogueNames[i], entries[i].type,
                      QVariant());
    plan.sqliteInsert = mDatabase->insertText(plan.tableName, named);
  }
  row->sql = plan.sqliteInsert;
  const std::vector<DatabaseRecord::Entry>& entries = record.columns();
  for (size_t i = 0; i < entries.size(); ++i) {
    row->types.push_back(assignments[i].value.boundType.value_or(entries[i].type));
    row->values.push_back(std::move(assignments[i].value.value));
  }
  return true;
}

qint64 QRXDatabase::CreateNewRecord(const QString& table, const std::vector<createRecordFieldsStructure>& pairs) {
  if (table.isEmpty()) return -1;
  DatabaseRecord record;
  for (const createRecordFieldsStructure& pair : pairs) record.Int64Column(pair.aFieldName.trimmed(), pair.aFieldValue);
  const qint64 id = InsertRecord(table, record);
  QRXTraceCurrentUser(table, id, QStringLiteral("Create record from method"), false);
  return id;
}

qint64 QRXDatabase::MaximumForTableField(qint64 /*unused*/, const QString& reference) {
  if (reference.isEmpty()) return -1;
  const QString table = ExtractTable(reference);
  const QString column = ExtractField(reference);
  // Both names must be the schema model's, since they are written into SQL.
  std::shared_ptr<QRXField> field = GetField(table, column);
  if (!field) return -1;
  RecordSetPtr rows = SQLSelect(QStringLiteral("select MAX(") + field->SQLName() + QStringLiteral(") from ") +
                                GetTable(table)->SQLName());
  if (!rows || rows->RecordCount() != 1) return -1;
  return rows->IdxField(1).IntegerValue();
}

// ------------------------------------------------------------------ update

void QRXDatabase::UpdateRecord(const QString& table, const DatabaseRecord& record, qint64 rowID) {
  if (table.isEmpty()) throw platform::NilObjectError(QStringLiteral("UpdateRecord: no table"));
  if (record.FieldCount() == 0) return;
  if (rowID < 1) throw platform::OutOfBoundsError(QStringLiteral("UpdateRecord: row id ") + QString::number(rowID));
  if (!mDatabase) return;

  if (!namesRecord(*this, table, rowID, "UpdateRecord")) return;
  std::vector<Assignment> assignments;
  if (!collectAssignments(*this, table, record, WriteKind::Update, &assignments)) {
    mGroupUpdateFailed = mGroupUpdateFailed || mGroupUpdateActive;
    return;
  }
  std::shared_ptr<QRXTable> t = GetTable(table);
  const QString tableName = t->SQLName();
  const QString where = QStringLiteral(" WHERE ") + t->Names().condition(rowID, tableName);

  if (mGroupUpdateActive) {
    QString sql = QStringLiteral("UPDATE ") + tableName + QStringLiteral(" SET ");
    if (!appendGroupedLiterals(*this, assignments, true, sql)) {
      mGroupUpdateFailed = true;
      return;
    }
    queueUpdate(sql + where);
    TableChanges::announce(*this, *t);
    return;
  }
  QStringList sets;
  QVariantList values;
  for (const Assignment& a : assignments) {
    sets << a.field->SQLName() + u'=' + placeholder(a.value);
    values << a.value.value;
  }
  if (ReadOnlyTables::writeOneRecord(
          *this, QStringLiteral("UPDATE ") + tableName + QStringLiteral(" SET ") + sets.join(u',') + where, values))
    TableChanges::announce(*this, *t);
  ShowLastError();
}

void QRXDatabase::UpdateRecord(const QString& table, const QString& setClause, const QString& fromClause,
                               const QString& whereClause) {
  if (table.isEmpty() || setClause.isEmpty())
    throw platform::NilObjectError(QStringLiteral("UpdateRecord: no table or no set clause"));
  // The clauses are trusted; the table is a name and comes from the model.
  const std::shared_ptr<QRXTable> t = GetTable(table);
  if (!t) {
    if (mDatabase) mDatabase->setError(Database::kBadParameter, QStringLiteral("UpdateRecord: unknown table ") + table);
    mGroupUpdateFailed = mGroupUpdateFailed || mGroupUpdateActive;
    return;
  }
  QString sql = QStringLiteral("UPDATE ") + t->SQLName() + QStringLiteral(" SET ") + setClause;
  if (!fromClause.isEmpty()) sql += QStringLiteral(" FROM ") + fromClause;
  if (!whereClause.isEmpty()) sql += QStringLiteral(" WHERE ") + whereClause;
  if (mGroupUpdateActive) {
    queueUpdate(sql);
    TableChanges::announce(*this, *t);
    return;
  }
  if (!mDatabase) return;
  if (mDatabase->SQLExecute(sql)) TableChanges::announce(*this, *t);
  ShowLastError();
}

void QRXDatabase::queueUpdate(const QString& sql) {
  mGroupUpdateBuffer += sql;
  mGroupUpdateBuffer += QStringLiteral(";\r");
  ++mGroupUpdateCountLines;
  if (mGroupUpdateCountLines >= kGroupBatchSize) sendUpdateBuffer();
}

bool QRXDatabase::UpdateRecordStartGrouping() {
  if (IsLocale) return true;
  bool sent = true;
  if (mGroupUpdateActive) sent = UpdateRecordGroupFlushBuffer();
  mGroupUpdateActive = true;
  mGroupUpdateBuffer.clear();
  mGroupUpdateCountLines = 0;
  mGroupUpdateFailed = false;
  return sent;
}

bool QRXDatabase::UpdateRecordStopGrouping() {
  if (IsLocale || !mGroupUpdateActive) return true;
  mGroupUpdateActive = false;
  return UpdateRecordGroupFlushBuffer();
}

bool QRXDatabase::UpdateRecordGroupFlushBuffer() {
  sendUpdateBuffer();
  return !std::exchange(mGroupUpdateFailed, false);
}

bool QRXDatabase::sendUpdateBuffer() {
  if (IsLocale || mGroupUpdateBuffer.isEmpty()) return true;
  const bool sent = sendGroupedBatch(mGroupUpdateBuffer);
  mGroupUpdateBuffer.clear();
  mGroupUpdateCountLines = 0;
  mGroupUpdateFailed = mGroupUpdateFailed || !sent;
  return sent;
}

// A grouped batch runs whole or not at all. Outside a transaction the
// server runs a text of several statements as one implicit transaction.
// Inside the caller's transaction a failing statement would abort that
// whole transaction, so the batch runs under a savepoint that is rolled
// back on failure: the caller's earlier work survives and it learns which
// statements failed from mLastFailedBatch.
bool QRXDatabase::sendGroupedBatch(const QString& batch) {
  mLastFailedBatch.clear();
  if (!mDatabase) return false;
  const bool savepoint = isPostgreSql() && mDatabase->InTransaction();
  bool sent;
  if (savepoint) {
    sent = mDatabase->SQLExecute(QStringLiteral("SAVEPOINT qrx_grouped_batch")) && mDatabase->SQLExecute(batch);
    const qint64 code = mDatabase->ErrorCode();
    const QString message = mDatabase->ErrorMessage();
    mDatabase->SQLExecute(sent ? QStringLiteral("RELEASE SAVEPOINT qrx_grouped_batch")
                               : QStringLiteral("ROLLBACK TO SAVEPOINT qrx_grouped_batch"));
    if (!sent) mDatabase->setError(code, message);
  } else if (isMySql() && !mDatabase->InTransaction()) {
    sent = mDatabase->BeginTransaction() && mDatabase->SQLExecute(batch);
    if (sent) {
      sent = mDatabase->Commit();
    } else {
      const qint64 code = mDatabase->ErrorCode();
      const QString message = mDatabase->ErrorMessage();
      mDatabase->Rollback();
      mDatabase->setError(code, message);
    }
  } else {
    sent = mDatabase->SQLExecute(batch);
  }
  if (!sent) {
    mLastFailedBatch = batch.split(QStringLiteral(";\r"), Qt::SkipEmptyParts);
  }
  ShowLastError();
  return sent;
}

// ------------------------------------------------------------------ delete

void QRXDatabase::DeleteRecord(const QString& table, qint64 rowID) {
  if (table.isEmpty() || !(rowID > 0 || rowID == -1)) return;
  if (mDatabaseIsReadOnly) {
    // Refused as the engine refuses a write to a database it reads only:
    // the caller sees the failure, the user the read-only words.
    RefuseReadOnlyWrite(QStringLiteral("DeleteRecord"));
    ShowLastError();
    return;
  }
  if (namesRecord(*this, table, rowID, "DeleteRecord")) {
    const std::shared_ptr<QRXTable> t = GetTable(table);
    const QString sql = QStringLiteral("DELETE FROM ") + t->SQLName();
    const bool deleted = rowID == -1
                             ? SQLExecute(sql)
                             : ReadOnlyTables::writeOneRecord(
                                   *this, sql + QStringLiteral(" WHERE ") + t->Names().condition(rowID, t->SQLName()));
    if (deleted) TableChanges::announce(*this, *t);
    // A row id can come back (SQLite reuses the largest one); a lock row
    // left for the deleted record must not make the new one look locked.
    if (ErrorCode() == 0 && HasQRXLocks()) {
      QString locks = QStringLiteral("delete from __qrxlocks where lock_table=") + Database::QuoteString(t->TableName);
      if (rowID != -1) locks += QStringLiteral(" and lock_rowid=") + QString::number(rowID);
      SQLExecute(locks);
    }
    // The engine's refusal is told as a list's refused delete is (records
    // referring to the row named, a read-only database in its words).
    if (ErrorCode() != 0) ShowDeleteError(table, rowID == -1 ? std::vector<qint64>{} : std::vector<qint64>{rowID});
  }
  // A refused delete is not logged as done, and its error stays for the
  // caller to read (the log's own write would clear it).
  if (ErrorCode() == 0) QRXTraceCurrentUser(table, rowID, QStringLiteral("Delete record from method"), false);
}
