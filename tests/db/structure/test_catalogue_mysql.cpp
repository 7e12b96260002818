// The MySQL catalogue cache and the schema model built from it, on a
// scratch database of the MariaDB test server: columns and their records,
// normalised defaults, keys and foreign-key texts, index definitions, row
// counts, the fixed number of statements, the force flag, the type map and
// the answers of the operations MySQL does not serve.
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "CountingDatabase.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"

#include <gtest/gtest.h>

namespace {

// Each table is here for a case of its own. The artist table has one column per type under test, a
// default with a doubled quote and the only rows (three). The album table has a foreign key with
// both actions, a unique key whose name ends in "_id" and a key over two columns. The logs table
// has a two-column primary key and uses MyISAM, so its row count is not among the cached ones.
const char* const kSchema = R"sql(
CREATE TABLE artist (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(120) NOT NULL, note TEXT,
                     rating DOUBLE DEFAULT 0, label VARCHAR(20) DEFAULT 'it''s none',
                     created DATETIME DEFAULT CURRENT_TIMESTAMP, born DATE, big BIGINT) ENGINE=InnoDB;
CREATE TABLE album (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(160), artist_id INT, code VARCHAR(10),
                    CONSTRAINT fk_album_artist FOREIGN KEY (artist_id) REFERENCES artist (id)
                      ON DELETE SET NULL ON UPDATE CASCADE,
                    UNIQUE KEY uq_code_id (code), KEY k_title_artist (title, artist_id)) ENGINE=InnoDB;
CREATE TABLE logs (a INT NOT NULL, b INT NOT NULL, PRIMARY KEY (a, b)) ENGINE=MyISAM;
INSERT INTO artist (name) VALUES ('First'), ('Second'), ('Third');
)sql";

class MySQLCatalogue : public ::testing::Test {
protected:
  // Without server parameters this returns early and scratch stays null, so each test calls
  // QRX_REQUIRE_MYSQL() before it touches scratch or open(). gtest builds a new fixture for each
  // test, so tables added by one test are not seen by the next.
  void SetUp() override {
    if (!qrxtest::mysqlParams().valid()) return;
    scratch = std::make_unique<qrxtest::MySQLScratchDatabase>();
    ASSERT_TRUE(scratch->ok());
    QString error;
    ASSERT_TRUE(scratch->exec(QString::fromUtf8(kSchema), &error)) << error.toStdString();
    // Row counts of InnoDB tables are estimates until analysed.
    ASSERT_TRUE(scratch->exec(QStringLiteral("ANALYZE TABLE artist, album")));
  }
  // Connects a CountingDatabase to the scratch database. Statements sent through scratch->exec()
  // do not pass through this object and are not in its count. The connection is checked with
  // EXPECT because gtest's ASSERT macros need a function returning void; a failed connect
  // therefore still returns the object.
  std::shared_ptr<CountingDatabase> open() {
    const qrxtest::MySQLParams p = scratch->params();
    auto conn = MySQLCommunityServer::create();
    conn->setHost(p.host);
    conn->setPort(p.port);
    conn->setUserName(p.user);
    conn->setPassword(p.password);
    conn->setDatabaseName(p.database);
    auto db = std::make_shared<CountingDatabase>();
    db->mDatabase = conn;
    db->IsLocale = false;
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // The texts pile up in a shared double, so a test that provokes a message on purpose clears
  // dialogs->messages before its next check.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  std::unique_ptr<qrxtest::MySQLScratchDatabase> scratch;
};

}  // namespace

