// Fuzz target: the reader of typed values, which reads what users type
// (pages, cells, Replace, Find, the clipboard, imported files) before
// anything is written or searched. The first byte picks the locale (C,
// en_US, en_GB, de_DE, fr_FR) and the bounds of the column (64 bits or 16
// bits, numeric(10,2) or none); the rest is the text, read for every kind.
//
// Invariants, for any input and each kind:
//  - the outcome is one of three: a value in the kind's one plain form, NULL
//    (only for blanks, or the empty text), or a refusal naming the field
//    and quoting the text as typed;
//  - a value reads back as itself in the C locale (the form the database
//    layer writes is one the reader takes again unchanged);
//  - a number kind never takes a text holding a letter (the exponent's "e"
//    of a decimal apart), and a value stays within the column's bounds;
//  - a date's year has four digits (1 to 9999), a date-time holds no
//    offset, and a moment's offset is one of a real zone;
//  - an SQL moment read from the text reads back the same from the text it
//    writes;
//  - digits, a "." and digits read as the same number as with the locale's
//    own decimal mark in place of the ".", where the "." cannot be the
//    locale's grouping of thousands.
#include "support/FuzzSupport.h"

#include "platform/Regex.h"
#include "util/TypedValues.h"

using TypedValues::Column;
using TypedValues::Kind;

