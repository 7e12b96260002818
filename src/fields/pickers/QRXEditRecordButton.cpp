// The edit-record button: names resolved at open, the click that opens the
// linked record, and the throttled reload of the associated controls.
#include "fields/pickers/QRXEditRecordButton.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/PictureIcons.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "fields/FieldWindows.h"
#include "fields/LinkedFields.h"
#include "fields/QRXTextField.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "util/Numbers.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

namespace {

// Gives null both for a null widget, such as a cleared QPointer, and for a widget that does not
// implement the interface, so callers need a single null test.
QRXPageControlInterface* bound(QWidget* widget) { return dynamic_cast<QRXPageControlInterface*>(widget); }

// An unknown table falls back to the name as given, so the select text is still built.
QString sqlTable(QRXDatabase& database, const QString& table) {
  const std::shared_ptr<QRXTable> model = database.GetTable(table);
  return model ? model->SQLName() : table;
}

// An empty field name skips the lookup and comes back empty; an unknown field comes back as
// written.
QString sqlColumn(QRXDatabase& database, const QString& table, const QString& field) {
  const std::shared_ptr<QRXField> model = field.isEmpty() ? nullptr : database.GetField(table, field);
  return model ? model->SQLName() : field;
}

}  // namespace

// The timer runs a put-off reload unforced, so it passes the interval test in
// ReloadAssociatedFields again. A single-shot timer is already inactive when it fires, so
// deferReload can start it anew if the interval is not over yet.
QRXEditRecordButton::QRXEditRecordButton(QWidget* parent) : QToolButton(parent), mPendingReload(new QTimer(this)) {
  mPendingReload->setSingleShot(true);
  connect(mPendingReload, &QTimer::timeout, this, [this] { ReloadAssociatedFields(false); });
  connect(this, &QToolButton::clicked, this, [this] { Event_Action(); });
}

QRXEditRecordButton::~QRXEditRecordButton() = default;

// Both pointers must be set before the button calls its holder back: at the end of the opening,
// after a click and after a reload that filled the fields.
void QRXEditRecordButton::SetHolder(QRXEditRecordButtonHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

QRXPageControlInterface* QRXEditRecordButton::resolvedMainControl() const { return bound(mMainControl); }
QRXPageControlInterface* QRXEditRecordButton::resolvedForeignRowidControl() const {
  return bound(mForeignRowidControl);
}
// Skips controls destroyed since the opening, whose QPointer now reads null. The order of the
// names in associatedControls is kept, and selectText lists its columns in that order.
std::vector<QRXPageControlInterface*> QRXEditRecordButton::resolvedAssociatedControls() const {
  std::vector<QRXPageControlInterface*> controls;
  for (const QPointer<QWidget>& widget : mAssociatedControls)
    if (QRXPageControlInterface* control = bound(widget)) controls.push_back(control);
  return controls;
}

bool QRXEditRecordButton::hasPendingReload() const { return mPendingReload->isActive(); }

// --------------------------------------------------------------------- open

void QRXEditRecordButton::showEvent(QShowEvent* event) {
  QToolButton::showEvent(event);
  Event_Open();
}

// Runs once, though Qt sends a show event each time the button reappears. The names must be
// resolved before the first reload, which reads the key and main controls, and the holder hears of
// the opening only after that reload was asked for.
void QRXEditRecordButton::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  chooseIcon();
  if (mainControl.isEmpty())
    Utilitaires::Alerte(objectName(), kThisQrxeditrecordbuttonDoesNotHaveAMainAssociatedControl(), false);
  else
    mMainControl = resolve(mainControl);
  if (!foreignRowidControl.isEmpty()) mForeignRowidControl = resolve(foreignRowidControl);
  if (!associatedControls.isEmpty())
    for (const QString& name : associatedControls.split(QLatin1Char(',')))
      if (QPointer<QWidget> control = resolve(name)) mAssociatedControls.push_back(control);
  ReloadAssociatedFields(false);
  if (mHolderObject && mHolder) mHolder->Open(this);
}

