// DatabaseRecord: ordered, typed, named values for an insert or an update.
#include "db/engine/DatabaseRecord.h"

#include "db/engine/ValueText.h"

// All the typed setters end here. The name must match exactly, letter case included, so setting
// "Id" and then "ID" makes two columns, although the readers fall back to ignoring case. Setting a
// name again replaces its type and value but keeps its position, which matters because an insert
// binds its parameters in the record's order.
void DatabaseRecord::setColumn(const QString& name, int type, const QVariant& value) {
  const int index = indexOf(name);
  if (index >= 0) {
    mColumns[index].type = type;
    mColumns[index].value = value;
  } else {
    // A record is filled column by column: room for a row's usual few at
    // once rather than growing at the second, third and fifth.
    if (mColumns.empty()) mColumns.reserve(8);
    mColumns.push_back(Entry{name, type, value});
  }
}

// A null QString is stored as an empty text that is not null, so this setter never produces NULL;
// NullColumn does.
void DatabaseRecord::Column(const QString& name, const QString& value) {
  setColumn(name, FieldTypes::kText, value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value));
}
void DatabaseRecord::IntegerColumn(const QString& name, qint64 value) {
  setColumn(name, FieldTypes::kInteger, QVariant::fromValue(value));
}
void DatabaseRecord::Int64Column(const QString& name, qint64 value) {
  setColumn(name, FieldTypes::kInt64, QVariant::fromValue(value));
}
void DatabaseRecord::DoubleColumn(const QString& name, double value) { setColumn(name, FieldTypes::kDouble, value); }
// The amount comes in already scaled, 12.5 as 125000, and is stored unchanged. Only the kCurrency
// type tells the readers to scale it back.
void DatabaseRecord::CurrencyColumn(const QString& name, qint64 tenThousandths) {
  setColumn(name, FieldTypes::kCurrency, QVariant::fromValue(tenThousandths));
}
void DatabaseRecord::BooleanColumn(const QString& name, bool value) { setColumn(name, FieldTypes::kBoolean, value); }
void DatabaseRecord::DateColumn(const QString& name, const platform::DateTime& value) {
  setColumn(name, FieldTypes::kTimestamp, QVariant::fromValue(value));
}
// Holds the same full value as DateColumn; the kDate type alone makes textOf write just the date
// part.
void DatabaseRecord::DateOnlyColumn(const QString& name, const platform::DateTime& value) {
  setColumn(name, FieldTypes::kDate, QVariant::fromValue(value));
}
void DatabaseRecord::BlobColumn(const QString& name, const QByteArray& value) {
  setColumn(name, FieldTypes::kBinary, value);
}
void DatabaseRecord::NullColumn(const QString& name, int type) { setColumn(name, type, QVariant()); }

// A missing column and a NULL both read as a null QString; Contains tells them apart.
QString DatabaseRecord::Column(const QString& name) const {
  const Entry* entry = find(name);
  return entry ? textOf(entry->type, entry->value) : QString();
}

qint64 DatabaseRecord::IntegerColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return 0;
  // Must come before the metatype test: a currency is held as a qint64 too and would be returned
  // unscaled. The division drops the fraction, so 19999 (1.9999) gives 1.
  if (entry->type == FieldTypes::kCurrency) return entry->value.toLongLong() / 10000;
  const QMetaType type = entry->value.metaType();
  if (type == QMetaType::fromType<qint64>() || type == QMetaType::fromType<int>() ||
      type == QMetaType::fromType<bool>())
    return entry->value.toLongLong();
  // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (type == QMetaType::fromType<double>()) return static_cast<qint64>(entry->value.toDouble());
  return ValueText::toInteger(textOf(entry->type, entry->value));
}

qint64 DatabaseRecord::Int64Column(const QString& name) const { return IntegerColumn(name); }

double DatabaseRecord::DoubleColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return 0.0;
  // Scales before the plain number test below, so that 125000 reads as 12.5.
  if (entry->type == FieldTypes::kCurrency) return entry->value.toLongLong() / 10000.0;
  const QMetaType type = entry->value.metaType();
  if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<qint64>() ||
      type == QMetaType::fromType<int>() || type == QMetaType::fromType<bool>())
    return entry->value.toDouble();
  return ValueText::toDouble(textOf(entry->type, entry->value));
}

