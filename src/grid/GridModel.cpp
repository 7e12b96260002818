// Storage of the grid's rows and columns (see GridModel.h).
#include "grid/GridModel.h"

#include <QFont>
#include <algorithm>
#include <numeric>

namespace {
// Stores the grid as a table model: texts, tags and cell properties sit in the rows, headings and
// default types in the columns. Edits arriving through setData and direct calls to setText end in
// the same storage. Inserting or removing rows tells the views through a begin/end pair around the
// change, unless an open BatchScope covers it with a single model reset. A RefillScope closes with
// one dataChanged for the whole grid. Sorting and reordering both go through applyRowOrder, which
// carries the persistent indexes along.
const GridCellProps kNoProps;
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A table has no child items, so a valid parent must answer 0.
  return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(mColumns.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !validRow(index.row()) || !validColumn(index.column())) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text(index.row(), index.column());
    case Qt::ToolTipRole: {
      const QString tip = props(index.row(), index.column()).helpTag;
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return {};
  }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  setText(index.row(), index.column(), value.toString());
  // Sent after the text is stored, so a receiver reads the new value. setText alone does not send
  // it, which keeps changes made by code apart from edits.
  emit userEdited(index.row(), index.column());
  return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !validColumn(section)) return {};
  if (role == Qt::DisplayRole) return mColumns[section].heading;
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every cell may be dragged: whether a drag starts is the grid's
  // decision (its drag flags), taken when the press moves.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  const int type = effectiveType(index.row(), index.column());
  if (type == GridCodes::TypeEditable || type == GridCodes::TypeEditableTextArea) f |= Qt::ItemIsEditable;
  return f;
}

void GridModel::setColumns(qint64 count) {
  count = std::max<qint64>(0, count);
  if (count == columns()) return;
  beginResetModel();
  ++mRowChanges;
  mColumns.resize(count);
  for (Row& row : mRows) {
    while (row.texts.size() < count) row.texts.append(QString());
    // Properties past the new last column are dropped, but texts are kept: going from 5 columns to
    // 3 and back shows the old texts without their properties.
    if (row.props.size() > static_cast<size_t>(count)) row.props.resize(count);
  }
  endResetModel();
}

GridModel::BatchScope::BatchScope(GridModel& model) : mModel(model) {
  // Scopes may nest: only the outermost one opens the reset, and its destructor closes it.
  if (mModel.mBatchDepth++ == 0) mModel.beginResetModel();
}

GridModel::BatchScope::~BatchScope() {
  if (--mModel.mBatchDepth == 0) mModel.endResetModel();
}

GridModel::RefillScope::RefillScope(GridModel& model) : mModel(model) { ++mModel.mRefillDepth; }

GridModel::RefillScope::~RefillScope() {
  // Inside a batch no signal is needed, since the reset that ends it makes the views read
  // everything again.
  if (--mModel.mRefillDepth > 0 || mModel.inBatch()) return;
  if (mModel.rows() > 0 && mModel.columns() > 0)
    emit mModel.dataChanged(mModel.index(0, 0),
                            mModel.index(static_cast<int>(mModel.rows() - 1), static_cast<int>(mModel.columns() - 1)));
}

void GridModel::appendRow(const QStringList& texts) { insertRowAt(rows(), texts); }

void GridModel::appendRow(QStringList&& texts) { insertRow(rows(), std::move(texts)); }

void GridModel::insertRowAt(qint64 row, const QStringList& texts) { insertRow(row, QStringList(texts)); }

void GridModel::insertRow(qint64 row, QStringList&& texts) {
  // A row out of range is not refused: a negative one goes to the top, one past the end is
  // appended.
  row = std::clamp<qint64>(row, 0, rows());
  Row added;
  added.texts = std::move(texts);
  // A row always has a text per column; extra texts are kept so that a fill
  // wider than the grid loses nothing.
  while (added.texts.size() < columns()) added.texts.append(QString());
  // Qt requires this call before the storage changes and endInsertRows after it; in a batch the
  // open reset takes their place.
  if (!inBatch()) beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  ++mRowChanges;
  mRows.insert(mRows.begin() + row, std::move(added));
  mLastAdded = row;
  if (!inBatch()) endInsertRows();
}

void GridModel::removeRowAt(qint64 row) {
  if (!validRow(row)) return;
  if (!inBatch()) beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  ++mRowChanges;
  mRows.erase(mRows.begin() + row);
  // Keeps mLastAdded within the rows left; removing the only row gives -1.
  if (mLastAdded >= rows()) mLastAdded = rows() - 1;
  if (!inBatch()) endRemoveRows();
}

void GridModel::removeAllRows() {
  if (!inBatch()) beginResetModel();
  ++mRowChanges;
  mRows.clear();
  mLastAdded = -1;
  if (!inBatch()) endResetModel();
}

// Overwrites a row in place, or inserts one when it does not exist. The strings are moved out of
// `texts` while the list keeps its length, so the caller must fill it again before reading it.
void GridModel::refillRow(qint64 row, QStringList& texts) {
  if (!validRow(row)) {
    QStringList added;
    added.reserve(texts.size());
    for (QString& text : texts) added.append(std::move(text));
    insertRow(row, std::move(added));
    return;
  }
  Row& target = mRows[row];
  target.texts.resize(std::max<qsizetype>(texts.size(), columns()));
  for (qsizetype c = 0; c < target.texts.size(); ++c)
    target.texts[c] = c < texts.size() ? std::move(texts[c]) : QString();
  // The tag and the properties belonged to the old content and must not show up on the new one.
  target.tag = QVariant();
  target.props.clear();
  ++mRowChanges;
  mLastAdded = row;
  if (!quiet() && columns() > 0)
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), static_cast<int>(columns() - 1)));
}

