// Duplicating from a record list, on SQLite and PostgreSQL, the rows read
// back from a connection of their own: the values a copy takes for each
// kind of column, the linked rows copied pointing at the new record, the
// owner's events and answers, one transaction per record rolled back at
// its first error, the alerts of names that are no one-to-many link, and
// the rights asked before anything is written.
#include "ListEditingSupport.h"

#include "db/QRXField.h"

using namespace listtest;

namespace {

QString duplicationSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  const QString key = lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY");
  return q(R"(
CREATE TABLE label (
  labelid %1,
  name VARCHAR(80) NOT NULL
);
CREATE TABLE disc (
  discid %1,
  title VARCHAR(120) NOT NULL,
  labelid INTEGER REFERENCES label (labelid),
  pressing INTEGER DEFAULT 7,
  price NUMERIC(10,2),
  weight %2,
  cost %3,
  live BOOLEAN,
  released DATE,
  recorded %4,
  starts TIME,
  cover %5,
  notes %6,
  "catalogue; no" VARCHAR(20),
  _uuid VARCHAR(36),
  _creationdate %4,
  _modificationdate %4,
  __last_user_id INTEGER
);
CREATE TABLE song (
  songid %1,
  discid INTEGER NOT NULL REFERENCES disc (discid),
  name VARCHAR(120) NOT NULL,
  "side a/b" CHAR(1),
  __list_order INTEGER,
  _uuid VARCHAR(36)
);
CREATE TABLE sleeve (
  sleeveid %1,
  discid INTEGER REFERENCES disc (discid),
  art TEXT
);
CREATE TABLE tag (
  tagid %1,
  word TEXT
);
CREATE TABLE song_seen (
  seenid %1,
  discid INTEGER
);
CREATE TABLE pressing_plant (
  country CHAR(2),
  plantno INTEGER,
  "plant name" VARCHAR(40),
  PRIMARY KEY (country, plantno)
);
)")
      .arg(key, lite ? q("REAL") : q("float8"), lite ? q("CURRENCY") : q("money"),
           lite ? q("DATETIME") : q("timestamp"), lite ? q("BLOB") : q("bytea"), lite ? q("LONGTEXT") : q("text"));
}

// Every song inserted from now on is seen with the disc it points at when
// it is inserted; a song named "boom" is refused.
QString songWatch(Engine engine) {
  if (engine == Engine::SQLite)
    return q(R"(
CREATE TRIGGER song_watch BEFORE INSERT ON song
BEGIN
  SELECT RAISE(ABORT, 'no song named boom') WHERE NEW.name = 'boom';
  INSERT INTO song_seen (discid) VALUES (NEW.discid);
END;
)");
  return q(R"(
CREATE FUNCTION song_watch() RETURNS trigger AS $$
BEGIN
  IF NEW.name = 'boom' THEN
    RAISE EXCEPTION 'no song named boom';
  END IF;
  INSERT INTO song_seen (discid) VALUES (NEW.discid);
  RETURN NEW;
END
$$ LANGUAGE plpgsql;
CREATE TRIGGER song_watch BEFORE INSERT ON song FOR EACH ROW EXECUTE FUNCTION song_watch();
)");
}

QStringList duplicationData(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return {
      q("INSERT INTO label (name) VALUES ('Blue Note'), ('Impulse!')"),
      q("INSERT INTO disc (title,labelid,pressing,price,weight,cost,live,released,recorded,starts,cover,notes,"
        "\"catalogue; no\",_uuid,_creationdate,_modificationdate,__last_user_id) VALUES "
        "('Blue \"Train\"; take 2',1,NULL,12.50,0.25,9.99,%1,'2020-02-29','2020-02-29 23:59:58',%2,%3,NULL,"
        "'null','uuid-of-source','2001-01-01 00:00:00','2001-01-02 00:00:00',3)")
          .arg(lite ? q("1") : q("true"), lite ? q("'2020-02-29 10:30:00'") : q("'10:30:00'"),
               lite ? q("X'00FF10'") : q("decode('00ff10','hex')")),
      q("INSERT INTO disc (title,labelid,notes) VALUES ('Ballads',2,'%1')").arg(QString(300, u'x')),
      q("INSERT INTO disc (title,labelid) VALUES ('Boom box',1)"),
      // Song ids from 101, apart from the discs' ids.
      lite ? q("INSERT INTO sqlite_sequence (name,seq) VALUES ('song',100)")
           : q("ALTER SEQUENCE song_songid_seq RESTART WITH 101"),
      q("INSERT INTO song (discid,name,\"side a/b\",__list_order,_uuid) VALUES "
        "(1,'Moment''s Notice','A',3,'s1'),(1,'Blue Train','A',1,'s2'),(1,'Locomotion','B',2,'s3'),"
        "(2,'Say It','A',1,'s4'),(3,'ok','A',1,'s5'),(3,'boom','B',2,'s6')"),
      q("INSERT INTO sleeve (discid,art) VALUES (1,'photo')"),
      q("INSERT INTO pressing_plant VALUES ('FR',1,'Sonopresse')"),
  };
}

