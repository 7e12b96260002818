#include "import/ImportValues.h"

#include "db/FieldValueKinds.h"
#include "db/QRXField.h"
#include "db/engine/DatabaseRecords.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"
#include "import/ImportRun.h"
#include "import/WindowImportTabuledText.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/ValueFormats.h"
#include "util/Dates.h"
#include "util/TypedValues.h"

#include <cmath>
#include <utility>

namespace qrximport {

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QChar kTab(u'\t');

// The date a time-part option writes: the stored day, a blank and the
// value text, read as one date-time ("10:20" on 2023-01-01), else the
// stored day at the time of the value's own date-time; none (nothing
// written) when neither reads, so a stored date is never lost to NULL.
std::optional<platform::DateTime> withTimePart(platform::DateTime stored, const QString& valueText,
                                               const std::optional<platform::DateTime>& converted) {
  if (auto combined = Utilitaires::ToDate(stored.sqlDate() + QLatin1Char(' ') + valueText, true)) return combined;
  if (!converted) return std::nullopt;
  stored.setTime(converted->hour(), converted->minute(), converted->second());
  return stored;
}

platform::DateTime withDatePart(platform::DateTime stored, const platform::DateTime& date) {
  stored.setDate(date.year(), date.month(), date.day());
  return stored;
}

void setDate(DatabaseRecord& record, const FieldTarget& target, const platform::DateTime& date) {
  if (target.typeCode == FieldTypes::kDate)
    record.DateOnlyColumn(target.column, date);
  else
    record.DateColumn(target.column, date);
}

// A number the program wrote itself, read by the reader of typed values in
// the C locale; 0 when the text reads as none.
std::optional<QString> programNumber(const QString& text, TypedValues::NumberKind kind) {
  return TypedValues::readTypedNumber(text, kind, QLocale::c());
}

Utilitaires::Currency currencyOf(const QString& plain) {
  return Utilitaires::Currency::fromRaw(ValueText::toCurrency(plain));
}

// The value text goes as its digits: a plain number (the reader's plain
// form, as a read value's text is) for a column that keeps decimals
// exactly, which a double would bend past its fifteenth digit.
bool exactDecimal(const FieldTarget& target, const QString& valueText) {
  return target.typeCode == FieldTypes::kDecimal && TypedValues::readPlainNumber(valueText).has_value();
}

}  // namespace

RowOptions rowOptions(const QString& optionsText) {
  using W = WindowImportTabuledText;
  RowOptions options;
  options.appendWithTab = sameText(optionsText, W::kAppendtoFieldwithTab());
  options.doNotReplace = sameText(optionsText, W::kDoNotReplaceIfExists());
  options.onlyDatePart = sameText(optionsText, W::kOnlyInDatePartOrDestinationField());
  options.onlyTimePart = sameText(optionsText, W::kOnlyInTimePartOrDestinationField());
  options.setToNull = sameText(optionsText, W::kSetToNullIfZeroOrEmpty());
  return options;
}

ValueKind valueKindOf(const QRXField& field) {
  if (field.Untyped) return ValueKind::OwnKind;
  if (FieldTypes::isBinary(field.FieldType)) return ValueKind::Binary;
  // The reader's kind of the column, as the write takes it: a time of day
  // alone is written as the text the reader made of it.
  using TypedValues::Kind;
  switch (qrxschema::valueKind(field)) {
    case Kind::Date:
    case Kind::DateTime:
    case Kind::DateTimeWithOffset: return ValueKind::Date;
    case Kind::Integer: return ValueKind::Integer;
    case Kind::Decimal: return ValueKind::Float;
    case Kind::Amount: return ValueKind::Currency;
    case Kind::Boolean: return ValueKind::Boolean;
    case Kind::Time:
    case Kind::Text: return ValueKind::Text;
  }
  return ValueKind::Text;
}

FieldTarget fieldTarget(const QRXField& field) {
  FieldTarget target{field.ColumnName, valueKindOf(field), static_cast<int>(field.FieldType),
                     QRXDatabaseModule::QRXTypedColumn(field)};
  if (target.kind == ValueKind::Float && qrxschema::holdsExactDecimals(field)) target.typeCode = FieldTypes::kDecimal;
  target.reading.name = field.TableFieldName();
  return target;
}

ConvertedValue convertValue(const QString& text, ValueKind kind) {
  ConvertedValue value;
  switch (kind) {
    case ValueKind::Date: value.date = Utilitaires::ToDate(text, true); break;
    case ValueKind::Integer:
      value.integer = programNumber(text, TypedValues::NumberKind::Integer).value_or(QString()).toLongLong();
      break;
    case ValueKind::Float:
      if (const std::optional<QString> plain = programNumber(text, TypedValues::NumberKind::Decimal))
        value.real = TypedValues::plainDouble(*plain).value_or(0.0);
      break;
    case ValueKind::Currency:
      if (const std::optional<QString> plain = programNumber(text, TypedValues::NumberKind::Amount))
        value.currency = currencyOf(*plain);
      break;
    case ValueKind::Boolean: value.boolean = Utilitaires::ToBoolean(text); break;
    case ValueKind::Binary: value.bytes = ValueText::fromBinaryText(text).value_or(text.toUtf8()); break;
    case ValueKind::OwnKind: value.own = ValueText::fromUntypedText(text); break;
    case ValueKind::Text: break;
  }
  return value;
}

