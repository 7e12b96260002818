// Inserting, updating and deleting records on SQLite and PostgreSQL: the
// system columns, the row id, the values as the engine stores them, the
// grouped writes and values that try to be SQL.
#include "test_records_fixture.h"

#include "db/engine/MySQLCommunityServer.h"
#include "platform/Errors.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// The suite runs once for each engine named in its instantiation below. The tests write through db
// and read back through scratch, so a check sees what the table holds rather than what db reports.
class RecordWrites : public BothEngines {};

TEST_P(RecordWrites, InsertFillsSystemColumnsAndAnswersTheNewRowID) {
  QRXCurrentUserID = 7;
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("O'Brien"));
  // The 99 is there to be overwritten: both the caller's record and the stored row must end with
  // 7, the current user.
  record.Column(QStringLiteral("__last_user_id"), QStringLiteral("99"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  // The new id is reported three ways that must agree: as the result of the insert, as the last id
  // of the connection, and as the last id kept under the table's name.
  EXPECT_EQ(db->LastRowID(), id);
  EXPECT_EQ(db->tLastRowID.value(QStringLiteral("artist")), id);

  // The caller's record is completed in place; the last user is always replaced.
  EXPECT_EQ(record.IntegerColumn(QStringLiteral("__last_user_id")), 7);
  EXPECT_FALSE(record.Column(QStringLiteral("_uuid")).isEmpty());
  // A fixed moment can match only while the clock is held still outside this test. Only the start
  // is compared, which leaves room for whatever follows the seconds, such as an offset.
  EXPECT_TRUE(record.Column(QStringLiteral("_creationdate")).startsWith(QStringLiteral("2024-03-15 10:30:00")));

  RecordSetPtr row = scratch.query(
      QStringLiteral(
          "select name, __last_user_id, _uuid, _creationdate, _modificationdate from artist where id_artist=") +
      QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  // IdxField counts from 1 in the order of the select list, so 1 is name and 5 is
  // _modificationdate.
  EXPECT_EQ(row->IdxField(1).StringValue(), QStringLiteral("O'Brien"));
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 7);
  EXPECT_EQ(row->IdxField(3).StringValue(), record.Column(QStringLiteral("_uuid")));
  EXPECT_FALSE(row->IdxField(4).IsNull());
  EXPECT_FALSE(row->IdxField(5).IsNull());

  // A second insert gets another UUID.
  DatabaseRecord second;
  second.Column(QStringLiteral("name"), QStringLiteral("Other"));
  // The ids must rise as well as differ, hence the comparison with the first id.
  ASSERT_GT(db->InsertRecord(QStringLiteral("artist"), second), id);
  EXPECT_NE(second.Column(QStringLiteral("_uuid")), record.Column(QStringLiteral("_uuid")));
}

TEST_P(RecordWrites, TimestampsCarryTheOffsetOfTheirOwnMoment) {
  if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "PostgreSQL stores the client's offset";
  // The written times carry no zone, so the local zone has to be in place before the first insert
  // gives them a meaning.
  const qrxtest::LocalZone paris("Europe/Paris");
  // 10:00 in Paris is 09:00 UTC in winter and 08:00 UTC in summer.
  const struct {
    const char* written;
    qint64 epoch;
  } cases[] = {{"2024-01-15 10:00:00", 1705309200}, {"2024-07-15 10:00:00", 1721030400}};
  // One offset used for both rows would put one of them an hour out: with winter's +01:00 the July
  // row would give 1721034000 instead of 1721030400.
  for (const auto& c : cases) {
    DatabaseRecord record;
    record.Column(QStringLiteral("seen"), QString::fromLatin1(c.written));
    const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
    ASSERT_GT(id, 0);
    // The server works out the epoch itself, so the comparison does not depend on the zone in
    // which it would print the timestamp.
    RecordSetPtr row = scratch.query(
        QStringLiteral("select extract(epoch from seen)::bigint from artist where id_artist=") + QString::number(id));
    ASSERT_TRUE(row && row->RecordCount() == 1);
    EXPECT_EQ(row->IdxField(1).Int64Value(), c.epoch) << c.written;
  }
}

TEST_P(RecordWrites, InsertKeepsTheCallersCreationDateAndLeavesTablesWithoutSystemColumnsAlone) {
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("Kept"));
  // Unlike the last user, the creation date is filled in only when the caller gave none, so this
  // one must come through unchanged.
  record.Column(QStringLiteral("_creationdate"), QStringLiteral("2020-01-02 03:04:05"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  RecordSetPtr row = scratch.query(QStringLiteral("select _creationdate, __last_user_id from artist where id_artist=") +
                                   QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_TRUE(row->IdxField(1).StringValue().startsWith(QStringLiteral("2020-01-02 03:04:05")));
  EXPECT_EQ(row->IdxField(2).IntegerValue(), -1);  // nobody logged in

  DatabaseRecord plain;
  plain.Column(QStringLiteral("label"), QStringLiteral("x"));
  EXPECT_GT(db->InsertRecord(QStringLiteral("plain"), plain), 0);
  // The table plain has no system columns, so completing the record must add nothing: the one
  // field set above is still the only one.
  EXPECT_EQ(plain.FieldCount(), 1);
}

TEST_P(RecordWrites, AColumnAddedAfterTheFirstInsertIsWrittenByTheNext) {
  // Each insert's statement is kept for the next of the same shape; the
  // structure change reloads the model, which lets them go.
  auto insert = [&](const QString& name, const QString& nickname) {
    DatabaseRecord record;
    record.Column(QStringLiteral("name"), name);
    // A null nickname leaves the column out of the record altogether. The first and third inserts
    // therefore have one shape and the second another, and an empty but non-null text would still
    // count as a column.
    if (!nickname.isNull()) record.Column(QStringLiteral("nick name"), nickname);
    return db->InsertRecord(QStringLiteral("artist"), record);
  };
  const qint64 first = insert(QStringLiteral("First"), QString());
  ASSERT_GT(first, 0);
  // The model the first insert used stays alive; the next inserts find the
  // table by its name again all the same.
  const std::shared_ptr<QRXTable> before = db->GetTable(QStringLiteral("artist"));
  // Zero means that the structure change went through. It has to happen between the inserts,
  // because the first one has by then left a statement behind.
  ASSERT_EQ(
      db->StructureCreateField(QStringLiteral("artist"), QStringLiteral("nick name"), QStringLiteral("text"), true), 0);
  const qint64 second = insert(QStringLiteral("Second"), QStringLiteral("Sec; 'two'"));
  // This insert has the shape of the first again, so it checks that the older shape still works
  // after the reload, with the new column left NULL.
  const qint64 third = insert(QStringLiteral("Third"), QString());
  ASSERT_GT(second, first);
  ASSERT_GT(third, second);
  RecordSetPtr rows = scratch.query(QStringLiteral("select name, \"nick name\" from artist order by id_artist"));
  ASSERT_TRUE(rows && rows->RecordCount() == 3);
  // The row set opens on its first row, which was written before the column existed and is passed
  // over here.
  rows->MoveNext();
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("Second"));
  EXPECT_EQ(rows->IdxField(2).StringValue(), QStringLiteral("Sec; 'two'"));
  rows->MoveNext();
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("Third"));
  EXPECT_TRUE(rows->IdxField(2).IsNull());
}

TEST_P(RecordWrites, InsertIntoAnUnknownTableWritesNothingAndLeavesTheRecordAlone) {
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("x"));
  EXPECT_EQ(db->InsertRecord(QStringLiteral("nosuchtable"), record), -1);
  // The record still has its single field, so an insert that finds no table must give up before it
  // adds the system columns.
  EXPECT_EQ(record.FieldCount(), 1);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(RecordWrites, AnUnknownFieldRefusesTheInsertWithItsAlert) {
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("x"));
  record.Column(QStringLiteral("nosuchcolumn"), QStringLiteral("y"));
  if (isPostgres()) {
    // Here the field is looked up in the schema model and refused by name, which is why an alert
    // text can be expected.
    EXPECT_EQ(db->InsertRecord(QStringLiteral("artist"), record), -1);
    EXPECT_TRUE(alerts().contains(QStringLiteral("InsertRecord: Unknown Field : nosuchcolumn")));
  } else {
    // SQLite hands the record to the engine, which refuses the column.
    EXPECT_EQ(db->InsertRecord(QStringLiteral("artist"), record), -1);
    EXPECT_NE(db->ErrorCode(), 0);
  }
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 0);
  // After the refusal PostgreSQL must report no last row, as -1. For SQLite the layer is only
  // expected to pass on the engine's own figure, so no number is assumed.
  EXPECT_EQ(db->LastRowID(), isPostgres() ? -1 : db->mDatabase->LastRowID());
}

