// The fields layer's rows of the designed-window builder's class registry
// (windows/ControlClasses.h): the bound field controls and pickers a layout
// record can name ("QRXTextField", "QRXTextArea", "QRXCheckBox",
// "QRXComboBox", "QRXPopupMenu", "QRXPicture", "CCQRXDateControl"). Each is
// made with the record's binding (table, field, join clause and, where the
// class has one, database index); the pop-up and combo menus also take the
// foreign table of their rows, a check box its caption. The application
// layer's registerFieldsLayer() adds them to the registry.
#pragma once

#include "windows/ControlClasses.h"

#include <vector>

namespace qrxfields {

std::vector<qrxwindows::ControlClass> fieldControlClasses();

}  // namespace qrxfields
