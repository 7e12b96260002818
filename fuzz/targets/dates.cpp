// Fuzz target: dates and times read from what users type and what
// databases and files hand back: SQL date-time texts, the user's own date
// format (several locales), spreadsheet day numbers, typed times of day.
//
// Invariants, for any input text:
//  - an SQL text that reads as a date reads back the same from the text
//    the date writes (sqlDateTime), through DateTime and ValueText;
//  - a date the platform's parse reads is a real calendar date, and its
//    long form in that locale (where it has blanks between words) (and its short form where it has a
//    four-digit year) parses back to the same day;
//  - ToDate's date, when it has a year SQL can write, reads back the same;
//  - ToTime gives two-digit fields (a minus sign kept) joined by ":";
//  - no version is greater than itself.
#include "support/FuzzSupport.h"

#include "db/engine/ValueText.h"
#include "platform/DateTime.h"
#include "util/Dates.h"

#include <QRegularExpression>

using platform::DateTime;

namespace {

void sqlRoundTrip(const QString& text) {
  for (const std::optional<DateTime>& read : {DateTime::fromSql(text), ValueText::toDate(text)}) {
    if (!read) continue;
    const QString written = read->sqlDateTime();
    FUZZ_CHECK(DateTime::fromSql(written) == read,
               QStringLiteral("%1 read as %2, which reads otherwise").arg(fuzz::shown(text), written));
  }
}

void userFormat(const QString& text, const QLocale& locale) {
  const std::optional<DateTime> read = DateTime::parse(text, locale);
  if (!read) return;
  const QString what = QStringLiteral("%1 in %2 read as %3").arg(fuzz::shown(text), locale.name(), read->sqlDateTime());
  FUZZ_CHECK(read->toQDate().isValid() || read->year() == 0, what);
  if (read->year() < 1 || read->year() > 9999) return;
  // The parse reads long dates word by word: a locale that writes them
  // without blanks (Japanese) is read by its short form only.
  if (locale.dateFormat(QLocale::LongFormat).contains(u' ')) {
    const std::optional<DateTime> fromLong = DateTime::parse(read->longDate(locale), locale);
    FUZZ_CHECK(fromLong && fromLong->sqlDate() == read->sqlDate(),
               what + QStringLiteral(", long form ") + read->longDate(locale));
  }
  if (locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy"))) {
    const std::optional<DateTime> fromShort = DateTime::parse(read->shortDate(locale), locale);
    FUZZ_CHECK(fromShort && fromShort->sqlDate() == read->sqlDate(),
               what + QStringLiteral(", short form ") + read->shortDate(locale));
  }
}

void utilityReaders(const QString& text) {
  for (bool serial1904 : {false, true}) {
    const std::optional<DateTime> read = Utilitaires::ToDate(text, serial1904);
    if (!read || read->year() < 0 || read->year() > 999999) continue;
    FUZZ_CHECK(DateTime::fromSql(read->sqlDateTime()) == read,
               QStringLiteral("ToDate(%1) = %2, which reads otherwise").arg(fuzz::shown(text), read->sqlDateTime()));
  }
  static const QRegularExpression layout(
      QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{2,}(:-?[0-9]{2,}){1,2}")));
  const QString time = Utilitaires::ToTime(text);
  FUZZ_CHECK(layout.match(time).hasMatch(),
             QStringLiteral("ToTime(%1) = %2").arg(fuzz::shown(text), fuzz::shown(time)));
  FUZZ_CHECK(!Utilitaires::isGreaterVersion(text, text),
             QStringLiteral("%1 is greater than itself").arg(fuzz::shown(text)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QList<QLocale> kLocales = {
      QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France),
      QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan)};
  const QString text = fuzz::text(data, size);
  sqlRoundTrip(text);
  for (const QLocale& locale : kLocales) userFormat(text, locale);
  utilityReaders(text);
  return 0;
}
