// The import run's statistics entries and report (see ImportStatistics.h).
#include "import/ImportStatistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qrximport {

namespace {

constexpr int kCounts = 5;

// Piece k (from 0) of the entry, empty when it has fewer pieces. Entries
// are rewritten at every row of a run: no list is built for them.
QStringView piece(QStringView entry, int k) {
  qsizetype from = 0;
  for (int i = 0; i < k; ++i) {
    const qsizetype comma = entry.indexOf(u',', from);
    if (comma < 0) return {};
    from = comma + 1;
  }
  const qsizetype comma = entry.indexOf(u',', from);
  return entry.mid(from, comma < 0 ? -1 : comma - from);
}

qint64 readCount(QStringView text) {
  // Plain decimals, as the run writes them, without a locale's help.
  if (!text.isEmpty() && text.size() <= 18) {
    qint64 value = 0;
    qsizetype i = text.front() == u'-' ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size() && digits; ++i) {
      const char16_t c = text[i].unicode();
      digits = c >= u'0' && c <= u'9';
      value = value * 10 + (c - u'0');
    }
    if (digits) return text.front() == u'-' ? -value : value;
  }
  bool ok = false;
  const qint64 whole = text.trimmed().toLongLong(&ok);
  if (ok) return whole;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return 0;
  return static_cast<qint64>(std::trunc(std::clamp(number, -9.2e18, 9.2e18)));
}

}  // namespace

QString zeroStatistics() { return QStringLiteral("0,0,0,0,0"); }

qint64 statisticsCount(const QString& entry, TableCount which) {
  return readCount(piece(entry, static_cast<int>(which)));
}

void statisticsAdd(QString& entry, TableCount which, qint64 delta) {
  // A run writes its entries itself: four counts, each as to_chars writes
  // it. Such an entry has its count changed where it stands, found in one
  // pass over its characters; any other is read and written anew whole.
  // Every record of a run comes here.
  const int wanted = static_cast<int>(which);
  const char16_t* text = reinterpret_cast<const char16_t*>(entry.constData());
  const qsizetype size = entry.size();
  qsizetype from = -1;
  qsizetype to = -1;
  int pieces = 0;
  bool plain = true;
  for (qsizetype start = 0; plain && start <= size; ++pieces) {
    qsizetype end = start;
    while (end < size && text[end] != u',') ++end;
    const bool negative = end > start && text[start] == u'-';
    const qsizetype first = negative ? start + 1 : start;
    const qsizetype digits = end - first;
    plain = digits > 0 && digits <= 18 && (digits == 1 || text[first] != u'0') &&
            !(negative && digits == 1 && text[first] == u'0');
    for (qsizetype i = first; plain && i < end; ++i) plain = text[i] >= u'0' && text[i] <= u'9';
    if (pieces == wanted) {
      from = start;
      to = end;
    }
    start = end + 1;
  }
  if (!plain || pieces != kCounts || from < 0) {
    entry = statisticsAdded(entry, which, delta);
    return;
  }
  char written[21];
  const char* end =
      std::to_chars(written, written + sizeof written, readCount(QStringView(entry).mid(from, to - from)) + delta).ptr;
  const qsizetype length = end - written;
  if (length != to - from) {
    entry.replace(from, to - from, QLatin1StringView(written, length));
    return;
  }
  // As long as it was: written over in place.
  QChar* out = entry.data() + from;
  for (qsizetype i = 0; i < length; ++i) out[i] = QLatin1Char(written[i]);
}

QString statisticsAdded(const QString& entry, TableCount which, qint64 delta) {
  char text[kCounts * 21];
  char* end = text;
  for (int k = 0; k < kCounts; ++k) {
    qint64 count = readCount(piece(entry, k));
    if (k == static_cast<int>(which)) count += delta;
    if (k > 0) *end++ = ',';
    end = std::to_chars(end, text + sizeof text, count).ptr;
  }
  return QString::fromLatin1(text, end - text);
}

QString statisticsKey(const QHash<QString, QString>& stats, const QString& table) {
  if (stats.contains(table)) return table;
  for (auto it = stats.cbegin(); it != stats.cend(); ++it)
    if (it.key().compare(table, Qt::CaseInsensitive) == 0) return it.key();
  return QString();
}

QString statisticsReport(const QStringList& tables, const QHash<QString, QString>& stats,
                         const QString& destinationTable, const ReportTexts& texts) {
  QString report;
  const auto line = [&report](const QString& count, const QString& text) {
    report += u' ' + count + u' ' + text + u'\r';
  };
  for (const QString& table : tables) {
    const QString key = statisticsKey(stats, table);
    const QString entry = key.isEmpty() ? QString() : stats.value(key);
    report += u'[' + table + QStringLiteral("]\r");
    line(piece(entry, 0).toString(), texts.added);
    line(piece(entry, 1).toString(), texts.modified);
    line(piece(entry, 4).toString(), texts.unchanged);
    line(piece(entry, 2).toString(), texts.skipped);
    if (table.compare(destinationTable, Qt::CaseInsensitive) != 0) line(piece(entry, 3).toString(), texts.linked);
  }
  return report;
}

void SkippedRows::add(SkippedRow row) {
  ++mCount;
  // In line order, after the rows of the same line: a batch's refusals
  // come once later lines were read. The first lines are the ones named.
  const auto after = std::upper_bound(mNamed.begin(), mNamed.end(), row.line,
                                      [](qint64 line, const SkippedRow& named) { return line < named.line; });
  if (qsizetype(mNamed.size()) < kNamedRows) {
    mNamed.insert(after, std::move(row));
  } else if (after != mNamed.end()) {
    const auto at = after - mNamed.begin();
    mNamed.pop_back();
    mNamed.insert(mNamed.begin() + at, std::move(row));
  }
}

QString skippedRowsReport(const SkippedRows& rows, const SkippedTexts& texts, qsizetype shown) {
  if (rows.count() == 0) return QString();
  QString report = texts.heading + u'\r';
  const qsizetype listed = std::min(shown, qsizetype(rows.named().size()));
  for (qsizetype i = 0; i < listed; ++i) {
    const SkippedRow& row = rows.named()[size_t(i)];
    report += texts.line + QString::number(row.line);
    if (!row.field.isEmpty()) report += QStringLiteral(", ") + row.field + QStringLiteral(", \"") + row.text + u'"';
    report += QStringLiteral(": ") + row.reason + u'\r';
  }
  if (rows.count() > listed) report += texts.more.arg(rows.count() - listed) + u'\r';
  return report;
}

}  // namespace qrximport
