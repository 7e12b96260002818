// The import run's statistics as plain functions: one entry per involved
// table, five decimal counts joined by "," (added, modified, skipped
// because of an error, linked, left as they were), and the report the user
// reads before choosing to keep or drop the run's writes.
//
// The counts are of records as the database holds them once the run is
// over: a record the run added counts as added however many rows wrote it
// afterwards, a record found counts once, as modified when some row changed
// a value of it (the stamps of the last change aside), else as left as it
// was; linked counts the rows that linked a record of the table.
//
// Entries are kept in a dictionary keyed by table name; keys match without
// regard to letter case, since the destination table is named by the list
// and the other tables by the mapping, each spelled its own way.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qrximport {

enum class TableCount { Added = 0, Modified = 1, Skipped = 2, Linked = 3, Unchanged = 4 };

// The entry of a table with every count zero: "0,0,0,0,0".
QString zeroStatistics();
// A count of an entry: the piece at that position read as a decimal number
// truncated toward zero; 0 when missing or empty.
qint64 statisticsCount(const QString& entry, TableCount which);
// The entry with that count moved by delta, the others written back
// unchanged (as plain decimal texts).
QString statisticsAdded(const QString& entry, TableCount which, qint64 delta);
// The same change made to the entry itself: a run counts every row, and an
// entry as a run writes it changes where it stands.
void statisticsAdd(QString& entry, TableCount which, qint64 delta);

// The key of the table's entry in the dictionary (letter case ignored);
// empty when it has none.
QString statisticsKey(const QHash<QString, QString>& stats, const QString& table);

// The report: for each table in order, "[table]", then its added,
// modified, unchanged and skipped lines and, for every table but the
// destination, its linked line, each ending with a carriage return. The
// texts are the window's (each begins with a space).
struct ReportTexts {
  QString added, modified, unchanged, skipped, linked;
};
QString statisticsReport(const QStringList& tables, const QHash<QString, QString>& stats,
                         const QString& destinationTable, const ReportTexts& texts);

// A row of the file that a run skipped: its line, and where one value made
// it skip, the destination field and the text; why.
struct SkippedRow {
  qint64 line = 0;
  QString field;
  QString text;
  QString reason;
};

// The rows a run skipped, as the report names them: in line order, the
// first kNamedRows lines kept, the others only counted.
class SkippedRows {
public:
  static constexpr qsizetype kNamedRows = 1000;
  void add(SkippedRow row);
  qint64 count() const { return mCount; }
  const std::vector<SkippedRow>& named() const { return mNamed; }
  void clear() {
    mNamed.clear();
    mCount = 0;
  }

private:
  std::vector<SkippedRow> mNamed;
  qint64 mCount = 0;
};

// The part of the report that names the skipped rows: the heading, then
// one line each, "Line 12, track.Milliseconds, "1.234,56": the reason" (or
// "Line 12: the reason" where no one value made it), at most `shown` of
// them and a line counting the others; empty when no row was skipped.
struct SkippedTexts {
  QString heading, line, more;  // more holds %1 for the rows not shown
};
QString skippedRowsReport(const SkippedRows& rows, const SkippedTexts& texts, qsizetype shown);

}  // namespace qrximport
