// The ten designed list windows of the music-store tables. Each is a list
// window whose one control, the record list "CCQRXList1", fills the window;
// what the list shows and allows is its configuration, taken from the
// window's design (ListWindowDesigns.cpp). One builder, DesignedListWindow,
// lays out every one of them; three windows answer one list event each:
// the track list formats the track length, the invoice list the date and
// the customer, and the playlist list sorts its track counts as numbers.
//
// The windows are made through the list window base's finishing step
// (QRXListWindow::make<T>()), which opens the list and shows the window.
#pragma once

#include "list/CCQRXListOwner.h"
#include "windows/ListConfiguration.h"
#include "windows/QRXListWindow.h"

#include <QString>
#include <optional>
#include <vector>

class RecordSet;

namespace musicstore {

using qrxwindows::ListConfiguration;

struct ListWindowDesign {
  QString windowClass;
  QString factoryTable;  // the table name the application's factory answers it for
  QString title;
  int width = 0;
  int height = 0;
  bool fullScreenButton = false;
  ListConfiguration list;
};

// The ten designs, in the order of the factory's table.
const std::vector<ListWindowDesign>& listWindowDesigns();
// The design of a window class; OutOfBoundsException for an unknown class.
const ListWindowDesign& listWindowDesign(const QString& windowClass);

// The cell and header answers of the three handlers, as plain functions.
// A track length in milliseconds as minutes:seconds ("[1]" only).
QString trackLengthText(const QString& milliseconds, const QString& code);
// The invoice list's date ("[1]") and customer ("[2]", from the row).
QString invoiceCellText(RecordSet& row, const QString& value, const QString& code);
// The playlist list's sort expression for a pressed header; "" keeps the list's own.
QString playlistHeaderSort(qint64 column);

}  // namespace musicstore

class DesignedListWindow : public QRXListWindow, public CCQRXListOwner {
  Q_OBJECT
public:
  ~DesignedListWindow() override;
  CCQRXList* CCQRXList1() const { return mList; }
  CCQRXList* GetCCQRXList() override { return mList; }
  const musicstore::ListWindowDesign& design() const { return mDesign; }

protected:
  explicit DesignedListWindow(const QString& windowClass);

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();

  const musicstore::ListWindowDesign& mDesign;
  CCQRXList* mList = nullptr;
};

class WindowListeArtists : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeArtists();
};

class WindowListeAlbums : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeAlbums();
};

class WindowListeTracks : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeTracks();
  QString CCQRXList1_FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                   const QString& value, const QString& code);

protected:
  std::optional<QString> FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                       const QString& value, const QString& code) override {
    return CCQRXList1_FormatRawCell(list, row, rowIndex, column, value, code);
  }
};

class WindowListeInvoices : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeInvoices();
  QString CCQRXList1_FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                   const QString& value, const QString& code);

protected:
  std::optional<QString> FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                       const QString& value, const QString& code) override {
    return CCQRXList1_FormatRawCell(list, row, rowIndex, column, value, code);
  }
};

class WindowListeCustomers : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeCustomers();
};

class WindowListeEmployees : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeEmployees();
};

class WindowListeGenres : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeGenres();
};

class WindowListePlaylists : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListePlaylists();
  QString CCQRXList1_FieldForHeaderPressed(CCQRXList& list, qint64 column, const QString& columns,
                                           const QString& field);

protected:
  QString FieldForHeaderPressed(CCQRXList& list, qint64 column, const QString& columns, const QString& field) override {
    return CCQRXList1_FieldForHeaderPressed(list, column, columns, field);
  }
};

class WindowListePlaylistTracks : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListePlaylistTracks();
};

class WindowListeMedias : public DesignedListWindow {
  Q_OBJECT
public:
  WindowListeMedias();
};
