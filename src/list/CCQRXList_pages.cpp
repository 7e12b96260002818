// CCQRXList: opening the page windows of the selected records (double click
// and Modify Record…), the son pages held while an included list's father
// record is not stored, and the calls a page window makes on its lists.
//
// Every window opened in one go gets its own copy of one selection of the
// list's row ids, built once: the lazily filled form (a count and the pages
// read), so that opening a record of a list of millions of rows reads one
// count and one page of ids, never every id.
#include "list/CCQRXList.h"

#include "appbase/SimpleApplication.h"
#include "db/QRXDatabase.h"
#include "list/ListNaming.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Numbers.h"

#include <QTimer>
#include <optional>

// ------------------------------------------------------------ the held son pages

std::vector<QRXPageWindowInterface*> CCQRXList::heldPages() const {
  std::vector<QRXPageWindowInterface*> pages;
  for (const QPointer<QWidget>& window : pOpenedQRXPages)
    if (auto* page = dynamic_cast<QRXPageWindowInterface*>(window.data())) pages.push_back(page);
  return pages;
}

void CCQRXList::forgetOpenedPage(QWidget* page) {
  std::erase_if(pOpenedQRXPages, [page](const QPointer<QWidget>& held) { return held.isNull() || held == page; });
}

// ------------------------------------------------------------ opening the selection

// The page windows are asked for by the table's name in the schema model.
QString CCQRXList::tableToOpen() const {
  if (IsNotIncludedList()) return modelTableName();
  if (mSonRowtagDoubleClickTableAndField.isEmpty() ||
      mRealSonRowtagDoubleClicTableAndField() != mAliasSonRowtagDoubleClicTableAndField())
    return ListNaming::modelName(ListNaming::tablePart(mRealSonRowtagTableAndField()));
  return ListNaming::modelName(ListNaming::tablePart(mRealSonRowtagDoubleClicTableAndField()));
}

void CCQRXList::OpenSelectedRecordsPageWindow() {
  if (!mCanEditRecord || mSelectedRowIDs == nullptr) return;
  if (HasOpenedQRXPages()) {
    const std::vector<QRXPageWindowInterface*> pages = heldPages();
    const std::vector<qint64> positions = mSelectedOffsets ? mSelectedOffsets->ToListOfIntegers()
                                                           : std::vector<qint64>();
    for (const qint64 position : positions) {
      if (position < 0 || position >= static_cast<qint64>(pages.size())) continue;
      pages[static_cast<size_t>(position)]->showPageWindow();
      if (SimpleApplication* app = SimpleApplication::instance())
        app->AddWindowToWindowMenu(dynamic_cast<QWidget*>(pages[static_cast<size_t>(position)]));
    }
    return;
  }
  const std::vector<qint64> ids = mSelectedRowIDs->ToListOfIntegers();
  if (ids.empty()) return;
  const std::vector<qint64> positions = mSelectedOffsets ? mSelectedOffsets->ToListOfIntegers() : std::vector<qint64>();
  const QString table = tableToOpen();
  // Each window may close the list's own window (a modal alert, a page
  // that takes over): the list is checked after every opening.
  const QPointer<CCQRXList> self(this);
  const auto done = [&self] {
    if (!self) return;
    self->mOpeningSelection.reset();
    self->mOpeningPosition = -1;
    self->mOpeningListRowID = -1;
  };
  {
    // The database out of reach is said once, by the page that cannot
    // open, in words of what it means: not by the selection first.
    std::optional<QRXDatabase::OutagesToldByCaller> toldByThePage;
    if (mDatabase != nullptr) toldByThePage.emplace(*mDatabase);
    mOpeningSelection = GetSelectionOfRowID();
  }
  try {
    for (size_t i = 0; i < ids.size() && self; ++i) {
      const qint64 rowID = isLinkedNN() ? RowIDtoSonRowID(ids[i]) : ids[i];
      mOpeningPosition = positions.size() == ids.size() ? positions[i] : -1;
      mOpeningListRowID = ids[i];  // an N-N list opens the son record of this link row
      OpenPageWindow(mListDatabaseIndex, table, rowID);
    }
  } catch (...) {
    done();
    throw;
  }
  done();
}

