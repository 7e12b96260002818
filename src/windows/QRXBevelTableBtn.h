// QRXBevelTableBtn: the palette button that opens the list window of one
// table. A click brings forward the list window the button opened when it
// is still open; otherwise it opens one: the table's default list window
// (mDefaultColumns, or Option and Command held), else the window the
// button's GetListWindow event gives, else the application's list window
// of the table. Option held opens a further window even when one is open.
#pragma once

#include "platform/Localization.h"

#include <QPointer>
#include <QToolButton>

class QRXBevelTableBtn : public QToolButton {
  Q_OBJECT

public:
  QRX_TEXT(QRXBevelTableBtn, kQRXUnknownTable, "Unknown table");

  explicit QRXBevelTableBtn(QWidget* parent = nullptr);

  QString mTableName;
  // The list window opened last; closed or deleted windows count as closed.
  QPointer<QWidget> mAssociatedWindow;
  bool mDefaultColumns = true;
  qint64 mDbIndex = 1;

  // Opens or obtains the list window and shows it.
  virtual void OpenListWindow(bool forceDefault);

protected:
  // The button's GetListWindow event: a list window of the program's
  // choice; none when unanswered.
  virtual QWidget* Hook_GetListWindow() { return nullptr; }

  virtual void Event_Action();
  void focusOutEvent(QFocusEvent* event) override;

private:
  bool associatedWindowClosed() const;
};
