// QRXPageWindow: preparing a record for editing. BeforeEditing takes the
// record lock (or shows the record read-only), gives the bound controls a
// database and reports bound fields the database does not know, applies
// the user's rights, loads the row, keeps the record information, fills
// the controls, redraws the included lists on screen, writes record counts
// into tab captions and logs "Modify record"; then the title and the
// Window menu. See QRXPageWindow.h.
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"
#include "appbase/ControlIndexes.h"
#include "appbase/SimpleApplication.h"
#include "db/structure/SchemaSupport.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/Locks.h"
#include "records/ModuleTexts.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "records/Session.h"
#include "windows/IncludedListCalls.h"
#include "windows/PageLockTexts.h"
#include "windows/QRXTabPanel.h"
#include "windows/ToolbarNavigation.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <algorithm>

namespace {

// The window is hidden while a record is prepared, so the controls' own
// flags are read, not what the screen shows: hidden by hide(), disabled by
// setEnabled(false) on the control itself.
bool ownVisible(const QWidget* w) {
  return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
}

bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

// The buttons of a navigation bar follow the bar's items, which the
// read-only state sets one by one.
bool onNavigationBar(const QWidget* w) {
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget())
    if (qobject_cast<const ToolbarNavigation*>(up) != nullptr) return true;
  return false;
}

using qrxschema::sameName;

// The tab panel whose page the widget lies on directly, or none.
QRXTabPanel* tabPanelOfPage(const QWidget* widget) {
  const QWidget* page = widget->parentWidget();
  const QWidget* stack = page != nullptr ? qobject_cast<const QStackedWidget*>(page->parentWidget()) : nullptr;
  return stack != nullptr ? qobject_cast<QRXTabPanel*>(stack->parentWidget()) : nullptr;
}

}  // namespace

// Every read of the preparation (the lock, the row, the included lists and
// their counts, the linked names) may meet the database out of reach. The
// preparation then stops being the record's: it is said once, in words of
// what it means for the window, and the window is not shown as if read.
void QRXPageWindow::BeforeEditing() {
  misDuringBeforeEditing = true;
  const QRXDatabasePtr db = editingDatabase();
  EnableToolbarItems();
  const bool opening = !mOpenedOnce;
  mOpenedOnce = true;
  mUnread = false;
  if (db != nullptr) {
    const quint64 failures = db->OutageFailures();
    {
      const QRXDatabase::OutagesToldByCaller toldHere(*db);
      prepareRecord(db);
    }
    if (db->MetOutageSince(failures)) {
      mUnread = true;
      db->TellLastOutage(opening ? kRecordNotOpened() : kRecordNotShown());
      if (!opening) EnableAllControls(false);
    }
  }
  finishEditing();
}

void QRXPageWindow::prepareRecord(const QRXDatabasePtr& db) {
  const quint64 failures = db->OutageFailures();
  lockRecord();
  if (db->MetOutageSince(failures)) return;
  checkBoundFields(db);
  applyRights(*db);
  if (!loadRecord(db)) return;
  showLoadedRecord();
  redrawIncludedLists();
  showRecordCountsInTabs();
  if (db->MetOutageSince(failures)) return;
  QRXDatabaseModule::QRXTraceCurrentUser(mTableName, mRowID, QStringLiteral("Modify record"), false);
}

bool QRXPageWindow::discardIfUnread() {
  if (!mUnread) return false;
  ReleaseRecordLock();
  mDiscarded = true;
  hide();
  deleteLater();
  return true;
}

bool QRXPageWindow::canReadRow(QRXDatabase& database, qint64 rowID, const QString& consequence) {
  const quint64 failures = database.OutageFailures();
  const qint64 shown = mRowID;
  mRowID = rowID;
  const QString sql = rowQuery(database);
  mRowID = shown;
  {
    const QRXDatabase::OutagesToldByCaller toldHere(database);
    database.SQLSelect(sql, false);
  }
  if (!database.MetOutageSince(failures)) return true;
  database.TellLastOutage(consequence);
  return false;
}

QRXDatabasePtr QRXPageWindow::editingDatabase() const {
  return mDatabase != nullptr ? mDatabase : QRXDatabaseModule::QRXGetDatabase(mDBIndex);
}

