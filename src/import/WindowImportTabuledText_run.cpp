// The import run: the rows of "source" written into the destination tables
// as the mapping grid says, in one transaction, under a progress window.
//
// The run is not built yet: Import gives the "not yet" note and the window
// stays open. The mapping check (VerifyMappings) is declared with the
// window and defined here with the run.
#include "import/WindowImportTabuledText.h"

#include "appbase/Alerts.h"

void WindowImportTabuledText::DoImport() { Utilitaires::NotYet(QStringLiteral("DoImport")); }
