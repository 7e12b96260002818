// User sessions: the login at start-up and after a session ends, the end of
// a session, and the change of one's own password. Without users and
// groups nobody logs in (user id 0) and the other two do nothing.
//
// The login window belongs to the users layer and comes through
// FrameworkRegistry::runLogin. Its Quit button quits through
// QuitApplication, which is how the login loop of EndUserSession ends
// without a login.
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "app/QRXWindowFilePalette.h"
#include "db/TableChanges.h"

#include "appbase/Alerts.h"
#include "records/Passwords.h"
#include "records/Session.h"

#include <QApplication>
#include <QWidget>

bool QRXApplication::AskForUserLogin() {
  using namespace QRXDatabaseModule;
  // Asked first: the question finds the users-and-groups database.
  const bool hasUsers = QRXHasUsersAndGroups(1);
  const QRXDatabasePtr database = QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex());
  if (!database) return false;
  if (!hasUsers || QRXCountRecords(QRXGetDatabaseUserAndGroupIndex(), QStringLiteral("__users")) < 1) {
    QRXEndSession();
    QRXCurrentUserID = 0;
    // Nobody to log in: whoever runs the program counts as administrator,
    // and stays one for the session when users are added meanwhile (the
    // Users & Groups panel installs the tables and the first users).
    QRXCurrentUserRights.is_admin = true;
    return true;
  }
  for (const auto& palette : mPaletteWindow)
    if (palette) palette->hide();
  // A login is needed: without the login window (a program that did not
  // register the users layer) nobody may enter.
  const auto& login = framework().runLogin;
  if (!login) return false;
  login(database);
  if (QRXCurrentUserID <= 0 || QRXCurrentGroupID.isEmpty()) return false;
  QRXTraceCurrentUser(QString(), -1, QStringLiteral("Login"), true);
  return true;
}

void QRXApplication::EndUserSession() {
  using namespace QRXDatabaseModule;
  if (!QRXGetDatabase(1) || !QRXHasUsersAndGroups(1)) return;
  // Without the login window the loop below could never end: the session
  // goes on.
  if (!framework().runLogin) {
    Utilitaires::NotYet(QStringLiteral("WindowLogin"));
    return;
  }
  // A window that kept itself open (a page whose changes the user chose to
  // keep) would be left to the next user: the session goes on instead.
  if (!closeWindowsOfEndingUser()) return;
  QRXTraceCurrentUser(QString(), -1, QStringLiteral("Logout"), true);
  QRXEndSession();
  while (!AskForUserLogin())
    if (appQuitting() || pendingQuit()) return;
  // The session items follow the new user's rights.
  removeSessionMenuItems();
  appendSessionMenuItems();
  RefreshPalettes();
}

// Palettes and the preferences window are hidden, every other window is
// closed, from the back to the front. Closing may only be scheduled (a
// window deleted on close), so the windows are checked after the walk.
// The preferences window also leaves the Window menu: the next user reaches
// it only through Preferences, listed and read with his own flag, never as
// the last user left it.
bool QRXApplication::closeWindowsOfEndingUser() {
  if (mPreferencesWindow) {
    mPreferencesWindow->hide();
    RemoveWindowFromWindowMenu(mPreferencesWindow);
  }
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) windows << w;
  QList<QPointer<QWidget>> closed;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QWidget* w = *it;
    if (!w) continue;
    if (qobject_cast<QRXWindowFilePalette*>(w) || w == mPreferencesWindow.data()) {
      w->hide();
    } else {
      closed << w;
      w->close();
    }
  }
  for (const auto& w : closed)
    if (w && w->isVisible()) return false;
  return true;
}

void QRXApplication::ChangeUserPassword() {
  using namespace QRXDatabaseModule;
  if (!QRXGetDatabase(1) || !QRXHasUsersAndGroups(1)) return;
  const QString current = Utilitaires::Demander(kTypeTheActualPassword(), QString(), true);
  if (current.isEmpty()) return;
  if (!QRXCheckUserPassword(QRXCurrentUserID, current)) {
    Utilitaires::Alerte(kWrongPassword(), QString(), false);
    return;
  }
  const QString typed = Utilitaires::Demander(kTypeTheNewPassword(), QString(), true);
  if (typed.isEmpty()) return;
  const QString again = Utilitaires::Demander(kTypeTheNewPasswordAgain(), QString(), true);
  if (again.isEmpty()) return;
  // Letter case counts: the password is checked case-sensitively.
  if (typed != again) {
    Utilitaires::Alerte(kPasswordsDoNotMatch(), QString(), false);
    return;
  }
  QString error;
  if (!storeUserPassword(QRXCurrentUserID, typed, &error)) {
    Utilitaires::Alerte(kPasswordNotStored(), error, false);
    return;
  }
  Utilitaires::Alerte(kTheNewPasswordHasBeenStoredForUser() + QRXGetUserName(QRXCurrentUserID) + QLatin1Char('\''),
                      QString(), false);
}

// The hash goes to the users-and-groups database, where the login reads it.
bool QRXApplication::storeUserPassword(qint64 userID, const QString& password, QString* error) {
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  const QString hash = Passwords::HashPassword(password);
  if (!database || hash.isEmpty()) return false;
  PreparedStatementPtr statement = database->Prepare(
      QStringLiteral("UPDATE __users SET user_password=? WHERE id_user=?"));
  if (statement) {
    statement->Bind(0, hash);
    statement->Bind(1, userID);
    if (statement->SQLExecute()) {
      if (database->mDatabase && database->mDatabase->RowsAffected() == 1) {
        TableChanges::announce(*database, QStringLiteral("__users"));
        return true;
      }
      *error = QStringLiteral("No user of id %1.").arg(userID);
      return false;
    }
  }
  *error = database->ErrorMessage();
  return false;
}

bool QRXApplication::_endusersession_Action() {
  EndUserSession();
  return true;
}

bool QRXApplication::_changeuserpassword_Action() {
  ChangeUserPassword();
  return true;
}

namespace {

// An administrators' list of the users-and-groups database: the program's
// own window when it registered one, else the default list of the table.
void showAdministrationList(QRXApplication& app, const std::function<QWidget*()>& make, const QString& table) {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  if (make) {
    if (QWidget* window = make()) window->show();
    return;
  }
  app.GetWindowListForTableName(QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex(), table, true);
}

}  // namespace

// The log shows every user's actions: administrators only, whoever put the
// item in the menu.
bool QRXApplication::_showuserslogs_Action() {
  showAdministrationList(*this, framework().newUserLogsListWindow, QStringLiteral("__user_logs"));
  return true;
}

// Every user's locks, and their release: administrators only.
bool QRXApplication::_showrecordlocks_Action() {
  showAdministrationList(*this, framework().newRecordLocksWindow, QStringLiteral("__qrxlocks"));
  return true;
}