qint64 DatabaseRecord::CurrencyColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return 0;
  // Both conditions are needed: a plain integer column holding 5 means 5, and returning it as it
  // stands would make it 0.0005. Anything else is parsed from its text.
  if (entry->type == FieldTypes::kCurrency && entry->value.metaType() == QMetaType::fromType<qint64>())
    return entry->value.toLongLong();
  return ValueText::toCurrency(textOf(entry->type, entry->value));
}

bool DatabaseRecord::BooleanColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return false;
  if (entry->value.metaType() == QMetaType::fromType<bool>()) return entry->value.toBool();
  return ValueText::toBoolean(textOf(entry->type, entry->value));
}

std::optional<platform::DateTime> DatabaseRecord::DateColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return std::nullopt;
  if (ValueText::holdsDateTime(entry->value)) return ValueText::dateTimeOf(entry->value);
  return ValueText::toDate(entry->value.toString());
}

QByteArray DatabaseRecord::BlobColumn(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry || entry->value.isNull()) return QByteArray();
  if (entry->value.metaType() == QMetaType::fromType<QByteArray>()) return entry->value.toByteArray();
  return textOf(entry->type, entry->value).toUtf8();
}

// An absent column counts as null as well, in line with the getters, which give both the same
// default.
bool DatabaseRecord::IsNull(const QString& name) const {
  const Entry* entry = find(name);
  return !entry || entry->value.isNull();
}

bool DatabaseRecord::Contains(const QString& name) const { return indexForReading(name) >= 0; }

QString DatabaseRecord::FieldName(int index) const {
  return index >= 0 && index < FieldCount() ? mColumns[index].name : QString();
}

int DatabaseRecord::FieldTypeAt(int index) const {
  return index >= 0 && index < FieldCount() ? mColumns[index].type : FieldTypes::kNone;
}

QString DatabaseRecord::StringValue(int index) const {
  return index >= 0 && index < FieldCount() ? textOf(mColumns[index].type, mColumns[index].value) : QString();
}

// Gives the value as stored, so a currency is still in ten-thousandths here, while StringValue
// gives it as text.
QVariant DatabaseRecord::Value(int index) const {
  return index >= 0 && index < FieldCount() ? mColumns[index].value : QVariant();
}

// Finds the column as the readers do, an exact name first. The columns behind it move down by one,
// so indexes taken earlier no longer fit.
bool DatabaseRecord::RemoveColumn(const QString& name) {
  const int index = indexForReading(name);
  if (index < 0) return false;
  mColumns.erase(mColumns.begin() + index);
  return true;
}

// The kind of value held decides the text first; the field type only picks the date format and
// marks scaled currency.
QString DatabaseRecord::textOf(int type, const QVariant& value) {
  if (value.isNull()) return QString();
  const QMetaType meta = value.metaType();
  if (ValueText::holdsDateTime(value)) {
    const platform::DateTime date = ValueText::dateTimeOf(value);
    return type == FieldTypes::kDate ? date.sqlDate() : type == FieldTypes::kTime ? date.sqlTime() : date.sqlDateTime();
  }
  // QVariant's own toString would give "true" or "false" instead of the digits.
  if (meta == QMetaType::fromType<bool>()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  // Without this case a currency of 12.5 would fall through to toString and read "125000".
  if (type == FieldTypes::kCurrency && (meta == QMetaType::fromType<qint64>() || meta == QMetaType::fromType<int>()))
    return ValueText::fromCurrency(value.toLongLong());
  if (meta == QMetaType::fromType<double>() || meta == QMetaType::fromType<float>())
    return ValueText::fromDouble(value.toDouble());
  if (meta == QMetaType::fromType<QByteArray>()) return ValueText::fromUtf8(value.toByteArray());
  return value.toString();
}

// Records hold a handful of columns: a linear scan beats any index.
int DatabaseRecord::indexOf(const QString& name) const {
  for (size_t i = 0; i < mColumns.size(); ++i)
    if (mColumns[i].name == name) return static_cast<int>(i);
  return -1;
}

// The whole record is searched for the exact name before letter case is ignored. With columns
// "name" and "NAME", asking for "NAME" finds the second, while "Name" matches neither exactly and
// gets the first.
int DatabaseRecord::indexForReading(const QString& name) const {
  const int exact = indexOf(name);
  if (exact >= 0) return exact;
  for (size_t i = 0; i < mColumns.size(); ++i)
    if (mColumns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// The pointer leads into mColumns, so it holds only until a column is added or removed; the
// getters use it at once and don't keep it.
const DatabaseRecord::Entry* DatabaseRecord::find(const QString& name) const {
  const int index = indexForReading(name);
  return index >= 0 ? &mColumns[index] : nullptr;
}
