// CommonListBox: the frame settings of the list box that a holder with a
// scrolling of its own needs (a record list scrolls by pages of records
// with its own bars): the lines between rows and the built-in scroll bars.
#include "grid/CommonListBox.h"

void CommonListBox::setGridLinesHorizontal(int style) {
  mGridLinesHorizontal = style;
  viewport()->update();
}

bool CommonListBox::ScrollBarHorizontal() const { return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }

void CommonListBox::setScrollBarHorizontal(bool shown) {
  setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool CommonListBox::ScrollBarVertical() const { return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }

void CommonListBox::setScrollBarVertical(bool shown) {
  setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
