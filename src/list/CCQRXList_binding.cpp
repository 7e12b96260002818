// CCQRXList: what the list offers besides the page-control contract: the
// platform's data-change receiver, the tie to a quick-search field and the
// owner's take-over of the switch-to command.
#include "list/CCQRXList.h"

void CCQRXList::dataChanged() {
  if (!owner().dataChanged(*this)) RedrawListbox(true, false);
}

void CCQRXList::SetAssociatedSearchField(QWidget* field) { mAssociatedSearchField = field; }

bool CCQRXList::hasAssociatedSearchField() const { return !mAssociatedSearchField.isNull(); }

bool CCQRXList::DoSpecificSwitchTo(const QString& table, const QRXSelectionPtr& rows) {
  return owner().specificSwitchTo(*this, table, rows);
}