class ListDuplication : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), duplicationSchema(GetParam()), &error)) << error.toStdString();
    for (const QString& sql : duplicationData(GetParam())) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    ASSERT_TRUE(scratch.exec(songWatch(GetParam())));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    QRXDatabaseModule::QRXCurrentUserID = 8;
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    delete list;
    recordstest::resetModule();
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // The links of the discs, as the application declares them.
  void defineLinks() {
    const auto field = [this](const char* table, const char* column) { return db->GetField(q(table), q(column)); };
    db->DefineQRXLink(field("disc", "discid"), field("song", "discid"), UnVersN, q("disc_songs"));
    db->DefineQRXLink(field("disc", "labelid"), field("label", "labelid"), NVersUn, q("disc_label"));
    db->DefineQRXLink(field("disc", "discid"), field("sleeve", "discid"), UnVersUn, q("disc_sleeve"));
    db->DefineQRXLink(field("disc", "discid"), field("tag", "tagid"), NVersN, q("disc_tags"));
  }

  // The list of the discs, allowed to duplicate with their songs, drawn.
  CCQRXList& discs() {
    defineLinks();
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = q("disc");
    list->mColumnFields = q("disc.discid,disc.title");
    list->mColumnsCount = 2;
    list->mSortClause = q("disc.discid asc");
    list->mCanDuplicate = true;
    list->mLinkedTablesToDuplicate = q("song");
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    owner.events.clear();
    return *list;
  }
  void select(std::initializer_list<qint64> ids) {
    for (const qint64 id : ids) list->mSelectedRowIDs->AddElement(id);
  }

  qint64 count(const QString& table, const QString& where = QString()) { return scratch.count(table, where); }
  // A column of a row as text, "<NULL>" for NULL.
  QString value(const QString& table, const QString& column, const QString& where) {
    const RecordSetPtr rows = scratch.query(q("select ") + column + q(" from ") + table + q(" where ") + where);
    if (!rows || rows->RecordCount() != 1) return q("<no row>");
    const DatabaseField field = rows->IdxField(1);
    if (field.IsNull()) return q("<NULL>");
    return FieldTypes::isBinary(field.Type()) ? QString::fromLatin1(field.NativeValue().toHex()) : field.StringValue();
  }
  // "name side order" of the songs of a disc, in their list order.
  QStringList songsOf(qint64 disc) {
    QStringList songs;
    const RecordSetPtr rows = scratch.query(
        q("select name,\"side a/b\",__list_order,_uuid from song where discid=%1 order by songid").arg(disc));
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
      songs << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue() + u' ' +
                   rows->IdxField(3).StringValue() + u' ' + rows->IdxField(4).StringValue();
    return songs;
  }
  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }
  QStringList eventsOf(const QStringList& heads) {
    QStringList found;
    for (const QString& event : owner.events)
      for (const QString& head : heads)
        if (event.startsWith(head)) found << event;
    return found;
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  EditingOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
};

