// The utility module's helpers over database records and record sets.
#include "db/engine/DatabaseRecords.h"
#include "db/engine/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks the Utilitaires helpers against real query results and hand-built records. The fixture
// gives each test its own SQLite file holding one album table, three rows whose columns differ in
// declared type; tests query it through db and hand raw pointers to the helpers. The
// DatabaseRecordHelpers tests need no database, as they build records and objects in memory. A
// fatal assertion that fails in SetUp keeps the test body from running, so the bodies may use db
// without checking it.
class DatabaseRecords : public ::testing::Test {
protected:
  void SetUp() override {
    db = SQLiteDatabase::create(folder.filePath(QStringLiteral("records.sqlite")));
    ASSERT_TRUE(db->CreateDatabaseFile());
    ASSERT_TRUE(db->SQLExecute(
        QStringLiteral("CREATE TABLE album (id_album INTEGER PRIMARY KEY, title VARCHAR(20), price MONEY, rate DOUBLE, "
                       "share DECIMAL(5,2), n BIGINT, small SMALLINT);"
                       "INSERT INTO album VALUES (1, 'beta', 1.5, 0.5, 1.25, 7, 1);"
                       "INSERT INTO album VALUES (2, 'Alpha', 2.5, 1.5, 2.25, 8, 2);"
                       "INSERT INTO album VALUES (3, 'alpha', 3.5, 2.5, 3.25, 9, 3);")));
  }
  // Declared before db, so it is destroyed after it: the fixture lets go of its connection before
  // the folder and the database file in it are removed.
  QTemporaryDir folder;
  std::shared_ptr<SQLiteDatabase> db;
};

TEST_F(DatabaseRecords, CountRecordsForTableWithAndWithoutClause) {
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("album"), QString()), 3);
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("album"), QStringLiteral("id_album=3")), 1);
  // A failed count gives -1, so it cannot be confused with an empty table's 0. A null database
  // takes the same path instead of throwing.
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("album"), QStringLiteral("no_column=1")), -1);
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("missing"), QString()), -1);
  EXPECT_EQ(Utilitaires::CountRecordsForTable(nullptr, QStringLiteral("album"), QString()), -1);
}

