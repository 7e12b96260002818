// CCQRXList: deleting records. The list's delete command over its selected
// records; the deletion of one record, refused while its lock is held (the
// merge deletes through it); and the deletion of a list of records in one
// statement, which the command and DeleteActualListOfRecords use.
//
// None of them opens a transaction: each deletion is one DELETE, which the
// engine applies whole or not at all, committed by itself. Rights are asked
// here, where the deletion runs, and not only by the menu. The owner hears
// BeforeDeleteRecord and AfterDeleteRecord for every id; between ids the
// event loop runs now and then (never user input) so that a long list keeps
// the window alive, and the list may be gone when it comes back: every step
// after an event or a dialog makes sure it is still there.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "grid/GridDecisions.h"
#include "list/EventLoopYield.h"
#include "platform/Services.h"
#include "records/Locks.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "records/Session.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace QRXDatabaseModule;

namespace {

// The table a DELETE names and how its records are named, from the schema
// model; none for a table it does not know (GetPrimaryKeyForTable alerts
// that) or whose records nothing names.
struct DeleteTarget {
  std::shared_ptr<QRXTable> model;
  QString table;
  RecordNames names;
};

std::optional<DeleteTarget> deleteTarget(QRXDatabase& database, const QString& table) {
  const std::shared_ptr<QRXTable> model = database.GetTable(table);
  if (!model) database.GetPrimaryKeyForTable(table);  // alerts the unknown table
  if (!model || !model->Names().namesRows()) return std::nullopt;
  return DeleteTarget{model, model->SQLName(), model->Names()};
}

QString joinedIDs(const std::vector<qint64>& ids) {
  QString text;
  text.reserve(static_cast<qsizetype>(ids.size()) * 8);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += u',';
    text += QString::number(ids[i]);
  }
  return text;
}

// A statement's outcome as it was when it ran: the owner's events that
// follow may query the same database.
struct Outcome {
  qint64 code = 0;
  QString message;
};

// Runs the DELETE and keeps the held counts true: the table's follows the
// rows removed (a table of millions is not counted again for that), and
// the linked tables', which the database may have changed by cascade, are
// asked again. The delete of one record must remove exactly one row
// (QRXDatabase::WriteOneRecord), or nothing.
Outcome runDelete(QRXDatabase& database, const DeleteTarget& target, const QString& condition, bool oneRecord) {
  const QString sql = QStringLiteral("delete from ") + target.table + QStringLiteral(" where ") + condition;
  if (oneRecord)
    ReadOnlyTables::writeOneRecord(database, sql);
  else
    database.SQLExecute(sql);
  const Outcome outcome{database.ErrorCode(), database.ErrorMessage()};
  if (outcome.code != 0 || !database.mDatabase) return outcome;
  target.model->RecordsRemoved(database.mDatabase->RowsAffected());
  for (const std::shared_ptr<QRXTable>& linked : target.model->GetLinkedTables())
    if (linked) linked->MarkRecordCountStale();
  return outcome;
}

// Commits and logs the deletion as done, or shows its error and logs that;
// a refusal because other records refer to the ids says so in words.
// True when it was done.
bool settle(QRXDatabase& database, const Outcome& outcome, const QString& table, const std::vector<qint64>& ids,
            qint64 logRowID, const QString& done, const QString& failed) {
  if (outcome.code != 0) {
    if (database.mDatabase) database.mDatabase->setError(outcome.code, outcome.message);
    database.ShowDeleteError(table, ids);
    QRXTraceCurrentUser(table, logRowID, failed, false);
    return false;
  }
  database.Commit();
  QRXTraceCurrentUser(table, logRowID, done, false);
  return true;
}