// Values typed into a field never become SQL: they are stored as text or
// refused by the column's type, and the statement stays the one built.
TEST_P(RecordWrites, ValuesThatLookLikeSQLAreStoredOrRefusedNeverRun) {
  // Pasted into a statement, this text would close the value list, drop a table and turn the rest
  // of the statement into a comment. Stored as a value it is an ordinary name.
  const QString attack = QStringLiteral("1); DROP TABLE plain;--");
  DatabaseRecord text;
  text.Column(QStringLiteral("name"), attack);
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), text);
  ASSERT_GT(id, 0);
  RecordSetPtr row = scratch.query(QStringLiteral("select name from artist where id_artist=") + QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_EQ(row->IdxField(1).StringValue(), attack);

  DatabaseRecord number;
  number.Column(QStringLiteral("rating"), attack);
  // Not an integer: refused by the server, and by the layer on SQLite,
  // which would keep the text.
  EXPECT_EQ(db->InsertRecord(QStringLiteral("artist"), number), -1);
  EXPECT_NE(db->ErrorCode(), 0);

  // The update gets the same text twice, once for a number column and once with an added quote
  // that would end a literal. Its own outcome is not checked, only what is left of the tables
  // afterwards.
  DatabaseRecord update;
  update.Column(QStringLiteral("rating"), attack);
  update.Column(QStringLiteral("name"), attack + QStringLiteral("'"));
  db->UpdateRecord(QStringLiteral("artist"), update, id);

  // What matters is that the table can still be counted, so any number of rows will do, zero
  // included.
  EXPECT_GE(scratch.count(QStringLiteral("plain")), 0) << "the plain table must still be there";
  // Only the first insert may have left a row; the one with the text in rating was refused.
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 1);
}

