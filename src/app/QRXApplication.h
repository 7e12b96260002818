// QRXApplication: the framework's application object. A program derives its
// own class from it (the demo's App) and creates exactly one, before the
// event loop runs. It holds what belongs to the whole process rather than to
// one window:
//
//   hooks, accessors, installation     QRXApplication.cpp
//   start-up and shutdown              QRXApplication_startup.cpp
//   databases and the server address   QRXApplication_databases.cpp
//   the window factory                 QRXApplication_factory.cpp
//   links from the application         QRXApplication_links.cpp
//   module registries                  QRXApplication_registries.cpp
//   user sessions                      QRXApplication_session.cpp
//   application menu commands          QRXApplication_commands.cpp
//   menu enabling, panels, Window menu QRXApplication_menus.cpp
//   backups                            QRXApplication_backup.cpp
//   palettes of table buttons          QRXApplication_palettes.cpp
//   online update: configuration       QRXApplication_startup.cpp
//   online update: DownloadUpdate      src/update/QRXApplication_update.cpp
//   online update: the start-up check  src/update/UpdateCheck.cpp (framework().checkForUpdate)
//
// The program customises the framework through the protected Hook_…
// virtuals: each default is the answer of a hook nobody handles (nothing,
// false, empty text, 0, no window). The base classes' own events (Open,
// Close, EnableMenuItems, DefineApplicationPreferencesModules) are handled
// here as final overrides and raised again as hooks.
//
// On construction the object installs itself in the layers below it: as
// the registry's application (database look-ups by index), in
// QRXDatabase::applicationHooks() (links, Cogilog settings, table rights)
// and in pageWindowServices() (the window factory, the module registries,
// the quitting flag). Windows and modules of the layers above come through
// FrameworkRegistry (app/FrameworkRegistry.h).
#pragma once

#include "appbase/Exceptions.h"
#include "appbase/SimpleApplication.h"
#include "db/QRXLink.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXModules.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <vector>

class QDir;
class QFileInfo;
class QPrinter;
class QRXPageWindowInterface;
class QRXDatabase;
class QRXWindowFilePalette;

