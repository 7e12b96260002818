// The registration of the users layer: the login in the framework registry
// (FrameworkRegistry::runLogin) and the layer's control classes among those
// designed windows can name. The process entry calls it once, before the
// application object opens; the administration pages of users and groups
// and the user log add their entries here as they come.
#pragma once

namespace qrxusers {

void registerUsersLayer();

}  // namespace qrxusers