// A text with a NUL is stored whole where the engine can hold it (SQLite)
// and refused where it cannot, the refusal naming its field in a sentence
// of its own.
TEST_P(RecordWrites, ATextWithANulIsStoredWholeOrRefusedByName) {
  DatabaseRecord record;
  // The text is three characters long, with the NUL in the middle. Comparing the whole string
  // below would show a value cut down to "a".
  const QString text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
  record.Column(QStringLiteral("name"), text);
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  if (!isPostgres()) {
    ASSERT_GT(id, 0);
    RecordSetPtr row = scratch.query(QStringLiteral("select name from artist where id_artist=") + QString::number(id));
    ASSERT_TRUE(row && row->RecordCount() == 1);
    EXPECT_EQ(row->IdxField(1).StringValue(), text);
    // SQLite is finished here; everything below describes the refusal on PostgreSQL.
    return;
  }
  EXPECT_EQ(id, -1);
  EXPECT_EQ(db->ErrorMessage(), QStringLiteral("This value cannot be written into the field name. The text holds a NUL "
                                               "character, which the database cannot store."));
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 0);
}

TEST_P(RecordWrites, UpdateWritesNullForEmptyTextsAndNothingElse) {
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("Before"));
  record.Column(QStringLiteral("rating"), QStringLiteral("3"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  const QString uuid = record.Column(QStringLiteral("_uuid"));

  DatabaseRecord change;
  // The empty text is a field of the record like any other, so the update must write it as NULL
  // and not skip it, which would leave "Before" in place.
  change.Column(QStringLiteral("name"), QString());
  change.Column(QStringLiteral("rating"), QStringLiteral("5"));
  // The user changes between the insert and the update. The row is still expected to hold the -1
  // of the insert, which shows that an update does not stamp the user as an insert does.
  QRXCurrentUserID = 12;
  db->UpdateRecord(QStringLiteral("artist"), change, id);
  EXPECT_EQ(db->ErrorCode(), 0);

  RecordSetPtr row = scratch.query(
      QStringLiteral("select name, rating, _uuid, __last_user_id from artist where id_artist=") + QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_TRUE(row->IdxField(1).IsNull());
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 5);
  EXPECT_EQ(row->IdxField(3).StringValue(), uuid);  // system columns are not touched
  EXPECT_EQ(row->IdxField(4).IntegerValue(), -1);
}

TEST_P(RecordWrites, UpdateGuards) {
  DatabaseRecord none;
  // A record without fields ends the update before the row id is looked at, so the 0 does no harm
  // here. With one field set, the same 0 throws a few lines below.
  EXPECT_NO_THROW(db->UpdateRecord(QStringLiteral("artist"), none, 0));
  DatabaseRecord one;
  one.Column(QStringLiteral("name"), QStringLiteral("x"));
  EXPECT_THROW(db->UpdateRecord(QString(), one, 1), platform::NilObjectError);
  EXPECT_THROW(db->UpdateRecord(QStringLiteral("artist"), one, 0), platform::OutOfBoundsError);
  // This is the form that takes clauses as text. The table is named, but there is nothing to set,
  // and that alone must throw.
  EXPECT_THROW(db->UpdateRecord(QStringLiteral("artist"), QString(), QString(), QString()), platform::NilObjectError);

  // An unknown table or field is reported, writes nothing and leaves an
  // error for the caller.
  db->UpdateRecord(QStringLiteral("nosuchtable"), one, 1);
  EXPECT_NE(db->ErrorCode(), 0);
  EXPECT_TRUE(alerts().contains(QStringLiteral("Table nosuchtable does not exist !")));
  DatabaseRecord stray;
  stray.Column(QStringLiteral("name"), QStringLiteral("changed"));
  stray.Column(QStringLiteral("nosuchcolumn"), QStringLiteral("x"));
  // This is the first row of the table, so it gets id 1, the id that the update below aims at.
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into artist (name) values ('kept')")));
  db->UpdateRecord(QStringLiteral("artist"), stray, 1);
  EXPECT_NE(db->ErrorCode(), 0);
  EXPECT_TRUE(alerts().contains(QStringLiteral("UpdateRecord: Unknown Field : nosuchcolumn")));
  // The name field was valid and still was not written: one unknown field refuses the whole
  // update, not just its own column.
  EXPECT_EQ(scratch.count(QStringLiteral("artist"), QStringLiteral("name='kept'")), 1);
}

TEST_P(RecordWrites, UpdateByClauses) {
  for (const char* name : {"a", "b"}) {
    DatabaseRecord record;
    record.Column(QStringLiteral("label"), QString::fromLatin1(name));
    ASSERT_GT(db->InsertRecord(QStringLiteral("plain"), record), 0);
  }
  // The second argument is what to set and the last one is the condition. Of the rows a and b only
  // a matches, so one row becomes z.
  db->UpdateRecord(QStringLiteral("plain"), QStringLiteral("label='z'"), QString(), QStringLiteral("label='a'"));
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='z'")), 1);
  // Without a condition the update reaches the whole table, so z and b both become y.
  db->UpdateRecord(QStringLiteral("plain"), QStringLiteral("label='y'"), QString(), QString());
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='y'")), 2);
}

TEST_P(RecordWrites, DeleteOneRowEveryRowOrNothing) {
  std::vector<qint64> ids;
  for (int i = 0; i < 3; ++i) {
    DatabaseRecord record;
    record.Column(QStringLiteral("label"), QString::number(i));
    ids.push_back(db->InsertRecord(QStringLiteral("plain"), record));
  }
  db->DeleteRecord(QStringLiteral("plain"), ids[1]);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 2);
  // Neither 0, nor a negative number other than -1, nor an empty table name may delete anything,
  // and none of them raises an alert. Only -1 stands for every row, as the end of this test shows.
  db->DeleteRecord(QStringLiteral("plain"), 0);
  db->DeleteRecord(QStringLiteral("plain"), -2);
  db->DeleteRecord(QString(), ids[0]);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 2);

  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  // A database not to be written refuses the delete as its engine refuses
  // a write to a database it reads only: the caller reads the failure, the
  // user is told once in the read-only words, and nothing is sent.
  db->mDatabaseIsReadOnly = true;
  db->DeleteRecord(QStringLiteral("plain"), -1);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 2);
  EXPECT_TRUE(db->IsReadOnlyRefusal(db->ErrorCode())) << db->ErrorCode();
  // The refusal is made before anything reaches the engine, so the code has to be recorded by the
  // layer itself for both ways of reading it to agree.
  EXPECT_EQ(db->mLastErrorCode, db->ErrorCode());
  // The sentence differs by engine: the server text has its [1] replaced by the database name,
  // while the SQLite text is built from the file's path.
  const QString words = isPostgres() ? QRXDatabase::kServerDatabaseCannotBeWritten().replace(QStringLiteral("[1]"),
                                                                                             db->DatabaseName())
                                     : QRXDatabase::ReadOnlyFileText(scratch.path());
  // The whole list is compared, so this is one alert of two lines and not two alerts.
  EXPECT_EQ(alerts(), QStringList{words + QStringLiteral("\nDeleteRecord: the database is read-only")});
  db->mDatabaseIsReadOnly = false;

  db->DeleteRecord(QStringLiteral("plain"), -1);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 0);
  // The delete that went through adds no alert; the one counted is the refusal from before.
  EXPECT_EQ(alerts().size(), 1);
}

