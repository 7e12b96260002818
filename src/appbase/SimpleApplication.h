// The application base: the one application object of the process. It
// opens and closes the preference store around the subclass's start-up and
// quit, keeps the preference panels, owns the application menu bar with its
// Window menu and the placing of menus before the Help menu, composes the
// version and About texts, runs the menu-enabling pass every 100 ms, and
// turns any exception that reaches the event loop into a Quit/Continue
// dialog.
//
// The application object is a QObject, not the QApplication itself, so that
// it can be created, opened and closed inside a test process that already
// runs a QApplication. GuardedApplication is the QApplication a program
// runs on: its notify() catches every exception escaping an event handler
// and hands it to the application object.
//
// A program's entry therefore reads:
//   GuardedApplication qt(argc, argv);
//   App app;                  // a SimpleApplication subclass
//   app.setVersion(…); app.setMenuBar(…); bind the application's handlers
//   return app.run();         // Event_Open, the event loop, Event_Close
//
// Open order: locale, preference store, DefineApplicationPreferencesModules,
// Window menu, then the subclass's Open. Close order: the preference file
// is written, then the subclass's Close runs.
#pragma once

#include "appbase/MenuModel.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Preference;

class SimpleApplication : public QObject {
  Q_OBJECT
public:
  QRX_TEXT(SimpleApplication, kEditClear, "Clear");
  QRX_TEXT(SimpleApplication, kFileQuit, "Quit");
  QRX_TEXT(SimpleApplication, kFileQuitShortcut, "Cmd+Q");
  QRX_TEXT(SimpleApplication, kFileMenu, "File");
  QRX_TEXT(SimpleApplication, kEditMenu, "Edit");
  QRX_TEXT(SimpleApplication, kEditPreferences, "Preferences");
  QRX_TEXT(SimpleApplication, kFileOpen, "Open…");
  QRX_TEXT(SimpleApplication, kEditCopy, "Copy");
  QRX_TEXT(SimpleApplication, kEditPaste, "Paste");
  QRX_TEXT(SimpleApplication, kEditCut, "Cut");
  QRX_TEXT(SimpleApplication, kEditSelectAll, "Select All");
  QRX_TEXT(SimpleApplication, kFilePrint, "Print…");
  QRX_TEXT(SimpleApplication, kFilePageSetUp, "Page Setup…");
  QRX_TEXT(SimpleApplication, kFileImport, "Import…");
  QRX_TEXT(SimpleApplication, kWindowClose, "Close");
  QRX_TEXT(SimpleApplication, kWindowMenu, "Window");
  QRX_TEXT(SimpleApplication, kWindowZoom, "Zoom");
  QRX_TEXT(SimpleApplication, kWindowMinimize, "Minimize");
  QRX_TEXT(SimpleApplication, kFichierMiseEnPage, "Page Setup…");
  QRX_TEXT(SimpleApplication, kFichierImprimer, "Print…");
  QRX_TEXT(SimpleApplication, kPreferencesMenuTitle, "Preferences…");
  QRX_TEXT(SimpleApplication, kCommandKeyMenu, "Cmd");
  QRX_TEXT(SimpleApplication, kFileNew, "New");
  QRX_TEXT(SimpleApplication, kVersionDu, " from ");
  QRX_TEXT(SimpleApplication, kHelpMenu, "Help");
  QRX_TEXT(SimpleApplication, kWindowShoHideToolbar, "Show/Hide Toolbar");
  QRX_TEXT(SimpleApplication, kEditUndo, "Undo");
  QRX_TEXT(SimpleApplication, kQuit, "Quit");
  QRX_TEXT(SimpleApplication, kContinue, "Continue");
  QRX_TEXT(SimpleApplication, kAnErrorOfType, "An error of type '");
  QRX_TEXT(SimpleApplication, kOccured, "' occured. You can go on with some risks, or quit now.");

  // Stage codes of the version data.
  enum Stage { Development = 0, Alpha = 1, Beta = 2, Final = 3 };
  // The exit code of a process the user ends after an unhandled error.
  static constexpr int kUnhandledErrorExitCode = 1;

  // The new object becomes the application object (instance()).
  explicit SimpleApplication(QObject* parent = nullptr);
  ~SimpleApplication() override;

  // The application object; none before one is made or after it is gone.
  static SimpleApplication* instance();

  // ----- life cycle (raised by run(), or by a test)
  // Start-up: locale, preferences, panels, Window menu, Open; then the
  // menu timer starts. An exception stops it at that step and propagates.
  virtual void Event_Open();
  // Quit: the preference file is written, then Close runs.
  virtual void Event_Close();
  // The Quit/Continue dialog for an exception nothing caught; true when it
  // was shown (the exception counts as handled), false for no exception.
  virtual bool Event_UnhandledException(std::exception_ptr error);

  // Opens, runs the event loop of the running GuardedApplication (any
  // QApplication), closes, and answers the exit code. When the start-up
  // already asked to quit, the loop is not entered: Close still runs.
  int run();

