// The registration of the export layer: the text file types, built before
// the application object exists, and the built-in export modules among the
// framework's factories, which the application's start-up registers in its
// fixed order. The process entry calls it once, before the application
// object opens.
#pragma once

namespace qrxexport {

void registerExportLayer();

}  // namespace qrxexport
