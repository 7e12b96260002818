// The registration of the windows layer: the default list window in the
// framework registry and the Window menu's toolbar hooks. The process
// entry calls it once, before the application object opens.
#pragma once

namespace qrxapp {

void registerWindowsLayer();

}  // namespace qrxapp
