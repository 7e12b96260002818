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
#include "records/QRXModules.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;
class QWidget;
class QRXSelection;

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
  virtual QString pageTableName() const = 0;  // the table of the edited record
  virtual qint64 pageRowID() const = 0;       // its row id, 0 while a new one is not stored
  // The control to which the window hands the row id of the record it stores.
  virtual void setReturnRowIDControl(QRXBoundControlInterface* control) = 0;
  // Lock, rights, loading of the record and title.
  virtual void BeforeEditing() = 0;
  // The window's and its included lists' before-editing events.
  virtual void CallWindowbeforeediting() = 0;
  // Shows the window and brings it to the front.
  virtual void showPageWindow() = 0;
  // After BeforeEditing: a window whose record (or a list or name it
  // shows) could not be read, the reason told, gives back its lock and
  // goes without being shown, and the opener answers no window. False for
  // a window that was read.
  virtual bool discardIfUnread() { return false; }
  // Discarded so: no longer one of the open windows, though not deleted yet.
  virtual bool isDiscarded() const { return false; }

  // What the record lists ask of the page window that holds them or that
  // they open (the list itself is a widget of a higher layer, hence QWidget).
  // The database the window edits in; a list sets its own before editing.
  virtual void setPageDatabase(const QRXDatabasePtr& database) = 0;
  // The list the window was opened from; none for a window opened otherwise.
  virtual void setFatherList(QWidget* list) = 0;
  // The records the window moves through (first, previous, next, last),
  // positioned on the row id.
  virtual void SetSelection(const std::shared_ptr<QRXSelection>& selection, qint64 rowID) = 0;
  // Puts the value into the bound control of reference (Table.Field) and
  // marks the window changed: the father key of a new son record.
  virtual void PreSetQRXControl(const QString& reference, const QString& value) = 0;
  // For a window adding a record whose owner asks for it: inserts the record
  // at once and hands its row id on; otherwise nothing.
  virtual void StoreForcedRowID(const QString& reference, const QString& value) = 0;
  // One of the window's included lists has son pages open while the window
  // is not saved.
  virtual bool HasOpenedQRXPageWindows() = 0;
  // The current value, as text, of a field the window shows (Table.Field,
  // or a field of the window's own table); "" when it shows none.
  virtual QString GetFieldValue(const QString& reference) = 0;
  // A bound control (named) has just lost the keyboard focus.
  virtual void QRXControlJustLostFocus(const QString& controlName) = 0;
  // Stores the window's record as its own save does (a record list saves
  // the page that holds it before adding records to a new father). Both
  // texts are empty except when a father hands its new key to a pending
  // son: the son's column and the father's row id. True when the record was
  // stored, kept for its father or handed over; pageRowID() then gives the
  // id of a record just inserted.
  virtual bool SaveChanges(const QString& fatherField, const QString& fatherValue) = 0;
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
  // The list window of the table in database i (a new window, visible), or
  // none when the table is unknown. Installed by the application object.
  std::function<QWidget*(qint64 databaseIndex, const QString& table, bool useDefaultWindow)> newListWindow;
  // The application's module registries in registration order, for the
  // Import, Export and Print commands of lists and page windows. Unset: none.
  std::function<std::vector<QRXImportClassPtr>()> importModules;
  std::function<std::vector<QRXExportClassPtr>()> exportModules;
  std::function<std::vector<QRXPrintClassPtr>()> printModules;
  // The application is quitting: windows closing now ask nothing. Unset: false.
  std::function<bool()> appQuitting;
  // The column the application names for a table in place of its key
  // (a switch to a related table joins on it); unset: defaultKey.
  std::function<QString(const QString& table, const QString& defaultKey)> alternatePrimaryKey;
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

// The open page windows, frontmost first (the installed list, else the
// application's top-level page windows).
std::vector<QRXPageWindowInterface*> QRXOpenPageWindows();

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
