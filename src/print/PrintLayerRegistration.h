// The registration of the print layer: the built-in print modules
// "QRXPrintAutomaticReport" and "QRXPrintPage" in the framework registry
// (the application registers them, in that order, when it defines its
// print modules) and the layer's control classes. The process entry calls
// it once, before the application object opens.
#pragma once

namespace qrxprint {

void registerPrintLayer();

}  // namespace qrxprint