void QRXPageWindow::lockRecord() {
  // A lock this window still holds on another record is given back first;
  // the lock of this very record, taken by an earlier preparation, is kept
  // (asking again would find the window's own user holding it).
  if (mHoldsLock && mLockedRowID != mRowID) ReleaseRecordLock();
  const QRXDatabasePtr db = editingDatabase();
  const quint64 failures = db != nullptr ? db->OutageFailures() : 0;
  const qint64 holder = mHoldsLock ? 0 : QRXDatabaseModule::QRXLockRecordOfTable(mTableName, mRowID);
  // A database out of reach (an SQLite file another program writes to) is
  // no user holding the record: the preparation says the outage, once.
  if (holder == QRXDatabaseModule::kLockBusy && db != nullptr && db->MetOutageSince(failures)) return;
  if (QRXDatabaseModule::lockIsHeld(holder)) {
    if (holder == QRXDatabaseModule::kLockBusy)
      Utilitaires::Alerte(PageLockTexts::kRecordIsBusy(), kAllFieldsAreSetToReadonly(), false);
    else
      Utilitaires::Alerte(
          kThisRecordHasAlreadyBeenOpenedBy() + QRXDatabaseModule::QRXGetUserName(holder) + QLatin1Char('\''),
          kAllFieldsAreSetToReadonly(), false);
    mHeldByOtherUser = true;
    EnableAllControls(false);
    return;
  }
  mHoldsLock = holder == 0 && mRowID > 0;
  mLockedRowID = mRowID;
  mHeldByOtherUser = false;
  // A record that failed to load keeps the window read-only until one loads.
  if (!mLoadFailed) EnableAllControls(true);
}

void QRXPageWindow::checkBoundFields(const QRXDatabasePtr& database) {
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    if (control == nullptr) continue;
    const QRXDatabasePtr own = control->GetDatabase();
    const QString table = control->GetTableName();
    const QString field = control->GetFieldName();
    if (own == nullptr) {
      control->SetDatabase(database);
      continue;
    }
    if (field.contains(QLatin1Char('.')) || sameName(field, QStringLiteral("__LIST__")) ||
        table == QLatin1String("-") || field == QLatin1String("-"))
      continue;
    if (!own->FieldExists(table, field))
      Utilitaires::Alerte(QStringLiteral("Unknown Field : "), table + QLatin1Char('.') + field, false);
  }
}

void QRXPageWindow::applyRights(QRXDatabase& database) {
  const QRXDatabaseModule::QRXFieldReader reader(database);
  if (reader.readsEverything()) return;
  // Rights only hide and disable: what is hidden or disabled stays so.
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    QWidget* widget = ref.widget();
    if (control == nullptr || widget == nullptr) continue;
    const QString table = control->GetTableName();
    const QString field = control->GetFieldName();
    if (table.isEmpty() || field.isEmpty()) continue;
    if (ownVisible(widget) && !reader.canRead(table, field)) {
      widget->hide();
      mHiddenByRights.emplace_back(widget);
    }
    if (ownEnabled(widget) && !QRXDatabaseModule::QRXcanUserWriteTableField(table, field)) widget->setEnabled(false);
  }
}

bool QRXPageWindow::loadRecord(const QRXDatabasePtr& database) {
  const QString sql = rowQuery(*database);
  mRecordSet = database->SQLSelect(sql, false);
  if (mRecordSet == nullptr) {
    // The database out of reach is told by BeforeEditing, in words.
    if (!database->IsOutage(database->ErrorCode())) {
      database->ShowLastError();
      Utilitaires::Alerte(QStringLiteral("QRXPageWindow.BeforeEditing: mRecordSet is nil !"), sql, false);
    }
    // The controls still show the previous record: nothing may be saved
    // from them under this row id.
    mLoadFailed = true;
    EnableAllControls(false);
    return false;
  }
  if (mLoadFailed) {
    mLoadFailed = false;
    if (!mHeldByOtherUser) {
      EnableAllControls(true);
      // What was enabled again has not been through the rights yet.
      applyRights(*database);
    }
  }
  return true;
}

void QRXPageWindow::showLoadedRecord() {
  mTooltipInfos = QRXDatabaseModule::QRXRecordInformation(*mRecordSet);
  PopulateFromRecordset(mRecordSet.get());
  showKeyAsStored();
  noteRowAsRead(mRecordSet.get());
}

