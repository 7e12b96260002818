// QRXComboBox: an editable combo box bound to one column of a page window's
// record. Its rows are the distinct values stored in the column, or the
// designed rows with their codes, or the code and label pairs of a foreign
// table; with codes the user sees a row's text and the record stores its
// code. Typed text never adds a row; a typed text that equals a row's text
// (any case) selects that row, at once with AutoComplete, otherwise at the
// next GetValue. Qt's own completer is not used.
//
// Events reach the holder (QRXComboBoxHolder); Qt's own signals stay
// available to it.
#pragma once

#include "fields/BoundChoiceBox.h"
#include "fields/FieldOwners.h"

class QRXComboBox : public BoundChoiceBox {
  Q_OBJECT

public:
  explicit QRXComboBox(QWidget* parent = nullptr);

  void SetHolder(QRXComboBoxHolder* holder, QObject* holderObject);
  // The page window of the foreign record whose code is selected, brought
  // forward or opened; none without a database or a positive code.
  QRXPageWindow* EditRemoteRecord();

  bool mPopulateWithStoredValues = false;
  bool AutoComplete = false;

protected:
  void OpenRows() override;
  void JustAfterSetValue() override;
  void JustBeforeGetValue() override;
  QString ComposeSQLSelectForForeignTable() override;
  void SelectionChanged() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  QRXComboBoxHolder* holder() const { return mHolderObject ? mHolder : nullptr; }
  void fillFromStoredValues();
  void onEditTextChanged();

  QPointer<QObject> mHolderObject;
  QRXComboBoxHolder* mHolder = nullptr;
};
