// The kind of value a field holds, and its empty-text rule.
#include "db/FieldValueKinds.h"

#include "db/QRXField.h"
#include "db/engine/FieldTypes.h"

namespace qrxschema {

// Asks the field's type predicates in turn and the first that holds decides, so a field answering
// to both currency and float is an Amount, not a Decimal.
TypedValues::Kind valueKind(const QRXField& field) {
  using TypedValues::Kind;
  if (field.IsaInteger()) return Kind::Integer;
  if (field.IsaCurrency()) return Kind::Amount;
  if (field.IsaFloat()) return Kind::Decimal;
  if (field.IsaBoolean()) return Kind::Boolean;
  if (field.IsaTime()) return Kind::Time;
  if (field.IsaTimeStamp()) return field.WithTimeZone ? Kind::DateTimeWithOffset : Kind::DateTime;
  if (field.IsaDate()) return Kind::Date;
  return Kind::Text;
}

bool emptyTextIsNull(const QRXField& field) { return TypedValues::emptyIsNull(valueKind(field), !field.NotNull); }

bool holdsExactDecimals(const QRXField& field) {
  // The declared type is compared whole and with regard to case: "NUMERIC" or "numeric(10,2)"
  // counts only when the field type is kDecimal.
  return field.FieldType == FieldTypes::kDecimal || field.DeclaredType == QLatin1String("numeric");
}

}  // namespace qrxschema
