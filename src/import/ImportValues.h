// The import run's values as plain functions, tested without a window: the
// option flags of a mapping row's options text, a source text converted by
// the kind of its destination field, and the writes of a converted value
// into a new record (a DatabaseRecord the row will insert) or into the
// field of a found record (a record set in edit mode).
//
// A run reads each value through readValue (the one reader of typed
// values); convertValue alone never fails (a text it cannot read gives no
// date, 0, 0.0 or false) and serves texts the program wrote itself, its
// numbers read by the same reader in the C locale. A
// binary value written in the hex form whose digits are not hex
// (readsAsBinary) is refused too, never stored as the bytes of its text. Every option compares the whole options text,
// letter case ignored, nothing trimmed: several options joined by "," set none.
//
// Values reach SQL only through the record writes, bound or as parsed
// literals; nothing here builds SQL.
#pragma once

#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "platform/DateTime.h"
#include "util/Numbers.h"
#include "util/TypedValues.h"

#include <QString>
#include <QVariant>
#include <optional>

class QRXField;

namespace qrximport {

// The row options that change how a value is written (at most one holds:
// the texts differ). Key Field and the two Create options set none.
struct RowOptions {
  bool appendWithTab = false;
  bool doNotReplace = false;
  bool onlyDatePart = false;
  bool onlyTimePart = false;
  bool setToNull = false;
};
// The flags of an options text, against the window's option texts.
RowOptions rowOptions(const QString& optionsText);

// The kind that decides a value's conversion and write, tested in this
// order: columns of no declared type (each value takes the kind its text
// shows: ValueText::fromUntypedText), binary columns, dates (date and
// timestamp), integers, floats (decimals included), currency, Booleans;
// everything else is written as text.
enum class ValueKind { OwnKind, Binary, Date, Integer, Float, Currency, Boolean, Text };
ValueKind valueKindOf(const QRXField& field);

// Where a value goes: the column as records and record sets name it, its
// kind, and its type code (a date column takes a date, a timestamp its
// date and time; a 64-bit integer column its own code; a column that keeps
// decimals exactly, qrxschema::holdsExactDecimals, FieldTypes::kDecimal).
struct FieldTarget {
  QString column;
  ValueKind kind = ValueKind::Text;
  int typeCode = 0;
  // The column to the reader of typed values, named "table.field" in its
  // refusals: worked out once for all the values a run reads into it.
  TypedValues::Column reading;
};
FieldTarget fieldTarget(const QRXField& field);

// A text converted for a kind; only the member of that kind is meaningful.
struct ConvertedValue {
  std::optional<platform::DateTime> date;
  qint64 integer = 0;
  double real = 0.0;
  Utilitaires::Currency currency;
  bool boolean = false;
  // Binary: the bytes of a text in the hex form the exports write
  // (ValueText::binaryText), else the text's own UTF-8 bytes.
  QByteArray bytes;
  // OwnKind: a qint64, a double, bytes or the text.
  QVariant own;
};
ConvertedValue convertValue(const QString& text, ValueKind kind);

// A value text read for its destination field by the one reader of typed
// values (util/TypedValues.h, in the user's locale) and converted for the
// field's kind: a value (text: what the assignments below take as the value
// text), no value (blanks alone: nothing written), or refused, in words
// naming the field and the text (reason: the row is then skipped). Text and
// binary destinations, and an appended value, take the text as it is; the
// time-part option reads it as a time of day.
struct ReadValue {
  enum class Outcome { Value, Null, Refused };
  Outcome outcome = Outcome::Value;
  QString text;
  ConvertedValue value;
  QString reason;
};
ReadValue readValue(const FieldTarget& target, const QString& text, const RowOptions& options,
                    const TypedValues::Reader& reader);

// Whether a text gives a binary column its bytes: a text in the hex form
// ("\x" or "\X", then pairs of hex digits) does when its digits are whole
// pairs of hex digits; any other text does, as its UTF-8 bytes.
bool readsAsBinary(const QString& text);

// The converted value of a number kind is zero (an integer 0, a double 0
// or -0 but not NaN, an amount of 0); false for the other kinds.
bool isZeroValue(ValueKind kind, const ConvertedValue& value);

// The primary-key guard: the number the text begins with (leading blanks
// and one sign allowed) is 0, so "0", "0.0", "abc" and "a1" are refused and
// "7", " -3" and "12abc" pass.
bool isZeroKeyText(const QString& text);

// A plug-in option's answer as the text to import: a text as it is, a
// number in C-locale decimal, a date as SQL date-time, no value as "".
QString optionAnswerText(const QVariant& answer);

// ---- rules for a new record (every read and write names target.column)
// A1 to A9: the value written as the option and the kind say; nothing for
// an empty value text.
void assignNewRecord(DatabaseRecord& record, const FieldTarget& target, const QString& valueText,
                     const ConvertedValue& value, const RowOptions& options);

// A new record's column given a file's text for the field ("table.field")
// of the database at that index (QRXDatabaseModule), as a run gives it:
// read by the one reader in the user's locale for the field's kind and the
// options text, then assigned (assignNewRecord). An empty value sets
// nothing (the column's default, else NULL). The answer is the refusal in
// words naming the field and the text (an unknown field, a value the
// reader or the column refuses), with nothing set; empty otherwise. The
// generated import methods call it (ImportMethodGenerator.h).
QString readIntoNewRecord(DatabaseRecord& record, qint64 database, const QString& tableField, const QString& text,
                          const QString& optionsText);

// ---- rules for a found record: the field of a record set in edit mode
// B1: the stored text, a Tab and the value text (a NULL reads as "").
void appendToField(DatabaseField field, const QString& valueText);
// B3: the value written by its kind (the date options against the stored
// date; a field without a date takes them as a new record does). The
// time-part option keeps the stored day and takes the value's time of day,
// and writes nothing when neither reads: a stored date never becomes NULL.
void writeFieldByKind(DatabaseField field, const FieldTarget& target, const QString& valueText,
                      const ConvertedValue& value, const RowOptions& options);
// B1 to B4: append, keep a stored non-empty value under "Do not Replace if
// already Exists", else write by kind; nothing for an empty value text.
void assignFoundRecord(DatabaseField field, const FieldTarget& target, const QString& valueText,
                       const ConvertedValue& value, const RowOptions& options);

}  // namespace qrximport
