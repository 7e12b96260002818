// The engines' type names as the schema model sees them: the maps from the
// type names of the PostgreSQL and MySQL catalogues to the framework's
// column-type codes (those QRXField carries), and the lists of type names a
// structure editor offers for a new column on each engine.
//
// These maps read catalogue names (udt_name on PostgreSQL, DATA_TYPE on
// MySQL) for the schema model; the engine layer keeps its own map from the
// types of result columns (db/engine/FieldTypes.h), which answers record
// sets and may differ (it knows more types).
#pragma once

#include <QString>
#include <QStringList>

namespace SQLTypes {

// The code of a PostgreSQL internal type name (bool, int4, varchar ...),
// compared without regard to case; -1 when the map does not hold it. An
// array type the map does not name ("_int4") is text, the form its values
// read in.
// withArrayTimestamp adds "_timestamp" (the column lookups know it, the
// general type mapping does not).
qint64 postgresTypeCode(const QString& name, bool withArrayTimestamp);

// The code of a MySQL DATA_TYPE (int, varchar, datetime ...), compared
// without regard to case; -1 when the map does not hold it.
qint64 mysqlTypeCode(const QString& name);

// The type names offered for a new column on an engine code (5 SQLite,
// 6 PostgreSQL, 2 MySQL), in their fixed order; empty for other engines.
QStringList dataTypesList(qint64 engine);

}  // namespace SQLTypes
