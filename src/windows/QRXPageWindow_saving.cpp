// QRXPageWindow: storing the page's record (update, insert, a son record
// kept while its father is not stored, the hand-over to a list), presetting
// the parent key of a record opened from an included list, and the early
// insert of a new record that the subclass asks for with its deletion on
// cancel. See QRXPageWindow.h.
//
// Before anything is written or begun, every control that would write is
// asked whether its text can be written at all (a typo in a number field,
// a day its month does not have);
// a refused text stops the save with one alert and the field focused.
//
// A save is one transaction: the error code is read right after each
// write, and a refused write rolls everything back (the pending sons stored
// with the father included), so the window is left as it was and stays
// open for the user to mend the values. The transaction's own statements
// are checked as well: a BEGIN the database refuses (a file another program
// holds, a server gone) stops the save before anything is written, and a
// refused COMMIT rolls back. The records layer stays silent while the page
// writes (QRXDatabase::SilentErrors): the page's own alert is the only one
// a failure gives, in words when the database is out of reach, and the
// page keeps what the user typed for the next OK.
#include "db/ReadOnlyTables.h"
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/WriteRefusals.h"
#include "db/structure/SchemaSupport.h"
#include "list/CCQRXList.h"
#include "platform/DateTime.h"
#include "records/Locks.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "util/Numbers.h"
#include "util/WindowsAndControls.h"
#include "windows/IncludedListCalls.h"
#include "windows/PageLockTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace {

using qrxschema::sameName;

qint64 integerValue(const QString& text) { return qint64(std::trunc(Utilitaires::readNumber(text))); }

// The list still has its native view: it was not closed with its window.
bool listAlive(const QPointer<CCQRXList>& list) { return list && list->testAttribute(Qt::WA_WState_Created); }

void forgetOpenedPage(CCQRXList& list, QWidget* page) {
  auto& pages = list.pOpenedQRXPages;
  pages.erase(std::remove_if(pages.begin(), pages.end(),
                             [page](const QPointer<QWidget>& p) { return p.isNull() || p.data() == page; }),
              pages.end());
}

}  // namespace

// The name a user knows a field by: the label made its buddy, else the
// label just left of it on its row, else the column's name.
QString QRXPageWindow::fieldLabel(QWidget* field, const QString& column) {
  if (field == nullptr || field->parentWidget() == nullptr) return column;
  for (QLabel* label : field->window()->findChildren<QLabel*>())
    if (label->buddy() == field && !label->text().trimmed().isEmpty()) return label->text().trimmed();
  const QRect at = field->geometry();
  const QLabel* nearest = nullptr;
  for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect r = label->geometry();
    const bool sameRow = r.center().y() >= at.top() && r.center().y() <= at.bottom();
    if (!sameRow || r.right() > at.left() || label->text().trimmed().isEmpty()) continue;
    if (nearest == nullptr || r.right() > nearest->geometry().right()) nearest = label;
  }
  if (nearest == nullptr) return column;
  QString text = nearest->text().trimmed();
  if (text.endsWith(u':')) text.chop(1);
  return text.trimmed();
}

void QRXPageWindow::log(const QString& text) {
  QRXDatabaseModule::QRXTraceCurrentUser(mTableName, mRowID, text, false);
}

bool QRXPageWindow::isPendingSon() const {
  // A father not stored yet shows as no key or as key 0.
  return pFatherCCQRXList && integerValue(pFatherCCQRXList->mFatherValue) == 0 && pFatherCCQRXList->IsIncludedList();
}

bool QRXPageWindow::isKeyField(const QString& field) const {
  if (mDatabase == nullptr) return false;
  const RecordNames names = mDatabase->RecordNamesOf(mTableName);
  for (const std::shared_ptr<QRXField>& key : names.keyFields())
    if (sameName(field, key->ColumnName)) return true;
  return false;
}

