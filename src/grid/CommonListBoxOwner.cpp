// The holder side of a grid (see CommonListBoxOwner.h).
#include "grid/CommonListBoxOwner.h"

#include "grid/CommonListBox.h"

CommonListBoxOwner::~CommonListBoxOwner() {
  for (const QPointer<CommonListBox>& grid : mGrids)
    if (grid && grid->owner() == this) grid->setOwner(nullptr);
}