class QRXApplication : public SimpleApplication, public QRXDatabaseModule::RegistryApplication {
  Q_OBJECT
public:
  QRX_TEXT(QRXApplication, kBasesDeDonneesIntrouvables, "Database(s) not found.");
  QRX_TEXT(QRXApplication, kJeDoisQuitter, "I must quit.");
  QRX_TEXT(QRXApplication, kDatabaseNonDefinie, "Database is not defined !");
  QRX_TEXT(QRXApplication, kDatabaseNotFoundPleaseChooseOne, "Database not found ! please choose one:");
  QRX_TEXT(QRXApplication, kChooseAnotherDatabase, "Choose Another…");
  QRX_TEXT(QRXApplication, kQuit, "Quit");
  QRX_TEXT(QRXApplication, kOpenReadOnly, "Open Read-Only");
  QRX_TEXT(QRXApplication, kPleaseProvideAnApplicationIcon, "Please provide an Application Icon");
  QRX_TEXT(QRXApplication, kServerUnreachableOnLocalAndRemoteIpAddressIMustQuit,
           "Server unreachable on local and remote IP address. I must quit.");
  QRX_TEXT(QRXApplication, kUnknownTable, "Unknown table:");
  QRX_TEXT(QRXApplication, kShowUsersLogs, "Show User's Logs");
  QRX_TEXT(QRXApplication, kShowRecordLocks, "Show Record Locks");
  QRX_TEXT(QRXApplication, kChangePassword, "Change password…");
  QRX_TEXT(QRXApplication, kEndUserSession, "End User Session");
  QRX_TEXT(QRXApplication, kUnknownLinkField, "DefineQRXLink: unknown table/field : ");
  QRX_TEXT(QRXApplication, kEndUserSessionShort, "End Session");
  QRX_TEXT(QRXApplication, kTypeTheActualPassword, "Type the actual password:");
  QRX_TEXT(QRXApplication, kWrongPassword, "Wrong password !");
  QRX_TEXT(QRXApplication, kTypeTheNewPassword, "Type the new password :");
  QRX_TEXT(QRXApplication, kTypeTheNewPasswordAgain, "Type the new password again :");
  QRX_TEXT(QRXApplication, kPasswordsDoNotMatch, "Passwords do not match !");
  QRX_TEXT(QRXApplication, kTheNewPasswordHasBeenStoredForUser, "The new password has been stored for user '");
  QRX_TEXT(QRXApplication, kPasswordNotStored, "The new password could not be stored.");
  QRX_TEXT(QRXApplication, kChooseTableToOpen, "Choose a table to open…");
  QRX_TEXT(QRXApplication, kChooseModelToImport, "Choose Import Model…");
  QRX_TEXT(QRXApplication, kChooseModelToExport, "Choose Export Model…");
  QRX_TEXT(QRXApplication, kChooseModelToPrint, "Choose Print Model…");
  QRX_TEXT(QRXApplication, kBackupFailed, "The backup could not be made: ");
  QRX_TEXT(QRXApplication, kBackupNotDeleted, "An old backup could not be deleted: ");
  QRX_TEXT(QRXApplication, kDownloadInProgressPleaseWait, "Download in progress, please wait…");
  QRX_TEXT(QRXApplication, kANewVersionOfThisApplication, "A new version of this Application (");
  QRX_TEXT(QRXApplication, kIsAvailabledoYouWantToDownloadIt,
           ") is available.\nYou have version §§v§§.\nDo you want to download it ?");
  QRX_TEXT(QRXApplication, kShowWindowVersions, "Versions History…");
  QRX_TEXT(QRXApplication, kPreferencesForAdministrators, "Preferences for Administrators…");
  QRX_TEXT(QRXApplication, kDownloadIsFinishedInstallNewVersion, "Download is finished. Install new version ?");
  QRX_TEXT(QRXApplication, kInstallAndLaunch, "Install");
  QRX_TEXT(QRXApplication, kUpdateNotFound, "Update not found :");
  // Why a downloaded version is not installed (the explanation names the file).
  QRX_TEXT(QRXApplication, kUpdateNotInstalled, "The new version was not installed.");
  QRX_TEXT(QRXApplication, kUpdateArchiveMissing, "The version holds no archive of this application: ");
  QRX_TEXT(QRXApplication, kUpdateArchiveNotDownloaded, "The archive could not be downloaded: ");
  QRX_TEXT(QRXApplication, kUpdateSignatureMissing, "The archive's signature is missing or unreadable: ");
  QRX_TEXT(QRXApplication, kUpdateNotInBundle, "This application does not run from a bundle it could replace.");
  QRX_TEXT(QRXApplication, kUpdateNoPublicKey, "This application holds no key to check updates with.");
  QRX_TEXT(QRXApplication, kUpdateSignatureInvalid, "The archive's signature does not match it: ");
  QRX_TEXT(QRXApplication, kUpdateArchiveNotExtracted, "The archive could not be extracted: ");
  QRX_TEXT(QRXApplication, kUpdateBundleMissing, "The archive holds no application bundle named ");

  // Keyring keys (service: the bundle identifier) of the server password
  // and of the accounting database's fallback password.
  static QString keyringService();
  static constexpr const char* kServerPasswordKey = "remotepassword";
  static constexpr const char* kCogilogPasswordKey = "cogilogpassword";
  static constexpr const char* kCogilogLogin = "qdzxhvc";
  static constexpr int kCogilogPort = 64998;

  explicit QRXApplication(QObject* parent = nullptr);
  ~QRXApplication() override;

  // ---- fields
  std::unique_ptr<QTimer> theBackupTimer;
  std::vector<QRXImportClassPtr> mImportModules;
  std::vector<QRXExportClassPtr> mExportModules;
  std::vector<QRXSearchExtensionPtr> mSearchExtensions;
  std::vector<QRXPrintClassPtr> mPrintModules;
  std::vector<QRXImportOptionPtr> mImportOptions;
  // The registered palettes, in registration order; only ever appended to
  // (a closed palette reads as none).
  QList<QPointer<QRXWindowFilePalette>> mPaletteWindow;
  std::unique_ptr<QTimer> theMenuTimer;
  QString tovuReplacementAppFolder;
  QString tovuReplacementExecutableName;
  MenuBar::Ptr theSavedMenuBar;
  QString mPrinterSetupString;
  // The page setup of the application's Print command; none until the
  // first Page Setup.
  std::shared_ptr<QPrinter> mPrinterSetup;