std::vector<QRXPageControlInterface*> QRXPageWindow::writingControls(SaveVariant variant) {
  std::vector<QRXPageControlInterface*> writing;
  // An administrator writes every field, as the page showed every field.
  const bool admin = mDatabase->IsCurrentUserAdmin();
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control == nullptr) continue;
    if (variant == SaveVariant::HandOver) control->SetDatabase(mDatabase);
    const QString field = control->GetFieldName();
    // The engine gives a generated column its values.
    if (const std::shared_ptr<QRXField> column = mDatabase->GetField(mTableName, field); column && column->Generated)
      continue;
    if (sameName(control->GetTableName(), mTableName) && control->GetJoinClause().isEmpty() && isKeyField(field)) {
      // A user may type the key of a new record; a stored row keeps its
      // whole key.
      if (variant != SaveVariant::Update && !control->GetValue().isEmpty()) writing.push_back(control);
      continue;
    }
    if (!sameName(control->GetTableName(), mTableName) || !control->GetJoinClause().isEmpty()) continue;
    if (!QRXDatabaseModule::isQRXPCIVisible(ref.widget())) continue;
    // A field the user may not write is disabled on the page; its value is
    // not written either, whatever code put into it.
    if (!admin && !QRXDatabaseModule::QRXcanUserWriteTableField(mTableName, field)) continue;
    writing.push_back(control);
  }
  return writing;
}

void QRXPageWindow::collectControls(DatabaseRecord& record, SaveVariant variant) {
  for (QRXPageControlInterface* control : writingControls(variant)) control->SaveToDatabaseRecord(record);
}

// A typed text its column cannot take stops the save before anything is
// written or begun: the user learns which field and what text, the field
// takes the focus with its text selected, and the window stays as it is.
bool QRXPageWindow::refusesTypedText(SaveVariant variant) {
  for (QRXPageControlInterface* control : writingControls(variant)) {
    const std::optional<QRXPageControlInterface::RefusedText> refused = control->refusedText();
    if (!refused) continue;
    TypedValues::Refusal shown = refused->refusal;
    shown.field = fieldLabel(refused->field, control->GetFieldName());
    // A key beyond its column's numbers is a key no linked record has: named
    // by its link, as the engine's refusal of such a key is, the range told
    // below it.
    const QString linked = shown.reason == TypedValues::Refusal::Reason::OutOfRange
                               ? WriteRefusals::linkedTableOf(*mDatabase, mTableName, control->GetFieldName())
                               : QString();
    if (linked.isEmpty())
      Utilitaires::Alerte(shown.message(), kRecordNotSaved(), false);
    else
      Utilitaires::Alerte(WriteRefusals::sentence({QString(), control->GetFieldName(), linked, shown.text.trimmed()}),
                          shown.message() + u'\n' + kRecordNotSaved(), false);
    if (refused->field != nullptr) {
      refused->field->setFocus(Qt::OtherFocusReason);
      if (auto* line = qobject_cast<QLineEdit*>(refused->field)) line->selectAll();
    }
    TypedValues::Refusal logged = refused->refusal;
    logged.field = control->GetFieldName();
    log(QStringLiteral("Record not saved: ") + logged.message());
    return true;
  }
  return false;
}

bool QRXPageWindow::writesOnlyStamps(const DatabaseRecord& record) {
  for (const DatabaseRecord::Entry& entry : record.columns())
    if (!sameName(entry.name, QStringLiteral("_modificationdate")) &&
        !sameName(entry.name, QStringLiteral("__last_user_id")))
      return false;
  return true;
}

void QRXPageWindow::stampModification(DatabaseRecord& record) {
  // An update writes only the record's columns: the row says who changed it
  // last and when, as an insert does.
  if (mDatabase->FieldExists(mTableName, QStringLiteral("_modificationdate")))
    record.DateColumn(QStringLiteral("_modificationdate"), platform::DateTime::now());
  if (mDatabase->FieldExists(mTableName, QStringLiteral("__last_user_id")))
    record.IntegerColumn(QStringLiteral("__last_user_id"), QRXDatabaseModule::QRXCurrentUserID);
}

