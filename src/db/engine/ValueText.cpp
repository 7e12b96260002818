// Text forms of the database layer's values (see ValueText.h).
#include "db/engine/ValueText.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace ValueText {

qint64 toInteger(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qint64 whole = trimmed.toLongLong(&ok);
  if (ok) return whole;
  const double real = trimmed.toDouble(&ok);
  if (ok && std::isfinite(real) && std::fabs(real) < 9.2e18) return static_cast<qint64>(real);
  // A number followed by other characters: keep its leading digits.
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+')) ++end;
  while (end < trimmed.size() && trimmed.at(end) >= u'0' && trimmed.at(end) <= u'9') ++end;
  return trimmed.left(end).toLongLong();
}

double toDouble(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : static_cast<double>(toInteger(text));
}

bool toBoolean(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("y") ||
      t == QLatin1String("yes") || t == QLatin1String("on"))
    return true;
  bool ok = false;
  const double value = t.toDouble(&ok);
  return ok && value != 0.0;
}

qint64 toCurrency(const QString& text) {
  bool negative = false;
  qint64 whole = 0;
  qint64 fraction = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  int roundingDigit = -1;
  for (const QChar c : text) {
    if (c == u'-' || c == u'(') {
      negative = true;
    } else if (c == u'.') {
      inFraction = true;
    } else if (c.isDigit()) {
      if (!inFraction) {
        whole = whole * 10 + c.digitValue();
      } else if (fractionDigits < 4) {
        fraction = fraction * 10 + c.digitValue();
        ++fractionDigits;
      } else if (roundingDigit < 0) {
        roundingDigit = c.digitValue();
      }
    }
  }
  while (fractionDigits < 4) {
    fraction *= 10;
    ++fractionDigits;
  }
  qint64 amount = whole * 10000 + fraction + (roundingDigit >= 5 ? 1 : 0);
  return negative ? -amount : amount;
}

std::optional<platform::DateTime> toDate(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // A zone suffix ("+00", "+02:00", "Z") after a time: the wall-clock
  // fields are kept as written.
  const qsizetype timeAt = t.indexOf(u':');
  if (timeAt > 0) {
    for (qsizetype i = timeAt; i < t.size(); ++i) {
      const QChar c = t.at(i);
      if (c == u'+' || c == u'Z' || (c == u'-' && i > timeAt)) {
        t.truncate(i);
        break;
      }
    }
  }
  return platform::DateTime::fromSql(t);
}

QString fromCurrency(qint64 tenThousandths) {
  const bool negative = tenThousandths < 0;
  const quint64 magnitude = negative ? 0 - static_cast<quint64>(tenThousandths) : static_cast<quint64>(tenThousandths);
  return QStringLiteral("%1%2.%3")
      .arg(negative ? QStringLiteral("-") : QString())
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

QString fromDouble(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool holdsDateTime(const QVariant& value) {
  const QMetaType type = value.metaType();
  return type == QMetaType::fromType<platform::DateTime>() || type == QMetaType::fromType<QDateTime>() ||
         type == QMetaType::fromType<QDate>();
}

platform::DateTime dateTimeOf(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<platform::DateTime>()) return value.value<platform::DateTime>();
  if (type == QMetaType::fromType<QDateTime>()) return platform::DateTime::fromQDateTime(value.toDateTime());
  return platform::DateTime::fromQDate(value.toDate());
}

}  // namespace ValueText
