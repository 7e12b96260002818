// WindowLogin: the dialog that asks who is at the keyboard before a user
// session opens. It lists the user names of the users-and-groups database,
// takes a name and a password and hands them to the login's check
// (users/LoginCheck.h), which fills the session globals when they match.
//
// Its controls are a layout table (loginDesign) built by the designed
// windows' builder on a scrolled content area: the design is its size on a
// screen that holds it, and on a smaller one it opens fitted to the screen
// (WindowPlacement::setScrollingDesign), its content scrolling. The login
// request (users/UsersLayerRegistration.h) makes one, runs Constructor with
// the users-and-groups database and shows it application-modal; whether
// somebody logged in is then read from the session globals.
//
// How it ends:
// - OK (or Return) whose check succeeds closes it with the user's session
//   set; a failed check shows "Incorrect user or password." in red, beeps
//   and keeps both fields, as often as the user tries; a user whose name and
//   password match but who is in no group is told so in the same line; every
//   refusal is in the users' log, and once a name was refused five times in
//   a row the line says how many seconds its next try waits;
// - Cancel (or Escape) runs DoCloseWindow: nobody logged in, no groups, no
//   rights, no flags or signature of anybody, and closes;
// - the close box closes it and changes nothing;
// - Quit asks the application to quit (QRXApplication::QuitApplication),
//   which closes every window; the session globals are not touched;
// - Constructor closes it at once, through DoCloseWindow, when it is given
//   no database or one without users and groups; ShowModal then shows
//   nothing.
#pragma once

#include "db/QRXDatabase.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qrxusers {
class Canvas;
}

class WindowLogin : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(WindowLogin, kLoginWindow, "Login Window");
  QRX_TEXT(WindowLogin, kLabel1Name, "Name");
  QRX_TEXT(WindowLogin, kLabel2Password, "Password");
  QRX_TEXT(WindowLogin, kLabelIncorrectPassword, "Incorrect user or password.");
  QRX_TEXT(WindowLogin, kLabelUserInNoGroup, "This user belongs to no group and cannot log in.");
  // A name refused five times in a row waits before each further try; "[1]"
  // is the number of seconds.
  QRX_TEXT(WindowLogin, kRefusedNextTryIn, "Incorrect user or password. Next try in [1] seconds.");
  QRX_TEXT(WindowLogin, kRefusedNextTryInOneSecond, "Incorrect user or password. Next try in 1 second.");
  QRX_TEXT(WindowLogin, kStillWaiting, "Too many refusals: try again in [1] seconds.");
  QRX_TEXT(WindowLogin, kStillWaitingOneSecond, "Too many refusals: try again in 1 second.");
  QRX_TEXT(WindowLogin, kLocale, "Locale");
  QRX_TEXT(WindowLogin, kPleaseProvideAnApplicationIcon, "Please provide an Application Icon");
  // Shown in the message line when the login request opens the dialog on a
  // database reached through the Postgres.app server.
  QRX_TEXT(WindowLogin, kConnectWithPostgresApp, "Connect with PostgresApp");
  // Put in front of the title when the connection is encrypted.
  QRX_TEXT(WindowLogin, kSecureConnection, "\U0001F510 ");

  static constexpr int kWidth = 442;
  static constexpr int kHeight = 189;

  // Builds the window and its controls, titled kLoginWindow; the icon
  // canvas asks the application for its icon (Canvas1_Open).
  explicit WindowLogin(QWidget* parent = nullptr);
  ~WindowLogin() override;

  // Keeps the database, completes the title and fills the list of names;
  // closes the dialog (DoCloseWindow) without a database or without users
  // and groups in it.
  void Constructor(const QRXDatabasePtr& database);
  // Ends the session (QRXEndSession) and closes the dialog.
  void DoCloseWindow();
  // Runs the dialog application-modal until it closes, unless it already
  // closed itself.
  void ShowModal();
  // DoCloseWindow ran (Cancel, or Constructor refusing its database).
  bool closedThroughDoCloseWindow() const { return mDoCloseWindowRan; }

  // ---- the controls' handlers
  void BtnOK_Action();
  void BtnCancel_Action();
  void BtnQuit_Action();
  void Canvas1_Open();

  // ---- the controls
  qrxusers::Canvas* Canvas1() const;
  QLabel* Label1() const;
  QComboBox* CBName() const;
  QLabel* Label2() const;
  QLineEdit* TFPassword() const;
  QLabel* LabelIncorrectPassword() const;
  QPushButton* BtnQuit() const;
  QPushButton* BtnCancel() const;
  QPushButton* BtnOK() const;

  // The dialog's layout table, in creation and focus order.
  static std::vector<qrxwindows::ControlRecord> loginDesign();

  QRXDatabasePtr mDatabase;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Whenever it is shown the dialog takes the focus, into Name: it often
  // comes up as other windows close (a session ending), and a window
  // manager left to itself may keep it inactive.
  void showEvent(QShowEvent* event) override;

private:
  bool CheckUserPassword(QString& refusal);
  void takeFocus();
  void completeTitle();
  void fillNames();
  template <class T>
  T* controlNamed(const char* name) const;

  bool mDoCloseWindowRan = false;
};