// Each kind of column of the copy of disc 1, as the rules decide it.
TEST_P(ListDuplication, EachKindOfColumnTakesItsValue) {
  enum Rule { Same, Is, StartsWith, Renewed };
  struct Column {
    const char* name;
    Rule rule;
    QString expected;
  };
  const QString today = q("2024-03-15");
  const std::vector<Column> plain = {
      {"title", Same, {}},
      {"labelid", Same, {}},
      {"pressing", Is, q("<NULL>")},  // NULL stays NULL: the column's default does not apply
      {"price", Same, {}},
      {"weight", Same, {}},
      {"cost", Same, {}},
      {"live", Same, {}},
      {"released", Same, {}},
      {"recorded", Same, {}},
      {"starts", Is, q("10:30:00")},  // a time keeps its time, also when stored with a date
      {"cover", Is, q("00ff10")},
      {"notes", Is, q("<NULL>")},
      {"\"catalogue; no\"", Is, q("null")},  // a stored text reading null is a value
      {"_uuid", Renewed, {}},
      {"_creationdate", StartsWith, today},
      {"_modificationdate", StartsWith, today},
      {"__last_user_id", Is, q("8")},
  };
  discs();
  const qint64 copy = list->DuplicateRecord(1, q("disc"), 1, q("song"), true);
  ASSERT_EQ(copy, 4) << alerts().join(u'|').toStdString();
  for (const Column& c : plain) {
    SCOPED_TRACE(c.name);
    const QString column = q(c.name);
    const QString source = value(q("disc"), column, q("discid=1"));
    const QString copied = value(q("disc"), column, q("discid=4"));
    switch (c.rule) {
      case Same: EXPECT_EQ(copied, source); break;
      case Is: EXPECT_EQ(copied, c.expected); break;
      case StartsWith: EXPECT_TRUE(copied.startsWith(c.expected)) << copied.toStdString(); break;
      case Renewed:
        EXPECT_NE(copied, source);
        EXPECT_NE(copied, q("<NULL>"));
        EXPECT_FALSE(copied.isEmpty());
        break;
    }
  }
  // A long text is text, copied with the binaries left out.
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 1, q(""), false), 5);
  EXPECT_EQ(value(q("disc"), q("cover"), q("discid=5")), q("<NULL>"));
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 2, q(""), false), 6);
  EXPECT_EQ(value(q("disc"), q("notes"), q("discid=6")), QString(300, u'x'));

  // What the owner answers: a value, NULL, or the text NULL that leaves the
  // column to its default; an answer for a renewed column is kept.
  owner.givenValues = {{q("disc.title"), q("Copy")},
                       {q("disc.weight"), 1.5},
                       {q("disc.pressing"), q("NULL")},
                       {q("disc.catalogue; no"), QVariant()},
                       {q("disc._uuid"), q("given-uuid")}};
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 1, q(""), true), 7);
  EXPECT_EQ(value(q("disc"), q("title"), q("discid=7")), q("Copy"));
  EXPECT_EQ(value(q("disc"), q("weight"), q("discid=7")), q("1.5"));
  EXPECT_EQ(value(q("disc"), q("pressing"), q("discid=7")), q("7"));
  EXPECT_EQ(value(q("disc"), q("\"catalogue; no\""), q("discid=7")), q("<NULL>"));
  EXPECT_EQ(value(q("disc"), q("_uuid"), q("discid=7")), q("given-uuid"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

TEST_P(ListDuplication, LinkedRowsPointAtTheNewRecordWhenInserted) {
  discs();
  select({1});
  list->DuplicateSelectedRecords();

  EXPECT_EQ(songsOf(1), (QStringList{q("Moment's Notice A 3 s1"), q("Blue Train A 1 s2"), q("Locomotion B 2 s3")}));
  const QStringList copies = songsOf(4);
  ASSERT_EQ(copies.size(), 3);
  // In list order, each with a new uuid.
  EXPECT_TRUE(copies[0].startsWith(q("Blue Train A 1 "))) << copies[0].toStdString();
  EXPECT_TRUE(copies[1].startsWith(q("Locomotion B 2 ")));
  EXPECT_TRUE(copies[2].startsWith(q("Moment's Notice A 3 ")));
  for (const QString& song : copies) EXPECT_FALSE(song.endsWith(q(" s1")) || song.endsWith(q(" s2")));
  // The trigger saw every copy inserted with the new disc's id, none with the source's.
  EXPECT_EQ(count(q("song_seen")), 3);
  EXPECT_EQ(count(q("song_seen"), q("discid=4")), 3);
  EXPECT_EQ(count(q("sleeve")), 1);

  EXPECT_EQ(eventsOf({q("Handle"), q("Reject"), q("After"), q("change")}),
            (QStringList{q("HandleDuplicateEvent 1 disc 1"), q("RejectDuplicateRecord 1"), q("RejectDuplicateRecord 1"),
                         q("RejectDuplicateRecord 102"), q("RejectDuplicateRecord 103"), q("RejectDuplicateRecord 101"),
                         q("AfterDuplicateRecord disc 1 4"), q("AfterDuplicateRecord song 102 107"),
                         q("AfterDuplicateRecord song 103 108"), q("AfterDuplicateRecord song 101 109"),
                         q("changeRecords RECORDS")}));
  // The record's columns are asked for before the linked rows.
  const qint64 lastDiscValue = owner.events.lastIndexOf(q("DuplicateFieldNewValue disc.__last_user_id 1"));
  EXPECT_GT(lastDiscValue, 0);
  EXPECT_LT(lastDiscValue, owner.events.indexOf(q("RejectDuplicateRecord 102")));
  EXPECT_TRUE(owner.events.contains(q("DuplicateFieldNewValue song.discid 102")));
  EXPECT_EQ(list->mActualRecordCount, 4);
  EXPECT_EQ(list->GetSelection(), std::vector<qint64>{1});  // the selection is the source's
}

TEST_P(ListDuplication, TheOwnerMayTakeOverOrRefuse) {
  discs();
  // Disc 1 taken over; disc 2 copied; with nothing more selected.
  owner.handled = {1};
  select({1, 2});
  list->DuplicateSelectedRecords();
  EXPECT_EQ(count(q("disc")), 4);
  EXPECT_EQ(value(q("disc"), q("title"), q("discid=4")), q("Ballads"));
  EXPECT_EQ(songsOf(4).size(), 1);

  // Refused at its first question: 0; at its second: -1; nothing written.
  owner.events.clear();
  owner.refuseAt = {{2, {1}}};
  owner.rejectQuestions.clear();
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 2, QString(), true), 0);
  owner.refuseAt = {{2, {2}}};
  owner.rejectQuestions.clear();
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 2, QString(), true), -1);
  EXPECT_EQ(count(q("disc")), 4);
  EXPECT_TRUE(eventsOf({q("After")}).isEmpty());

  // A linked row refused stays uncopied; the others go.
  owner.refuseAt = {{103, {1}}};
  const qint64 copy = list->DuplicateRecord(1, q("disc"), 1, QString(), true);
  ASSERT_GT(copy, 0);
  const QStringList songs = songsOf(copy);
  ASSERT_EQ(songs.size(), 2);
  EXPECT_TRUE(songs[0].startsWith(q("Blue Train")));
  EXPECT_TRUE(songs[1].startsWith(q("Moment's Notice")));

  // Nothing selected: one pass on no record, nothing copied, still redrawn.
  list->mSelectedRowIDs->RemoveAllElements();
  owner.events.clear();
  const qint64 discsBefore = count(q("disc"));
  list->DuplicateSelectedRecords();
  EXPECT_EQ(count(q("disc")), discsBefore);
  EXPECT_EQ(eventsOf({q("Handle"), q("Reject"), q("change")}),
            (QStringList{q("HandleDuplicateEvent 1 disc -1"), q("RejectDuplicateRecord -1"),
                         q("RejectDuplicateRecord -1"), q("changeRecords RECORDS")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// A linked row refused by the database rolls the whole record back.
TEST_P(ListDuplication, AFailureHalfwayLeavesNothing) {
  loginAnn(scratch, *db, {q("disc"), q("song")});
  discs();
  const qint64 discsBefore = count(q("disc"));
  const qint64 songsBefore = count(q("song"));
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 3, QString(), true), -1);
  EXPECT_EQ(count(q("disc")), discsBefore);
  EXPECT_EQ(count(q("song")), songsBefore);
  EXPECT_EQ(count(q("song_seen")), 0);
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: ")));
  EXPECT_TRUE(alerts()[0].contains(q("no song named boom"))) << alerts()[0].toStdString();
  EXPECT_TRUE(eventsOf({q("After")}).isEmpty());
  EXPECT_EQ(userLog(scratch), QStringList{q("disc|3|Error with Duplicate record")});

  // The connection is free again: the next record goes through, logged
  // once for its linked table.
  const qint64 copy = list->DuplicateRecord(1, q("disc"), 2, QString(), true);
  EXPECT_GT(copy, 0);
  EXPECT_EQ(count(q("disc")), discsBefore + 1);
  EXPECT_EQ(songsOf(copy).size(), 1);
  EXPECT_EQ(userLog(scratch).last(), q("disc|2|Duplicate record"));
  // A record copied alone is not logged.
  list->DuplicateOneRecordOnOneTable(1, q("disc"), 2, true);
  EXPECT_EQ(userLog(scratch).size(), 2);
}

// The copy of a record whose key of two columns it takes whole is refused
// by the database: one alert naming the table, the key and its values.
TEST_P(ListDuplication, ACopyBreakingAKeyOfTwoColumnsIsRefusedOnceInWords) {
  loginAnn(scratch, *db, {q("pressing_plant")});
  list = new CCQRXList(&window);
  list->setListOwner(&owner);
  list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  list->mTableName = q("pressing_plant");
  list->mColumnFields = q("pressing_plant.country,pressing_plant.plantno");
  list->mColumnsCount = 2;
  list->mSortClause = q("pressing_plant.country asc");
  list->mCanDuplicate = true;
  list->Event_Open();
  window.show();
  list->RedrawListbox(true, false);
  ASSERT_EQ(list->inListbox()->RowCount(), 1);
  select({list->inListbox()->RowTag(0).toLongLong()});

  list->DuplicateSelectedRecords();

  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(
      q("The copy was not made: a record of \"pressing_plant\" has the same country, plantno already (FR, 1).")))
      << alerts()[0].toStdString();
  EXPECT_EQ(count(q("pressing_plant")), 1);
}

