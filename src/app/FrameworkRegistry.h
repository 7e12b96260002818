// The framework's named factories for what the layers above the application
// object build: the login, location, preferences and administration
// windows, the preference panels, the built-in import, export and print
// modules, the update check, and the default list and page windows.
//
// The application layer cannot include those layers (they sit above it), so
// each of them fills its entries here through one registration call that
// the process entry makes before the application object opens. An entry
// left empty gives the answer of a missing piece: no window, no panel, no
// module, no update; the application object then says so where the user
// needs the piece (a login that is required fails closed, the
// administration pages give the "not yet" note).
#pragma once

#include "db/QRXDatabase.h"
#include "records/QRXModules.h"

#include <QHash>
#include <QString>
#include <functional>

class QWidget;
class QRXPageWindowInterface;

class FrameworkRegistry {
public:
  // ---- windows of the users layer
  // The modal login on the users-and-groups database; true when a user is
  // logged in (the session globals are set), false when refused or cancelled.
  // Its Quit button quits through QRXApplication::QuitApplication().
  std::function<bool(const QRXDatabasePtr& usersDatabase)> runLogin;
  // The list window of "__user_logs".
  std::function<QWidget*()> newUserLogsListWindow;
  // The list window of the record locks held now (administrators).
  std::function<QWidget*()> newRecordLocksWindow;
  // The page windows of "__users", "__groups" and "__rights_of_groups", by
  // the table name (lower case); none for a name they do not serve.
  std::function<QRXPageWindowInterface*(const QString& kind, const QRXDatabasePtr& database, const QString& table,
                                        qint64 rowID)>
      newAdministrationPage;

  // ---- windows of the preferences layer
  // The database-location window, shown modally; returns when it closes,
  // true when the user saved a location with OK.
  std::function<bool()> showDatabaseLocationWindow;
  // The application's one preferences window, its panels listed (the
  // administrator-only ones with the flag) and their values read; the
  // application then adds it to the Window menu and shows it.
  std::function<QWidget*(bool showAdministratorPanels)> preferencesWindow;

  // ---- default windows of the windows layer
  // A QRXWindowListDefaut of the table (visible from its construction).
  std::function<QWidget*(qint64 databaseIndex, const QString& table)> newDefaultListWindow;
  // A QRXWindowPageDefaut of the table and row id (built hidden).
  std::function<QRXPageWindowInterface*(const QRXDatabasePtr& database, const QString& table, qint64 rowID)>
      newDefaultPageWindow;

  // ---- preference panels, by class name ("CCPREFUsersAndGroups", …)
  QHash<QString, std::function<QWidget*()>> panels;

  // ---- built-in modules, by class name
  // QRXImportTabuledText: (create fields from the header, import to the application).
  std::function<QRXImportClassPtr(bool createFieldsFromHeader, bool toApplication)> newTabuledTextImport;
  QHash<QString, std::function<QRXExportClassPtr()>> exportModules;
  QHash<QString, std::function<QRXPrintClassPtr()>> printModules;

  // ---- online update: the start-up check (false: no update offered)
  std::function<bool()> checkForUpdate;
  // The versions-history window (not yet shown).
  std::function<QWidget*()> newVersionsWindow;

  // A panel or module of that class, or none when its layer did not
  // register it.
  QWidget* newPanel(const QString& className) const;
  QRXExportClassPtr newExportModule(const QString& className) const;
  QRXPrintClassPtr newPrintModule(const QString& className) const;
};

// The one registry of the process.
FrameworkRegistry& framework();
