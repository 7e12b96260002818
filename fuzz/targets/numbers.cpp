// Fuzz target: the number readers of the utility module, which read what
// users type and files hold ("1 234,5", "150.00-", "12.5 kg"), and the
// texts those numbers are written back as.
//
// Invariants, for any input text:
//  - ToInteger and ToCurrency read without overflow (UBSan watches), and
//    the value each gives reads back the same from its own plain text;
//  - ToDouble and readNumber give values that read back exactly from their
//    shortest decimal text;
//  - an amount written by FormatMontant reads back as that amount to the
//    cent (as far as the double it goes through holds it);
//  - a colour read by ToColor reads back the same from colorToText.
#include "support/FuzzSupport.h"

#include "util/Numbers.h"

#include <cmath>
#include <limits>

using Utilitaires::Currency;

namespace {

// "-1234.5678": sign, whole part, point and four decimals, from the raw
// count, so every amount has one exact text.
QString plainAmount(Currency amount) {
  const qint64 raw = amount.raw();
  const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
  return QStringLiteral("%1%2.%3")
      .arg(raw < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// FormatMontant writes the amount through a double, as the historical
// function did: what it writes is the amount to the cent, give or take what
// the double lost (half a cent at most, plus one unit in the last place of
// a double, 2^-52 of the amount).
bool isWithinACentOf(Currency written, Currency amount) {
  using Wide = __int128;
  const Wide difference = Wide(written.raw()) - Wide(amount.raw());
  const Wide magnitude = amount.raw() < 0 ? -Wide(amount.raw()) : Wide(amount.raw());
  const Wide allowed = 50 + magnitude / (Wide(1) << 52) + 1;
  return -allowed <= difference && difference <= allowed;
}

QString shortest(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

void integers(const QString& text) {
  const qint64 n = Utilitaires::ToInteger(text);
  const qint64 again = Utilitaires::ToInteger(QString::number(n));
  FUZZ_CHECK(again == n,
             QStringLiteral("ToInteger(%1) = %2, read back as %3").arg(fuzz::shown(text)).arg(n).arg(again));
}

void amounts(const QString& text) {
  const Currency c = Utilitaires::ToCurrency(text);
  const Currency again = Utilitaires::ToCurrency(plainAmount(c));
  FUZZ_CHECK(again == c, QStringLiteral("ToCurrency(%1) = %2, read back as %3")
                             .arg(fuzz::shown(text), plainAmount(c), plainAmount(again)));

  const QString written = Utilitaires::FormatMontant(c);
  const Currency read = Utilitaires::ToCurrency(written);
  FUZZ_CHECK(isWithinACentOf(read, c),
             QStringLiteral("FormatMontant(%1) = %2, read back as %3").arg(plainAmount(c), written, plainAmount(read)));
}

void reals(const QString& text) {
  const double d = Utilitaires::ToDouble(text);
  FUZZ_CHECK(!std::isnan(d), QStringLiteral("ToDouble(%1) is NaN").arg(fuzz::shown(text)));
  if (std::isfinite(d)) {
    const double again = Utilitaires::ToDouble(shortest(d));
    FUZZ_CHECK(
        again == d,
        QStringLiteral("ToDouble(%1) = %2, read back as %3").arg(fuzz::shown(text), shortest(d), shortest(again)));
  }
  const double r = Utilitaires::readNumber(text);
  if (std::isfinite(r)) {
    const double again = Utilitaires::readNumber(shortest(r));
    FUZZ_CHECK(
        again == r,
        QStringLiteral("readNumber(%1) = %2, read back as %3").arg(fuzz::shown(text), shortest(r), shortest(again)));
  }
  // A pattern typed into a list's layout is the program's own text, but it
  // must not make the writer misbehave either.
  Utilitaires::ToFormat(d, text);
}

void colours(const QString& text) {
  const QColor colour = Utilitaires::ToColor(text);
  const QString written = Utilitaires::colorToText(colour);
  FUZZ_CHECK(Utilitaires::ToColor(written) == colour,
             QStringLiteral("ToColor(%1) written %2 reads back otherwise").arg(fuzz::shown(text), written));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Gui);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::text(data, size);
  integers(text);
  amounts(text);
  reals(text);
  colours(text);
  return 0;
}