QRXSelectionPtr CCQRXList::selectionForPage() {
  const QRXSelectionPtr base = mOpeningSelection ? mOpeningSelection : GetSelectionOfRowID();
  auto copy = std::make_shared<QRXSelection>(*base);
  // The cursor goes on the opened record by its known position: a lazily
  // filled selection then reads only the page around it.
  if (mOpeningPosition >= 0 && copy->Current(mOpeningPosition, true) != mOpeningListRowID) copy->MoveTo(0);
  return copy;
}

// ------------------------------------------------------------ one record

QRXPageWindowInterface* CCQRXList::OpenPageWindow(qint64 databaseIndex, const QString& table, qint64 rowID) {
  if (owner().HandleOpenPageWindow(*this, databaseIndex, table, rowID)) return nullptr;
  return OpenOnePageWindow(databaseIndex, table, rowID);
}

QRXPageWindowInterface* CCQRXList::OpenOnePageWindow(qint64, const QString& table, qint64 rowID) {
  const platform::KeyState& keys = platform::keys();
  const bool defaultKeys = keys.optionDown() && keys.commandDown();
  if (!HasOpenedQRXPages()) {
    QRXPageWindowInterface* found = nullptr;
    for (QRXPageWindowInterface* window : QRXDatabaseModule::QRXOpenPageWindows()) {
      if (window == nullptr) continue;
      if (window->pageTableName().compare(table, Qt::CaseInsensitive) == 0 && window->pageRowID() == rowID) {
        window->showPageWindow();
        found = window;
      }
    }
    if (found) return found;
  }
  const auto& factory = QRXDatabaseModule::pageWindowServices().newPageWindow;
  if (!factory) return nullptr;
  const bool useDefault = IsIncludedList() ? defaultKeys : (mDefautPageWindow || defaultKeys);
  QRXPageWindowInterface* window = factory(mDatabase, table, rowID, useDefault, mAlternateTableName);
  if (window == nullptr) return nullptr;

  window->setPageDatabase(mDatabase);
  window->setReturnRowIDControl(nullptr);
  window->SetSelection(selectionForPage(), rowID);
  window->setFatherList(this);
  window->BeforeEditing();
  if (window->discardIfUnread()) return nullptr;
  if (IsIncludedList()) {
    if (Utilitaires::readNumber(mFatherValue) != 0)
      window->PreSetQRXControl(mSonFieldName, mFatherValue);
    else
      pOpenedQRXPages.emplace_back(dynamic_cast<QWidget*>(window));
  } else {
    window->StoreForcedRowID(table + u'.' + ListNaming::modelName(mPrimaryKeyFieldForTable), QString::number(rowID));
    // A new record of a list of one father's records is that father's.
    if (const std::optional<RestrictedFather> father = restrictedFather(); father && rowID == 0)
      window->PreSetQRXControl(father->field, father->value);
  }
  window->CallWindowbeforeediting();
  window->showPageWindow();
  return window;
}

// ------------------------------------------------------------ what a page window asks

void CCQRXList::TreatmentOfUnsavedQRXPageWindow(QRXPageWindowInterface* page, DatabaseRecord& record) {
  owner().DoTreatmentOfUnsavedQRXPageWindow(*this, page, record);
}

void CCQRXList::CallWindowbeforeediting() { owner().WindowBeforeEditing(*this); }

// ------------------------------------------------------------ commands

// A double click opens the records and never edits a cell as well.
void CCQRXList::inListbox_DoubleClick(CommonListBox&, qint64) {
  TimerEditCell()->stop();
  if (isTheActualListbox()) OpenSelectedRecordsPageWindow();
}

bool CCQRXList::_EditionModifyRecord_Action() {
  if (!isTheActualListbox()) return false;
  OpenSelectedRecordsPageWindow();
  return true;
}
