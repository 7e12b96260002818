// The copy's columns (see DatabaseCopy.h): the server type of each source
// column, its default parsed into the server's terms, the CREATE TABLE
// statement, and the values a server type would change.
#include "prefs/DatabaseCopy.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/Database.h"
#include "db/engine/FieldTypes.h"
#include "db/structure/SchemaSupport.h"
#include "records/UserLog.h"
#include "util/TypedValues.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace DatabaseCopy {

namespace {

// The precision and scale of "NUMERIC(p,s)" (scale -1 for "NUMERIC(p)"),
// within what the server's numeric takes; none otherwise.
std::optional<std::pair<int, int>> decimalSize(const QString& declared) {
  const std::optional<std::pair<qint64, qint64>> size = FieldTypes::declaredPrecision(declared);
  if (!size || size->first < 1 || size->first > 1000 || size->second > size->first) return std::nullopt;
  return std::make_pair(int(size->first), int(size->second));
}

// The decimals an amount keeps on the server: its declared scale, else the
// four the framework keeps; as many whole digits as the framework's 64-bit
// count of ten-thousandths has.
int amountScale(const QRXField& field) { return field.Scale >= 0 ? int(field.Scale) : 4; }
QString amountType(const QRXField& field) {
  return QStringLiteral("numeric(%1,%2) ").arg(15 + amountScale(field)).arg(amountScale(field));
}

// The declared type of each column of an SQLite table, by folded name.
QHash<QString, QString> declaredTypes(const QRXTable& table) {
  QHash<QString, QString> types;
  if (!table.mParent || !table.mParent->isSQLite()) return types;
  const RecordSetPtr rows = qrxschema::selectBound(
      *table.mParent, QStringLiteral("select name, type from pragma_table_xinfo(?) where hidden <> 1"),
      {table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName});
  for (; rows && !rows->IsEOF(); rows->MoveNext())
    types.insert(rows->IdxField(1).StringValue().toCaseFolded(), rows->IdxField(2).StringValue());
  return types;
}

// ---------------------------------------------------------------- defaults

// What a source default says, once parsed.
struct Literal {
  enum Kind { Absent, Number, Text, Boolean, Blob, Now, Today, TimeOfDay, Other } kind = Other;
  QString text;        // the number, the unquoted text, TRUE/FALSE, the hex digits
  bool local = false;  // a current moment in local time ('localtime')
};

// Whether the opening parenthesis closes at the very end (quotes skipped).
bool enclosed(const QString& e) {
  int depth = 0;
  QChar quote;
  for (qsizetype i = 0; i < e.size(); ++i) {
    const QChar c = e.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (--depth == 0) return i == e.size() - 1;
    }
  }
  return false;
}

bool isNumber(const QString& text) { return TypedValues::readPlainNumber(text).has_value(); }
bool isWhole(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
  return pattern.match(text).hasMatch();
}

Literal parseDefault(const QString& source) {
  if (source.isNull()) return {Literal::Absent};
  QString e = source.trimmed();
  while (e.startsWith(u'(') && enclosed(e)) e = e.mid(1, e.size() - 2).trimmed();
  const QString upper = e.toUpper();
  if (upper == QLatin1String("NULL")) return {Literal::Absent};
  if (isNumber(e)) return {Literal::Number, e.startsWith(u'+') ? e.mid(1) : e};
  if (e.size() >= 2 && e.startsWith(u'\'') && e.endsWith(u'\'')) {
    const QString inner = e.mid(1, e.size() - 2);
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
      if (inner.at(i) == u'\'') {
        if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'') return {Literal::Other};
        ++i;
      }
      text += inner.at(i);
    }
    return {Literal::Text, text};
  }
  static const QRegularExpression blob(QStringLiteral("^[xX]'((?:[0-9a-fA-F]{2})*)'$"));
  if (const QRegularExpressionMatch m = blob.match(e); m.hasMatch()) return {Literal::Blob, m.captured(1)};
  if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) return {Literal::Boolean, upper};
  if (upper == QLatin1String("CURRENT_TIMESTAMP")) return {Literal::Now};
  if (upper == QLatin1String("CURRENT_DATE")) return {Literal::Today};
  if (upper == QLatin1String("CURRENT_TIME")) return {Literal::TimeOfDay};
  static const QRegularExpression now(
      QStringLiteral("^(datetime|date|time)\\s*\\(\\s*'now'\\s*(?:,\\s*'(localtime|utc)'\\s*)?\\)$"),
      QRegularExpression::CaseInsensitiveOption);
  if (const QRegularExpressionMatch m = now.match(e); m.hasMatch()) {
    const QString function = m.captured(1).toLower();
    const Literal::Kind kind = function == QLatin1String("datetime") ? Literal::Now
                               : function == QLatin1String("date")   ? Literal::Today
                                                                     : Literal::TimeOfDay;
    return {kind, QString(), m.captured(2).compare(QLatin1String("localtime"), Qt::CaseInsensitive) == 0};
  }
  return {Literal::Other};
}

