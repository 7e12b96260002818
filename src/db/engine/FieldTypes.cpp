// The mapping of the engines' column types onto the framework's field type
// codes. All three engines read the same table below, so a column of a
// given kind gets the same code whichever engine holds it; the header shows
// the table in readable form.
#include "db/engine/FieldTypes.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <mysql.h>

namespace FieldTypes {
namespace {

// One kind of column and its names on each engine. MariaDB result types
// that depend on the character set or the display length (tinyint(1),
// BINARY, TEXT blobs) are refined in fromMariaDBField.
struct TypeRow {
  int code;
  QStringList sqliteNames;  // declared types, upper case, without "(n)"
  QList<unsigned int> postgresOids;
  QList<int> mariadbTypes;   // enum_field_types
  QStringList mariadbNames;  // information_schema DATA_TYPE
};

const std::vector<TypeRow>& typeTable() {
  static const std::vector<TypeRow> table = {
      {kByte, {"TINYINT"}, {}, {MYSQL_TYPE_TINY}, {"tinyint"}},
      {kSmallInteger, {"SMALLINT", "INT2"}, {21}, {MYSQL_TYPE_SHORT, MYSQL_TYPE_YEAR}, {"smallint", "year"}},
      {kInteger, {"MEDIUMINT", "INT4"}, {23, 26}, {MYSQL_TYPE_INT24, MYSQL_TYPE_LONG}, {"mediumint", "int", "integer"}},
      {kFixedChar, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"}, {1042, 18}, {MYSQL_TYPE_STRING}, {"char"}},
      {kText,
       {"VARCHAR", "VARYING CHARACTER", "NVARCHAR", "TEXT", "CLOB", "STRING", "UUID"},
       {25, 1043, 19, 2950, 114, 3802, 142, 1186, 869, 650, 829, 774},
       {MYSQL_TYPE_VAR_STRING, MYSQL_TYPE_VARCHAR, MYSQL_TYPE_ENUM, MYSQL_TYPE_SET},
       {"varchar", "enum", "set"}},
      {kFloat, {"FLOAT4"}, {700}, {MYSQL_TYPE_FLOAT}, {"float"}},
      {kDouble,
       {"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"},
       {701},
       {MYSQL_TYPE_DOUBLE},
       {"double", "real"}},
      {kDate, {"DATE"}, {1082}, {MYSQL_TYPE_DATE, MYSQL_TYPE_NEWDATE}, {"date"}},
      {kTime, {"TIME"}, {1083, 1266}, {MYSQL_TYPE_TIME}, {"time"}},
      {kTimestamp,
       {"DATETIME", "TIMESTAMP"},
       {1114, 1184},
       {MYSQL_TYPE_DATETIME, MYSQL_TYPE_TIMESTAMP},
       {"datetime", "timestamp"}},
      {kCurrency, {"CURRENCY", "MONEY"}, {790}, {}, {}},
      {kBoolean, {"BOOLEAN", "BOOL"}, {16}, {}, {"bool", "boolean"}},
      {kDecimal, {"DECIMAL", "NUMERIC"}, {1700}, {MYSQL_TYPE_DECIMAL, MYSQL_TYPE_NEWDECIMAL}, {"decimal", "numeric"}},
      {kBinary,
       {"BLOB", "BINARY", "VARBINARY"},
       {17},
       {MYSQL_TYPE_TINY_BLOB, MYSQL_TYPE_BLOB, MYSQL_TYPE_MEDIUM_BLOB},
       {"binary", "varbinary", "tinyblob", "blob", "mediumblob"}},
      {kLongText,
       {"LONGTEXT", "MEDIUMTEXT"},
       {},
       {MYSQL_TYPE_JSON},
       {"tinytext", "text", "mediumtext", "longtext", "json"}},
      {kLongBinary, {"LONGBLOB"}, {}, {MYSQL_TYPE_LONG_BLOB}, {"longblob"}},
      {kInt64,
       {"INTEGER", "INT", "BIGINT", "INT8", "UNSIGNED BIG INT"},
       {20},
       {MYSQL_TYPE_LONGLONG, MYSQL_TYPE_BIT},
       {"bigint", "bit"}},
  };
  return table;
}

template <typename Key>
QHash<Key, int> indexBy(QList<Key> TypeRow::*member) {
  QHash<Key, int> index;
  for (const TypeRow& row : typeTable())
    for (const Key& key : row.*member) index.insert(key, row.code);
  return index;
}

const QHash<QString, int>& sqliteIndex() {
  static const QHash<QString, int> index = indexBy<QString>(&TypeRow::sqliteNames);
  return index;
}
const QHash<unsigned int, int>& postgresIndex() {
  static const QHash<unsigned int, int> index = indexBy<unsigned int>(&TypeRow::postgresOids);
  return index;
}
const QHash<int, int>& mariadbIndex() {
  static const QHash<int, int> index = indexBy<int>(&TypeRow::mariadbTypes);
  return index;
}
const QHash<QString, int>& mariadbNameIndex() {
  static const QHash<QString, int> index = indexBy<QString>(&TypeRow::mariadbNames);
  return index;
}

// SQLite's affinity of a declared type (its own rules, in their order), with
// the codes that may refine it and the code it gives by itself.
struct Affinity {
  QList<int> codes;
  int fallback;
};

const Affinity& sqliteAffinity(const QString& upper) {
  static const Affinity integer{{kByte, kSmallInteger, kInteger, kInt64}, kInt64};
  static const Affinity text{{kFixedChar, kText, kLongText, kString}, kText};
  static const Affinity blob{{kBinary, kLongBinary, kOtherBinary}, kBinary};
  static const Affinity real{{kFloat, kDouble}, kDouble};
  static const Affinity numeric{{kDate, kTime, kTimestamp, kCurrency, kBoolean, kDecimal}, kDecimal};
  if (upper.contains(QLatin1String("INT"))) return integer;
  if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
      upper.contains(QLatin1String("TEXT")))
    return text;
  if (upper.contains(QLatin1String("BLOB"))) return blob;
  if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
      upper.contains(QLatin1String("DOUB")))
    return real;
  return numeric;
}

// A declared type SQLite does not know by name ("TIMESTAMP WITHOUT TIME
// ZONE", "CHARACTER VARYING", "BIGINT UNSIGNED"): its affinity decides the
// kind, and the first of its words that names a type of that kind refines
// it, so a timestamp stays a timestamp and a double a double. A varying
// character is variable-length text whatever word names the character.
int sqliteTypeByWords(const QString& upper) {
  const Affinity& affinity = sqliteAffinity(upper);
  const QStringList words = upper.split(u' ', Qt::SkipEmptyParts);
  if (affinity.fallback == kText && words.contains(QLatin1String("VARYING"))) return kText;
  for (const QString& word : words) {
    const int code = sqliteIndex().value(word, -1);
    if (affinity.codes.contains(code)) return code;
  }
  return affinity.fallback;
}

constexpr unsigned int kBinaryCharset = 63;

}  // namespace