// A delete the engine refuses is told once, naming the table whose records
// refer to the row, and stays the last error for the caller; while the
// caller holds the database's alerts back, nothing is shown.
TEST_P(RecordWrites, ARefusedDeleteIsToldOnceAndStaysTheLastError) {
  DatabaseRecord artist;
  artist.Column(QStringLiteral("name"), QStringLiteral("Nina"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), artist);
  ASSERT_GT(id, 0);
  DatabaseRecord album;
  album.Column(QStringLiteral("title"), QStringLiteral("Pastel Blues"));
  // This reference is what makes the engine refuse the delete: the album has to exist, pointing at
  // the artist, before the artist is deleted.
  album.Int64Column(QStringLiteral("id_artist"), id);
  ASSERT_GT(db->InsertRecord(QStringLiteral("album"), album), 0);

  db->DeleteRecord(QStringLiteral("artist"), id);
  EXPECT_TRUE(db->IsReferenceRefusal(db->ErrorCode(), db->ErrorMessage())) << db->ErrorMessage().toStdString();
  ASSERT_EQ(alerts().size(), 1);
  // Only the first line of the alert is compared, since what follows it may differ from one engine
  // to the other.
  EXPECT_EQ(alerts()[0].section(u'\n', 0, 0),
            QStringLiteral("The record was not deleted: records of \"album\" refer to it."));
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 1);

  {
    // The alerts are held back for the life of this object, so the block covers just the second
    // delete. The count of alerts stays at 1 while the error code is still set.
    QRXDatabase::SilentErrors quiet(*db);
    db->DeleteRecord(QStringLiteral("artist"), id);
  }
  EXPECT_NE(db->ErrorCode(), 0);
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 1);
}

