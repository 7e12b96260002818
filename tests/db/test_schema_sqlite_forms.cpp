// Real SQLite schemas reach the model in every form they are written in.
// Foreign keys: a column's own REFERENCES, FOREIGN KEY( without a blank,
// keys over several columns, actions, clauses over several lines, a key
// towards the referenced table's primary key, quoted names with blanks and
// semicolons; the application's reading of the clause texts then gives one
// link per single-column key. Index definitions over several lines. Type
// names of several words.
#include "test_database_support.h"

#include "support/ForeignKeyLinks.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"

#include <gtest/gtest.h>

namespace {

// A mail server's schema as such packages ship it.
const char* const kMailSchema = R"sql(
CREATE TABLE domains (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  name    VARCHAR(255) NOT NULL UNIQUE
);
CREATE TABLE "mail users" (
  "user id"  INTEGER PRIMARY KEY,
  domain_id  INTEGER NOT NULL REFERENCES domains(id) ON DELETE CASCADE,
  alias_of   INTEGER REFERENCES "mail users"
             ON UPDATE SET NULL,
  quota      INTEGER DEFAULT 0
  -- was: FOREIGN KEY (quota) REFERENCES plans (id),
);
CREATE TABLE zones (name TEXT, serial INTEGER, PRIMARY KEY (name, serial));
CREATE TABLE records (
  id        INTEGER PRIMARY KEY,
  domain_id INTEGER,
  zone      TEXT,
  serial    INTEGER,
  FOREIGN KEY(domain_id) REFERENCES domains(id) ON DELETE CASCADE ON UPDATE CASCADE,
  FOREIGN KEY (zone, serial) REFERENCES zones (name, serial) ON DELETE SET NULL
);
CREATE TABLE "odd;names" (
  "a col" INTEGER CONSTRAINT fk_odd REFERENCES "mail users" ("user id") ON DELETE RESTRICT,
  b       INTEGER,
  c       INTEGER,
  FOREIGN KEY (b)
     REFERENCES domains (id)
     ON DELETE SET DEFAULT,
  FOREIGN KEY ("c") REFERENCES domains("id") MATCH SIMPLE
);
)sql";

class SQLiteForeignKeys : public ::testing::Test {
protected:
  void SetUp() override { QRXDatabase::applicationHooks().DefineLinks = qrxtest::defineLinksFromForeignKeys; }
  void TearDown() override { QRXDatabase::applicationHooks().DefineLinks = nullptr; }

  QStringList clauses(dbtest::LoadedSQLite& s, const char* table) {
    auto t = s.db->GetTable(QString::fromUtf8(table));
    EXPECT_TRUE(t) << table;
    return t ? t->ForeignKeyDefinitionString : QStringList();
  }
};

}  // namespace

