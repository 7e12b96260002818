// What a record page window asks of the edit-record buttons placed on it or
// on the window that opened it: the button beside a linked text field that
// opens the linked record and shows fields of it in its associated
// controls. The button itself belongs to the pickers layer above; it
// implements this interface, and the page window finds it among its
// controls by it.
#pragma once

#include <QtGlobal>

class QRXEditRecordButtonInterface {
public:
  virtual ~QRXEditRecordButtonInterface() = default;
  // Gives the button's main associated control the row id, as text.
  virtual void SetForeignRowID(qint64 rowID) = 0;
  // Reads the linked record again and shows its fields; without force, a
  // button that reloaded less than a second ago does nothing.
  virtual void ReloadAssociatedFields(bool force) = 0;
};
