// Field type codes of the database layer, and the one table that maps each
// engine's own notion of a column type onto them.
//
// A code names the kind of a column (or of a database-record field) the
// same way on every engine, so that exports, report grids, record copies and
// the schema model can decide how to read and write a value without knowing
// which engine produced it. The codes are those of the historical database
// interface; they travel in saved files and in the schema model, so they
// never change.
//
// The mapping (FieldTypes.cpp holds the table itself):
//
//   code  kind              SQLite declared type      PostgreSQL OID           MariaDB field type
//   ----  ----------------  ------------------------  -----------------------  --------------------------
//    1    byte              TINYINT                   -                        TINY (not tinyint(1))
//    2    small integer     SMALLINT, INT2            int2 (21)                SHORT, YEAR
//    3    integer           MEDIUMINT, INT4           int4 (23), oid (26)      INT24, LONG
//    4    fixed characters  CHAR(n), CHARACTER(n)...  bpchar (1042), char(18)  STRING (text charset)
//    5    text              VARCHAR, TEXT, CLOB ...   text, varchar, name,     VAR_STRING, VARCHAR, ENUM,
//                                                     uuid, json, jsonb, xml,  SET (text charset)
//                                                     interval, inet, cidr,
//                                                     macaddr(8)
//    6    single float      FLOAT4                    float4 (700)             FLOAT
//    7    double            REAL, DOUBLE, FLOAT ...   float8 (701)             DOUBLE
//    8    date              DATE                      date (1082)              DATE, NEWDATE
//    9    time              TIME                      time (1083), timetz      TIME
//   10    timestamp         DATETIME, TIMESTAMP       timestamp, timestamptz   DATETIME, TIMESTAMP
//   11    currency          CURRENCY, MONEY           money (790)              -
//   12    Boolean           BOOLEAN, BOOL             bool (16)                tinyint(1), BIT(1)
//   13    decimal           DECIMAL, NUMERIC          numeric (1700)           DECIMAL, NEWDECIMAL
//   14    binary            BLOB                      bytea (17)               blobs and (VAR)BINARY with
//                                                                              the binary charset
//   15    long text         LONGTEXT, MEDIUMTEXT      -                        TEXT blobs, JSON
//   16    long binary       LONGBLOB                  -                        LONG_BLOB (binary)
//   19    64-bit integer    INTEGER, INT, BIGINT      int8 (20)                LONGLONG
//  255    unknown           -                         any other OID            GEOMETRY and the rest
//
// SQLite declared types not in the table follow SQLite's own affinity rules
// (a name holding INT is an integer, CHAR/CLOB/TEXT text, BLOB or nothing
// binary, REAL/FLOA/DOUB double, anything else decimal), refined by the
// first of their words that names a type of the same affinity: TIMESTAMP
// WITHOUT TIME ZONE is a timestamp, BIGINT UNSIGNED a 64-bit integer,
// CHARACTER VARYING(n) text (any VARYING character is). A result column
// with no declared type (an expression) takes the code of the storage class
// of its first non-NULL value: 19, 7, 5 or 14, or 255 when every value is
// NULL.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace FieldTypes {

enum Code : int {
  kNone = 0,
  kByte = 1,
  kSmallInteger = 2,
  kInteger = 3,
  kFixedChar = 4,
  kText = 5,
  kFloat = 6,
  kDouble = 7,
  kDate = 8,
  kTime = 9,
  kTimestamp = 10,
  kCurrency = 11,
  kBoolean = 12,
  kDecimal = 13,
  kBinary = 14,
  kLongText = 15,
  kLongBinary = 16,
  kOtherBinary = 17,
  kString = 18,
  kInt64 = 19,
  kUnknown = 255,
};

// The code of an SQLite declared column type ("VARCHAR(40)", "integer" ...).
// An empty declaration answers kUnknown: the caller then looks at the value.
int fromSQLiteDeclaration(const QString& declaredType);

// The code of a PostgreSQL type OID.
int fromPostgresOid(unsigned int oid);

// The code of a MariaDB/MySQL result field (enum_field_types value, its
// display length and its character set number; 63 is the binary set).
int fromMariaDBField(int fieldType, unsigned long length, unsigned int charsetNumber);

// The code of a MariaDB/MySQL catalogue type: DATA_TYPE ("varchar") and
// COLUMN_TYPE ("varchar(40)", "tinyint(1)") of information_schema.COLUMNS.
int fromMariaDBTypeName(const QString& dataType, const QString& columnType);

// The declared type without its parenthesised parts, in upper case with
// single blanks: "varchar (40)" -> "VARCHAR".
QString bareTypeName(const QString& declared);
// The length written in a declaration such as "VARCHAR(40)"; 0 when none.
qint64 declaredLength(const QString& declaredType);
// The precision and scale written in a declaration "NUMERIC(p,s)" (scale
// -1 for "NUMERIC(p)"); none when it gives no precision.
std::optional<std::pair<qint64, qint64>> declaredPrecision(const QString& declaredType);
// The decimals a declared "NUMERIC(p,s)" keeps: s, 0 for "NUMERIC(p)";
// -1 when the declaration gives no precision.
qint64 declaredScale(const QString& declaredType);

// Kinds used by the record-set helpers and the record copy.
bool isInteger(int code);  // 1, 2, 3, 19
bool isFloat(int code);    // 6, 7 (not 13)
bool isDate(int code);     // 8, 10
bool isBinary(int code);   // 14, 16, 17

}  // namespace FieldTypes
