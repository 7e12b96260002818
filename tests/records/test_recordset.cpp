// The in-memory record set: loading, cursor, reads by name and index,
// copies sharing their column lists, Close, and iteration.
#include "records/QRXRecordSet.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

// An engine record set filled by hand: columns (id, name, note, name).
RecordSetPtr threeRows() {
  // Row 1 is the odd one. The rows come out as (1, text, NULL, alias), (2, NULL, NULL, alias) and
  // (3, text, NULL, alias), so the tests can tell a NULL in the first name column from the filled
  // fourth column.
  auto set = std::make_shared<RecordSet>();
  set->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("id"), FieldTypes::kInt64));
  set->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("name"), FieldTypes::kText));
  set->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("note"), FieldTypes::kText));
  // Differs from the second column by case alone, so a lookup that ignores case has two
  // candidates.
  set->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("Name"), FieldTypes::kText));
  const char* names[] = {"ann", "bob", "cid"};
  for (int row = 0; row < 3; ++row) {
    // Values go in by column order, four to a row, so leaving one append out would shift what
    // follows into the wrong column.
    set->appendInteger(row + 1);
    if (row == 1) {
      set->appendNull();
    } else {
      set->appendText(names[row], 3);
    }
    set->appendNull();
    set->appendText("alias", 5);
  }
  set->finish();
  return set;
}

}  // namespace

TEST(QRXRecordSet, LoadsEveryRowAndMovesWithinBounds) {
  RecordSetPtr source = threeRows();
  QRXRecordSet rs(source);
  // Loading walks the source to its end; the caller gets its cursor back at EOF, not where it
  // stood.
  EXPECT_TRUE(source->IsEOF());
  EXPECT_FALSE(rs.isEmpty());
  EXPECT_EQ(rs.RecordCount(), 3u);
  EXPECT_EQ(rs.FieldCount(), 4u);
  EXPECT_EQ(rs.ColumnType(0), FieldTypes::kInt64);
  EXPECT_THROW(rs.ColumnType(4), platform::OutOfBoundsError);

  EXPECT_TRUE(rs.IsBOF());
  EXPECT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.IdxField(0).toLongLong(), 1);
  // Both name columns match here, and the first one supplies the value; the fourth would have
  // given "alias".
  EXPECT_EQ(rs.Field(QStringLiteral("NAME")).toString(), QStringLiteral("ann"));
  // An unknown name answers with an invalid QVariant, while an index out of range throws.
  EXPECT_FALSE(rs.Field(QStringLiteral("missing")).isValid());
  EXPECT_THROW(rs.IdxField(9), platform::OutOfBoundsError);

  rs.MoveNext();
  rs.MoveNext();
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // The cursor already stands at 3, one past row 2, and stays there instead of counting on.
  rs.MoveNext();
  EXPECT_EQ(rs.Position(), 3u);
  EXPECT_EQ(rs.IdxField(0).toLongLong(), 3);  // past the end reads the last row
  rs.MovePrevious();
  EXPECT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.Position(), 2u);
  rs.MoveFirst();
  rs.MovePrevious();
  EXPECT_EQ(rs.Position(), 0u);
  // Goes past the last row, not onto it: EOF is true although position 2 is not EOF. The read
  // below still gives id 3.
  rs.MoveLast();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_EQ(rs.Field(QStringLiteral("id")).toLongLong(), 3);

  rs.MoveTo(2);
  EXPECT_EQ(rs.Position(), 2u);
  // MoveTo refuses 3 although MoveNext can reach it, and the refused move leaves the cursor at 2.
  EXPECT_THROW(rs.MoveTo(3), platform::OutOfBoundsError);
  EXPECT_EQ(rs.Position(), 2u);
}

TEST(QRXRecordSet, HasFieldLooksForAValueInEveryColumnOfTheName) {
  QRXRecordSet rs(threeRows());
  rs.MoveTo(1);  // name is NULL on this row, the second "Name" column is not
  // With false, a NULL does not count as a value, so the fourth column makes this true. With true,
  // the column's existence is enough, as for note below.
  EXPECT_TRUE(rs.HasField(QStringLiteral("name"), false));
  EXPECT_FALSE(rs.HasField(QStringLiteral("note"), false));
  EXPECT_TRUE(rs.HasField(QStringLiteral("note"), true));
  EXPECT_FALSE(rs.HasField(QStringLiteral("none"), true));
  // Field stops at the first matching column even when it is NULL; it does not go on to "alias" as
  // HasField does.
  EXPECT_TRUE(rs.Field(QStringLiteral("name")).isNull());
}