namespace {

QLocale localeOf(uint8_t byte) {
  switch (byte % 5) {
    case 0: return QLocale::c();
    case 1: return QLocale(QLocale::English, QLocale::UnitedStates);
    case 2: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 3: return QLocale(QLocale::German, QLocale::Germany);
    default: return QLocale(QLocale::French, QLocale::France);
  }
}

// The plain form of each kind's values.
const platform::Regex& formOf(Kind kind) {
  static const platform::Regex integer(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
  static const platform::Regex decimal(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?(e-?[0-9]{1,4})?$"));
  static const platform::Regex amount(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]{0,3}[1-9])?$"));
  static const platform::Regex boolean(QStringLiteral("^[01]$"));
  static const platform::Regex date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  static const platform::Regex time(QStringLiteral("^[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?$"));
  // A date-time column holds local times: an offset typed is worked in.
  static const platform::Regex dateTime(
      QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?$"));
  static const platform::Regex moment(QStringLiteral(
      "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?[+-](0[0-9]|1[0-5]):[0-5][0-9]$"));
  static const platform::Regex anything(QStringLiteral("(?s)^.*$"));
  switch (kind) {
    case Kind::Integer: return integer;
    case Kind::Decimal: return decimal;
    case Kind::Amount: return amount;
    case Kind::Boolean: return boolean;
    case Kind::Date: return date;
    case Kind::Time: return time;
    case Kind::DateTime: return dateTime;
    case Kind::DateTimeWithOffset: return moment;
    case Kind::Text: return anything;
  }
  return anything;
}

bool holdsLetter(const QString& text, Kind kind) {
  for (QChar c : text)
    if (c.isLetter() && !(kind == Kind::Decimal && (c == u'e' || c == u'E'))) return true;
  return false;
}

bool isNumber(Kind kind) { return kind == Kind::Integer || kind == Kind::Decimal || kind == Kind::Amount; }

void check(const QString& text, const Column& column, const QLocale& locale) {
  const TypedValues::Reading r = TypedValues::read(text, column, locale);
  const QString where =
      QStringLiteral("%1 as kind %2 in %3").arg(fuzz::shown(text)).arg(int(column.kind)).arg(locale.name());
  if (r.isNull()) {
    FUZZ_CHECK(column.kind == Kind::Text ? text.isEmpty() : text.trimmed().isEmpty(),
               where + QStringLiteral(" is NULL"));
    return;
  }
  if (r.isRefused()) {
    FUZZ_CHECK(r.refusal.text == text && r.refusal.field == column.name, where + QStringLiteral(" refused unnamed"));
    FUZZ_CHECK(r.refusal.message().contains(text), where + QStringLiteral(": ") + r.refusal.message());
    return;
  }
  FUZZ_CHECK(formOf(column.kind).match(r.value).hasMatch(),
             where + QStringLiteral(" written as ") + fuzz::shown(r.value));
  if (isNumber(column.kind)) FUZZ_CHECK(!holdsLetter(text, column.kind), where + QStringLiteral(" = ") + r.value);
  if (column.kind == Kind::Integer) {
    const qint64 value = r.value.toLongLong();
    FUZZ_CHECK(value >= column.minimum && value <= column.maximum, where + QStringLiteral(" = ") + r.value);
  }
  if (column.kind == Kind::Date || column.kind == Kind::DateTime || column.kind == Kind::DateTimeWithOffset) {
    const int year = r.value.left(r.value.indexOf(u'-', 1)).toInt();
    FUZZ_CHECK(year >= 1 && year <= 9999, where + QStringLiteral(" = ") + r.value);
    // The moment handed beside the plain form is that form read again.
    const std::optional<TypedValues::SqlMoment> plain = TypedValues::readSqlMoment(r.value);
    FUZZ_CHECK(plain && r.moment && plain->wallClock == r.moment->wallClock && plain->fraction == r.moment->fraction &&
                   plain->offsetSeconds == r.moment->offsetSeconds && plain->hasTime == r.moment->hasTime,
               where + QStringLiteral(" = ") + r.value + QStringLiteral(", its moment differs"));
  }
  const TypedValues::Reading again = TypedValues::read(r.value, column, QLocale::c());
  FUZZ_CHECK(again.isValue() && again.value == r.value, where + QStringLiteral(" = ") + r.value +
                                                            QStringLiteral(", read back as ") +
                                                            (again.isValue() ? again.value : again.refusal.message()));
}

void sqlMoment(const QString& text) {
  const std::optional<TypedValues::SqlMoment> m = TypedValues::readSqlMoment(text);
  if (!m || m->wallClock.year() < 1) return;
  const QString written = m->wallClock.sqlDateTime() + m->fraction + m->offsetText();
  const std::optional<TypedValues::SqlMoment> back = TypedValues::readSqlMoment(written);
  FUZZ_CHECK(back && back->wallClock == m->wallClock && back->fraction == m->fraction &&
                 back->offsetSeconds == m->offsetSeconds,
             fuzz::shown(text) + QStringLiteral(" written as ") + written);
}

// "12.5" in de_DE reads as "12,5" does; "1.234" there groups thousands.
void pointAsTheLocalesMark(const QString& text, const Column& column, const QLocale& locale) {
  static const platform::Regex plain(QStringLiteral("^[+-]?([0-9]+)\\.([0-9]+)$"));
  const platform::RegexMatch m = plain.match(text);
  if (!m.hasMatch() || locale.decimalPoint() == QStringLiteral(".")) return;
  if (locale.groupSeparator() == QStringLiteral(".") && m.captured(1).size() <= 3 && m.captured(2).size() == 3) return;
  QString marked = text;
  marked.replace(u'.', locale.decimalPoint());
  const TypedValues::Reading a = TypedValues::read(text, column, locale);
  const TypedValues::Reading b = TypedValues::read(marked, column, locale);
  FUZZ_CHECK(a.outcome == b.outcome && a.value == b.value,
             fuzz::shown(text) + QStringLiteral(" in ") + locale.name() + QStringLiteral(": ") +
                 (a.isValue() ? a.value : a.refusal.message()) + QStringLiteral(" but ") + fuzz::shown(marked) +
                 QStringLiteral(": ") + (b.isValue() ? b.value : b.refusal.message()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QLocale locale = localeOf(data[0]);
  const QString text = fuzz::text(data + 1, size - 1);
  Column column;
  column.name = QStringLiteral("Field");
  if (data[0] & 0x40) {
    column.minimum = -32768;
    column.maximum = 32767;
    column.precision = 10;
    column.scale = 2;
  }
  for (Kind kind : {Kind::Text, Kind::Integer, Kind::Decimal, Kind::Amount, Kind::Boolean, Kind::Date, Kind::Time,
                    Kind::DateTime, Kind::DateTimeWithOffset}) {
    column.kind = kind;
    check(text, column, locale);
    if (kind == Kind::Decimal || kind == Kind::Amount) pointAsTheLocalesMark(text, column, locale);
  }
  sqlMoment(text);
  return 0;
}