  // ---- start-up and shutdown                  (QRXApplication_startup.cpp)
  virtual bool OpenDatabasesAtStartup() { return true; }
  virtual bool confirmDatabaseAtStartup() { return true; }
  MenuBar::Ptr GetSavedMenuBar() const { return theSavedMenuBar; }
  // Raises Hook_EnableMenuItems; the 100 ms menu timer calls it.
  virtual void MenuTimerAction();
  // The backup of the local database files (start, quit, timer).
  virtual void DoesBackup();
  virtual bool IsOnlineUpdateAvailable();
  virtual bool HasOnlineUpdate();
  // The Quit command: the windows close front to back; one that refuses
  // stops the quit. True when the application is quitting.
  virtual bool QuitApplication();
  // The quit has begun (windows closing now ask nothing).
  bool appQuitting() const override { return mQuitting; }

  // ---- online update: configuration            (QRXApplication_startup.cpp)
  // The base address used when the program names none: under the reserved
  // ".invalid" domain, so an unconfigured update reaches no real server.
  static constexpr char kDefaultOnlineUpdateBaseFolder[] = "https://updates.qrx.invalid/";
  // Read afresh at every call. The base address ends with "/"; the
  // program's answer, else the default above.
  QString GetOnlineUpdateBaseFolder();
  // The program's project folder; empty: the online update is not configured.
  QString GetOnlineUpdateProjectFolder();
  // Base address + project folder, or "" without a project folder.
  QString GetOnlineUpdatePath();
  // The program's answers only; no preference is read.
  QString GetQRXServerProxyIPAddress() { return Hook_QRXServerProxyIPAddress(); }
  qint64 GetQRXServerProxyIPPort() { return Hook_QRXServerProxyIPPort(); }
  struct UpdateProxy {
    QString address;  // empty: no proxy
    qint64 port = 0;
  };
  // The proxy of the update server: the program's address and port; when
  // it names no address, the preferences "ipproxy" and "ipportproxy"
  // (whole part of its number) when "ipproxy" exists, else none and port 0.
  UpdateProxy GetOnlineUpdateProxy();
  // The Ed25519 public key (32 bytes) update archives are signed for; none
  // unless the program builds one in, and then nothing ever installs.
  QByteArray GetOnlineUpdatePublicKey() { return Hook_GetOnlineUpdatePublicKey(); }

  // ---- online update: downloading a version (src/update/QRXApplication_update.cpp)
  // Fetches every file listed in the version's folder on the update server
  // into folder (created; empty: "project(version)" on the Desktop) under
  // a progress window. Nothing without a project folder; no message.
  virtual void DownloadUpdate(const QString& version, const QString& folder);
  // The HTTP status each file of the last DownloadUpdate came with, by its
  // local name (0: no answer); an install trusts only a 2xx file.
  QHash<QString, int> mDownloadStatuses;

  // ---- online update: installing a version (src/update/QRXApplication_updater.cpp)
  QRX_TEXT(QRXApplication, tovuUpdateProcessReturnedAnError, "The update process returned an error :");
  // Installs the bundle named by tovuReplacementAppFolder: writes the
  // updater script and starts it (elevated only when the user cannot
  // replace the bundle); the caller quits right after. Nothing when the
  // replacement is missing.
  void tovuRunScript();
  void tovuRunScriptLinux(const QString& temporaryFolder, const QString& pidFile);
  // Writes "tovu_updater.sh" into folder, replacing it; its path, or empty
  // after a write error (shown).
  QString tovuSaveScript(const QString& script, const QString& folder);
  // The path less its trailing "/", shell-quoted (a root folder gives '').
  QString tovuShellPathQuote(const QString& path);
  // A new folder of mode 0700 in the system's temporary folder.
  QString tovuGetTemporaryFolder();
  // The folder's item names less ".DS_Store" and leaveOut (any case).
  QStringList tovuGetManifest(const QString& folder, const QString& leaveOut);
  // name[i]='item' lines, one per item.
  QString tovuArrayToShellScript(const QStringList& items, const QString& name);

