// QRXPageWindow: presetting the parent key of a record opened from an
// included list, and the early insert of a new record that the subclass
// asks for. See QRXPageWindow.h.
#include "windows/QRXPageWindow.h"

#include "list/CCQRXList.h"
#include "records/SQLText.h"
#include "util/Numbers.h"
#include "util/WindowsAndControls.h"
#include "windows/IncludedListCalls.h"

#include <cmath>

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

qint64 integerValue(const QString& text) { return qint64(std::trunc(Utilitaires::readNumber(text))); }

}  // namespace

void QRXPageWindow::StoreForcedRowID(const QString& reference, const QString& value) {
  if (!Hook_ForceRowIDValue()) return;
  if (mRowID != 0 || mDatabase == nullptr) return;  // a stored row needs no insert
  DatabaseRecord record;
  if (integerValue(value) != 0) record.Int64Column(QRXDatabaseModule::ExtractField(reference), integerValue(value));
  if (pFatherCCQRXList) QRXIncludedLists::CallAddRecordDefaultValue(*pFatherCCQRXList, record);
  // Not committed here: the page's save takes the update path and commits,
  // or giving the record up deletes it again.
  mRowID = mDatabase->InsertRecord(mTableName, record);
  SetFieldValue(mTableName, mPrimaryKeyFieldName, QString::number(mRowID));
  // The page's included lists show and add son records of the new record.
  for (QWidget* container : Utilitaires::ContainerControls(this))
    if (auto* list = qobject_cast<CCQRXList*>(container); list != nullptr && !list->mFatherFieldName.isEmpty())
      list->SetFatherValue(QString::number(mRowID));
}

void QRXPageWindow::PreSetQRXControl(const QString& reference, const QString& value) {
  const QString table = QRXDatabaseModule::ExtractTable(reference);
  const QString field = QRXDatabaseModule::ExtractField(reference);
  mFatherTableField = reference;
  mFatherRowID = integerValue(value);
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control != nullptr && sameName(control->GetFieldName(), field) && sameName(control->GetTableName(), table))
      control->SetValue(value);
  }
  mContentsChanged = true;
  if (mAddingNewRecord) StoreForcedRowID(reference, value);
  ReloadEditRecordButtons();
}
