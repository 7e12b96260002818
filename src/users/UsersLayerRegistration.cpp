// Fills the framework registry and the designed windows' class registry
// from the users layer.
#include "users/UsersLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "records/Session.h"
#include "users/UsersControlClasses.h"
#include "users/WindowListRecordLocks.h"
#include "users/WindowListUserLogs.h"
#include "users/WindowLogin.h"
#include "users/WindowPageGroup.h"
#include "users/WindowPageRightsOfGroup.h"
#include "users/WindowPageUser.h"

#include "appbase/Alerts.h"

#include <QLabel>

namespace qrxusers {

namespace {

// The login request's dialog: shown modally on the users-and-groups
// database; somebody logged in when a user with at least one group is.
bool runLogin(const QRXDatabasePtr& usersDatabase) {
  WindowLogin dialog;
  dialog.Constructor(usersDatabase);
  if (usersDatabase && usersDatabase->connectWithPostgresApp)
    dialog.LabelIncorrectPassword()->setText(WindowLogin::kConnectWithPostgresApp());
  dialog.ShowModal();
  return QRXDatabaseModule::QRXCurrentUserID > 0 && !QRXDatabaseModule::QRXCurrentGroupID.isEmpty();
}

// The administration pages, by their class name; an unknown name makes
// none.
QRXPageWindowInterface* newAdministrationPage(const QString& kind, const QRXDatabasePtr& database, const QString& table,
                                              qint64 rowID) {
  if (kind == QLatin1String("WindowPageUser")) return QRXPageWindow::make<WindowPageUser>(database, table, rowID);
  if (kind == QLatin1String("WindowPageGroup")) return QRXPageWindow::make<WindowPageGroup>(database, table, rowID);
  if (kind == QLatin1String("WindowPageRightsOfGroup"))
    return QRXPageWindow::make<WindowPageRightsOfGroup>(database, table, rowID);
  return nullptr;
}

}  // namespace

void registerUsersLayer() {
  framework().runLogin = runLogin;
  framework().newUserLogsListWindow = [] { return QRXListWindow::make<WindowListUserLogs>(); };
  framework().newRecordLocksWindow = [] { return QRXListWindow::make<WindowListRecordLocks>(); };
  framework().newAdministrationPage = newAdministrationPage;
  registerUsersControlClasses();
}

}  // namespace qrxusers
