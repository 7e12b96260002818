// WindowPageUser: the record page of one row of __users, where an
// administrator edits a user account: the name, the password, the three
// flags the login copies into the session (administrator, traced, the
// palette's Disconnect User button), the signature picture, and the groups
// the user belongs to (the user's rows of __users_of_groups).
//
// Its controls are a layout table (userPageDesign) built by the designed
// windows' builder; loading, locking, saving, rights, navigation, printing
// and the close policy are the page window base's, carried out through the
// bound controls. The window adds the groups list's database (the
// users-and-groups database), the title's suffix and its texts. The four
// menu items it answers (FichierClose, FichierImprimer, FichierMiseEnPage,
// EditArrayPaste) are bound by its bases.
//
// The password field never shows the stored password: it stays empty and
// writes the typed password's argon2id hash only when the user typed one
// (QRXTextField::SetPasswordColumn). A new user saved without one cannot log
// in until one is set. The session of a user already logged in keeps what it
// read at the login.
//
// A user in no group cannot log in: each save of such a user ends with an
// alert that says so (kSavedWithoutGroup), except the save that stores a
// new user before the groups are offered to it.
//
// Made by the window factory through QRXPageWindow::make<WindowPageUser>,
// hidden.
#pragma once

#include "list/CCQRXListOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"
#include "windows/QRXPageWindow.h"

#include <vector>

class QLabel;
class QRXCheckBox;
class QRXPicture;
class QRXTabPanel;
class QRXTextField;
class QRXToolbarNavigation;

class WindowPageUser : public QRXPageWindow, public CCQRXListOwner {
  Q_OBJECT

public:
  QRX_TEXT(WindowPageUser, kWindowEditUser, "Edit User");
  QRX_TEXT(WindowPageUser, kLabelIDUserID, "User ID");
  QRX_TEXT(WindowPageUser, kLabelNameUserName, "User Name");
  QRX_TEXT(WindowPageUser, kLabelOIDOID, "OID");
  QRX_TEXT(WindowPageUser, kLabelPasswordPassword, "Password");
  QRX_TEXT(WindowPageUser, kQRXCBAdminRightsAdminRights, "Admin Rights");
  QRX_TEXT(WindowPageUser, kQRXCBTraceUserTraceUser, "Trace User");
  QRX_TEXT(WindowPageUser, kQRXCBShowDisconnectInPalette, "Show \"Disconnect User\" on Palette");
  QRX_TEXT(WindowPageUser, kQRXTabPanel1Groups, "Groups");
  QRX_TEXT(WindowPageUser, kQRXTabPanel1Signature, "Signature");
  QRX_TEXT(WindowPageUser, kCCQRXListGroupsGroups, "Groups");
  QRX_TEXT(WindowPageUser, kCCQRXListGroups, "\U0001F50F");
  QRX_TEXT(WindowPageUser, kSavedWithoutGroup, "The user is saved, but belongs to no group and cannot log in.");
  QRX_TEXT(WindowPageUser, kSavedWithoutGroupExplanation,
           "Add a group to the user with the + button under the Groups list.");

  static constexpr int kWidth = 555;
  static constexpr int kHeight = 422;

  // The factory's form: the database, "__users", the row id (0: a new user).
  WindowPageUser(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  ~WindowPageUser() override;

  // The window's layout table, in creation and tab order.
  static std::vector<qrxwindows::ControlRecord> userPageDesign();

  // ---- the controls
  QLabel* LabelID() const;
  QLabel* LabelName() const;
  QLabel* LabelOID() const;
  QLabel* LabelPassword() const;
  QRXCheckBox* QRXCBAdminRights() const;
  QRXCheckBox* QRXCBTraceUser() const;
  QRXTabPanel* QRXTabPanel1() const;
  QRXPicture* QRXPictureSignature() const;
  CCQRXList* CCQRXListGroups() const;
  QRXTextField* QRXTFUserID() const;
  QRXTextField* QRXTFUserName() const;
  QRXTextField* QRXTFUserOID() const;
  QRXTextField* QRXTFUserPassword() const;
  QRXToolbarNavigation* QRXToolbarNavigation1() const;
  QRXCheckBox* QRXCBAdminRights1() const;

  // ---- the answers
  // The users-and-groups database; none when no database is registered
  // under its index (the list then stays on database 1).
  virtual QRXDatabasePtr CCQRXListGroups_HandleSpecificQRXDatabase(CCQRXList& list);
  // " (" + the user name as the field shows it + ")".
  virtual QString Event_AppendToWindowTitle();

protected:
  QString Hook_AppendToWindowTitle() override { return Event_AppendToWindowTitle(); }
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList& list) override;
  // The memberships list offers the groups by name (MembershipChoice).
  bool ClicPlusButton(CCQRXList& list) override;
  void Hook_WindowAfterSaveChanges(qint64 rowID) override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  template <class T>
  T* controlNamed(const char* name) const;

  // A save made to offer the groups to a new user: no alert yet.
  bool mAddingGroups = false;
};
