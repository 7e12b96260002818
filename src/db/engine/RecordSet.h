// RecordSet: the rows of a query result, copied out of the engine when the
// query runs, with a cursor over them.
//
// Each cell keeps the engine's value as one of five kinds (NULL, 64-bit
// integer, double, text, bytes); each column keeps its field type code
// (FieldTypes.h), its name and, when the engine reports it, the table and
// column the value came from. Texts and bytes live in one arena per record
// set, so a result of millions of rows costs one allocation per few
// thousand rows rather than one per cell, and the copy stays close to the
// cost of stepping through the rows (see GrowableBuffer). NULL stays distinct from the empty
// text all the way to the caller (DatabaseField::IsNull).
//
// A result drawn from one table that includes that table's primary key can
// be edited in place: Edit, then the field setters, then Update writes the
// changed columns with "UPDATE ... WHERE key = ?"; DeleteRecord removes the
// current row the same way. The statements go through the connection that
// made the record set, whose error state reports a failure.
//
// Columns are asked by 1-based index (IdxField) or by name (Field, letter
// case ignored); ColumnType takes a 0-based index as the historical API did.
#pragma once

#include "db/engine/FieldTypes.h"
#include "db/engine/GrowableBuffer.h"
#include "db/engine/ValueText.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class RecordSet;

// One column of the current row of a record set: a light handle that stays
// valid as long as its record set does and always reads the row the cursor
// stands on. A handle for an unknown column reads as NULL and refuses writes.
class DatabaseField {
public:
  DatabaseField() = default;
  DatabaseField(RecordSet* set, int column) : mSet(set), mColumn(column) {}

  bool isValid() const { return mSet != nullptr && mColumn >= 0; }
  QString Name() const;
  int Type() const;  // field type code of the column
  // The field type code of the value itself: in a column that declares no
  // type, the kind the value was stored as (kInt64, kDouble, kText or
  // kBinary; the column's type for NULL); elsewhere the column's type.
  int ValueType() const;
  // The column declares no type (ColumnInfo::untyped).
  bool IsUntyped() const;

  // ---- reads; a NULL value reads as "", 0, 0.0, false, no date
  bool IsNull() const;
  QString StringValue() const;
  qint64 IntegerValue() const;
  qint64 Int64Value() const { return IntegerValue(); }
  double DoubleValue() const;
  qint64 CurrencyValue() const;  // 1/10000 units
  bool BooleanValue() const;
  std::optional<platform::DateTime> DateValue() const;
  QByteArray NativeValue() const;  // bytes; UTF-8 for text
  QVariant Value() const;          // null QVariant for NULL
  // NativeValue's bytes without a copy of their own: a text's or bytes'
  // are viewed where the record set keeps them, an integer's digits are
  // written into the scratch, any other value's are kept in it. The view
  // lasts until the cursor moves or the scratch is used again.
  struct NativeScratch {
    char digits[24];
    QByteArray bytes;
  };
  QByteArrayView NativeBytes(NativeScratch& scratch) const;

  // ---- writes, while the record set is being edited (RecordSet::Edit)
  void StringValue(const QString& value);
  void IntegerValue(qint64 value);
  void DoubleValue(double value);
  void CurrencyValue(qint64 tenThousandths);
  void BooleanValue(bool value);
  void DateValue(const platform::DateTime& value);
  void NativeValue(const QByteArray& value);
  void Value(const QVariant& value);  // null QVariant writes NULL
  void SetNull();

private:
  // The general conversions; the common cases are inline below RecordSet.
  QString stringSlow() const;
  qint64 integerSlow() const;
  double doubleSlow() const;

  RecordSet* mSet = nullptr;
  int mColumn = -1;  // 0-based
};

