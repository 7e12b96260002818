// The demonstration's sample database: the music-store file the program
// opens when the user has chosen no database. It is generated on the
// first run into the XDG data folder (about 3,500 tracks), and later only
// when the user asks for a new one, always under a name no file holds; it
// is built in a temporary file beside its final place and renamed only
// when complete, so an interrupted run never leaves a half-filled sample
// behind.
#pragma once

#include "demo/MusicStore.h"

#include <QString>
#include <optional>

class Preference;

namespace musicstore {

// The sample's size: about 3,500 tracks, the other tables in proportion.
MusicStoreScale sampleScale();

// "MusicStore.sqlite" in the application's XDG data folder.
QString defaultSampleDatabasePath();

// Creates the sample file at path unless it exists. False with the reason
// in *error when it cannot be made (nothing is left at path then).
bool ensureSampleDatabase(const QString& path, const MusicStoreScale& scale, QString* error = nullptr);

// When no database location was ever chosen ("qrx-connect-databases" is
// missing), points the location preferences of store at the local file
// path; the store writes them once, when it goes away or is told to.
void pointLocationPreferencesAt(Preference& store, const QString& path);
// The same on the application's open preference store, written at once.
void pointLocationPreferencesAt(const QString& path);
// The same on the running application's preference file before the
// application opens: the file is read and written once here, and the
// application reads it again when it opens.
void pointApplicationLocationAt(const QString& path);

// The program's first-run step: when no location was ever chosen, the
// sample file in the data folder (one already there is kept) and the
// location preferences pointed at it. Nothing at all once a location was
// chosen, even when its file is gone: the start-up says that.
bool prepareSampleDatabase(QString* error = nullptr);

// A name in the data folder that no file holds yet: "MusicStore.sqlite",
// else "MusicStore 2.sqlite", "MusicStore 3.sqlite" …
QString freeSampleDatabasePath();
// The sample the user asked for: a new file under a free name (no file is
// ever replaced), the application's location preferences pointed at it and
// written. None, with the reason in *error, when it cannot be made.
std::optional<QString> makeNewSampleDatabase(QString* error = nullptr);

}  // namespace musicstore
