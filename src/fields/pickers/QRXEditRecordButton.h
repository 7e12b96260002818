// QRXEditRecordButton: the button a record page places beside a linked text
// field (a QRXTextField showing a record of another table through a
// foreign-key column of the page's table). A click opens the linked record
// in its own page window, which hands its row id back when it closes. The
// button keeps its associated controls filled with columns of the linked
// record: whenever the foreign key changes and whenever that page closes,
// it reads the linked row with one SELECT.
//
// Three design properties name other controls of the same window: the main
// control (the linked text field), the foreign-row-id control (the page's
// foreign-key field) and the associated controls (a comma list). They are
// resolved once, when the button opens, and the button becomes the owner of
// each control it resolved.
//
// Reloads that are not forced arrive with every keystroke in the key field,
// so at most one SELECT runs per second (60 ticks, counted from the last
// reload of either kind). A non-forced reload that falls inside that second
// is not lost: one reload runs when the second ends, so the controls always
// end up showing the last key typed.
//
// Trust: the table and column names come from the window's layout and are
// written as the schema model writes them in SQL; the row id is a number.
#pragma once

#include "platform/Localization.h"
#include "records/QRXPageControlInterface.h"
#include "windows/QRXEditRecordButtonInterface.h"

#include <QPointer>
#include <QToolButton>
#include <vector>

class QRXEditRecordButton;
class QRXTextField;
class QTimer;

// The button's events, raised to the window that holds it. None takes an
// argument or answers; an unanswered event does nothing.
class QRXEditRecordButtonHolder {
public:
  virtual ~QRXEditRecordButtonHolder() = default;
  virtual void Open(QRXEditRecordButton* /*button*/) {}
  virtual void Action(QRXEditRecordButton* /*button*/) {}
  // A reload ran its SELECT and filled or emptied the controls.
  virtual void AfterReloadFields(QRXEditRecordButton* /*button*/) {}
};

class QRXEditRecordButton : public QToolButton, public QRXEditRecordButtonInterface {
  Q_OBJECT

public:
  QRX_TEXT(QRXEditRecordButton, kThisQrxeditrecordbuttonDoesNotHaveAMainAssociatedControl,
           "This QRXEditRecordButton does not have a main associated control !");

  // Reloads closer together than this many ticks are throttled.
  static constexpr qint64 kReloadTicks = 60;

  explicit QRXEditRecordButton(QWidget* parent = nullptr);
  ~QRXEditRecordButton() override;

  // Design properties, set by the layout before the button opens.
  QString mainControl;
  QString foreignRowidControl;
  QString associatedControls;  // names separated by commas

  void SetHolder(QRXEditRecordButtonHolder* holder, QObject* holderObject);

  // The button's open: icon, names resolved, a first reload. Runs at the
  // first showing when nothing ran it before; later calls do nothing.
  void Event_Open();
  // A click: opens the linked record's page window.
  void Event_Action();

  void ReloadAssociatedFields(bool force) override;
  // A row id: the foreign-row-id control takes it as typed (the page is
  // changed and saves it). 0, as the main field's unlock sends it: the
  // control keeps the stored key, and reloads leave the main field to the
  // user's typing until a key is given or the field is locked again.
  void SetForeignRowID(qint64 rowID) override;
  QString mainControlName() const override { return mainControl; }
  QString foreignRowidControlName() const override { return foreignRowidControl; }

  // The resolved controls; none (or empty) before Open.
  QRXPageControlInterface* resolvedMainControl() const;
  QRXPageControlInterface* resolvedForeignRowidControl() const;
  std::vector<QRXPageControlInterface*> resolvedAssociatedControls() const;
  // A throttled reload waits for the end of the second.
  bool hasPendingReload() const;
  qint64 lastTickReload() const { return mLastTickReload; }

protected:
  void showEvent(QShowEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void chooseIcon();
  // The bound control of that name in the button's window, made owned by
  // the button; none for an unknown or unbound name.
  QPointer<QWidget> resolve(const QString& name);
  void deferReload(qint64 elapsedTicks);
  void reload();
  QString selectText(QRXDatabase& database, qint64 rowID) const;
  // The link was dropped by an unlock and the user is still typing.
  bool leavesTypingAlone();

  QPointer<QWidget> mMainControl;
  QPointer<QWidget> mForeignRowidControl;
  std::vector<QPointer<QWidget>> mAssociatedControls;
  qint64 mLastTickReload = 0;
  bool mReloaded = false;  // a reload passed the throttle once
  bool mOpened = false;
  bool mReloading = false;
  bool mLinkDropped = false;  // SetForeignRowID(0): the main field was unlocked
  QString mDroppedKey;        // the key control's value at that moment
  QTimer* mPendingReload = nullptr;

  QPointer<QObject> mHolderObject;
  QRXEditRecordButtonHolder* mHolder = nullptr;
};
