// RecordSet: copied query results, their cursor and their in-place editing.
#include "db/engine/RecordSet.h"

#include "db/engine/Database.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/ValueText.h"
#include "platform/Errors.h"

#include <charconv>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- filling

void RecordSet::addColumn(const ColumnInfo& info) {
  // The index is taken before the push, so it is the 0-based position of the new column.
  const int index = static_cast<int>(mColumns.size());
  mColumns.push_back(info);
  mColumnCount = static_cast<unsigned>(mColumns.size());
  const QString key = info.name.toLower();
  // The first column of a name keeps it. With columns "Id" and "ID" the key "id" stays at 0, so
  // Field finds the first and the second is reached through IdxField(2).
  if (!mIndexByLowerName.contains(key)) mIndexByLowerName.insert(key, index);
}

// The list, its count and the name index must describe the same columns, so they are copied
// together. currentCell checks its bound against the count, not against the list.
void RecordSet::copyColumnsFrom(const RecordSet& described) {
  mColumns = described.mColumns;
  mColumnCount = described.mColumnCount;
  mIndexByLowerName = described.mIndexByLowerName;
}

// Needs the columns to be added first, since without them there is no row width and nothing is
// reserved. 1000 rows of 5 columns reserve 1000 * 5 * 16 = 80000 bytes. The room for texts is not
// reserved here.
void RecordSet::reserveRows(qint64 rows) {
  if (rows > 0 && !mColumns.empty()) mCellBytes.reserve(static_cast<size_t>(rows) * mColumns.size() * sizeof(Cell));
}

// Stores the bytes as a text cell and then changes the kind of that cell, which is the last one in
// the buffer: after 48 bytes of cells, 48 / 16 - 1 = 2.
void RecordSet::appendBlob(const char* bytes, qsizetype size) {
  appendText(bytes, size);
  cells()[mCellBytes.size() / sizeof(Cell) - 1].kind = kBlob;
}

void RecordSet::finish() {
  const size_t columns = mColumns.size();
  // Rows are not counted while they are filled; the count comes from the cells. 12 cells in 4
  // columns make 3 rows, so the engine must append one cell for every column of a row, NULLs
  // included.
  mRowCount = columns == 0 ? 0 : static_cast<qint64>(mCellBytes.size() / sizeof(Cell) / columns);
  for (size_t c = 0; c < columns; ++c) {
    ColumnInfo& info = mColumns[c];
    if (!info.typeFromValues) continue;
    // Starts over at each finish, so a column holding nothing but NULLs ends as kUnknown.
    // typeFromValues stays set, which lets the next block of a streamed read look again unless
    // settleColumnTypes has fixed the type.
    info.type = FieldTypes::kUnknown;
    for (qint64 row = 0; row < mRowCount; ++row) {
      const Kind kind = cells()[static_cast<size_t>(row) * columns + c].kind;
      // NULL tells nothing about the type: the values NULL, NULL, 7, 'x' give kInt64.
      if (kind == kNull) continue;
      info.type = kind == kInt      ? FieldTypes::kInt64
                  : kind == kDouble ? FieldTypes::kDouble
                  : kind == kText   ? FieldTypes::kText
                                    : FieldTypes::kBinary;
      break;
    }
  }
  mCursor = 0;
  // mRow is first set here, once the cells have stopped moving. Until then currentCell gives no
  // cell.
  syncRow();
}

void RecordSet::clearRows() {
  CancelEdit();
  mCellBytes.rewind();
  mText.rewind();
  mRowCount = 0;
  mCursor = 0;
  // The old pointer would lead into cells that the next block overwrites, so fields read as NULL
  // until finish sets it again.
  mRow = nullptr;
  mDeleted.clear();
  mDeletedCount = 0;
}

