// The events a bound field raises to the window or container that holds
// it. A holder implements the interface of the events it handles and is
// given to the field with SetHolder; a field without a holder, or whose
// holder has gone, raises into nothing. Holders are kept as QPointers:
// a field never keeps its holder alive.
#pragma once

class QRXCheckBox;
class QRXTextField;

class QRXCheckBoxHolder {
public:
  virtual ~QRXCheckBoxHolder() = default;
  // The box's state changed while it was enabled (click or code).
  virtual void Action(QRXCheckBox* box) = 0;
};

#include <QColor>
#include <QString>

class QRXTextFieldHolder {
public:
  virtual ~QRXTextFieldHolder() = default;
  virtual void TextChange(QRXTextField* /*field*/) {}
  virtual void DropForeignRowID(QRXTextField* /*field*/, qint64 /*rowID*/) {}
  virtual void ChooseRemoteValue(QRXTextField* /*field*/, const QString& /*table*/, qint64 /*rowID*/) {}
  virtual void UpdateLinkedFields(QRXTextField* /*field*/, const QString& /*value*/) {}
  // True applies the colour (possibly changed) as the background.
  virtual bool ChangeBackgroundColor(QRXTextField* /*field*/, QColor& /*colour*/) { return false; }
  virtual void LostFocus(QRXTextField* /*field*/) {}
  // A non-empty answer replaces the built search query.
  virtual QString ComposeSQLSearch(QRXTextField* /*field*/, const QString& /*quotedText*/) { return {}; }
  virtual void JustAfterSetValue(QRXTextField* /*field*/) {}
  virtual void ValueChanged(QRXTextField* /*field*/, const QString& /*value*/, const QString& /*old*/) {}
};

class QRXComboBox;

class QRXComboBoxHolder {
public:
  virtual ~QRXComboBoxHolder() = default;
  // First thing of the opening, before the rows are filled.
  virtual void Open(QRXComboBox* /*box*/) {}
  virtual void JustAfterSetValue(QRXComboBox* /*box*/) {}
  virtual void JustBeforeGetValue(QRXComboBox* /*box*/) {}
  // The selected row changed: a pick from the list, a typed text that
  // names a row (AutoComplete) or no row any more, a value set by code.
  // The box already shows its new text.
  virtual void Change(QRXComboBox* /*box*/) {}
  // At a loss of focus, when the value differs from the one at focus-in.
  virtual void UserChangedComboboxValue(QRXComboBox* /*box*/) {}
  virtual void LostFocus(QRXComboBox* /*box*/) {}
  virtual void GotFocus(QRXComboBox* /*box*/) {}
  // A non-empty answer replaces the foreign table's query (code column
  // first, label column second).
  virtual QString ComposeSQLSelectForForeignTable(QRXComboBox* /*box*/) { return {}; }
};