TEST_F(MySQLCatalogue, SchemaLoadsIntoTheModel) {
  QRX_REQUIRE_MYSQL();
  auto db = open();
  QStringList tables = db->GetListOfAdminTablesNames();
  // The expected order is alphabetical, not the order of creation, where artist comes first.
  EXPECT_EQ(tables, QStringList({"album", "artist", "logs"}));

  auto artist = db->GetTable(QStringLiteral("artist"));
  ASSERT_TRUE(artist);
  EXPECT_EQ(artist->GetListOfFieldsNames(),
            QStringList({"id", "name", "note", "rating", "label", "created", "born", "big"}));
  auto id = artist->GetField(QStringLiteral("id"));
  EXPECT_TRUE(id->IsPrimary);
  EXPECT_TRUE(id->NotNull);
  EXPECT_FALSE(id->AutoIncrement);  // not read on MySQL
  // The FieldType codes checked in this test follow the column types of kSchema: INT gives 2,
  // BIGINT 3, VARCHAR 5, DOUBLE 7, DATE 8 and DATETIME 10.
  EXPECT_EQ(id->FieldType, 2);
  EXPECT_EQ(id->FieldStringType(0), QStringLiteral("INT"));
  auto name = artist->GetField(QStringLiteral("name"));
  EXPECT_EQ(name->FieldType, 5);
  EXPECT_EQ(name->Length, 120);
  EXPECT_TRUE(name->NotNull);
  EXPECT_EQ(artist->GetField(QStringLiteral("rating"))->FieldType, 7);
  EXPECT_EQ(artist->GetField(QStringLiteral("created"))->FieldType, 10);
  EXPECT_EQ(artist->GetField(QStringLiteral("born"))->FieldType, 8);
  EXPECT_EQ(artist->GetField(QStringLiteral("big"))->FieldType, 3);
  // Defaults read the same on MySQL and MariaDB.
  EXPECT_EQ(artist->GetField(QStringLiteral("label"))->DefaultValue, QStringLiteral("it's none"));
  EXPECT_EQ(artist->GetField(QStringLiteral("rating"))->DefaultValue, QStringLiteral("0"));
  EXPECT_EQ(artist->GetField(QStringLiteral("created"))->DefaultValue, QStringLiteral("CURRENT_TIMESTAMP"));
  // QString compares null and empty texts as equal, so this line accepts either;
  // AnEmptyTextDefaultIsADefault tells them apart with isNull().
  EXPECT_EQ(artist->GetField(QStringLiteral("note"))->DefaultValue, QString());
  // The column declares no length: 65535 is the limit in bytes that the server gives for a TEXT
  // column.
  EXPECT_EQ(artist->GetField(QStringLiteral("note"))->Length, 65535);

  // Row counts: InnoDB tables have theirs, a MyISAM table is counted on demand.
  EXPECT_EQ(artist->CountRecords(false), 3);
  // Asserted, not just expected, because the next line dereferences it.
  ASSERT_TRUE(db->mysqlTableRowCounts);
  EXPECT_FALSE(db->mysqlTableRowCounts->contains(QStringLiteral("logs")));
  auto logs = db->GetTable(QStringLiteral("logs"));
  // Cleared so that the size below counts only what CountRecords sends: one statement, as logs has
  // no cached count.
  db->statements.clear();
  EXPECT_EQ(logs->CountRecords(false), 0);
  EXPECT_EQ(db->statements.size(), 1);
  EXPECT_TRUE(logs->GetField(QStringLiteral("a"))->IsPrimary);
  EXPECT_TRUE(logs->GetField(QStringLiteral("b"))->IsPrimary);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MySQLCatalogue, ForeignKeysAndIndexDefinitions) {
  QRX_REQUIRE_MYSQL();
  auto db = open();
  auto album = db->GetTable(QStringLiteral("album"));
  // The unique key whose name ends in "_id" is not a foreign key.
  EXPECT_EQ(album->ForeignKeyDefinitionString,
            QStringList({"CONSTRAINT `fk_album_artist` FOREIGN KEY `artist_id` REFERENCES `artist` (`id`)"
                         " ON DELETE SET NULL ON UPDATE CASCADE"}));
  EXPECT_EQ(album->ForeignKeyNames, QStringList({"fk_album_artist"}));

  QStringList definitions = db->mysqlGetIndexDefinitionForTable(QStringLiteral("album"));
  // Sorted because the order in which the definitions arrive is not under test.
  definitions.sort();
  // Four definitions come back although the schema writes three keys. InnoDB needs an index that
  // starts with the foreign key's column; k_title_artist starts with title and cannot serve, so
  // the server adds one named after the constraint. The primary key reads as a UNIQUE KEY named
  // PRIMARY.
  EXPECT_EQ(definitions,
            QStringList({"KEY `fk_album_artist` (`artist_id`)", "KEY `k_title_artist` (`title`,`artist_id`)",
                         "UNIQUE KEY `PRIMARY` (`id`)", "UNIQUE KEY `uq_code_id` (`code`)"}));
  // The mysqlIndex lists run in parallel: a position found in mysqlIndexName is used to read the
  // keys and flags of the same index from the others.
  const int k = db->mysqlIndexName.indexOf(QStringLiteral("k_title_artist"));
  ASSERT_GE(k, 0);
  EXPECT_EQ(db->mysqlIndexKeys.at(k), QStringLiteral("`title`,`artist_id`"));
  EXPECT_FALSE(db->mysqlIndexUnique.at(k));
  // Neither title nor artist_id is declared NOT NULL.
  EXPECT_TRUE(db->mysqlIndexAllowNull.at(k));
  const int p = db->mysqlIndexName.indexOf(QStringLiteral("PRIMARY"));
  EXPECT_TRUE(db->mysqlIndexPrimary.at(p));
  EXPECT_EQ(db->mysqlIndexDefinition.size(), db->mysqlIndexKeys.size());

  // The model's indexes parse those texts back.
  for (const auto& index : album->Indexes) {
    if (index->IndexName == QLatin1String("PRIMARY")) {
      EXPECT_TRUE(index->UniqueIndex);
      EXPECT_TRUE(index->PrimaryIndex);
    } else if (index->IndexName == QLatin1String("k_title_artist")) {
      // Asserted because the next line reads the second field, which must be artist_id: the order
      // of columns in the key is kept.
      ASSERT_EQ(index->fields().size(), 2u);
      EXPECT_EQ(index->fields()[1]->ColumnName, QStringLiteral("artist_id"));
    }
  }
  // The loop above checks only the indexes it meets, so this count is what notices a missing one.
  EXPECT_EQ(album->Indexes.size(), 4u);
  EXPECT_TRUE(album->GetField(QStringLiteral("code"))->HasUniqueIndex());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MySQLCatalogue, ALoadSendsAFixedNumberOfStatements) {
  QRX_REQUIRE_MYSQL();
  auto db = open();
  // Drops whatever open() recorded, so that only the Refresh is counted.
  db->statements.clear();
  db->Refresh(true);
  EXPECT_EQ(db->statements.size(), 5) << db->statements.join(QLatin1Char('\n')).toStdString();

  QString more;
  // Twenty more tables, each with a foreign key, would raise the count if a load sent even one
  // query per table. With the three of kSchema they make the 23 expected below.
  for (int i = 0; i < 20; ++i)
    more += QStringLiteral("CREATE TABLE extra%1 (id INT PRIMARY KEY, ref INT, CONSTRAINT fk_extra%1 FOREIGN KEY (ref)"
                           " REFERENCES artist (id));")
                .arg(i);
  ASSERT_TRUE(scratch->exec(more));
  // Without force the row counts of the previous load are kept.
  db->statements.clear();
  db->Refresh(false);
  // One less than a forced load, as the row counts are not read again; extra0 is therefore missing
  // from them until the forced Refresh below.
  EXPECT_EQ(db->statements.size(), 4);
  EXPECT_EQ(db->CountTables(), 23);
  EXPECT_FALSE(db->mysqlTableRowCounts->contains(QStringLiteral("extra0")));
  EXPECT_EQ(db->GetTable(QStringLiteral("extra0"))->CountRecords(false), 0);  // counted on demand
  db->statements.clear();
  db->Refresh(true);
  EXPECT_EQ(db->statements.size(), 5);
  // Only the presence of the entry is checked: these tables were not analysed, so the count itself
  // may be an estimate.
  EXPECT_TRUE(db->mysqlTableRowCounts->contains(QStringLiteral("extra0")));

  // Called directly without force on filled caches, the loaders send nothing at all, whereas
  // Refresh(false) above still sent four statements.
  db->statements.clear();
  db->mySqlLoadFieldSchema(false);
  db->mySqlLoadPKFK(false);
  db->mySqlLoadIDX(false);
  db->mySqlLoadTableRowCounts(false);
  EXPECT_TRUE(db->statements.isEmpty());
  // Both lists hold one entry per column of the catalogue and must stay the same length, since
  // they are read by a common position.
  EXPECT_EQ(db->mysqlField_table_name.size(), static_cast<qsizetype>(db->mysqlField_tableinfos.size()));
}

