// Helpers of the utility module over the database layer's classes: a row
// count by SQL, the copy of a database record, a test for a filled field,
// the texts of one column of a record set, three tests of a column's type,
// and the class name of an object or of a dynamically typed value.
//
// They keep no state. A record, record set or object that is missing is
// the caller's fault and raises the nil-object error; a failed query is
// answered with -1 and shows nothing.
#pragma once

#include "db/engine/Database.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "platform/Errors.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>
#include <typeinfo>

namespace Utilitaires {

// "select count(*) from <table>[ where <clause>]". The table is the name as
// the engine's catalogue gives it (QRXTable::mCatalogueName, or the model's
// name when they agree), always written quoted, so that no name can become
// SQL of its own; the clause is the program's own SQL, inserted as given.
// The query runs one statement. -1 without a database or when it fails.
qint64 CountRecordsForTable(Database* database, const QString& table, const QString& whereClause);

// A new record with every field of the source copied by name, through the
// accessor its type code selects: integers (1, 2, 3), doubles (6, 7, 13),
// dates (8, 10), Booleans (12), bytes (14); every other code, the 64-bit
// integer (19), currency (11) and time (9) among them, as its text.
DatabaseRecord Clone(const DatabaseRecord& record);

// True when a field of that name (letter case ignored) holds a non-empty
// text; a matching empty field does not end the search.
bool HasField(const DatabaseRecord& record, const QString& name);

// The text of the column (1-based) on every row, from the first; sorted in
// the ordinary text order when asked. Empty for a set without rows or a
// column beyond the last. The record set's cursor ends past the last row.
QStringList ToListOfStrings(RecordSet* records, int column, bool sorted);

// The type code of the column (1-based): currency (11); double (6, 7, not
// the decimal 13); integer (1, 2, 3, 19).
bool isCurrency(const RecordSet* records, int column);
bool isDouble(const RecordSet* records, int column);
bool isInteger(const RecordSet* records, int column);

// The name of the most derived class of an object: the Qt class name for a
// QObject (a designed window's own class), the C++ name otherwise.
QString demangledTypeName(const std::type_info& type);
template <typename T>
QString GetObjectType(const T* object) {
  if (!object) throw platform::NilObjectError(QStringLiteral("GetObjectType: nil object"));
  if constexpr (std::is_base_of_v<QObject, T>) {
    return QString::fromLatin1(object->metaObject()->className());
  } else if constexpr (std::is_polymorphic_v<T>) {
    return demangledTypeName(typeid(*object));
  } else {
    return demangledTypeName(typeid(T));
  }
}

// The name of the type of a value: the class of the object it holds, else
// Qt's name of its type ("int", "QString", "double"); "Nil" for no value.
QString GetAutoType(const QVariant& value);

}  // namespace Utilitaires
