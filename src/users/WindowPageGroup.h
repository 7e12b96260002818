// WindowPageGroup: the record page of one row of __groups, where an
// administrator edits a group (its name, its password, its administrator
// flag and its palette flag), sees the group's users and its rights rows,
// switches one right over in every rights row of the group at once (the
// six "All" buttons) and adds whole-table rights rows for the tables of the
// main database and for the users-and-groups tables ("Create Tables…").
//
// Its controls are a layout table (groupPageDesign) built by the designed
// windows' builder; loading, locking, saving, rights, navigation, printing
// and the close policy are the page window base's. Both lists read the
// users-and-groups database, and so do the rights statements.
//
// The "All" buttons and the menu act at once on the stored rights rows,
// beside the page's own save: each statement autocommits, except "Insert
// All Tables", which is one transaction (all rows or none). They write only
// for a user who may write __rights_of_groups (an administrator always). A group not
// stored yet (mRowID 0) has no rights rows: its "All" buttons send nothing,
// and an insertion saves the group first (a save that fails says why once,
// and inserts nothing).
//
// The password field never shows the stored password and writes a hash of
// a typed one only. The trace box is shown but disabled, so never written.
//
// Made by the window factory through QRXPageWindow::make<WindowPageGroup>,
// hidden.
#pragma once

#include "list/CCQRXListOwner.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "windows/DesignLayout.h"
#include "windows/QRXPageWindow.h"

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QRXCheckBox;
class QRXTabPanel;
class QRXTextField;
class QRXToolbarNavigation;

