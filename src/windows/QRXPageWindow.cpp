// QRXPageWindow: constructors and the finishing step, the collection of the
// bound controls and included lists, the title, the record-list lookups and
// the window events passed on to the subclass. See QRXPageWindow.h.
#include "windows/QRXPageWindow.h"

#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"
#include "list/CCQRXList.h"
#include "platform/Errors.h"
#include "platform/Regex.h"
#include "records/Locks.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/WindowsAndControls.h"
#include "windows/CCQRXPage.h"
#include "windows/DesignLayout.h"
#include "windows/QRXTabPanel.h"
#include "windows/QRXToolbarNavigation.h"

#include <QEvent>
#include <QPrinter>
#include <QStackedWidget>
#include <algorithm>

using WksUITools::Holder;
using WksUITools::HolderControls;
using WksUITools::IsContainerControl;

// ------------------------------------------------------------ construction

QRXPageWindow::QRXPageWindow(qint64 databaseIndex, const QString& tableName, qint64 rowID,
                             QRXPageControlInterface* returnControl, bool showOkNext)
    : QRXPageWindow(QRXDatabaseModule::QRXGetDatabase(databaseIndex), tableName, rowID, returnControl, showOkNext) {}

QRXPageWindow::QRXPageWindow(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID,
                             QRXPageControlInterface* returnControl, bool showOkNext) {
  constructFor(database, tableName);
  if (database == nullptr)
    throw platform::NilObjectError(QStringLiteral("QRXPageWindow: no database for table ") + tableName);
  // The key field shows the id only where the id is the key's value.
  const QString firstKey = database->GetPrimaryKeyForTable(tableName);  // alerts an unknown table
  mPrimaryKeyFieldName = database->RecordNamesOf(tableName).idIsKeyValue() ? firstKey : QString();
  mRowID = rowID;
  mAddingNewRecord = rowID == 0;  // a negative row id is kept as it is and is no new record
  mReturnRowIDtoControl = QRXPageControlRef(returnControl);
  captureDesignedTitle();
  mShowOkNextButton = showOkNext;
}

QRXPageWindow::QRXPageWindow(const QRXDatabasePtr& database) {
  constructFor(database, QString());
  mPrimaryKeyFieldName.clear();
  mRowID = -1;
  captureDesignedTitle();
  // Its containers without a database get this one when they are collected.
  mCollectWithDatabase = database;
}

QRXPageWindow::~QRXPageWindow() = default;

void QRXPageWindow::constructFor(const QRXDatabasePtr& database, const QString& tableName) {
  mDBIndex = QRXDatabaseModule::QRXGetDBIndex(database);
  // Nothing shows until the opener has prepared the record and shows it.
  setVisible(false);
  mTableName = tableName;
  mDatabase = database;
  MenuCommands::bind(this, QStringLiteral("FichierClose"), [this] { return _FichierClose_Action(); });
  MenuCommands::bind(this, QStringLiteral("FichierImprimer"), [this] { return _FichierImprimer_Action(); });
  MenuCommands::bind(this, QStringLiteral("FichierMiseEnPage"), [this] { return _FichierMiseEnPage_Action(); });
}

void QRXPageWindow::captureDesignedTitle() {
  // "-" stands for a window designed without a title; an empty title is
  // the same thing here (it would otherwise give a title of " (12)").
  const QString title = windowTitle();
  mSavedOriginalWindowTitle = title.isEmpty() ? QStringLiteral("-") : title;
}

void QRXPageWindow::FinishConstruction() {
  if (mFinished) return;
  mFinished = true;
  // The subclass has set its designed title by now.
  captureDesignedTitle();
  openControls();
  openPage();
  ShowOrHideToolbarWhenOpening();
  PopulateQRXControls(mCollectWithDatabase);
}

void QRXPageWindow::openControls() {
  placeToolbar();
  for (QRXToolbarNavigation* bar : findChildren<QRXToolbarNavigation*>())
    if (bar->window() == this) bar->Event_Open();
  for (CCQRXList* list : GetCCQRXListInsideWindow()) list->Event_Open();
  for (QRXTabPanel* panel : findChildren<QRXTabPanel*>())
    if (panel->window() == this && !panel->isOpened()) panel->Event_Open();
}

void QRXPageWindow::openPage() {
  mPageOpened = true;
  showToolbarIcon(Hook_GetToolbarIcon());
  Hook_Open();
}

// ------------------------------------------------------------ window events

