// The registration of the online update layer. The process entry calls it
// once, before the application object opens. It makes sure the control
// classes the update dialog's layout table names are registered; the
// start-up check and the versions history window add their factories
// (framework().checkForUpdate, newVersionsWindow) here.
#pragma once

namespace qrxupdate {

void registerUpdateLayer();

}  // namespace qrxupdate
