// QRXPageWindow: moving through the selection, the close policy for unsaved
// changes, and the page that holds the list this page was opened from. See
// QRXPageWindow.h.
//
// Qt deletes nothing here on close, but a page may be closed from within
// the work of another (a father closing its sons): the sons are walked over
// copied QPointers, and nothing is touched after a close that may delete.
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "list/CCQRXList.h"
#include "records/Session.h"
#include "util/Numbers.h"

#include <QCloseEvent>
#include <cmath>

namespace {

qint64 integerValue(const QString& text) { return qint64(std::trunc(Utilitaires::readNumber(text))); }

const QString kCloseActionPreference = QStringLiteral("QRXWindowCloseAction");

}  // namespace

// Steps of the unsaved-changes policy shared by the close and the moves.
QRXPageWindow::Leave QRXPageWindow::applyUnsavedChangesPolicy() {
  const qint64 policy = Utilitaires::PreferenceExists(kCloseActionPreference)
                            ? Utilitaires::GetPrefIntegerValue(kCloseActionPreference)
                            : 0;
  switch (policy) {
    case 0: {
      const qint64 answer = Utilitaires::YesNoCancelInWindow(this, kQRXSaveChanges(), QString());
      if (answer == 0) return Leave::Stay;
      if (answer > 0) return SaveChanges(QString(), QString()) ? Leave::Go : Leave::Stay;
      DeleteRecordIfAddingAndCancel();
      QRXDatabaseModule::QRXTraceCurrentUser(mTableName, mRowID, kUserClosesWithoutSaving(), false);
      return Leave::Go;
    }
    case 1:
      // A refused save keeps the page so that its values are not lost.
      return SaveChanges(QString(), QString()) ? Leave::Go : Leave::Stay;
    case 2:
      DeleteRecordIfAddingAndCancel();
      QRXDatabaseModule::QRXTraceCurrentUser(mTableName, mRowID, kAlwaysCloseWithoutSaving(), false);
      return Leave::Go;
    default: return Leave::Go;
  }
}

bool QRXPageWindow::CancelClose(bool appQuitting) {
  if (mDoNotCancelClose || (appQuitting && mQuitAnswered)) return false;
  if (AfterEditing()) return true;
  // A read-only page has nothing that could be saved: nothing is asked.
  if (!mContentsChanged || !TrackDirtyControls || IsReadOnly()) return Hook_CancelClose(appQuitting);
  const qint64 policy = Utilitaires::PreferenceExists(kCloseActionPreference)
                            ? Utilitaires::GetPrefIntegerValue(kCloseActionPreference)
                            : 0;
  if (applyUnsavedChangesPolicy() == Leave::Stay) return true;
  if ((policy == 0 || policy == 1) && HasFatherCCQRXList()) {
    hideWhilePending();
    return true;
  }
  return false;
}

bool QRXPageWindow::MayQuit() {
  mQuitAnswered = false;
  if (mDoNotCancelClose) return true;
  if (!CCQRXList::CommitCellEditingIn(*this) || AfterEditing()) return false;
  if (!mContentsChanged || !TrackDirtyControls || IsReadOnly()) {
    if (Hook_CancelClose(true)) return false;
  } else if (applyUnsavedChangesPolicy() == Leave::Stay) {
    return false;
  }
  // A page waiting for its father's save goes with the quit as well.
  mQuitAnswered = true;
  return true;
}

void QRXPageWindow::hideWhilePending() {
  // A son waiting for its father stays alive, hidden, for the father's save.
  hide();
  if (SimpleApplication* app = SimpleApplication::instance()) app->RemoveWindowFromWindowMenu(this);
}

void QRXPageWindow::closeEvent(QCloseEvent* event) {
  SimpleApplication* app = SimpleApplication::instance();
  // An included list's cell still being edited is written as Return would.
  if (!CCQRXList::CommitCellEditingIn(*this) || CancelClose(app != nullptr && app->appQuitting()))
    event->ignore();
  else
    event->accept();
}

bool QRXPageWindow::HasFatherCCQRXList() {
  return pFatherCCQRXList && mFatherRowID == 0 && pFatherCCQRXList->IsIncludedList() &&
         integerValue(pFatherCCQRXList->mFatherValue) == 0;
}

template <class Step>
void QRXPageWindow::moveBy(Step step) {
  if (mSelection == nullptr || mSelection->Count() == 0) return;
  if (mContentsChanged && TrackDirtyControls && !IsReadOnly() && applyUnsavedChangesPolicy() == Leave::Stay) return;
  const qint64 from = mSelection->Position();
  if (!step(*mSelection)) return;  // ran past an end: the page keeps its record
  const qint64 to = mSelection->Current(-1, false);
  // A record that cannot be read now is not moved to: the page keeps the
  // one it shows, its lock and what can be done with it.
  const QRXDatabasePtr database = editingDatabase();
  if (database != nullptr && !canReadRow(*database, to, kRecordNotMovedTo())) {
    mSelection->setPosition(from);
    return;
  }
  ReleaseRecordLock();
  mRowID = to;
  BeforeEditing();
}

void QRXPageWindow::MoveFirst() {
  moveBy([](QRXSelection& s) {
    s.MoveFirst();
    return true;
  });
}

void QRXPageWindow::MoveLast() {
  moveBy([](QRXSelection& s) {
    s.MoveLast();
    return true;
  });
}

void QRXPageWindow::MoveNext() {
  moveBy([](QRXSelection& s) { return !s.MoveNext(); });
}

void QRXPageWindow::MovePrevious() {
  moveBy([](QRXSelection& s) { return !s.MovePrevious(); });
}

QRXPageWindow* QRXPageWindow::GetParentPageWindow() {
  if (!pFatherCCQRXList) return nullptr;
  return qobject_cast<QRXPageWindow*>(pFatherCCQRXList->window());
}

qint64 QRXPageWindow::GetParentPageWindowRowID() {
  QRXPageWindow* parent = GetParentPageWindow();
  return parent != nullptr ? parent->mRowID : -1;
}
