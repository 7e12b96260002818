// The in-memory record set. See QRXRecordSet.h.
#include "records/QRXRecordSet.h"

#include "platform/Errors.h"

// A null source leaves the member defaults, an empty set, instead of reaching the NilObjectError
// that InitializeWithRecordset raises.
QRXRecordSet::QRXRecordSet(RecordSet* source) {
  if (source != nullptr) InitializeWithRecordset(source);
}

QRXRecordSet::QRXRecordSet(const RecordSetPtr& source) : QRXRecordSet(source.get()) {}

QRXRecordSet::QRXRecordSet(const QRXRecordSet& source)
    : mDatas(source.mDatas),
      mCurrentPosition(source.mCurrentPosition),
      mFieldCount(source.mFieldCount),
      mRecordCount(source.mRecordCount),
      mColumnNames(source.mColumnNames),
      mColumnTypes(source.mColumnTypes),
      mIsEmpty(source.mIsEmpty) {}

// The previous lists are let go, not cleared, so other copies that share them keep their names and
// types.
QRXRecordSet& QRXRecordSet::operator=(const QRXRecordSet& source) {
  if (this != &source) {
    mDatas = source.mDatas;
    mCurrentPosition = source.mCurrentPosition;
    mFieldCount = source.mFieldCount;
    mRecordCount = source.mRecordCount;
    mColumnNames = source.mColumnNames;
    mColumnTypes = source.mColumnTypes;
    mIsEmpty = source.mIsEmpty;
  }
  return *this;
}

QRXRecordSet::~QRXRecordSet() = default;

void QRXRecordSet::InitializeWithRecordset(RecordSet* source) {
  // Raised before any member changes, so a failed call leaves the rows loaded earlier in place.
  if (source == nullptr) throw platform::NilObjectError(QStringLiteral("QRXRecordSet: no record set"));
  const int columns = source->FieldCount();
  mFieldCount = static_cast<quint32>(columns);
  // New lists: a copy made before keeps the ones it shares.
  mColumnNames = std::make_shared<QStringList>();
  mColumnTypes = std::make_shared<QList<qint64>>();
  for (int i = 0; i < columns; ++i) {
    mColumnNames->append(source->ColumnName(i));
    mColumnTypes->append(source->ColumnType(i));
  }
  // Only the rows from the source's cursor on are read, and only those are
  // counted: a count taken from the whole source would leave rows without
  // values at the end.
  mDatas.clear();
  // The reported count only sizes the buffer. A negative one is taken as 0, since the cast to
  // size_t would turn it into a huge reservation.
  mDatas.reserve(static_cast<size_t>(std::max<qint64>(source->RecordCount(), 0)) * static_cast<size_t>(columns));
  quint64 rows = 0;
  while (!source->IsEOF()) {
    // The source numbers its values from 1 but its names and types from 0; here all are 0-based,
    // so value k lands in column k - 1.
    for (int k = 1; k <= columns; ++k) mDatas.push_back(source->IdxField(k).Value());
    source->MoveNext();
    ++rows;
  }
  mRecordCount = rows;
  MoveFirst();
  // Columns decide, not rows: a result with columns but no rows is at its end, yet isEmpty answers
  // false.
  if (mFieldCount > 0) mIsEmpty = false;
}

void QRXRecordSet::MoveNext() {
  if (mCurrentPosition < mRecordCount) ++mCurrentPosition;
}

void QRXRecordSet::MovePrevious() {
  if (mCurrentPosition > 0) --mCurrentPosition;
}

void QRXRecordSet::MoveTo(quint64 row) {
  // The signed comparison also covers no rows: the last row is then -1 and every index is refused.
  // With 3 rows, 0 to 2 pass; a refused row leaves the cursor where it was.
  if (static_cast<qint64>(row) < 0 || static_cast<qint64>(row) > static_cast<qint64>(mRecordCount) - 1) {
    throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet.MoveTo: no row %1").arg(row));
  }
  mCurrentPosition = row;
}