// Reads the error of the write just made; when there is one, the
// transaction ends first (PostgreSQL runs nothing more in a failed one, and
// the alert's own event loop may query the database), then the user is
// told why and the refusal logged. True when the write failed.
bool QRXPageWindow::writeFailed(const QString& alertText, const QString& logText, const DatabaseRecord* record) {
  const qint64 code = mDatabase->ErrorCode();
  if (code == 0) return false;
  const QString message = mDatabase->ErrorMessage();
  mDatabase->Rollback();
  tellRefusal(alertText, code, message, record);
  log(logText + mDatabase->ErrorCodeText(code) + u'-' + message);
  return true;
}

bool QRXPageWindow::beginSaving(bool lockFile, const QString& alertText, const QString& logText) {
  {
    QRXDatabase::SilentErrors quiet(*mDatabase);
    if (lockFile)
      mDatabase->SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
    else
      mDatabase->BeginTransaction();
  }
  return !writeFailed(alertText, logText, nullptr);
}

bool QRXPageWindow::commitSaving(const QString& alertText, const QString& logText) {
  {
    QRXDatabase::SilentErrors quiet(*mDatabase);
    mDatabase->Commit();
  }
  return !writeFailed(alertText, logText, nullptr);
}

// The page's field of a column of its table; none when it has none.
QWidget* QRXPageWindow::fieldOfColumn(const QString& column) const {
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control != nullptr && sameName(control->GetFieldName(), column) &&
        sameName(control->GetTableName(), mTableName) && control->GetJoinClause().isEmpty())
      return ref.widget();
  }
  return nullptr;
}

// One alert for a refused write: in words where the refusal says which
// field has no value or which link names no record (the field then takes
// the focus), or that the database cannot be written, the engine's text as
// the detail; the error code otherwise.
void QRXPageWindow::tellRefusal(const QString& alertText, qint64 code, const QString& message,
                                const DatabaseRecord* record) {
  if (mDatabase->IsOutage(code)) {
    mDatabase->TellOutage(code, message);
    return;
  }
  if (mDatabase->IsReadOnlyRefusal(code)) {
    mDatabase->TellReadOnly(message);
    return;
  }
  if (code == ReadOnlyTables::kNotOneRecord) {  // already in words
    Utilitaires::Alerte(message, QString(), false);
    return;
  }
  const WriteRefusals::Refusal why = record != nullptr
                                         ? WriteRefusals::explain(*mDatabase, mTableName, *record, code, message)
                                         : WriteRefusals::Refusal{};
  const QString column = !why.missingValue.isEmpty() ? why.missingValue
                         : !why.tooLong.isEmpty()    ? why.tooLong
                                                     : why.column;
  QWidget* field = column.isEmpty() ? nullptr : fieldOfColumn(column);
  const QString inWords = WriteRefusals::sentence(why, column.isEmpty() ? QString() : fieldLabel(field, column));
  if (!inWords.isEmpty())
    Utilitaires::Alerte(inWords, message, false);
  else
    // The engine's code as it writes it: PostgreSQL's SQLSTATE of five
    // characters ("22003"), never the number it is kept as.
    Utilitaires::Alerte(alertText + mDatabase->ErrorCodeText(code), message, false);
  if (field != nullptr && field->isEnabled()) field->setFocus(Qt::OtherFocusReason);
}

bool QRXPageWindow::SaveChanges(const QString& fatherField, const QString& fatherValue) {
  if (mDatabase == nullptr || IsReadOnly()) return false;
  if (pNoSaveReturnForTreatment) return !refusesTypedText(SaveVariant::HandOver) && saveByHandOver();
  if (mRowID > 0) return !refusesTypedText(SaveVariant::Update) && saveUpdate();
  // -1: a window bound to a database only has no row to update (an update
  // of row -1 would reach every row).
  if (mRowID < 0 || mTableName.isEmpty()) return false;
  // A kept record handed its father's key went through the controls when
  // it was kept.
  const bool handedKey = !fatherField.isEmpty() && !fatherValue.isEmpty();
  if (!handedKey && refusesTypedText(SaveVariant::Insert)) return false;
  return saveInsert(fatherField, fatherValue);
}