  // ---- user sessions                           (QRXApplication_session.cpp)
  // The login on the users-and-groups database: true when a user is logged
  // in or none is needed; false when refused, cancelled or impossible.
  virtual bool AskForUserLogin();
  // Closes the ending user's windows, logs him out and asks for a login
  // until one succeeds; stops (nothing logged, user kept) when a window
  // refused to close.
  virtual void EndUserSession();
  virtual void ChangeUserPassword();
  virtual bool DoesHaveQRXAdminRights() override { return Hook_HasQRXAdminRights(); }

  // ---- application menu commands              (QRXApplication_commands.cpp)
  // Binds the framework's application-level menu handlers by item name.
  // The process entry calls it once, before the event loop (the program
  // binds its own items beside them).
  void BindApplicationMenuHandlers();
  // The handlers, by item name; each answers "handled".
  virtual bool _FichierOpen_Action();
  virtual bool _FichierImporter_Action();
  virtual bool _FichierExporter_Action();
  virtual bool _ApplePreferences_Action();
  // "AdminPreferences": the preferences with the administrator panels, for
  // a program without users and groups, where everyone administers. The
  // start-up puts the item after Preferences; it shows only while nobody
  // logs in.
  virtual bool _AdminPreferences_Action();
  virtual bool _endusersession_Action();
  virtual bool _changeuserpassword_Action();
  virtual bool _showuserslogs_Action();
  virtual bool _showrecordlocks_Action();
  virtual bool _FichierShowWindowVersions_Action();
  virtual bool _FichierImprimer_Action();
  virtual bool _FichierMiseEnPage_Action();

  // ---- Window menu and panels                   (QRXApplication_menus.cpp)
  void AddWindowToWindowMenu(QWidget* window) override;
  void RemoveWindowFromWindowMenu(QWidget* window) override;
  void AddPreferencePanel(QWidget* panel) override;
  // Registers the framework's panel of that name, made when first shown.
  void addFrameworkPanel(const QString& name);
  // The About item's text while Option and Command are held.
  static QString BuildIdentification();

  // ---- palettes                                (QRXApplication_palettes.cpp)
  // Appends the palette to mPaletteWindow and shows it; none raises
  // NilObjectException.
  virtual void DefineNewWindowFilePalette(QRXWindowFilePalette* palette);
  // Every registered palette: its buttons for the current user, shown, and
  // its end-session button after the user's flag.
  void RefreshPalettes();

  // ---- databases and the server address     (QRXApplication_databases.cpp)
  virtual void DefineDatabases();
  virtual QString ChooseBestIPforQRXServer();
  virtual QString GetQRXServerSchema() { return Hook_QRXServerSchema(); }
  virtual QString GetQRXServerUserName() { return Hook_QRXServerUserName(); }
  virtual QString GetQRXServerPassword() { return Hook_QRXServerPassword(); }
  virtual qint64 GetQRXServerIPPort() { return Hook_QRXServerIPPort(); }
  virtual bool HasCogilogDB() { return Hook_QRXServerHasCogilogDB(); }
  virtual bool ForceReadCogilogTableDefinition() { return Hook_QRXServerCogilogForceReadTableDefinition(); }
  // The SSL mode (0–5, as PostgreSQLDatabase maps them) of a server
  // database on that host: the preference "ipsslmode" when it holds one,
  // else verify-full (5) for a remote host and prefer (2) on loopback.
  static int ServerSSLMode(const QString& host);

