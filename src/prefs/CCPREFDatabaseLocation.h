// CCPREFDatabaseLocation: the "Database Location" preference panel. It
// edits the local preferences from which the next start-up defines the main
// database (a local SQLite file, or a PostgreSQL server by address, port,
// database name, user and password), and three start-up options: show the
// location window at every start, search for an update, and the proxy of
// the update server. The values take effect at the next launch, except the
// proxy, which the update functions read each time they run.
//
// Two holders use it: the preferences window (one panel registered by the
// application) and the start-up's QRXPrefsDatabaseLocationWindow (a panel of
// its own). Both read it when they show it and save it at their OK; the
// preferences window saves it only when the user changed one of its
// controls since the last read (HasChangesToSave), so confirming that window
// for another panel never writes the start-up's marker.
//
// First opening (no "qrx-connect-databases"): Local is chosen, the port
// shows "5432", and nothing stored nor the application's server hooks are
// consulted. Later reads show the stored values, or, for a program that
// names its own server, that server's values as placeholder texts only
// (its password as sixteen bullets, never the password).
//
// The server password lives in the desktop keyring (platform::secrets(),
// service QRXApplication::keyringService(), key "remotepassword"). Only when
// no keyring answers is it written to the preference file (a 0600 file),
// and a value left there moves to the keyring at the next save that can
// reach one. An empty field never erases a stored value.
#pragma once

#include "appbase/FileChooserButton.h"
#include "prefs/CCPREFControl.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CCPREFDatabaseLocation : public CCPREFControl, public ChooseFileButtonOwner {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFDatabaseLocation, kDatabaseLocationPrefName, "Database Location");
  QRX_TEXT(CCPREFDatabaseLocation, kLocalDatabase, "Local");
  QRX_TEXT(CCPREFDatabaseLocation, kRemoteDatabase, "Remote");
  QRX_TEXT(CCPREFDatabaseLocation, kRemoteIP, "Remote Server IP:");
  QRX_TEXT(CCPREFDatabaseLocation, kRemoteDatabaseName, "Remote Name:");
  QRX_TEXT(CCPREFDatabaseLocation, kRemoteUser, "User Login:");
  QRX_TEXT(CCPREFDatabaseLocation, kRemotePassword, "Password");
  QRX_TEXT(CCPREFDatabaseLocation, kDatabaseLocationUserWarning,
           "* You must quit and relaunch this application to save any changes.");
  QRX_TEXT(CCPREFDatabaseLocation, kShowOnStartup, "Always show this panel on startup");
  QRX_TEXT(CCPREFDatabaseLocation, kUpdateOnStartup, "Search for Updates on startup");
  QRX_TEXT(CCPREFDatabaseLocation, kProxyIP, "Proxy IP:");

  static constexpr int kWidth = 467;
  static constexpr int kHeight = 355;
  // The port a first opening proposes (PostgreSQL's).
  static constexpr const char* kDefaultPort = "5432";

  explicit CCPREFDatabaseLocation(QWidget* parent = nullptr);

  QString mPreferenceNameDisplay() override { return kDatabaseLocationPrefName(); }
  // Whether a control was changed by the user since the last read.
  bool HasChangesToSave() override { return mChanged; }

  // ---- controls
  QGroupBox* GroupBox1() const;
  QGroupBox* GroupBox2() const;
  // Member 0 is Local, 1 is Remote; none for another index.
  QRadioButton* RBBaseLocale(qint64 index) const;
  QButtonGroup* RBBaseLocaleGroup() const { return mRadioSet; }
  ChooseFileButton* ChooseFileButtonLocale() const;
  QLabel* StaticText31() const;
  QLineEdit* EditIPServeur() const;
  QLineEdit* EditIPPort() const;
  QLabel* StaticText3112() const;
  QLineEdit* EditDatabaseName() const;
  QLabel* StaticText311() const;
  QLineEdit* EditUserName() const;
  QLabel* StaticText3111() const;
  QLineEdit* EditPassword() const;
  QLabel* StaticText31121() const;
  QCheckBox* CheckBoxShowOnStartup() const;
  QCheckBox* CheckBoxUpdateOnStartup() const;
  QLabel* Label01() const;
  QLineEdit* EditIPProxy() const;
  QLineEdit* EditPortProxy() const;

  static std::vector<qrxwindows::ControlRecord> locationDesign();

protected:
  void Hook_ReadThePreferences() override;
  void Hook_SaveThePreferences() override;
  void JustAfterSetValue(ChooseFileButton*) override { mChanged = true; }

private:
  QList<QPair<QLineEdit*, QString>> serverFields() const;
  void readServerFields();
  void savePassword(const QString& typed);

  QButtonGroup* mRadioSet = nullptr;
  bool mChanged = false;
};