TEST(QRXRecordSet, ColumnsWithoutRows) {
  auto source = std::make_shared<RecordSet>();
  source->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("id"), FieldTypes::kInt64));
  source->finish();
  QRXRecordSet rs(source);
  // Columns alone make the set non-empty, so RecordCount is what tells whether there are rows.
  EXPECT_FALSE(rs.isEmpty());
  EXPECT_EQ(rs.RecordCount(), 0u);
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_TRUE(rs.IsEOF());
  // The name is resolved before the row is read: a known name fails on the absent row, an unknown
  // one still answers invalid.
  EXPECT_THROW(rs.Field(QStringLiteral("id")), platform::OutOfBoundsError);
  EXPECT_FALSE(rs.Field(QStringLiteral("other")).isValid());
  EXPECT_TRUE(rs.Value().isEmpty());

  // The constructor takes a null source and gives an empty set, whereas InitializeWithRecordset
  // throws on one.
  QRXRecordSet none(static_cast<RecordSet*>(nullptr));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_THROW(none.InitializeWithRecordset(nullptr), platform::NilObjectError);
}

TEST(QRXRecordSet, ReadsFromTheSourceCursorOnAndCountsWhatItRead) {
  RecordSetPtr source = threeRows();
  // Loading does not rewind the source, so the row already passed is left out and ids 2 and 3
  // remain.
  source->MoveNext();
  QRXRecordSet rs(source);
  EXPECT_EQ(rs.RecordCount(), 2u);
  EXPECT_EQ(rs.IdxField(0).toLongLong(), 2);
  rs.MoveLast();
  EXPECT_EQ(rs.IdxField(0).toLongLong(), 3);
}

TEST(QRXRecordSet, CopiesShareTheirColumnListsAndCloseEmptiesThem) {
  QRXRecordSet rs(threeRows());
  rs.MoveTo(1);
  QRXRecordSet copy(rs);
  EXPECT_EQ(copy.Position(), 1u);
  EXPECT_EQ(copy.RecordCount(), 3u);
  EXPECT_EQ(copy.Field(QStringLiteral("id")).toLongLong(), 2);
  copy.MoveNext();
  EXPECT_EQ(rs.Position(), 1u);  // cursors are their own

  // Close empties the column lists in place, and the copy holds the same lists, so it can no
  // longer resolve a name or an index.
  rs.Close();
  EXPECT_EQ(rs.RecordCount(), 3u);  // the counts stay
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_EQ(rs.Position(), std::numeric_limits<quint64>::max());
  EXPECT_FALSE(copy.Field(QStringLiteral("id")).isValid());  // the copy lost its names
  EXPECT_THROW(copy.IdxField(0), platform::OutOfBoundsError);
  // On an intact set a name that is not there gives false; here the lookup throws instead.
  EXPECT_THROW(copy.HasField(QStringLiteral("id"), true), platform::OutOfBoundsError);
  EXPECT_THROW(rs.ColumnType(0), platform::OutOfBoundsError);
}

TEST(QRXRecordSet, IterationWalksFromTheCurrentRow) {
  QRXRecordSet rs(threeRows());
  QList<qint64> seen;
  for (const QVariantList& row : rs) seen.append(row.at(0).toLongLong());
  EXPECT_EQ(seen, (QList<qint64>{1, 2, 3}));
  EXPECT_EQ(rs.Position(), 0u);  // the walk runs over a copy

  rs.MoveTo(1);
  // The iterator starts just before the current row, so its first MoveNext lands on id 2, not on
  // id 3.
  QRXRecordSet::Iterator walk = rs.GetIterator();
  ASSERT_TRUE(walk.MoveNext());
  EXPECT_EQ(walk.Value().at(0).toLongLong(), 2);
  ASSERT_TRUE(walk.MoveNext());
  EXPECT_EQ(walk.Value().at(3).toString(), QStringLiteral("alias"));
  EXPECT_FALSE(walk.MoveNext());
  EXPECT_TRUE(walk.Value().isEmpty());
}
