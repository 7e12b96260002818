// QRXRecordSet: an in-memory copy of a whole query result. It reads every
// row of an engine record set once, keeps the values, column names and
// column types, and then answers the reading side of a record set (cursor,
// begin and end tests, values by name or by index, counts) without going
// back to the database. A range-for walks its rows:
//
//   for (const QVariantList& row : recordSet) ...
//
// (BOF and EOF are IsBOF and IsEOF here: EOF is a macro of the C library.)
//
// The cursor runs from 0 (the first row) to RecordCount() (past the last
// row). Value reads never use a row past the end: at or past it they read
// the last row. Close() sets the cursor to the largest UInt64.
//
// A copy shares its source's column-name and column-type lists (one list
// object for both), so closing either empties the names of the other; the
// values are copied.
//
// Out-of-range column indexes, MoveTo beyond the rows and value reads with
// no row raise platform::OutOfBoundsError; a missing source raises
// platform::NilObjectError.
#pragma once

#include "db/engine/RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

class QRXRecordSet {
public:
  // Empty (isEmpty true) for a null source; otherwise loaded from the
  // source's current row to its end.
  QRXRecordSet() = default;
  explicit QRXRecordSet(RecordSet* source);
  // Also the conversion where an engine record set is given in place of a
  // QRXRecordSet.
  QRXRecordSet(const RecordSetPtr& source);  // NOLINT(google-explicit-constructor)
  // A copy: values, counts and cursor; the two lists are shared.
  QRXRecordSet(const QRXRecordSet& source);
  QRXRecordSet& operator=(const QRXRecordSet& source);
  ~QRXRecordSet();

  // Loads the source from its current row to its end (the source is left
  // at its end). A null source raises NilObjectError.
  void InitializeWithRecordset(RecordSet* source);

  bool IsBOF() const { return mCurrentPosition == 0; }
  bool IsEOF() const { return mCurrentPosition >= mRecordCount; }
  void MoveFirst() { mCurrentPosition = 0; }
  void MoveLast() { mCurrentPosition = mRecordCount; }
  void MoveNext();
  void MovePrevious();
  void MoveTo(quint64 row);
  quint64 Position() const { return mCurrentPosition; }
  quint64 RecordCount() const { return mRecordCount; }
  quint32 FieldCount() const { return mFieldCount; }
  bool isEmpty() const { return mIsEmpty; }

  // The type code of a 0-based column, as the source reported it.
  qint64 ColumnType(quint32 column) const;
  QString ColumnName(quint32 column) const;
  // The value of the first column of that name (any case) in the read row;
  // a null QVariant when no column has that name.
  QVariant Field(const QString& name) const;
  // The value of a 0-based column in the read row.
  QVariant IdxField(quint32 column) const;
  // A column of that name exists and, unless acceptNull, holds a value in
  // the read row (a later column of the same name may hold it).
  bool HasField(const QString& name, bool acceptNull) const;
  // The read row's values in column order; empty at the end or without
  // columns.
  QVariantList Value() const;

  // Drops the values and the (shared) name and type lists; the counts stay.
  void Close();

  // ---- iteration: a walk over a copy, beginning with the current row
  class Iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = QVariantList;
    using difference_type = std::ptrdiff_t;
    using pointer = const QVariantList*;
    using reference = const QVariantList&;

    Iterator() = default;
    explicit Iterator(const QRXRecordSet& source);
    // Moves to the next row and tells whether there is one there.
    bool MoveNext();
    QVariantList Value() const { return mRows->Value(); }

    reference operator*() const { return mCurrent; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return atEnd() == other.atEnd(); }

  private:
    bool atEnd() const { return mRows == nullptr || mRows->IsEOF(); }
    std::shared_ptr<QRXRecordSet> mRows;
    bool mStarted = false;
    QVariantList mCurrent;
  };
  Iterator GetIterator() const { return Iterator(*this); }
  Iterator begin() const;
  Iterator end() const { return Iterator(); }

private:
  quint64 readRow() const;  // raises OutOfBoundsError when there is no row
  void checkColumn(quint32 column) const;

  std::vector<QVariant> mDatas;  // row-major, mRecordCount x mFieldCount
  quint64 mCurrentPosition = 0;
  quint32 mFieldCount = 0;
  quint64 mRecordCount = 0;
  std::shared_ptr<QStringList> mColumnNames = std::make_shared<QStringList>();
  std::shared_ptr<QList<qint64>> mColumnTypes = std::make_shared<QList<qint64>>();
  bool mIsEmpty = true;
};