bool QRXPageWindow::saveByHandOver() {
  DatabaseRecord record;
  collectControls(record, SaveVariant::HandOver);
  Hook_WindowSaveChanges(record);
  QRXIncludedLists::TreatmentOfUnsavedQRXPageWindow(*pNoSaveReturnForTreatment, this, record);
  return true;
}

// Writes the columns the user changed (and what the subclass adds), with
// the system columns stamped; nothing at all when nothing changed. Without
// a lock on the record, a change made elsewhere to one of those columns is
// settled with the user first, and looked for once more inside the
// transaction, the row locked where the engine can: one that slipped in
// meanwhile is settled the same way before anything is written.
bool QRXPageWindow::saveUpdate() {
  DatabaseRecord mine = changedColumns();
  bool checkElsewhere = !mHoldsLock;
  if (mHoldsLock) {
    // The lock may have been let go behind the window's back (a server
    // restart, an administrator's release) and taken by another.
    const QRXDatabasePtr db = editingDatabase();
    const quint64 failures = db != nullptr ? db->OutageFailures() : 0;
    qint64 holder = QRXDatabaseModule::QRXConfirmLockOfTable(mTableName, mLockedRowID);
    // The database out of reach says nothing of the lock: the window keeps
    // counting on it (and gives it back at its close), and this OK ends
    // here, the outage said once.
    if (holder < 0 && db != nullptr && db->MetOutageSince(failures)) {
      db->TellLastOutage(QString());
      log(QStringLiteral("Record not saved: the database is out of reach"));
      return false;
    }
    if (holder < 0) {
      // No lock row left: the record is taken again, and whatever another
      // wrote meanwhile is settled as without a lock.
      holder = QRXDatabaseModule::QRXLockRecordOfTable(mTableName, mLockedRowID);
      checkElsewhere = true;
      if (!QRXDatabaseModule::lockIsHeld(holder)) {
        mHoldsLock = holder == 0;  // without locking, the comparison guards the save
        holder = 0;
      }
    }
    if (holder != 0) {
      // The window still counts on the lock: each OK asks again, and saves
      // once the other has let the record go.
      if (holder == QRXDatabaseModule::kLockBusy)
        Utilitaires::Alerte(PageLockTexts::kRecordIsBusy(), QString(), false);
      else
        Utilitaires::Alerte(
            PageLockTexts::kLockTakenOverBy().replace(QLatin1String("[1]"), QRXDatabaseModule::QRXGetUserName(holder)),
            QString(), false);
      log(QStringLiteral("Record not saved: its lock is held by another"));
      return false;
    }
  }
  for (;;) {
    if (checkElsewhere && !settleChangesElsewhere(mine)) {
      log(QStringLiteral("Record not saved: a field was changed elsewhere"));
      return false;
    }
    DatabaseRecord record = mine;
    stampModification(record);
    Hook_WindowSaveChanges(record);
    if (mine.FieldCount() == 0 && writesOnlyStamps(record)) break;
    const bool readsFirst = checkElsewhere && mine.FieldCount() > 0;
    // SQLite has no row locks: the save takes the file's write lock at
    // once, so that no writer comes between the reading and the writing.
    if (!beginSaving(readsFirst && mDatabase->isSQLite(), kModifyRecordError(),
                     QStringLiteral("Error with Modify record: ")))
      return false;
    if (readsFirst) {
      const RecordSetPtr locked = readStoredRow(true);
      // The locking read is the save's first statement on a server: one it
      // refuses (a session the server lets only read refuses FOR UPDATE, an
      // outage) ends the save here, told for what it is, rather than by the
      // aborted transaction's complaint at the write that follows.
      if (writeFailed(kModifyRecordError(), QStringLiteral("Error with Modify record: "), nullptr)) return false;
      if (!changedElsewhere(mine, locked.get()).isEmpty()) {
        mDatabase->Rollback();
        continue;
      }
    }
    {
      QRXDatabase::SilentErrors quiet(*mDatabase);  // the page alerts once, below
      mDatabase->UpdateRecord(mTableName, record, mRowID);
    }
    const bool failed = writeFailed(kModifyRecordError(), QStringLiteral("Error with Modify record: "), &record) ||
                        !commitSaving(kModifyRecordError(), QStringLiteral("Error with Modify record: "));
    if (!failed) {
      log(QStringLiteral("Modify record"));
      noteRowAsWritten(mine, record);
    }
    if (listAlive(pFatherCCQRXList)) QRXIncludedLists::RedrawListbox(*pFatherCCQRXList, false, true);
    if (failed) return false;
    break;
  }
  mContentsChanged = false;
  Hook_WindowAfterSaveChanges(mRowID);
  return true;
}

