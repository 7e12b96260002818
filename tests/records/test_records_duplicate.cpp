// Copying records: one row, and one row with its one-to-many children in
// list order, on SQLite and PostgreSQL.
#include "test_records_fixture.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// Hears every copy, as an application subclass would.
class RecordingDatabase : public QRXDatabase {
public:
  void AfterDuplicateRecord(const QString& table, qint64 source, qint64 copy) override {
    // Each copy becomes one short text of table, source id and new id, so a single list comparison
    // covers the ids and the order of the calls.
    copies << QStringLiteral("%1 %2 %3").arg(table).arg(source).arg(copy);
  }
  QStringList copies;
};

// The copies are made through copier, a client of its own on the scratch database, and checked
// through scratch. Each test starts from the same link and the same six rows.
class Duplication : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    // A failed assertion or a skip in the base SetUp leaves only that function, so it has to be
    // checked here before scratch is used.
    if (IsSkipped() || HasFatalFailure()) return;
    copier = scratch.otherClient<RecordingDatabase>();
    ASSERT_TRUE(copier);
    // The link is what lets DuplicateRecord find the children: album rows whose id_artist holds
    // the artist's id. A table without such a link is reported and not copied.
    copier->DefineQRXLink(copier->GetField(QStringLiteral("artist"), QStringLiteral("id_artist")),
                          copier->GetField(QStringLiteral("album"), QStringLiteral("id_artist")), UnVersN,
                          QStringLiteral("artist_albums"));
    // The ids follow the order of the inserts: artists 1 and 2, then albums third 1, first 2,
    // second 3 and elsewhere 4. List order therefore reads the albums as 2, 3, 1, and the next
    // free ids are artist 3 and album 5.
    ASSERT_TRUE(scratch.exec(
        QStringLiteral("insert into artist (name, rating, _uuid, _creationdate, __last_user_id) "
                       "values ('Source', NULL, 'uuid-of-source', '2020-01-01 00:00:00', 3);"
                       "insert into artist (name) values ('Other');"
                       "insert into album (title, id_artist, __list_order, _uuid) values ('third', 1, 3, 'u1');"
                       "insert into album (title, id_artist, __list_order, _uuid) values ('first', 1, 1, 'u2');"
                       "insert into album (title, id_artist, __list_order, _uuid) values ('second', 1, 2, 'u3');"
                       "insert into album (title, id_artist, __list_order) values ('elsewhere', 2, 1)")));
  }
  std::shared_ptr<RecordingDatabase> copier;
};

TEST_P(Duplication, ARowWithItsChildrenInListOrder) {
  QRXCurrentUserID = 8;
  const qint64 copy = copier->DuplicateRecord(QStringLiteral("artist"), 1, QStringLiteral("album"));
  ASSERT_EQ(copy, 3);
  EXPECT_TRUE(alerts().isEmpty());

  RecordSetPtr artist = scratch.query(
      QStringLiteral("select name, rating, _uuid, _creationdate, __last_user_id from artist where id_artist=3"));
  ASSERT_TRUE(artist && artist->RecordCount() == 1);
  EXPECT_EQ(artist->IdxField(1).StringValue(), QStringLiteral("Source"));
  EXPECT_TRUE(artist->IdxField(2).IsNull());  // NULL stays NULL
  EXPECT_NE(artist->IdxField(3).StringValue(), QStringLiteral("uuid-of-source"));
  EXPECT_FALSE(artist->IdxField(3).StringValue().isEmpty());
  EXPECT_TRUE(artist->IdxField(4).StringValue().startsWith(QStringLiteral("2024-03-15")));  // a new record's date
  EXPECT_EQ(artist->IdxField(5).IntegerValue(), 8);

  // Sorting by id_album gives the order in which the copies were made, so the titles below prove
  // that the list order was followed and not the order of the source ids.
  RecordSetPtr albums = scratch.query(
      QStringLiteral("select title, __list_order, _uuid from album where id_artist=3 order by id_album"));
  ASSERT_TRUE(albums);
  QStringList titles;
  for (; !albums->IsEOF(); albums->MoveNext()) {
    titles << albums->IdxField(1).StringValue() + u'/' + albums->IdxField(2).StringValue();
    // The source values are u1 to u3, and a UUID in hexadecimal cannot start with a u, so this
    // catches a value carried over from the source.
    EXPECT_FALSE(albums->IdxField(3).StringValue().startsWith(u'u'));
  }
  EXPECT_EQ(titles, (QStringList{QStringLiteral("first/1"), QStringLiteral("second/2"), QStringLiteral("third/3")}));
  EXPECT_EQ(scratch.count(QStringLiteral("album"), QStringLiteral("id_artist=1")), 3);

  // The main row first, then each child in the order it was copied.
  EXPECT_EQ(copier->copies, (QStringList{QStringLiteral("artist 1 3"), QStringLiteral("album 2 5"),
                                         QStringLiteral("album 3 6"), QStringLiteral("album 1 7")}));
}