void QRXPageWindow::showKeyAsStored() {
  if (mRowID <= 0) {
    for (const QPointer<QWidget>& editor : mKeyShownOnly)
      if (auto* line = qobject_cast<QLineEdit*>(editor.data())) line->setReadOnly(false);
    mKeyShownOnly.clear();
    return;
  }
  for (const QRXPageControlRef& ref : qrxcontrols) {
    QRXPageControlInterface* control = ref.get();
    QWidget* widget = ref.widget();
    if (control == nullptr || widget == nullptr || !control->GetJoinClause().isEmpty() ||
        !isKeyField(control->GetFieldName()) || control->GetTableName().compare(mTableName, Qt::CaseInsensitive) != 0)
      continue;
    // The field itself, or the editor inside its container.
    QList<QLineEdit*> editors = widget->findChildren<QLineEdit*>();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) editors.prepend(line);
    for (QLineEdit* line : editors) {
      if (line->isReadOnly()) continue;
      line->setReadOnly(true);
      mKeyShownOnly.emplace_back(line);
    }
  }
}

void QRXPageWindow::redrawIncludedLists() {
  CCQRXList* last = nullptr;
  for (CCQRXList* list : GetCCQRXListInsideWindow()) {
    const int panelNumber = WksUITools::TabPanelIndex(list);
    bool onScreen = false;
    if (QRXTabPanel* panel = tabPanelOfPage(list))
      onScreen = QRXDatabaseModule::isQRXPCIVisible(static_cast<QObject*>(list)) &&
                 panelNumber == panel->currentIndex() + 1;
    else
      onScreen = panelNumber == 0 && QRXDatabaseModule::isQRXPCIVisible(static_cast<QObject*>(list));
    if (!onScreen) continue;
    QRXIncludedLists::RedrawListbox(*list, false, false);
    if (CommonListBox* grid = list->inListbox()) grid->setFocus();
    last = list;
  }
  if (last != nullptr) last->setFocus();
}

void QRXPageWindow::showRecordCountsInTabs() {
  for (QWidget* w : windowControls()) {
    auto* panel = qobject_cast<QRXTabPanel*>(w);
    if (panel == nullptr || !panel->showRecordCountInTab) continue;
    for (int tab = 1; tab <= panel->count(); ++tab) {
      const std::vector<CCQRXList*> lists = panel->GetCCQRXListInsidePanel(tab);
      if (lists.empty()) continue;
      qint64 count = 0;
      for (CCQRXList* list : lists) {
        // Only the shown tab is drawn; the others are only counted.
        if (tab == panel->currentIndex() + 1)
          QRXIncludedLists::RedrawListbox(*list, false, false);
        else
          QRXIncludedLists::RecalcTheRecords(*list);
        count = std::max(count, list->mActualRecordCount);
      }
      panel->setTabText(tab - 1, RemoveParenthesisAtTheEnd(panel->tabText(tab - 1)) + QLatin1Char('(') +
                                     QString::number(count) + QLatin1Char(')'));
    }
  }
}

void QRXPageWindow::finishEditing() {
  misDuringBeforeEditing = false;
  // Values just loaded are no change of the user's.
  mContentsChanged = false;
  SetWindowTitle();
  if (SimpleApplication* app = SimpleApplication::instance(); app != nullptr && app->menuBar() != nullptr)
    app->AddWindowToWindowMenu(this);
}

void QRXPageWindow::EnableAllControls(bool enable) {
  if (enable) {
    // Exactly what the read-only state disabled, nothing the rights or the
    // subclass disabled.
    for (const QPointer<QWidget>& widget : mDisabledByReadOnly)
      if (widget) widget->setEnabled(true);
    mDisabledByReadOnly.clear();
    for (const QPointer<QAction>& item : mItemsDisabledByReadOnly)
      if (item) item->setEnabled(true);
    mItemsDisabledByReadOnly.clear();
  } else {
    for (QWidget* widget : windowControls()) {
      if (!ownEnabled(widget)) continue;
      // The navigation bar stays usable: Cancel closes the page and the
      // moves go to another record; only OK and OK && Next, which write,
      // are greyed.
      if (auto* bar = qobject_cast<ToolbarNavigation*>(widget)) {
        for (QAction* item : {bar->ToolItemOk, bar->ToolItemOkNext})
          if (item != nullptr && item->isEnabled()) {
            item->setEnabled(false);
            mItemsDisabledByReadOnly.emplace_back(item);
          }
        continue;
      }
      if (onNavigationBar(widget)) continue;
      widget->setEnabled(false);
      mDisabledByReadOnly.emplace_back(widget);
    }
  }
  for (QWidget* widget : windowControls()) widget->update();
}

void QRXPageWindow::CallWindowbeforeediting() {
  Hook_WindowBeforeEditing();
  for (CCQRXList* list : GetCCQRXListsDeLaPage()) QRXIncludedLists::CallWindowbeforeediting(*list);
}

bool QRXPageWindow::AfterEditing() { return Hook_WindowAfterEditing(); }