  // ---- window factory                          (QRXApplication_factory.cpp)
  // The list window of the table (a new, visible window), or none when the
  // table is unknown or the user may not open it.
  virtual QWidget* GetWindowListForTableName(qint64 databaseIndex, const QString& table, bool forceDefault);
  // A new page window (hidden) of the table's record, or none.
  virtual QRXPageWindowInterface* GetWindowPageForTableName(const QRXDatabasePtr& database, const QString& table,
                                                            qint64 rowID, bool forceDefault,
                                                            const QString& alternateTableName);
  virtual QRXPageWindowInterface* GetWindowPageForTableName(qint64 databaseIndex, const QString& table, qint64 rowID,
                                                            bool forceDefault, const QString& alternateTableName);
  virtual void OpenListWindowAtStartup(const QString& table);
  virtual QString GetAlternatePrimaryKeyForTable(const QString& table, const QString& defaultKey);
  virtual qint64 GetFindWindowMaxLinkLevel() { return Hook_QRXFindMaxLinkLevel(); }

  // ---- links                                     (QRXApplication_links.cpp)
  virtual void DefineLinks(QRXDatabase& database);
  virtual void DefineQRXLink(QRXDatabase* database, const QString& source, const QString& destination,
                             QRXLinkTypes linkType, QRXLinkActions onUpdate, QRXLinkActions onDelete,
                             const QString& linkName);
  virtual void DefineQRXLink(QRXDatabase* database, const QString& source, const QString& destination,
                             QRXLinkTypes linkType, const QString& linkName);
  virtual void DefineLinksFromForeignKeys(QRXDatabase& database);
  virtual bool ReallyLinkedField(qint64 /*databaseIndex*/, const QString& /*table*/, const QString& /*field*/) {
    return true;
  }

  // ---- module registries                    (QRXApplication_registries.cpp)
  virtual void DefineImportModules();
  virtual void DefineExportModules();
  virtual void DefinePrintModules();
  virtual void DefineSearchExtensionModules();
  virtual void DefineImportOptions();
  virtual void AddImportModule(const QRXImportClassPtr& module);
  virtual void AddExportModule(const QRXExportClassPtr& module);
  virtual void AddPrintModule(const QRXPrintClassPtr& module);
  virtual void AddSearchExtension(const QRXSearchExtensionPtr& extension);
  virtual void AddImportOption(const QRXImportOptionPtr& option);
  virtual void RemoveImportModule(const QString& className);
  virtual void RemoveExportModule(const QString& className);
  virtual void RemovePrintModule(const QString& className);
  virtual bool CanImportToApplication();
  virtual bool CanExportFromApplication();
  virtual bool CanPrintFromApplication();
  virtual bool CanImportToTable(const QString& table);
  virtual bool CanExportFromTable(const QString& table);
  virtual bool CanPrintFromTable(const QString& table);
  virtual std::vector<QRXSearchExtensionPtr> GetSearchExtensionsForTable(const QString& table);
  virtual QRXImportOptionPtr GetImportOptionByTag(const QString& tag);
  virtual QVariant ExecuteOptionImport(const QString& tag, const QString& value);

protected:
  // ---- the base's events, handled here
  void Open() final;
  void Close() final;
  void EnableMenuItems() final;
  void DefineApplicationPreferencesModules() final;

