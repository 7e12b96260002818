// The date object of the platform: one moment on the local wall clock, read
// and written field by field, as SQL text, or as seconds since the reference
// moment 1904-01-01 00:00:00. Qt's QDateTime refuses out-of-range fields and
// knows no year 0; the framework relies instead on fields that roll over
// (day 0 is the last day of the month before, month 13 January of the next
// year, hour 24 midnight of the next day) and on years 1 and below, so the
// value is kept as a plain count of wall-clock seconds on the proleptic
// Gregorian calendar (astronomical years: year 0 is 1 BC).
//
// "No date" is written std::optional<DateTime>: every function that may find
// no date returns one, and a DateTime itself always holds a moment.
//
// A default-constructed DateTime holds the reference moment, not "now":
// a new value holding the current moment is DateTime::now(), read from
// platform::clock() so that tests can pin it.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <compare>
#include <optional>

namespace platform {

class DateTime {
public:
  DateTime() = default;  // 1904-01-01 00:00:00
  // Fields out of range roll over into the neighbouring units.
  DateTime(qint64 year, qint64 month, qint64 day, qint64 hour = 0, qint64 minute = 0, qint64 second = 0);

  static DateTime now();                                  // platform::clock().now()
  static DateTime fromQDateTime(const QDateTime& value);  // its local wall time
  static DateTime fromQDate(const QDate& date);           // at midnight
  static DateTime fromTotalSeconds(qint64 seconds);
  // The local wall-clock time of an instant: seconds since 1970-01-01 UTC,
  // or a time given on the UTC wall clock.
  static DateTime fromSecondsSinceEpoch(qint64 utcSeconds);
  static DateTime fromUtc(const DateTime& utcWallClock);
  // The instant of this wall-clock time, in seconds since 1970-01-01 UTC:
  // read on the UTC wall clock, or on the local zone's (the earlier of a
  // time the zone's change of offset repeats, the later side of one it
  // skips).
  qint64 secondsSinceEpochAsUtc() const;
  qint64 secondsSinceEpochAsLocal() const;

  // -- fields; every setter normalises, so setDay(0) moves to the month before
  int year() const;
  int month() const;  // 1 to 12
  int day() const;    // 1 to 31
  int hour() const;   // 0 to 23
  int minute() const;
  int second() const;
  void setYear(qint64 year);
  void setMonth(qint64 month);
  void setDay(qint64 day);
  void setHour(qint64 hour);
  void setMinute(qint64 minute);
  void setSecond(qint64 second);
  void setDate(qint64 year, qint64 month, qint64 day);      // keeps the time of day
  void setTime(qint64 hour, qint64 minute, qint64 second);  // keeps the date

  int dayOfWeek() const;                           // 1 Sunday ... 7 Saturday
  int daysInMonth() const;                         // 28 to 31
  static int daysInMonth(qint64 year, int month);  // of a month 1 to 12 of the proleptic calendar

  // Seconds of wall-clock time since 1904-01-01 00:00:00.
  qint64 totalSeconds() const { return seconds_; }
  void setTotalSeconds(qint64 seconds) { seconds_ = seconds; }
  void addSeconds(qint64 seconds) { seconds_ += seconds; }
  void addDays(qint64 days) { seconds_ += days * 86400; }

  // Hours east of Greenwich of this moment: the system time zone's offset
  // unless setGmtOffset chose another. Setting it keeps the instant and
  // moves the wall-clock fields by the difference (12:00 at +1 set to +3
  // reads 14:00).
  double gmtOffset() const;
  void setGmtOffset(double hours);

  // -- SQL texts. The setters accept "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS"
  // (also "HH:MM", a "T" between date and time, and a fraction of a second,
  // which is dropped), refuse anything else or any field out of range
  // (the zero date 0000-00-00 included), and then leave the value unchanged
  // and answer false: the platform's unsupported-format error.
  QString sqlDate() const;                   // 2024-03-07
  QString sqlDateTime() const;               // 2024-03-07 14:05:09
  QString sqlTime() const;                   // 14:05:09
  bool setSqlDate(const QString& text);      // keeps the time of day
  bool setSqlDateTime(const QString& text);  // a date alone sets 00:00:00
  static std::optional<DateTime> fromSql(const QString& text);

  // -- the user's texts, in the desktop's locale unless one is given
  QString shortDate() const;
  QString shortDate(const QLocale& locale) const;
  QString longDate() const;
  QString longDate(const QLocale& locale) const;
  QString abbreviatedDate() const;  // "7 Mar 2024", "Mar 7, 2024"
  QString abbreviatedDate(const QLocale& locale) const;
  QString shortTime() const;
  QString shortTime(const QLocale& locale) const;
  QString longTime() const;  // with seconds
  QString longTime(const QLocale& locale) const;

  // The platform's date parse: a date written the way the user writes dates
  // (the locale's order of day, month and year), with "/", "-", "." or the
  // locale's own separator, optionally followed by a time (HH:MM or
  // HH:MM:SS, with AM/PM where the locale uses them), or a long or
  // abbreviated date with the month's name. A year written with one or two
  // digits is returned unchanged (24 stays year 24: callers widen it, and
  // yearDigits says how many digits the year was written with, so that
  // "0024" is not widened). Day and month take at most two digits. The
  // whole text must be a date.
  static std::optional<DateTime> parse(const QString& text);
  static std::optional<DateTime> parse(const QString& text, const QLocale& locale);
  static std::optional<DateTime> parse(const QString& text, const QLocale& locale, int& yearDigits);

  QDate toQDate() const;          // our year 0 is QDate's -1
  QDateTime toQDateTime() const;  // local time

  // Dates compare by their wall-clock moment.
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.seconds_ == b.seconds_; }
  friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.seconds_ <=> b.seconds_; }

private:
  struct Fields {
    qint64 year, month, day, hour, minute, second;
  };
  Fields fields() const;
  void assign(const Fields& f);
  void setField(qint64 Fields::*field, qint64 value);

  qint64 seconds_ = 0;
  // Seconds east of UTC chosen by setGmtOffset; unset follows the system zone.
  std::optional<qint32> offsetSeconds_;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::DateTime)