ReadValue readValue(const FieldTarget& target, const QString& text, const RowOptions& options,
                    const TypedValues::Reader& reader) {
  ReadValue read;
  read.text = text;
  if (target.kind == ValueKind::Binary || target.kind == ValueKind::OwnKind || options.appendWithTab ||
      target.reading.kind == TypedValues::Kind::Text) {
    read.value = convertValue(text, target.kind);
    return read;
  }
  const bool timePart = target.kind == ValueKind::Date && options.onlyTimePart;
  std::optional<TypedValues::Column> timeOfDay;
  if (timePart) {
    timeOfDay = target.reading;
    timeOfDay->kind = TypedValues::Kind::Time;
  }
  TypedValues::Reading reading = reader.read(text, timeOfDay ? *timeOfDay : target.reading);
  if (reading.isRefused()) {
    read.outcome = ReadValue::Outcome::Refused;
    read.reason = reading.refusal.message();
    return read;
  }
  if (reading.isNull()) {
    read.outcome = ReadValue::Outcome::Null;
    return read;
  }
  // The plain form the reader wrote, read back for the kind.
  read.text = std::move(reading.value);
  const QString& plain = read.text;
  switch (target.kind) {
    case ValueKind::Date:
      // A time of day alone joins the stored day (withTimePart). A moment
      // for a column that holds moments is written as the reader wrote it,
      // with its offset, as a page writes it; a date of it only where the
      // date-part option needs one.
      if (!timePart && reading.moment &&
          (target.reading.kind != TypedValues::Kind::DateTimeWithOffset || options.onlyDatePart))
        read.value.date = reading.moment->localWallClock();
      break;
    case ValueKind::Integer: read.value.integer = plain.toLongLong(); break;
    case ValueKind::Float: read.value.real = TypedValues::plainDouble(plain).value_or(0.0); break;
    case ValueKind::Currency: read.value.currency = currencyOf(plain); break;
    case ValueKind::Boolean: read.value.boolean = plain == QLatin1String("1"); break;
    case ValueKind::Binary:
    case ValueKind::OwnKind:
    case ValueKind::Text: break;  // a time of day: the reader's text
  }
  return read;
}

bool readsAsBinary(const QString& text) {
  const bool hexForm = text.size() >= 2 && text.at(0) == u'\\' && (text.at(1) == u'x' || text.at(1) == u'X');
  return !hexForm || ValueText::fromBinaryText(text).has_value();
}

bool isZeroValue(ValueKind kind, const ConvertedValue& value) {
  switch (kind) {
    case ValueKind::Integer: return value.integer == 0;
    case ValueKind::Float: return value.real == 0.0;  // -0 too; NaN compares unequal
    case ValueKind::Currency: return value.currency.isZero();
    default: return false;
  }
}

bool isZeroKeyText(const QString& text) { return Utilitaires::readNumber(text) == 0.0; }

QString optionAnswerText(const QVariant& answer) {
  if (answer.isNull() || !answer.isValid()) return QString();
  if (Utilitaires::IsString(answer)) return answer.toString();
  if (Utilitaires::IsDate(answer)) return DatabaseRecord::textOf(FieldTypes::kTimestamp, answer);
  if (answer.metaType() == QMetaType::fromType<Utilitaires::Currency>())
    return DatabaseRecord::textOf(FieldTypes::kCurrency, answer.value<Utilitaires::Currency>().raw());
  // Numbers and Booleans in C-locale decimal (a Boolean as 1 or 0).
  return DatabaseRecord::textOf(FieldTypes::kText, answer);
}

// ------------------------------------------------------------ new records