  // ---- hooks: the program's answers (defaults: unanswered)
  virtual void Hook_Open() {}
  virtual void Hook_Close() {}
  virtual void Hook_EnableMenuItems() {}
  virtual void Hook_DefineApplicationImportModules() {}
  virtual void Hook_DefineApplicationExportModules() {}
  virtual void Hook_DefineApplicationLinks(QRXDatabase& /*database*/) {}
  virtual void Hook_DefineApplicationPreferencesModules() {}
  virtual void Hook_DefineApplicationSearchExtensions() {}
  virtual bool Hook_ShowCreateFieldsFromHeadersTextImport() { return false; }
  virtual void Hook_DefineApplicationPrintModules() {}
  // database may be none; table is lower-cased.
  virtual QWidget* Hook_DefineWindowListForTableName(const QRXDatabasePtr& /*database*/, const QString& /*table*/,
                                                     qint64 /*databaseIndex*/) {
    return nullptr;
  }
  virtual QRXPageWindowInterface* Hook_DefineWindowPageForTableName(const QRXDatabasePtr& /*database*/,
                                                                    const QString& /*table*/, qint64 /*rowID*/,
                                                                    const QString& /*alternateTableName*/) {
    return nullptr;
  }
  virtual void Hook_DefineApplicationImportOptions() {}
  virtual QString Hook_AlternatePrimaryKeyForTable(const QString& /*table*/) { return QString(); }
  virtual QString Hook_GetOnlineUpdateBaseFolder() { return QString(); }
  virtual QString Hook_GetOnlineUpdateProjectFolder() { return QString(); }
  virtual QByteArray Hook_GetOnlineUpdatePublicKey() { return QByteArray(); }
  virtual bool Hook_HasQRXAdminRights() { return false; }
  virtual bool Hook_QRXServerHasCogilogDB() { return false; }
  virtual bool Hook_QRXServerIsLocal() { return false; }
  virtual QString Hook_QRXServerLocalDatabaseName() { return QString(); }
  virtual QString Hook_QRXServerPublicIPAddress() { return QString(); }
  virtual QString Hook_QRXServerPrivateIPAddress() { return QString(); }
  virtual QString Hook_QRXServerUserName() { return QString(); }
  virtual QString Hook_QRXServerPassword() { return QString(); }
  virtual QString Hook_QRXServerSchema() { return QString(); }
  virtual QString Hook_QRXServerProxyIPAddress() { return QString(); }
  virtual qint64 Hook_QRXServerProxyIPPort() { return 0; }
  virtual QString Hook_QRXServerCogilogDBPassword() { return QString(); }
  virtual qint64 Hook_QRXServerIPPort() { return 0; }
  virtual bool Hook_HandleOpenDefineDatabases() { return false; }
  // The tables a database of the program holds: a database file without
  // them is not opened ("not this application's database"). None: any
  // database will do.
  virtual QStringList Hook_ApplicationTables() { return {}; }
  // When a database file cannot be used, the program may offer to make a
  // new one: the caption of that choice (none: no such offer), and the
  // making, which points the location preferences at the new file; false
  // when it could not be made (the program said why).
  virtual QString Hook_NewDatabaseOffer() { return QString(); }
  virtual bool Hook_MakeNewDatabase() { return false; }
  virtual bool Hook_QRXServerCogilogForceReadTableDefinition() { return false; }
  virtual qint64 Hook_QRXFindMaxLinkLevel() { return 0; }

  // ---- probes of the server address choice (tests replace them)
  virtual QString ownPrivateIPAddress();
  virtual qint64 pingTime(const QString& host);
  virtual bool portOpen(const QString& host, qint64 port);

private:
  void installInLowerLayers();
  bool showDatabaseLocationWindow();
  bool usableDatabaseFiles();
  bool serverHooksEmpty();
  void runLocationChecks();
  void openDatabasesAndSession();
  void appendSessionMenuItems();
  void insertAdministratorPreferencesItem();
  void hideVersionsWithoutUpdate();
  void showPreferences(bool administrator);
  void startBackups();
  void defineServerDatabases();
  void definePreferenceDatabases();
  QWidget* finishListWindow(QWidget* window, const QString& table);
  bool backUpFile(const QFileInfo& file, const QDir& folder);
  void pruneBackups(const QDir& folder, qint64 keep);
  bool closeWindowsOfEndingUser();
  bool storeUserPassword(qint64 userID, const QString& password, QString* error);
  void removeSessionMenuItems();
  void runImportModule(QRXImportClass& module);
  static QStringList tableChoices(bool administrationView, bool withCounts);

  QPointer<QWidget> mPreferencesWindow;

  bool mQuitting = false;
};

// The running application object as a QRXApplication; IllegalCastException
// when there is none or it is of another class.
QRXApplication* QRXApp();

// The running application object as the program's class T (the program's
// own accessor, App(), is written with it); IllegalCastException likewise.
template <typename T>
T* QRXAppAs() {
  auto* application = dynamic_cast<T*>(SimpleApplication::instance());
  if (!application)
    throw IllegalCastException(QStringLiteral("IllegalCastException"),
                               QStringLiteral("the running application object is not of the expected class"));
  return application;
}
