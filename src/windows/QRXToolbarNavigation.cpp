// The navigation toolbar's opening, clicks and enabling (see
// QRXToolbarNavigation.h).
#include "windows/QRXToolbarNavigation.h"

#include "appbase/NamedPictures.h"
#include "appbase/PictureIcons.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "records/Session.h"
#include "util/Strings.h"
#include "windows/QRXPageWindow.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace {

using qrxschema::sameName;

// A column offered empty again: not kept (when some are kept), or erased.
bool erasedForNext(const QString& name, const QStringList& keep, const QStringList& erase) {
  return (!keep.isEmpty() && !Utilitaires::IsNameInList(name, keep)) || Utilitaires::IsNameInList(name, erase);
}

}  // namespace

QRXToolbarNavigation::QRXToolbarNavigation(QWidget* parent) : ToolbarNavigation(parent) {
  setObjectName(QStringLiteral("QRXToolbarNavigation1"));
  connect(this, &QToolBar::actionTriggered, this, [this](QAction* item) { Event_Action(item); });
}

QRXToolbarNavigation::~QRXToolbarNavigation() = default;

void QRXToolbarNavigation::showEvent(QShowEvent* event) {
  // A bar on a window without the page's finishing step opens when it
  // first shows.
  if (!mOpened) Event_Open();
  ToolbarNavigation::showEvent(event);
}

void QRXToolbarNavigation::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  auto* page = qobject_cast<QRXPageWindow*>(window());
  mPageWindow = page;
  mRecordSet = page != nullptr ? page->mRecordSet : nullptr;
  mSelection = page != nullptr ? page->GetSelection() : nullptr;
  // "OK && Next" only offers a next record after a new one.
  const bool keepOkNext = page != nullptr && page->mShowOkNextButton && page->IsAddingNewRecord();
  if (!keepOkNext) removeAction(ToolItemOkNext);
  ToolItemFirst->setIcon(NamedPictures::iconOf(NamedPictures::firstrecordactive()));
  ToolItemNext->setIcon(NamedPictures::iconOf(NamedPictures::nextrecordactive()));
  ToolItemPrec->setIcon(NamedPictures::iconOf(NamedPictures::previousrecordactive()));
  ToolItemLast->setIcon(NamedPictures::iconOf(NamedPictures::lastrecordactive()));
  ToolItemCancel->setIcon(NamedPictures::iconOf(NamedPictures::CancelButtonPicture()));
  ToolItemOk->setIcon(NamedPictures::iconOf(NamedPictures::OKButtonPicture()));
  ToolItemOkNext->setIcon(NamedPictures::iconOf(NamedPictures::OKNextButtonPicture()));
}

void QRXToolbarNavigation::Event_Action(QAction* item) {
  QRXPageWindow* page = mPageWindow.data();
  if (page == nullptr || item == nullptr) return;
  if (item == ToolItemFirst)
    page->moveAndLog(QRXPageWindow::Move::First);
  else if (item == ToolItemPrec)
    page->moveAndLog(QRXPageWindow::Move::Previous);
  else if (item == ToolItemNext)
    page->moveAndLog(QRXPageWindow::Move::Next);
  else if (item == ToolItemLast)
    page->moveAndLog(QRXPageWindow::Move::Last);
  else if (item == ToolItemCancel)
    page->cancelAndClose();
  else if (item == ToolItemOk)
    page->okAndClose();
  else if (item == ToolItemOkNext)
    okAndNext(*page);
}

void QRXToolbarNavigation::EnableAllNavigationButtons(bool enabled) {
  for (QAction* item : {ToolItemFirst, ToolItemNext, ToolItemPrec, ToolItemLast}) item->setEnabled(enabled);
}

void QRXToolbarNavigation::DisableAllNavigationButtons(bool enabled) {
  // Named for its use: the bar calls it with false.
  for (QAction* item : {ToolItemFirst, ToolItemNext, ToolItemPrec, ToolItemLast}) item->setEnabled(enabled);
}

void QRXToolbarNavigation::EnableToolbarItems() {
  if (mSelection == nullptr) {
    DisableAllNavigationButtons(false);
    return;
  }
  ToolItemFirst->setEnabled(!mSelection->IsBOF());
  ToolItemPrec->setEnabled(!mSelection->IsBOF());
  ToolItemLast->setEnabled(!mSelection->IsEOF());
  ToolItemNext->setEnabled(!mSelection->IsEOF());
}

// ------------------------------------------------------------ OK && Next

void QRXToolbarNavigation::okAndNext(QRXPageWindow& page) {
  if (page.AfterEditing()) return;
  // A refused save keeps the user's values on the page to be mended.
  if (!page.SaveChanges(QString(), QString())) return;
  QRXDatabaseModule::QRXTraceCurrentUser(page.mTableName, page.mRowID, kUserHitsOkAndNext(), false);
  if (page.mDatabase == nullptr) return;
  // Without the stored row there is nothing to offer again: the page stays
  // on the record it stored.
  RecordSetPtr row = storedRowForNext(page);
  if (row == nullptr) return;
  const QStringList keep = page.GetOkNextFieldToKeep().value_or(QStringList());
  QStringList erase = page.GetOkNextFieldToErase().value_or(QStringList());
  // The new record is typed a key of its own, every column of it.
  const RecordNames names = page.mDatabase->RecordNamesOf(page.mTableName);
  for (const std::shared_ptr<QRXField>& key : names.keyFields()) erase << key->ColumnName;
  erase << QStringLiteral("_creationdate") << QStringLiteral("_modificationdate");
  eraseForNext(*row, keep, erase);
  page.PopulateFromRecordset(row.get());
  emptyErasedControls(page, keep, erase);
  row->CancelEdit();
  page.mRowID = 0;
  // A new record again, titled as one.
  page.SetWindowTitle();
  page.SetContentsChanged(false);
}

RecordSetPtr QRXToolbarNavigation::storedRowForNext(QRXPageWindow& page) {
  if (page.mRowID <= 0) return nullptr;
  QRXDatabase& database = *page.mDatabase;
  const std::shared_ptr<QRXTable> table = database.GetTable(page.mTableName);
  if (table == nullptr || !table->Names().namesRows()) return nullptr;
  const QString t = table->SQLName();
  RecordSetPtr row = database.SQLSelect(
      QStringLiteral("select * from ") + t + QStringLiteral(" where ") + table->Names().condition(page.mRowID, t),
      false);
  if (row == nullptr || row->IsEOF()) return nullptr;
  return row;
}

void QRXToolbarNavigation::eraseForNext(RecordSet& row, const QStringList& keep, const QStringList& erase) {
  // In memory only: the row is never updated.
  if (!row.Edit()) return;
  for (int i = 1; i <= row.FieldCount(); ++i)
    if (erasedForNext(row.columnInfo(i - 1).name, keep, erase)) row.IdxField(i).SetNull();
}

void QRXToolbarNavigation::emptyErasedControls(QRXPageWindow& page, const QStringList& keep, const QStringList& erase) {
  // A text field keeps its text for a NULL value: the erased values, the
  // key included, would stay on the page and be inserted again.
  for (const QRXPageControlRef& ref : page.qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control == nullptr || !control->GetJoinClause().isEmpty()) continue;
    if (!sameName(control->GetTableName(), page.mTableName)) continue;
    if (erasedForNext(control->GetFieldName(), keep, erase)) control->SetValue(QString());
  }
}