TEST_P(ListDuplication, NamesThatAreNoOneToManyLinkAreReported) {
  discs();
  const qint64 copy = list->DuplicateRecord(1, q("disc"), 1, q("nothing,label,sleeve,tag, song"), true);
  ASSERT_EQ(copy, 4);
  EXPECT_EQ(alerts(), (QStringList{q("DuplicateRecord: no link defined to table nothing"),
                                   q("DuplicateRecord: N->1 Link no action required for\nlabel"),
                                   q("DuplicateRecord: no link defined to table  song")}));
  EXPECT_TRUE(songsOf(4).isEmpty());
  EXPECT_EQ(count(q("sleeve")), 1);

  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 0, QString(), true), -1);
  EXPECT_EQ(alerts().last(), q("aRowID is null for DuplicateRecord\ntable disc"));
  EXPECT_EQ(list->DuplicateOneRecordOnOneTable(1, q("disc"), 0, true), -1);
  EXPECT_EQ(alerts().last(), q("aRowID is null for DuplicateOneRecordOnOneTable\ntable disc"));
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 99, QString(), true), -1);  // no such record: no message
  EXPECT_EQ(alerts().size(), 5);
}

TEST_P(ListDuplication, WithoutTheRightsNothingIsWritten) {
  loginAnn(scratch, *db, {q("disc"), q("song")});
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("disc"), q("*"), true, true, true, true, true},
                                              {q("song"), q("*"), true, true, true, false, true}};
  discs();
  EXPECT_FALSE(list->canDuplicateRecordsIn(q("disc")));
  select({1});
  list->DuplicateSelectedRecords();
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 1, q("song"), true), 0);
  EXPECT_EQ(count(q("disc")), 3);
  EXPECT_TRUE(owner.events.isEmpty());
  // Without the songs the record alone may be copied.
  EXPECT_EQ(list->DuplicateOneRecordOnOneTable(1, q("disc"), 2, true), 4);

  // A list that may not duplicate, for a user who is no administrator.
  list->mCanDuplicate = false;
  list->mLinkedTablesToDuplicate.clear();
  EXPECT_FALSE(list->canDuplicateRecordsIn(q("disc")));
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 2, QString(), true), 0);
  EXPECT_EQ(list->DuplicateOneRecordOnOneTable(1, q("disc"), 2, true), -1);
  EXPECT_EQ(count(q("disc")), 4);
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  EXPECT_TRUE(list->canDuplicateRecordsIn(q("disc")));
  EXPECT_EQ(list->DuplicateRecord(1, q("disc"), 2, QString(), true), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDuplication, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
