// What every export module that writes files shares: a file replaced only
// once it is whole, the rows of one statement read a block at a time into a
// writer, and the keys that widen an export over every table.
//
// A module's writer answers an ExportOutcome: Refused when nothing may be
// written (a refused statement, already alerted, or one the database
// rejected, whose error writeExportFile's caller has seen through
// ShowLastError), WriteFailed when the device refused bytes. writeExportFile
// then leaves an earlier file of the name as it was, and alerts "The records
// could not be exported to " + the path with the reason of a failed write.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"

#include <QIODevice>
#include <QString>
#include <QWidget>
#include <functional>

namespace qrxexport {

enum class ExportOutcome { Written, Refused, WriteFailed };

// Writes the file at path through QSaveFile with the writer; true when the
// whole file was put in place.
bool writeExportFile(const QString& path, const std::function<ExportOutcome(QIODevice&)>& write);

// Runs the statement on the database and hands its rows to the writer a
// block at a time, first marking the first block (an empty result still
// gives one, with its columns). A writer that answers false stops the read
// (WriteFailed); a statement the database rejects is shown with
// ShowLastError (Refused), before anything was handed over.
ExportOutcome streamRows(QRXDatabase& database, const QString& sql,
                         const std::function<bool(RecordSet& block, bool first)>& write);

// The folder exports: asks for a folder and, under the wait cursor, hands
// each user table of database index (every table of it when everyTable) to
// the writer, in the model's order: the file's path in the folder (the
// table's name as one safe file name, then the extension), the table's name
// in the model and its name as SQL writes it. Nothing when the folder dialog
// is cancelled.
using FolderTableWriter =
    std::function<void(const QString& path, const QString& tableName, const QString& sqlTableText)>;
void exportTablesToFolder(QWidget* parent, qint64 index, const QRXDatabasePtr& database, bool everyTable,
                          const QString& extension, const FolderTableWriter& write);

// Control, Command and Option all held, read in that order, each only while
// the ones before it are held: an administrator's export of every table.
bool widenKeysHeld();

}  // namespace qrxexport