// The columns go through addColumn, which rebuilds the name index and the count. An edit target
// that is already resolved is taken over with its reason, so the copy does not ask the connection
// again.
std::shared_ptr<RecordSet> RecordSet::emptyCopy() const {
  auto copy = std::make_shared<RecordSet>();
  for (const ColumnInfo& info : mColumns) copy->addColumn(info);
  copy->mOwner = mOwner;
  copy->mEditTargetResolved = mEditTargetResolved;
  copy->mEditTable = mEditTable;
  copy->mKeyColumns = mKeyColumns;
  copy->mNotEditableReason = mNotEditableReason;
  return copy;
}

// Fixes each type that has been found. If the first block gave kInt64 and the next one starts with
// a text, the column stays kInt64; a column with only NULLs so far remains open for a later block.
void RecordSet::settleColumnTypes() {
  for (ColumnInfo& info : mColumns)
    if (info.typeFromValues && info.type != FieldTypes::kUnknown) info.typeFromValues = false;
}

void RecordSet::replaceColumnTexts(int index1, const std::function<qint64(const QString&)>& integerOf) {
  const int column = index1 - 1;
  if (column < 0 || column >= FieldCount()) return;
  const size_t columns = mColumns.size();
  for (qint64 row = 0; row < mRowCount; ++row) {
    Cell& cell = cells()[static_cast<size_t>(row) * columns + static_cast<size_t>(column)];
    if (cell.kind != kText) continue;
    // The text must be read before the cell is changed, because the integer and the text's offset
    // share the same eight bytes. The function is called once per text cell, repeated texts
    // included.
    const qint64 value = integerOf(textOf(cell));
    cell.kind = kInt;
    cell.size = 0;
    cell.i = value;
  }
  mColumns[static_cast<size_t>(column)].type = FieldTypes::kInt64;
  mColumns[static_cast<size_t>(column)].typeFromValues = false;
}

// Marks the target as resolved, so IsEditable uses it without asking the connection. The key
// columns index into mColumns and must lie within it, as Update and DeleteRecord use them
// unchecked.
void RecordSet::setEditTarget(const QString& tableSql, const std::vector<int>& keyColumns) {
  mEditTable = tableSql;
  mKeyColumns = keyColumns;
  mEditTargetResolved = true;
}

// The source column, not the result's name, goes into the SQL of Update and DeleteRecord. For
// "SELECT Name AS Label" the field is found as Label but written as Name.
void RecordSet::setColumnSource(int index0, const QString& table, const QString& column) {
  if (index0 < 0 || index0 >= FieldCount()) return;
  mColumns[index0].sourceTable = table;
  mColumns[index0].sourceColumn = column;
}

// The columns remain, so the shape can still be asked. With the owner gone, Update and
// DeleteRecord return false and no error is recorded anywhere.
void RecordSet::Close() {
  clearRows();
  mCellBytes.clear();
  mText.clear();
  mOwner.reset();
}

// ------------------------------------------------------------------ shape

QString RecordSet::ColumnName(int index0) const {
  return index0 >= 0 && index0 < FieldCount() ? mColumns[index0].name : QString();
}

int RecordSet::ColumnType(int index0) const {
  return index0 >= 0 && index0 < FieldCount() ? mColumns[index0].type : FieldTypes::kNone;
}

int RecordSet::ColumnIndex(const QString& name) const {
  // Asked for every column of every record a run writes. Names are nearly
  // always ASCII, and an ASCII name is lowered here without the Unicode
  // tables (toLower changes A to Z alone there); the copy is made only at
  // the first capital.
  QString lowered = name;
  for (qsizetype i = 0; i < lowered.size(); ++i) {
    const char16_t c = lowered.at(i).unicode();
    if (c >= 0x80) {
      // Starts again from the full name, since the key was made by toLower in addColumn and must
      // be matched by the same rule.
      lowered = name.toLower();
      break;
    }
    if (c >= u'A' && c <= u'Z') lowered[i] = QChar(c + (u'a' - u'A'));
  }
  const auto it = mIndexByLowerName.constFind(lowered);
  // The map holds 0-based positions; adding 1 leaves 0 free to mean "not found", which Field turns
  // into -1.
  return it == mIndexByLowerName.constEnd() ? 0 : it.value() + 1;
}

