// The import run's statistics entries and report (see ImportStatistics.h).
#include "import/ImportStatistics.h"

#include <algorithm>
#include <cmath>

namespace qrximport {

namespace {

constexpr int kCounts = 4;

// Piece k (from 0) of the entry, empty when it has fewer pieces.
QString piece(const QString& entry, int k) {
  const QStringList pieces = entry.split(u',', Qt::KeepEmptyParts);
  return k < pieces.size() ? pieces.at(k) : QString();
}

qint64 readCount(const QString& text) {
  bool ok = false;
  const qint64 whole = text.trimmed().toLongLong(&ok);
  if (ok) return whole;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return 0;
  return static_cast<qint64>(std::trunc(std::clamp(number, -9.2e18, 9.2e18)));
}

}  // namespace

QString zeroStatistics() { return QStringLiteral("0,0,0,0"); }

qint64 statisticsCount(const QString& entry, TableCount which) {
  return readCount(piece(entry, static_cast<int>(which)));
}

QString statisticsAdded(const QString& entry, TableCount which, qint64 delta) {
  QStringList counts;
  for (int k = 0; k < kCounts; ++k) {
    qint64 count = readCount(piece(entry, k));
    if (k == static_cast<int>(which)) count += delta;
    counts << QString::number(count);
  }
  return counts.join(u',');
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
    line(piece(entry, 0), texts.added);
    line(piece(entry, 1), texts.modified);
    line(piece(entry, 2), texts.skipped);
    if (table.compare(destinationTable, Qt::CaseInsensitive) != 0) line(piece(entry, 3), texts.linked);
  }
  return report;
}

}  // namespace qrximport
