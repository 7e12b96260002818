// Names on their way to SQL and to the catalogues: reserved words are
// quoted, names a catalogue would take for another (NUL, blanks at either
// end, longer than the engine keeps) are refused, and structure statements
// refuse a name the engine would cut with a message that says so. Checked
// against the words the real engines reserve and on real servers.
#include "test_database_support.h"

#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "db/structure/StructureSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using dbtest::OpenDatabase;

namespace {

QString messagesText() { return dbtest::shownMessages().join(u'|'); }

QString withNul(const QString& before, const QString& after) { return before + QChar(0) + after; }

// Every catalogue lookup of the table "album" (a key id_album, a column
// title with a default, an index and a trigger): answered for the name
// itself, and for a name that only resembles it as for no table at all.
void expectCatalogueOfAlbumOnlyFor(QRXDatabase& db, const QString& name) {
  const bool album = name == QLatin1String("album");
  SCOPED_TRACE(album ? "album" : "a name like album");
  RecordSetPtr fields = db.FieldSchema(name);
  EXPECT_EQ(fields ? fields->RecordCount() : 0, album ? 2 : 0);
  RecordSetPtr indexes = db.IndexSchema(name);
  EXPECT_EQ(indexes && indexes->RecordCount() > 0, album);
  EXPECT_EQ(db.TriggerExists(QStringLiteral("album_trg"), name) == QRXDatabaseModule::NoError, album);
  EXPECT_EQ(db.HasTriggers(name), album);
  EXPECT_EQ(db.HasIndexes(name), album);
  EXPECT_EQ(db.StructureGetDefault(name, QStringLiteral("title")).contains(QLatin1String("untitled")), album);
  if (db.isPostgreSql()) {
    EXPECT_EQ(db.postgresFindFieldsFromTable(name, QStringLiteral("public")).size(), album ? 2 : 0);
    EXPECT_EQ(db.postgresFindPKFromTable(name, QStringLiteral("public")).isEmpty(), !album);
    EXPECT_EQ(db.postgresFindFieldsDefaut(name, QStringLiteral("title"), QStringLiteral("public")).isEmpty(), !album);
    EXPECT_EQ(db.postgresGetSerialSequence(name, QStringLiteral("id_album")).isEmpty(), !album);
    EXPECT_EQ(
        db.postgresSequenceExists(QString(name).replace(QLatin1String("album"), QLatin1String("album_id_album_seq"))),
        album);
  }
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();
}

// ------------------------------------------------------------- the rules

TEST(SchemaNames, ReservedWordsAreQuotedOnTheirEngineOnly) {
  struct Case {
    int engine;
    const char* name;
    const char* written;
  };
  const Case cases[] = {
      {6, "order", "\"order\""}, {6, "user", "\"user\""},     {6, "Select", "\"Select\""}, {6, "name", "name"},
      {6, "key", "key"},         {2, "key", "`key`"},         {2, "Order", "`Order`"},     {2, "user", "user"},
      {5, "order", "\"order\""}, {5, "Values", "\"Values\""}, {5, "key", "key"},           {5, "action", "action"},
      {5, "album", "album"},     {6, "album", "album"},       {2, "album", "album"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qrxschema::quoteIdentifier(c.engine, c.name), QString(c.written)) << c.engine << " " << c.name;
}

TEST(SchemaNames, PlainCharactersAndLengthsTheEnginesKeep) {
  struct Plain {
    QString name;
    bool plain;
  };
  const Plain plain[] = {
      {"album", true},
      {"order lines", true},
      {QString::fromUtf8("Straße"), true},
      {"x;DROP/**/TABLE/**/x;--", true},  // quoted where written, but plain characters
      {QString(), true},
      {withNul("album", "evil"), false},
      {" album", false},
      {"album ", false},
      {"\talbum", false},
      {"al\nbum", false},
      {QString::fromUtf8("al\xE2\x80\x8B"
                         "bum"),
       false},  // a zero-width space
      {QString::fromUtf8("al\xE2\x80\xA8"
                         "bum"),
       false},                                // a line separator
      {QString(QChar(0xD800)) + "x", false},  // a lone surrogate
  };
  for (const Plain& p : plain) EXPECT_EQ(qrxschema::hasPlainCharacters(p.name), p.plain) << p.name.toStdString();

  const QString e = QString::fromUtf8("é");
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Length {
    int engine;
    QString name;
    bool fits;
  };
  const Length lengths[] = {
      {6, QString(63, u'a'), true},  {6, QString(64, u'a'), false},  // PostgreSQL counts bytes
      {6, e.repeated(31), true},     {6, e.repeated(32), false},
      {2, e.repeated(64), true},     {2, e.repeated(65), false},  // MySQL counts characters
      {2, face.repeated(64), true},  {2, face.repeated(65), false},
      {5, QString(128, u'a'), true}, {5, QString(129, u'a'), false},
  };
  for (const Length& l : lengths)
    EXPECT_EQ(qrxschema::fitsEngine(l.engine, l.name), l.fits) << l.engine << " " << l.name.size();
}

// Every SQLite keyword, as the linked library lists them, is written so that
// SQLite takes it as a table and a column name; those left unquoted work
// unquoted.
TEST(SchemaNames, EverySQLiteKeywordIsWrittenAsAUsableName) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  for (int i = 0; i < sqlite3_keyword_count(); ++i) {
    const char* text = nullptr;
    int size = 0;
    ASSERT_EQ(sqlite3_keyword_name(i, &text, &size), SQLITE_OK);
    const QString word = QString::fromLatin1(text, size).toLower();
    const QString n = qrxschema::quoteIdentifier(5, word);
    const QString sql = QStringLiteral("CREATE TABLE %1(%1 INTEGER); INSERT INTO %1(%1) VALUES (1); "
                                       "SELECT %1 FROM %1 WHERE %1=1 ORDER BY %1; CREATE INDEX i_%2 ON %1(%1); "
                                       "DROP TABLE %1;")
                            .arg(n, word);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << word.toStdString() << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3_close(db);
}

// ------------------------------------------------------------ PostgreSQL

class PostgresNames : public ::testing::Test {
protected:
  void SetUp() override {
    QRX_REQUIRE_PG();
    scratch = std::make_unique<qrxtest::PgScratchDatabase>();
    ASSERT_TRUE(scratch->ok());
    ASSERT_TRUE(scratch->exec(
        QStringLiteral(
            "CREATE TABLE album (\n"
            "  id_album serial PRIMARY KEY,\n"
            "  title varchar(120) NOT NULL DEFAULT 'untitled'\n"
            ");\n"
            "CREATE INDEX album_title ON album (title);\n"
            "CREATE FUNCTION album_touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
            "CREATE TRIGGER album_trg BEFORE INSERT ON album FOR EACH ROW EXECUTE FUNCTION album_touch();\n"
            "CREATE TABLE \"AlbumSales\" (\n"
            "  \"SaleId\" serial PRIMARY KEY,\n"
            "  id_album integer REFERENCES album(id_album)\n"
            ");\n"
            "CREATE TABLE ") +
        QString(63, u't') + QStringLiteral(" (id integer);")));
    db = dbtest::postgresDatabase(*scratch);
    ASSERT_TRUE(db->Connect()) << messagesText().toStdString();
  }
  qint64 count(const QString& sql) {
    RecordSetPtr rows = db->SQLSelect(sql);
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }
  std::unique_ptr<qrxtest::PgScratchDatabase> scratch;
  std::shared_ptr<OpenDatabase> db;
};

TEST_F(PostgresNames, CatalogueLookupsNeverAnswerForAnotherTable) {
  // libpq ends a text at NUL, and PostgreSQL cuts a name to 63 bytes: both
  // would be "album" or the 63-letter table without the refusal.
  ASSERT_EQ(db->TriggerExists(QStringLiteral("album_trg"), QStringLiteral("album")), QRXDatabaseModule::NoError);
  EXPECT_NE(db->TriggerExists(QStringLiteral("album_trg"), withNul("album", "x")), QRXDatabaseModule::NoError);
  EXPECT_NE(db->TriggerExists(withNul("album_trg", "x"), QString()), QRXDatabaseModule::NoError);
  ASSERT_GT(db->CountTableSize(QStringLiteral("album")), 0);
  EXPECT_EQ(db->CountTableSize(withNul("album", "x")), 0);
  EXPECT_EQ(db->CountDataSize(withNul("album", "x")), 0);
  ASSERT_GE(db->CountTableSize(QString(63, u't')), 0);
  EXPECT_EQ(db->CountTableSize(QString(63, u't') + QStringLiteral("ail")), 0);
  EXPECT_EQ(db->CountTableSize(QStringLiteral(" album")), 0);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();
}

// PostgreSQL reads " album" as album when it parses a name; the lookups
// take the name as it is.
TEST_F(PostgresNames, ANameWithBlanksAtItsEndsHasNoCatalogue) {
  for (const char* name : {"album", " album", "album ", " album ", "\talbum"})
    expectCatalogueOfAlbumOnlyFor(*db, QString::fromLatin1(name));
}

TEST_F(PostgresNames, TheLastRowIDOfATableWithCapitals) {
  // The serial's sequence is looked up under the table's real name, which
  // PostgreSQL would otherwise fold to "albumsales".
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO \"AlbumSales\" (id_album) VALUES (NULL)"),
                           QStringLiteral("AlbumSales")),
            1);
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO \"AlbumSales\" (id_album) VALUES (NULL)"),
                           QStringLiteral("AlbumSales")),
            2);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();
}