// ----------------------------------------------------------------- cursor

void RecordSet::skipDeletedForward() {
  while (mCursor >= 0 && mCursor < mRowCount && rowIsDeleted(mCursor)) ++mCursor;
}

// Stops at -1, the position before the first row, when no undeleted row is left in that direction.
void RecordSet::skipDeletedBackward() {
  while (mCursor >= 0 && mCursor < mRowCount && rowIsDeleted(mCursor)) --mCursor;
}

void RecordSet::MoveFirst() {
  CancelEdit();
  // In an empty set 0 equals mRowCount, so the cursor stands past the end at once and mRow becomes
  // null.
  mCursor = 0;
  skipDeletedForward();
  syncRow();
}

void RecordSet::MovePrevious() {
  CancelEdit();
  // The cursor does not go below -1. With row 3 deleted, a step back from row 4 first lands on 3
  // and is then carried on to 2.
  if (mCursor >= 0) --mCursor;
  skipDeletedBackward();
  syncRow();
}

void RecordSet::MoveLast() {
  CancelEdit();
  // In an empty set this gives -1, which syncRow treats as no current row.
  mCursor = mRowCount - 1;
  skipDeletedBackward();
  syncRow();
}

bool RecordSet::IsBOF() const { return RecordCount() <= 0 || mCursor < 0; }

DatabaseField RecordSet::Field(const QString& name) { return DatabaseField(this, ColumnIndex(name) - 1); }

DatabaseField RecordSet::IdxField(int index1) {
  return DatabaseField(this, index1 >= 1 && index1 <= FieldCount() ? index1 - 1 : -1);
}

// While a row is edited, a field that was already set reads back its new value and the others read
// the stored one. currentCell has checked the column and the row before calling this, and Edit has
// given mPending one entry per column.
const RecordSet::Cell* RecordSet::editedCell(int column) const {
  if (mPending[column]) return &*mPending[column];
  return &cells()[static_cast<size_t>(mCursor) * mColumns.size() + column];
}

QString RecordSet::textOf(const Cell& cell) const {
  switch (cell.kind) {
    case kNull: return QString();
    case kInt: return QString::number(cell.i);
    case kDouble: return ValueText::fromDouble(cell.d);
    case kText:
    case kBlob: return ValueText::fromUtf8(QByteArrayView(mText.data() + cell.offset, cell.size));
  }
  return QString();
}

QByteArray RecordSet::bytesOf(const Cell& cell) const {
  // Copies the stored bytes as they are. Going through QString could change bytes that are not
  // valid UTF-8.
  if (cell.kind == kText || cell.kind == kBlob) return QByteArray(mText.data() + cell.offset, cell.size);
  return textOf(cell).toUtf8();
}

// Keeps the kind of the cell, so Update and DeleteRecord bind an integer key as an integer and not
// as its digits.
QVariant RecordSet::variantOf(const Cell& cell) const {
  switch (cell.kind) {
    case kNull: return QVariant();
    case kInt: return QVariant::fromValue(cell.i);
    case kDouble: return QVariant(cell.d);
    case kText: return QVariant(textOf(cell));
    case kBlob: return QVariant(bytesOf(cell));
  }
  return QVariant();
}

// ---------------------------------------------------------------- editing

bool RecordSet::editFailure(qint64 code, const QString& message) {
  // The connection may be gone already; the message is then dropped and the caller only sees
  // false.
  if (auto owner = mOwner.lock()) owner->setError(code, message);
  return false;
}

