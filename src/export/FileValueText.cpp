// Export texts of bytes and of untyped reals (see FileValueText.h).
#include "export/FileValueText.h"

#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"

namespace qrxexport {

std::optional<QByteArray> fileValueText(const DatabaseField& field) {
  if (field.IsNull()) return std::nullopt;
  const int kind = field.ValueType();
  if (FieldTypes::isBinary(kind)) return ValueText::binaryText(field.NativeValue()).toLatin1();
  if (kind == FieldTypes::kDouble && field.IsUntyped())
    return ValueText::untypedRealText(field.DoubleValue()).toLatin1();
  return std::nullopt;
}

}  // namespace qrxexport
