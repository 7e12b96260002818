// The registration of the users layer: the login, the user-log list window
// and the administration pages in the framework registry
// (FrameworkRegistry::runLogin, newUserLogsListWindow, newAdministrationPage:
// the user page; the group and rights pages answer "not yet" until they
// come), and the layer's control classes among those designed windows can
// name. The process entry calls it once, before the application object
// opens.
#pragma once

namespace qrxusers {

void registerUsersLayer();

}  // namespace qrxusers
