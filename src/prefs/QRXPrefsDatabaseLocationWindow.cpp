// The start-up's database location window: its layout table, its buttons
// and its modal showing (see QRXPrefsDatabaseLocationWindow.h).
#include "prefs/QRXPrefsDatabaseLocationWindow.h"

#include "appbase/Alerts.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "prefs/PrefsControlClasses.h"

#include <QCloseEvent>
#include <QPushButton>

using namespace qrxwindows;

std::vector<ControlRecord> QRXPrefsDatabaseLocationWindow::windowDesign() {
  ControlRecord ok = control(classes::PushButton, "BtnOK", Utilitaires::kOK(), 378, 348, 69, 20);
  ok.flags = DefaultButton;
  return {
      control(qrxprefs::classes::DatabaseLocationPanel, "CCPREFDatabaseLocation1", QString(), 0, 0, 467, 335),
      control(classes::PushButton, "BtnCancel", Utilitaires::kCancel(), 296, 348, 69, 20),
      ok,
  };
}

QRXPrefsDatabaseLocationWindow::QRXPrefsDatabaseLocationWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("QRXPrefsDatabaseLocationWindow"));
  // The window's own title, the same in every language.
  setWindowTitle(QString::fromUtf8("Préférences Base de Données"));
  setModal(true);
  // The design's size where the screen holds it, never larger; on a smaller
  // screen the window is fitted to it and its content scrolls.
  const QSize design(kWidth, kHeight);
  qrxprefs::registerPrefsControlClasses();
  buildControls(scrolledContentArea(*this, design, QStringLiteral("ContentArea")), windowDesign(), nullptr);
  WindowPlacement::setScrollingDesign(*this, design, true);
  resize(design);
  BtnOK()->setAutoDefault(false);
  BtnCancel()->setAutoDefault(false);
  connect(BtnOK(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnOK_Action(); }); });
  connect(BtnCancel(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnCancel_Action(); }); });
  Event_Open();
}

void QRXPrefsDatabaseLocationWindow::Event_Open() { CCPREFDatabaseLocation1()->DoReadThePreferences(); }

bool QRXPrefsDatabaseLocationWindow::showModal() {
  QRXPrefsDatabaseLocationWindow window;
  window.exec();
  return window.mResult;
}

void QRXPrefsDatabaseLocationWindow::BtnOK_Action() {
  // A save that raises leaves the window open and the result as it was.
  CCPREFDatabaseLocation1()->DoSaveThePreferences();
  mResult = true;
  mClosing = true;
  done(QDialog::Accepted);
}

void QRXPrefsDatabaseLocationWindow::BtnCancel_Action() {
  mResult = false;
  mClosing = true;
  done(QDialog::Rejected);
}

void QRXPrefsDatabaseLocationWindow::reject() {
  if (mClosing) {
    QDialog::reject();
    return;
  }
  BtnCancel()->click();
}

void QRXPrefsDatabaseLocationWindow::showEvent(QShowEvent* event) {
  // Centred on its screen by the dialog's own placing, then fitted to a
  // screen smaller than its design.
  QDialog::showEvent(event);
  WindowPlacement::keepOnScreen(*this);
}

void QRXPrefsDatabaseLocationWindow::closeEvent(QCloseEvent* event) {
  if (!mClosing) {
    event->ignore();
    BtnCancel()->click();
    return;
  }
  QDialog::closeEvent(event);
}

CCPREFDatabaseLocation* QRXPrefsDatabaseLocationWindow::CCPREFDatabaseLocation1() const {
  return findChild<CCPREFDatabaseLocation*>(QStringLiteral("CCPREFDatabaseLocation1"));
}
QPushButton* QRXPrefsDatabaseLocationWindow::BtnCancel() const {
  return findChild<QPushButton*>(QStringLiteral("BtnCancel"));
}
QPushButton* QRXPrefsDatabaseLocationWindow::BtnOK() const { return findChild<QPushButton*>(QStringLiteral("BtnOK")); }
