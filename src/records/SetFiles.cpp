// Saved sets (.set files) and joins of a selection to a related table.
//
// A .set file has no header: the table name as a string of 1-byte length
// and UTF-8 bytes, the number of ids as 8 bytes, then each id as 4 bytes.
// Every integer is big-endian (network order), which fixes one layout for
// every machine that reads the file. A reader tells a foreign file only by
// the table name, and reads ids to the end of the file (a trailing partial
// id is ignored).
//
// The 4-byte slot holds ids 0 to 4294967295. A selection holding any other
// id is not saved at all (with an alert) rather than saved with ids cut to
// their low 32 bits, which would later load as other records. The file is
// written through QSaveFile, so a failed save leaves any earlier file whole.
#include "records/QRXSelection.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <limits>

using namespace QRXDatabaseModule;

namespace {

constexpr qint64 kLargestSavedId = std::numeric_limits<quint32>::max();

template <typename T>
void appendBigEndian(QByteArray& bytes, T value) {
  char buffer[sizeof(T)];
  qToBigEndian(value, buffer);
  bytes.append(buffer, sizeof(T));
}

}  // namespace

void QRXSelection::SaveToFolderItem(const QString& givenPath) {
  if (const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
      database != nullptr && database->GetTable(mTableName) && !fileCanName(database->RecordNamesOf(mTableName))) {
    Utilitaires::Alerte(kNamedByKeyValues(), mTableName, false);
    return;
  }
  QString path = givenPath;
  if (path.isEmpty()) {
    path = platform::dialogs().saveFile(platform::FileRequest{});
    if (path.isEmpty()) return;
  }
  const QFileInfo info(path);
  if (!Utilitaires::Contains(info.fileName(), kQrxSetExtension())) path += kQrxSetExtension();

  const QByteArray name = mTableName.toUtf8();
  if (name.size() > 255) {
    Utilitaires::Alerte(kTableNameTooLong(), mTableName, false);
    return;
  }
  fetchEverythingUnfetched();
  for (qint64 id : mRowIDList) {
    if (id < 0 || id > kLargestSavedId) {
      Utilitaires::Alerte(kIdDoesNotFit(), QString::number(id), false);
      return;
    }
  }

  QByteArray bytes;
  bytes.reserve(1 + name.size() + 8 + static_cast<qsizetype>(mRowIDList.size()) * 4);
  bytes.append(static_cast<char>(name.size()));
  bytes.append(name);
  appendBigEndian<quint64>(bytes, static_cast<quint64>(mRowIDList.size()));
  for (qint64 id : mRowIDList) appendBigEndian<quint32>(bytes, static_cast<quint32>(id));

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    Utilitaires::Alerte(kErrorOccured() + file.errorString(), QString(), false);
  }
}

bool QRXSelection::LoadFromFolderItem(const QString& givenPath) {
  QString path = givenPath;
  if (path.isEmpty()) {
    path = platform::dialogs().openFile(platform::FileRequest{});
    if (path.isEmpty()) return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Utilitaires::Alerte(kErrorOccured() + file.errorString(), QString(), false);
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    Utilitaires::Alerte(kErrorOccured() + file.errorString(), QString(), false);
    return false;
  }
  const qsizetype nameLength = bytes.isEmpty() ? 0 : static_cast<quint8>(bytes.at(0));
  const QString name = QString::fromUtf8(bytes.mid(1, nameLength));
  if (bytes.isEmpty() || name.compare(mTableName, Qt::CaseInsensitive) != 0) {
    Utilitaires::Alerte(kNotTheRightTable(), name + QChar(0x2260) + mTableName, false);
    return false;
  }
  RemoveAllElements();
  // The count is the writer's; the reader takes every whole id to the end.
  const qsizetype first = 1 + nameLength + 8;
  mRowIDList.reserve(static_cast<size_t>(std::max<qsizetype>(bytes.size() - first, 0) / 4));
  for (qsizetype at = first; at + 4 <= bytes.size(); at += 4) {
    AddElement(qFromBigEndian<quint32>(bytes.constData() + at));
  }
  return true;
}

// ---------------------------------------------------------------- joins

QRXSelectionPtr QRXSelection::JoinToTable(const QString& destination, const QString& firstField,
                                          const QString& secondField) {
  const QString first = columnSQL(firstField, destination);
  const QString second = columnSQL(secondField, destination);
  return joinWith(destination, first.isEmpty() || second.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" ON ") + second + QLatin1Char('=') + first);
}

QRXSelectionPtr QRXSelection::JoinToTable(const QString& destination, const QString& commonField) {
  // USING names a column of both tables, written once, unqualified.
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  QueryNames names;
  const bool here = database != nullptr && queryNames(&names) &&
                    database->GetField(names.table, commonField) != nullptr;
  const std::shared_ptr<QRXField> there = here ? database->GetField(destination, commonField) : nullptr;
  return joinWith(destination,
                  there != nullptr ? QStringLiteral(" USING (") + there->SQLName() + QLatin1Char(')') : QString());
}

QString QRXSelection::columnSQL(const QString& reference, const QString& otherTable) {
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  QueryNames names;
  if (database == nullptr || !queryNames(&names)) return QString();
  const QString tablePart = ExtractTable(reference);
  const QString fieldPart = tablePart.isEmpty() ? reference : ExtractField(reference);
  // The table part says whose column it is: this table (by name or
  // alias), else the other table; none names this table.
  QString qualifier;
  QString table;
  if (tablePart.isEmpty() || (!names.alias.isEmpty() && tablePart.compare(names.alias, Qt::CaseInsensitive) == 0) ||
      tablePart.compare(names.table, Qt::CaseInsensitive) == 0) {
    table = names.table;
    qualifier = names.qualifier;
  } else if (tablePart.compare(otherTable, Qt::CaseInsensitive) == 0) {
    table = otherTable;
    const std::shared_ptr<QRXTable> model = database->GetTable(otherTable);
    qualifier = model != nullptr ? model->SQLName() : QString();
  }
  const std::shared_ptr<QRXField> field = table.isEmpty() ? nullptr : database->GetField(table, fieldPart);
  if (field == nullptr || qualifier.isEmpty()) return QString();
  return qualifier + QLatin1Char('.') + field->SQLName();
}

QRXSelectionPtr QRXSelection::joinWith(const QString& destination, const QString& condition) {
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  const std::shared_ptr<QRXTable> target = database != nullptr ? database->GetTable(destination) : nullptr;
  QueryNames names;
  if (target == nullptr || !target->Names().namesRows() || !queryNames(&names) || condition.isEmpty()) return nullptr;
  // The related rows of no row are none: without this an empty selection
  // would join every row of its table.
  if (Count() == 0) return std::make_shared<QRXSelection>(destination, mDbIndex);
  fetchEverythingUnfetched();
  // The ids come back as rowid, which the selection reads.
  const RecordNames& targetNames = target->Names();
  const QString sql = QStringLiteral("SELECT ") + targetNames.idExpression(target->SQLName()) +
                      QStringLiteral(" AS rowid FROM ") + target->SQLName() + QStringLiteral(" JOIN ") + names.from +
                      condition + QStringLiteral(" WHERE ") + names.names.condition(mRowIDList, names.qualifier);
  RecordSetPtr rows = database->SQLSelect(sql);
  if (rows == nullptr) return nullptr;
  targetNames.nameRows(*rows, 1);
  return std::make_shared<QRXSelection>(rows, destination, QString(), mDbIndex);
}
