// The control classes the search layer adds for designed windows: the
// disclosure triangle of the find dialog (a checkable arrow button whose
// arrow points right when closed and down when open; value "1" or "true":
// open). Registered by registerSearchLayer() and by the windows that use
// them, when nobody registered those names yet.
#pragma once

namespace qrxsearch {

namespace classes {
inline constexpr char DisclosureTriangle[] = "DisclosureTriangle";
}

void registerSearchControlClasses();

}  // namespace qrxsearch
