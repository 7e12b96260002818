// The registration of the search-and-sort layer: the find dialog as the
// record lists' Find… dialog (CCQRXList::setFindDialogFactory), the sort
// dialog as their Sort… dialog (CCQRXList::setSortDialogFactory) and the
// layer's control classes among those designed windows can name. The
// process entry calls it once, before the application object opens.
#pragma once

namespace qrxsearch {

void registerSearchLayer();

}  // namespace qrxsearch