TEST_F(SQLiteForeignKeys, EveryFormIsReadFromTheEngineInDeclarationOrder) {
  dbtest::LoadedSQLite s(QString::fromUtf8(kMailSchema));
  EXPECT_EQ(clauses(s, "mail users"),
            QStringList({"FOREIGN KEY (domain_id) REFERENCES domains(id) ON DELETE CASCADE",
                         // Without referenced columns: the referenced table's primary key.
                         R"(FOREIGN KEY (alias_of) REFERENCES "mail users"("user id") ON UPDATE SET NULL)"}));
  EXPECT_EQ(clauses(s, "records"),
            QStringList({"FOREIGN KEY (domain_id) REFERENCES domains(id) ON UPDATE CASCADE ON DELETE CASCADE",
                         "FOREIGN KEY (zone, serial) REFERENCES zones(name, serial) ON DELETE SET NULL"}));
  EXPECT_EQ(clauses(s, "odd;names"),
            QStringList({R"(FOREIGN KEY ("a col") REFERENCES "mail users"("user id") ON DELETE RESTRICT)",
                         // The historical pattern stops at the line end and
                         // would lose the action: the engine's key is written.
                         "FOREIGN KEY (b) REFERENCES domains(id) ON DELETE SET DEFAULT",
                         // A form the historical pattern reads exactly keeps its text.
                         R"(FOREIGN KEY ("c") REFERENCES domains("id") MATCH SIMPLE)"}));
  // The commented-out clause is no key of the engine's.
  EXPECT_TRUE(clauses(s, "domains").isEmpty());
  // The engine's own table is no table of the model's.
  EXPECT_FALSE(s.db->GetTable(QStringLiteral("sqlite_sequence")));
  EXPECT_TRUE(s.db->GetTable(QStringLiteral("records"))->ForeignKeyNames.isEmpty());
  EXPECT_TRUE(s.alerts().isEmpty()) << s.alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SQLiteForeignKeys, SingleColumnKeysBecomeLinksWithTheirActions) {
  dbtest::LoadedSQLite s(QString::fromUtf8(kMailSchema));
  // Each link comes with its reverse (kind 1); the key over two columns
  // names no single field and gives none.
  EXPECT_EQ(qrxtest::linkLines(*s.db),
            QStringList({"domains.id->mail users.domain_id kind=1 upd=no action del=cascade",
                         "domains.id->odd;names.b kind=1 upd=no action del=set default",
                         "domains.id->odd;names.c kind=1 upd=no action del=no action",
                         "domains.id->records.domain_id kind=1 upd=cascade del=cascade",
                         "mail users.alias_of->mail users.user id kind=2 upd=set null del=no action",
                         "mail users.domain_id->domains.id kind=2 upd=no action del=cascade",
                         "mail users.user id->mail users.alias_of kind=1 upd=set null del=no action",
                         "mail users.user id->odd;names.a col kind=1 upd=no action del=restrict",
                         "odd;names.a col->mail users.user id kind=2 upd=no action del=restrict",
                         "odd;names.b->domains.id kind=2 upd=no action del=set default",
                         "odd;names.c->domains.id kind=2 upd=no action del=no action",
                         "records.domain_id->domains.id kind=2 upd=cascade del=cascade"}));
}

TEST_F(SQLiteForeignKeys, TheHistoricalFormsGiveTheSameLinksAsBefore) {
  // Table-level clauses of one column with plain or quoted names and the
  // actions on the same line: the text the historical pattern cut out, and
  // so the link made from it, stay exactly as they were.
  dbtest::LoadedSQLite s(
      QStringLiteral("CREATE TABLE artist (ArtistId INTEGER PRIMARY KEY, Code TEXT UNIQUE);\n"
                     "CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, ArtistId INTEGER, Code TEXT,\n"
                     "  foreign key (\"ArtistId\") references artist(ArtistId) on delete cascade on update set null,\n"
                     "  FOREIGN KEY ([Code]) REFERENCES [artist] ([Code]) DEFERRABLE INITIALLY DEFERRED)"));
  EXPECT_EQ(clauses(s, "album"),
            QStringList({"foreign key (\"ArtistId\") references artist(ArtistId) on delete cascade on update set null",
                         "FOREIGN KEY (Code) REFERENCES artist (Code) DEFERRABLE INITIALLY DEFERRED"}));
  EXPECT_EQ(qrxtest::linkLines(*s.db), QStringList({"album.artistid->artist.artistid kind=2 upd=set null del=cascade",
                                                    "album.code->artist.code kind=2 upd=no action del=no action",
                                                    "artist.artistid->album.artistid kind=1 upd=set null del=cascade",
                                                    "artist.code->album.code kind=1 upd=no action del=no action"}));
}