// A text as the server reads it whatever its standard_conforming_strings.
QString serverText(const QString& text) {
  if (!text.contains(u'\\')) return Database::QuoteString(text);
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  return u'E' + Database::QuoteString(escaped);
}

// The moment SQLite's forms give: UTC, unless 'localtime' asked the local one.
QString moment(const Literal& literal) {
  return literal.local ? QStringLiteral("LOCALTIMESTAMP") : QStringLiteral("(CURRENT_TIMESTAMP AT TIME ZONE 'UTC')");
}

// The number a text stands for where SQLite's numeric affinity reads it.
std::optional<QString> numberOf(const Literal& literal) {
  if (literal.kind == Literal::Number) return literal.text;
  if (literal.kind == Literal::Boolean)
    return literal.text == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
  if (literal.kind == Literal::Text && isNumber(literal.text.trimmed()))
    return literal.text.trimmed().startsWith(u'+') ? literal.text.trimmed().mid(1) : literal.text.trimmed();
  return std::nullopt;
}

// A whole number within a width of bits, written plainly.
std::optional<QString> wholeNumber(const std::optional<QString>& number, int bits) {
  if (!number || !isWhole(*number)) return std::nullopt;
  bool ok = false;
  const qint64 value = number->toLongLong(&ok);
  if (!ok) return std::nullopt;
  const qint64 limit = bits == 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << (bits - 1)) - 1;
  if (bits < 64 && (value > limit || value < -limit - 1)) return std::nullopt;
  return QString::number(value);
}

// A number that numeric(precision, scale) keeps as it is.
bool fitsDecimal(const QString& number, int precision, int scale) {
  const std::optional<TypedValues::PlainNumber> n = TypedValues::readPlainNumber(number);
  if (!n || n->hasExponent) return false;
  QStringView whole = n->whole;
  QStringView fraction = n->fraction;
  while (whole.startsWith(u'0')) whole = whole.mid(1);
  while (fraction.endsWith(u'0')) fraction.chop(1);
  return fraction.size() <= std::max(scale, 0) && whole.size() <= precision - std::max(scale, 0);
}

bool validDate(const QString& text) { return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid(); }
bool validTime(const QString& text) {
  return QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss")).isValid() ||
         (text.size() == 5 && QTime::fromString(text, QStringLiteral("HH:mm")).isValid());
}

bool isNullDefault(const QString& source) { return parseDefault(source).kind == Literal::Absent; }

}  // namespace

QString Fill(const QString& text, const QStringList& values) {
  static const QRegularExpression mark(QStringLiteral("\\[(\\d+)\\]"));
  QString out;
  qsizetype from = 0;
  for (QRegularExpressionMatchIterator it = mark.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const int index = m.captured(1).toInt();
    if (index < 1 || index > values.size()) continue;
    out += text.mid(from, m.capturedStart() - from) + values.at(index - 1);
    from = m.capturedEnd();
  }
  return out + text.mid(from);
}

