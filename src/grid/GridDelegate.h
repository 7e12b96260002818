// The item delegate of CommonListBox: it hands the painting of every cell to
// the grid (which applies its colour layers and raises its paint events),
// makes the in-place editors of the editable cell types (a line for type 3,
// a text area for type 4) and routes the keys typed in them to the grid
// before the standard editing keys are applied.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class CommonListBox;

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit GridDelegate(CommonListBox* grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  CommonListBox* mGrid;
};
