// CCQRXList: duplicating records. Each selected record is copied with the
// rows of the tables named in mLinkedTablesToDuplicate that are linked to it
// one-to-many; the copy goes through the records layer's RecordCopy, one
// transaction per record, the linked copies inserted already pointing at
// the new record. The owner may take a record's duplication over, refuse a
// row, change a column's value, and hears each new row id once it is
// committed.
//
// The list may duplicate when mCanDuplicate is set or the user is an
// administrator, and only into tables the user may write: asked here, where
// the copy runs, before anything is read.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "records/RecordCopy.h"
#include "records/Rights.h"
#include "records/Session.h"

using namespace QRXDatabaseModule;

// ------------------------------------------------------------ guards

bool CCQRXList::mayDuplicate() const { return mCanDuplicate || QRXCurrentUserRights.is_admin; }

// The table and every table the copy inserts into through the links.
bool CCQRXList::mayWriteCopies(const QString& table, const QString& linkedTables) const {
  const QString everyField = QStringLiteral("*");
  if (!QRXcanUserWriteTableField(table, everyField)) return false;
  const std::shared_ptr<QRXTable> model = mDatabase ? mDatabase->GetTable(table) : nullptr;
  if (!model) return true;
  for (const std::shared_ptr<QRXLink>& link : RecordCopy::linkedTablesOf(*model, linkedTables, QString()).oneToMany)
    if (!QRXcanUserWriteTableField(link->mDestinationTableName, everyField)) return false;
  return true;
}

bool CCQRXList::canDuplicateRecordsIn(const QString& table) const {
  return mayDuplicate() && mRecordNames.namesRows() && ReadOnlyTables::isWritable(mDatabase.get(), table) &&
         mayWriteCopies(table, mLinkedTablesToDuplicate);
}

// ------------------------------------------------------------ the command

void CCQRXList::DuplicateSelectedRecords() {
  const QString table = modelTableName();
  if (!canDuplicateRecordsIn(table)) return;
  std::vector<qint64> ids = mSelectedRowIDs ? mSelectedRowIDs->ToListOfIntegers() : std::vector<qint64>();
  // With nothing selected the walk still makes its one pass, on no record.
  if (ids.empty()) ids.push_back(-1);

  QPointer<CCQRXList> self(this);
  for (const qint64 id : ids) {
    const bool handled = owner().HandleDuplicateEvent(*this, mListDatabaseIndex, table, id);
    if (!self) return;
    if (!handled) DuplicateRecord(mListDatabaseIndex, table, id, QString(), true);
    if (!self) return;
  }
  RedrawListbox(true, false);
  owner().changeRecords(*this, QStringLiteral("RECORDS"));
}

// ------------------------------------------------------------ one record

namespace {

// The owner's say over each row and column of a copy, while the list lives.
RecordCopy::Rules ownerRules(CCQRXList& list, bool copyBlobs) {
  QPointer<CCQRXList> self(&list);
  RecordCopy::Rules rules;
  rules.copyBinaries = copyBlobs;
  rules.refuseRow = [self](qint64 rowID) {
    return !self || (self->listOwner() && self->listOwner()->RejectDuplicateRecord(*self, rowID));
  };
  rules.newValue = [self](const QString& table, const QString& column, const QVariant& value,
                          qint64 rowID) -> std::optional<QVariant> {
    if (!self || !self->listOwner()) return std::nullopt;
    return self->listOwner()->DuplicateFieldNewValue(*self, table, column, value, rowID);
  };
  return rules;
}

}  // namespace

qint64 CCQRXList::DuplicateRecord(qint64 /*databaseIndex*/, const QString& table, qint64 rowID,
                                  const QString& linkedTables, bool copyBlobs) {
  const QString names = linkedTables.isEmpty() ? mLinkedTablesToDuplicate : linkedTables;
  if (!mayDuplicate() || mDatabase == nullptr || !mayWriteCopies(table, names)) return 0;
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateRecord"), QStringLiteral("table ") + table);
    return -1;
  }
  QPointer<CCQRXList> self(this);
  if (owner().RejectDuplicateRecord(*this, rowID) || !self) return 0;

  const QRXDatabasePtr database = mDatabase;
  RecordCopy::LinkedTables linked;
  if (const std::shared_ptr<QRXTable> model = database->GetTable(table))
    linked = RecordCopy::linkedTablesOf(*model, names, kDuplicaterecordNoLinkDefinedToTable());
  const QString logTable = modelTableName();

  RecordCopy copy(*database, ownerRules(*this, copyBlobs));
  const qint64 newID = copy.copyWithLinkedRows(table, rowID, linked.oneToMany);
  if (copy.failed()) {
    QRXTraceCurrentUser(logTable, rowID, QStringLiteral("Error with Duplicate record"), false);
    return -1;
  }
  if (newID <= 0) return -1;
  for (const RecordCopy::CopiedRow& row : copy.copies()) {
    if (!self) break;
    owner().AfterDuplicateRecord(*this, row.table, row.sourceID, row.newID);
  }
  linked.showAlerts();
  // One entry for each linked table, none for a record copied alone.
  for (size_t i = 0; i < linked.oneToMany.size(); ++i)
    QRXTraceCurrentUser(logTable, rowID, QStringLiteral("Duplicate record"), false);
  return newID;
}

qint64 CCQRXList::DuplicateOneRecordOnOneTable(qint64 /*databaseIndex*/, const QString& table, qint64 rowID,
                                               bool copyBlobs) {
  if (!mayDuplicate() || mDatabase == nullptr || !mayWriteCopies(table, QString())) return -1;
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateOneRecordOnOneTable"),
                        QStringLiteral("table ") + table);
    return -1;
  }
  QPointer<CCQRXList> self(this);
  const QRXDatabasePtr database = mDatabase;
  RecordCopy copy(*database, ownerRules(*this, copyBlobs));
  const qint64 newID = copy.copyWithLinkedRows(table, rowID);
  for (const RecordCopy::CopiedRow& row : copy.copies()) {
    if (!self) break;
    owner().AfterDuplicateRecord(*this, row.table, row.sourceID, row.newID);
  }
  return newID;
}
