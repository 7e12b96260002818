// The music-store demonstration program: the PDF probe started in the
// background, the application object, its menu bar and command bindings,
// each layer's registration, the sample database on the first run, then
// the framework's start-up and event loop.
#include "app/FieldsLayerRegistration.h"
#include "app/WindowsLayerRegistration.h"
#include "appbase/Alerts.h"
#include "demo/App.h"
#include "demo/MenuBar1.h"
#include "demo/SampleDatabase.h"
#include "export/ExportLayerRegistration.h"
#include "import/ImportLayerRegistration.h"
#include "prefs/PrefsLayerRegistration.h"
#include "print/PrintLayerRegistration.h"
#include "search/SearchLayerRegistration.h"
#include "update/UpdateLayerRegistration.h"
#include "users/UsersLayerRegistration.h"
#include "util/PdfProbe.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  GuardedApplication qt(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("musicstore"));
  // The PDF probe gets ready while the program starts, so that the first
  // document shown does not wait for it.
  pdfprobe::startProbe();

  qrxapp::registerWindowsLayer();
  qrxapp::registerFieldsLayer();
  qrxprint::registerPrintLayer();
  qrxusers::registerUsersLayer();
  qrxsearch::registerSearchLayer();
  qrxprefs::registerPrefsLayer();
  qrxupdate::registerUpdateLayer();
  qrximport::registerImportLayer();
  qrxexport::registerExportLayer();

  App app;
  app.setVersion(0, 5, 0, SimpleApplication::Development, 1);
  app.setMenuBar(MenuBar1::instance());
  app.BindApplicationMenuHandlers();
  MenuCommands::bind(&app, QStringLiteral("ShowBrenlowStructure"),
                     [&app] { return app._ShowBrenlowStructure_Action(); });

  QString error;
  if (!musicstore::prepareSampleDatabase(&error)) Utilitaires::Alerte(error, QString(), false);

  return app.run();
}