quint64 QRXRecordSet::readRow() const {
  if (mRecordCount == 0) throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet: no row to read"));
  // With 3 rows and the cursor at 3, row 2 is read.
  return mCurrentPosition >= mRecordCount ? mRecordCount - 1 : mCurrentPosition;
}

void QRXRecordSet::checkColumn(quint32 column) const {
  // After Close the lists are empty while the counts stay: the lists decide.
  if (column >= mFieldCount || static_cast<qsizetype>(column) >= mColumnNames->size()) {
    throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet: no column %1").arg(column));
  }
}

qint64 QRXRecordSet::ColumnType(quint32 column) const {
  if (static_cast<qsizetype>(column) >= mColumnTypes->size()) {
    throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet.ColumnType: no column %1").arg(column));
  }
  return mColumnTypes->at(column);
}

QString QRXRecordSet::ColumnName(quint32 column) const {
  checkColumn(column);
  return mColumnNames->at(column);
}

QVariant QRXRecordSet::IdxField(quint32 column) const {
  checkColumn(column);
  const quint64 row = readRow();
  // With 4 columns, column 1 of row 2 is at 2 * 4 + 1 = 9.
  const size_t at = static_cast<size_t>(row) * mFieldCount + column;
  if (at >= mDatas.size()) throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet: no value"));
  return mDatas[at];
}

QVariant QRXRecordSet::Field(const QString& name) const {
  for (qsizetype i = 0; i < mColumnNames->size(); ++i) {
    // The first match decides even if its value is null, whereas HasField goes on to later columns
    // of that name.
    if (mColumnNames->at(i).compare(name, Qt::CaseInsensitive) == 0) return IdxField(static_cast<quint32>(i));
  }
  return QVariant();
}

bool QRXRecordSet::HasField(const QString& name, bool acceptNull) const {
  // Columns counted but no names left means closed; a set never loaded counts 0 columns and
  // answers false.
  if (mFieldCount > 0 && mColumnNames->isEmpty()) {
    throw platform::OutOfBoundsError(QStringLiteral("QRXRecordSet.HasField: the record set is closed"));
  }
  for (qsizetype i = 0; i < mColumnNames->size(); ++i) {
    if (mColumnNames->at(i).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (acceptNull) return true;
    // Reads a value, so with no rows a matching name raises OutOfBoundsError.
    if (!IdxField(static_cast<quint32>(i)).isNull()) return true;
  }
  return false;
}

QVariantList QRXRecordSet::Value() const {
  QVariantList row;
  // Tested before IdxField, which would repeat the last row at the end and raise after Close.
  if (mFieldCount == 0 || IsEOF()) return row;
  row.reserve(mFieldCount);
  for (quint32 k = 0; k < mFieldCount; ++k) row.append(IdxField(k));
  return row;
}

void QRXRecordSet::Close() {
  mDatas.clear();
  mDatas.shrink_to_fit();
  // Cleared in place, which is how copies sharing the lists lose their names too.
  mColumnNames->clear();
  mColumnTypes->clear();
  // No row count exceeds this, so IsEOF holds although mRecordCount is kept.
  mCurrentPosition = std::numeric_limits<quint64>::max();
}

// The walk moves its own copy's cursor, not the source's; copies of one iterator share that
// cursor.
QRXRecordSet::Iterator::Iterator(const QRXRecordSet& source) : mRows(std::make_shared<QRXRecordSet>(source)) {}

bool QRXRecordSet::Iterator::MoveNext() {
  if (mRows == nullptr) return false;
  // The first step stays on the row the walk began with.
  if (mStarted) mRows->MoveNext();
  mStarted = true;
  return !mRows->IsEOF();
}

QRXRecordSet::Iterator& QRXRecordSet::Iterator::operator++() {
  // At the end mCurrent keeps the last row; the comparison with end() stops the loop.
  if (MoveNext()) mCurrent = mRows->Value();
  return *this;
}

QRXRecordSet::Iterator QRXRecordSet::begin() const {
  Iterator walk(*this);
  // This first step loads the current row into mCurrent without moving; with no row there, walk
  // already equals end().
  ++walk;
  return walk;
}
