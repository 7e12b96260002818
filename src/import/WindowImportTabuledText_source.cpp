// The exploration of the import file into the window's in-memory table
// "source": the guess of the encoding and of the separators, the cut into
// rows, the labels, the navigator and the source rows of the grid.
//
// The exploration is not built yet: the opener's two calls reach these
// steps, which leave the encoding unguessed and say so with the "not yet"
// note; the window then opens with its grid empty.
#include "import/WindowImportTabuledText.h"

#include "appbase/Alerts.h"

void WindowImportTabuledText::SearchInputEncodings() {}

bool WindowImportTabuledText::InputFileToSourceDB() {
  Utilitaires::NotYet(QStringLiteral("InputFileToSourceDB"));
  return true;
}
