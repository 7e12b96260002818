// The rights page: its layout table, the filling of the table and field
// combo boxes from the page database's model, and the title's suffix (see
// WindowPageRightsOfGroup.h).
#include "users/WindowPageRightsOfGroup.h"

#include "db/QRXTable.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXComboBox.h"
#include "fields/QRXTextField.h"
#include "users/UsersControlClasses.h"
#include "windows/QRXToolbarNavigation.h"

#include <QLabel>

using namespace qrxwindows;

namespace {

// Ties a control to one column of __rights_of_groups. The group name field is the exception on
// this page: it names __groups itself.
ControlRecord rightsBound(ControlRecord record, const char* field) {
  record.binding = {QStringLiteral("__rights_of_groups"), QLatin1String(field), QString(), 1};
  return record;
}

// The boxes share one column, 132 from the left and 233 wide, and differ only in top, which goes
// from 148 to 308 in steps of 32.
ControlRecord rightBox(const char* name, const QString& caption, const char* field, int top) {
  return rightsBound(control("QRXCheckBox", name, caption, 132, top, 233, 20), field);
}

}  // namespace

// The control names are the keys the accessors search by, so the two have to be renamed together.
// The table_name and field_name columns are bound to combo boxes, whose entries are filled later
// from the database model.
std::vector<ControlRecord> WindowPageRightsOfGroup::rightsPageDesign() {
  // Made apart from the table so that its flags can be set; the other labels keep their defaults.
  ControlRecord groupLabel = control(classes::Label, "Label2", kLabel2GroupName(), 20, 52, 100, 20);
  groupLabel.flags = Disabled;
  return {
      control(classes::Label, "Label1", kLabel1ID(), 20, 20, 100, 20),
      textField("QRXTF__rights_of_groups_id_rights_of_group", "__rights_of_groups", "id_rights_of_group", 132, 20, 80,
                22, ReadOnly),
      groupLabel,
      textField("QRXTF__groups_group_name", "__groups", "group_name", 132, 52, 233, 22, ReadOnly,
                "JOIN __rights_of_groups USING (id_group)"),
      control(classes::Label, "Label3", kLabel3TableName(), 20, 84, 100, 20),
      rightsBound(control("QRXComboBox", "QRXComboBoxTableName", QString(), 132, 83, 233, 20), "table_name"),
      control(classes::Label, "Label4", kLabel4FieldName(), 20, 116, 100, 20),
      rightsBound(control("QRXComboBox", "QRXComboBoxFieldName", QString(), 132, 115, 233, 20), "field_name"),
      rightBox("QRXCB__rights_of_groups_allow_see_table", kQRXCB__rights_of_groups_allow_see_tableAllowSeeTable(),
               "allow_see_table", 148),
      rightBox("QRXCB__rights_of_groups_allow_see_table1",
               kQRXCB__rights_of_groups_allow_see_table1AllowSeeTableinPalette(), "allow_see_table_in_palette", 180),
      rightBox("QRXCB__rights_of_groups_allow_read", kQRXCB__rights_of_groups_allow_readAllowRead(), "allow_read", 212),
      rightBox("QRXCB__rights_of_groups_allow_write", kQRXCB__rights_of_groups_allow_writeAllowWrite(), "allow_write",
               244),
      rightBox("QRXCB__rights_of_groups_allow_delete", kQRXCB__rights_of_groups_allow_deleteAllowDelete(),
               "allow_delete", 276),
      rightBox("QRXCB__rights_of_groups_admin_rights", kQRXCB__rights_of_groups_admin_rightsAdminRights(),
               "admin_rights", 308),
      qrxwindows::navigationToolbar("QRXToolbarNavigation1"),
  };
}

