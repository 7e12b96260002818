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

class QRXTextFieldHolder {
public:
  virtual ~QRXTextFieldHolder() = default;
  virtual void LostFocus(QRXTextField* /*field*/) {}
};