  // Asks the application to quit with that code. Inside the event loop the
  // loop is left; before it runs (QCoreApplication::exit does nothing then)
  // the request is recorded and run() does not enter the loop.
  void requestQuit(int code);
  // True while the application is quitting (its windows close then); the
  // record-management application sets its own flag.
  virtual bool appQuitting() const { return false; }
  // The quit request recorded before the event loop ran, if any.
  std::optional<int> pendingQuit() const { return mPendingQuit; }

  // Runs fn; an exception escaping it goes to the Quit/Continue dialog of
  // the application object. True when fn returned normally. Every event
  // seam that calls out of Qt's hands uses it (GuardedApplication does).
  static bool guard(const std::function<void()>& fn);
  // The exception handling behind guard() and GuardedApplication.
  static void handleUnhandledException(std::exception_ptr error);

  // How the process ends after Quit in the unhandled-error dialog. By
  // default the event loop is left with that code (the quit steps still
  // run), or the process exits when no loop runs. Tests replace it.
  using ExitFunction = std::function<void(int code)>;
  static void setExitFunction(ExitFunction exit);
  static void exitProcess(int code);

  // ----- preference file and panels
  virtual QString CreatorOfLocalPreferenceFile() { return QStringLiteral("spap"); }
  virtual QString NameOfLocalPreferenceFile() { return QStringLiteral("SimpleApplication Pref"); }
  virtual QString TypeOfLocalPreferenceFile() { return QStringLiteral("pref"); }
  // Appends a panel unless it is none or already listed.
  virtual void AddPreferencePanel(QWidget* panel);
  // Takes a panel's place in the list now and makes it only when the
  // panels are first asked for (preferencePanels): start-up builds no
  // window the user may never open.
  void AddPreferencePanelMaker(std::function<QWidget*()> make);
  // Every registered panel in the order registered, the ones still to make
  // made now (a maker answering none leaves no place).
  const QList<QPointer<QWidget>>& preferencePanels();
  // Whether there is a panel, made or still to make, without making one.
  bool hasPreferencePanels() const;
  // Raises DefineApplicationPreferencesModules.
  virtual void DefinePreferencesModules();

  std::shared_ptr<Preference> Prefs;
  // The panels made so far; a place still to make is an empty pointer until
  // preferencePanels() is called.
  QList<QPointer<QWidget>> mPreferences;
  QLocale mCurrentLocale;

  // ----- version
  int MajorVersion = 0;
  int MinorVersion = 0;
  int BugVersion = 0;
  int StageCode = Development;
  int NonReleaseVersion = 0;
  void setVersion(int major, int minor, int bug, int stage, int nonRelease);
  // "Version 0.5∂  (1)" and the like.
  virtual QString CompleteApplicationVersionNumber();
  // The About item's text: the version and the executable's creation date
  // and time ("… from 12/14/2026 @ 2:07 PM": the locale's short date in
  // digits with the whole year, whatever names its short form uses), or
  // with Option held the front window's size ("dimensions 800X600").
  virtual QString GetAboutMenuVersionInfos();
  // The creation date of the executable (tests may pin it).
  virtual QDateTime executableCreationDate() const;
  virtual QPixmap GetApplicationIcon();

  // ----- menus
  // The application menu bar (MenuBar::application()).
  MenuBar::Ptr menuBar() const;
  void setMenuBar(const MenuBar::Ptr& bar);
  // Builds the Window menu before Help: Minimize, Zoom, Show/Hide Toolbar,
  // a separator, then InstallComplementInWindowMenu.
  virtual void InstallWindowMenu();
  // The last top-level QRXWindowMenu of the bar, or none.
  MenuItem::Ptr windowMenu() const;
  virtual void AddWindowToWindowMenu(QWidget* window);
  virtual void RemoveWindowFromWindowMenu(QWidget* window);
  // Position of the first visible top-level menu named "HelpMenu" (any
  // case), -1 when none.
  virtual qint64 HelpMenuPosition();
  virtual bool HasHelpMenu();
  virtual void AppendMenuItemBeforeHelpMenu(const MenuItem::Ptr& menu);
  virtual void RemoveLastMenuItems(qint64 count);

  // One enabling pass now (the menu timer calls it every 100 ms).
  void UpdateMenus();
  QTimer& menuTimer() { return mMenuTimer; }

protected:
  // ----- events raised to the subclass (defaults do nothing)
  virtual void Open() {}
  virtual void Close() {}
  virtual void DefineApplicationPreferencesModules() {}
  virtual void InstallComplementInWindowMenu(MenuItem& /*windowMenu*/) {}
  virtual QPixmap DefineApplicationIcon() { return QPixmap(); }
  // The application-level enabling rules, run in every enabling pass.
  virtual void EnableMenuItems() {}

private:
  // The menu bar, or NilObjectException.
  MenuBar& requireMenuBar(const char* operation) const;

  QTimer mMenuTimer;
  std::optional<int> mPendingQuit;
  // Places (indexes of mPreferences) whose panel is still to make, with
  // their makers; the list only grows, so a place keeps its index.
  std::vector<std::pair<qsizetype, std::function<QWidget*()>>> mPanelMakers;
};

// The QApplication of a program built on the framework: every exception
// escaping an event handler ends in the application object's Quit/Continue
// dialog instead of crossing the event loop.
class GuardedApplication : public QApplication {
  Q_OBJECT
public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
