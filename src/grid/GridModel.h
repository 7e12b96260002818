// The rows and columns behind a CommonListBox: what the platform list box
// keeps for it (cell texts, cell and row tags, cell and column types,
// alignments, borders, text styles, check marks, help tags, headings).
//
// A row holds its texts and, only once one of its cells gets a property,
// one property record per cell, so a report of 100,000 plain rows costs
// little more than its texts, and properties move with their row when rows
// are inserted, removed or sorted. Bulk fills run inside a BatchScope, which
// appends without per-row notifications and resets the views once.
#pragma once

#include "grid/GridTypes.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <algorithm>
#include <vector>

struct GridCellProps {
  QVariant tag;
  QString helpTag;
  int type = GridCodes::TypeDefault;
  int alignment = GridCodes::AlignDefault;
  int borderTop = GridCodes::BorderDefault;
  int borderBottom = GridCodes::BorderDefault;
  int borderLeft = GridCodes::BorderDefault;
  int borderRight = GridCodes::BorderDefault;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool checked = false;
};

struct GridColumnInfo {
  QString heading;
  int type = GridCodes::TypeDefault;
  int alignment = GridCodes::AlignDefault;
  int headerType = GridCodes::HeaderSortable;
  QVariant tag;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit GridModel(QObject* parent = nullptr);

  // ---------------------------------------------------------- Qt model
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // ---------------------------------------------------------- shape
  qint64 rows() const { return static_cast<qint64>(mRows.size()); }
  qint64 columns() const { return static_cast<qint64>(mColumns.size()); }
  void setColumns(qint64 count);
  qint64 lastAdded() const { return mLastAdded; }
  void appendRow(const QStringList& texts);
  // Takes the texts over: a fill of many rows copies none.
  void appendRow(QStringList&& texts);
  void insertRowAt(qint64 row, const QStringList& texts);
  // Room for that many rows in all, before a fill that knows its size.
  void reserveRows(qint64 count) { mRows.reserve(static_cast<size_t>(std::max<qint64>(count, 0))); }
  void removeRowAt(qint64 row);
  void removeAllRows();
  // A refill that writes its rows in order over the former ones: row `row`
  // takes the texts (moved out of the list, which keeps its room for the
  // next row) and loses its tag and cell properties, as if appended anew;
  // one past the last row is appended. The rows overwritten keep their
  // memory, so a list refilled with as many rows allocates little.
  void refillRow(qint64 row, QStringList& texts);
  // Drops the rows from `count` on (the rest of a refill).
  void truncateRows(qint64 count);

  // While a BatchScope lives, rows are appended and cells changed without
  // notifying the views one row at a time; the scope ends with one reset.
  class BatchScope {
  public:
    explicit BatchScope(GridModel& model);
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

  private:
    GridModel& mModel;
  };
  bool inBatch() const { return mBatchDepth > 0; }

  // While a RefillScope lives, rows written over in place (refillRow) and
  // their cells notify nothing one at a time; the scope ends with one change
  // of every cell. For a refill that keeps the number of rows: the views
  // keep their current cell, selection and editors, where a reset drops
  // them.
  class RefillScope {
  public:
    explicit RefillScope(GridModel& model);
    ~RefillScope();
    RefillScope(const RefillScope&) = delete;
    RefillScope& operator=(const RefillScope&) = delete;

  private:
    GridModel& mModel;
  };

  // ---------------------------------------------------------- cells
  QString text(qint64 row, qint64 column) const;
  void setText(qint64 row, qint64 column, const QString& text);
  const QStringList& rowTexts(qint64 row) const { return mRows[row].texts; }
  QVariant rowTag(qint64 row) const;
  void setRowTag(qint64 row, const QVariant& tag);
  // The cell's properties; defaults for a cell that has none.
  const GridCellProps& props(qint64 row, qint64 column) const;
  // The cell's properties for changing (made on first use). Call changed()
  // afterwards so the views repaint the cell.
  GridCellProps& editProps(qint64 row, qint64 column);
  void changed(qint64 row, qint64 column);

  const GridColumnInfo& column(qint64 c) const { return mColumns[c]; }
  GridColumnInfo& editColumn(qint64 c) { return mColumns[c]; }
  void headingsChanged();

  // The cell type the platform reports: the cell's own, else its column's.
  int effectiveType(qint64 row, qint64 column) const;

  // Sorts the rows by the text of a column, stably, ignoring case.
  void sortRows(qint64 column, Qt::SortOrder order);
  // Puts the rows in a new order: order[i] is the present row shown at i
  // (a permutation of every row; anything else is refused: false). Rows
  // keep their texts, tags and properties, and the selection follows them.
  bool reorderRows(const std::vector<qint64>& order);
  // Counts every change of the rows' number or order (inserts, removals,
  // resets, sorts), so that a caller can tell that a holder refilled the
  // grid while an event ran.
  quint64 rowChanges() const { return mRowChanges; }

  bool validRow(qint64 row) const { return row >= 0 && row < rows(); }
  bool validColumn(qint64 c) const { return c >= 0 && c < columns(); }

  bool showHeadings = true;

signals:
  // A cell was changed by the user through the view: its in-place editor
  // committed. Changes made through the grid's own calls are not reported.
  void userEdited(int row, int column);

private:
  struct Row {
    QStringList texts;
    QVariant tag;
    std::vector<GridCellProps> props;  // empty until a cell gets a property
  };
  void applyRowOrder(const std::vector<qint64>& order);
  void insertRow(qint64 row, QStringList&& texts);

  std::vector<Row> mRows;
  std::vector<GridColumnInfo> mColumns;
  qint64 mLastAdded = -1;
  int mBatchDepth = 0;
  int mRefillDepth = 0;
  bool quiet() const { return mBatchDepth > 0 || mRefillDepth > 0; }
  quint64 mRowChanges = 0;
};
