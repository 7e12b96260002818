// Fuzz target: the typed-number rule, which reads what users type into
// number fields before a save writes it. The first byte picks the locale
// (United States, Germany, France, Switzerland, the C locale); the rest is
// the typed text.
//
// Invariants, for any input and each kind of number:
//  - what is accepted is written plainly: an optional "-" (never before a
//    zero), digits, "." and digits, and for decimals an exponent;
//  - that plain text reads back as itself, in any locale's C form;
//  - an integer fits in 64 bits, an amount keeps at most four decimals,
//    a decimal is a finite double;
//  - a text holding a letter (the exponent's "e" of a decimal apart) is
//    never a number.
#include "support/FuzzSupport.h"

#include "platform/Regex.h"
#include "util/TypedNumbers.h"

#include <cmath>

using Utilitaires::NumberKind;

namespace {

QLocale localeOf(uint8_t byte) {
  switch (byte % 5) {
    case 0: return QLocale(QLocale::English, QLocale::UnitedStates);
    case 1: return QLocale(QLocale::German, QLocale::Germany);
    case 2: return QLocale(QLocale::French, QLocale::France);
    case 3: return QLocale(QLocale::German, QLocale::Switzerland);
    default: return QLocale::c();
  }
}

const char* nameOf(NumberKind kind) {
  switch (kind) {
    case NumberKind::Integer: return "integer";
    case NumberKind::Currency: return "amount";
    case NumberKind::Decimal: return "decimal";
  }
  return "?";
}

bool holdsLetter(const QString& text, NumberKind kind) {
  for (QChar c : text)
    if (c.isLetter() && !(kind == NumberKind::Decimal && (c == u'e' || c == u'E'))) return true;
  return false;
}

void check(const QString& text, NumberKind kind, const QLocale& locale) {
  const std::optional<QString> read = Utilitaires::ReadTypedNumber(text, kind, locale);
  const QString where =
      QStringLiteral("%1 as %2 in %3").arg(fuzz::shown(text), QLatin1String(nameOf(kind)), locale.name());
  if (!read) return;
  FUZZ_CHECK(!holdsLetter(text, kind), where + QStringLiteral(" read as ") + *read);

  static const platform::Regex plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?(e-?[0-9]{1,4})?$"));
  FUZZ_CHECK(plain.match(*read).hasMatch(), where + QStringLiteral(" written as ") + fuzz::shown(*read));
  static const platform::Regex negativeZero(QStringLiteral("^-0(\\.0*)?(e|$)"));
  FUZZ_CHECK(!negativeZero.match(*read).hasMatch(), where + QStringLiteral(" written as ") + *read);

  const std::optional<QString> again = Utilitaires::ReadTypedNumber(*read, kind, QLocale::c());
  FUZZ_CHECK(again && *again == *read,
             where + QStringLiteral(" = ") + *read + QStringLiteral(", read back as ") + again.value_or("none"));

  switch (kind) {
    case NumberKind::Integer: {
      bool ok = false;
      read->toLongLong(&ok);
      FUZZ_CHECK(ok && !read->contains(u'.'), where + QStringLiteral(" is no 64-bit integer: ") + *read);
      break;
    }
    case NumberKind::Currency: {
      const qsizetype point = read->indexOf(u'.');
      FUZZ_CHECK(point < 0 || read->size() - point - 1 <= 4,
                 where + QStringLiteral(" keeps too many decimals: ") + *read);
      break;
    }
    case NumberKind::Decimal: {
      bool ok = false;
      const double value = read->toDouble(&ok);
      FUZZ_CHECK(ok && std::isfinite(value), where + QStringLiteral(" is no finite double: ") + *read);
      break;
    }
  }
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
  for (NumberKind kind : {NumberKind::Integer, NumberKind::Decimal, NumberKind::Currency}) check(text, kind, locale);
  return 0;
}
