// The module's functions for record page windows and the controls bound to
// them: open (or bring forward) the page window of a record, hand a
// database to the bound controls of a container, name a table's key, tell
// whether a table has a manual list order and whether a bound control is on
// the page its page panel shows.
//
// The page windows and the bound controls live in layers above this one.
// They meet this module through two small interfaces that they implement,
// and the application installs the window factory and the list of open
// page windows in PageWindowServices.
#pragma once

#include "db/QRXDatabase.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;
class QWidget;

// A control bound to a table field (QRXPageControlInterface implements it).
class QRXBoundControlInterface {
public:
  virtual ~QRXBoundControlInterface() = default;
  virtual void SetDatabase(const QRXDatabasePtr& database) = 0;
};

// What the module needs of a record page window (QRXPageWindow implements it).
class QRXPageWindowInterface {
public:
  virtual ~QRXPageWindowInterface() = default;
  virtual QString pageTableName() const = 0;   // the table of the edited record
  virtual qint64 pageRowID() const = 0;        // its row id, 0 while a new one is not stored
  // The control to which the window hands the row id of the record it stores.
  virtual void setReturnRowIDControl(QRXBoundControlInterface* control) = 0;
  // Lock, rights, loading of the record and title.
  virtual void BeforeEditing() = 0;
  // The window's and its included lists' before-editing events.
  virtual void CallWindowbeforeediting() = 0;
  // Shows the window and brings it to the front.
  virtual void showPageWindow() = 0;
};

namespace QRXDatabaseModule {

struct PageWindowServices {
  // The open page windows, frontmost first. Unset: the application's
  // top-level widgets that are page windows.
  std::function<std::vector<QRXPageWindowInterface*>()> openPageWindows;
  // The window factory: a new, not yet shown page window for the table and
  // row id, or none. Installed by the application object.
  std::function<QRXPageWindowInterface*(const QRXDatabasePtr& database, const QString& table, qint64 rowID,
                                        bool useDefaultWindow, const QString& text)>
      newPageWindow;
};
PageWindowServices& pageWindowServices();

// The open page window of that table (any case) and row id, brought to the
// front; else a new one from the window factory, prepared for editing and
// shown; none when the factory makes none.
QRXPageWindowInterface* QRXOpenPageWindow(const QRXDatabasePtr& database, const QString& table, qint64 rowID,
                                          bool useDefaultWindow, const QString& text);
QRXPageWindowInterface* QRXOpenPageWindow(const QRXDatabasePtr& database, const QString& table, qint64 rowID,
                                          QRXBoundControlInterface* returnRowIDTo, bool useDefaultWindow,
                                          const QString& text);

// Hands the database to every bound control in the container, without
// looking inside the bound controls themselves.
void QRXPropagateDatabase(QWidget* container, const QRXDatabasePtr& database);

// The table's primary-key column in the database's schema model; "" when
// there is none. A table missing from the model is alerted.
QString QRXGetPrimaryKeyForTable(const QRXDatabasePtr& database, const QString& table);

// The table of database i has the column __list_order.
bool QRXHasListOrder(qint64 databaseIndex, const QString& table);

// Only the control's direct parent is examined: a control on a page of a
// page panel (a QStackedWidget that is not a tab panel's own) is visible
// while that page is shown; any other control is visible. An object that is
// no widget is alerted and answers false.
bool isQRXPCIVisible(QObject* control);
bool isQRXPCIVisible(QRXBoundControlInterface* control);

// The row id the window shows: -1 for no window or a window that is not a
// page window.
qint64 GetCurrentRowID(QWidget* window);

}  // namespace QRXDatabaseModule