// The ids of records nobody holds. Those another window or user holds are
// left out, their holders named in one alert. The lock table holds only
// the records open right now, so the table's locks are read whole, in one
// query, whatever the number of ids.
std::vector<qint64> withoutHeldRecords(const QString& table, const std::vector<qint64>& ids) {
  if (!QRXHasUsersAndGroups(1)) return ids;
  const QRXDatabasePtr locks = QRXGetUserAndGroupDatabase();
  const std::shared_ptr<QRXTable> model = locks ? locks->GetTable(table) : nullptr;
  if (!model) return ids;
  const RecordSetPtr rows = locks->SQLSelect(
      QStringLiteral("select lock_rowid,id_user from __qrxlocks where lock_table=") +
      SQLQuotedString(model->TableName, locks->Engine()));
  if (!rows || rows->RecordCount() == 0) return ids;
  QHash<qint64, qint64> holderOf;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
    holderOf.insert(rows->IdxField(1).IntegerValue(), rows->IdxField(2).IntegerValue());

  std::vector<qint64> free;
  free.reserve(ids.size());
  QList<qint64> holders;
  for (const qint64 id : ids) {
    const auto held = holderOf.constFind(id);
    if (held == holderOf.constEnd())
      free.push_back(id);
    else if (!holders.contains(*held))
      holders << *held;
  }
  if (!holders.isEmpty()) {
    QStringList names;
    for (const qint64 holder : holders) names << QRXGetUserName(holder);
    Utilitaires::Alerte(
        CCQRXList::kThisRecordIsInUseBy() + names.join(QStringLiteral(", ")) + CCQRXList::kAndCannotBeDeleted(),
        QString());
  }
  return free;
}

}  // namespace

// ------------------------------------------------------------ guards

bool CCQRXList::canDeleteRecordsIn(const QString& table) const {
  return ReadOnlyTables::isWritable(mDatabase.get(), table) &&
         (QRXCurrentUserRights.is_admin || QRXcanUserDeleteTableField(table, QStringLiteral("*")));
}

// The son table of a one-to-many included list, the link table of a
// many-to-many one (only the links go, the linked records stay), the list's
// own table otherwise; an included list of another kind deletes nothing.
QString CCQRXList::tableToDeleteFrom() const {
  if (IsNotIncludedList()) return modelTableName();
  if (isLinked1N() || isLinkedNN()) return ExtractTable(mRealSonFieldName());
  return QString();
}

// ------------------------------------------------------------ the command

void CCQRXList::DeleteSelectedRecords() {
  using GridDecisions::DeletionDecision;
  const QString table = tableToDeleteFrom();
  if (!table.isEmpty() && !canDeleteRecordsIn(table)) return;

  QPointer<CCQRXList> self(this);
  const qint64 selected = mSelectedRowIDs ? mSelectedRowIDs->Count() : 0;
  const DeletionDecision decision = GridDecisions::decideDeletion(CommonListBox::DeletePreference(), selected);
  if (decision.kind == DeletionDecision::Keep) return;
  if (decision.kind == DeletionDecision::Ask) {
    const QString question = GridDecisions::deletionQuestion(decision.selectedCount, kDeleteRecordConfirmation(),
                                                             kDeleteRecordsConfirmation(), kRecords());
    const bool confirmed = Utilitaires::ConfirmerCaution(question, kDeleteRecordsCancelBtn(), kDeleteRecordsOKBtn());
    if (!self || !confirmed) return;
  }
  const platform::KeyState& keys = platform::keys();
  if (keys.optionDown() && keys.commandDown() && keys.shiftDown()) {
    // What a cascade would delete is not settled: the answer changes
    // nothing yet.
    Utilitaires::ConfirmerCaution(kCascadeDeletes(), kCascade(), kDontCascade());
    if (!self) return;
  }

  if (!table.isEmpty()) {
    const std::vector<qint64> ids = mSelectedRowIDs ? mSelectedRowIDs->ToListOfIntegers() : std::vector<qint64>();
    DeleteRecord(mListDatabaseIndex, table, ids);
    if (!self) return;
  }
  // Counted again where the list stands: a list scrolled to its end stays
  // at its end.
  mRecountInPlace = true;
  RedrawListbox(false, false);
  owner().changeRecords(*this, QStringLiteral("RECORDS"));
}

// ------------------------------------------------------------ one record