TEST_F(SQLiteForeignKeys, KeysTowardsMissingTablesOrTablesWithoutKeyAreKept) {
  dbtest::LoadedSQLite s(QStringLiteral(
      "CREATE TABLE loose (x INTEGER);"
      "CREATE TABLE refs (a INTEGER REFERENCES loose, b INTEGER REFERENCES gone, c INTEGER REFERENCES gone (id))"));
  // SQLite accepts them and only refuses writes through them: the model
  // keeps what the engine says, and a key whose referenced column is unknown
  // names none (so no link is made from it).
  EXPECT_EQ(clauses(s, "refs"), QStringList({"FOREIGN KEY (a) REFERENCES loose", "FOREIGN KEY (b) REFERENCES gone",
                                             "FOREIGN KEY (c) REFERENCES gone(id)"}));
  EXPECT_TRUE(qrxtest::linkLines(*s.db).isEmpty());
}

// ------------------------------------------------------------ indexes

TEST(SQLiteIndexes, DefinitionsOverSeveralLinesKeepTheirFieldsAndUniqueFlag) {
  dbtest::LoadedSQLite s(
      QStringLiteral("CREATE TABLE \"mail users\" (id INTEGER PRIMARY KEY, domain TEXT, login TEXT, quota INTEGER);\n"
                     "CREATE UNIQUE INDEX users_login\n    ON \"mail users\" (domain, login);\n"
                     "CREATE\tINDEX users_quota\r\n  ON \"mail users\"\r\n  (\r\n    quota DESC\r\n  );"));
  auto users = s.db->GetTable(QStringLiteral("mail users"));
  ASSERT_TRUE(users);
  ASSERT_EQ(users->Indexes.size(), 2u);
  for (const auto& index : users->Indexes) {
    QStringList fields;
    for (const auto& f : index->fields()) fields << f->ColumnName;
    if (index->IndexName == QLatin1String("users_login")) {
      EXPECT_TRUE(index->UniqueIndex);
      EXPECT_EQ(fields, QStringList({"domain", "login"}));
    } else {
      EXPECT_FALSE(index->UniqueIndex);
      EXPECT_EQ(fields, QStringList({"quota"}));
      EXPECT_EQ(index->Orders, QStringList({"DESC"}));
    }
  }
  EXPECT_TRUE(users->GetField(QStringLiteral("login"))->HasUniqueIndex());
  EXPECT_TRUE(s.alerts().isEmpty()) << s.alerts().join(QLatin1Char('|')).toStdString();
}

// ------------------------------------------------------------ types

TEST(SQLiteTypes, NamesOfSeveralWordsKeepTheirKind) {
  dbtest::LoadedSQLite s(QStringLiteral("CREATE TABLE events (\n"
                                        "  id        UNSIGNED BIG INT PRIMARY KEY,\n"
                                        "  happened  TIMESTAMP WITHOUT TIME ZONE NOT NULL,\n"
                                        "  at_time   TIME WITH TIME ZONE,\n"
                                        "  weight    DOUBLE PRECISION DEFAULT 0,\n"
                                        "  label     CHARACTER VARYING(64),\n"
                                        "  code      NATIONAL CHARACTER(3),\n"
                                        "  amount    NUMERIC(12, 2)\n"
                                        ")"));
  auto events = s.db->GetTable(QStringLiteral("events"));
  ASSERT_TRUE(events);
  const struct {
    const char* field;
    qint64 type, length;
  } cases[] = {
      {"id", 19, 0},    {"happened", 10, 0}, {"at_time", 9, 0}, {"weight", 7, 0},
      {"label", 5, 64}, {"code", 4, 3},      {"amount", 13, 0},
  };
  for (const auto& c : cases) {
    auto f = events->GetField(QString::fromUtf8(c.field));
    ASSERT_TRUE(f) << c.field;
    EXPECT_EQ(f->FieldType, c.type) << c.field;
    EXPECT_EQ(f->Length, c.length) << c.field;
  }
  EXPECT_TRUE(events->GetField(QStringLiteral("happened"))->IsaTimeStamp());
  EXPECT_TRUE(events->GetField(QStringLiteral("happened"))->NotNull);
}
