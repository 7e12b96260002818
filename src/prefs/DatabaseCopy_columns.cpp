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

// The declared type of each column of an SQLite table, by folded name.
QHash<QString, QString> declaredTypes(const QRXTable& table) {
  QHash<QString, QString> types;
  if (!table.mParent || !table.mParent->isSQLite()) return types;
  const RecordSetPtr rows = qrxschema::selectBound(
      *table.mParent, QStringLiteral("select name, type from pragma_table_info(?)"),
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

const QRegularExpression& numberPattern() {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
  return pattern;
}
bool isNumber(const QString& text) { return numberPattern().match(text).hasMatch(); }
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
  if (number.contains(u'e') || number.contains(u'E')) return false;
  QString digits = number;
  if (digits.startsWith(u'-') || digits.startsWith(u'+')) digits.remove(0, 1);
  const qsizetype point = digits.indexOf(u'.');
  QString whole = point < 0 ? digits : digits.left(point);
  QString fraction = point < 0 ? QString() : digits.mid(point + 1);
  while (whole.startsWith(u'0')) whole.remove(0, 1);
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
  if (field.IsaCurrency()) return QStringLiteral("money ");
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

QString CreateTableStatement(const QRXTable& table, QStringList* leftOut) {
  const std::shared_ptr<QRXField> serial = SerialKey(table);
  const QHash<QString, QString> declared = declaredTypes(table);
  QStringList keys;
  for (const std::shared_ptr<QRXField>& field : table.Fields)
    if (field->IsPrimary) keys << ServerName(field->ColumnName);
  const bool oneKey = keys.size() == 1;
  QString sql = QStringLiteral("CREATE TABLE ") + ServerName(table.TableName) + QStringLiteral("( ");
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    const QString type = ColumnTypeText(*field, field == serial, declared.value(field->ColumnName.toCaseFolded()));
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

std::optional<QString> ValueTheServerWouldChange(const QRXTable& table) {
  if (!table.mParent || !table.mParent->isSQLite()) return std::nullopt;
  QRXDatabase& source = *table.mParent;
  const std::shared_ptr<QRXField> serial = SerialKey(table);
  const QHash<QString, QString> declared = declaredTypes(table);
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    const QString type = ColumnTypeText(*field, field == serial, declared.value(field->ColumnName.toCaseFolded()));
    const QString column = field->SQLName();
    QString condition;
    // The server rounds a number to its column's scale.
    const std::optional<std::pair<int, int>> size = type.startsWith(QLatin1String("numeric(")) ? decimalSize(type)
                                                                                               : std::nullopt;
    if (size)
      condition = QStringLiteral("typeof(%1) = 'real' AND round(%1, %2) <> %1")
                      .arg(column, QString::number(std::max(size->second, 0)));
    // A date column keeps no time of day.
    else if (type == QLatin1String("date "))
      condition = QStringLiteral("typeof(%1) = 'text' AND strftime('%H:%M:%f', %1) <> '00:00:00.000'").arg(column);
    if (condition.isEmpty()) continue;
    const RecordSetPtr rows = source.SQLSelect(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1").arg(column, table.SQLName(), condition));
    if (rows && !rows->IsEOF())
      return Fill(kValueWouldChange(), {field->ColumnName, rows->IdxField(1).StringValue(), type.trimmed()});
  }
  return std::nullopt;
}

}  // namespace DatabaseCopy