bool RecordSet::IsEditable() {
  if (!mEditTargetResolved) {
    // Set before the attempt, so a refusal is remembered too: later calls answer from mEditTable
    // and Edit can repeat the stored reason.
    mEditTargetResolved = true;
    auto owner = mOwner.lock();
    if (!owner) {
      mNotEditableReason = QStringLiteral("the record set has no connection");
    } else if (!owner->resolveEditTarget(*this, &mNotEditableReason)) {
      mEditTable.clear();
      mKeyColumns.clear();
    }
  }
  return !mEditTable.isEmpty();
}

bool RecordSet::Edit() {
  // Clears an earlier error, so that whatever the connection reports after a false result belongs
  // to this call.
  if (auto owner = mOwner.lock()) owner->clearError();
  if (mCursor < 0 || mCursor >= mRowCount)
    return editFailure(Database::kRowNotFound, QStringLiteral("There is no current record to edit."));
  if (!IsEditable())
    return editFailure(Database::kNotEditable, QStringLiteral("The record set is not editable: ") + mNotEditableReason);
  mEditing = true;
  // One empty entry per column. Calling Edit again on the same row therefore discards the values
  // set so far.
  mPending.assign(mColumns.size(), std::nullopt);
  return true;
}

void RecordSet::CancelEdit() {
  mEditing = false;
  mPending.clear();
}

RecordSet::Cell RecordSet::cellFromVariant(int column, const QVariant& value) {
  Cell cell;
  cell.i = 0;
  cell.size = 0;
  cell.kind = kNull;
  if (value.isNull()) return cell;
  // The column's type only guides how other values, dates for example, are turned into text.
  // Booleans and integers become kInt and floating-point numbers kDouble, whatever the column's
  // type.
  const int type = mColumns[column].type;
  const QMetaType meta = value.metaType();
  if (meta == QMetaType::fromType<bool>() || meta == QMetaType::fromType<qint64>() ||
      meta == QMetaType::fromType<int>() || meta == QMetaType::fromType<qlonglong>()) {
    cell.i = value.toLongLong();
    cell.kind = kInt;
    return cell;
  }
  if (meta == QMetaType::fromType<double>() || meta == QMetaType::fromType<float>()) {
    cell.d = value.toDouble();
    cell.kind = kDouble;
    return cell;
  }
  const bool bytes = meta == QMetaType::fromType<QByteArray>();
  const QByteArray data = bytes ? value.toByteArray() : DatabaseRecord::textOf(type, value).toUtf8();
  // The new bytes go to the end of the same arena as the query's texts. The cell holds an offset
  // rather than a pointer, so it remains right if the arena moves while growing. CancelEdit drops
  // the cell but leaves the bytes in place.
  cell.offset = mText.size();
  cell.size = static_cast<quint32>(data.size());
  cell.kind = bytes ? kBlob : kText;
  mText.append(data.constData(), static_cast<size_t>(data.size()));
  return cell;
}

void RecordSet::setPending(int column, const QVariant& value) {
  // Without Edit there is no entry in mPending to write to, so the write is refused before the
  // vector is touched.
  if (!mEditing)
    throw platform::UnsupportedOperationError(QStringLiteral("RecordSet: a field is written outside Edit/Update"));
  mPending[column] = cellFromVariant(column, value);
}

