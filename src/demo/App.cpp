// The demonstration's application object: its factory maps and its Open.
#include "demo/App.h"

#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "demo/MenuBar1.h"
#include "demo/SampleDatabase.h"
#include "demo/WindowFilePalette.h"
#include "demo/WindowStructure.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"

#include <QPixmap>

namespace musicstore {
namespace {

// Ties table names to the demonstration's window classes and answers the framework's hooks. Two
// templates turn a window class into a row whose closure makes that window, and two lists of such
// rows are built on first use. The window hooks scan these lists in order, call the closure of the
// first matching row and answer null when there is none. The other hooks supply the icon, the
// sample database and the last steps of the start-up.
template <class T>
ListWindowChoice listChoice(const char* table, const char* windowClass) {
  return {QLatin1String(table), QLatin1String(windowClass), [] { return QRXListWindow::make<T>(); }};
}

template <class T>
PageWindowChoice pageChoice(const char* table, const char* windowClass) {
  // The closure captures nothing: T is fixed when the row is compiled, while database, name and
  // row arrive with each call.
  return {QLatin1String(table), QLatin1String(windowClass),
          [](const QRXDatabasePtr& database, const QString& name, qint64 rowID) -> QRXPageWindowInterface* {
            return QRXPageWindow::make<T>(database, name, rowID);
          }};
}

}  // namespace

const std::vector<ListWindowChoice>& listWindowChoices() {
  // Built once, on the first call, and then shared by reference. The rows spell their tables in
  // mixed case ("album", "MediaType"), which works because the hooks compare without regard to
  // case.
  static const std::vector<ListWindowChoice> choices = {
      listChoice<WindowListeArtists>("artist", "WindowListeArtists"),
      listChoice<WindowListeCustomers>("customer", "WindowListeCustomers"),
      listChoice<WindowListeEmployees>("employee", "WindowListeEmployees"),
      listChoice<WindowListeAlbums>("album", "WindowListeAlbums"),
      listChoice<WindowListeTracks>("track", "WindowListeTracks"),
      listChoice<WindowListeInvoices>("invoice", "WindowListeInvoices"),
      listChoice<WindowListeGenres>("genre", "WindowListeGenres"),
      listChoice<WindowListeMedias>("MediaType", "WindowListeMedias"),
      listChoice<WindowListePlaylists>("Playlist", "WindowListePlaylists"),
      listChoice<WindowListePlaylistTracks>("PlaylistTrack", "WindowListePlaylistTracks"),
  };
  return choices;
}

const std::vector<PageWindowChoice>& pageWindowChoices() {
  // Genre, MediaType and PlaylistTrack have a list row but no row here, so the page hook answers
  // null for them.
  static const std::vector<PageWindowChoice> choices = {
      pageChoice<WindowPageArtist>("artist", "WindowPageArtist"),
      pageChoice<WindowPageAlbum>("album", "WindowPageAlbum"),
      pageChoice<WindowPageCustomer>("customer", "WindowPageCustomer"),
      pageChoice<WindowPagePlaylist>("playlist", "WindowPagePlaylist"),
      pageChoice<WindowPageInvoice>("invoice", "WindowPageInvoice"),
      pageChoice<WindowPageEmployee>("employee", "WindowPageEmployee"),
      pageChoice<WindowPageTrack>("track", "WindowPageTrack"),
  };
  return choices;
}

}  // namespace musicstore

// A virtual call made in a constructor stops at App's own version; an override in a derived class
// is not reached from here.
App::App() { Constructor(); }

App* theApp() { return QRXAppAs<App>(); }

bool App::_ShowBrenlowStructure_Action() {
  WindowStructure* window = WindowStructure::instance();
  window->show();
  // Showing a window that is already visible changes nothing, so it is also raised above the
  // others and asked to take the focus.
  window->raise();
  window->activateWindow();
  return true;
}

QPixmap App::DefineApplicationIcon() {
  const NamedPictures::Picture disc = NamedPictures::cd();
  // Without the picture the answer is a null pixmap; the test must precede the dereference.
  return disc ? QPixmap::fromImage(*disc) : QPixmap();
}

QStringList App::Hook_ApplicationTables() { return musicstore::musicStoreTables(); }

bool App::Hook_MakeNewDatabase() {
  QString error;
  const std::optional<QString> made = musicstore::makeNewSampleDatabase(&error);
  // Only success or failure counts here: the text in made is not used, and error supplies the
  // detail of the alert.
  if (!made) {
    Utilitaires::Alerte(kNewSampleNotMade(), error, false);
    return false;
  }
  return true;
}

void App::Hook_Open() {
  if (auto version = MenuBar1::AppleVersion()) version->setText(GetAboutMenuVersionInfos());
  DefineNewWindowFilePalette(WindowFilePalette::instance());
}

QWidget* App::Hook_DefineWindowListForTableName(const QRXDatabasePtr&, const QString& table, qint64) {
  for (const musicstore::ListWindowChoice& choice : musicstore::listWindowChoices())
    if (table.compare(choice.table, Qt::CaseInsensitive) == 0) return choice.make();
  return nullptr;
}

QRXPageWindowInterface* App::Hook_DefineWindowPageForTableName(const QRXDatabasePtr& database, const QString& table,
                                                               qint64 rowID, const QString&) {
  for (const musicstore::PageWindowChoice& choice : musicstore::pageWindowChoices())
    if (table.compare(choice.table, Qt::CaseInsensitive) == 0) return choice.make(database, table, rowID);
  // The window gets the caller's spelling, not the row's: "ARTIST" matches the row "artist" and is
  // passed on as "ARTIST".
  return nullptr;
}