class WindowPageGroup : public QRXPageWindow, public CCQRXListOwner {
  Q_OBJECT

public:
  QRX_TEXT(WindowPageGroup, kWindowEditGroup, "Edit Group");
  QRX_TEXT(WindowPageGroup, kLabel0GroupID, "Group ID");
  QRX_TEXT(WindowPageGroup, kLabel1OID, "OID");
  QRX_TEXT(WindowPageGroup, kLabel2GroupName, "Group Name");
  QRX_TEXT(WindowPageGroup, kLabel3Password, "Password");
  QRX_TEXT(WindowPageGroup, kQRXCBAdminRightsAdminRights, "Admin Rights");
  QRX_TEXT(WindowPageGroup, kQRXCBTraceGroupTraceUsersofGroup, "Trace Users of Group");
  QRX_TEXT(WindowPageGroup, kQRXCBShowDisconnectInPalette, "Show \"Disconnect User\" on Palette");
  QRX_TEXT(WindowPageGroup, kQRXTabPanel1Users, "Users");
  QRX_TEXT(WindowPageGroup, kQRXTabPanel1Tables, "Tables");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesTable, "Table");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesField, "Field");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesSee, "See");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesSeePalette, "Palet");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesRead, "Read");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesWrite, "Write");
  QRX_TEXT(WindowPageGroup, kCCQRXListTablesDelete, "Delete");
  QRX_TEXT(WindowPageGroup, kCCQRXListTables, "\U0001F50F");
  QRX_TEXT(WindowPageGroup, kCCQRXListUsersUsers, "Users");
  QRX_TEXT(WindowPageGroup, kCCQRXListUsers, "\U0001F50F");
  QRX_TEXT(WindowPageGroup, kBtnAllSeeAll, "All");
  QRX_TEXT(WindowPageGroup, kBtnAllReadAll, "All");
  QRX_TEXT(WindowPageGroup, kBtnAllWriteAll, "All");
  QRX_TEXT(WindowPageGroup, kBtnAllDeleteAll, "All");
  QRX_TEXT(WindowPageGroup, kBtnAllAdminAll, "All");
  QRX_TEXT(WindowPageGroup, kBtnCreateTablesCreateTables, "Create Tables\u2026");
  QRX_TEXT(WindowPageGroup, kInsertAllTables, "Insert All Tables");
  QRX_TEXT(WindowPageGroup, kInsertTable, "Insert Table '");
  QRX_TEXT(WindowPageGroup, kTableAlreadyAssociated,
           "InsertTableInGroupRights: the table is already associated to this group");

  static constexpr int kWidth = 625;
  static constexpr int kHeight = 582;

  // The factory's form: the database, "__groups", the row id (0: a new group).
  WindowPageGroup(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  ~WindowPageGroup() override;

  // The window's layout table, in creation and tab order.
  static std::vector<qrxwindows::ControlRecord> groupPageDesign();

  // ---- the controls
  QLabel* Label0() const;
  QLabel* Label1() const;
  QLabel* Label2() const;
  QLabel* Label3() const;
  QRXCheckBox* QRXCBAdminRights() const;
  QRXCheckBox* QRXCBTraceGroup() const;
  QRXTabPanel* QRXTabPanel1() const;
  CCQRXList* CCQRXListTables() const;
  QPushButton* BtnAllSeePalette() const;
  QPushButton* BtnAllRead() const;
  QPushButton* BtnAllWrite() const;
  QPushButton* BtnAllDelete() const;
  QPushButton* BtnAllAdmin() const;
  CCQRXList* CCQRXListUsers() const;
  QToolButton* BtnCreateTables() const;
  QPushButton* BtnAllSee() const;
  QRXTextField* QRXTFGroupID() const;
  QRXTextField* QRXTFGroupName() const;
  QRXTextField* QRXTFGroupOID() const;
  QRXTextField* QRXTFGroupPassword() const;
  QRXToolbarNavigation* QRXToolbarNavigation1() const;
  QRXCheckBox* QRXCBAdminRights1() const;

  // ---- the handlers and answers
  virtual QRXDatabasePtr CCQRXListTables_HandleSpecificQRXDatabase(CCQRXList& list);
  virtual void BtnAllSeePalette_Action();
  virtual void BtnAllRead_Action();
  virtual void BtnAllWrite_Action();
  virtual void BtnAllDelete_Action();
  virtual void BtnAllAdmin_Action();
  virtual QRXDatabasePtr CCQRXListUsers_HandleSpecificQRXDatabase(CCQRXList& list);
  // Builds the "Create Tables…" menu from database 1's model as it is now:
  // "Insert All Tables", and, when database 1 is there, a separator and a
  // row per table whose name does not begin with "__", in the model's
  // order; then another separator and a row per users-and-groups table of
  // the users-and-groups database, which only a row of its own grants
  // ("Insert All Tables" leaves them out). Run once, when the window is
  // made.
  virtual void BtnCreateTables_Open();
  // The row chosen in that menu, by its text.
  virtual void BtnCreateTables_Action(const QString& chosenRow);
  virtual void BtnAllSee_Action();
  // " (" + the group name as the field shows it + ")".
  virtual QString Event_AppendToWindowTitle();

  // Adds a whole-table rights row of the group for the table: full rights
  // (the Admin Rights box as shown), or read only with the five other
  // rights NULL. Saves a group not stored yet first; alerts a table the
  // group already has a whole-table row for.
  void InsertTableInGroupRights(const QString& tableName, bool readOnly);

  // The menu the button shows, as built at the window's opening.
  const std::vector<platform::MenuItem>& CreateTablesMenu() const { return mCreateTablesMenu; }

protected:
  QString Hook_AppendToWindowTitle() override { return Event_AppendToWindowTitle(); }
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList& list) override;
  // The memberships list offers the users by name (MembershipChoice).
  bool ClicPlusButton(CCQRXList& list) override;

private:
  enum class Insertion { Inserted, Skipped, Failed };

  void Layout();
  void CreateControls();
  void _CreateControls0();
  template <class T>
  T* controlNamed(const char* name) const;

  void switchRightOfEveryRow(const char* column);
  void showCreateTablesMenu();
  void insertAllTables();
  Insertion insertRightsRow(const QString& tableName, bool readOnly);
  // The group has its key: stored now when it was new. False when the save
  // failed (it alerted).
  bool storedGroup();

  std::vector<platform::MenuItem> mCreateTablesMenu;
};