// The declared type without its parenthesised parts, in upper case with
// single blanks: "varchar (40)" -> "VARCHAR", "timestamp(3)  with time zone"
// -> "TIMESTAMP WITH TIME ZONE".
QString bareTypeName(const QString& declared) {
  QString name;
  int depth = 0;
  for (const QChar c : declared) {
    if (c == u'(')
      ++depth;
    else if (c == u')')
      depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0)
      name += c;
  }
  return name.simplified().toUpper();
}

int fromSQLiteDeclaration(const QString& declaredType) {
  const QString name = bareTypeName(declaredType);
  if (name.isEmpty()) return kUnknown;
  const int known = sqliteIndex().value(name, -1);
  return known >= 0 ? known : sqliteTypeByWords(name);
}

int fromPostgresOid(unsigned int oid) { return postgresIndex().value(oid, kUnknown); }

int fromMariaDBField(int fieldType, unsigned long length, unsigned int charsetNumber) {
  const bool binary = charsetNumber == kBinaryCharset;
  switch (fieldType) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_BIT:
      if (length == 1) return kBoolean;  // tinyint(1) and bit(1) are MariaDB's Booleans
      break;
    case MYSQL_TYPE_STRING: return binary ? kBinary : kFixedChar;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR: return binary ? kBinary : kText;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB: return binary ? kBinary : kLongText;
    case MYSQL_TYPE_LONG_BLOB: return binary ? kLongBinary : kLongText;
    default: break;
  }
  return mariadbIndex().value(fieldType, kUnknown);
}

int fromMariaDBTypeName(const QString& dataType, const QString& columnType) {
  const QString name = dataType.trimmed().toLower();
  const QString full = columnType.simplified().toLower();
  if ((name == QLatin1String("tinyint") || name == QLatin1String("bit")) &&
      full.startsWith(name + QLatin1String("(1)")))
    return kBoolean;
  return mariadbNameIndex().value(name, kUnknown);
}

qint64 declaredLength(const QString& declaredType) {
  const qsizetype paren = declaredType.indexOf(u'(');
  if (paren < 0) return 0;
  qint64 length = 0;
  for (qsizetype i = paren + 1; i < declaredType.size(); ++i) {
    const QChar c = declaredType.at(i);
    if (c.isDigit())
      length = length * 10 + c.digitValue();
    else if (!c.isSpace() || length > 0)
      break;
  }
  return length;
}

std::optional<std::pair<qint64, qint64>> declaredPrecision(const QString& declaredType) {
  const qsizetype open = declaredType.indexOf(u'(');
  const qsizetype close = declaredType.indexOf(u')', open + 1);
  if (open < 0 || close < 0) return std::nullopt;
  const QStringList parts = declaredType.mid(open + 1, close - open - 1).split(u',');
  bool ok = false;
  const qint64 precision = parts.first().trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  if (parts.size() == 1) return std::make_pair(precision, qint64(-1));
  const qint64 scale = parts.at(1).trimmed().toLongLong(&ok);
  if (!ok || parts.size() != 2 || scale < 0) return std::nullopt;
  return std::make_pair(precision, scale);
}

qint64 declaredScale(const QString& declaredType) {
  const std::optional<std::pair<qint64, qint64>> size = declaredPrecision(declaredType);
  return size ? std::max<qint64>(size->second, 0) : -1;
}

bool isInteger(int code) { return code == kByte || code == kSmallInteger || code == kInteger || code == kInt64; }
bool isFloat(int code) { return code == kFloat || code == kDouble; }
bool isDate(int code) { return code == kDate || code == kTimestamp; }
bool isBinary(int code) { return code == kBinary || code == kLongBinary || code == kOtherBinary; }

}  // namespace FieldTypes