void QRXPageWindow::Open() {
  // A window made without the finishing step opens its page at its first show.
  if (!mPageOpened) openPage();
  // The geometry was restored just now: it may have put the window under
  // the menu bar again.
  if (mKeepClearOfMenuBar) keepClearOfMenuBar();
}

void QRXPageWindow::Close() {
  // Son pages kept for this page go without a question.
  for (CCQRXList* list : GetCCQRXListsDeLaPage()) {
    const std::vector<QPointer<QWidget>> sons = list->pOpenedQRXPages;
    for (const QPointer<QWidget>& son : sons) {
      if (auto* page = qobject_cast<QRXPageWindow*>(son.data())) page->mDoNotCancelClose = true;
      if (son) son->close();
    }
  }
  if (QRXEditRecordButtonInterface* button = fromEditButton()) {
    button->SetForeignRowID(mRowID);
    button->ReloadAssociatedFields(false);
  }
  // A closed son is no longer waiting for its father's key.
  if (pFatherCCQRXList) {
    auto& pending = pFatherCCQRXList->pOpenedQRXPages;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [this](const QPointer<QWidget>& p) { return p.isNull() || p.data() == this; }),
                  pending.end());
  }
  ReleaseRecordLock();
  Hook_Close();
}

void QRXPageWindow::ReleaseRecordLock() {
  if (!mHoldsLock) return;
  QRXDatabaseModule::QRXUnLockRecordOfTable(mTableName, mLockedRowID);
  mHoldsLock = false;
}

void QRXPageWindow::EnableMenuItems() {
  EnableToolbarItems();
  Hook_EnableMenuItems();
}

bool QRXPageWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool result = PositionSavingWindow::event(event);
  if (type == QEvent::WindowActivate)
    Hook_Activate();
  else if (type == QEvent::WindowDeactivate)
    Hook_Deactivate();
  return result;
}

// ------------------------------------------------------------ controls

QList<QWidget*> QRXPageWindow::windowControls() const {
  QList<QWidget*> controls;
  const QWidget* menus = menuWidget();
  const QWidget* central = centralWidget();
  // A plain widget set as the central widget is the window's content area;
  // a scrolled one (a designed page's) is the scroller's, whose own parts
  // are no controls.
  const QWidget* scrolled = qrxwindows::scrolledContentOf(*this);
  const bool centralIsArea = central != nullptr && central->metaObject() == &QWidget::staticMetaObject;
  for (QWidget* w : HolderControls(this)) {
    if (menus != nullptr && (w == menus || menus->isAncestorOf(w))) continue;
    if (centralIsArea && w == central) continue;
    if (scrolled != nullptr &&
        (w == central || w == scrolled || (central->isAncestorOf(w) && !scrolled->isAncestorOf(w))))
      continue;
    if (w->objectName().startsWith(QLatin1String("qt_"))) continue;             // Qt's inner widgets
    if (qobject_cast<QStackedWidget*>(w->parentWidget()) != nullptr) continue;  // a panel's page
    controls << w;
  }
  return controls;
}

void QRXPageWindow::markRecordListsAsContainers() {
  // A record list is a container control: it is bound as a whole and its
  // inner controls are its own.
  for (CCQRXList* list : findChildren<CCQRXList*>()) WksUITools::SetContainerControl(list);
}

void QRXPageWindow::PopulateQRXControls(const QRXDatabasePtr& database) {
  markRecordListsAsContainers();
  qrxcontrols.clear();
  // Collected anew, so that a second collection does not list them twice.
  pCCQRXListsDeLaPage.clear();
  for (QWidget* w : windowControls()) {
    if (IsContainerControl(w)) continue;
    if (auto* control = dynamic_cast<QRXPageControlInterface*>(w)) qrxcontrols.emplace_back(control);
  }
  for (QWidget* container : Utilitaires::ContainerControls(this)) {
    if (Holder(container) != this) continue;
    if (auto* list = qobject_cast<CCQRXList*>(container)) pCCQRXListsDeLaPage.emplace_back(list);
    if (auto* control = dynamic_cast<QRXPageControlInterface*>(container)) {
      qrxcontrols.emplace_back(control);
      if (database != nullptr && control->GetDatabase() == nullptr) control->SetDatabase(database);
    }
    if (auto* host = qobject_cast<CCQRXPage*>(container)) collectHostControls(host);
  }
  std::stable_sort(qrxcontrols.begin(), qrxcontrols.end(),
                   [](const QRXPageControlRef& a, const QRXPageControlRef& b) { return QRXControlsCompare(a, b) < 0; });
}