// A son confirmed while its father is not stored: its record waits, the
// window hides and the father's included list shows it as a pending row.
bool QRXPageWindow::keepSonRecord(DatabaseRecord& record) {
  KeepRecordForLater(std::make_shared<DatabaseRecord>(record));
  hide();
  QRXIncludedLists::RedrawListbox(*pFatherCCQRXList, true, false);
  mContentsChanged = false;
  return true;
}

// The kept record stored with the father's new key, inside the father's
// transaction (no commit here).
bool QRXPageWindow::insertKeptRecord(const QString& fatherField, const QString& fatherValue) {
  DatabaseRecord record = *pSavedDataBaseRecordForLater;
  record.Int64Column(fatherField, integerValue(fatherValue));
  QRXDatabase::SilentErrors quiet(*mDatabase);  // the father's save alerts once
  mRowID = mDatabase->InsertRecord(mTableName, record);
  if (mDatabase->ErrorCode() == 0 && mRowID > 0) return true;
  mRowID = 0;
  return false;
}

bool QRXPageWindow::saveInsert(const QString& fatherField, const QString& fatherValue) {
  const bool handedKey = !fatherField.isEmpty() && !fatherValue.isEmpty();
  DatabaseRecord record;
  if (!handedKey) {
    collectControls(record, SaveVariant::Insert);
    Hook_WindowSaveChanges(record);
  }
  const bool pending = isPendingSon();
  if (pending && fatherField.isEmpty()) return keepSonRecord(record);
  // A listed page the user never confirmed has nothing to store.
  if (pending && pSavedDataBaseRecordForLater == nullptr) return false;
  std::vector<QPointer<QRXPageWindow>> stored;
  if (!beginSaving(false, kAddRecordError(), QStringLiteral("Error with Add new record: "))) return false;
  bool ok = pending ? insertKeptRecord(fatherField, fatherValue) : insertOwnRecord(record);
  ok = ok && storePendingSons(stored);
  if (ok) {
    QRXDatabase::SilentErrors quiet(*mDatabase);
    mDatabase->Commit();
    ok = mDatabase->ErrorCode() == 0;
  }
  if (!ok) {
    failInsert(stored, pending ? pSavedDataBaseRecordForLater.get() : &record);
    return false;
  }
  afterStoredInsert(stored);
  return true;
}

