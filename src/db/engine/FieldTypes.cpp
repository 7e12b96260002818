// The mapping of the engines' column types onto the framework's field type
// codes. All three engines read the same table below, so a column of a
// given kind gets the same code whichever engine holds it; the header shows
// the table in readable form.
#include "db/engine/FieldTypes.h"

#include <QHash>
#include <QList>
#include <mysql.h>

namespace FieldTypes {
namespace {

// One kind of column and its names on each engine. MariaDB result types
// that depend on the character set or the display length (tinyint(1),
// BINARY, TEXT blobs) are refined in fromMariaDBField.
struct TypeRow {
  int code;
  QStringList sqliteNames;        // declared types, upper case, without "(n)"
  QList<unsigned int> postgresOids;
  QList<int> mariadbTypes;        // enum_field_types
  QStringList mariadbNames;       // information_schema DATA_TYPE
};

const std::vector<TypeRow>& typeTable() {
  static const std::vector<TypeRow> table = {
      {kByte, {"TINYINT"}, {}, {MYSQL_TYPE_TINY}, {"tinyint"}},
      {kSmallInteger, {"SMALLINT", "INT2"}, {21}, {MYSQL_TYPE_SHORT, MYSQL_TYPE_YEAR}, {"smallint", "year"}},
      {kInteger, {"MEDIUMINT", "INT4"}, {23, 26}, {MYSQL_TYPE_INT24, MYSQL_TYPE_LONG}, {"mediumint", "int", "integer"}},
      {kFixedChar, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"}, {1042, 18}, {MYSQL_TYPE_STRING}, {"char"}},
      {kText,
       {"VARCHAR", "VARYING CHARACTER", "NVARCHAR", "TEXT", "CLOB", "STRING", "UUID"},
       {25, 1043, 19, 2950, 114, 3802, 142, 1186},
       {MYSQL_TYPE_VAR_STRING, MYSQL_TYPE_VARCHAR, MYSQL_TYPE_ENUM, MYSQL_TYPE_SET},
       {"varchar", "enum", "set"}},
      {kFloat, {"FLOAT4"}, {700}, {MYSQL_TYPE_FLOAT}, {"float"}},
      {kDouble, {"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"}, {701}, {MYSQL_TYPE_DOUBLE}, {"double", "real"}},
      {kDate, {"DATE"}, {1082}, {MYSQL_TYPE_DATE, MYSQL_TYPE_NEWDATE}, {"date"}},
      {kTime, {"TIME"}, {1083, 1266}, {MYSQL_TYPE_TIME}, {"time"}},
      {kTimestamp, {"DATETIME", "TIMESTAMP"}, {1114, 1184}, {MYSQL_TYPE_DATETIME, MYSQL_TYPE_TIMESTAMP}, {"datetime", "timestamp"}},
      {kCurrency, {"CURRENCY", "MONEY"}, {790}, {}, {}},
      {kBoolean, {"BOOLEAN", "BOOL"}, {16}, {}, {"bool", "boolean"}},
      {kDecimal, {"DECIMAL", "NUMERIC"}, {1700}, {MYSQL_TYPE_DECIMAL, MYSQL_TYPE_NEWDECIMAL}, {"decimal", "numeric"}},
      {kBinary,
       {"BLOB", "BINARY", "VARBINARY"},
       {17},
       {MYSQL_TYPE_TINY_BLOB, MYSQL_TYPE_BLOB, MYSQL_TYPE_MEDIUM_BLOB},
       {"binary", "varbinary", "tinyblob", "blob", "mediumblob"}},
      {kLongText, {"LONGTEXT", "MEDIUMTEXT"}, {}, {MYSQL_TYPE_JSON}, {"tinytext", "text", "mediumtext", "longtext", "json"}},
      {kLongBinary, {"LONGBLOB"}, {}, {MYSQL_TYPE_LONG_BLOB}, {"longblob"}},
      {kInt64, {"INTEGER", "INT", "BIGINT", "INT8", "UNSIGNED BIG INT"}, {20}, {MYSQL_TYPE_LONGLONG, MYSQL_TYPE_BIT}, {"bigint", "bit"}},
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

// "varchar (40)" -> "VARCHAR"; "unsigned  big int" -> "UNSIGNED BIG INT".
QString bareTypeName(const QString& declared) {
  QString name = declared;
  const qsizetype paren = name.indexOf(u'(');
  if (paren >= 0) name.truncate(paren);
  return name.simplified().toUpper();
}

// SQLite's own rules for a declared type it does not know by name.
int sqliteAffinity(const QString& upper) {
  if (upper.contains(QLatin1String("INT"))) return kInt64;
  if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
      upper.contains(QLatin1String("TEXT")))
    return kText;
  if (upper.contains(QLatin1String("BLOB"))) return kBinary;
  if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
      upper.contains(QLatin1String("DOUB")))
    return kDouble;
  return kDecimal;
}

constexpr unsigned int kBinaryCharset = 63;

}  // namespace

int fromSQLiteDeclaration(const QString& declaredType) {
  const QString name = bareTypeName(declaredType);
  if (name.isEmpty()) return kUnknown;
  return sqliteIndex().value(name, sqliteAffinity(name));
}

int fromPostgresOid(unsigned int oid) {
  return postgresIndex().value(oid, kUnknown);
}

int fromMariaDBField(int fieldType, unsigned long length, unsigned int charsetNumber) {
  const bool binary = charsetNumber == kBinaryCharset;
  switch (fieldType) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_BIT:
      if (length == 1) return kBoolean;   // tinyint(1) and bit(1) are MariaDB's Booleans
      break;
    case MYSQL_TYPE_STRING:
      return binary ? kBinary : kFixedChar;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      return binary ? kBinary : kText;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
      return binary ? kBinary : kLongText;
    case MYSQL_TYPE_LONG_BLOB:
      return binary ? kLongBinary : kLongText;
    default:
      break;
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

bool isInteger(int code) {
  return code == kByte || code == kSmallInteger || code == kInteger || code == kInt64;
}
bool isFloat(int code) { return code == kFloat || code == kDouble; }
bool isDate(int code) { return code == kDate || code == kTimestamp; }
bool isBinary(int code) { return code == kBinary || code == kLongBinary || code == kOtherBinary; }

}  // namespace FieldTypes