// Everything is ready when the constructor ends: the size is set, the controls are built and the
// table names are filled in.
WindowPageRightsOfGroup::WindowPageRightsOfGroup(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : QRXPageWindow(database, table, rowID, nullptr, false) {
  setObjectName(QStringLiteral("WindowPageRightsOfGroup"));
  Layout();
  CreateControls();
}

WindowPageRightsOfGroup::~WindowPageRightsOfGroup() = default;

void WindowPageRightsOfGroup::Layout() {
  setDocumentDesign(QStringLiteral("Edit Rights Of Group"), QSize(kWidth, kHeight));
}

// The controls come first because the accessors find nothing before they exist. The holder is set
// before Event_Open so that the opening of the table box can reach this page's Open. The field box
// gets no holder here; its entries come only from the choice of a table.
void WindowPageRightsOfGroup::CreateControls() {
  _CreateControls0();
  for (QRXComboBox* box : {QRXComboBoxTableName(), QRXComboBoxFieldName()}) box->AutoComplete = true;
  QRXComboBoxTableName()->SetHolder(this, this);
  // The table names are there before any row loads.
  QRXComboBoxTableName()->Event_Open();
}

// Registration precedes building, as the layout table names its control classes by text. The page
// holds no record lists, so nullptr stands where the group page passes itself.
void WindowPageRightsOfGroup::_CreateControls0() {
  qrxusers::registerPageControlClasses();
  qrxusers::buildWindowContent(*this, rightsPageDesign(), nullptr, QSize(kWidth, kHeight));
}

// Looks through all descendants by object name and gives null when the name or the type does not
// match. Nothing is cached, so each accessor call searches again.
template <class T>
T* WindowPageRightsOfGroup::controlNamed(const char* name) const {
  return findChild<T*>(QLatin1String(name));
}

QLabel* WindowPageRightsOfGroup::Label1() const { return controlNamed<QLabel>("Label1"); }
QLabel* WindowPageRightsOfGroup::Label2() const { return controlNamed<QLabel>("Label2"); }
QLabel* WindowPageRightsOfGroup::Label3() const { return controlNamed<QLabel>("Label3"); }
QLabel* WindowPageRightsOfGroup::Label4() const { return controlNamed<QLabel>("Label4"); }
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_admin_rights() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_admin_rights");
}
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_allow_delete() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_allow_delete");
}
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_allow_read() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_allow_read");
}
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_allow_see_table() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_allow_see_table");
}
// The box ending in 1 is bound to allow_see_table_in_palette, while its namesake without the digit
// holds allow_see_table. Mixing them up would change the wrong right.
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_allow_see_table1() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_allow_see_table1");
}
QRXCheckBox* WindowPageRightsOfGroup::QRXCB__rights_of_groups_allow_write() const {
  return controlNamed<QRXCheckBox>("QRXCB__rights_of_groups_allow_write");
}
QRXTextField* WindowPageRightsOfGroup::QRXTF__groups_group_name() const {
  return controlNamed<QRXTextField>("QRXTF__groups_group_name");
}
QRXTextField* WindowPageRightsOfGroup::QRXTF__rights_of_groups_id_rights_of_group() const {
  return controlNamed<QRXTextField>("QRXTF__rights_of_groups_id_rights_of_group");
}
QRXToolbarNavigation* WindowPageRightsOfGroup::QRXToolbarNavigation1() const {
  return controlNamed<QRXToolbarNavigation>("QRXToolbarNavigation1");
}
QRXComboBox* WindowPageRightsOfGroup::QRXComboBoxTableName() const {
  return controlNamed<QRXComboBox>("QRXComboBoxTableName");
}
QRXComboBox* WindowPageRightsOfGroup::QRXComboBoxFieldName() const {
  return controlNamed<QRXComboBox>("QRXComboBoxFieldName");
}

// ------------------------------------------------------------ answers

void WindowPageRightsOfGroup::Open(QRXComboBox* box) {
  // Compared by address, so an opening reported for another box is ignored.
  if (box == QRXComboBoxTableName()) QRXComboBoxTableName_Open(box);
}

// A typed or loaded name that is no entry leaves the field entries as they
// are: only a selected table replaces them.
void WindowPageRightsOfGroup::Change(QRXComboBox* box) {
  // A negative index means the text matches no entry. While a user types "cli" on the way to
  // "clients", the fields of the table selected before stay listed, and they are replaced once
  // "clients" is the selected entry.
  if (box == QRXComboBoxTableName() && box->ListIndex() >= 0) QRXComboBoxTableName_Change(box);
}

void WindowPageRightsOfGroup::QRXComboBoxTableName_Open(QRXComboBox* box) {
  // Without a database the box keeps the rows it has. Otherwise they are replaced as a whole, so
  // calling this again does not add duplicates.
  if (!mDatabase) return;
  box->ReplaceRows(mDatabase->GetListOfAdminTablesNames());
}

void WindowPageRightsOfGroup::QRXComboBoxTableName_Change(QRXComboBox* box) {
  if (!mDatabase) return;
  // The text is looked up in the page's own database, the same one that supplied the table names.
  // A name the model does not know empties the field entries, so fields of an earlier table are
  // not offered for it.
  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(box->currentText());
  QRXComboBoxFieldName()->ReplaceRows(table ? table->GetListOfFieldsNames() : QStringList());
}

QString WindowPageRightsOfGroup::Event_AppendToWindowTitle() {
  // Built from what the controls show, so choices not saved yet appear too. Group Sales, table
  // clients and field * give " (Sales-clients-*)"; an empty control leaves its hyphen in place.
  return QStringLiteral(" (") + QRXTF__groups_group_name()->text() + QLatin1Char('-') +
         QRXComboBoxTableName()->currentText() + QLatin1Char('-') + QRXComboBoxFieldName()->currentText() +
         QLatin1Char(')');
}