TEST_P(RecordWrites, CreateNewRecordAndMaximumForTableField) {
  EXPECT_EQ(db->CreateNewRecord(QString(), {{QStringLiteral("rating"), 4}}), -1);
  const qint64 id = db->CreateNewRecord(QStringLiteral("artist"), {{QStringLiteral("rating"), 4}});
  ASSERT_GT(id, 0);
  // The second value has two digits on purpose: compared as text, 4 would come after 11, so the
  // answer 11 shows that the maximum is taken over numbers.
  db->CreateNewRecord(QStringLiteral("artist"), {{QStringLiteral("rating"), 11}});
  EXPECT_EQ(db->MaximumForTableField(1, QStringLiteral("artist.rating")), 11);
  // A missing field name and an unknown column both give -1 instead of throwing.
  EXPECT_EQ(db->MaximumForTableField(1, QString()), -1);
  EXPECT_EQ(db->MaximumForTableField(1, QStringLiteral("artist.nosuchcolumn")), -1);
}

// Each test above runs twice, once per engine, and engineName supplies the part of the test name
// that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, RecordWrites, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ PostgreSQL only

class PostgresRecordWrites : public BothEngines {};

// The one empty-text rule: NULL, a text column that accepts NULL included
// (a text column that must have a value takes the empty text, see
// RecordValues.AnInsertWritesEveryValueAsAnUpdateDoes).
TEST_P(PostgresRecordWrites, EmptyTextsAreNullInColumnsThatAcceptIt) {
  DatabaseRecord record;
  // The six columns are of different types, and each gets a null text. The field is present in the
  // record, so NULL has to come from the way the value is written and not from a column left out.
  for (const char* name : {"name", "rating", "price", "active", "born", "seen"})
    record.Column(QString::fromLatin1(name), QString());
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  RecordSetPtr row = scratch.query(
      QStringLiteral("select name, rating, price, active, born, seen from artist where id_artist=") +
      QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  for (int c = 1; c <= 6; ++c) EXPECT_TRUE(row->IdxField(c).IsNull()) << c;
}

TEST_P(PostgresRecordWrites, TypedValuesAndTheDefaultValuesForm) {
  DatabaseRecord record;
  record.Column(QStringLiteral("rating"), QStringLiteral("42"));
  // The price is given with a currency sign and a thousands separator. It is read back as numeric
  // so that the check does not depend on how the server prints money.
  record.Column(QStringLiteral("price"), QStringLiteral("$1,234.50"));
  record.Column(QStringLiteral("active"), QStringLiteral("true"));
  record.Column(QStringLiteral("born"), QStringLiteral("1960-02-29"));
  record.Column(QStringLiteral("seen"), QStringLiteral("2024-05-02 14:03:09"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
  RecordSetPtr row = scratch.query(
      QStringLiteral("select rating, price::numeric, active, born from artist where id_artist=") + QString::number(id));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_EQ(row->IdxField(1).IntegerValue(), 42);
  EXPECT_EQ(row->IdxField(2).StringValue(), QStringLiteral("1234.50"));
  EXPECT_TRUE(row->IdxField(3).BooleanValue());
  EXPECT_EQ(row->IdxField(4).StringValue(), QStringLiteral("1960-02-29"));

  // With no fields there is no column list to write, and PostgreSQL does not accept an empty one.
  // The insert has to use DEFAULT VALUES and must still answer the new row's id.
  DatabaseRecord empty;
  const qint64 plain = db->InsertRecord(QStringLiteral("plain"), empty);
  EXPECT_GT(plain, 0);
  EXPECT_EQ(db->LastRowID(), plain);
}

// While the insert group is on nothing reaches the server before the
// thousandth statement, which sends all of them in one text.
TEST_P(PostgresRecordWrites, GroupedInsertsAreSentAThousandAtATime) {
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  db->InsertRecordStartGrouping();
  for (int i = 1; i <= 999; ++i) {
    DatabaseRecord record;
    // Each label holds a quote, which has to be doubled inside a literal. The 500th is looked up
    // below as 'it''s 500' to show that it was stored with a single one.
    record.Column(QStringLiteral("label"), QStringLiteral("it's ") + QString::number(i));
    // In a group the row does not exist yet, so there is no id to answer. Here -1 means that the
    // statement is waiting, not that it failed.
    ASSERT_EQ(db->InsertRecord(QStringLiteral("plain"), record), -1);
  }
  EXPECT_EQ(db->mGroupInsertCountLines, 999);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 0);
  EXPECT_EQ(db->LastRowID(), -1);

  DatabaseRecord last;
  // This is statement number 1000. It sends the group, so the count of waiting lines drops from
  // 999 to 0 and 1000 rows appear, yet the call itself still answers -1.
  last.Column(QStringLiteral("label"), QStringLiteral("last"));
  EXPECT_EQ(db->InsertRecord(QStringLiteral("plain"), last), -1);
  EXPECT_EQ(db->mGroupInsertCountLines, 0);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 1000);
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='it''s 500'")), 1);

  // A delete made while grouping is on joins the same group, in order.
  DatabaseRecord more;
  more.Column(QStringLiteral("label"), QStringLiteral("more"));
  db->InsertRecord(QStringLiteral("plain"), more);
  // The -1 asks for every row to go, but the delete has to wait behind the insert before it. Run
  // at once it would empty the table now and let "more" arrive afterwards, leaving 1 row at the
  // end instead of 0.
  db->DeleteRecord(QStringLiteral("plain"), -1);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 1000);
  // Stopping sends what is still waiting, however few statements there are, and then ends the
  // grouping.
  db->InsertRecordStopGrouping();
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 0);
  EXPECT_FALSE(db->InsertRecordGroupingActive());
}