class RecordSet {
public:
  // What the engine tells about one result column.
  struct ColumnInfo {
    QString name;
    int type = FieldTypes::kUnknown;
    bool typeFromValues = false;  // no declared type: take the first value's kind
    // The column declares no type (SQLite), so each value keeps a kind of
    // its own: an integer, a real, a text or bytes, whatever the others are.
    bool untyped = false;
    QString sourceSchema;  // where the value came from, when the engine says
    QString sourceTable;
    QString sourceColumn;
    unsigned int sourceTableOid = 0;  // PostgreSQL: the table's OID and column number
    int sourceColumnNumber = 0;
    bool isKey = false;  // part of the source table's primary key, when known

    static ColumnInfo named(const QString& name, int type) {
      ColumnInfo info;
      info.name = name;
      info.type = type;
      return info;
    }
  };

  RecordSet() = default;
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  // ---- shape
  int FieldCount() const { return static_cast<int>(mColumns.size()); }
  qint64 RecordCount() const { return mRowCount - mDeletedCount; }
  QString ColumnName(int index0) const;
  int ColumnType(int index0) const;            // 0-based, as the historical API
  int ColumnIndex(const QString& name) const;  // 1-based; 0 when there is no such column
  bool HasColumn(const QString& name) const { return ColumnIndex(name) > 0; }
  const ColumnInfo& columnInfo(int index0) const { return mColumns.at(index0); }

  // ---- cursor; a new record set stands on its first row
  void MoveFirst();
  void MoveNext() {  // inline: the loop of every reader
    if (mEditing) CancelEdit();
    if (mCursor < mRowCount) ++mCursor;
    if (mDeletedCount > 0) skipDeletedForward();
    syncRow();
  }
  void MovePrevious();
  void MoveLast();
  bool IsEOF() const { return mCursor >= mRowCount || RecordCount() <= 0; }  // past the last row
  bool IsBOF() const;  // before the first row (always true when empty)

  // ---- fields of the current row
  DatabaseField Field(const QString& name);
  DatabaseField IdxField(int index1);

  // ---- editing of a one-table result through its primary key
  bool Edit();          // false (with the connection's error set) when not editable
  bool Update();        // writes the changed columns; false on failure, edit mode kept
  bool DeleteRecord();  // deletes the current row; the cursor moves to the next one
  void CancelEdit();
  bool IsEditing() const { return mEditing; }
  bool IsEditable();  // resolves the source table and its key once

  // Drops the rows and the link to the connection.
  void Close();

  // ---- filling, for the engines (row by row, cell by cell, left to right)
  void setOwner(const std::weak_ptr<Database>& owner) { mOwner = owner; }
  void addColumn(const ColumnInfo& info);
  // The columns of a record set described before (a statement run again).
  void copyColumnsFrom(const RecordSet& described);
  void reserveRows(qint64 rows);
  void appendNull() { newCell(kNull).i = 0; }
  void appendInteger(qint64 value) { newCell(kInt).i = value; }
  void appendDouble(double value) { newCell(kDouble).d = value; }
  void appendText(const char* utf8, qsizetype size) {
    const quint64 offset = mText.size();
    if (size > 0) mText.append(utf8, static_cast<size_t>(size));
    Cell& cell = newCell(kText);
    cell.offset = offset;
    cell.size = static_cast<quint32>(size);
  }
  void appendBlob(const char* bytes, qsizetype size);
  // Ends the filling: counts the rows, gives untyped columns the type of
  // their first value and moves to the first row.
  void finish();

  // ---- blocks of a streamed read (Database::SQLSelectInBlocks)
  // Drops the rows, keeping the columns, the owner and the memory, so that
  // the next block is filled into the same room.
  void clearRows();
  // A record set with the same columns, owner and edit target, no rows.
  std::shared_ptr<RecordSet> emptyCopy() const;
  // Columns typed by their first value keep the type found so far.
  void settleColumnTypes();

  // Replaces the texts of one column (1-based), row by row, by the integer
  // the function gives for each: a query's key values made the records' ids
  // (db/RecordNames.h). Other cells of the column stay as they are; the
  // column then reads as a 64-bit integer column.
  void replaceColumnTexts(int index1, const std::function<qint64(const QString&)>& integerOf);

