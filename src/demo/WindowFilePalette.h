// WindowFilePalette: the demonstration's main window, the floating "Tables"
// palette. Each table button opens the list window of its table (or brings
// forward the one it opened); the end-session button, hidden by design,
// ends the user session.
//
// The application registers the palette, which refreshes it after every
// login. It carries the application's menu bar above its buttons. Its own
// ShowTableButton restacks the visible buttons from the top of their area,
// 28 pixels apart, and its UpdateVisibilityOfButtons applies the user's
// palette rights on database 1 only.
//
// One shared instance (instance()), kept until the window closes.
#pragma once

#include "app/QRXWindowFilePalette.h"
#include "platform/Localization.h"

#include <QPointer>
#include <QToolButton>

class QRXBevelTableBtn;

class WindowFilePalette : public QRXWindowFilePalette {
  Q_OBJECT
public:
  QRX_TEXT(QRXApplication, kEndUserSessionShort, "End Session");

  // The open palette, or a new one (visible from its construction).
  static WindowFilePalette* instance();

  QRXBevelTableBtn* QRXBevelTableBtnProjects() const;
  QRXBevelTableBtn* QRXBevelTableBtnContacts() const;
  QRXBevelTableBtn* QRXBevelTableBtnEvents() const;
  QRXBevelTableBtn* QRXBevelTableBtnVersions() const;
  QRXBevelTableBtn* QRXBevelTableBtnLogs() const;
  QToolButton* QRXBevelTableBtnFinSession() const;
  QRXBevelTableBtn* QRXBevelTableBtnLogs1() const;

  virtual void QRXBevelTableBtnFinSession_Action();
  virtual void QRXBevelTableBtnFinSession_Open();
  void ShowTableButton(const QString& tableName, bool visible) override;
  void UpdateVisibilityOfButtons() override;
  // Widens the palette (and its least width) to every menu its bar shows.
  void FitToMenus();

protected:
  // The menu bar's menus shown, hidden, added or removed: FitToMenus.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  WindowFilePalette();
  void Layout();
  void CreateControls();
  void _CreateControls0();
  static qint64 QRXBevelTableBtnsCompare(const QRXBevelTableBtn* a, const QRXBevelTableBtn* b);
  template <class T>
  T* control(const char* name) const;

  bool mFitPending = false;
};