bool QRXPageWindow::insertOwnRecord(DatabaseRecord& record) {
  // The father key of a son opened from an included list, or the one
  // preset on a page no control of which shows it (PreSetQRXControl),
  // unless a control wrote one.
  const QString column = QRXDatabaseModule::ExtractField(mFatherTableField);
  QString father;
  if (pFatherCCQRXList && integerValue(pFatherCCQRXList->mFatherValue) != 0)
    father = pFatherCCQRXList->mFatherValue;
  else if (mFatherRowID != 0 && sameName(QRXDatabaseModule::ExtractTable(mFatherTableField), mTableName))
    father = QString::number(mFatherRowID);
  if (!column.isEmpty() && !father.isEmpty() && record.Column(column).isEmpty()) record.Column(column, father);
  QRXDatabase::SilentErrors quiet(*mDatabase);  // failInsert alerts once
  mRowID = mDatabase->InsertRecord(mTableName, record);
  return mDatabase->ErrorCode() == 0 && mRowID > 0;
}

// Stores the kept records of the pending son pages of this page's included
// lists with this page's new key, and their own pending sons after them.
// Sons on this database are written inside this transaction; a son on
// another database runs its own save.
bool QRXPageWindow::storePendingSons(std::vector<QPointer<QRXPageWindow>>& stored) {
  for (CCQRXList* list : GetCCQRXListsDeLaPage()) {
    if (list == nullptr || !list->HasOpenedQRXPages()) continue;
    const QString field = QRXDatabaseModule::ExtractField(list->mSonFieldName);
    const std::vector<QPointer<QWidget>> pages = list->pOpenedQRXPages;
    for (const QPointer<QWidget>& widget : pages) {
      QPointer<QRXPageWindow> page = qobject_cast<QRXPageWindow*>(widget.data());
      if (page.isNull() || page->pSavedDataBaseRecordForLater == nullptr || page->mDatabase == nullptr) continue;
      const QString key = QString::number(mRowID);
      const bool ok = page->mDatabase == mDatabase
                          ? page->insertKeptRecord(field, key) && page->storePendingSons(stored)
                          : page->SaveChanges(field, key);
      if (!ok) return false;
      if (page->mDatabase == mDatabase) stored.push_back(page);
    }
  }
  return true;
}

void QRXPageWindow::failInsert(const std::vector<QPointer<QRXPageWindow>>& stored, const DatabaseRecord* record) {
  const qint64 code = mDatabase->ErrorCode();
  const QString message = mDatabase->ErrorMessage();
  mDatabase->Rollback();
  if (code != 0) tellRefusal(kAddRecordError(), code, message, record);
  log(QStringLiteral("Error with Add new record: ") + mDatabase->ErrorCodeText(code) + u'-' + message);
  // Nothing of this save is in the database any more.
  for (const QPointer<QRXPageWindow>& son : stored)
    if (son) son->mRowID = 0;
  mRowID = 0;
  if (pSavedDataBaseRecordForLater == nullptr && !mPrimaryKeyFieldName.isEmpty())
    SetFieldValue(mTableName, mPrimaryKeyFieldName, QString());
}

void QRXPageWindow::afterStoredInsert(const std::vector<QPointer<QRXPageWindow>>& stored) {
  const QString key = QString::number(mRowID);
  // The page shows the row as the database stored it, a column left empty
  // for its default showing the default, and the next save updates this
  // row comparing with it. A kept son record is no page's record: its
  // window closes once its father is stored.
  RecordSetPtr row = readStoredRow(false);
  if (row != nullptr && pSavedDataBaseRecordForLater == nullptr) {
    mRecordSet = std::move(row);
    showLoadedRecord();
  } else {
    if (pSavedDataBaseRecordForLater == nullptr && !mPrimaryKeyFieldName.isEmpty())
      SetFieldValue(mTableName, mPrimaryKeyFieldName, key);
    showKeyAsStored();
    noteRowAsRead(row.get());
  }
  if (QRXPageControlInterface* control = mReturnRowIDtoControl.get()) control->SetValue(key);
  log(QStringLiteral("Add new record"));
  if (listAlive(pFatherCCQRXList)) QRXIncludedLists::RedrawListbox(*pFatherCCQRXList, true, true);
  for (CCQRXList* list : GetCCQRXListsDeLaPage()) {
    if (list == nullptr || !list->IsIncludedList()) continue;
    // Pages stored above leave the pending list; one never confirmed stays
    // open and now gets the key like a son opened from a stored father.
    const std::vector<QPointer<QWidget>> pages = list->pOpenedQRXPages;
    for (const QPointer<QWidget>& widget : pages) {
      auto* page = qobject_cast<QRXPageWindow*>(widget.data());
      if (page == nullptr) continue;
      if (page->pSavedDataBaseRecordForLater == nullptr) page->PreSetQRXControl(list->mSonFieldName, key);
      if (page->pSavedDataBaseRecordForLater == nullptr || page->mRowID > 0) forgetOpenedPage(*list, page);
    }
    list->SetFatherValue(key);
    QRXIncludedLists::RedrawListbox(*list, true, false);
  }
  mContentsChanged = false;
  // The stored record has its row id now: the title names it, as it would
  // once loaded, and not the empty record the page was opened on.
  SetWindowTitle();
  Hook_WindowAfterSaveChanges(mRowID);
  for (const QPointer<QRXPageWindow>& son : stored) {
    if (son.isNull()) continue;
    son->afterStoredInsert({});
    if (son) son->close();
  }
}