// A grouped statement carries its values as literals: each kind is read and
// written again, so the row is the one a direct insert would have made.
TEST_P(PostgresRecordWrites, GroupedLiteralsOfEveryKind) {
  db->InsertRecordStartGrouping();
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("It's \\ here"));
  // The blanks around 42 and the "yes" for a boolean are forms that must be understood first and
  // then written as proper literals of their column's type.
  record.Column(QStringLiteral("rating"), QStringLiteral(" 42 "));
  record.Column(QStringLiteral("price"), QStringLiteral("1234.5"));
  record.Column(QStringLiteral("active"), QStringLiteral("yes"));
  record.Column(QStringLiteral("born"), QStringLiteral("1960-02-29"));
  record.Column(QStringLiteral("seen"), QStringLiteral("2024-05-02 14:03:09"));
  // The length is given because the first byte is a NUL, where a plain C string would end. The
  // quote and the byte 0xff test the escaping of binary data.
  record.BlobColumn(QStringLiteral("picture"), QByteArray("\x00\x01'\xff", 4));
  EXPECT_EQ(db->InsertRecord(QStringLiteral("artist"), record), -1);
  EXPECT_TRUE(db->InsertRecordStopGrouping()) << db->ErrorMessage().toStdString();
  RecordSetPtr row = scratch.query(
      QStringLiteral("select name, rating, price::numeric, active, born, picture, _uuid, __last_user_id from artist"));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_EQ(row->IdxField(1).StringValue(), QStringLiteral("It's \\ here"));
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 42);
  // The value went in as 1234.5 and comes back with two decimals, because the column and not the
  // text decides the scale.
  EXPECT_EQ(row->IdxField(3).StringValue(), QStringLiteral("1234.50"));
  EXPECT_TRUE(row->IdxField(4).BooleanValue());
  EXPECT_EQ(row->IdxField(5).StringValue(), QStringLiteral("1960-02-29"));
  EXPECT_EQ(row->IdxField(6).NativeValue(), QByteArray("\x00\x01'\xff", 4));
  // The caller's record is completed at the time of the call, even though the row is written
  // later, so both must hold the same UUID.
  EXPECT_EQ(row->IdxField(7).StringValue(), record.Column(QStringLiteral("_uuid")));
  EXPECT_EQ(row->IdxField(8).IntegerValue(), -1);
}

