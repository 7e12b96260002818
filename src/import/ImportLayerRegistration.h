// The registration of the import layer: the built-in import module as the
// framework's newTabuledTextImport, which the application object calls at
// start-up, and the layer's control classes among those designed windows
// can name. The process entry calls it once, before the application object
// opens.
#pragma once

namespace qrximport {

void registerImportLayer();

}  // namespace qrximport
