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
// What the empty text written into the column stands for
// (TypedValues::emptyText): NULL, refused for a text column that must have
// a value, or, in a new record (newRecord), that column's default where it
// has one.
TypedValues::EmptyText emptyText(const QRXField& field, bool newRecord = false);
// The empty text written into the column is NULL.
bool emptyTextIsNull(const QRXField& field);

}  // namespace qrxschema
