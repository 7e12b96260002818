// The registration of the search-and-sort layer: the find dialog as the
// record lists' Find… dialog (CCQRXList::setFindDialogFactory) and the
// layer's control classes among those designed windows can name. The
// process entry calls it once, before the application object opens; the
// sort window adds its factory here.
#pragma once

namespace qrxsearch {

void registerSearchLayer();

}  // namespace qrxsearch
