// The builder of the designed list windows, the ten window classes and the
// three list-event handlers.
#include "demo/DesignedListWindows.h"

#include "appbase/Exceptions.h"
#include "db/engine/RecordSet.h"
#include "list/CCQRXList.h"
#include "records/ValueFormats.h"
#include "util/Dates.h"
#include "util/Numbers.h"
#include "windows/ListConfiguration.h"

#include <cmath>

namespace musicstore {

// Builds the designed list windows from their design records and answers three list events. The
// shared constructor finds the design by window class name, sets up the window from it, then
// creates the one list, configures it and makes the window its owner; the derived constructors
// only pass their name. The design is kept by reference, so the collection of designs must outlive
// the windows. The event handlers at the end hand over to the plain functions above them, which
// need no window.
const ListWindowDesign& listWindowDesign(const QString& windowClass) {
  for (const ListWindowDesign& design : listWindowDesigns())
    if (design.windowClass == windowClass) return design;
  throw OutOfBoundsException(QStringLiteral("OutOfBoundsException"),
                             QStringLiteral("no list window design named ") + windowClass);
}

QString trackLengthText(const QString& milliseconds, const QString& code) {
  if (code != QLatin1String("1")) return QString();
  // Rounding to whole seconds comes before the split, so the seconds part cannot show 60: 119600
  // ms becomes 120 s and reads "2:00", where rounding later would give "1:60".
  const qint64 totalSeconds = std::llround(double(Utilitaires::ToInteger(milliseconds)) / 1000.0);
  const qint64 minutes = totalSeconds / 60;
  // The seconds are padded to two digits: 125400 ms gives 125 s, then 2 and 5, and reads "2:05".
  return QStringLiteral("%1:%2").arg(minutes).arg(totalSeconds - minutes * 60, 2, 10, QLatin1Char('0'));
}

QString invoiceCellText(RecordSet& row, const QString& value, const QString& code) {
  // Code "1" formats the cell's own value; code "2" ignores that value and reads the customer from
  // other columns of the row.
  if (code == QLatin1String("1"))
    return QRXDatabaseModule::QRXFormatDate(Utilitaires::ToDate(value, true), QStringLiteral("SQLDATE"));
  if (code != QLatin1String("2")) return QString();
  const QString company = row.HasColumn(QStringLiteral("company")) ? row.Field(QStringLiteral("company")).StringValue()
                                                                   : QString();
  // A company name wins over the last name. A row that lacks the company column, or has it empty,
  // falls through to lastname, and without that column the text is empty.
  if (!company.isEmpty()) return company;
  return row.HasColumn(QStringLiteral("lastname")) ? row.Field(QStringLiteral("lastname")).StringValue() : QString();
}

QString playlistHeaderSort(qint64 column) {
  // The count column's own expression is a subquery with an alias, which
  // cannot be sorted by; its alias cast to a number sorts 10 after 9.
  return column == 2 ? QStringLiteral("cast(nbtracks as integer)") : QString();
}

}  // namespace musicstore

// ------------------------------------------------------------- the builder

DesignedListWindow::DesignedListWindow(const QString& windowClass)
    : mDesign(musicstore::listWindowDesign(windowClass)) {
  // The window takes its class name as object name, the same text that selected the design.
  setObjectName(windowClass);
  // While these two steps run, the derived part of the window does not exist yet, so a list event
  // raised now would not reach a derived handler. The list is therefore only prepared here;
  // opening it belongs to the finishing step in QRXListWindow::make.
  Layout();
  CreateControls();
}

DesignedListWindow::~DesignedListWindow() = default;

void DesignedListWindow::Layout() {
  setDocumentDesign(mDesign.title, QSize(mDesign.width, mDesign.height), mDesign.fullScreenButton);
  setDesignVisible(true);
}

void DesignedListWindow::CreateControls() { _CreateControls0(); }

void DesignedListWindow::_CreateControls0() {
  // The list is the central widget: it follows the window on all four sides.
  mList = new CCQRXList(this);
  mList->setObjectName(QStringLiteral("CCQRXList1"));
  setCentralWidget(mList);
  // The window's layout sizes the central widget only later; this gives the list its design size
  // at once.
  mList->resize(mDesign.width, mDesign.height);
  qrxwindows::applyListConfiguration(*mList, mDesign.list);
  mList->setListOwner(this);
}

// ------------------------------------------------------------- the windows

WindowListeArtists::WindowListeArtists() : DesignedListWindow(QStringLiteral("WindowListeArtists")) {}
// The text each of these constructors passes must equal a design's windowClass exactly, case
// included. Renaming it on one side only makes the construction throw OutOfBoundsException.
WindowListeAlbums::WindowListeAlbums() : DesignedListWindow(QStringLiteral("WindowListeAlbums")) {}
WindowListeTracks::WindowListeTracks() : DesignedListWindow(QStringLiteral("WindowListeTracks")) {}
WindowListeInvoices::WindowListeInvoices() : DesignedListWindow(QStringLiteral("WindowListeInvoices")) {}
WindowListeCustomers::WindowListeCustomers() : DesignedListWindow(QStringLiteral("WindowListeCustomers")) {}
WindowListeEmployees::WindowListeEmployees() : DesignedListWindow(QStringLiteral("WindowListeEmployees")) {}
WindowListeGenres::WindowListeGenres() : DesignedListWindow(QStringLiteral("WindowListeGenres")) {}
WindowListePlaylists::WindowListePlaylists() : DesignedListWindow(QStringLiteral("WindowListePlaylists")) {}
WindowListePlaylistTracks::WindowListePlaylistTracks()
    : DesignedListWindow(QStringLiteral("WindowListePlaylistTracks")) {}
WindowListeMedias::WindowListeMedias() : DesignedListWindow(QStringLiteral("WindowListeMedias")) {}

// The override in the class wraps this answer in an optional, so an empty text still counts as an
// answer and is not the same as nullopt.
QString WindowListeTracks::CCQRXList1_FormatRawCell(CCQRXList&, RecordSet&, qint64, qint64, const QString& value,
                                                    const QString& code) {
  return musicstore::trackLengthText(value, code);
}

// Passes the row on as well, because the customer text comes from columns other than the cell's
// own.
QString WindowListeInvoices::CCQRXList1_FormatRawCell(CCQRXList&, RecordSet& row, qint64, qint64, const QString& value,
                                                      const QString& code) {
  return musicstore::invoiceCellText(row, value, code);
}

// Only the column number decides; the list's own column and field texts are not consulted.
QString WindowListePlaylists::CCQRXList1_FieldForHeaderPressed(CCQRXList&, qint64 column, const QString&,
                                                               const QString&) {
  return musicstore::playlistHeaderSort(column);
}
