// Value formats under the pinned en_US locale of the test doubles, the UTC
// offset of PostgreSQL timestamps and the record information text.
#include "records/ValueFormats.h"

#include "db/engine/RecordSet.h"
#include "records/ModuleTexts.h"

#include "support/Doubles.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace QRXDatabaseModule;
using platform::DateTime;

namespace {
// Built on demand: a global would be made before the date layer's own
// statics are ready.
DateTime saturday() { return DateTime(2026, 12, 12, 9, 5, 7); }
}  // namespace

// The expected texts come from DateTime's own locale methods, so the cases pin which form each
// format name selects, not the wording of that form. Names match in either case ("sqldate",
// "Short"), and an empty or unknown name gives the abbreviated date without the weekday that
// ABBREVIATED puts in front.
TEST(ValueFormats, EveryDateFormatName) {
  const DateTime kSaturday = saturday();
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  // QRXFormatDate gets no locale argument, so the expected texts only hold while the desktop
  // double answers with this same one.
  ASSERT_EQ(qrxtest::doubles().desktop->locale(), us);
  struct Case {
    const char* name;
    QString expected;
  };
  const QString shortDate = kSaturday.shortDate(us);
  // DD/MM/YYYY keeps the locale's field order: section() takes fields 0 and 1 of the short date
  // and the full year follows, so 12/12/26 becomes 12/12/2026.
  const Case cases[] = {
      {"DD/MM/YY", shortDate},
      {"DD/MM/YYYY", shortDate.section(QLatin1Char('/'), 0, 1) + QStringLiteral("/2026")},
      {"DD MMM YYYY", kSaturday.longDate(us)},
      {"SQL", QStringLiteral("2026-12-12")},
      {"sqldate", QStringLiteral("2026-12-12")},
      {"sqlonlytime", QStringLiteral("09:05:07")},
      {"SQLTIME", QStringLiteral("2026-12-12 09:05:07")},
      {"Short", shortDate},
      {"ABBREVIATED", QStringLiteral("Sat ") + kSaturday.abbreviatedDate(us)},
      {"ABREV", QStringLiteral("Sat ") + kSaturday.abbreviatedDate(us)},
      {"LONG", kSaturday.longDate(us)},
      {"", kSaturday.abbreviatedDate(us)},
      {"whatever", kSaturday.abbreviatedDate(us)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QRXFormatDate(kSaturday, QString::fromLatin1(c.name)), c.expected);
  }
  EXPECT_NE(QRXFormatDate(kSaturday, QString()), QStringLiteral("2026-12-12"));
  // SQL years are padded to four digits.
  EXPECT_EQ(QRXFormatDate(DateTime(999, 3, 7), QStringLiteral("SQLDATE")), QStringLiteral("0999-03-07"));
  // A date made without a time counts as midnight.
  EXPECT_EQ(QRXFormatDate(DateTime(2026, 1, 2), QStringLiteral("SQLONLYTIME")), QStringLiteral("00:00:00"));
  EXPECT_EQ(QRXFormatDate(std::optional<DateTime>(), QStringLiteral("SQL")), QString());
  // Each day's texts are kept per form and locale: another locale writes
  // the same day again, in its own words.
  const QLocale fr(QLocale::French, QLocale::France);
  // The double is shared, so the US locale has to be put back below. The last check then shows
  // that the French texts did not replace the US ones for the same day.
  qrxtest::doubles().desktop->pinnedLocale = fr;
  EXPECT_EQ(QRXFormatDate(kSaturday, QStringLiteral("LONG")), kSaturday.longDate(fr));
  EXPECT_EQ(QRXFormatDate(kSaturday, QString()), kSaturday.abbreviatedDate(fr));
  // Another time on the same day gives the same date text.
  EXPECT_EQ(QRXFormatDate(DateTime(2026, 12, 12, 23, 59, 0), QStringLiteral("SHORT")), kSaturday.shortDate(fr));
  qrxtest::doubles().desktop->pinnedLocale = us;
  EXPECT_EQ(QRXFormatDate(kSaturday, QStringLiteral("LONG")), kSaturday.longDate(us));
}

TEST(ValueFormats, DateTexts) {
  EXPECT_EQ(QRXFormatDate(QStringLiteral("2026-12-12 09:05:07"), QStringLiteral("SQLTIME")),
            QStringLiteral("2026-12-12 09:05:07"));
  // Text that does not read as a date comes back unchanged, whatever the format.
  EXPECT_EQ(QRXFormatDate(QStringLiteral("n/a"), QStringLiteral("SQL")), QStringLiteral("n/a"));
  EXPECT_EQ(QRXFormatDate(QString(), QStringLiteral("SQL")), QString());
  // A bare number counts days from 1904-01-01, so 10 gives January 11.
  EXPECT_EQ(QRXFormatDate(QStringLiteral("10"), QStringLiteral("SQL")), QStringLiteral("1904-01-11"));
}

