// CCQRXList: the model of the list: the naming accessors and link kinds of
// its configuration, its database, owner, parent and father value, and the
// binding interface it offers a page window. See CCQRXList.h.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "platform/Errors.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Numbers.h"

#include <utility>

// setListOwner erases from mLists: the walk goes over the lists taken out.
CCQRXListOwner::~CCQRXListOwner() {
  const std::vector<QPointer<CCQRXList>> lists = std::exchange(mLists, {});
  // A QPointer reads null once its list has been destroyed, so the test skips such entries. Each
  // setListOwner call below searches the mLists emptied above and finds nothing to erase.
  for (const QPointer<CCQRXList>& list : lists)
    if (list && list->listOwner() == this) list->setListOwner(nullptr);
}

// Keeps both sides in step: a list with an owner stands in that owner's mLists, and one without
// stands in none. The owner's destructor relies on this to reach its lists and reset their raw
// pointer.
void CCQRXList::setListOwner(CCQRXListOwner* owner) {
  if (mListOwner == owner) return;
  // Must run before mListOwner is overwritten, which is the only way back to the former owner.
  if (mListOwner) std::erase(mListOwner->mLists, QPointer<CCQRXList>(this));
  mListOwner = owner;
  if (mListOwner) mListOwner->mLists.push_back(this);
}

// ------------------------------------------------------------ naming

QString CCQRXList::mRealTableName() const { return ListNaming::realTableName(mTableName); }

// Worked out from mTableName at each call, as the other naming accessors are, so a later
// SetTableName takes effect without anything to refresh.
QString CCQRXList::mAliasTableName() const { return ListNaming::aliasTableName(mTableName); }

QString CCQRXList::modelTableName() const { return ListNaming::modelName(mRealTableName()); }

QString CCQRXList::ForceRealTable(const QString& reference) const {
  return ListNaming::forceRealTable(mTableName, reference);
}

QString CCQRXList::mRealFatherFieldName() const { return ListNaming::realFieldName(mTableName, mFatherFieldName); }

QString CCQRXList::mRealSonFieldName() const { return ListNaming::realFieldName(mTableName, mSonFieldName); }

QString CCQRXList::mRealSonRowtagTableAndField() const {
  return ListNaming::realFieldName(mTableName, mSonRowtagTableAndField);
}

QString CCQRXList::mRealSonRowtagDoubleClicTableAndField() const {
  return ListNaming::realFieldName(mTableName, mSonRowtagDoubleClickTableAndField);
}

// The alias forms need only the reference itself; the real forms above also pass mTableName.
QString CCQRXList::mAliasFatherFieldName() const { return ListNaming::aliasFieldName(mFatherFieldName); }

QString CCQRXList::mAliasSonFieldName() const { return ListNaming::aliasFieldName(mSonFieldName); }

QString CCQRXList::mAliasSonRowtagTableAndField() const { return ListNaming::aliasFieldName(mSonRowtagTableAndField); }

QString CCQRXList::mAliasSonRowtagDoubleClicTableAndField() const {
  return ListNaming::aliasFieldName(mSonRowtagDoubleClickTableAndField);
}

// ------------------------------------------------------------ link kinds

bool CCQRXList::IsIncludedList() const { return !mFatherFieldName.isEmpty(); }

// The three link tests pass the same four texts in the same order. All are QString, so a swapped
// pair would still compile.
bool CCQRXList::isLinked1N() const {
  return ListNaming::isLinked1N({mTableName, mFatherFieldName, mSonFieldName, mSonRowtagTableAndField});
}

bool CCQRXList::isLinkedNN() const {
  return ListNaming::isLinkedNN({mTableName, mFatherFieldName, mSonFieldName, mSonRowtagTableAndField});
}

bool CCQRXList::isLinkedN1N1() const {
  return ListNaming::isLinkedN1N1({mTableName, mFatherFieldName, mSonFieldName, mSonRowtagTableAndField});
}

bool CCQRXList::HasListOrders() const { return inListbox()->EnableDragReorder(); }

// ------------------------------------------------------------ database, owner, parent

void CCQRXList::SetDatabase(const QRXDatabasePtr& database) {
  mDatabase = mListDatabaseIndex == 1 ? database : QRXDatabaseModule::QRXGetDatabase(mListDatabaseIndex);
  // Passes on mDatabase, not the argument: the two can differ when the index is not 1.
  QRXDatabaseModule::QRXPropagateDatabase(this, mDatabase);
}

QRXDatabasePtr CCQRXList::GetDatabase() { return QRXDatabaseModule::QRXGetDatabase(mListDatabaseIndex); }

QRXPageWindowInterface* CCQRXList::GetParent() const { return dynamic_cast<QRXPageWindowInterface*>(mParent.data()); }

// The cast crosses from the interface to the widget, since QPointer can only watch a QObject. A
// page that is no QWidget is stored as null, and GetParent then answers null, as it does once the
// page is destroyed.
void CCQRXList::SetParent(QRXPageWindowInterface* page) { mParent = dynamic_cast<QWidget*>(page); }

// ------------------------------------------------------------ binding

void CCQRXList::PopulateFromRecordSet(RecordSet* recordSet) {
  const QString reference = mRealFatherFieldName();
  const QString column = QRXDatabaseModule::ExtractField(reference);
  // Tested before the record set, so a list without a father column accepts a null one.
  if (column.isEmpty()) {
    mFatherValue.clear();
    return;
  }
  if (recordSet == nullptr)
    throw platform::NilObjectError(QStringLiteral("CCQRXList.PopulateFromRecordSet: no record set"));
  // The value is emptied so that the list does not keep the key of the record shown before.
  if (!recordSet->HasColumn(column)) {
    Utilitaires::Alerte(QStringLiteral("mRealFatherFieldName: bad value - "), reference, false);
    mFatherValue.clear();
    return;
  }
  mFatherValue = recordSet->Field(column).StringValue();
  if (mDatabase == nullptr)
    throw platform::NilObjectError(QStringLiteral("CCQRXList.PopulateFromRecordSet: no database"));
  // The field is looked up for its type: an integer key read as "0" ends up empty, while a text
  // key "0" is kept.
  const std::shared_ptr<QRXField> field = mDatabase->GetField(reference);
  if (field == nullptr) {
    Utilitaires::Alerte(QStringLiteral("mRealFatherFieldName: unknown field - "), reference, false);
    mFatherValue.clear();
    return;
  }
  // An integer key of 0 is a father record not stored yet.
  if (field->IsaInteger() && Utilitaires::readNumber(mFatherValue) == 0) mFatherValue.clear();
}