std::optional<QString> DefaultExpression(const QString& sourceDefault, const QString& serverType) {
  const Literal literal = parseDefault(sourceDefault);
  if (literal.kind == Literal::Absent) return QString();
  const QString type = serverType.trimmed();
  const QString base = type.section(u'(', 0, 0).trimmed();
  const std::optional<std::pair<int, int>> size = decimalSize(type);
  const int length = size ? size->first : 0;

  if (base == QLatin1String("smallint") || base == QLatin1String("smallserial"))
    return wholeNumber(numberOf(literal), 16);
  if (base == QLatin1String("integer") || base == QLatin1String("serial")) return wholeNumber(numberOf(literal), 32);
  if (base == QLatin1String("bigint") || base == QLatin1String("bigserial")) return wholeNumber(numberOf(literal), 64);
  if (base == QLatin1String("numeric") || base == QLatin1String("double precision") || base == QLatin1String("money")) {
    const std::optional<QString> number = numberOf(literal);
    if (!number) return std::nullopt;
    if (base == QLatin1String("numeric") && size && !fitsDecimal(*number, size->first, size->second))
      return std::nullopt;
    return *number;
  }
  if (base == QLatin1String("boolean")) {
    if (literal.kind == Literal::Boolean) return literal.text;
    if (literal.kind == Literal::Number && (literal.text == QLatin1String("0") || literal.text == QLatin1String("1")))
      return literal.text == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return std::nullopt;
  }
  if (base == QLatin1String("varchar") || base == QLatin1String("char") || base == QLatin1String("text")) {
    QString text;
    QString format;
    switch (literal.kind) {
      case Literal::Text: text = literal.text; break;
      case Literal::Boolean:
        text = literal.text == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
        break;
      case Literal::Number: {
        // SQLite stores a whole number's digits; another number's text is its own.
        const std::optional<QString> whole = wholeNumber(literal.text, 64);
        if (!whole) return std::nullopt;
        text = *whole;
        break;
      }
      case Literal::Now:
        format = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
        text = QString(19, u'0');
        break;
      case Literal::Today:
        format = QStringLiteral("YYYY-MM-DD");
        text = QString(10, u'0');
        break;
      case Literal::TimeOfDay:
        format = QStringLiteral("HH24:MI:SS");
        text = QString(8, u'0');
        break;
      default: return std::nullopt;
    }
    if (text.contains(QChar(0)) || (length > 0 && text.size() > length)) return std::nullopt;
    if (!format.isEmpty()) return QStringLiteral("to_char(%1, '%2')").arg(moment(literal), format);
    return serverText(text);
  }
  if (base == QLatin1String("date")) {
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (literal.kind == Literal::Today) return QStringLiteral("CAST(%1 AS date)").arg(moment(literal));
    if (literal.kind == Literal::Text && day.match(literal.text).hasMatch() && validDate(literal.text))
      return serverText(literal.text);
    return std::nullopt;
  }
  if (base == QLatin1String("timestamp")) {
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(?: \\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,6})?)?)?$"));
    if (literal.kind == Literal::Now) return QStringLiteral("date_trunc('second', %1)").arg(moment(literal));
    if (literal.kind == Literal::Today) return QStringLiteral("date_trunc('day', %1)").arg(moment(literal));
    if (literal.kind == Literal::Text && stamp.match(literal.text).hasMatch() && validDate(literal.text) &&
        (literal.text.size() == 10 || validTime(literal.text.mid(11))))
      return serverText(literal.text);
    return std::nullopt;
  }
  if (base == QLatin1String("time")) {
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,6})?)?$"));
    if (literal.kind == Literal::TimeOfDay)
      return QStringLiteral("CAST(date_trunc('second', %1) AS time)").arg(moment(literal));
    if (literal.kind == Literal::Text && clock.match(literal.text).hasMatch() && validTime(literal.text))
      return serverText(literal.text);
    return std::nullopt;
  }
  if (base == QLatin1String("bytea") && literal.kind == Literal::Blob)
    return QStringLiteral("decode('%1', 'hex')").arg(literal.text);
  return std::nullopt;
}

