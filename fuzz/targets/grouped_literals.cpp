// Fuzz target: the literals of grouped writes. While insert or update
// grouping is on, PostgreSQL statements are queued with their values
// written as SQL literals and sent a thousand at a time as one text; a
// value that breaks its literal breaks, or changes, every queued row.
//
// The input is a column letter and a value: i integer, n decimal, r real,
// m money, b Boolean, d date, s timestamp, h time, t text, x binary (the
// rest of the input as bytes); any other first byte picks a column by its
// value. The value is inserted and updated with grouping on.
//
// Invariants, for every batch sent:
//  - it holds no NUL, its quotes are balanced, it has no comment and one
//    statement, the one the record made;
//  - in a column of any kind but text, binary and Boolean (always true or
//    false, blanks read as false), the literal is NULL
//    exactly for what the one reader reads as no value: blanks alone (a
//    tab, a vertical tab, a no-break space …); in a text or binary column
//    NULL only for the empty text (an empty binary value may be written as
//    the empty bytes);
//  - the column's literal stands for the value: a text or binary literal
//    unquotes to the value itself; a number is ASCII digits, read as the
//    value reads (ASCII digits only: "١٢" is no number in SQL text); an
//    amount is one of the value's readings (support/AmountClaims.h); a
//    date, time or zone is ASCII digits in range; a Boolean is true or false;
//  - a plain value of the column's kind ("42", "-1.5", "2024-02-29") is
//    queued, not refused.
#include "support/AmountClaims.h"
#include "support/FuzzSupport.h"
#include "support/RecordingDatabase.h"
#include "support/SqlText.h"

#include "db/engine/DatabaseRecord.h"
#include "platform/DateTime.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct Kind {
  char letter;
  const char* column;
  int type;
};

constexpr Kind kKinds[] = {
    {'i', "c_int", FieldTypes::kInteger},     {'n', "c_dec", FieldTypes::kDecimal},
    {'r', "c_real", FieldTypes::kDouble},     {'m', "c_money", FieldTypes::kCurrency},
    {'b', "c_bool", FieldTypes::kBoolean},    {'d', "c_date", FieldTypes::kDate},
    {'s', "c_stamp", FieldTypes::kTimestamp}, {'h', "c_time", FieldTypes::kTime},
    {'t', "c_text", FieldTypes::kText},       {'x', "c_bin", FieldTypes::kBinary},
};

fuzz::RecordingDatabase& everyKind() {
  static fuzz::RecordingDatabase db = [] {
    std::vector<fuzz::Column> columns;
    for (const Kind& k : kKinds) columns.push_back({QString::fromLatin1(k.column), k.type});
    return fuzz::recordingDatabase(QRXDatabaseModule::dbPostgreSQL, columns);
  }();
  return db;
}

const Kind& kindOf(uint8_t first) {
  for (const Kind& k : kKinds)
    if (k.letter == char(first)) return k;
  return kKinds[first % std::size(kKinds)];
}

// The whole text matches the pattern, whose classes are ASCII only: what
// SQL reads as a number or a date.
bool matches(const char* pattern, const QString& text) {
  static QHash<const char*, QRegularExpression> compiled;
  auto it = compiled.find(pattern);
  if (it == compiled.end())
    it = compiled.insert(pattern,
                         QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))));
  return it->match(text).hasMatch();
}

// A plain value of the kind, which a grouped write must accept.
bool isPlain(const Kind& kind, const QString& value) {
  // A NUL would end the batch text there: such a value is refused before it
  // is queued, whatever its column (bytes keep theirs in a binary literal).
  if (kind.type != FieldTypes::kBinary && value.contains(QChar(0))) return false;
  switch (kind.type) {
    case FieldTypes::kInteger: return matches("-?[0-9]{1,9}", value);
    case FieldTypes::kDecimal:
    case FieldTypes::kDouble: return matches("-?[0-9]{1,15}(\\.[0-9]{1,15})?", value);
    case FieldTypes::kCurrency: return fuzz::claimOf(value).plain;
    case FieldTypes::kDate:
      return platform::DateTime::fromSql(value).has_value() && matches("[0-9]{4}-[0-9]{2}-[0-9]{2}", value);
    case FieldTypes::kTimestamp:
      return platform::DateTime::fromSql(value).has_value() &&
             matches("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}", value);
    case FieldTypes::kTime: return matches("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]", value);
    default: return true;
  }
}

QString expectation(const Kind& kind, const QString& value, const QString& literal) {
  return QStringLiteral("%1 literal %2 for %3")
      .arg(QLatin1String(kind.column), fuzz::shown(literal), fuzz::shown(value));
}

