// Fills the record list's dialog factories and the designed windows' class
// registry from the search layer.
#include "search/SearchLayerRegistration.h"

#include "list/CCQRXList.h"
#include "search/QRXFindWindow.h"
#include "search/QRXSortWindow.h"
#include "search/SearchControlClasses.h"

namespace qrxsearch {

void registerSearchLayer() {
  CCQRXList::setFindDialogFactory(
      [](const QString& table, bool recentSearches) { return std::make_unique<QRXFindWindow>(table, recentSearches); });
  CCQRXList::setSortDialogFactory([] { return std::make_unique<QRXSortWindow>(); });
  registerSearchControlClasses();
}

}  // namespace qrxsearch
