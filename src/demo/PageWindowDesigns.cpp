// The designs of the seven record pages: window title and size, then the
// controls in creation (and tab) order, with their bindings, flags and
// edge locks, and the configurations of the included lists.
//
// Join clauses are the layout's own SQL and are sent as written, carriage
// returns included.
#include "demo/DesignedPageWindows.h"
#include "windows/ListConfiguration.h"

namespace musicstore {
namespace {

using namespace WksUITools;
using namespace qrxwindows;
// Used for fields that run to the page's right margin: on the 621-wide artist page the name field
// starts at 132 and is 469 wide, so it ends at 601, 20 short of the edge. A field given this lock
// should keep that margin in its designed size.
constexpr Locks kLeftTopRight = LockLeft | LockTop | LockRight;
// For the invoice total and its label, which sit below the list in the lower right corner: 583 +
// 22 = 605 on a page 625 high, again a margin of 20.
constexpr Locks kRightBottom = LockRight | LockBottom;

// Joins the column titles with tabs, while the field, width, format and alignment lists are
// written with commas, so a title may hold a comma but not a tab. headings({"Line Id", "Track"})
// gives the two titles with one tab between them; an empty list gives an empty string. The titles
// must come in the order of the fields passed beside them.
QString headings(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* name : names) list << QString::fromUtf8(name);
  return list.join(u'\t');
}

// An included list: the rows of son whose son field holds the page's key.
ListConfiguration included(const char* table, const QString& names, const char* fields, const char* widths,
                           const char* formats, const char* alignments, qint64 count, const char* father,
                           const char* son, const char* rowtag) {
  // Fills in what the lists have in common and returns a copy, so each caller can still change a
  // setting before its own configuration becomes const. The text arguments other than names go
  // through QLatin1String and must stay within Latin-1.
  ListConfiguration c;
  c.mTableName = QLatin1String(table);
  c.mColumnNames = names;
  c.mColumnFields = QLatin1String(fields);
  // Widths, formats and alignments are matched to the columns by position, an empty slot meaning
  // that nothing is given for that column. A list of n columns therefore needs n - 1 commas, even
  // when every slot is empty.
  c.mColumnWidths = QLatin1String(widths);
  c.mColumnFormat = QLatin1String(formats);
  c.mColumnAlignment = QLatin1String(alignments);
  // Passed by hand and not compared here with the lists above: adding a column means changing the
  // headings, the fields, the three slot strings and this number together.
  c.mColumnsCount = count;
  // The father field is the page's key and the son field is the column that holds the same value
  // in the listed rows. For the tracks of an album these are Album.AlbumId and Track.AlbumId, so
  // the page of album 7 lists the tracks whose AlbumId is 7.
  c.mFatherFieldName = QLatin1String(father);
  c.mSonFieldName = QLatin1String(son);
  // Names the column that identifies a listed row. It need not belong to the listed table: the
  // playlist's rows are identified by Track.TrackId.
  c.mSonRowtagTableAndField = QLatin1String(rowtag);
  // Finding and duplicating start switched off; a list that wants one of them turns it on after
  // this call, as playlistTracks does with finding.
  c.mCanFind = false;
  c.mCanDuplicate = false;
  c.iShowPlusMinusButton = true;
  c.showContentOfCellInHelptag = false;
  return c;
}

// Built at the first call and kept until the program ends, so the reference returned stays valid
// for the page designs that use it. The other list functions work the same way. The lambda lets
// the configuration be completed before it is stored as const.
const ListConfiguration& artistAlbums() {
  static const ListConfiguration c = [] {
    // With a single column the slot strings hold no comma, so an empty string is one empty slot.
    ListConfiguration l = included("Album", headings({"Albums Title"}), "Album.Title", "", "", "", 1, "Artist.ArtistId",
                                   "Album.ArtistId", "Album.AlbumId");
    // Brings in the artist table, to which the father field Artist.ArtistId belongs. As an inner
    // join it leaves out an album that has no matching artist.
    l.mJoinClause = QStringLiteral("JOIN artist USING (artistid)");
    return l;
  }();
  return c;
}

// Needs no lambda because the common settings are kept unchanged. The slots of "80,,,80," fall on
// Track.TrackId and Track.Milliseconds, and the two L alignments fall on the same columns; the
// other three columns have empty slots.
const ListConfiguration& albumTracks() {
  static const ListConfiguration c = included(
      "Track", headings({"Track Id", "Track Name", "Composer", "Length", "Unit Price"}),
      "Track.TrackId,Track.Name,Track.Composer,Track.Milliseconds,Track.UnitPrice", "80,,,80,", ",,,,", "L,,,L,", 5,
      "Album.AlbumId", "Track.AlbumId", "Track.TrackId");
  return c;
}

// The listed table only links playlists to tracks, so the four columns come from joined tables.
// The order of the joins matters: Album is matched by the AlbumId that Track brings, and Artist by
// the ArtistId that Album brings, so neither can move ahead of its source.
const ListConfiguration& playlistTracks() {
  static const ListConfiguration c = [] {
    // The rows are chosen by PlaylistTrack.PlaylistId but identified by Track.TrackId, so a row
    // stands for its track and not for the link record.
    ListConfiguration l = included("PlaylistTrack", headings({"Track Name", "Artist", "MediaType", "Genre"}),
                                   "Track.Name,Artist.Name,MediaType.Name,Genre.Name", ",,,", ",,,", ",,,", 4,
                                   "Playlist.PlaylistId", "PlaylistTrack.PlaylistId", "Track.TrackId");
    // The names of the track's linked records: a track without them still
    // belongs to the playlist.
    l.mJoinClause = QStringLiteral(
        "INNER JOIN Track USING (TrackId)\rLEFT JOIN MediaType USING (MediaTypeId)\rLEFT JOIN Genre USING "
        "(GenreId)\rLEFT JOIN Album USING (AlbumId)\rLEFT JOIN Artist USING (ArtistId)");
    // Refers to Track, so it depends on the join above; removing that join would break the sort as
    // well as the first column.
    l.mSortClause = QStringLiteral("Track.Name asc");
    l.mCanFind = true;
    l.showContentOfCellInHelptag = true;
    return l;
  }();
  return c;
}

// The slots of ",[1]," give a format to the second column, the invoice date, and none to the
// others. "L,,R" aligns the id to the left and the total to the right, and leaves the date's slot
// empty.
const ListConfiguration& customerInvoices() {
  static const ListConfiguration c = [] {
    ListConfiguration l = included("Invoice", headings({"Invoice Id", "Invoice Date", "Invoice Total"}),
                                   "Invoice.InvoiceId,Invoice.InvoiceDate,Invoice.Total", ",,", ",[1],", "L,,R", 3,
                                   "Customer.CustomerId", "Invoice.CustomerId", "Invoice.InvoiceId");
    l.mJoinClause = QStringLiteral("JOIN customer USING (customerid)");
    // Of the lists in these designs, this one alone sets the flag; the others keep the value that
    // ListConfiguration starts with.
    l.mCanBasculeVers = false;
    return l;
  }();
  return c;
}

// The son field does not carry the name of the key it holds: Customer.SupportRepId contains an
// EmployeeId. The page of employee 3 lists the customers whose SupportRepId is 3. All five columns
// belong to Customer, so no join is set.
const ListConfiguration& employeeCustomers() {
  static const ListConfiguration c = [] {
    ListConfiguration l = included(
        "Customer", headings({"ID", "First Name", "Last Name", "Country", "Phone"}),
        "Customer.CustomerId,Customer.FirstName,Customer.LastName,Customer.Country,Customer.Phone", "80,,,,", ",,,,",
        "L,,,,", 5, "Employee.EmployeeId", "Customer.SupportRepId", "Customer.CustomerId");
    l.mDefautPageWindow = true;
    return l;
  }();
  return c;
}

// Combines the line's own columns with the names of its track and artist, which InvoiceLine does
// not hold itself. The first and last slots, the line id and the quantity, get the width 80 and
// the alignment L.
const ListConfiguration& invoiceLines() {
  static const ListConfiguration c = [] {
    ListConfiguration l = included(
        "InvoiceLine", headings({"Line Id", "Track", "Artist", "Unit Price", "Qty"}),
        "InvoiceLine.InvoiceLineId,Track.Name,Artist.Name,InvoiceLine.UnitPrice,InvoiceLine.Quantity", "80,,,,80",
        ",,,,", "L,,,,L", 5, "Invoice.InvoiceId", "InvoiceLine.InvoiceId", "InvoiceLine.InvoiceLineId");
    // The track is joined strictly and the rest loosely: a line whose track has no album still
    // appears, with an empty artist. Album must come before Artist, since it supplies the
    // ArtistId.
    l.mJoinClause = QStringLiteral(
        "JOIN Track USING (TrackId)\rLEFT JOIN Album USING (AlbumId)\rLEFT JOIN Artist USING (ArtistId)");
    l.mDefautPageWindow = true;
    l.showContentOfCellInHelptag = true;
    return l;
  }();
  return c;
}

// The values are handed on by position. Width and height are both int, so exchanging them would
// still compile. The controls are taken by value and then moved into the design, which avoids a
// second copy of the vector.
PageWindowDesign page(const char* windowClass, const char* table, const char* title, int width, int height,
                      std::vector<ControlRecord> controls) {
  return {QLatin1String(windowClass), QLatin1String(table), QLatin1String(title), width, height, std::move(controls)};
}

// Builds the designs anew on each call; pageWindowDesigns calls it once and keeps the result. In
// each control the four numbers are left, top, width and height. Moving an entry within a page
// changes the tab order even when its position on the page stays the same.
std::vector<PageWindowDesign> makeDesigns() {
  std::vector<PageWindowDesign> all;
  all.push_back(page(
      "WindowPageArtist", "artist", "Edit Artist", 621, 361,
      {label("Label0", "Artist Id", 20, 20, 100, 20),
       textField("QRXTFArtist_ArtistId", "Artist", "ArtistId", 132, 20, 80, 22, ReadOnly),
       label("Label2", "Artist Name", 20, 52, 100, 20),
       textField("QRXTFArtist_Name", "Artist", "Name", 132, 52, 469, 22, NoFlags, "", kLeftTopRight),
       recordList("CCQRXListAlbums", artistAlbums(), 20, 84, 581, 258), navigationToolbar("QRXToolbarNavigation1")}));
  // The artist's name belongs to another table, so its field is read-only and carries a join from
  // Artist back to the album; the editable value is ArtistId. The pencil button fits between the
  // two fields: the id ends at 132 + 80 = 212, the button runs from 213 to 235 and the name starts
  // at 236.
  all.push_back(page("WindowPageAlbum", "album", "Edit Album", 621, 419,
                     {label("Label0", "Album Id", 20, 20, 100, 20),
                      textField("QRXTFAlbum_AlbumId", "Album", "AlbumId", 132, 20, 80, 22, ReadOnly),
                      label("Label1", "Album Title", 20, 52, 100, 20),
                      textField("QRXTFAlbum_Title", "Album", "Title", 132, 52, 469, 22, NoFlags, "", kLeftTopRight),
                      label("Label2", "Artist", 20, 84, 100, 20),
                      textField("QRXTFAlbum_ArtistId", "Album", "ArtistId", 132, 83, 80, 22),
                      textField("QRXTFArtist_Name", "Artist", "Name", 236, 83, 365, 22, ReadOnly | RemoteSearchContains,
                                "JOIN album USING (artistid)", kLeftTopRight),
                      recordList("CCQRXListTracks", albumTracks(), 20, 116, 581, 283),
                      pencilButton("BtnEditArtist", 213, 83, 22, 22), navigationToolbar("QRXToolbarNavigation1")}));
  all.push_back(page("WindowPagePlaylist", "playlist", "Edit Playlist", 621, 419,
                     {navigationToolbar("QRXToolbarNavigation1"), label("Label0", "Playlist ID", 20, 20, 100, 20),
                      textField("QRXTFPlaylist_PlaylistId", "Playlist", "PlaylistId", 132, 20, 80, 22, ReadOnly),
                      label("Label1", "Playlist_Name", 20, 52, 100, 20),
                      textField("QRXTFPlaylist_Name", "Playlist", "Name", 132, 52, 233, 22),
                      recordList("CCQRXListTracks", playlistTracks(), 20, 101, 581, 298)}));
  // Names the table, its key and the column with the readable name, for the pop-up menu bound to
  // Track.MediaTypeId. The genre rows below follow the same pattern.
  const ForeignRows mediaTypes{QStringLiteral("MediaType"), QStringLiteral("MediaTypeId"), QStringLiteral("Name")};
  const ForeignRows genres{QStringLiteral("Genre"), QStringLiteral("GenreId"), QStringLiteral("Name")};
  // The artist is two steps away from the track, so its join goes from Artist to Album by ArtistId
  // and then to Track by AlbumId. The steps cannot be exchanged, because Artist has no AlbumId.
  // Composer is listed after Genre although it stands higher on the page, at 149 against 214, so
  // it also comes later in the tab order.
  all.push_back(
      page("WindowPageTrack", "track", "Edit Track", 621, 320,
           {navigationToolbar("QRXToolbarNavigation1"),
            label("Label0", "Track Id", 20, 20, 100, 20),
            textField("QRXTFTrack_TrackId", "Track", "TrackId", 132, 20, 80, 22, ReadOnly),
            label("Label1", "Track Name", 20, 52, 100, 20),
            textField("QRXTFTrack_Name", "Track", "Name", 132, 51, 469, 22),
            label("Label2", "Album Id", 20, 84, 100, 20),
            textField("QRXTFTrack_AlbumId", "Track", "AlbumId", 132, 84, 80, 22),
            label("Label3", "Title", 224, 85, 58, 20),
            textField("QRXTFAlbum_Title", "Album", "Title", 294, 84, 307, 22, ReadOnly, "JOIN Track USING (AlbumId)"),
            label("Label4", "Artist", 224, 117, 58, 20),
            textField("QRXTFArtist_Name", "Artist", "Name", 294, 117, 307, 22, ReadOnly,
                      "JOIN Album USING (ArtistId)\rJOIN Track USING (AlbumId)"),
            label("Label5", "Media Type", 20, 182, 100, 20),
            popupMenu("QRXTFTrack_MediaTypeId", "Track", "MediaTypeId", mediaTypes, 132, 181, 233, 22),
            label("Label6", "Genre", 20, 214, 100, 20),
            popupMenu("QRXTFTrack_GenreId", "Track", "GenreId", genres, 132, 214, 233, 22),
            label("Label7", "Composer", 20, 149, 100, 20),
            textField("QRXTFTrack_Composer", "Track", "Composer", 132, 149, 233, 22),
            label("Label8", "Milliseconds", 20, 246, 100, 20),
            textField("QRXTFTrack_Milliseconds", "Track", "Milliseconds", 132, 246, 100, 22),
            label("Label9", "Bytes", 244, 246, 100, 20),
            textField("QRXTFTrack_Bytes", "Track", "Bytes", 356, 246, 100, 22),
            label("Label10", "Unit Price", 20, 279, 100, 20),
            textField("QRXTFTrack_UnitPrice", "Track", "UnitPrice", 132, 278, 100, 22)}));
  // Written with ON because the two columns have different names, which USING cannot match. The
  // last name and first name fields share it, so both lead to the same employee.
  const char* salesRep = "JOIN customer ON Employee.EmployeeId=Customer.SupportRepId";
  all.push_back(page("WindowPageCustomer", "customer", "Edit Customer", 659, 585,
                     {label("Label0", "Customer Id", 20, 20, 100, 20),
                      textField("QRXTFCustomer_CustomerId", "Customer", "CustomerId", 132, 20, 80, 22, ReadOnly),
                      label("Label1", "First Name", 20, 52, 100, 20),
                      textField("QRXTFCustomer_FirstName", "Customer", "FirstName", 132, 52, 150, 22),
                      label("Label2", "Last Name", 294, 52, 100, 20),
                      textField("QRXTFCustomer_LastName", "Customer", "LastName", 406, 52, 233, 22),
                      label("Label3", "Company", 20, 84, 453, 20),
                      textField("QRXTFCustomer_Company", "Customer", "Company", 132, 84, 507, 22),
                      label("Label4", "Address", 20, 116, 100, 20),
                      textField("QRXTFCustomer_Address", "Customer", "Address", 132, 116, 507, 22),
                      label("Label5", "Postal Code", 20, 148, 100, 20),
                      textField("QRXTFCustomer_PostalCode", "Customer", "PostalCode", 132, 148, 100, 22),
                      label("Label6", "City", 294, 148, 100, 20),
                      textField("QRXTFCustomer_City", "Customer", "City", 406, 148, 233, 22),
                      label("Label7", "State", 20, 180, 100, 20),
                      textField("QRXTFCustomer_State", "Customer", "State", 132, 180, 150, 22),
                      label("Label8", "Country", 294, 180, 100, 20),
                      textField("QRXTFCustomer_Country", "Customer", "Country", 406, 180, 233, 22),
                      label("Label9", "Phone", 20, 213, 100, 20),
                      textField("QRXTFCustomer_Phone", "Customer", "Phone", 132, 213, 150, 22),
                      label("Label10", "Fax", 294, 213, 100, 20),
                      textField("QRXTFCustomer_Fax", "Customer", "Fax", 406, 213, 233, 22),
                      label("Label11", "Email", 20, 245, 100, 20),
                      textField("QRXTFCustomer_Email", "Customer", "Email", 132, 245, 233, 22),
                      label("Label12", "Sales Rep.", 20, 277, 100, 20),
                      textField("QRXTFCustomer_SupportRepId", "Customer", "SupportRepId", 132, 277, 60, 22),
                      textField("QRXTFEmployee_LastName", "Employee", "LastName", 224, 277, 170, 22,
                                ReadOnly | RemoteSearchContains, salesRep),
                      textField("QRXTFEmployee_FirstName", "Employee", "FirstName", 406, 276, 233, 22,
                                ReadOnly | RemoteSearchContains, salesRep),
                      recordList("CCQRXList1", customerInvoices(), 20, 309, 619, 256),
                      navigationToolbar("QRXToolbarNavigation1"),
                      pencilButton("BtnEditSalesRep", 201, 277, 22, 22)}));
  const char* superior = "JOIN Employee ON Employee.ReportsTo=Employee.EmployeeId";
  // The superior's name comes from the same table and columns as the employee's own, so those two
  // fields end in 1 to keep the control names on the page distinct. The employee's last name is
  // listed before the first name and the title, though it stands to the right of both.
  all.push_back(page("WindowPageEmployee", "employee", "Edit Employee", 722, 635,
                     {navigationToolbar("QRXToolbarNavigation1"),
                      label("Label0", "Employee Id", 20, 20, 100, 20),
                      textField("QRXTFEmployee_EmployeeId", "Employee", "EmployeeId", 132, 20, 80, 22, ReadOnly),
                      textField("QRXTFEmployee_LastName", "Employee", "LastName", 469, 52, 233, 22),
                      label("Label2", "Name", 20, 53, 100, 20),
                      textField("QRXTFEmployee_FirstName", "Employee", "FirstName", 224, 52, 233, 22),
                      textField("QRXTFEmployee_Title", "Employee", "Title", 132, 53, 80, 22),
                      label("Label4", "Reports To", 20, 86, 100, 20),
                      textField("QRXTFEmployee_ReportsTo", "Employee", "ReportsTo", 132, 86, 80, 22),
                      textField("QRXTFEmployee_LastName1", "Employee", "LastName", 469, 86, 233, 22,
                                ReadOnly | RemoteSearchContains, superior),
                      textField("QRXTFEmployee_FirstName1", "Employee", "FirstName", 248, 86, 209, 22,
                                ReadOnly | RemoteSearchContains, superior),
                      label("Label7", "Birth Date", 20, 285, 100, 20),
                      label("Label8", "Hire Date", 279, 285, 100, 20),
                      label("Label9", "Address", 20, 118, 100, 20),
                      textField("QRXTFEmployee_Address", "Employee", "Address", 132, 118, 570, 22),
                      label("Label10", "City", 224, 151, 43, 20),
                      textField("QRXTFEmployee_City", "Employee", "City", 279, 150, 423, 22),
                      label("Label11", "State", 20, 183, 100, 20),
                      textField("QRXTFEmployee_State", "Employee", "State", 132, 183, 233, 22),
                      label("Label12", "Country", 377, 183, 80, 20),
                      textField("QRXTFEmployee_Country", "Employee", "Country", 469, 183, 233, 22),
                      label("Label429", "Postal Code", 20, 151, 100, 20),
                      textField("QRXTFEmployee_PostalCode", "Employee", "PostalCode", 132, 150, 80, 22),
                      label("Label14", "Phone", 20, 217, 100, 20),
                      textField("QRXTFEmployee_Phone", "Employee", "Phone", 132, 217, 233, 22),
                      label("Label15", "Fax", 377, 217, 80, 20),
                      textField("QRXTFEmployee_Fax", "Employee", "Fax", 469, 216, 233, 22),
                      label("Label16", "Email", 20, 252, 100, 20),
                      textField("QRXTFEmployee_Email", "Employee", "Email", 132, 251, 570, 22),
                      dateControl("CCQRXBirthDateControl", "Employee", "BirthDate", 132, 285, 127, 22),
                      dateControl("CCQRXHireDateControl", "Employee", "HireDate", 391, 285, 127, 22),
                      recordList("CCQRXListCustomers", employeeCustomers(), 20, 319, 682, 297),
                      pencilButton("BtnEditSuperior", 224, 86, 22, 22)}));
  // Leads from Customer to the invoice by the CustomerId both tables hold; the two name fields of
  // the customer share it.
  const char* buyer = "JOIN Invoice USING (CustomerId)";
  all.push_back(page(
      "WindowPageInvoice", "invoice", "Edit Invoice", 556, 625,
      {navigationToolbar("QRXToolbarNavigation1"),
       label("Label0", "Invoice ID", 20, 20, 100, 20),
       textField("QRXTFInvoice_InvoiceId", "Invoice", "InvoiceId", 132, 20, 80, 22, ReadOnly),
       label("Label1", "Customer ID", 20, 52, 100, 20),
       textField("QRXTFInvoice_CustomerId", "Invoice", "CustomerId", 132, 51, 80, 22),
       textField("QRXTFCustomer_FirstName", "Customer", "FirstName", 240, 51, 134, 22, ReadOnly | RemoteSearchContains,
                 buyer),
       textField("QRXTFCustomer_LastName", "Customer", "LastName", 386, 51, 150, 22, ReadOnly | RemoteSearchContains,
                 buyer, kLeftTopRight),
       label("Label4", "Invoice Date", 20, 84, 100, 20),
       label("Label5", "Billing Address", 20, 118, 100, 20),
       textField("QRXTFInvoice_BillingAddress", "Invoice", "BillingAddress", 132, 118, 404, 22, NoFlags, "",
                 kLeftTopRight),
       label("Label6", "City", 224, 150, 35, 20),
       textField("QRXTFInvoice_BillingCity", "Invoice", "BillingCity", 271, 149, 265, 22, NoFlags, "", kLeftTopRight),
       label("Label7", "Billing State", 20, 182, 100, 20),
       textField("QRXTFInvoice_BillingState", "Invoice", "BillingState", 132, 182, 404, 22, NoFlags, "", kLeftTopRight),
       label("Label8", "Billing Country", 20, 214, 100, 20),
       textField("QRXTFInvoice_BillingCountry", "Invoice", "BillingCountry", 132, 214, 404, 22, NoFlags, "",
                 kLeftTopRight),
       label("Label9", "Postal Code", 20, 150, 100, 20),
       textField("QRXTFInvoice_BillingPostalCode", "Invoice", "BillingPostalCode", 132, 150, 80, 22),
       [] {
         // The label is called here without locks, so the record has to be changed after it is
         // made. The lambda, called on the spot, allows that inside the list and keeps the label
         // in its place in the order.
         ControlRecord total = label("Label10", "Invoice Total", 324, 583, 100, 20);
         // The same locks as the total's field, so that the label and the field beside it, 12
         // apart (324 + 100 = 424, then 436), are held to the same edges.
         total.locks = kRightBottom;
         return total;
       }(),
       textField("QRXTFInvoice_Total", "Invoice", "Total", 436, 583, 100, 22, NoFlags, "", kRightBottom),
       dateControl("CCQRXDateControl1", "Invoice", "InvoiceDate", 132, 84, 127, 22),
       recordList("CCQRXList1", invoiceLines(), 20, 246, 516, 325),
       pencilButton("BtnEditCustomer", 215, 51, 22, 22)}));
  return all;
}

}  // namespace

// The first call builds all the designs, and with them the list configurations they use; later
// calls return the same vector. The language guarantees that the initialisation runs once even
// when several threads call together. Callers share the one const vector and may keep references
// into it until the program ends.
const std::vector<PageWindowDesign>& pageWindowDesigns() {
  static const std::vector<PageWindowDesign> designs = makeDesigns();
  return designs;
}

}  // namespace musicstore
