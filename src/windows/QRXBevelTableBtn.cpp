// The table button: its click rules, opening a list window and its loss of focus.
#include "windows/QRXBevelTableBtn.h"

#include "appbase/Alerts.h"
#include "platform/Services.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "windows/QRXWindowListDefaut.h"

QRXBevelTableBtn::QRXBevelTableBtn(QWidget* parent) : QToolButton(parent) {
  connect(this, &QToolButton::clicked, this, [this] { Event_Action(); });
}

void QRXBevelTableBtn::Event_Action() {
  const platform::KeyState& keys = platform::keys();
  const bool forceDefault = keys.optionDown() && keys.commandDown();
  if (!mAssociatedWindow || keys.optionDown() || associatedWindowClosed()) {
    OpenListWindow(forceDefault);
    return;
  }
  mAssociatedWindow->show();
  mAssociatedWindow->raise();
  mAssociatedWindow->activateWindow();
}

bool QRXBevelTableBtn::associatedWindowClosed() const {
  // A window closed but not yet deleted is hidden; one without any control
  // has been emptied.
  QWidget* window = mAssociatedWindow.data();
  return !window || window->isHidden() || window->findChildren<QWidget*>().isEmpty();
}

void QRXBevelTableBtn::OpenListWindow(bool forceDefault) {
  if (mDefaultColumns || forceDefault) {
    if (!QRXDatabaseModule::QRXTableExists(mDbIndex, mTableName)) {
      // The window opened before stays remembered; a closed one is not
      // brought back by this message.
      Utilitaires::ShowMsg(window(), kQRXUnknownTable() + mTableName, QString());
      if (mAssociatedWindow && !associatedWindowClosed()) mAssociatedWindow->show();
      return;
    }
    mAssociatedWindow = new QRXWindowListDefaut(mDbIndex, mTableName);
  } else {
    mAssociatedWindow = Hook_GetListWindow();
    const auto& factory = QRXDatabaseModule::pageWindowServices().newListWindow;
    if (!mAssociatedWindow && factory) mAssociatedWindow = factory(mDbIndex, mTableName, false);
  }
  if (mAssociatedWindow) {
    mAssociatedWindow->show();
    mAssociatedWindow->raise();
  }
}

void QRXBevelTableBtn::focusOutEvent(QFocusEvent* event) {
  QToolButton::focusOutEvent(event);
  if (auto* page = dynamic_cast<QRXPageWindowInterface*>(window())) page->QRXControlJustLostFocus(objectName());
}
