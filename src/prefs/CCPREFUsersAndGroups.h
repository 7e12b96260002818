// CCPREFUsersAndGroups: the administrator-only "Users & Groups" preference
// panel. Above the record lists of the groups and of the users of the
// users-and-groups database (side by side under a splitter, each opening
// the designed group or user page on a double click, each with a "+" and a
// "−" button below it) it shows eight login settings:
// - three in the one row of __usersandgroups_preferences of that database
//   (show the users list at login, allow guests, the guest user id);
// - five local preference keys ("UserHasAutoLogin"/"UserAutoLogin",
//   "UserSavePassword", "UserHasAutoDisconnect"/"UserAutoDisable").
// The panel only stores and shows them: nothing else reads them yet, and
// the program performs no automatic login, guest login, saving of
// passwords or automatic disconnection because of them.
//
// The application registers it after the databases are connected. On a
// database without the users-and-groups tables it shows only an offer to
// install them (QRXDatabase::StructureInstallUsersAndGroups); once they are
// there, whoever runs the program administers until a first user exists
// and logs in at the next start. Reading redraws both lists (opened,
// on the users-and-groups database, at the first read) and fills the
// controls from what is stored: the row only when the table holds exactly
// one, each local pair only when its gate key ("UserAutoLogin",
// "UserAutoDisable", "UserSavePassword") exists. Saving writes the five keys,
// then inserts the row (no row) or updates it by its key (one row), with
// bound values; with more rows the table is left alone. The statement runs
// on its own (no transaction is open on that database), so it is durable
// when it returns. A failure shows the "Database Error:" alert; the keys
// written before stay written.
//
// A list as narrow as these has no room for its own "+" and "−" beside its
// information line: the panel's buttons below each list stand for them.
// They act through the list's own (so "+" opens a new group or user page,
// and "−" deletes the selected rows after the list's confirmation, with the
// list's rights) and are enabled whenever the list's own would be.
#pragma once

#include "list/CCQRXListOwner.h"
#include "prefs/CCPREFControl.h"

class CCQRXList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QRXWindowSplitter;

class CCPREFUsersAndGroups : public CCPREFControl, public CCQRXListOwner {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFUsersAndGroups, kUsersAndGroupsPrefTitle, "Users & Groups");
  QRX_TEXT(CCPREFUsersAndGroups, kGroups, "Groups");
  QRX_TEXT(CCPREFUsersAndGroups, kUsers, "Users");
  QRX_TEXT(CCPREFUsersAndGroups, kShowUserAtLogin, "Show Users List at Login");
  QRX_TEXT(CCPREFUsersAndGroups, kAutoLogin, "Login automatically as User");
  QRX_TEXT(CCPREFUsersAndGroups, kAutoUserName, "autoUserName");
  QRX_TEXT(CCPREFUsersAndGroups, kSavePassword, "Save Password");
  QRX_TEXT(CCPREFUsersAndGroups, kAutoDisconnect, "Auto disconnect after");
  QRX_TEXT(CCPREFUsersAndGroups, kAllowGuests, "Allow Guests");
  QRX_TEXT(CCPREFUsersAndGroups, kGuestUserID, "Guest User ID");
  QRX_TEXT(CCPREFUsersAndGroups, kNoUsersAndGroups,
           "This database has no users and groups: whoever opens it may do anything. Install them to give each "
           "user a login and rights.");
  QRX_TEXT(CCPREFUsersAndGroups, kInstallUsersAndGroups, "Install Users and Groups…");
  QRX_TEXT(CCPREFUsersAndGroups, kInstallConfirmation,
           "Install the users and groups tables in this database? Once it holds a user, everyone logs in at "
           "start-up.");

  static constexpr int kWidth = 460;
  static constexpr int kHeight = 381;

  explicit CCPREFUsersAndGroups(QWidget* parent = nullptr);
  ~CCPREFUsersAndGroups() override;

  QString mPreferenceNameDisplay() override { return kUsersAndGroupsPrefTitle(); }
  bool mIsAdminPreference() override { return true; }

  // The guest id a text stands for: its leading decimal number truncated
  // toward zero ("12abc" 12, "3.9" 3), 0 when it has none.
  static qint64 guestUserID(const QString& text);

  // ---- list events: both lists work on the users-and-groups database.
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList& list) override;
  QRXDatabasePtr CCQRXListGroups_HandleSpecificQRXDatabase(CCQRXList& list);
  QRXDatabasePtr CCQRXListUsers_HandleSpecificQRXDatabase(CCQRXList& list);

  // ---- controls
  QCheckBox* CheckBoxShowUsersList() const;
  QCheckBox* CheckBoxAllowGuests() const;
  QLineEdit* TextFieldGuestUserName() const;
  QCheckBox* CheckBoxAutoLogin() const;
  QLineEdit* TextFieldAutoUserName() const;
  QCheckBox* CheckBoxSavePassword() const;
  QCheckBox* CheckBoxAutoDisconnect() const;
  QLineEdit* TextFieldAutoDisconnectTime() const;
  QLabel* Label1() const;
  CCQRXList* CCQRXListGroups() const;
  QRXWindowSplitter* QRXWindowSplitter1() const;
  CCQRXList* CCQRXListUsers() const;
  QLabel* LabelNoUsersAndGroups() const;
  QPushButton* PushButtonInstall() const;
  QToolButton* PushButtonAddGroup() const;
  QToolButton* PushButtonRemoveGroup() const;
  QToolButton* PushButtonAddUser() const;
  QToolButton* PushButtonRemoveUser() const;

  // Whether the users-and-groups database holds the six tables.
  static bool usersAndGroupsInstalled();
  // The install button: asks, installs the tables in the users-and-groups
  // database (database 1 while no other holds users) and shows the lists.
  // Administrators only, as the panel is.
  void PushButtonInstall_Action();

  static std::vector<qrxwindows::ControlRecord> usersAndGroupsDesign();

protected:
  void Hook_ReadThePreferences() override;
  // Follows the enabling of the lists' own buttons.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Hook_SaveThePreferences() override;

private:
  void openLists();
  // The offer to install (no tables), or the settings and lists.
  void showInstallOffer(bool offer);
  void writeSettingsRow();
  // The panel's button that stands for the list's own one, or none.
  QToolButton* standIn(QObject* listButton) const;
  void connectListButtons(CCQRXList* list, QToolButton* add, QToolButton* remove);
  bool mListsOpened = false;
};