  // Set by the connection when it resolves the edit target: the table as
  // SQL text (quoted, schema-qualified when needed) and the key columns.
  void setEditTarget(const QString& tableSql, const std::vector<int>& keyColumns);
  void setColumnSource(int index0, const QString& table, const QString& column);

private:
  friend class DatabaseField;

  enum Kind : quint8 { kNull, kInt, kDouble, kText, kBlob };
  struct Cell {
    union {
      qint64 i;
      double d;
      quint64 offset;  // into mText, for texts and bytes
    };
    quint32 size;
    Kind kind;
  };
  static_assert(sizeof(Cell) == 16, "cells are packed two to a cache line pair");

  const Cell* currentCell(int column) const {
    if (!mRow || static_cast<unsigned>(column) >= mColumnCount) return nullptr;
    return mEditing ? editedCell(column) : mRow + column;
  }
  // The cells of the row under the cursor, none past either end. Cells do
  // not move once the set is filled, so the pointer stays good until the
  // cursor moves.
  void syncRow() {
    mRow = mCursor >= 0 && mCursor < mRowCount ? cells() + static_cast<size_t>(mCursor) * mColumnCount : nullptr;
  }
  const Cell* editedCell(int column) const;
  QString textOf(const Cell& cell) const;
  QByteArray bytesOf(const Cell& cell) const;
  QVariant variantOf(const Cell& cell) const;
  qint64 rowOfCursor() const { return mCursor; }
  bool rowIsDeleted(qint64 row) const { return mDeletedCount > 0 && mDeleted[row]; }
  void skipDeletedForward();
  void skipDeletedBackward();
  void setPending(int column, const QVariant& value);
  Cell cellFromVariant(int column, const QVariant& value);
  bool editFailure(qint64 code, const QString& message);

  std::vector<ColumnInfo> mColumns;
  QHash<QString, int> mIndexByLowerName;  // 0-based
  Cell* cells() { return reinterpret_cast<Cell*>(mCellBytes.data()); }
  const Cell* cells() const { return reinterpret_cast<const Cell*>(mCellBytes.data()); }
  Cell& newCell(Kind kind) {
    Cell& cell = *reinterpret_cast<Cell*>(mCellBytes.append(sizeof(Cell)));
    cell.size = 0;
    cell.kind = kind;
    return cell;
  }

  GrowableBuffer mCellBytes;  // the cells, row-major
  GrowableBuffer mText;       // the bytes of texts and blobs
  qint64 mRowCount = 0;
  qint64 mCursor = 0;          // -1 BOF, mRowCount EOF
  const Cell* mRow = nullptr;  // the cursor's row (syncRow)
  unsigned mColumnCount = 0;
  std::vector<bool> mDeleted;
  qint64 mDeletedCount = 0;

  std::weak_ptr<Database> mOwner;
  bool mEditTargetResolved = false;
  QString mEditTable;            // empty: not editable
  std::vector<int> mKeyColumns;  // 0-based
  bool mEditing = false;
  QString mNotEditableReason;
  std::vector<std::optional<Cell>> mPending;  // written by the field setters while editing
};

using RecordSetPtr = std::shared_ptr<RecordSet>;

inline QString DatabaseField::StringValue() const {
  if (mSet)
    if (const RecordSet::Cell* cell = mSet->currentCell(mColumn); cell && cell->kind == RecordSet::kText)
      return ValueText::fromUtf8(QByteArrayView(mSet->mText.data() + cell->offset, cell->size));
  return stringSlow();
}

inline qint64 DatabaseField::IntegerValue() const {
  if (mSet)
    if (const RecordSet::Cell* cell = mSet->currentCell(mColumn); cell && cell->kind == RecordSet::kInt) return cell->i;
  return integerSlow();
}

inline double DatabaseField::DoubleValue() const {
  if (mSet)
    if (const RecordSet::Cell* cell = mSet->currentCell(mColumn); cell && cell->kind == RecordSet::kDouble)
      return cell->d;
  return doubleSlow();
}
