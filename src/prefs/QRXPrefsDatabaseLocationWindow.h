// QRXPrefsDatabaseLocationWindow: the small modal window in which the
// start-up asks where the database is, before it defines the databases. It
// holds a database location panel of its own (not the one the preferences
// window shows; both read and save the same keys) above Cancel and OK, on a
// scrolled content area: on a screen smaller than its design it opens
// fitted to the screen and its content scrolls
// (WindowPlacement::setScrollingDesign).
// Opening reads the panel; OK saves it, sets mResult and closes; Cancel
// (also Escape, and a close by the window manager, as the window has no
// close button) closes and saves nothing. An error raised by the save
// leaves the window open and mResult as it was, and goes to the
// application's handling of unhandled errors.
//
// Each showing is a new window (showModal() makes one, runs it and deletes
// it), so a second showing in the same start reads what the first saved.
// The start-up reads back only whether OK saved. registerPrefsLayer() gives
// showModal() to the start-up (FrameworkRegistry::showDatabaseLocationWindow).
#pragma once

#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <vector>

class CCPREFDatabaseLocation;
class QPushButton;

class QRXPrefsDatabaseLocationWindow : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kLocalDatabase, "Local");
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kRemoteDatabase, "Remote");
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kRemoteIP, "Remote Server IP:");
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kRemoteUser, "User Login:");
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kRemotePassword, "Password");
  QRX_TEXT(QRXPrefsDatabaseLocationWindow, kRemoteDatabaseName, "Remote Name:");

  static constexpr int kWidth = 467;
  static constexpr int kHeight = 388;

  // Builds the window and reads its panel (the window's Open).
  explicit QRXPrefsDatabaseLocationWindow(QWidget* parent = nullptr);

  // True after OK, false after Cancel (and until either).
  bool mResult = false;

  // A new window, shown modally until it closes, then deleted; true after
  // OK.
  static bool showModal();

  // ---- handlers
  void BtnOK_Action();
  void BtnCancel_Action();

  // ---- controls
  CCPREFDatabaseLocation* CCPREFDatabaseLocation1() const;
  QPushButton* BtnCancel() const;
  QPushButton* BtnOK() const;

  static std::vector<qrxwindows::ControlRecord> windowDesign();

public slots:
  // Escape and the window manager's close.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void Event_Open();
  // Set by the buttons: the close that follows is theirs, not a Cancel.
  bool mClosing = false;
};
