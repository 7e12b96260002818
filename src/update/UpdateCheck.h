// The start-up check of the online update: once per launch, before the
// databases open, it reads the newest published version, offers a newer one
// with its release notes in QRXWindowDownloadAndUpdate and acts on the
// answer (install, download with the browser, quit, or go on). Every way
// that finds nothing to offer is silent, and start-up goes on.
//
// Installing is guarded beyond downloading: the version folder must hold
// the archive named like the running bundle (stem + ".zip"), fetched with a
// 2xx answer, and its detached signature "<archive>.sig" must verify against
// the program's built-in key (UpdateSignature.h). Only that archive is
// extracted, into a fresh 0700 folder outside the process's private folder
// (the updater works from it after the quit), and it must yield a bundle
// named like the running one with its executable at the same place. Any
// failure is alerted, the folder deleted, and the installed version stays.
//
// registerUpdateLayer() installs checkForUpdateAtStartup as
// framework().checkForUpdate, which QRXApplication::IsOnlineUpdateAvailable
// calls.
#pragma once

#include "app/QRXApplication.h"

#include <QString>
#include <functional>

class QRXWindowDownloadAndUpdate;

namespace qrxupdate {

// Shows the offer modally and returns when the user answered (actionResult
// set). Tests install a function that answers instead; answers the one it
// replaced (none: the dialog's own exec).
using OfferFunction = std::function<void(QRXWindowDownloadAndUpdate& dialog)>;
OfferFunction installOfferFunction(OfferFunction function);

// The start-up check; false on every path (the start-up ignores it).
bool checkForUpdateAtStartup(QRXApplication& app);

// The running version as "major.minor.third" from the numeric version data
// (the version text leaves out a zero minor before a third number).
QString numericVersion(const SimpleApplication& app);

// "Download and Update": downloads the version into a fresh folder,
// verifies, asks, extracts and starts the updater, then asks to quit. False
// (after an alert, or a declined install) when nothing was handed over.
bool installVersion(QRXApplication& app, const QString& version);

// "Download with Browser": opens the archive named like the running bundle
// (letter case and a ".debug" ignored) of the version folder at that
// address, read over https, and asks to quit; alerts "Update not found :"
// when the folder lists none.
bool downloadWithBrowser(QRXApplication& app, const QString& versionAddress, const QRXApplication::UpdateProxy& proxy);

}  // namespace qrxupdate
