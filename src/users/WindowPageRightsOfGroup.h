// WindowPageRightsOfGroup: the record page of one row of
// __rights_of_groups, which grants a group six rights on one table, or on
// one field of it ("*" for the whole table). Reached from the rights list
// of the group page through the window factory.
//
// Its controls are a layout table (rightsPageDesign) built by the designed
// windows' builder; the page window base loads and saves the row. The
// window fills the table combo box with every table of the page's own
// database (administration tables included, in the model's order) and,
// whenever the selected table changes, the field combo box with that
// table's columns; whatever the combo boxes hold is stored, unchecked.
//
// A NULL right shows its box unchecked without marking the page, so
// saving a row never grants a right nobody ticked.
#pragma once

#include "fields/FieldOwners.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"
#include "windows/QRXPageWindow.h"

#include <QObject>
#include <vector>

class QLabel;
class QRXCheckBox;
class QRXComboBox;
class QRXTextField;
class QRXToolbarNavigation;

class WindowPageRightsOfGroup : public QRXPageWindow, public QRXComboBoxHolder {
  Q_OBJECT

public:
  QRX_TEXT(WindowPageRightsOfGroup, kLabel1ID, "ID");
  QRX_TEXT(WindowPageRightsOfGroup, kLabel2GroupName, "Group Name");
  QRX_TEXT(WindowPageRightsOfGroup, kLabel3TableName, "Table Name");
  QRX_TEXT(WindowPageRightsOfGroup, kLabel4FieldName, "Field Name");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_allow_see_tableAllowSeeTable, "Allow See Table");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_allow_see_table1AllowSeeTableinPalette,
           "Allow See Table in Palette");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_allow_readAllowRead, "Allow Read");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_allow_writeAllowWrite, "Allow Write");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_allow_deleteAllowDelete, "Allow Delete");
  QRX_TEXT(WindowPageRightsOfGroup, kQRXCB__rights_of_groups_admin_rightsAdminRights, "Admin Rights");

  static constexpr int kWidth = 385;
  static constexpr int kHeight = 348;

  // The factory's form: the database, "__rights_of_groups", the row id.
  WindowPageRightsOfGroup(const QRXDatabasePtr& database, const QString& table, qint64 rowID);
  ~WindowPageRightsOfGroup() override;

  static std::vector<qrxwindows::ControlRecord> rightsPageDesign();

  // ---- the controls
  QLabel* Label1() const;
  QLabel* Label2() const;
  QLabel* Label3() const;
  QLabel* Label4() const;
  QRXCheckBox* QRXCB__rights_of_groups_admin_rights() const;
  QRXCheckBox* QRXCB__rights_of_groups_allow_delete() const;
  QRXCheckBox* QRXCB__rights_of_groups_allow_read() const;
  QRXCheckBox* QRXCB__rights_of_groups_allow_see_table() const;
  QRXCheckBox* QRXCB__rights_of_groups_allow_see_table1() const;
  QRXCheckBox* QRXCB__rights_of_groups_allow_write() const;
  QRXTextField* QRXTF__groups_group_name() const;
  QRXTextField* QRXTF__rights_of_groups_id_rights_of_group() const;
  QRXToolbarNavigation* QRXToolbarNavigation1() const;
  QRXComboBox* QRXComboBoxTableName() const;
  QRXComboBox* QRXComboBoxFieldName() const;

  // ---- the handlers and answers
  // Every table name of the page's database, in the model's order.
  virtual void QRXComboBoxTableName_Open(QRXComboBox* box);
  // The field entries become the columns of the table named, none when the
  // model has no such table; the field's text stays.
  virtual void QRXComboBoxTableName_Change(QRXComboBox* box);
  // " (" + group name + "-" + table + "-" + field + ")", as loaded.
  virtual QString Event_AppendToWindowTitle();

  // QRXComboBoxHolder.
  void Open(QRXComboBox* box) override;
  void Change(QRXComboBox* box) override;

protected:
  QString Hook_AppendToWindowTitle() override { return Event_AppendToWindowTitle(); }

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  template <class T>
  T* controlNamed(const char* name) const;
};