void QRXEditRecordButton::chooseIcon() {
  const bool green = Utilitaires::mLocalPreferences != nullptr && Utilitaires::HasAppearencePrefs() &&
                     Utilitaires::GetPrefIntegerValue(QStringLiteral("AppearenceEditButton")) != 0;
  const NamedPictures::Picture picture = green ? NamedPictures::crayonvert20x20() : NamedPictures::pencilIcon();
  if (picture) setIcon(NamedPictures::iconOf(picture));
}

QPointer<QWidget> QRXEditRecordButton::resolve(const QString& name) {
  // An empty piece ("a,,b") names nothing, not the first unnamed control.
  if (name.trimmed().isEmpty()) return nullptr;
  // The search covers the whole top-level window, so the button must already sit in its final
  // window when it is first shown.
  QWidget* widget = Utilitaires::GetControlByName(window(), name.trimmed());
  QRXPageControlInterface* control = bound(widget);
  if (control == nullptr) return nullptr;
  control->SetOwner(this);
  return widget;
}

// ------------------------------------------------------------------- action

void QRXEditRecordButton::Event_Action() {
  // EditRemoteRecord may give no page; when it does give one, the page keeps a pointer back to
  // this button.
  if (auto* field = qobject_cast<QRXTextField*>(mMainControl.data()))
    if (QRXPageWindow* page = field->EditRemoteRecord()) page->mFromEditButton = this;
  if (mHolderObject && mHolder) mHolder->Action(this);
}

void QRXEditRecordButton::focusOutEvent(QFocusEvent* event) {
  QToolButton::focusOutEvent(event);
  // A popup opening or the window losing activation is not reported as leaving the button.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  FieldWindows::notifyLostFocus(this);
}

// ------------------------------------------------------------------- reload

void QRXEditRecordButton::SetForeignRowID(qint64 rowID) {
  QRXPageControlInterface* key = resolvedForeignRowidControl();
  if (rowID <= 0) {
    // The main field was unlocked for another pick: the key keeps the
    // stored link until a record is picked, since a 0 there would be saved
    // as a link to no record.
    mLinkDropped = true;
    // Kept so that leavesTypingAlone can tell the old link from a newly picked one.
    mDroppedKey = key ? key->GetValue() : QString();
    return;
  }
  mLinkDropped = false;
  QRXPageWindow* page = FieldWindows::pageWindowOf(this);
  if (key != nullptr && page != nullptr)
    LinkedFields::takeAsTyped(*page, *key, QString::number(rowID));
  else if (key != nullptr)
    key->SetValue(QString::number(rowID));
}

// While this answers true, reload leaves the fields untouched. For example, with key "12",
// SetForeignRowID(0) remembers "12"; reloads are then skipped as long as the main field is
// unlocked and the key still reads "12". Once the key reads "15", the mark is dropped and the
// reload goes on.
bool QRXEditRecordButton::leavesTypingAlone() {
  if (!mLinkDropped) return false;
  QRXPageControlInterface* key = resolvedForeignRowidControl();
  const auto* main = qobject_cast<const QRXTextField*>(mMainControl.data());
  // A new key, or a load that locked the main field again, ends it.
  if (main != nullptr && !main->IsLocked() && (key == nullptr || key->GetValue() == mDroppedKey)) return true;
  mLinkDropped = false;
  return false;
}

void QRXEditRecordButton::ReloadAssociatedFields(bool force) {
  // Showing the linked record changes the main control's text, which asks
  // the button again: that request is the reload under way.
  if (mReloading) return;
  const qint64 now = platform::clock().ticks();
  // A button that never reloaded is not held back, whatever the clock reads.
  if (!force && mReloaded && now - mLastTickReload < kReloadTicks) {
    deferReload(now - mLastTickReload);
    return;
  }
  // The interval counts from the start of a reload. This reload also answers any request still
  // waiting, so the timer is stopped.
  mLastTickReload = now;
  mReloaded = true;
  mPendingReload->stop();
  const QScopedValueRollback<bool> reloading(mReloading, true);
  reload();
}

