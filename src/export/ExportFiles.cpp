// Files of the export modules: written whole or not at all, rows streamed.
#include "export/ExportFiles.h"

#include "appbase/Alerts.h"
#include "appbase/WaitCursor.h"
#include "db/QRXTable.h"
#include "export/ExportStatements.h"
#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "util/WindowsAndControls.h"

#include <QDir>
#include <QSaveFile>
#include <utility>

namespace qrxexport {

bool writeExportFile(const QString& path, const std::function<ExportOutcome(QIODevice&)>& write) {
  QSaveFile file(path);
  auto failed = [&path](const QString& reason) {
    Utilitaires::Alerte(ExportTexts::kExportFailed() + path, reason, false);
    return false;
  };
  // Unbuffered: the writers hand over a block of rows at a time, and a short
  // write (a full disk) must be seen where it happens. A buffered QSaveFile
  // loses the error of its last flush and commits a cut file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
  switch (write(file)) {
    case ExportOutcome::Refused: file.cancelWriting(); return false;
    case ExportOutcome::WriteFailed: {
      const QString reason = file.errorString();
      file.cancelWriting();
      return failed(reason);
    }
    case ExportOutcome::Written: break;
  }
  return file.commit() || failed(file.errorString());
}

ExportOutcome streamRows(QRXDatabase& database, const QString& sql,
                         const std::function<bool(RecordSet& block, bool first)>& write) {
  bool first = true;
  bool writeFailed = false;
  const bool read = database.SQLSelectInBlocks(sql, [&](const RecordSetPtr& block) {
    if (write(*block, std::exchange(first, false))) return true;
    writeFailed = true;
    return false;
  });
  if (writeFailed) return ExportOutcome::WriteFailed;
  if (!read) {
    database.ShowLastError();
    return ExportOutcome::Refused;
  }
  return ExportOutcome::Written;
}

void exportTablesToFolder(QWidget* parent, qint64 index, const QRXDatabasePtr& database, bool everyTable,
                          const QString& extension, const FolderTableWriter& write) {
  platform::FileRequest request;
  request.parent = parent;
  const QString folder = platform::dialogs().chooseFolder(request);
  if (folder.isEmpty()) return;
  const QStringList names = everyTable ? QRXDatabaseModule::QRXGetListOfAdminTablesNames(index)
                                       : QRXDatabaseModule::QRXGetListOfUserTablesNames(index);
  WaitCursor wait;
  for (const QString& name : names) {
    // The model's name goes into SQL as SQL writes it, and into the file
    // name as one safe component of the chosen folder.
    const auto model = database != nullptr ? database->GetTable(name) : nullptr;
    const QString tableText = model != nullptr ? model->SQLName() : name;
    write(QDir(folder).filePath(platform::safeFileName(name) + extension), name, tableText);
  }
}

bool widenKeysHeld() {
  return Utilitaires::ControlKeyIsDown() && Utilitaires::CommandKeyIsDown() && Utilitaires::OptionKeyIsDown();
}

}  // namespace qrxexport