TEST_F(PostgresNames, ReservedWordsAsNamesAndNamesTooLongToKeep) {
  EXPECT_EQ(db->StructureCreateTable(QStringLiteral("order"), false, QStringLiteral("user")), 0);
  EXPECT_EQ(db->StructureCreateField(QStringLiteral("order"), QStringLiteral("select"), QStringLiteral("text"), true),
            0);
  ASSERT_TRUE(db->GetTable(QStringLiteral("order")));
  EXPECT_TRUE(db->FieldExists(QStringLiteral("order"), QStringLiteral("select")));
  EXPECT_EQ(db->GetTable(QStringLiteral("order"))->CountRecords(true), 0);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();

  // 64 bytes: PostgreSQL would keep 63 of them, and a later look-up under
  // the whole name would find nothing, or another table.
  const QString e = QString::fromUtf8("é");
  for (const QString& name : {QString(64, u'b'), e.repeated(32)}) {
    qrxtest::doubles().dialogs->messages.clear();
    EXPECT_EQ(db->StructureCreateTable(name, false, QStringLiteral("id")), -1);
    ASSERT_EQ(dbtest::shownMessages().size(), 1);
    EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].message,
              "The name \"" + name + "\" is too long: PostgreSQL keeps names of up to 63 bytes and would cut it.");
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_tables where tablename like 'bbb%' or tablename like '") +
                    e + QStringLiteral("%'")),
              0);
  }
  qrxtest::doubles().dialogs->messages.clear();
  EXPECT_EQ(db->StructureCreateTable(e.repeated(31), false, QStringLiteral("id")), 0);
  EXPECT_EQ(db->StructureCreateField(QStringLiteral("album"), QString(64, u'c'), QStringLiteral("text"), false), -1);
  EXPECT_EQ(dbtest::shownMessages().size(), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from information_schema.columns where column_name like 'ccc%'")), 0);
}