void checkLiteral(const Kind& kind, const QString& value, const QByteArray& bytes, const QString& literal) {
  const QString what = expectation(kind, value, literal);
  // NULL is what the one reader reads as no value, and nothing else.
  const bool textual = kind.type == FieldTypes::kText || kind.type == FieldTypes::kBinary;
  const bool noValue = fuzz::isNoValue(value, textual);
  const bool isNull = literal == QLatin1String("NULL");
  if (textual || kind.type == FieldTypes::kBoolean)
    FUZZ_CHECK(!isNull || noValue, what);
  else
    FUZZ_CHECK(isNull == noValue, what);
  if (isNull) return;
  switch (kind.type) {
    case FieldTypes::kInteger: {
      FUZZ_CHECK(matches("-?[0-9]+", literal), what);
      bool ok = false;
      const qint64 read = value.trimmed().toLongLong(&ok);
      FUZZ_CHECK(ok && matches("[+-]?[0-9]+", value.trimmed()) && QString::number(read) == literal, what);
      return;
    }
    case FieldTypes::kDecimal:
    case FieldTypes::kDouble:
      FUZZ_CHECK(matches("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]{1,4})?", literal), what);
      FUZZ_CHECK(literal == value.trimmed(), what);
      return;
    case FieldTypes::kCurrency: {
      FUZZ_CHECK(literal.startsWith(QLatin1String("CAST(")) && literal.endsWith(QLatin1String(" AS MONEY)")), what);
      const std::optional<qint64> amount = fuzz::plainDecimal(literal.mid(5, literal.size() - 15));
      FUZZ_CHECK(amount && fuzz::claimOf(value).allows(*amount), what);
      return;
    }
    case FieldTypes::kBoolean:
      FUZZ_CHECK(literal == QLatin1String("true") || literal == QLatin1String("false"), what);
      return;
    case FieldTypes::kDate:
    case FieldTypes::kTimestamp: {
      // A date (and time, with the fraction of a second the value gave),
      // then perhaps the zone the value gave.
      const std::optional<QString> text = fuzz::unquoted(literal);
      const char* shape =
          kind.type == FieldTypes::kDate
              ? "[0-9]{4,6}-[0-9]{2}-[0-9]{2}( (Z|[+-][0-9]{2}(:?[0-9]{2})?))?"
              : "[0-9]{4,6}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?( (Z|[+-][0-9]{2}(:?[0-9]{2})?))?";
      FUZZ_CHECK(text && matches(shape, *text), what);
      return;
    }
    case FieldTypes::kTime: {
      const std::optional<QString> text = fuzz::unquoted(literal);
      // PostgreSQL takes 24:00 and a 60th second, nothing beyond.
      FUZZ_CHECK(text && matches("(([01][0-9]|2[0-3]):[0-5][0-9](:([0-5][0-9]|60)(\\.[0-9]+)?)?|24:00(:00)?)", *text),
                 what);
      return;
    }
    case FieldTypes::kBinary:
      FUZZ_CHECK(literal == QStringLiteral("'\\x") + QString::fromLatin1(bytes.toHex()) + u'\'', what);
      return;
    default: FUZZ_CHECK(fuzz::unquoted(literal) == value, what); return;
  }
}

// The batch sent for one statement: its shape, then its literal between the
// statement's known head and tail.
void checkBatch(const Kind& kind, const QString& value, const QByteArray& bytes, const QString& head,
                const QString& tail, bool mustQueue) {
  const QStringList& sent = everyKind().connection->executed;
  if (sent.isEmpty()) {
    FUZZ_CHECK(!mustQueue,
               QStringLiteral("%1 refused the plain value %2").arg(QLatin1String(kind.column), fuzz::shown(value)));
    return;
  }
  FUZZ_CHECK(sent.size() == 1, QStringLiteral("%1 texts sent for one statement").arg(sent.size()));
  const QString& batch = sent.front();
  const fuzz::SqlShape shape = fuzz::shapeOf(batch);
  FUZZ_CHECK(!shape.nul && shape.balanced && !shape.comments && shape.semicolons == 1,
             QStringLiteral("batch %1").arg(fuzz::shown(batch)));
  FUZZ_CHECK(batch.startsWith(head) && batch.endsWith(tail), QStringLiteral("batch %1").arg(fuzz::shown(batch)));
  checkLiteral(kind, value, bytes, batch.mid(head.size(), batch.size() - head.size() - tail.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Kind& kind = kindOf(data[0]);
  const QByteArray bytes = fuzz::bytes(data + 1, size - 1);
  const QString value = QString::fromUtf8(bytes);
  const QString column = QString::fromLatin1(kind.column);
  DatabaseRecord record;
  if (kind.type == FieldTypes::kBinary)
    record.BlobColumn(column, bytes);
  else
    record.Column(column, value);

  QRXDatabase& db = *everyKind().database;
  fuzz::RecordingConnection& connection = *everyKind().connection;
  const bool plain = isPlain(kind, value);

  connection.forget();
  db.InsertRecordStartGrouping();
  db.InsertRecord(QStringLiteral("fuzzed"), record);
  db.InsertRecordStopGrouping();
  checkBatch(kind, value, bytes, QStringLiteral("INSERT INTO fuzzed (%1) VALUES (").arg(column), QStringLiteral(");\r"),
             plain);

  connection.forget();
  db.UpdateRecordStartGrouping();
  db.UpdateRecord(QStringLiteral("fuzzed"), record, 1);
  db.UpdateRecordStopGrouping();
  checkBatch(kind, value, bytes, QStringLiteral("UPDATE fuzzed SET %1=").arg(column),
             QStringLiteral(" WHERE fuzzed.id=1;\r"), plain && !value.isEmpty());
  return 0;
}
