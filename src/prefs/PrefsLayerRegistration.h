// The registration of the preferences layer: the preference panels it
// builds, by class name, in FrameworkRegistry::panels ("CCPREFBackup",
// "CCPREFAutoSave", "CCPREFDatabaseLocation", "CCPREFUsersAndGroups",
// "CCPREFNumberingSystem", "CCPREFAdministration"), the
// application's one preferences window in
// FrameworkRegistry::preferencesWindow, the start-up's database location
// window in FrameworkRegistry::showDatabaseLocationWindow (a new modal
// window each time; once it is registered, a program's first start shows
// it), and the layer's control classes
// among those designed windows can name. The process entry calls it once,
// before the application object opens.
//
// Ownership: a panel made through the registry belongs to a hidden keeper
// widget until the preferences window embeds it; the keeper and the window
// are deleted with the application object that was running when they were
// made, so a panel never outlives its application and nothing leaks.
#pragma once

namespace qrxprefs {

void registerPrefsLayer();

}  // namespace qrxprefs