bool RecordSet::Update() {
  auto owner = mOwner.lock();
  if (!owner) return false;
  owner->clearError();
  if (!mEditing) return editFailure(Database::kNotEditable, QStringLiteral("Update without Edit."));
  // The statement's text is written in one piece: a run of edits (an
  // import) writes it for every record.
  QString sql = QStringLiteral("UPDATE ") + mEditTable + QStringLiteral(" SET ");
  // The values must stand in the order of the question marks: first those of SET, then the key.
  // Setting Name to 'x' in the record with Id 7 binds 'x', 7 to "SET Name = ? WHERE Id = ?", apart
  // from the quoting.
  QVariantList values;
  values.reserve(FieldCount() + static_cast<qsizetype>(mKeyColumns.size()));
  std::vector<int> changed;
  for (int c = 0; c < FieldCount(); ++c) {
    if (!mPending[c]) continue;
    // A computed column has no place in the table to write to. This returns before any statement
    // runs, and the pending values are kept.
    if (mColumns[c].sourceColumn.isEmpty())
      return editFailure(Database::kNotEditable,
                         QStringLiteral("The column %1 does not come from the table.").arg(mColumns[c].name));
    if (!changed.empty()) sql += u", ";
    sql += owner->QuoteIdentifier(mColumns[c].sourceColumn);
    sql += u" = ?";
    values << variantOf(*mPending[c]);
    changed.push_back(c);
  }
  // Edit followed by Update with no field set counts as success and sends nothing to the database.
  if (changed.empty()) {
    CancelEdit();
    return true;
  }
  const size_t base = static_cast<size_t>(mCursor) * mColumns.size();
  sql += u" WHERE ";
  for (size_t k = 0; k < mKeyColumns.size(); ++k) {
    const int key = mKeyColumns[k];
    // The key comes from the stored cells, not from mPending, so a changed key still finds its
    // record: setting Id from 7 to 8 gives SET Id = 8 WHERE Id = 7.
    const Cell& cell = cells()[base + key];
    // In SQL a comparison "= NULL" matches no row, so the record could not be found by such a key.
    if (cell.kind == kNull) return editFailure(Database::kNotEditable, QStringLiteral("The record's key is NULL."));
    if (k > 0) sql += u" AND ";
    sql += owner->QuoteIdentifier(mColumns[key].sourceColumn);
    sql += u" = ?";
    values << variantOf(cell);
  }
  // Kept: a run of edits (an import) updates the same columns record
  // after record.
  PreparedStatementPtr statement = owner->PrepareKept(sql);
  if (!statement) return false;
  statement->BindAll(values);
  if (!statement->SQLExecute()) return false;
  if (owner->RowsAffected() < 1)
    return editFailure(Database::kRowNotFound,
                       QStringLiteral("The record was not updated: it was changed or deleted by someone else."));
  // The row takes the new values only after the database has accepted them. This must come before
  // CancelEdit, which empties mPending. The cells are overwritten in place, so mRow stays good.
  for (int c : changed) cells()[base + c] = *mPending[c];
  CancelEdit();
  return true;
}