TEST(ValueFormats, Times) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  // The texts below hold no date, so today's is used and only the clock time is set.
  DateTime moment = DateTime::now();
  moment.setTime(14, 3, 9);
  // The name selects the locale's short time; it is not applied as a pattern.
  EXPECT_EQ(QRXFormatTime(QStringLiteral("14:03:09"), QStringLiteral("hh:mm")), moment.shortTime(us));
  EXPECT_EQ(QRXFormatTime(QStringLiteral("14:03:09"), QStringLiteral("LONG")), moment.longTime(us));
  EXPECT_EQ(QRXFormatTime(QStringLiteral("14:03"), QStringLiteral("other")), QStringLiteral("14:03"));
  EXPECT_EQ(QRXFormatTime(QStringLiteral("teatime"), QStringLiteral("SHORT")), QStringLiteral("teatime"));
}

TEST(ValueFormats, NumbersAndTheNumericTest) {
  EXPECT_EQ(QRXFormatNumber(QStringLiteral("1,5"), QString()), QStringLiteral("1,5"));
  // The comma is read as a decimal separator, while the result is written with a point: 1,5
  // becomes 1.50. Without a format, as above, the text is left as it is.
  EXPECT_EQ(QRXFormatNumber(QStringLiteral("1,5"), QStringLiteral("0.00")), QStringLiteral("1.50"));
  EXPECT_EQ(QRXFormatNumber(QStringLiteral("7"), QStringLiteral("0000")), QStringLiteral("0007"));
  // The sections stand for positive, negative and zero values; -3 takes the second one.
  EXPECT_EQ(QRXFormatNumber(QStringLiteral("-3"), QStringLiteral("+00;-00;+00")), QStringLiteral("-03"));
  // Unlike dates and times, text that is not a number is formatted as zero.
  EXPECT_EQ(QRXFormatNumber(QStringLiteral("abc"), QStringLiteral("00")), QStringLiteral("00"));
  struct Case {
    const char* text;
    bool numeric;
  };
  const Case cases[] = {{"3,14", true}, {"3.14", true}, {"-2", true},   {"1e3", true}, {"1.234,5", false},
                        {"", false},    {"abc", false}, {"12a", false}, {"inf", false}};
  for (const Case& c : cases) EXPECT_EQ(QRXisNumeric(QString::fromLatin1(c.text)), c.numeric) << c.text;
}

TEST(ValueFormats, PostgresOffsetIsTheClientsForThatInstant) {
  DateTime moment(2026, 7, 1, 12, 0, 0);
  // The offset is asked for the July moment, not for today, so the test holds in any zone, with or
  // without summer time.
  const int seconds = QTimeZone::systemTimeZone().offsetFromUtc(moment.toQDateTime());
  // The sign is set apart before dividing, so that -12600 seconds gives 210 minutes and then
  // -03:30, with no minus sign in the minutes.
  const int minutes = std::abs(seconds) / 60;
  const QString expected =
      QString(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
      QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(postgresTimezoneOffsetAt(moment), expected);
  EXPECT_EQ(postgresTimestampText(moment), QStringLiteral("2026-07-01 12:00:00 ") + expected);
  // An offset set on the moment itself, in hours, wins over the system zone; the half hour becomes
  // 30 minutes.
  moment.setGmtOffset(5.5);
  EXPECT_EQ(postgresTimezoneOffsetAt(moment), QStringLiteral("+05:30"));
  moment.setGmtOffset(-3);
  EXPECT_EQ(postgresTimezoneOffsetAt(moment), QStringLiteral("-03:00"));
  EXPECT_EQ(postgresGetLocalTimezone(), postgresTimezoneOffsetAt(DateTime::now()));
}

// The lines follow a fixed order, not that of the columns: the creation date comes first although
// _uuid was added before it. An ordinary column such as title is left out, a system column the row
// lacks gets no line, and each line ends with a carriage return.
TEST(ModuleTexts, RecordInformationListsTheSystemColumnsItHas) {
  auto row = std::make_shared<RecordSet>();
  row->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("_uuid"), FieldTypes::kText));
  row->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("title"), FieldTypes::kText));
  row->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("_creationdate"), FieldTypes::kTimestamp));
  // Values are appended in the order of the columns, each with its length in bytes.
  row->appendText("u-1", 3);
  row->appendText("t", 1);
  row->appendText("2024-05-02 14:03:09", 19);
  row->finish();
  EXPECT_EQ(QRXRecordInformation(*row), QStringLiteral("Creation Date: 2024-05-02 14:03:09\rUUID: u-1\r"));
}