QString ColumnTypeText(const QRXField& field, bool serialKey, const QString& declared) {
  const QString word = FieldTypes::bareTypeName(declared);
  if (field.IsaInteger()) {
    // SQLite's INTEGER is the server's integer, as the program's own
    // server schemas write it; a width the declaration names is kept.
    const bool small = field.FieldType == 1 || field.FieldType == 2 || word.contains(QLatin1String("SMALL")) ||
                       word.contains(QLatin1String("TINY")) || word == QLatin1String("INT2");
    const bool big = !small && (word.contains(QLatin1String("BIG")) || word == QLatin1String("INT8"));
    if (serialKey)
      return small ? QStringLiteral("smallserial ") : big ? QStringLiteral("bigserial ") : QStringLiteral("serial ");
    return small ? QStringLiteral("smallint ") : big ? QStringLiteral("bigint ") : QStringLiteral("integer ");
  }
  if (field.IsaBoolean()) return QStringLiteral("boolean ");
  if (field.FieldType == 15) return QStringLiteral("text ");  // a long text, never bytes
  if (field.IsaBlob()) return QStringLiteral("bytea ");
  if (field.FieldType == 8) return QStringLiteral("date ");
  if (field.IsaDate()) return QStringLiteral("timestamp ");
  if (field.IsaCurrency()) return amountType(field);
  if (field.FieldType == 13) {
    const std::optional<std::pair<int, int>> size = decimalSize(declared);
    if (!size) return QStringLiteral("numeric ");
    return size->second < 0 ? QStringLiteral("numeric(%1) ").arg(size->first)
                            : QStringLiteral("numeric(%1,%2) ").arg(size->first).arg(size->second);
  }
  // SQLite keeps every float in eight bytes.
  if (field.IsaFloat()) return QStringLiteral("double precision ");
  if (field.IsaString()) {
    QString text = field.FieldType == 4 ? QStringLiteral("char") : QStringLiteral("varchar");
    if (field.Length > 0) text += u'(' + QString::number(field.Length) + u')';
    return text + u' ';
  }
  if (field.IsaTime()) return QStringLiteral("time ");
  return QString();
}

std::shared_ptr<QRXField> SerialKey(const QRXTable& table) {
  std::shared_ptr<QRXField> key;
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    if (!field->IsPrimary) continue;
    if (key) return nullptr;
    key = field;
  }
  return key && key->IsaInteger() ? key : nullptr;
}

namespace {

// ---------------------------------------------------------------- values

// How a column's values are checked, by the kind its declaration gives
// (tested in ColumnTypeText's order).
enum class Kind {
  Untyped,
  Integer,
  Boolean,
  Text,
  Bytes,
  Date,
  Timestamp,
  Currency,
  Decimal,
  Float,
  FixedText,
  Time,
  Other
};

Kind kindOf(const QRXField& field) {
  if (field.Untyped) return Kind::Untyped;
  if (field.IsaInteger()) return Kind::Integer;
  if (field.IsaBoolean()) return Kind::Boolean;
  if (field.FieldType == FieldTypes::kLongText) return Kind::Text;
  if (field.IsaBlob()) return Kind::Bytes;
  if (field.FieldType == FieldTypes::kDate) return Kind::Date;
  if (field.IsaDate()) return Kind::Timestamp;
  if (field.IsaCurrency()) return Kind::Currency;
  if (field.FieldType == FieldTypes::kDecimal) return Kind::Decimal;
  if (field.IsaFloat()) return Kind::Float;
  if (field.FieldType == FieldTypes::kFixedChar) return Kind::FixedText;
  if (field.IsaString()) return Kind::Text;
  if (field.IsaTime()) return Kind::Time;
  return Kind::Other;
}

// The aggregates of one column in the table's one scan, written over the
// column's SQL name ("%1" in a condition).
class Probes {
public:
  explicit Probes(QString column) : mColumn(std::move(column)) {}

  // The smallest of the values the condition holds for, as a message names
  // it: bytes in their literal form, a long text cut.
  int sample(const QString& condition) {
    return add(QStringLiteral("min(CASE WHEN %1 IS NOT NULL AND (%2) THEN CASE typeof(%1) WHEN 'blob' THEN "
                              "'X''' || hex(substr(%1, 1, 24)) || '''' ELSE substr(CAST(%1 AS TEXT), 1, 80) END END)")
                   .arg(mColumn, QString(condition).replace(QLatin1String("%1"), mColumn)));
  }
  int aggregate(const QString& expression) { return add(QString(expression).replace(QLatin1String("%1"), mColumn)); }
  const QStringList& expressions() const { return mExpressions; }

private:
  int add(const QString& expression) {
    mExpressions << expression;
    return int(mExpressions.size()) - 1;
  }
  QString mColumn;
  QStringList mExpressions;
};

// A date-time text naming its offset: "…+02:00", "… +0200", "…-05", "…Z".
const QString& zoned() {
  static const QString condition = QStringLiteral(
      "(%1 GLOB '*:*[+-][0-9][0-9]' OR %1 GLOB '*:*[+-][0-9][0-9]:[0-9][0-9]' OR "
      "%1 GLOB '*:*[+-][0-9][0-9][0-9][0-9]' OR %1 GLOB '*:*[0-9]Z')");
  return condition;
}
// A text that does not begin with a date in SQL's form.
const QString& noSqlDay() {
  static const QString condition = QStringLiteral(
      "typeof(%1) <> 'text' OR NOT %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'");
  return condition;
}

// One column's checks: the probes it adds to the table's scan, and what
// their answers make of its server type.
struct ColumnCheck {
  const QRXField* field = nullptr;
  Kind kind = Kind::Other;
  QString declaredType;  // ColumnTypeText of the declaration
  std::vector<int> at;   // the probes' places in the scan's row

