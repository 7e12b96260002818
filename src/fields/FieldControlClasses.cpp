// The bound field controls as classes of designed windows (see
// FieldControlClasses.h).
#include "fields/FieldControlClasses.h"

#include "fields/QRXCheckBox.h"
#include "fields/QRXComboBox.h"
#include "fields/QRXPicture.h"
#include "fields/QRXTextArea.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"

namespace qrxfields {
namespace {

using qrxwindows::ControlRecord;

// The record's binding, through the contract every bound control keeps.
template <class Field>
Field* makeBound(QWidget* parent, const ControlRecord& record) {
  // Passing the parent hands ownership to Qt: the caller holds a plain pointer and the parent
  // deletes the control.
  auto* control = new Field(parent);
  control->SetTableName(record.binding.table);
  control->SetFieldName(record.binding.field);
  control->SetJoinClause(record.binding.join);
  // The requires test is settled at compile time for each Field: QRXCheckBox has mDatabaseIndex
  // and takes the record's, while a class without that member still compiles, with the assignment
  // left out.
  if constexpr (requires { control->mDatabaseIndex; }) control->mDatabaseIndex = record.binding.databaseIndex;
  return control;
}

// For classes that need nothing beyond the binding. The unnamed list owner is unused but has to
// stay, since fieldControlClasses() stores every maker as the same ControlMaker type.
template <class Field>
QWidget* makeField(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  return makeBound<Field>(parent, record);
}

// Each flag is tested on its own, so a record may combine them, such as ReadOnly with Password. An
// absent flag leaves what the constructor set.
QWidget* makeTextField(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = makeBound<QRXTextField>(parent, record);
  if (record.flags & qrxwindows::ReadOnly) control->setReadOnly(true);
  if (record.flags & qrxwindows::Password) control->SetPassword(true);
  if (record.flags & qrxwindows::PasswordColumn) control->SetPasswordColumn(true);
  if (record.flags & qrxwindows::RemoteSearchContains) {
    control->mAllowRemoteSearch = true;
    control->mStartOrContainsRemoteSearch = 1;
  }
  return control;
}

QWidget* makeTextArea(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = makeBound<QRXTextArea>(parent, record);
  if (record.flags & qrxwindows::ReadOnly) control->setReadOnly(true);
  if (record.flags & qrxwindows::SpellCheck) control->SetSpellChecking(true);
  return control;
}

// The record's checked state is not applied here. QRXCheckBox takes whatever state it has at its
// first load as the designed one, so a box left unchecked until then shows a NULL column as
// unchecked.
QWidget* makeCheckBox(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = makeBound<QRXCheckBox>(parent, record);
  control->setText(record.text);
  return control;
}

// Menu must have the three mForeign members. They are only stored here; QRXComboBox reads its
// table name later, in OpenRows, where an empty one adds no foreign rows.
template <class Menu>
QWidget* makeMenu(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = makeBound<Menu>(parent, record);
  control->mForeignTableName = record.foreign.table;
  control->mForeignCodeFieldName = record.foreign.codeField;
  control->mForeignValueFieldName = record.foreign.valueField;
  return control;
}

}  // namespace

std::vector<qrxwindows::ControlClass> fieldControlClasses() {
  const auto row = [](const char* name, qrxwindows::ControlMaker make) {
    return qrxwindows::ControlClass{QLatin1String(name), make};
  };
  return {
      row("QRXTextField", makeTextField),
      row("QRXTextArea", makeTextArea),
      row("QRXCheckBox", makeCheckBox),
      row("QRXComboBox", makeMenu<QRXComboBox>),
      row("QRXPopupMenu", makeMenu<QRXPopupMenu>),
      row("QRXPicture", makeField<QRXPicture>),
      row("CCQRXDateControl", makeField<CCQRXDateControl>),
  };
}

}  // namespace qrxfields