bool RecordSet::DeleteRecord() {
  auto owner = mOwner.lock();
  if (!owner) return false;
  owner->clearError();
  // Pending values are dropped even when the deletion is then refused.
  CancelEdit();
  if (mCursor < 0 || mCursor >= mRowCount)
    return editFailure(Database::kRowNotFound, QStringLiteral("There is no current record to delete."));
  if (!IsEditable())
    return editFailure(Database::kNotEditable, QStringLiteral("The record set is not editable: ") + mNotEditableReason);
  const size_t base = static_cast<size_t>(mCursor) * mColumns.size();
  QStringList conditions;
  QVariantList values;
  for (int key : mKeyColumns) {
    const Cell& cell = cells()[base + key];
    if (cell.kind == kNull) return editFailure(Database::kNotEditable, QStringLiteral("The record's key is NULL."));
    conditions << owner->QuoteIdentifier(mColumns[key].sourceColumn) + QStringLiteral(" = ?");
    values << variantOf(cell);
  }
  PreparedStatementPtr statement = owner->Prepare(QStringLiteral("DELETE FROM ") + mEditTable +
                                                  QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
  if (!statement) return false;
  statement->BindAll(values);
  if (!statement->SQLExecute()) return false;
  if (owner->RowsAffected() < 1)
    return editFailure(Database::kRowNotFound, QStringLiteral("The record to delete was not found."));
  // The marks are allocated at the first deletion. rowIsDeleted checks mDeletedCount first, so it
  // does not index the vector while it is still empty.
  if (mDeleted.empty()) mDeleted.assign(static_cast<size_t>(mRowCount), false);
  // The row's cells stay where they are and mRowCount does not change, so the positions of other
  // rows remain valid. RecordCount subtracts the deleted rows.
  mDeleted[static_cast<size_t>(mCursor)] = true;
  ++mDeletedCount;
  // Deleting row 1 of 0, 1, 2 moves to row 2; deleting row 2 after that leaves the cursor at 3,
  // past the end.
  skipDeletedForward();
  syncRow();
  return true;
}

// ---------------------------------------------------------- DatabaseField

QString DatabaseField::Name() const { return mSet ? mSet->ColumnName(mColumn) : QString(); }

int DatabaseField::Type() const { return mSet ? mSet->ColumnType(mColumn) : FieldTypes::kNone; }

bool DatabaseField::IsUntyped() const {
  // isValid only tests for a set and a column of 0 or more. The upper bound is tested here because
  // columnInfo uses at(), which throws beyond the end.
  return isValid() && mColumn < mSet->FieldCount() && mSet->columnInfo(mColumn).untyped;
}

int DatabaseField::ValueType() const {
  if (!isValid() || mColumn >= mSet->FieldCount()) return FieldTypes::kNone;
  const int columnType = mSet->ColumnType(mColumn);
  if (!mSet->columnInfo(mColumn).untyped) return columnType;
  const RecordSet::Cell* cell = mSet->currentCell(mColumn);
  // Having no current row is handled like NULL and gives the column's type. In an untyped column
  // holding 5 and then 'x', the result is kInt64 on the first row and kText on the second.
  switch (cell ? cell->kind : RecordSet::kNull) {
    case RecordSet::kInt: return FieldTypes::kInt64;
    case RecordSet::kDouble: return FieldTypes::kDouble;
    case RecordSet::kText: return FieldTypes::kText;
    case RecordSet::kBlob: return FieldTypes::kBinary;
    case RecordSet::kNull: break;
  }
  return columnType;
}

bool DatabaseField::IsNull() const {
  // An unknown column is -1, which currentCell compares as a very large unsigned number and so
  // finds no cell. Such a handle, like one read past the last row, reports NULL.
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  return !cell || cell->kind == RecordSet::kNull;
}

QString DatabaseField::stringSlow() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  return cell ? mSet->textOf(*cell) : QString();
}

qint64 DatabaseField::integerSlow() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return 0;
  switch (cell->kind) {
    case RecordSet::kInt: return cell->i;
    // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2. Infinities and NaN give
    // 0.
    case RecordSet::kDouble: return std::isfinite(cell->d) ? static_cast<qint64>(cell->d) : 0;
    case RecordSet::kText:
    case RecordSet::kBlob: return ValueText::toInteger(mSet->textOf(*cell));
    case RecordSet::kNull: break;
  }
  return 0;
}

double DatabaseField::doubleSlow() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return 0.0;
  switch (cell->kind) {
    case RecordSet::kInt: return static_cast<double>(cell->i);
    case RecordSet::kDouble: return cell->d;
    case RecordSet::kText:
    // Reads the number straight from the stored bytes, without building a QString first.
    case RecordSet::kBlob: return ValueText::toDouble(QByteArrayView(mSet->mText.data() + cell->offset, cell->size));
    case RecordSet::kNull: break;
  }
  return 0.0;
}

qint64 DatabaseField::CurrencyValue() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return 0;
  switch (cell->kind) {
    case RecordSet::kInt: return cell->i * 10000;
    // Rounds to the nearest unit where IntegerValue cuts off: 1.23456 becomes 12345.6 and then
    // 12346.
    case RecordSet::kDouble: return std::isfinite(cell->d) ? std::llround(cell->d * 10000.0) : 0;
    case RecordSet::kText:
    case RecordSet::kBlob: return ValueText::toCurrency(mSet->textOf(*cell));
    case RecordSet::kNull: break;
  }
  return 0;
}

