// The registration of the fields layer: the default page window, built of
// the labelled field containers, in the framework registry, and the bound
// field controls and pickers among the classes designed windows can name
// (windows/ControlClasses.h). The process entry calls it once, before the
// application object opens.
#pragma once

namespace qrxapp {

void registerFieldsLayer();

}  // namespace qrxapp