void QRXPageWindow::StoreForcedRowID(const QString& reference, const QString& value) {
  if (!Hook_ForceRowIDValue()) return;
  if (mRowID != 0 || mDatabase == nullptr) return;  // a stored row needs no insert
  DatabaseRecord record;
  if (integerValue(value) != 0) record.Int64Column(QRXDatabaseModule::ExtractField(reference), integerValue(value));
  if (pFatherCCQRXList) QRXIncludedLists::CallAddRecordDefaultValue(*pFatherCCQRXList, record);
  // Autocommitted: no transaction stays open while the user edits. The
  // page's save takes the update path; giving the record up deletes it.
  mRowID = mDatabase->InsertRecord(mTableName, record);
  if (mRowID > 0) mEarlyInsertedRowID = mRowID;
  SetFieldValue(mTableName, mPrimaryKeyFieldName, QString::number(mRowID));
  showKeyAsStored();
  // The page's included lists show and add son records of the new record.
  for (QWidget* container : Utilitaires::ContainerControls(this))
    if (auto* list = qobject_cast<CCQRXList*>(container); list != nullptr && !list->mFatherFieldName.isEmpty())
      list->SetFatherValue(QString::number(mRowID));
}

void QRXPageWindow::DeleteRecordIfAddingAndCancel() {
  if (!mAddingNewRecord || !Hook_ForceRowIDValue() || mDatabase == nullptr) return;
  // Only the row this window's early insert made, and only while the page
  // still shows it.
  if (mEarlyInsertedRowID <= 0 || mRowID != mEarlyInsertedRowID) return;
  {
    QRXDatabase::SilentErrors quiet(*mDatabase);
    mDatabase->DeleteRecord(mTableName, mRowID);
  }
  if (writeFailed(kDeleteRecordError(), QStringLiteral("Error with Delete record: "), nullptr)) return;
  mEarlyInsertedRowID = 0;
}

void QRXPageWindow::PreSetQRXControl(const QString& reference, const QString& value) {
  const QString table = QRXDatabaseModule::ExtractTable(reference);
  const QString field = QRXDatabaseModule::ExtractField(reference);
  mFatherTableField = reference;
  mFatherRowID = integerValue(value);
  bool shown = false;
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control != nullptr && sameName(control->GetFieldName(), field) && sameName(control->GetTableName(), table)) {
      control->SetValue(value);
      control->ValuePreset();
      shown = true;
    }
  }
  // No control shows the column: those that show its record follow it.
  if (!shown)
    for (const QRXPageControlRef& ref : qrxcontrols)
      if (QRXPageControlInterface* control = ref.get()) control->ColumnPreset(table, field, value);
  mContentsChanged = true;
  if (mAddingNewRecord) StoreForcedRowID(reference, value);
  ReloadEditRecordButtons();
}