  void addProbes(Probes& probes) {
    const auto sample = [&](const QString& condition) { at.push_back(probes.sample(condition)); };
    switch (kind) {
      case Kind::Untyped:
        at.push_back(probes.aggregate(QStringLiteral("sum(typeof(%1) = 'blob')")));
        sample(QStringLiteral("typeof(%1) = 'text'"));
        sample(QStringLiteral("typeof(%1) IN ('integer', 'real')"));
        break;
      case Kind::Integer:
        at.push_back(probes.aggregate(QStringLiteral("min(CASE WHEN typeof(%1) = 'integer' THEN %1 END)")));
        at.push_back(probes.aggregate(QStringLiteral("max(CASE WHEN typeof(%1) = 'integer' THEN %1 END)")));
        sample(QStringLiteral("typeof(%1) <> 'integer'"));
        break;
      case Kind::Boolean: sample(QStringLiteral("typeof(%1) <> 'integer' OR %1 NOT IN (0, 1)")); break;
      case Kind::Float: sample(QStringLiteral("typeof(%1) NOT IN ('integer', 'real')")); break;
      case Kind::Decimal: {
        QString condition = QStringLiteral("typeof(%1) NOT IN ('integer', 'real')");
        // The server rounds a number to its column's scale, and refuses
        // one with more whole digits than the precision leaves.
        if (const std::optional<std::pair<int, int>> size = decimalSize(declaredType.trimmed())) {
          const int scale = std::max(size->second, 0);
          condition += QStringLiteral(" OR (typeof(%1) = 'real' AND round(%1, ") + QString::number(scale) +
                       QStringLiteral(") <> %1) OR abs(%1) >= 1e") + QString::number(size->first - scale);
        }
        sample(condition);
        break;
      }
      case Kind::Currency:
        sample(QStringLiteral("typeof(%1) NOT IN ('integer', 'real') OR round(%1, ") +
               QString::number(amountScale(*field)) + QStringLiteral(") <> %1 OR abs(%1) >= 1e15"));
        break;
      case Kind::Date:
        // A date column keeps no time of day, and reads no other form.
        sample(noSqlDay() +
               QStringLiteral(" OR date(substr(%1, 1, 10)) IS NULL OR strftime('%H:%M:%f', %1) <> '00:00:00.000'"));
        break;
      case Kind::Timestamp:
        sample(noSqlDay() + QStringLiteral(" OR datetime(substr(%1, 1, 19)) IS NULL"));
        sample(zoned());
        sample(QStringLiteral("NOT ") + zoned());
        break;
      case Kind::Time: sample(QStringLiteral("typeof(%1) <> 'text' OR time(%1) IS NULL")); break;
      case Kind::FixedText:
        sample(QStringLiteral("typeof(%1) = 'blob'") + longerThanLength());
        at.push_back(probes.aggregate(QStringLiteral("sum(length(%1) <> ") + QString::number(field->Length) + u')'));
        break;
      case Kind::Text: sample(QStringLiteral("typeof(%1) = 'blob'") + longerThanLength()); break;
      case Kind::Bytes:
      case Kind::Other: break;
    }
  }