TEST_F(MySQLCatalogue, LoadsUnderOnlyFullGroupBy) {
  QRX_REQUIRE_MYSQL();
  auto db = open();
  // The mode belongs to the session, so it must be set on this connection and not through scratch.
  // CONCAT keeps the modes already active. Under ONLY_FULL_GROUP_BY the server refuses a query
  // that selects a column neither grouped nor aggregated.
  db->SQLExecute(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ONLY_FULL_GROUP_BY')"));
  ASSERT_EQ(db->ErrorCode(), 0);
  // What open() loaded was read before the mode changed; the forced load makes the catalogue
  // queries run under it.
  db->Refresh(true);
  EXPECT_EQ(db->CountTables(), 3);
  EXPECT_EQ(db->GetTable(QStringLiteral("artist"))->Fields.size(), 8u);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MySQLCatalogue, LookupsAndTypeMap) {
  QRX_REQUIRE_MYSQL();
  // A type the map has no kind for (a geometry) is still reported.
  ASSERT_TRUE(scratch->exec(QStringLiteral("CREATE TABLE kinds (k POINT)")));
  auto db = open();
  EXPECT_EQ(db->GetTable(QStringLiteral("kinds"))->GetField(QStringLiteral("k"))->FieldType, -1);
  EXPECT_EQ(alerts(), QStringList({"mysql unknown type : point"}));
  qrxtest::doubles().dialogs->messages.clear();
  // For the same column the lookup answers 0 where the model's FieldType holds -1; both report the
  // type once.
  EXPECT_EQ(db->mysqlFindFieldsType(QStringLiteral("k"), QStringLiteral("kinds")), 0);
  EXPECT_EQ(alerts(), QStringList({"mysql unknown type : point"}));
  qrxtest::doubles().dialogs->messages.clear();

  // Table names are matched without regard to case.
  EXPECT_EQ(db->mysqlFindFieldsFromTable(QStringLiteral("ALBUM")), QStringList({"id", "title", "artist_id", "code"}));
  EXPECT_TRUE(db->mysqlFindFieldsFromTable(QStringLiteral("missing")).isEmpty());
  EXPECT_EQ(db->mysqlFindFieldsMaxLength(QStringLiteral("title"), QStringLiteral("album")), 160);
  // An INT column has no character length, which reads as 0.
  EXPECT_EQ(db->mysqlFindFieldsMaxLength(QStringLiteral("id"), QStringLiteral("album")), 0);
  // The key of logs is (a, b), but the answer names only its first column.
  EXPECT_EQ(db->mysqlFindPKFromTable(QStringLiteral("logs")), QStringLiteral("a"));
  EXPECT_TRUE(db->mysqlFindFieldsIsNullable(QStringLiteral("title"), QStringLiteral("album")));
  // "*" stands for any column, so the first one of the table is returned.
  EXPECT_EQ(db->mysqlFindTableInfo(QStringLiteral("album"), QStringLiteral("*")).columnName(), QStringLiteral("id"));
  // A failed lookup raises no alert; it gives a structure whose table name is empty, and callers
  // have to test for that.
  EXPECT_TRUE(db->mysqlFindTableInfo(QStringLiteral("album"), QStringLiteral("nope")).tableName().isEmpty());
  // Both names are given in another case than the schema's; the structure returned has the
  // catalogue's own spelling.
  const mysqlTableInfosStructure info = db->mysqlFindTableInfo(QStringLiteral("Album"), QStringLiteral("TITLE"));
  EXPECT_EQ(info.tableName(), QStringLiteral("album"));
  EXPECT_EQ(info.fieldDataType(), QStringLiteral("varchar"));
  EXPECT_EQ(info.characterMaximumLength, 160);
  EXPECT_TRUE(info.isNullable);
  EXPECT_FALSE(info.isPrimaryKey);
  // The last column of the last table of the cache.
  const QString lastTable = db->mysqlField_table_name.last();
  // Here the table's columns end with the list itself and no following table marks the end, so a
  // search that stops one entry early would lose this column.
  const QString lastColumn = db->mysqlField_column_name.last();
  EXPECT_EQ(db->mysqlFindFieldsFromTable(lastTable).last(), lastColumn);
  EXPECT_EQ(db->DatabaseFieldTypeToDrelm(QStringLiteral("LONGBLOB")), 16);
  EXPECT_EQ(db->DatabaseFieldTypeToDrelm(QStringLiteral("datetime")), 10);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(MySQLCatalogue, OperationsMySQLDoesNotServe) {
  QRX_REQUIRE_MYSQL();
  auto db = open();
  using namespace QRXDatabaseModule;
  EXPECT_FALSE(db->HasTriggers(QStringLiteral("artist")));
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(db->TriggerExists(QStringLiteral("t"), QStringLiteral("artist")), UnknownEngine);
  // PRIMARY does exist on artist: the answer tells that the engine is not served, not that the
  // index is absent. HasIndexes can only say false, so the alert is what marks the difference.
  EXPECT_EQ(db->IndexExists(QStringLiteral("PRIMARY"), QStringLiteral("artist")), UnknownEngine);
  EXPECT_FALSE(db->HasIndexes(QStringLiteral("artist")));
  // Three alerts in the order of the calls; HasTriggers returned false without one.
  EXPECT_EQ(alerts(), QStringList({"TriggerExists: unknown database engine !", "IndexExists: unknown database engine !",
                                   "Hasindexes: unknown database engine !"}));
  qrxtest::doubles().dialogs->messages.clear();

  EXPECT_GT(db->CountTableSize(QStringLiteral("artist")), 0);
  EXPECT_EQ(db->CountTableSize(QStringLiteral("no such table")), 0);
  EXPECT_EQ(db->CountDataSize(QStringLiteral("artist")), 0);  // after the "not yet" note
  // The single message is that of CountDataSize; CountTableSize added none, even for the missing
  // table.
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(db->SQLDataTypesList().size(), 24);
  EXPECT_EQ(db->SQLDataTypesList().at(5), QStringLiteral("FLOAT(M,D)"));
}

TEST_F(MySQLCatalogue, NamesThatNeedQuotesStayQueryable) {
  QRX_REQUIRE_MYSQL();
  // Names with a space or a leading digit break any statement that leaves them unquoted. The table
  // is created before open(), so the first load already finds it.
  ASSERT_TRUE(scratch->exec(QStringLiteral(
      "CREATE TABLE `Order Lines` (`Line Id` INT AUTO_INCREMENT PRIMARY KEY, `2nd qty` INT, KEY `by qty` (`2nd qty`))"
      " ENGINE=InnoDB; INSERT INTO `Order Lines` (`2nd qty`) VALUES (1), (2), (2)")));
  auto db = open();
  auto lines = db->GetTable(QStringLiteral("Order Lines"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->GetListOfFieldsNames(), QStringList({"Line Id", "2nd qty"}));
  EXPECT_TRUE(lines->GetField(QStringLiteral("Line Id"))->IsPrimary);
  EXPECT_EQ(lines->CountRecords(true), 3);
  // The rows hold 1, 2 and 2, so two of the three match; a count that ignored the value would give
  // 3.
  EXPECT_EQ(lines->GetField(QStringLiteral("2nd qty"))->CountRecords(QStringLiteral("2")), 2);
  EXPECT_TRUE(lines->GetField(QStringLiteral("2nd qty"))->HasIndexes());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

// MariaDB writes a default of the empty text as '' and no default as NULL;
// the first is a default all the same: an empty but not null text.
TEST_F(MySQLCatalogue, AnEmptyTextDefaultIsADefault) {
  QRX_REQUIRE_MYSQL();
  // In SQL text '' is an empty default, '''' a single quote and 'NULL' the four-letter word, while
  // plain has no default and nulled has DEFAULT NULL. The last two must both read as a null
  // QString.
  ASSERT_TRUE(scratch->exec(
      QStringLiteral("CREATE TABLE defaults (\n  id INT PRIMARY KEY,\n  label VARCHAR(10) NOT NULL DEFAULT '',\n"
                     "  quoted VARCHAR(10) DEFAULT '''',\n  plain VARCHAR(10),\n  nulled VARCHAR(10) DEFAULT NULL,\n"
                     "  word VARCHAR(10) DEFAULT 'NULL'\n) ENGINE=InnoDB")));
  auto db = open();
  auto table = db->GetTable(QStringLiteral("defaults"));
  ASSERT_TRUE(table);
  const QString label = table->GetField(QStringLiteral("label"))->DefaultValue;
  EXPECT_TRUE(label.isEmpty());
  // isEmpty() is true for a null QString too, so this second check is the one that shows a default
  // exists.
  EXPECT_FALSE(label.isNull());
  // This lookup takes the table first and the column second, the reverse of mysqlFindFieldsType
  // and mysqlFindFieldsMaxLength.
  EXPECT_FALSE(db->mysqlFindFieldsDefaut(QStringLiteral("defaults"), QStringLiteral("label")).isNull());
  EXPECT_EQ(table->GetField(QStringLiteral("quoted"))->DefaultValue, QStringLiteral("'"));
  // Quoted, NULL is an ordinary text, so it must be told from the bare NULL before the quotes are
  // removed.
  EXPECT_EQ(table->GetField(QStringLiteral("word"))->DefaultValue, QStringLiteral("NULL"));
  for (const char* none : {"id", "plain", "nulled"})
    EXPECT_TRUE(table->GetField(QString::fromUtf8(none))->DefaultValue.isNull()) << none;
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}
