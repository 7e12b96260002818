// The import run's statistics, kept per table in tablesStats, and the
// report built from them (the entries' form is ImportStatistics.h's).
#include "import/WindowImportTabuledText.h"

#include "import/ImportStatistics.h"
#include "records/SQLText.h"
#include "util/Strings.h"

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

void WindowImportTabuledText::LinkedRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Linked), 1);
}

void WindowImportTabuledText::TakeBackNewRecordForTableStat(const QString& table) {
  countForTableStat(table, int(qrximport::TableCount::Added), -1);
}

bool WindowImportTabuledText::OkToCreateDatabaseRecord(const QString& reference) const {
  if (!Utilitaires::IsNameInList(QRXDatabaseModule::ExtractTable(reference), TablesToCreateAndRenumber)) return true;
  return Utilitaires::IsNameInList(reference, FieldsToCreateAndRenumber);
}

QString WindowImportTabuledText::ImportReport() const {
  return qrximport::statisticsReport(
      tablesInvolved, tablesStats, mDestinationTable,
      {kImportRecordAdded(), kImportRecordModified(), kImportRecordSkipped(), kImportRecordLinked()});
}
