// Export texts of bytes and of untyped reals and texts (see FileValueText.h).
#include "export/FileValueText.h"

#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"

namespace qrxexport {

std::optional<QByteArray> fileValueText(const DatabaseField& field) {
  if (field.IsNull()) return std::nullopt;
  const int kind = field.ValueType();
  if (FieldTypes::isBinary(kind)) return ValueText::binaryText(field.NativeValue()).toLatin1();
  if (!field.IsUntyped()) return std::nullopt;
  if (kind == FieldTypes::kDouble) return ValueText::untypedRealText(field.DoubleValue()).toLatin1();
  if (kind != FieldTypes::kText) return std::nullopt;
  // Most texts are written as they are: their stored bytes, not copied.
  const QString text = field.StringValue();
  const QString form = ValueText::untypedText(text);
  if (form.size() == text.size()) return std::nullopt;
  return form.toUtf8();
}

}  // namespace qrxexport