TEST_P(Duplication, NamesThatAreNoOneToManyLinkAreReported) {
  // The list is split at the commas without trimming. The last name keeps its leading blank and
  // matches no link, so the albums are copied once and not twice.
  const qint64 copy = copier->DuplicateRecord(QStringLiteral("artist"), 1, QStringLiteral("plain,album, album"));
  EXPECT_EQ(copy, 3);
  EXPECT_EQ(alerts(), (QStringList{QStringLiteral("DuplicateRecord: no link defined to table plain"),
                                   QStringLiteral("DuplicateRecord: no link defined to table  album")}));
  EXPECT_EQ(scratch.count(QStringLiteral("album"), QStringLiteral("id_artist=3")), 3);

  // The earlier alerts are cleared so that the next comparison sees only its own.
  qrxtest::doubles().dialogs->messages.clear();
  // Albums 1 to 4 existed and 5 to 7 were copied above, so this copy is 8. Seen from the album the
  // artist is the parent, so no artist is copied and the count stays at 3.
  EXPECT_EQ(copier->DuplicateRecord(QStringLiteral("album"), 1, QStringLiteral("artist")), 8);
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("DuplicateRecord: N->1 Link no action required for\nartist")});
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 3);
}

TEST_P(Duplication, RowsThatCannotBeCopied) {
  EXPECT_EQ(copier->DuplicateOneRecordOnOneTable(QStringLiteral("artist"), 0), -1);
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("aRowID is null for DuplicateOneRecordOnOneTable\ntable artist")});
  // A row id of 0 raises an alert, but an id that matches no row only answers -1, which is why the
  // number of alerts stays at 1.
  EXPECT_EQ(copier->DuplicateRecord(QStringLiteral("artist"), 99, QStringLiteral("album")), -1);
  EXPECT_EQ(copier->DuplicateOneRecord(QStringLiteral("artist"), 99), -1);
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_TRUE(copier->copies.isEmpty());

  // A unique column refuses the copy: the database's code, negated, and
  // one alert naming the key in words.
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into plain (label, code) values ('one', 'A')")));
  // Here the result carries the reason: an error code of n comes back as -n, so a caller can tell
  // failure by the sign alone.
  const qint64 refused = copier->DuplicateOneRecord(QStringLiteral("plain"), 1);
  EXPECT_LT(refused, 0);
  EXPECT_EQ(refused, -copier->ErrorCode());
  EXPECT_TRUE(alerts().last().startsWith(
      QStringLiteral("The copy was not made: a record of \"plain\" has the same code already")))
      << alerts().last().toStdString();
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 1);
}

// Inside the caller's transaction a copy is a savepoint: a failed copy
// takes back only itself, a copy that went through waits for the caller's
// commit.
TEST_P(Duplication, ACopyInsideTheCallersTransactionKeepsTheCallersWork) {
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into plain (label, code) values ('one', 'A')")));
  copier->BeginTransaction();
  DatabaseRecord mine;
  mine.Column(QStringLiteral("label"), QStringLiteral("mine"));
  mine.Column(QStringLiteral("code"), QStringLiteral("B"));
  ASSERT_GT(copier->InsertRecord(QStringLiteral("plain"), mine), 0);
  // PostgreSQL refuses further statements in a transaction after an error until it is rolled back.
  // Undoing only this copy is what allows the next line to succeed.
  EXPECT_LT(copier->DuplicateOneRecord(QStringLiteral("plain"), 1), 0);  // the unique code refuses it
  EXPECT_EQ(copier->DuplicateRecord(QStringLiteral("artist"), 1, QStringLiteral("album")), 3);
  EXPECT_EQ(scratch.count(QStringLiteral("artist")), 2);  // not committed yet
  copier->Commit();
  EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='mine'")), 1);
  // Two rows remain: the one with code A and the caller's own. The refused copy left nothing.
  EXPECT_EQ(scratch.count(QStringLiteral("plain")), 2);
  EXPECT_EQ(scratch.count(QStringLiteral("album"), QStringLiteral("id_artist=3")), 3);
  // One artist and three albums were announced; the refused copy must not be.
  EXPECT_EQ(copier->copies.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, Duplication, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
