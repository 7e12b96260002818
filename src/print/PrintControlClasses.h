// The print layer's rows of the designed-window builder's class registry
// (windows/ControlClasses.h): "HierarchicalListBox", a tree list of one
// column whose caption is its heading (MultipleSelection: rows chosen
// together), and "QRXWindowSplitter", the splitter bar. The report window
// also needs the fields layer's "QRXTextArea"; registering adds the fields
// layer's classes when no one registered them yet.
#pragma once

namespace qrxprint {

namespace classes {
inline constexpr char HierarchicalListBox[] = "HierarchicalListBox";
inline constexpr char WindowSplitter[] = "QRXWindowSplitter";
}  // namespace classes

void registerPrintControlClasses();

}  // namespace qrxprint
