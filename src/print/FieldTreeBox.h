// The hierarchical list box of the designed windows ("HierarchicalListBox"):
// a one-column tree whose row drags its window starts itself, with drag
// items of its own, rather than with the tree's default drag data.
#pragma once

#include <QTreeWidget>
#include <functional>

namespace qrxprint {

class FieldTreeBox : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;
  // Runs in place of the default drag when set.
  std::function<void()> startRowDrag;

protected:
  void startDrag(Qt::DropActions supported) override {
    if (startRowDrag)
      startRowDrag();
    else
      QTreeWidget::startDrag(supported);
  }
};

}  // namespace qrxprint