TEST_P(PostgresRecordWrites, AGroupedValueThatIsNotOfItsColumnsKindIsRefusedAtOnce) {
  db->InsertRecordStartGrouping();
  DatabaseRecord record;
  record.Column(QStringLiteral("rating"), QStringLiteral("1); DROP TABLE plain;--"));
  EXPECT_EQ(db->InsertRecord(QStringLiteral("artist"), record), -1);
  // The refused statement never joins the group, so the stop below has nothing to send, and the
  // error is known at the insert itself.
  EXPECT_EQ(db->mGroupInsertCountLines, 0);
  EXPECT_NE(db->ErrorCode(), 0);
  EXPECT_FALSE(alerts().isEmpty());
  db->InsertRecordStopGrouping();
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 0);
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 0);
}

// Updates have their own group. A batch that fails inside the caller's
// transaction is rolled back alone, under a savepoint: the caller's earlier
// work stays, and the failed statements are reported.
TEST_P(PostgresRecordWrites, GroupedUpdatesAndAFailedBatchInsideATransaction) {
  std::vector<qint64> ids;
  // The codes differ because the column is unique; the clash further down relies on the code a
  // being taken by the first row.
  for (const char* code : {"a", "b", "c"}) {
    DatabaseRecord record;
    record.Column(QStringLiteral("label"), QStringLiteral("old"));
    record.Column(QStringLiteral("code"), QString::fromLatin1(code));
    ids.push_back(db->InsertRecord(QStringLiteral("plain"), record));
  }
  db->UpdateRecordStartGrouping();
  DatabaseRecord change;
  change.Column(QStringLiteral("label"), QStringLiteral("new"));
  db->UpdateRecord(QStringLiteral("plain"), change, ids[0]);
  // The update is only waiting at this point, so the table still shows the old label.
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='new'")), 0);
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_TRUE(db->UpdateRecordStopGrouping());
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='new'")), 1);

  db->BeginTransaction();
  DatabaseRecord kept;
  kept.Column(QStringLiteral("label"), QStringLiteral("kept"));
  db->UpdateRecord(QStringLiteral("plain"), kept, ids[2]);  // direct, inside the transaction
  db->UpdateRecordStartGrouping();
  DatabaseRecord clash;
  clash.Column(QStringLiteral("code"), QStringLiteral("a"));  // unique: refused
  // This update would succeed by itself. It shares the batch with the clash, so it has to be
  // undone along with it.
  db->UpdateRecord(QStringLiteral("plain"), change, ids[1]);
  db->UpdateRecord(QStringLiteral("plain"), clash, ids[1]);
  EXPECT_FALSE(db->UpdateRecordStopGrouping());
  // Both statements are reported, not only the one at fault. The list counts from 0, so the entry
  // at 1 is the clash.
  EXPECT_EQ(db->mLastFailedBatch.size(), 2);
  EXPECT_TRUE(db->mLastFailedBatch.value(1).contains(QStringLiteral("code='a'")));
  db->Commit();
  EXPECT_EQ(db->ErrorCode(), 0);
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='kept'")), 1);
  // The one row labelled new is the first row, from the batch sent before the transaction. The
  // second row has kept its old label.
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='new'")), 1);
}

TEST_P(PostgresRecordWrites, AFailedInsertBatchLeavesTheCallersTransactionUsable) {
  db->BeginTransaction();
  DatabaseRecord kept;
  kept.Column(QStringLiteral("label"), QStringLiteral("kept"));
  kept.Column(QStringLiteral("code"), QStringLiteral("k"));
  // Grouping is not on yet, so this insert runs directly inside the transaction and can answer a
  // real id.
  ASSERT_GT(db->InsertRecord(QStringLiteral("plain"), kept), 0);
  db->InsertRecordStartGrouping();
  for (const char* code : {"x", "x"}) {  // the second one breaks the unique code
    DatabaseRecord record;
    record.Column(QStringLiteral("code"), QString::fromLatin1(code));
    db->InsertRecord(QStringLiteral("plain"), record);
  }
  EXPECT_FALSE(db->InsertRecordStopGrouping());
  EXPECT_EQ(db->mLastFailedBatch.size(), 2);
  EXPECT_TRUE(alerts().last().startsWith(QStringLiteral("Database Error: ")));
  db->Commit();
  // Both rows with the code x are gone, the first one too, although it broke no rule. Only the row
  // written before the batch is left to commit.
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 1);
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("code='k'")), 1);
}