void QRXEditRecordButton::deferReload(qint64 elapsedTicks) {
  // A reload already waiting serves later requests too; restarting the timer would let a steady
  // stream of requests postpone it.
  if (mPendingReload->isActive()) return;
  const qint64 remaining = std::max<qint64>(1, kReloadTicks - elapsedTicks);
  // Converts sixtieths of a second to milliseconds, rounded up so the timer does not aim short of
  // the interval: 10 ticks left give (10000 + 59) / 60 = 167 ms.
  mPendingReload->start(int((remaining * 1000 + 59) / 60));
}

void QRXEditRecordButton::reload() {
  QRXPageWindow* page = FieldWindows::pageWindowOf(this);
  if (page == nullptr || !page->mDatabase) return;
  // While the user types in the unlocked main field, the key still names
  // the old record, whose name must not overwrite the typing.
  if (leavesTypingAlone()) return;
  const QRXDatabasePtr database = page->mDatabase;
  qint64 rowID = 0;
  if (QRXPageControlInterface* key = resolvedForeignRowidControl()) {
    key->SetDatabase(database);
    rowID = Utilitaires::ToInteger(key->GetValue());
  }
  QRXPageControlInterface* main = resolvedMainControl();
  // Without a main control there is no linked table to read.
  if (rowID == 0 || main == nullptr) return;

  RecordSetPtr rows = database->SQLSelect(selectText(*database, rowID), false);
  if (!rows) {
    database->ShowLastError();
    return;
  }
  // No row, or more than one, leaves the controls emptied instead of showing a doubtful record.
  const bool one = rows->RecordCount() == 1;
  for (QRXPageControlInterface* control : resolvedAssociatedControls()) {
    control->SetDatabase(database);
    // Emptied before filling, so nothing of the previous record stays when the row is not unique.
    control->SetValue(QString());
    if (one) control->PopulateFromRecordSet(rows.get());
  }
  main->SetDatabase(database);
  if (one)
    main->PopulateFromRecordSet(rows.get());
  else
    main->SetValue(QString());
  // Reached only after the query succeeded, even if it found no row; the early returns above tell
  // the holder nothing.
  if (mHolderObject && mHolder) mHolder->AfterReloadFields(this);
}

// The caller must have checked that there is a main control. The linked table's primary key comes
// first, then the associated columns, then the main control's own. With one associated column a,
// main column m and row 12, all in table t with key k, the text is "select t.k,t.a,t.m from t
// where t.k=12".
QString QRXEditRecordButton::selectText(QRXDatabase& database, qint64 rowID) const {
  QRXPageControlInterface* main = resolvedMainControl();
  const QString linked = main->GetTableName();
  const QString t = sqlTable(database, linked);
  QString keyTable = linked;
  QString sql = QStringLiteral("select ") + t + QLatin1Char('.') +
                sqlColumn(database, linked, database.GetPrimaryKeyForTable(linked));
  for (QRXPageControlInterface* control : resolvedAssociatedControls()) {
    const QString table = control->GetTableName();
    sql += QLatin1Char(',') + sqlTable(database, table) + QLatin1Char('.') +
           sqlColumn(database, table, control->GetFieldName());
    keyTable = table;
  }
  sql += QLatin1Char(',') + t + QLatin1Char('.') + sqlColumn(database, linked, main->GetFieldName());
  sql += QStringLiteral(" from ") + t + QStringLiteral(" where ") + t + QLatin1Char('.') +
         sqlColumn(database, keyTable, database.GetPrimaryKeyForTable(keyTable)) + QLatin1Char('=') +
         QString::number(rowID);
  return sql;
}
