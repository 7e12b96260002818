// What the reader of typed values (util/TypedValues.h) knows of a field of
// the schema model without its engine: the kind of value the column holds,
// and the one empty-text rule applied to it. The record writes, the page's
// choice boxes and the refusals told to the user ask here.
#pragma once

#include "util/TypedValues.h"

class QRXField;

namespace qrxschema {

// From the field's type predicates and, for a timestamp, WithTimeZone; Text
// for every other column.
TypedValues::Kind valueKind(const QRXField& field);
// The empty text written into the column is NULL (TypedValues::emptyIsNull):
// false only for a text column that must have a value, which takes the
// empty text.
bool emptyTextIsNull(const QRXField& field);
// The column keeps decimals exactly as written (SQLite's DECIMAL and
// NUMERIC, PostgreSQL's numeric, which the model counts among the
// doubles): its values go to the engine as their digits, never through a
// double, which would bend those past the fifteenth.
bool holdsExactDecimals(const QRXField& field);

}  // namespace qrxschema