void assignNewRecord(DatabaseRecord& record, const FieldTarget& target, const QString& valueText,
                     const ConvertedValue& value, const RowOptions& options) {
  if (valueText.isEmpty()) return;
  const QString& column = target.column;
  if (options.appendWithTab) {
    record.Column(column, record.Column(column) + kTab + valueText);
    return;
  }
  switch (target.kind) {
    case ValueKind::Date: {
      // The date the row already gave the column, read only by the two
      // part options.
      const auto stored = [&record, &column]() -> std::optional<platform::DateTime> {
        return Utilitaires::HasField(record, column) ? record.DateColumn(column) : std::nullopt;
      };
      if (options.onlyTimePart) {
        const std::optional<platform::DateTime> held = stored();
        const auto date = withTimePart(held ? *held : Utilitaires::DateDuJour(), valueText, value.date);
        if (date) setDate(record, target, *date);
      } else if (!value.date) {
        // A date-time naming its offset ("2024-05-01 10:00:00+02", as a
        // timestamptz is exported) goes as written: the write keeps the offset.
        if (ValueText::toDate(valueText)) record.Column(column, valueText);
        return;
      } else if (options.onlyDatePart) {
        const std::optional<platform::DateTime> held = stored();
        setDate(record, target, held ? withDatePart(*held, *value.date) : *value.date);
      } else {
        setDate(record, target, *value.date);
      }
      return;
    }
    case ValueKind::Integer:
      if (options.setToNull && isZeroValue(target.kind, value)) return;
      if (target.typeCode == FieldTypes::kInt64)
        record.Int64Column(column, value.integer);
      else
        record.IntegerColumn(column, value.integer);
      return;
    case ValueKind::Float:
      if (options.setToNull && isZeroValue(target.kind, value)) return;
      if (exactDecimal(target, valueText))
        record.setColumn(column, FieldTypes::kDecimal, valueText);
      else
        record.DoubleColumn(column, value.real);
      return;
    case ValueKind::Currency:
      if (options.setToNull && isZeroValue(target.kind, value)) return;
      record.CurrencyColumn(column, value.currency.raw());
      return;
    case ValueKind::Boolean: record.BooleanColumn(column, value.boolean); return;
    case ValueKind::Binary: record.BlobColumn(column, value.bytes); return;
    case ValueKind::OwnKind: {
      const QMetaType kind = value.own.metaType();
      if (kind == QMetaType::fromType<qint64>())
        record.Int64Column(column, value.own.toLongLong());
      else if (kind == QMetaType::fromType<double>())
        record.DoubleColumn(column, value.own.toDouble());
      else if (kind == QMetaType::fromType<QByteArray>())
        record.BlobColumn(column, value.own.toByteArray());
      else
        // A text of its own kind, the empty text its file marks too.
        record.setColumn(column, FieldTypes::kUnknown, value.own);
      return;
    }
    case ValueKind::Text: record.Column(column, valueText); return;
  }
}

// ------------------------------------------------------------ found records

void appendToField(DatabaseField field, const QString& valueText) {
  field.StringValue(field.StringValue() + kTab + valueText);
}

void writeFieldByKind(DatabaseField field, const FieldTarget& target, const QString& valueText,
                      const ConvertedValue& value, const RowOptions& options) {
  switch (target.kind) {
    case ValueKind::Date: {
      const std::optional<platform::DateTime> stored = field.DateValue();
      if (options.onlyTimePart) {
        const auto date = withTimePart(stored ? *stored : Utilitaires::DateDuJour(), valueText, value.date);
        if (date) field.DateValue(*date);  // the record set knows a date column
      } else if (!value.date) {
        // A moment with its offset, in the column's form, as a new record's
        // write puts it.
        if (const std::optional<TypedValues::SqlMoment> moment = TypedValues::readSqlMoment(valueText))
          field.StringValue(QRXDatabaseModule::QRXColumnDateText(target.typeCode == FieldTypes::kTimestamp, *moment));
        return;
      } else if (options.onlyDatePart) {
        field.DateValue(stored ? withDatePart(*stored, *value.date) : *value.date);
      } else {
        field.DateValue(*value.date);
      }
      return;
    }
    case ValueKind::Integer:
      if (!(options.setToNull && isZeroValue(target.kind, value))) field.IntegerValue(value.integer);
      return;
    case ValueKind::Float:
      if (options.setToNull && isZeroValue(target.kind, value)) return;
      if (exactDecimal(target, valueText))
        field.StringValue(valueText);
      else
        field.DoubleValue(value.real);
      return;
    case ValueKind::Currency:
      if (!(options.setToNull && isZeroValue(target.kind, value))) field.CurrencyValue(value.currency.raw());
      return;
    case ValueKind::Boolean: field.BooleanValue(value.boolean); return;
    case ValueKind::Binary: field.NativeValue(value.bytes); return;
    case ValueKind::OwnKind: field.Value(value.own); return;
    case ValueKind::Text: field.StringValue(valueText); return;
  }
}

void assignFoundRecord(DatabaseField field, const FieldTarget& target, const QString& valueText,
                       const ConvertedValue& value, const RowOptions& options) {
  if (valueText.isEmpty()) return;
  if (options.appendWithTab) {
    appendToField(field, valueText);
    return;
  }
  if (options.doNotReplace && !field.StringValue().isEmpty()) return;
  writeFieldByKind(field, target, valueText, value, options);
}

QString readIntoNewRecord(DatabaseRecord& record, qint64 database, const QString& tableField, const QString& text,
                          const QString& optionsText) {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(database);
  const std::shared_ptr<QRXField> field = db ? db->GetField(tableField) : nullptr;
  if (!field) return WindowImportTabuledText::kErrorUnknownField() + tableField;
  const FieldTarget target = fieldTarget(*field);
  const RowOptions options = rowOptions(optionsText);
  if (target.kind == ValueKind::Binary && !readsAsBinary(text))
    return field->TableFieldName() + QStringLiteral(", \"") + text + QStringLiteral("\": ") + ImportRun::kNotHexBytes();
  const ReadValue read = readValue(target, text, options, TypedValues::Reader(platform::desktop().locale()));
  if (read.outcome == ReadValue::Outcome::Refused) return read.reason;
  if (read.outcome == ReadValue::Outcome::Value) assignNewRecord(record, target, read.text, read.value, options);
  return QString();
}

}  // namespace qrximport