void GridModel::truncateRows(qint64 count) {
  count = std::max<qint64>(count, 0);
  // Also keeps the range below valid, as beginRemoveRows needs a first row no greater than the
  // last.
  if (count >= rows()) return;
  if (!inBatch()) beginRemoveRows(QModelIndex(), static_cast<int>(count), static_cast<int>(rows() - 1));
  ++mRowChanges;
  mRows.erase(mRows.begin() + count, mRows.end());
  if (mLastAdded >= rows()) mLastAdded = rows() - 1;
  if (!inBatch()) endRemoveRows();
}

QString GridModel::text(qint64 row, qint64 column) const {
  if (!validRow(row) || column < 0) return QString();
  const QStringList& texts = mRows[row].texts;
  // Texts beyond the last column can be read as well; a column the row has no text for gives an
  // empty string.
  return column < texts.size() ? texts.at(column) : QString();
}

void GridModel::setText(qint64 row, qint64 column, const QString& text) {
  if (!validRow(row) || column < 0) return;
  QStringList& texts = mRows[row].texts;
  while (texts.size() <= column) texts.append(QString());
  texts[column] = text;
  // A text stored beyond the last column is kept, but changed() stays silent as no cell shows it.
  changed(row, column);
}

QVariant GridModel::rowTag(qint64 row) const { return validRow(row) ? mRows[row].tag : QVariant(); }

void GridModel::setRowTag(qint64 row, const QVariant& tag) {
  if (validRow(row)) mRows[row].tag = tag;
}

// The reference points into the row or to the shared empty properties, so it must not be kept
// across changes to the rows.
const GridCellProps& GridModel::props(qint64 row, qint64 column) const {
  if (!validRow(row) || column < 0) return kNoProps;
  const std::vector<GridCellProps>& p = mRows[row].props;
  return static_cast<size_t>(column) < p.size() ? p[column] : kNoProps;
}

// Neither argument is checked: the row must exist and the column be 0 or more. No signal is sent
// from here.
GridCellProps& GridModel::editProps(qint64 row, qint64 column) {
  std::vector<GridCellProps>& p = mRows[row].props;
  // Properties are made on first use and for the full width at once, so later edits in the row
  // seldom resize again.
  if (p.size() <= static_cast<size_t>(column)) p.resize(std::max<qint64>(column + 1, columns()));
  return p[column];
}

void GridModel::changed(qint64 row, qint64 column) {
  if (quiet() || !validColumn(column)) return;
  const QModelIndex i = index(static_cast<int>(row), static_cast<int>(column));
  emit dataChanged(i, i);
}

void GridModel::headingsChanged() {
  if (columns() > 0) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns() - 1));
}

int GridModel::effectiveType(qint64 row, qint64 column) const {
  // A cell's own type wins over its column's; TypeDefault means the cell has none.
  const int own = props(row, column).type;
  if (own != GridCodes::TypeDefault) return own;
  return validColumn(column) ? mColumns[column].type : GridCodes::TypeDefault;
}

void GridModel::sortRows(qint64 column, Qt::SortOrder order) {
  if (!validColumn(column)) return;
  std::vector<qint64> sorted(mRows.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  // Values are compared as text, so "10" sorts before "9". Rows with equal text keep their present
  // order in both directions.
  std::stable_sort(sorted.begin(), sorted.end(), [&](qint64 a, qint64 b) {
    const int cmp = text(a, column).compare(text(b, column), Qt::CaseInsensitive);
    return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
  });
  applyRowOrder(sorted);
}

// Takes order[i] as the present row to show at i. The right length, no row out of range and no
// repeat together prove that each row appears exactly once; this is settled before anything moves.
bool GridModel::reorderRows(const std::vector<qint64>& order) {
  if (order.size() != mRows.size()) return false;
  std::vector<bool> seen(mRows.size(), false);
  for (qint64 r : order) {
    if (!validRow(r) || seen[static_cast<size_t>(r)]) return false;
    seen[static_cast<size_t>(r)] = true;
  }
  applyRowOrder(order);
  return true;
}

void GridModel::applyRowOrder(const std::vector<qint64>& order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  ++mRowChanges;
  std::vector<Row> moved;
  moved.reserve(mRows.size());
  std::vector<int> newPosition(mRows.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // The inverse of the order: 2, 0, 1 gives the new positions 1, 2, 0.
    newPosition[static_cast<size_t>(order[i])] = static_cast<int>(i);
    // Each row is moved out once, so a row named twice would arrive empty the second time.
    moved.push_back(std::move(mRows[static_cast<size_t>(order[i])]));
  }
  mRows = std::move(moved);
  // Read after layoutAboutToBeChanged, because views may create persistent indexes in answer to
  // that signal. Remapping them keeps the selection and the current cell on their rows.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before) after.append(index(newPosition[i.row()], i.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
