// What a record page window asks of the edit-record buttons placed on it or
// on the window that opened it: the button beside a linked text field that
// opens the linked record and shows fields of it in its associated
// controls. The button itself belongs to the pickers layer above; it
// implements this interface, and the page window finds it among its
// controls by it.
#pragma once

#include <QString>
#include <QtGlobal>

class QRXEditRecordButtonInterface {
public:
  virtual ~QRXEditRecordButtonInterface() = default;
  // Gives the button's main associated control the row id, as text.
  virtual void SetForeignRowID(qint64 rowID) = 0;
  // Reads the linked record again and shows its fields; without force, a
  // button that reloaded less than a second ago does nothing.
  virtual void ReloadAssociatedFields(bool force) = 0;
  // The names of the button's main control and of the control holding the
  // linked row id (its design properties mainControl and
  // foreignRowidControl): a linked field whose own text changes asks the
  // button to reload only when it is one of these two. Empty: none.
  virtual QString mainControlName() const { return {}; }
  virtual QString foreignRowidControlName() const { return {}; }
};