// Names that SQL must quote (capitals, blanks) are written as the schema
// model's SQL names, so such tables are written like any other.
TEST_P(PostgresRecordWrites, TablesWhoseNamesNeedQuotes) {
  ASSERT_TRUE(
      scratch.exec(QStringLiteral("CREATE TABLE \"Mixed Case\" (\"Id\" serial primary key, \"Label\" varchar)")));
  // The table was created through scratch, without db knowing, so the model must be reloaded
  // before the name can be found.
  db->Refresh(true);
  ASSERT_TRUE(db->TableExists(QStringLiteral("Mixed Case")));
  DatabaseRecord record;
  record.Column(QStringLiteral("Label"), QStringLiteral("one"));
  const qint64 id = db->InsertRecord(QStringLiteral("Mixed Case"), record);
  ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
  DatabaseRecord change;
  change.Column(QStringLiteral("Label"), QStringLiteral("two"));
  db->UpdateRecord(QStringLiteral("Mixed Case"), change, id);
  // The count takes its names as SQL text, so the test has to write the quotes itself, while the
  // methods of db take the bare names and add them.
  EXPECT_EQ(scratch.count(QStringLiteral("\"Mixed Case\""), QStringLiteral("\"Label\"='two'")), 1);
  EXPECT_GT(db->DuplicateOneRecord(QStringLiteral("Mixed Case"), id), id);
  // The copy took the next serial value, so with the original at 1 the maximum is 2. The field is
  // again given without quotes, after the dot.
  EXPECT_EQ(db->MaximumForTableField(1, QStringLiteral("Mixed Case.Id")), id + 1);
  db->DeleteRecord(QStringLiteral("Mixed Case"), id);
  // The original was deleted and the copy remains, so one row is left.
  EXPECT_EQ(scratch.count(QStringLiteral("\"Mixed Case\"")), 1);
  EXPECT_TRUE(alerts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresRecordWrites, testing::Values(Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ SQLite only

class SQLiteRecordWrites : public BothEngines {};

TEST_P(SQLiteRecordWrites, ALocalDatabaseIsNeverGrouped) {
  db->InsertRecordStartGrouping();
  db->UpdateRecordStartGrouping();
  // The start calls are accepted but change nothing, so code written for a server can run
  // unchanged on a local file.
  EXPECT_FALSE(db->InsertRecordGroupingActive());
  EXPECT_FALSE(db->UpdateRecordGroupingActive());
  DatabaseRecord record;
  record.Column(QStringLiteral("label"), QStringLiteral("now"));
  // Without a group the row is written at once, so a real id comes back where PostgreSQL would
  // answer -1.
  const qint64 id = db->InsertRecord(QStringLiteral("plain"), record);
  EXPECT_GT(id, 0);
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 1);
  db->InsertRecordStopGrouping();
  db->UpdateRecordStopGrouping();
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLiteRecordWrites, testing::Values(Engine::SQLite), engineName);

// ------------------------------------------------------------ MySQL

// Records are not written to MySQL databases: the insert says so and the
// last row id is not yet available there.
TEST(MySQLRecordWrites, InsertIsRefusedWithItsAlert) {
  // The module keeps its list of databases between tests. It has to be empty here for the
  // connection added below to be number 1.
  resetModule();
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  ASSERT_TRUE(scratch.exec(QStringLiteral("CREATE TABLE plain (id_plain INT AUTO_INCREMENT PRIMARY KEY, label TEXT)")));
  const qrxtest::MySQLParams params = scratch.params();
  auto connection = MySQLCommunityServer::create();
  connection->setHost(params.host);
  connection->setPort(params.port);
  connection->setUserName(params.user);
  connection->setPassword(params.password);
  connection->setDatabaseName(params.database);
  QRXAppendDatabase(connection, QString(), false);
  ASSERT_TRUE(QRXConnect());
  QRXDatabasePtr db = QRXGetDatabase(1);
  // The table is known to the model, so the refusal below comes from the engine and not from a
  // missing table.
  ASSERT_TRUE(db->TableExists(QStringLiteral("plain")));

  DatabaseRecord record;
  record.Column(QStringLiteral("label"), QStringLiteral("x"));
  EXPECT_EQ(db->InsertRecord(QStringLiteral("plain"), record), -1);
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("QRXDatabase.InsertRecord: unknown database engine !")});
  // Asking for the last id raises an alert of its own, so this call has to come after the
  // comparison of the whole alert list above.
  EXPECT_EQ(db->LastRowID(), -1);
  EXPECT_EQ(alerts().size(), 2);  // the "not yet" note
  // The module is emptied again so that later tests do not find this connection in it.
  resetModule();
}

}  // namespace
