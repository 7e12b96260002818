// Type-name maps of the catalogues and the offered type lists per engine.
#include "db/structure/SQLTypes.h"

namespace {

struct TypeEntry {
  const char* name;
  qint64 code;
};

qint64 lookup(const TypeEntry* begin, const TypeEntry* end, const QString& name) {
  for (const TypeEntry* e = begin; e != end; ++e)
    if (name.compare(QLatin1String(e->name), Qt::CaseInsensitive) == 0) return e->code;
  return -1;
}

// Tried in this order.
const TypeEntry kPostgres[] = {
    {"bool", 12},
    {"_bool", 12},
    {"int2", 1},
    {"int4", 2},
    {"int8", 3},
    {"char", 4},
    {"text", 5},
    {"varchar", 5},
    {"_varchar", 5},
    {"uuid", 5},
    {"float4", 6},
    {"float8", 7},
    {"numeric", 7},
    {"date", 8},
    {"time", 9},
    {"timestamp", 10},
    {"timestamptz", 10},
    {"_timestamp", 10},
    {"currency", 11},
    {"money", 11},
    {"bytea", 14},
    {"binary", 14},
    // Common types of real schemas, by the nearest kind: fixed-length
    // characters, a time with its zone, and the types whose values read
    // best as text (addresses, documents, durations, identifiers).
    {"bpchar", 4},
    {"timetz", 9},
    {"inet", 5},
    {"cidr", 5},
    {"macaddr", 5},
    {"macaddr8", 5},
    {"json", 5},
    {"jsonb", 5},
    {"xml", 5},
    {"interval", 5},
    {"name", 5},
    {"citext", 5},
};

// MEDIUMINT is there because the MySQL tables the framework creates itself
// have a MEDIUMINT key.
const TypeEntry kMySQL[] = {
    {"Boolean", 12},
    {"TINYINT", 1},
    {"INT", 2},
    {"SMALLINT", 2},
    {"MEDIUMINT", 2},
    {"BIGINT", 3},
    {"CHAR", 4},
    {"VARCHAR", 5},
    {"TEXT", 5},
    {"FLOAT", 6},
    {"DOUBLE", 7},
    {"DATE", 8},
    {"TIME", 9},
    {"TIMESTAMP", 10},
    {"DATETIME", 10},
    {"MONEY", 11},
    {"LONGTEXT", 15},
    {"LONGBLOB", 16},
    {"BLOB", 14},
    {"DECIMAL", 13},
    // Common types of real schemas, by the nearest kind.
    {"TINYTEXT", 5},
    {"MEDIUMTEXT", 15},
    {"JSON", 15},
    {"TINYBLOB", 14},
    {"MEDIUMBLOB", 14},
    {"BINARY", 14},
    {"VARBINARY", 14},
    {"ENUM", 5},
    {"SET", 5},
    {"YEAR", 2},
    {"UUID", 5},
    {"INET4", 5},
    {"INET6", 5},
};

}  // namespace

namespace SQLTypes {

qint64 postgresTypeCode(const QString& name, bool withArrayTimestamp) {
  if (!withArrayTimestamp && name.compare(QLatin1String("_timestamp"), Qt::CaseInsensitive) == 0) return -1;
  const qint64 code = lookup(std::begin(kPostgres), std::end(kPostgres), name);
  if (code >= 0) return code;
  // Any other array ("_int4", "_text" …) reads as its text form, {1,2,3}.
  return name.size() > 1 && name.startsWith(QLatin1Char('_')) ? 5 : -1;
}

qint64 mysqlTypeCode(const QString& name) { return lookup(std::begin(kMySQL), std::end(kMySQL), name); }

QStringList dataTypesList(qint64 engine) {
  switch (engine) {
    case 5: return {"TEXT", "NUMERIC", "INTEGER", "REAL", "BLOB", "CURRENCY", "DATE", "BOOLEAN"};
    case 6:
      return {"bigint",
              "bigserial",
              "bit",
              "varbit",
              "boolean",
              "box",
              "bytea",
              "char",
              "varchar",
              "cidr",
              "circle",
              "date",
              "double precision",
              "float4",
              "float8",
              "inet",
              "int2",
              "int4",
              "int8",
              "integer",
              "interval",
              "json",
              "line",
              "lseg",
              "macaddr",
              "money",
              "numeric",
              "path",
              "point",
              "polygon",
              "real",
              "smallint",
              "smallserial",
              "serial",
              "serial2",
              "serial4",
              "serial8",
              "text",
              "time",
              "timetz",
              "timestamp",
              "timestamptz",
              "tsquery",
              "tsvector",
              "txid_snapshot",
              "uuid",
              "xml"};
    case 2:
      return {"INT",  "TINYINT",  "SMALLINT",  "MEDIUMINT",  "BIGINT",     "FLOAT(M,D)", "DOUBLE(M,D)", "DECIMAL(M,D)",
              "DATE", "DATETIME", "TIMESTAMP", "TIME",       "YEAR(M)",    "CHAR(M)",    "VARCHAR(M)",  "BLOB",
              "TEXT", "TINYBLOB", "TINYTEXT",  "MEDIUMBLOB", "MEDIUMTEXT", "LONGBLOB",   "LONGTEXT",    "ENUM"};
    default: return {};
  }
}

}  // namespace SQLTypes
