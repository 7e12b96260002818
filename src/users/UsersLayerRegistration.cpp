// Fills the framework registry and the designed windows' class registry
// from the users layer.
#include "users/UsersLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "records/Session.h"
#include "users/UsersControlClasses.h"
#include "users/WindowLogin.h"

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

}  // namespace

void registerUsersLayer() {
  framework().runLogin = runLogin;
  registerUsersControlClasses();
}

}  // namespace qrxusers
