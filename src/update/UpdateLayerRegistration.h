// The registration of the online update layer. The process entry calls it
// once, before the application object opens. It makes sure the control
// classes the update windows' layout tables name are registered, and
// installs the start-up check (framework().checkForUpdate) and the versions
// history window's factory (framework().newVersionsWindow).
#pragma once

namespace qrxupdate {

void registerUpdateLayer();

}  // namespace qrxupdate