  // The server type the values ask for and the field type code they are
  // copied as, or the refusal that names one of them.
  struct Outcome {
    QString type;
    int copyType = FieldTypes::kText;
    std::optional<QString> refusal;
  };
  Outcome decide(RecordSet& row) const {
    const auto value = [&](size_t i) { return row.IdxField(at[i] + 1); };
    const auto refused = [&](const DatabaseField& sampled) {
      return Outcome{declaredType, copyTypeOf(),
                     Fill(kValueWouldChange(), {field->ColumnName, sampled.StringValue(), declaredType.trimmed()})};
    };
    Outcome out{declaredType, copyTypeOf(), std::nullopt};
    switch (kind) {
      case Kind::Untyped:
        if (value(0).IntegerValue() > 0) {
          // bytea would keep a text or a number as its bytes, never again
          // as a text or a number.
          const DatabaseField other = value(1).IsNull() ? value(2) : value(1);
          if (!other.IsNull())
            return {QStringLiteral("bytea "), FieldTypes::kBinary,
                    Fill(kBytesAndValues(), {field->ColumnName, other.StringValue()})};
          return {QStringLiteral("bytea "), FieldTypes::kBinary, std::nullopt};
        }
        if (!value(1).IsNull() && !value(2).IsNull())
          return {QStringLiteral("text "), FieldTypes::kText,
                  Fill(kTextsAndNumbers(), {field->ColumnName, value(1).StringValue(), value(2).StringValue()})};
        // Numbers go as their digits: no double stands between.
        if (!value(2).IsNull()) return {QStringLiteral("numeric "), FieldTypes::kText, std::nullopt};
        return {QStringLiteral("text "), FieldTypes::kText, std::nullopt};
      case Kind::Integer:
        if (!value(2).IsNull()) return refused(value(2));
        out.type = widenedInteger(value(0), value(1));
        return out;
      case Kind::Timestamp:
        if (!value(0).IsNull()) return refused(value(0));
        if (isUserLogTime()) {
          out.type = QStringLiteral("timestamptz ");
          return out;
        }
        if (value(1).IsNull()) return out;
        if (!value(2).IsNull())
          return {declaredType, FieldTypes::kText,
                  Fill(kOffsetsAndNone(), {field->ColumnName, value(1).StringValue(), value(2).StringValue()})};
        out.type = QStringLiteral("timestamptz ");
        return out;
      case Kind::FixedText:
        if (!value(0).IsNull()) return refused(value(0));
        // char(n) pads a shorter text with blanks: such values go to varchar(n).
        if (value(1).IntegerValue() > 0) out.type = QStringLiteral("varchar(%1) ").arg(field->Length);
        return out;
      case Kind::Bytes:
      case Kind::Other: return out;
      default:
        if (!value(0).IsNull()) return refused(value(0));
        return out;
    }
  }

  // The users' log's times are moments (UserLog.h), with or without their
  // offset.
  bool isUserLogTime() const {
    return kind == Kind::Timestamp &&
           field->TableName().compare(QLatin1String(QRXDatabaseModule::kUserLogTable), Qt::CaseInsensitive) == 0 &&
           field->ColumnName.compare(QLatin1String(QRXDatabaseModule::kUserLogTimeColumn), Qt::CaseInsensitive) == 0;
  }
  // The column as the scan reads it for the server: a log time without its
  // offset was written on the local clock, which SQLite's 'utc' modifier
  // reads as this program's zone, as the log itself reads it.
  QString sourceColumn() const {
    const QString name = field->SQLName();
    if (!isUserLogTime()) return name;
    return QStringLiteral("CASE WHEN ") + QString(zoned()).replace(QLatin1String("%1"), name) +
           QStringLiteral(" THEN ") + name + QStringLiteral(" ELSE datetime(") + name +
           QStringLiteral(", 'utc') || ' +00:00' END");
  }

  // SQLite keeps a text of any length in a column that declares one; the
  // server's varchar(n) and char(n) refuse a longer one.
  QString longerThanLength() const {
    if (field->Length <= 0 ||
        !(declaredType.startsWith(QLatin1String("varchar(")) || declaredType.startsWith(QLatin1String("char("))))
      return QString();
    return QStringLiteral(" OR length(%1) > ") + QString::number(field->Length);
  }

  // An integer type as wide as the values (smallint, integer, bigint and
  // their serial forms), never narrower than declared.
  QString widenedInteger(const DatabaseField& least, const DatabaseField& most) const {
    const bool serial = declaredType.contains(QLatin1String("serial"));
    int width = declaredType.startsWith(QLatin1String("small")) ? 16
                : declaredType.startsWith(QLatin1String("big")) ? 64
                                                                : 32;
    const auto fits = [&](int bits) {
      if (bits == 64) return true;
      const qint64 limit = (qint64(1) << (bits - 1)) - 1;
      return (least.IsNull() || least.IntegerValue() >= -limit - 1) && (most.IsNull() || most.IntegerValue() <= limit);
    };
    while (!fits(width)) width *= 2;
    if (serial)
      return width == 16   ? QStringLiteral("smallserial ")
             : width == 32 ? QStringLiteral("serial ")
                           : QStringLiteral("bigserial ");
    return width == 16   ? QStringLiteral("smallint ")
           : width == 32 ? QStringLiteral("integer ")
                         : QStringLiteral("bigint ");
  }