// ---------------------------------------------------------------- MariaDB

TEST(MySQLNames, ReservedWordsBlanksAndNamesTooLong) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  ASSERT_TRUE(scratch.exec(QStringLiteral("CREATE TABLE album (\n"
                                          "  id_album int NOT NULL AUTO_INCREMENT PRIMARY KEY,\n"
                                          "  title varchar(120) NOT NULL\n"
                                          ") ENGINE=InnoDB")));
  auto db = dbtest::mysqlDatabase(scratch);
  ASSERT_TRUE(db->Connect()) << messagesText().toStdString();
  // A blank at the end or a NUL makes no name: nothing is looked up.
  ASSERT_GT(db->CountTableSize(QStringLiteral("album")), 0);
  EXPECT_EQ(db->CountTableSize(QStringLiteral("album ")), 0);
  EXPECT_EQ(db->CountTableSize(withNul("album", "x")), 0);

  EXPECT_EQ(db->StructureCreateTable(QStringLiteral("key"), true, QStringLiteral("range")), 0);
  EXPECT_TRUE(db->FieldExists(QStringLiteral("key"), QStringLiteral("range")));
  EXPECT_GE(db->CountTableSize(QStringLiteral("key")), 0);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();

  const QString e = QString::fromUtf8("é");
  EXPECT_EQ(db->StructureCreateTable(e.repeated(65), false, QStringLiteral("id")), -1);
  ASSERT_EQ(dbtest::shownMessages().size(), 1);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].message,
            "The name \"" + e.repeated(65) + "\" is too long: MySQL keeps names of up to 64 characters.");
  EXPECT_EQ(db->StructureCreateTable(e.repeated(64), false, QStringLiteral("id")), 0);
}