TEST_F(DatabaseRecords, ToListOfStringsInRowOrderOrSorted) {
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT id_album, title FROM album ORDER BY id_album"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(Utilitaires::ToListOfStrings(rows.get(), 2, false),
            (QStringList{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha")}));
  // Second read of the same record set: the size of 3 below shows that the first call did not use
  // up the rows. Only the last entry is compared, so the order of "Alpha" and "alpha" between
  // themselves stays open.
  const QStringList sorted = Utilitaires::ToListOfStrings(rows.get(), 2, true);
  EXPECT_EQ(sorted.last(), QStringLiteral("beta"));
  EXPECT_EQ(sorted.size(), 3);
  // Columns count from 1 here, so 3 lies past the two selected ones and gives an empty list, not
  // an exception.
  EXPECT_TRUE(Utilitaires::ToListOfStrings(rows.get(), 3, false).isEmpty());
  RecordSetPtr none = db->SQLSelect(QStringLiteral("SELECT title FROM album WHERE id_album > 10"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(Utilitaires::ToListOfStrings(none.get(), 1, true).isEmpty());
  EXPECT_THROW(Utilitaires::ToListOfStrings(nullptr, 1, false), platform::NilObjectError);
}

TEST_F(DatabaseRecords, ColumnTypeTests) {
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT id_album, title, price, rate, share, n, small FROM album"));
  ASSERT_TRUE(rows);
  // One row per selected column, numbered from 1. MONEY counts as currency, while DECIMAL(5,2)
  // answers no to all three questions; BIGINT and SMALLINT are integers just like INTEGER.
  struct Case {
    int column;
    bool currency, real, integer;
  } cases[] = {{1, false, false, true},  {2, false, false, false}, {3, true, false, false}, {4, false, true, false},
               {5, false, false, false}, {6, false, false, true},  {7, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Utilitaires::isCurrency(rows.get(), c.column), c.currency);
    EXPECT_EQ(Utilitaires::isDouble(rows.get(), c.column), c.real);
    EXPECT_EQ(Utilitaires::isInteger(rows.get(), c.column), c.integer);
  }
  EXPECT_THROW(Utilitaires::isInteger(nullptr, 1), platform::NilObjectError);
}

TEST(DatabaseRecordHelpers, CloneCopiesEachFieldThroughItsType) {
  DatabaseRecord record;
  record.BooleanColumn(QStringLiteral("paid"), true);
  record.DateColumn(QStringLiteral("when"), platform::DateTime(2024, 3, 7, 10, 11, 12));
  record.Int64Column(QStringLiteral("big"), 9000000000LL);
  // Currency is an integer count of ten-thousandths: 12345 stands for 1.2345, the text expected
  // from the copy.
  record.CurrencyColumn(QStringLiteral("price"), 12345);
  record.setColumn(QStringLiteral("share"), FieldTypes::kDecimal, QStringLiteral("2.5"));
  record.NullColumn(QStringLiteral("nothing"));
  // The explicit length is needed because the first byte is zero; without it the array would end
  // there and be empty.
  record.BlobColumn(QStringLiteral("bytes"), QByteArray("\x00\x01", 2));
  const DatabaseRecord copy = Utilitaires::Clone(record);
  // Fatal on a mismatch, because the checks below read fields by position and rely on the copy
  // having the same number in the same order.
  ASSERT_EQ(copy.FieldCount(), record.FieldCount());
  EXPECT_TRUE(copy.BooleanColumn(QStringLiteral("paid")));
  EXPECT_EQ(copy.DateColumn(QStringLiteral("when")), platform::DateTime(2024, 3, 7, 10, 11, 12));
  // The 64-bit integer and the currency travel as their texts.
  EXPECT_EQ(copy.Value(2), QVariant(QStringLiteral("9000000000")));
  EXPECT_EQ(copy.Column(QStringLiteral("price")), QStringLiteral("1.2345"));
  EXPECT_EQ(copy.Value(4), QVariant(2.5));  // decimals as doubles
  EXPECT_TRUE(copy.IsNull(QStringLiteral("nothing")));
  EXPECT_EQ(copy.BlobColumn(QStringLiteral("bytes")), QByteArray("\x00\x01", 2));
  for (int i = 0; i < copy.FieldCount(); ++i) EXPECT_EQ(copy.FieldName(i), record.FieldName(i));
}

TEST(DatabaseRecordHelpers, HasFieldLooksForAFilledFieldOfThatName) {
  DatabaseRecord record;
  record.Column(QStringLiteral("Name"), QString());
  // The field is there but its text is empty, which counts as not having it. Once filled, it is
  // found whatever the case of the name asked for.
  EXPECT_FALSE(Utilitaires::HasField(record, QStringLiteral("name")));
  record.Column(QStringLiteral("name"), QStringLiteral("x"));
  EXPECT_TRUE(Utilitaires::HasField(record, QStringLiteral("name")));
  EXPECT_TRUE(Utilitaires::HasField(record, QStringLiteral("NAME")));
  EXPECT_FALSE(Utilitaires::HasField(record, QStringLiteral("title")));
}

// Q_OBJECT gives the class its own meta-object; without it, className() would report QWidget. The
// moc file included at the end supplies the definitions.
class DesignedWindow : public QWidget {
  Q_OBJECT
};

// The virtual destructor makes the type polymorphic, so the dynamic type can be found through a
// base pointer.
struct PlainBase {
  virtual ~PlainBase() = default;
};
struct PlainDerived : PlainBase {};

TEST(DatabaseRecordHelpers, ClassNamesOfObjectsAndValues) {
  DesignedWindow window;
  const QWidget* asWidget = &window;
  EXPECT_EQ(Utilitaires::GetObjectType(asWidget), QStringLiteral("DesignedWindow"));
  PlainDerived derived;
  const PlainBase* base = &derived;
  // Only the ending is compared, since the text of a C++ type name, including any namespace
  // prefix, depends on the compiler.
  EXPECT_TRUE(Utilitaires::GetObjectType(base).endsWith(QLatin1String("PlainDerived")));
  EXPECT_THROW(Utilitaires::GetObjectType(static_cast<const QWidget*>(nullptr)), platform::NilObjectError);
  EXPECT_EQ(Utilitaires::GetAutoType(QVariant::fromValue<QObject*>(&window)), QStringLiteral("DesignedWindow"));
  EXPECT_EQ(Utilitaires::GetAutoType(QVariant(3)), QStringLiteral("int"));
  EXPECT_EQ(Utilitaires::GetAutoType(QVariant(QStringLiteral("x"))), QStringLiteral("QString"));
  EXPECT_EQ(Utilitaires::GetAutoType(QVariant()), QStringLiteral("Nil"));
}

}  // namespace

#include "test_database_records.moc"
