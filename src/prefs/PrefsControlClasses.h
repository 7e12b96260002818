// The control classes the preferences layer adds for designed windows:
// - "PagePanel": a stack of pages of which one shows at a time, with no tabs
//   of its own (something else, the preferences window's list, picks the
//   page); it starts with one empty page, page 0; value: the page shown;
// - "ChooseFileButton": the file-choosing button of the application base
//   (appbase/FileChooserButton.h), caption as given; its mode (folder, save,
//   extensions) is set by the window that holds it, before it is shown;
// - "CCPREFDatabaseLocation": a database location panel of its own, at its
//   designed size (the start-up's location window holds one);
// - "QRXWindowSplitter": the application base's splitter bar, vertical when
//   taller than wide, with no attached controls (it moves the controls of
//   its parent beside it).
// Registered by registerPrefsLayer() and by the windows that use them, when
// nobody registered those names yet.
#pragma once

namespace qrxprefs {

namespace classes {
inline constexpr char PagePanel[] = "PagePanel";
inline constexpr char ChooseFileButton[] = "ChooseFileButton";
inline constexpr char DatabaseLocationPanel[] = "CCPREFDatabaseLocation";
inline constexpr char WindowSplitter[] = "QRXWindowSplitter";
}  // namespace classes

void registerPrefsControlClasses();

}  // namespace qrxprefs