  int copyTypeOf() const {
    switch (kind) {
      case Kind::Integer: return FieldTypes::kInt64;
      case Kind::Boolean: return FieldTypes::kBoolean;
      case Kind::Bytes: return FieldTypes::kBinary;
      case Kind::Currency: return FieldTypes::kCurrency;
      case Kind::Float: return FieldTypes::kDouble;
      // A decimal's digits as stored: a double would cut a long one.
      default: return FieldTypes::kText;
    }
  }
};

}  // namespace

ColumnPlan PlanColumns(const QRXTable& table) {
  ColumnPlan plan;
  const std::shared_ptr<QRXField> serial = SerialKey(table);
  const QHash<QString, QString> declared = declaredTypes(table);
  std::vector<ColumnCheck> checks;
  QStringList expressions;
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    ColumnCheck check;
    check.field = field.get();
    check.kind = kindOf(*field);
    check.declaredType = ColumnTypeText(*field, field == serial, declared.value(field->ColumnName.toCaseFolded()));
    Probes probes(field->SQLName());
    check.addProbes(probes);
    for (int& place : check.at) place += int(expressions.size());
    expressions << probes.expressions();
    checks.push_back(std::move(check));
  }
  // One scan of an SQLite file's table answers for every column; elsewhere
  // the declared types stand.
  RecordSetPtr row;
  if (table.mParent && table.mParent->isSQLite() && !expressions.isEmpty())
    row = table.mParent->SQLSelect(QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM ") + table.SQLName());
  for (const ColumnCheck& check : checks) {
    ColumnCheck::Outcome outcome{check.declaredType, check.copyTypeOf(), std::nullopt};
    if (row && !row->IsEOF()) outcome = check.decide(*row);
    if (outcome.refusal && !plan.refusal) plan.refusal = outcome.refusal;
    plan.types << outcome.type;
    plan.copyTypes.push_back(outcome.copyType);
    plan.sourceColumns << (row ? check.sourceColumn() : check.field->SQLName());
  }
  return plan;
}

QString CreateTableStatement(const QRXTable& table, QStringList* leftOut) {
  return CreateTableStatement(table, PlanColumns(table), leftOut);
}

QString CreateTableStatement(const QRXTable& table, const ColumnPlan& plan, QStringList* leftOut) {
  const std::shared_ptr<QRXField> serial = SerialKey(table);
  QStringList keys;
  for (const std::shared_ptr<QRXField>& field : table.Fields)
    if (field->IsPrimary) keys << ServerName(field->ColumnName);
  const bool oneKey = keys.size() == 1;
  QString sql = QStringLiteral("CREATE TABLE ") + ServerName(table.TableName) + QStringLiteral("( ");
  for (size_t i = 0; i < table.Fields.size(); ++i) {
    const std::shared_ptr<QRXField>& field = table.Fields[i];
    const QString type = plan.types.value(qsizetype(i));
    sql += ServerName(field->ColumnName) + u' ' + type;
    if (field->IsPrimary && oneKey) sql += QStringLiteral(" PRIMARY KEY ");
    if (field->NotNull) sql += QStringLiteral(" NOT NULL ");
    // A serial key draws its own numbers.
    const std::optional<QString> fallback = field == serial && !isNullDefault(field->DefaultValue)
                                                ? std::nullopt
                                                : DefaultExpression(field->DefaultValue, type);
    if (!fallback && leftOut)
      *leftOut << table.TableName + u'.' + field->ColumnName + QStringLiteral(" DEFAULT ") +
                      field->DefaultValue.simplified();
    else if (fallback && !fallback->isEmpty())
      sql += QStringLiteral(" DEFAULT ") + *fallback + u' ';
    sql += u',';
  }
  if (keys.size() > 1) sql += QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QStringLiteral("),");
  sql.chop(1);
  return sql + u')';
}

std::optional<QString> ValueTheServerWouldChange(const QRXTable& table) { return PlanColumns(table).refusal; }

}  // namespace DatabaseCopy
