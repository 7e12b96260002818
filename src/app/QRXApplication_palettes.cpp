// The application's registered palettes of table buttons and their refresh,
// which the start-up runs after the program's Open and the end of a session
// runs after the next login.
#include "app/QRXApplication.h"
#include "app/QRXWindowFilePalette.h"

#include "appbase/Exceptions.h"
#include "records/Session.h"

void QRXApplication::DefineNewWindowFilePalette(QRXWindowFilePalette* palette) {
  if (!palette)
    throw NilObjectException(QStringLiteral("QRXApplication.DefineNewWindowFilePalette"), QStringLiteral("no palette"));
  mPaletteWindow.append(palette);
  palette->show();
}

void QRXApplication::RefreshPalettes() {
  using namespace QRXDatabaseModule;
  const bool usersDatabase = QRXGetDatabase(QRXGetDatabaseUserAndGroupIndex()) != nullptr;
  for (const auto& palette : mPaletteWindow) {
    if (!palette) continue;
    palette->UpdateVisibilityOfButtons();
    palette->show();
    if (usersDatabase) palette->ShowOrHideEndSessionButton(QRXCurrentUserRights.show_disconnect_user);
  }
}
