// The designed record pages of the music-store tables: artist, album,
// playlist, track, customer, employee and invoice. Each is a page window
// whose controls come from its design (PageWindowDesigns.cpp) through the
// framework's builder of designed windows (windows/DesignLayout.h);
// loading, saving, locking, rights and navigation are the page window
// base's, driven by the controls' bindings.
// A page adds only its own answers: the pencil buttons that open the record
// a field links to, the customer page's invoice dates, and the employee
// page's superior.
//
// A date field shows today when it is empty, which suits a new record; a
// stored record whose date was never set would get today's date written
// by the next OK without the user having touched it. The date fields of a
// stored record therefore show an empty date as empty, and only a new
// record gets today.
//
// Pages are made through the base's finishing step,
// QRXPageWindow::make<T>(database, table, rowID).
#pragma once

#include "list/CCQRXListOwner.h"
#include "windows/DesignLayout.h"
#include "windows/QRXPageWindow.h"

#include <QString>
#include <QStringList>
#include <vector>

class QRXTextField;
class QToolButton;

namespace musicstore {

// The pages are tables of the framework's layout records.
using qrxwindows::ControlRecord;
using qrxwindows::conventionalBinding;

struct PageWindowDesign {
  QString windowClass;
  QString factoryTable;
  QString title;
  int width = 0;
  int height = 0;
  std::vector<ControlRecord> controls;  // creation and tab order
};

const std::vector<PageWindowDesign>& pageWindowDesigns();
// OutOfBoundsException for an unknown class.
const PageWindowDesign& pageWindowDesign(const QString& windowClass);

}  // namespace musicstore

class DesignedPageWindow : public QRXPageWindow, public CCQRXListOwner {
  Q_OBJECT
public:
  ~DesignedPageWindow() override;
  const musicstore::PageWindowDesign& design() const { return mDesign; }
  // The design's controls whose class the framework does not offer yet.
  QStringList missingControls() const { return mMissing; }

  // The window's control of that name as T; NilObjectException when the
  // window has none of that class.
  template <class T>
  T* Control(const QString& name) const {
    T* control = findChild<T*>(name);
    if (!control) throwMissing(name);
    return control;
  }

  void PopulateFromRecordset(RecordSet* recordSet) override;

protected:
  DesignedPageWindow(const QString& windowClass, const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  // Runs action when the button of that name is pressed.
  void onAction(const QString& buttonName, std::function<void()> action);
  // The pencils: the record the field links to, brought forward or opened.
  void editRemoteRecordOf(const QString& fieldName);

private:
  void Layout();
  void CreateControls();
  [[noreturn]] static void throwMissing(const QString& name);

  const musicstore::PageWindowDesign& mDesign;
  QStringList mMissing;
};

class WindowPageArtist : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageArtist(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
};

class WindowPageAlbum : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageAlbum(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  virtual void BtnEditArtist_Action();
};

class WindowPagePlaylist : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPagePlaylist(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
};

class WindowPageTrack : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageTrack(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
};

class WindowPageCustomer : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageCustomer(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  virtual QString CCQRXList1_FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                           const QString& value, const QString& code);
  virtual void BtnEditSalesRep_Action();

protected:
  std::optional<QString> FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                       const QString& value, const QString& code) override {
    return CCQRXList1_FormatRawCell(list, row, rowIndex, column, value, code);
  }
};

// The superior's names are bound to the employee's own table through a
// self-join, which the page base would fill with the employee's own names;
// this page fills them with the employee its ReportsTo names instead, and
// keeps that employee's id for the pencil. Being joined, they are never
// saved.
class WindowPageEmployee : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageEmployee(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  virtual void BtnEditSuperior_Action();
  void PopulateFromRecordset(RecordSet* recordSet) override;
};

class WindowPageInvoice : public DesignedPageWindow {
  Q_OBJECT
public:
  WindowPageInvoice(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  virtual void BtnEditCustomer_Action();
};
