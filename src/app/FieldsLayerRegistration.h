// The registration of the fields layer: the default page window, built of
// the labelled field containers, in the framework registry. The process
// entry calls it once, before the application object opens.
#pragma once

namespace qrxapp {

void registerFieldsLayer();

}  // namespace qrxapp
