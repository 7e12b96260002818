// The text an export file holds for a value whose record-set text would not
// read back as the same value: bytes, which read as UTF-8 lose what is no
// UTF-8, are written in their hex form ("\x89504e47…", ValueText::binaryText);
// and in a column that declares no type (SQLite), where each value keeps a
// kind of its own, a real is written so that it never reads as an integer
// (ValueText::untypedRealText: 2.0 is "2.0"), and a text that would read as
// a number, as bytes or as no value so that it reads as itself
// (ValueText::untypedText: the text '42' is "'42", the empty text "'"). The
// import reads them back to the same kind and value. Every other value is
// written as its record set's text, by the caller's own rules.
#pragma once

#include "db/engine/RecordSet.h"

#include <QByteArray>
#include <optional>

namespace qrxexport {

// The value's text when it needs one of the forms above; none for NULL and
// for a value written as its record set's text.
std::optional<QByteArray> fileValueText(const DatabaseField& field);

}  // namespace qrxexport