// ----------------------------------------------------------------- SQLite

// SQLite reads a name up to a NUL; the lookups take the whole name.
TEST(SQLiteNames, ANameHoldingANulHasNoCatalogue) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto db = dbtest::sqliteDatabase(dir.filePath("nul.sqlite"));
  ASSERT_TRUE(std::static_pointer_cast<SQLiteDatabase>(db->mDatabase)->CreateDatabaseFile());
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE album (\n"
                                            "  id_album INTEGER PRIMARY KEY,\n"
                                            "  title TEXT DEFAULT 'untitled'\n"
                                            ");\n"
                                            "CREATE INDEX album_title ON album (title);\n"
                                            "CREATE TRIGGER album_trg AFTER INSERT ON album BEGIN SELECT 1; END;")));
  db->Refresh(true);
  for (const QString& name : {QStringLiteral("album"), withNul("album", "x"), withNul("album", QString())})
    expectCatalogueOfAlbumOnlyFor(*db, name);
}

TEST(SQLiteNames, ReservedWordsAndNamesTooLong) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto db = dbtest::sqliteDatabase(dir.filePath("names.sqlite"));
  ASSERT_TRUE(std::static_pointer_cast<SQLiteDatabase>(db->mDatabase)->CreateDatabaseFile());
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(db->StructureCreateTable(QStringLiteral("order"), false, QStringLiteral("key")), 0);
  EXPECT_EQ(db->StructureCreateField(QStringLiteral("order"), QStringLiteral("values"), QStringLiteral("TEXT"), true),
            0);
  EXPECT_TRUE(db->FieldExists(QStringLiteral("order"), QStringLiteral("values")));
  EXPECT_EQ(db->GetTable(QStringLiteral("order"))->CountRecords(true), 0);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();

  EXPECT_EQ(db->StructureCreateTable(QString(129, u'a'), false, QStringLiteral("id")), -1);
  ASSERT_EQ(dbtest::shownMessages().size(), 1);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages[0].message,
            "The name \"" + QString(129, u'a') + "\" is too long: names of up to 128 characters are accepted.");
  EXPECT_EQ(db->StructureCreateTable(QString(128, u'a'), false, QStringLiteral("id")), 0);
  // A name with NUL or a leading blank is no name: refused without a word.
  EXPECT_EQ(db->StructureCreateTable(withNul("x", "y"), false, QStringLiteral("id")), -1);
  EXPECT_EQ(db->StructureCreateTable(QStringLiteral(" x"), false, QStringLiteral("id")), -1);
  EXPECT_EQ(dbtest::shownMessages().size(), 1);
}

}  // namespace