bool DatabaseField::BooleanValue() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return false;
  switch (cell->kind) {
    case RecordSet::kInt: return cell->i != 0;
    case RecordSet::kDouble: return cell->d != 0.0;
    case RecordSet::kText:
    case RecordSet::kBlob: return ValueText::toBoolean(mSet->textOf(*cell));
    case RecordSet::kNull: break;
  }
  return false;
}

std::optional<platform::DateTime> DatabaseField::DateValue() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  // Only text cells are read as dates; a number or bytes give no date even though IsNull is false.
  if (!cell || cell->kind != RecordSet::kText) return std::nullopt;
  return ValueText::toDate(mSet->textOf(*cell));
}

QByteArray DatabaseField::NativeValue() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  return cell ? mSet->bytesOf(*cell) : QByteArray();
}

QByteArrayView DatabaseField::NativeBytes(NativeScratch& scratch) const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return {};
  switch (cell->kind) {
    case RecordSet::kText:
    case RecordSet::kBlob: return QByteArrayView(mSet->mText.data() + cell->offset, cell->size);
    case RecordSet::kInt: {
      // The digits QString::number gives.
      const char* end = std::to_chars(scratch.digits, scratch.digits + sizeof scratch.digits, cell->i).ptr;
      // to_chars adds no terminating zero, so the length comes from its end pointer. The longest
      // value, -9223372036854775808, has 20 characters and fits into the 24.
      return QByteArrayView(scratch.digits, end - scratch.digits);
    }
    // The digits ValueText::fromDouble gives, without the text on the way.
    case RecordSet::kDouble:
      // The digits are stored in the scratch because the returned view does not own them and must
      // outlive this call.
      scratch.bytes = QByteArray::number(cell->d, 'g', QLocale::FloatingPointShortest);
      return scratch.bytes;
    default: scratch.bytes = mSet->bytesOf(*cell); return scratch.bytes;
  }
}

QVariant DatabaseField::Value() const {
  const RecordSet::Cell* cell = mSet ? mSet->currentCell(mColumn) : nullptr;
  if (!cell) return QVariant();
  // In a Boolean column the caller gets a bool whatever kind the cell has, so a stored integer 1
  // comes out as true. NULL is left out, as BooleanValue would turn it into false.
  if (Type() == FieldTypes::kBoolean && cell->kind != RecordSet::kNull) return QVariant(BooleanValue());
  return mSet->variantOf(*cell);
}

namespace {
[[noreturn]] void unknownColumn() { throw platform::NilObjectError(QStringLiteral("DatabaseField: no such column")); }
}  // namespace

void DatabaseField::Value(const QVariant& value) {
  // Reading an unknown column is tolerated, writing one is not. This test comes first, so a wrong
  // column throws NilObjectError even when the set is not being edited.
  if (!isValid()) unknownColumn();
  mSet->setPending(mColumn, value);
}

// A null QString is written as the empty text, not as NULL; SetNull is the way to write NULL.
void DatabaseField::StringValue(const QString& value) { Value(QVariant(value.isNull() ? QStringLiteral("") : value)); }
void DatabaseField::IntegerValue(qint64 value) { Value(QVariant::fromValue(value)); }
void DatabaseField::DoubleValue(double value) { Value(QVariant(value)); }
void DatabaseField::CurrencyValue(qint64 tenThousandths) { Value(QVariant(ValueText::fromCurrency(tenThousandths))); }
// Stored as the integer 1 or 0, so the pending value also reads back through IntegerValue.
void DatabaseField::BooleanValue(bool value) { Value(QVariant::fromValue(qint64(value ? 1 : 0))); }
void DatabaseField::DateValue(const platform::DateTime& value) { Value(QVariant::fromValue(value)); }
// Becomes a bytes cell whatever the column's type, and is therefore bound as a QByteArray by
// Update.
void DatabaseField::NativeValue(const QByteArray& value) { Value(QVariant(value)); }
void DatabaseField::SetNull() { Value(QVariant()); }
