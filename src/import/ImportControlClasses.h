// The control classes the import layer adds to the designed windows' class
// registry (windows/ControlClasses.h) for its import window:
// "CCQRXDataControl", the record navigator bar (caption: the text shown
// until its first redraw; value: the caption's size in points), and
// "Placard", a framed panel that holds controls (its records name it as
// their parent).
#pragma once

namespace qrximport {

namespace classes {
inline constexpr char DataControl[] = "CCQRXDataControl";
inline constexpr char Placard[] = "Placard";
}  // namespace classes

// Adds the classes above that no layer or program registered yet: a class a
// program stood in under the same name is kept. Called by the layer's
// registration and by the import window itself, so that the window works
// however it was made.
void registerImportControlClasses();

}  // namespace qrximport
