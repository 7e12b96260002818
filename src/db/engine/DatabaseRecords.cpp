// The utility module's helpers over database records and record sets.
#include "db/engine/DatabaseRecords.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Utilitaires {

namespace {

void requireRecordSet(const RecordSet* records, const char* operation) {
  if (!records) throw platform::NilObjectError(QString::fromLatin1(operation) + QStringLiteral(": nil record set"));
}

// Callers count columns from 1 while ColumnType counts from 0, so column 1 is read at index 0.
int columnType(const RecordSet* records, int column) { return records->ColumnType(column - 1); }

}  // namespace

qint64 CountRecordsForTable(Database* database, const QString& table, const QString& whereClause) {
  if (!database) return -1;
  QString sql = QStringLiteral("select count(*) from ") + database->QuoteIdentifier(table);
  if (!whereClause.isEmpty()) sql += QStringLiteral(" where ") + whereClause;
  RecordSetPtr rows = database->SQLSelect(sql);
  // A count that finds nothing still returns one row holding 0, so no row at all means failure,
  // and -1 stays distinct from an empty table.
  if (!rows || rows->IsEOF()) return -1;
  return rows->IdxField(1).IntegerValue();
}

DatabaseRecord Clone(const DatabaseRecord& record) {
  DatabaseRecord copy;
  for (int i = 0; i < record.FieldCount(); ++i) {
    const QString name = record.FieldName(i);
    const int type = record.FieldTypeAt(i);
    const QVariant value = record.Value(i);
    // NULL must be handled before the switch: the typed getters read it as 0, false or empty, and
    // the copy would then hold a real value. The field keeps its type code.
    if (value.isNull()) {
      copy.NullColumn(name, type);
      continue;
    }
    // The copy takes the code of the setter used, not the source's: a byte (1) comes out as
    // integer (3), a decimal (13) as double (7).
    switch (type) {
      case FieldTypes::kByte:
      case FieldTypes::kSmallInteger:
      case FieldTypes::kInteger: copy.IntegerColumn(name, record.IntegerColumn(name)); break;
      case FieldTypes::kFloat:
      case FieldTypes::kDouble:
      case FieldTypes::kDecimal: copy.DoubleColumn(name, record.DoubleColumn(name)); break;
      case FieldTypes::kDate:
      case FieldTypes::kTimestamp:
        // A value that yields no date is copied as NULL under its own code, so the field is still
        // present in the copy.
        if (const auto date = record.DateColumn(name))
          type == FieldTypes::kDate ? copy.DateOnlyColumn(name, *date) : copy.DateColumn(name, *date);
        else
          copy.NullColumn(name, type);
        break;
      case FieldTypes::kBoolean: copy.BooleanColumn(name, record.BooleanColumn(name)); break;
      case FieldTypes::kBinary: copy.BlobColumn(name, record.BlobColumn(name)); break;
      default: copy.Column(name, record.StringValue(i)); break;
    }
  }
  return copy;
}

bool HasField(const DatabaseRecord& record, const QString& name) {
  // Names differing only in case can coexist in a record, so the loop goes on past an empty match.
  // NULL reads as "" and counts as empty.
  for (int i = 0; i < record.FieldCount(); ++i)
    if (record.FieldName(i).compare(name, Qt::CaseInsensitive) == 0 && !record.StringValue(i).isEmpty()) return true;
  return false;
}

QStringList ToListOfStrings(RecordSet* records, int column, bool sorted) {
  requireRecordSet(records, "ToListOfStrings");
  QStringList texts;
  if (records->RecordCount() <= 0 || column > records->FieldCount()) return texts;
  texts.reserve(static_cast<qsizetype>(records->RecordCount()));
  // The field is fetched once and read again after each MoveNext, so it has to follow the cursor.
  DatabaseField field = records->IdxField(column);
  for (records->MoveFirst(); !records->IsEOF(); records->MoveNext()) texts << field.StringValue();
  if (sorted) {
    // Case is ignored first and only breaks ties, so "b", "a", "A" sorts as "A", "a", "b".
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
      const int ordinary = QString::compare(a, b, Qt::CaseInsensitive);
      return ordinary != 0 ? ordinary < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
  }
  return texts;
}

bool isCurrency(const RecordSet* records, int column) {
  requireRecordSet(records, "isCurrency");
  return columnType(records, column) == FieldTypes::kCurrency;
}

bool isDouble(const RecordSet* records, int column) {
  requireRecordSet(records, "isDouble");
  return FieldTypes::isFloat(columnType(records, column));
}

bool isInteger(const RecordSet* records, int column) {
  requireRecordSet(records, "isInteger");
  return FieldTypes::isInteger(columnType(records, column));
}

QString demangledTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates the buffer with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

QString GetAutoType(const QVariant& value) {
  // A typed null is still valid and gets its type's name; only a QVariant without a type is "Nil".
  if (!value.isValid()) return QStringLiteral("Nil");
  if (value.metaType().flags() & QMetaType::PointerToQObject) {
    // A null object pointer has no metaObject to ask, so it falls through to the pointer type's
    // name.
    if (const QObject* object = value.value<QObject*>()) return QString::fromLatin1(object->metaObject()->className());
  }
  return QString::fromLatin1(value.typeName());
}

}  // namespace Utilitaires
