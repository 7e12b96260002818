// The text form of a printer set-up, which the windows, the grid and the
// print modules keep beside their QPrinter after a confirmed Page Setup.
// It lives here, below every layer that keeps one, so that each writes the
// same text.
#pragma once

#include <QString>

class QPrinter;

namespace Utilitaires {

// Our own text form of a printer set-up: printer, paper, orientation and
// margins in points.
QString pageSetupString(const QPrinter& printer);

}  // namespace Utilitaires