void CCQRXList::DeleteRecord(qint64 /*databaseIndex*/, const QString& table, qint64 rowID) {
  if (!mCanDeleteRecord || mDatabase == nullptr || !canDeleteRecordsIn(table)) return;
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for Deleterecord"), QStringLiteral("table ") + table);
    return;
  }
  const QRXDatabasePtr database = mDatabase;
  const std::optional<DeleteTarget> target = deleteTarget(*database, table);
  if (!target) return;
  // A free record is locked by the test itself, so that nobody opens it
  // before it is gone; that lock is released below, whatever happens.
  if (const qint64 holder = QRXLockRecordOfTable(table, rowID); lockIsHeld(holder)) {
    Utilitaires::Alerte(kThisRecordIsInUseBy() + QRXGetUserName(holder) + kAndCannotBeDeleted(), QString());
    return;
  }

  QPointer<CCQRXList> self(this);
  owner().BeforeDeleteRecord(*this, rowID);
  bool done = false;
  if (self) {
    // Its own statement by key: the records layer's DeleteRecord reads
    // row id -1 as every row.
    const Outcome outcome = runDelete(*database, *target, target->names.condition(rowID, QString()), true);
    owner().AfterDeleteRecord(*this, rowID);
    done = settle(*database, outcome, table, {rowID}, rowID, QStringLiteral("Delete record"),
                  QStringLiteral("Error with Delete record"));
  }
  QRXUnLockRecordOfTable(table, rowID);
  if (self && done) {
    forgetDeletedRows({rowID});
    announceTableChange(target->model->TableName);
  }
}

// ------------------------------------------------------------ a list of records

void CCQRXList::DeleteRecord(qint64 /*databaseIndex*/, const QString& table, const std::vector<qint64>& rowIDs) {
  if (!mCanDeleteRecord || mDatabase == nullptr || !canDeleteRecordsIn(table)) return;
  if (rowIDs.empty()) {
    Utilitaires::Alerte(QStringLiteral("aRowIDs() is empty for Deleterecord"), QStringLiteral("table ") + table);
    return;
  }
  const QRXDatabasePtr database = mDatabase;
  const std::optional<DeleteTarget> target = deleteTarget(*database, table);
  if (!target) return;
  const std::vector<qint64> ids = withoutHeldRecords(table, rowIDs);
  if (ids.empty()) return;

  QPointer<CCQRXList> self(this);
  EventLoopYield yield;
  for (const qint64 id : ids) {
    owner().BeforeDeleteRecord(*this, id);
    yield.pass();
    if (!self) return;  // nothing was sent
  }
  const QString joined = joinedIDs(ids);
  const Outcome outcome = runDelete(*database, *target, target->names.condition(ids, QString()), false);
  for (const qint64 id : ids) {
    if (!self) break;
    owner().AfterDeleteRecord(*this, id);
    yield.pass();
  }
  const bool done = settle(*database, outcome, table, ids, -1, QStringLiteral("Delete list of records") + joined,
                           QStringLiteral("Error with Delete list of records") + joined);
  if (self && done) {
    forgetDeletedRows(ids);
    announceTableChange(target->model->TableName);
  }
}

void CCQRXList::DeleteActualListOfRecords() {
  if (!mCanDeleteRecord || !canDeleteRecordsIn(modelTableName())) return;
  const std::vector<qint64> ids = GetActualListOfRowID();
  if (!ids.empty()) DeleteRecord(mListDatabaseIndex, modelTableName(), ids);
}

// ------------------------------------------------------------ the held selection

// Held ids and positions are parallel lists. The positions of the rows
// that stay move up by the number of deleted rows held before them.
void CCQRXList::forgetDeletedRows(const std::vector<qint64>& rowIDs) {
  if (!mSelectedRowIDs) return;
  const QSet<qint64> gone(rowIDs.begin(), rowIDs.end());
  std::vector<qint64>& held = mSelectedRowIDs->ToListOfIntegers();
  std::vector<qint64>* positions = nullptr;
  if (mSelectedOffsets && mSelectedOffsets->ToListOfIntegers().size() == held.size())
    positions = &mSelectedOffsets->ToListOfIntegers();

  std::vector<qint64> goneAt;
  size_t kept = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    if (gone.contains(held[i])) {
      if (positions) goneAt.push_back((*positions)[i]);
      continue;
    }
    held[kept] = held[i];
    if (positions) (*positions)[kept] = (*positions)[i];
    ++kept;
  }
  if (kept == held.size()) return;
  held.resize(kept);
  mSelectedRowIDs->ListChanged();
  mSelectedRowIDs->CheckCurrentPosition();
  if (!positions) {
    if (mSelectedOffsets) mSelectedOffsets->RemoveAllElements();
    return;
  }
  positions->resize(kept);
  std::sort(goneAt.begin(), goneAt.end());
  for (qint64& position : *positions)
    position -= std::lower_bound(goneAt.begin(), goneAt.end(), position) - goneAt.begin();
  mSelectedOffsets->ListChanged();
  mSelectedOffsets->CheckCurrentPosition();
}
