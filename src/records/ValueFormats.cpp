// Value formats by name and the UTC offset of PostgreSQL timestamp
// literals. See ValueFormats.h.
#include "records/ValueFormats.h"

#include "db/FieldValueKinds.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "util/Dates.h"
#include "util/Numbers.h"
#include "util/Strings.h"

#include <cmath>
#include <cstdio>

namespace QRXDatabaseModule {
namespace {

using platform::DateTime;

bool is(const QString& name, const char* candidate) {
  return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
}

// The width is a minimum, not a limit: padded(5, 2) gives "05", while padded(2026, 2) keeps all
// four digits.
QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

QString abbreviatedWithWeekday(const DateTime& date, const QLocale& locale) {
  // A first word shorter than three characters is taken whole.
  const QString firstWord = date.longDate(locale).section(QLatin1Char(' '), 0, 0);
  return firstWord.left(3) + QLatin1Char(' ') + date.abbreviatedDate(locale);
}

// A plain number with "." as the point: optional blanks and sign, digits
// with at most one point, an optional exponent. Thousands separators, names
// such as "inf" and empty texts are no numbers.
bool isPlainNumber(const QString& text) {
  // The scan below moves i over each part a number may have, in order, and the text passes only if
  // i ends exactly at its end. Blanks around the number are dropped first; a blank inside it, as
  // in "1 000", stops the scan early.
  const QString t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  int digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // isDigit() also accepts the decimal digits of other scripts; the bound of 128 keeps only 0 to
    // 9.
    if (c.isDigit() && c.unicode() < 128) {
      ++digits;
    } else if (c == QLatin1Char('.') && !point) {
      point = true;
    } else {
      // A second point ends up here too: "1.2.3" stops with i at 3 of 5 characters, and the final
      // comparison refuses it.
      break;
    }
  }
  // Digits may stand on either side of the point, so "5." and ".5" pass, while a lone sign or a
  // lone point is refused.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    ++i;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    int exponentDigits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
      ++i;
      ++exponentDigits;
    }
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (exponentDigits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

// The names are tried from top to bottom and the last return takes whatever is left, an empty or
// misspelt name included. A new format name has to be tested above that return to have any effect.
QString QRXFormatDate(const std::optional<platform::DateTime>& date, const QString& formatName) {
  if (!date) return QString();
  const DateTime& d = *date;
  using Utilitaires::KeptDayText;
  // These two wrap the locale-dependent texts in the shape KeptDayText is given, a function of a
  // day and a locale, which abbreviatedWithWeekday has already.
  const auto shortDay = [](const DateTime& day, const QLocale& locale) { return day.shortDate(locale); };
  const auto longDay = [](const DateTime& day, const QLocale& locale) { return day.longDate(locale); };
  if (is(formatName, "DD/MM/YY")) return KeptDayText(d, shortDay);
  if (is(formatName, "DD/MM/YYYY")) return Utilitaires::ShortDateWithLongYear(d);
  if (is(formatName, "DD MMM YYYY")) return KeptDayText(d, longDay);
  if (is(formatName, "SQL")) return d.sqlDate();
  if (is(formatName, "SQLDATE")) {
    // Built from the zero-padded parts, so no locale takes part: 5 March 2026 gives "2026-03-05".
    return padded(d.year(), 4) + QLatin1Char('-') + padded(d.month(), 2) + QLatin1Char('-') + padded(d.day(), 2);
  }
  if (is(formatName, "SQLONLYTIME")) {
    return padded(d.hour(), 2) + QLatin1Char(':') + padded(d.minute(), 2) + QLatin1Char(':') + padded(d.second(), 2);
  }
  if (is(formatName, "SQLTIME")) return d.sqlDateTime();
  if (is(formatName, "SHORT")) return KeptDayText(d, shortDay);
  if (is(formatName, "ABBREVIATED") || is(formatName, "ABREV")) return KeptDayText(d, abbreviatedWithWeekday);
  if (is(formatName, "LONG")) return KeptDayText(d, longDay);
  return KeptDayText(d, [](const DateTime& day, const QLocale& locale) { return day.abbreviatedDate(locale); });
}

QString QRXFormatDate(const QString& text, const QString& formatName) {
  const std::optional<DateTime> date = Utilitaires::ToDate(text, true);
  if (!date) return text;
  // The argument is an optional date, so this calls the overload above and not this function
  // again.
  return QRXFormatDate(date, formatName);
}

QString QRXFormatTime(const QString& timeText, const QString& formatName) {
  DateTime moment = DateTime::now();
  // Today at that time of day; a text the SQL reader refuses is handed back
  // as it came, since the callers want a display text in any case.
  if (!moment.setSqlDateTime(moment.sqlDate() + QLatin1Char(' ') + timeText.trimmed())) return timeText;
  if (is(formatName, "SHORT") || is(formatName, "HH:MM")) return moment.shortTime();
  if (is(formatName, "LONG") || is(formatName, "HH:MM:SS")) return moment.longTime();
  return timeText;
}

QString QRXFormatNumber(const QString& text, const QString& mask) {
  if (mask.isEmpty()) return text;
  QString pointed = text;
  // Done on a copy, since the text itself is const: "12,5" is read as "12.5".
  pointed.replace(QLatin1Char(','), QLatin1Char('.'));
  return Utilitaires::formatNumber(Utilitaires::readNumber(pointed), mask);
}

// The second try reads each comma as a point, so "1,5" passes. "1.234,5" becomes "1.234.5", whose
// two points are refused, so a text mixing both marks is no number.
bool QRXisNumeric(const QString& text) {
  if (isPlainNumber(text)) return true;
  QString pointed = text;
  pointed.replace(QLatin1Char(','), QLatin1Char('.'));
  return isPlainNumber(pointed);
}

namespace {

// The field only refers weakly to its table. Once that table is gone, or has no database, the
// field counts as not on PostgreSQL, and the functions below fall back to 64-bit integers and four
// decimals for amounts.
bool onPostgres(const QRXField& field) {
  const std::shared_ptr<QRXTable> table = field.mParent.lock();
  return table && table->mParent && table->mParent->Engine() == dbPostgreSQL;
}

}  // namespace

int QRXAmountDecimals(const QRXField& field) {
  const bool decimals = field.IsaCurrency() || field.IsaFloat() || field.FieldType == FieldTypes::kDecimal;
  // A declared scale comes first, even for a currency column: an amount column with scale 3 keeps
  // three decimals on any engine.
  if (decimals && field.Scale >= 0) return int(field.Scale);
  // PostgreSQL's money keeps the two decimals of its server's currency,
  // and rounds to them itself; any other amount column holds the
  // framework's amounts, in ten-thousandths.
  if (field.IsaCurrency()) return onPostgres(field) ? 2 : 4;
  return -1;
}

TypedValues::Column QRXTypedColumn(const QRXField& field) {
  using TypedValues::Kind;
  TypedValues::Column column;
  column.name = field.ColumnName;
  column.nullable = !field.NotNull;
  column.kind = qrxschema::valueKind(field);
  const bool postgres = onPostgres(field);
  if (column.kind == Kind::Integer) {
    // Off PostgreSQL the declared type is left empty on purpose, so neither name below matches and
    // the column gets 64 bits, whatever its declaration says.
    const QString type = postgres ? field.DeclaredType : QString();
    const qint64 bits = type == QLatin1String("int2") ? 16 : type == QLatin1String("int4") ? 32 : 64;
    if (bits < 64) {
      // For int2, 1 shifted by 15 less 1 is 32767, and the minimum follows from it as -32768. The
      // 64-bit case is kept out because the same shift by 63 would overflow; such a column keeps
      // the bounds TypedValues::Column starts with.
      column.maximum = (qint64(1) << (bits - 1)) - 1;
      column.minimum = -column.maximum - 1;
    }
  } else if (column.kind == Kind::Amount || column.kind == Kind::Decimal) {
    column.scale = QRXAmountDecimals(field);
    // A declared numeric(p,s) holds p - s digits before the mark on every
    // engine: SQLite would store any number, where a copy of the file on
    // a server would then refuse it.
    if (field.Scale >= 0) column.precision = int(field.Precision);
  }
  return column;
}

TypedValues::Reading QRXReadTypedValue(const QRXField& field, const QString& text) {
  return TypedValues::read(text, QRXTypedColumn(field), platform::desktop().locale());
}

TypedValues::Reading QRXReadStoredValue(const QRXField& field, const QString& text) {
  // Stored numbers have a point as the decimal mark whatever the desktop's language. Under a
  // German locale the point in "1234.50" would be taken for a thousands separator.
  return TypedValues::read(text, QRXTypedColumn(field), QLocale::c());
}

QString QRXColumnDateText(const QRXField& field, const TypedValues::SqlMoment& moment) {
  return QRXColumnDateText(field.IsaTimeStamp(), moment);
}

QString QRXColumnDateText(bool timestamp, const TypedValues::SqlMoment& moment) {
  // A date column takes the day alone: the time, the fraction and the offset are dropped here.
  if (!timestamp) return moment.wallClock.sqlDate();
  // The fraction is joined on with nothing between, so it has to bring its own decimal point.
  QString text = moment.wallClock.sqlDateTime() + moment.fraction;
  if (moment.offsetSeconds) text += u' ' + moment.offsetText();
  return text;
}

bool QRXHoldsAmounts(const QRXField& field, int valueType) {
  return field.IsaCurrency() || field.FieldType == FieldTypes::kDecimal || (field.IsaFloat() && field.Scale >= 0) ||
         (field.IsaFloat() && valueType == FieldTypes::kDecimal);
}

QString QRXAmountText(const QString& stored) {
  if (stored.trimmed().isEmpty()) return stored;
  const std::optional<qint64> amount = ValueText::parseCurrency(stored);
  // From here on the text is known to parse as an amount, so the search for the point below deals
  // with a number.
  if (!amount) return stored;
  const qsizetype point = stored.indexOf(QLatin1Char('.'));
  if (point >= 0) {
    // Starting at the point makes the difference below 0 when all decimals are zeros, as in
    // "5.000".
    qsizetype last = point;  // the last significant decimal
    for (qsizetype i = point + 1; i < stored.size() && stored.at(i).isDigit(); ++i)
      if (stored.at(i) != QLatin1Char('0')) last = i;
    // An amount counts ten-thousandths, so a fifth significant decimal would be lost. "12.34560"
    // has its last significant decimal 4 places after the point and goes on; "1.23456" has it 5
    // places after and is returned as stored.
    if (last - point > 4) return stored;
  }
  return Utilitaires::localeAmountText(Utilitaires::Currency::fromRaw(*amount));
}

QString QRXBinarySizeText(qint64 bytes) {
  return bytes == 1 ? platform::localized("QRXBinarySizeField", "kOneByte", "(1 byte)")
                    : platform::localized("QRXBinarySizeField", "kBytes", "(%1 bytes)").arg(bytes);
}

QString QRXUntypedValueText(const DatabaseField& value) {
  // A null shows like a stored empty text, so the result cannot tell the two apart.
  if (value.IsNull()) return QString();
  const int kind = value.ValueType();
  if (FieldTypes::isBinary(kind)) return QRXBinarySizeText(value.NativeValue().size());
  if (kind == FieldTypes::kDouble) return ValueText::untypedRealText(value.DoubleValue());
  return value.StringValue();
}

QString postgresTimezoneOffsetAt(const platform::DateTime& moment) {
  // The offset comes in hours with a fraction: 5.5 gives 330 minutes. Rounding, rather than
  // cutting, keeps a product that falls just under a whole minute from losing that minute.
  const qint64 minutes = std::llround(moment.gmtOffset() * 60.0);
  // The sign is written apart from the digits. -210 minutes gives "-03:30"; dividing the negative
  // number itself would put a minus before the minutes as well.
  const qint64 magnitude = minutes < 0 ? -minutes : minutes;
  // Written for every timestamp a server insert sends: one formatting.
  char text[48];
  std::snprintf(text, sizeof text, "%c%02lld:%02lld", minutes < 0 ? '-' : '+', static_cast<long long>(magnitude / 60),
                static_cast<long long>(magnitude % 60));
  return QString::fromLatin1(text);
}

QString postgresGetLocalTimezone(const QRXDatabase*) { return postgresTimezoneOffsetAt(DateTime::now()); }

QString postgresTimestampText(const platform::DateTime& moment) {
  // Both parts come from the same moment, so a July time written in January carries July's offset:
  // in Paris "+02:00", where the current offset would be "+01:00" and name another instant.
  return moment.sqlDateTime() + QLatin1Char(' ') + postgresTimezoneOffsetAt(moment);
}

}  // namespace QRXDatabaseModule
