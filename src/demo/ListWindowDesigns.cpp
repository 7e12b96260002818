// The designs of the ten list windows: title, size and the configuration
// of their list. What every list shares is ListConfiguration's defaults;
// each design states its columns, clauses and the flags that differ.
//
// The clauses are the program's own SQL (see CCQRXList.h on trust); "§§"
// in a where clause is the quick-search template's place of the searched
// text, which the list fills in escaped. A join that only brings in the
// names of linked records is a LEFT JOIN: a list named after a table shows
// every record of it, one whose link is empty with empty cells.
#include "demo/DesignedListWindows.h"

#include <initializer_list>

namespace musicstore {
namespace {

// Builds the table of list window designs once and hands it out as a constant. Each entry is
// assembled from the inside out: columns() starts a configuration with the table and its column
// strings, clauses() adds the SQL, and design() applies the flags and wraps the result with the
// window's title and size. Text that may hold characters beyond ASCII goes through UTF-8 decoding,
// which the "§§" marks depend on: read as Latin-1, each § would become two characters and the mark
// would not be recognised.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Puts a Tab between headings and none at the end, so "ID" and "Name" give one Tab for two
// columns. A heading must not contain a Tab itself.
QString headings(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* name : names) list << QString::fromUtf8(name);
  return list.join(u'\t');
}

// These defaults win over those of ListConfiguration: an entry that passes {} allows duplicating,
// although mCanDuplicate starts as false there. The entries name members with designated
// initialisers, which must follow the order of declaration, so reordering the members breaks them.
struct Flags {
  bool canFind = true;
  bool canDuplicate = true;
  bool plusMinus = false;
  const char* editable = "";
  bool defaultPage = false;
  bool cellHelptag = true;
};

ListWindowDesign design(const char* windowClass, const char* table, const char* title, int width, int height,
                        ListConfiguration list, Flags flags) {
  // These six settings are overwritten whatever the incoming list holds, so setting one of them
  // before the call has no effect. The other permissions keep ListConfiguration's defaults.
  list.mCanFind = flags.canFind;
  list.mCanDuplicate = flags.canDuplicate;
  list.iShowPlusMinusButton = flags.plusMinus;
  list.mEditableColumns = QLatin1String(flags.editable);
  list.mDefautPageWindow = flags.defaultPage;
  list.showContentOfCellInHelptag = flags.cellHelptag;
  ListWindowDesign d;
  d.windowClass = QLatin1String(windowClass);
  d.factoryTable = QLatin1String(table);
  d.title = QLatin1String(title);
  d.width = width;
  d.height = height;
  d.list = std::move(list);
  return d;
}

// Widths, formats and alignments are comma lists matched to the columns by position, and an empty
// place sets nothing for that column. A list of 3 columns therefore needs two commas, as in
// "80,,". The four strings after names share one type, so the compiler will not notice two that
// are swapped.
ListConfiguration columns(const char* table, const QString& names, const char* fields, const char* widths,
                          const char* formats, const char* alignments, qint64 count) {
  ListConfiguration c;
  c.mTableName = QLatin1String(table);
  c.mColumnNames = names;
  c.mColumnFields = u8(fields);
  c.mColumnWidths = QLatin1String(widths);
  c.mColumnFormat = QLatin1String(formats);
  c.mColumnAlignment = QLatin1String(alignments);
  c.mColumnsCount = count;
  return c;
}

// Completes the copy that columns() made. The order is where, sort, join, not the order SQL writes
// them in, and an empty string stands for no clause.
ListConfiguration clauses(ListConfiguration c, const char* where, const char* sort, const char* join) {
  c.mWhereClause = u8(where);
  c.mSortClause = u8(sort);
  c.mJoinClause = u8(join);
  return c;
}

std::vector<ListWindowDesign> makeDesigns() {
  std::vector<ListWindowDesign> all;
  // Both sides of the comparison are put in upper case, so the search ignores case: "ab" becomes
  // '%AB%' and finds "Sabbath".
  all.push_back(
      design("WindowListeArtists", "artist", "Artists List", 541, 495,
             clauses(columns("Artist", headings({"ID", "Name"}), "Artist.ArtistId,Artist.Name", "80,", ",", "L,", 2),
                     "upper(artist.name) like upper('%§§%')", "", ""),
             {}));
  // The join spells out its condition because the two key columns have different names, EmployeeId
  // and SupportRepId, which USING cannot match. Company sorts first; last and first name only
  // order customers whose company is equal.
  all.push_back(design("WindowListeCustomers", "customer", "Customers List", 773, 495,
                       clauses(columns("Customer",
                                       headings({"Customer Id", "First Name", "Last Name", "Company", "City", "Country",
                                                 "Phone", "Email", "Sales Rep"}),
                                       "Customer.CustomerId,Customer.FirstName,Customer.LastName,Customer.Company,"
                                       "Customer.City,Customer.Country,Customer.Phone,Customer.Email,Employee.LastName",
                                       "80,,,,,,,,", ",,,,,,,,", "L,,,,,,,,", 9),
                               "upper(customer.company) like upper('%§§%') or upper(customer.lastname) like "
                               "upper('%§§%') or upper(customer.firstname) like upper('%§§%') or upper(customer.city) "
                               "like upper('%§§%') or upper(customer.country) like upper('%§§%') or "
                               "upper(customer.email) like upper('%§§%') or upper(Employee.FirstName) like "
                               "upper('%§§%')",
                               "customer.company asc,customer.lastname asc,customer.firstname asc",
                               "LEFT JOIN employee ON Employee.EmployeeId=Customer.SupportRepId"),
                       {}));
  // State, country and email are searched but are not columns, so a row can match without the text
  // showing in it. Duplicating has to be switched off here because Flags allows it by default.
  all.push_back(design(
      "WindowListeEmployees", "employee", "Employees List", 773, 495,
      clauses(columns("Employee", headings({"Employee Id", "LastName", "FirstName", "Title", "City", "Phone"}),
                      "Employee.EmployeeId,Employee.LastName,Employee.FirstName,Employee.Title,Employee.City,"
                      "Employee.Phone",
                      "80,,,,,", ",,,,,", "L,,,,,", 6),
              "(UPPER(Employee.LastName) LIKE UPPER('%§§%')) or (UPPER(Employee.FirstName) LIKE UPPER('%§§%')) or "
              "(UPPER(Employee.Title) LIKE UPPER('%§§%')) or (UPPER(Employee.City) LIKE UPPER('%§§%')) or "
              "(UPPER(Employee.State) LIKE UPPER('%§§%')) or (UPPER(Employee.Country) LIKE UPPER('%§§%')) or "
              "(UPPER(Employee.Email) LIKE UPPER('%§§%'))",
              "Employee.LastName asc", ""),
      {.canDuplicate = false}));
  all.push_back(design("WindowListeAlbums", "album", "Albums List", 687, 495,
                       clauses(columns("Album", headings({"ID", "Title", "Artist Name"}),
                                       "Album.AlbumId,Album.Title,Artist.Name", "80,,", ",,", "L,,", 3),
                               "upper(album.title) like upper('%§§%') or upper(artist.name) like upper('%§§%')", "",
                               "LEFT JOIN artist USING (artistid)"),
                       {}));
  // The order of the joins matters: the artist is reached through the album's artistid, so album
  // must come before artist. A track without an album stays in the list, with both cells empty.
  all.push_back(design(
      "WindowListeTracks", "track", "Tracks List", 833, 495,
      clauses(columns("Track",
                      headings({"ID", "Track Name", "Album Title", "Artist Name", "Genre", "Composer", "Length",
                                "Unit Price"}),
                      "Track.TrackId,Track.Name,Album.Title,Artist.Name,Genre.Name,Track.Composer,Track.Milliseconds,"
                      "Track.UnitPrice",
                      "80,,,,130,,80,80", ",,,,,,[1],CURRENCY", "L,,,,,,C,R", 8),
              "upper(track.name) like upper('%§§%') or upper(album.title) like upper('%§§%') or upper(artist.name) "
              "like upper('%§§%') or upper(genre.name) like upper('%§§%') or upper(composer) like upper('%§§%')",
              "", "LEFT JOIN album USING (albumid) LEFT JOIN artist USING (artistid) LEFT JOIN genre USING (genreid)"),
      {}));
  // Customer is joined before employee, since the employee is found through the customer's
  // SupportRepId. The descending sort puts the latest invoices first.
  all.push_back(design(
      "WindowListeInvoices", "invoice", "Invoices List", 687, 495,
      clauses(columns("Invoice", headings({"Invoice Id", "Invoice Date", "Customer", "City", "Total", "Sales Rep"}),
                      "Invoice.InvoiceId,Invoice.InvoiceDate,Customer.Company,Invoice.BillingCity,Invoice.Total,"
                      "Employee.FirstName,customer.lastname",
                      "80,100,,150,80,80", ",[1],[2],,CURRENCY,", "L,,,,R,", 6),
              "upper(billingcity) like upper('%§§%') or upper(billingcountry) like upper('%§§%') or "
              "upper(customer.company) like upper('%§§%') or upper(customer.firstname) like upper('%§§%') or "
              "upper(customer.lastname) like upper('%§§%')",
              "invoice.invoicedate desc",
              "LEFT JOIN customer USING (customerid) LEFT JOIN employee ON employee.EmployeeId=Customer.SupportRepId"),
      {.canDuplicate = false}));
  all.push_back(
      design("WindowListeGenres", "genre", "Genres List", 385, 495,
             clauses(columns("Genre", headings({"ID", "Name"}), "Genre.GenreId,Genre.Name", "80,", ",", "L,", 2), "",
                     "Genre.Name asc", ""),
             {.plusMinus = true, .editable = "F,T"}));
  all.push_back(design("WindowListeMedias", "MediaType", "Medias List", 385, 329,
                       clauses(columns("MediaType", headings({"ID", "Name"}), "MediaType.MediaTypeId,MediaType.Name",
                                       "80,", ",", "L,", 2),
                               "", "MediaType.Name asc", ""),
                       {.plusMinus = true, .editable = "F,T"}));
  // The table name carries the alias tPL, and the columns and the search must use it, because the
  // subselect ties its count to the outer row through tPL.PlaylistId. Counting there keeps one row
  // for each playlist, with 0 for one that has no tracks.
  all.push_back(design("WindowListePlaylists", "Playlist", "Playlists List", 385, 495,
                       clauses(columns("Playlist tPL", headings({"Playlist Id", "Playlist Name", "Nb Tracks"}),
                                       "tPL.PlaylistId,tPL.Name,\r(select count(*) from PlaylistTrack as tPLT where "
                                       "tPLT.PlaylistId=tPL.PlaylistId) as nbtracks",
                                       "80,,70", ",,NOZERO", "L,,R", 3),
                               "(UPPER(tPL.Name) LIKE UPPER('%§§%'))", "", ""),
                       {.canDuplicate = false, .plusMinus = true, .editable = "F,T"}));
  // The inner joins keep only links whose playlist and track both exist, while the left joins keep
  // a track that lacks an album, artist, media type or genre.
  ListWindowDesign playlistTracks = design(
      "WindowListePlaylistTracks", "PlaylistTrack", "Playlist Tracks List", 911, 495,
      clauses(columns("PlaylistTrack", headings({"Name", "Artist", "Media Type", "Genre"}),
                      "Track.Name,Artist.Name,MediaType.Name,Genre.Name", ",,,", ",,,", ",,,", 4),
              "(UPPER(Track.Name) LIKE UPPER('%§§%')) or (UPPER(Artist.Name) LIKE UPPER('%§§%')) or "
              "(UPPER(MediaType.Name) LIKE UPPER('%§§%')) or (UPPER(Genre.Name) LIKE UPPER('%§§%'))",
              "Track.Name asc",
              "JOIN Playlist USING (PlaylistId) JOIN Track USING (TrackId) LEFT JOIN Album USING (AlbumId) LEFT JOIN "
              "Artist USING (ArtistId) LEFT JOIN MediaType USING (MediaTypeId) LEFT JOIN Genre USING (GenreId)"),
      {.canFind = false, .canDuplicate = false, .defaultPage = true, .cellHelptag = false});
  // design() has no parameter for this setting, so the entry is held in a variable and changed
  // before it goes into the table.
  playlistTracks.fullScreenButton = true;
  all.push_back(std::move(playlistTracks));
  return all;
}

}  // namespace

const std::vector<ListWindowDesign>& listWindowDesigns() {
  // Built on the first call and kept until the program ends, so references to its entries stay
  // valid. The language makes sure that simultaneous first calls build it once.
  static const std::vector<ListWindowDesign> designs = makeDesigns();
  return designs;
}

}  // namespace musicstore