void QRXPageWindow::collectHostControls(QWidget* host) {
  // One level into the host: the bound controls of each container placed
  // in it, not the containers themselves, nothing deeper.
  for (QWidget* container : Utilitaires::ContainerControls(host)) {
    if (Holder(container) != host) continue;
    for (QWidget* w : HolderControls(container))
      if (auto* control = dynamic_cast<QRXPageControlInterface*>(w)) qrxcontrols.emplace_back(control);
  }
}

qint64 QRXPageWindow::QRXControlsCompare(const QRXPageControlRef& a, const QRXPageControlRef& b) {
  const int left = WksUITools::TabIndex(a.widget());
  const int right = WksUITools::TabIndex(b.widget());
  return left < right ? -1 : (left > right ? 1 : 0);
}

std::vector<CCQRXList*> QRXPageWindow::GetCCQRXListsDeLaPage() const {
  std::vector<CCQRXList*> lists;
  for (const QPointer<CCQRXList>& list : pCCQRXListsDeLaPage)
    if (list) lists.push_back(list);
  return lists;
}

// ------------------------------------------------------------ title

void QRXPageWindow::SetWindowTitle() {
  const QString suffix = Hook_AppendToWindowTitle();
  // The record as its table names it: its id, or its key's values.
  const QString named = mDatabase != nullptr && mRowID > 0 ? mDatabase->RecordNamesOf(mTableName).describe(mRowID)
                                                           : QString();
  const QString row = QStringLiteral(" (") + (named.isEmpty() ? QString::number(mRowID) : named) + QLatin1Char(')');
  if (mSavedOriginalWindowTitle == QLatin1String("-"))
    setWindowTitle(kQRXPageWindowTitle() + mTableName + row + suffix);
  else
    setWindowTitle(mSavedOriginalWindowTitle + row + suffix);
}

QString QRXPageWindow::RemoveParenthesisAtTheEnd(const QString& text) {
  static const platform::Regex counts(QStringLiteral("(?mi-Us)\\(\\d+\\)"));
  return counts.replaceAll(text, QString()).trimmed();
}

// ------------------------------------------------------------ record lists

std::vector<CCQRXList*> QRXPageWindow::GetCCQRXListInsideWindow() {
  std::vector<CCQRXList*> lists;
  for (CCQRXList* list : findChildren<CCQRXList*>())
    if (!list->isWindow() && list->window() == this) lists.push_back(list);
  return lists;
}

CCQRXList* QRXPageWindow::GetCCQRXListInsideWindow(const QString& listName) {
  for (CCQRXList* list : GetCCQRXListInsideWindow())
    if (list->objectName().compare(listName, Qt::CaseInsensitive) == 0) return list;
  return nullptr;
}

// ------------------------------------------------------------ as the module sees it

void QRXPageWindow::setReturnRowIDControl(QRXBoundControlInterface* control) {
  mReturnRowIDtoControl = QRXPageControlRef(dynamic_cast<QRXPageControlInterface*>(control));
}

// A window shown for the first time comes up in front already; one shown
// again is brought forward.
void QRXPageWindow::showPageWindow() {
  const bool shownBefore = isVisible();
  show();
  if (shownBefore) raise();
  activateWindow();
}

void QRXPageWindow::setPageDatabase(const QRXDatabasePtr& database) {
  mDatabase = database;
  mDBIndex = QRXDatabaseModule::QRXGetDBIndex(database);
}

void QRXPageWindow::setFatherList(QWidget* list) { pFatherCCQRXList = qobject_cast<CCQRXList*>(list); }

void QRXPageWindow::SetSelection(const QRXSelectionPtr& selection, qint64 rowID) {
  mSelection = selection;
  if (mSelection != nullptr) mSelection->MoveToRowID(rowID);
  if (QRXToolbarNavigation* bar = navigationToolbar()) {
    bar->mSelection = selection;
    if (selection != nullptr) selection->MoveToRowID(rowID);
  }
  EnableToolbarItems();
}

bool QRXPageWindow::HasOpenedQRXPageWindows() {
  for (CCQRXList* list : GetCCQRXListsDeLaPage())
    for (const QPointer<QWidget>& page : list->pOpenedQRXPages)
      if (page) return true;
  return false;
}

QRXEditRecordButtonInterface* QRXPageWindow::fromEditButton() const {
  return dynamic_cast<QRXEditRecordButtonInterface*>(mFromEditButton.data());
}
