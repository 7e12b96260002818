// The import run's statistics, kept per table in tablesStats, and the
// report built from them (the entries' form is ImportStatistics.h's).
#include "import/WindowImportTabuledText.h"

#include "import/ImportStatistics.h"
#include "records/SQLText.h"
#include "util/Strings.h"

// Counts what the run does to each table and turns the counts into the final report. The small
// methods all pass through countForTableStat, which looks the table up by the name given, then by
// the key that statisticsKey finds for it, and drops the count when neither has an entry. Entries
// must therefore be in tablesStats before counting starts. Skipped rows are also kept one by one
// in skippedRows, which feeds the second part of the report and its title.
void WindowImportTabuledText::countForTableStat(const QString& table, int which, qint64 delta) {
  auto entry = tablesStats.find(table);
  if (entry == tablesStats.end()) entry = tablesStats.find(qrximport::statisticsKey(tablesStats, table));
  if (entry == tablesStats.end()) return;
  qrximport::statisticsAdd(*entry, static_cast<qrximport::TableCount>(which), delta);
}

void WindowImportTabuledText::NewRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Added), 1);
}

void WindowImportTabuledText::ModifyRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Modified), 1);
}

void WindowImportTabuledText::SkippedRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Skipped), 1);
}

// The caller gives the amount here, so several records can be counted at once.
void WindowImportTabuledText::UnchangedRecordForTableStat(const QString& table, qint64 delta) {
  countForTableStat(table, int(qrximport::TableCount::Unchanged), delta);
}

void WindowImportTabuledText::LinkedRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Linked), 1);
}

// Undoes one NewRecordForTableStat, for the same table name, by adding -1 to the same count.
void WindowImportTabuledText::TakeBackNewRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Added), -1);
}

bool WindowImportTabuledText::OkToCreateDatabaseRecord(const QString& reference) const {
  // A table outside TablesToCreateAndRenumber is not restricted. If table A is listed there and
  // A.x is in FieldsToCreateAndRenumber, then A.x and B.z are accepted and A.y is refused.
  if (!Utilitaires::IsNameInList(QRXDatabaseModule::ExtractTable(reference), TablesToCreateAndRenumber)) return true;
  return Utilitaires::IsNameInList(reference, FieldsToCreateAndRenumber);
}

void WindowImportTabuledText::SkippedRowForReport(const QString& table, qrximport::SkippedRow row) {
  // The row is kept even when the table has no statistics entry and the count above was dropped.
  SkippedRecordForTableStat(table);
  skippedRows.add(std::move(row));
}

QString WindowImportTabuledText::ImportReport() const {
  // The labels are passed by position, so their order must stay the one statisticsReport expects.
  QString report = qrximport::statisticsReport(tablesInvolved, tablesStats, mDestinationTable,
                                               {kImportRecordAdded(), kImportRecordModified(), kImportRecordUnchanged(),
                                                kImportRecordSkipped(), kImportRecordLinked()});
  const QString skipped = qrximport::skippedRowsReport(
      skippedRows, {kSkippedRowsHeading(), kSkippedRowLine(), kSkippedRowsMore()}, 100);
  // The separator is added only with a skipped part, so a report without one does not end in an
  // empty line.
  if (!skipped.isEmpty()) report += u'\r' + skipped;
  return report;
}

QString WindowImportTabuledText::ImportReportTitle() const {
  // The title counts the rows in skippedRows, not the Skipped counts of the tables.
  if (skippedRows.count() == 0) return kImportOK();
  return QString::number(skippedRows.count()) + kImportRowsSkipped();
}
