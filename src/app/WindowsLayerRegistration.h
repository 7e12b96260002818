// The registration of the windows layer: the default list window in the
// framework registry, the Window menu's toolbar hooks and the record lists'
// replace dialog (QRXReplaceWindow). The process
// entry calls it once, before the application object opens. (The windows
// layer's classes of designed windows need no call: they are in the class
// registry from the start, windows/ControlClasses.h.)
#pragma once

namespace qrxapp {

void registerWindowsLayer();

}  // namespace qrxapp
