// Grid geometry and cell navigation: measuring a list box's header and
// columns, hit-testing headings and column borders, exchanging and deleting
// columns, testing indices, adding and removing rows, and walking to the
// next or previous editable cell (Tab and Shift-Tab in a grid).
//
// The functions work on any list box through the ListBoxAccess interface,
// which the grid control implements over its own model; TableWidgetListBox
// implements it over a QTableWidget. A null list box raises
// platform::NilObjectError.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTableWidget;

namespace Utilitaires {

// One cell of a list box, row then column; (-1, -1) is no cell.
struct CellCoordinates {
  qint64 Row = -1;
  qint64 Column = -1;
  CellCoordinates() = default;
  CellCoordinates(qint64 row, qint64 column) : Row(row), Column(column) {}
  bool isCell() const { return Row >= 0 && Column >= 0; }
  bool operator==(const CellCoordinates& other) const = default;
};

// Cell types of a list box: 0 default (the column's type applies), 1 normal,
// 2 check box, 3 editable one-line text, 4 editable multi-line text.
enum ListBoxCellType : int {
  CellTypeDefault = 0,
  CellTypeNormal = 1,
  CellTypeCheckBox = 2,
  CellTypeTextField = 3,
  CellTypeTextArea = 4,
};

// What these functions read and change of a list box.
class ListBoxAccess {
public:
  virtual ~ListBoxAccess() = default;
  virtual qint64 rowCount() const = 0;
  virtual qint64 columnCount() const = 0;
  // Rows and columns keep what they hold; new columns are empty.
  virtual void setColumnCount(qint64 count) = 0;
  virtual QString cellText(qint64 row, qint64 column) const = 0;
  virtual void setCellText(qint64 row, qint64 column, const QString& text) = 0;
  virtual QVariant cellTag(qint64 row, qint64 column) const = 0;
  virtual void setCellTag(qint64 row, qint64 column, const QVariant& tag) = 0;
  virtual int cellType(qint64 row, qint64 column) const = 0;  // the cell's own type
  virtual QString heading(qint64 column) const = 0;
  virtual void setHeading(qint64 column, const QString& text) = 0;
  virtual QVariant columnTag(qint64 column) const = 0;
  virtual void setColumnTag(qint64 column, const QVariant& tag) = 0;
  // The whole pixels a column is drawn with.
  virtual qint64 actualColumnWidth(qint64 column) const = 0;
  virtual void setActualColumnWidth(qint64 column, qint64 width) = 0;
  virtual bool isRowSelected(qint64 row) const = 0;
  virtual void appendRow(const QString& firstCellText) = 0;
  virtual void removeRow(qint64 row) = 0;
  virtual qint64 headerHeight() const = 0;
  virtual QFont listFont() const = 0;
};

// ListBoxAccess over a QTableWidget: the cell tag is the item's Qt::UserRole,
// the cell type its ListBoxCellTypeRole, the column tag the header item's
// Qt::UserRole.
class TableWidgetListBox final : public ListBoxAccess {
public:
  static constexpr int ListBoxCellTypeRole = Qt::UserRole + 1;

  explicit TableWidgetListBox(QTableWidget* table) : mTable(table) {}
  QTableWidget* table() const { return mTable; }

  qint64 rowCount() const override;
  qint64 columnCount() const override;
  void setColumnCount(qint64 count) override;
  QString cellText(qint64 row, qint64 column) const override;
  void setCellText(qint64 row, qint64 column, const QString& text) override;
  QVariant cellTag(qint64 row, qint64 column) const override;
  void setCellTag(qint64 row, qint64 column, const QVariant& tag) override;
  int cellType(qint64 row, qint64 column) const override;
  void setCellType(qint64 row, qint64 column, int type);
  QString heading(qint64 column) const override;
  void setHeading(qint64 column, const QString& text) override;
  QVariant columnTag(qint64 column) const override;
  void setColumnTag(qint64 column, const QVariant& tag) override;
  qint64 actualColumnWidth(qint64 column) const override;
  void setActualColumnWidth(qint64 column, qint64 width) override;
  bool isRowSelected(qint64 row) const override;
  void appendRow(const QString& firstCellText) override;
  void removeRow(qint64 row) override;
  qint64 headerHeight() const override;
  QFont listFont() const override;

private:
  QTableWidget* mTable;
};

// Width in pixels of the column's heading in the list's font.
qint64 HeaderTextWidth(const ListBoxAccess* list, qint64 column);
// The column whose span holds x (a negative x gives 0), or -1 beyond the last.
qint64 HeadingFromY(const ListBoxAccess* list, qint64 x);
// The left edge of a column: the widths of the columns before it.
qint64 HeaderLeft(const ListBoxAccess* list, qint64 column);
qint64 TotalColumnsWitdh(const ListBoxAccess* list);
// Whether (x, y) lies within 2 pixels of a column's right border in the
// heading band, and which column's.
bool IsMouseBetweenColumns(const ListBoxAccess* list, qint64 x, qint64 y);
qint64 MouseAfterColumn(const ListBoxAccess* list, qint64 x, qint64 y);
// Texts, headings and widths change places; tags and types stay.
void ExchangeColumns(ListBoxAccess* list, qint64 a, qint64 b);
// Later columns' texts, cell tags, column tags and headings move left; widths
// and types stay with the positions. A column beyond the last changes nothing.
void DeleteColumn(ListBoxAccess* list, qint64 column);
bool isValidRow(const ListBoxAccess* list, qint64 row);
bool isValidColumn(const ListBoxAccess* list, qint64 column);
bool isValidCell(const ListBoxAccess* list, qint64 row, qint64 column);
QList<qint64> SelectedRows(const ListBoxAccess* list);
void AddRows(ListBoxAccess* list, const QStringList& texts);
void RemoveSelectedRows(ListBoxAccess* list);
// The next (previous) cell in row-major order whose own type is 3 or 4, never
// the start cell itself; (-1, -1) when there is none. A start column of -1 is
// before the first cell of the row.
CellCoordinates NextEditableCell(const ListBoxAccess* list, qint64 row, qint64 column);
CellCoordinates PreviousEditableCell(const ListBoxAccess* list, qint64 row, qint64 column);

}  // namespace Utilitaires
