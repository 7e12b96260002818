// The copy of the local database to the PostgreSQL test server, run from
// the administration panel's button with the target stored as the Database
// Location panel stores it (the password in the keyring double): the
// music-store file arriving whole, every kind of column and awkward names,
// types and defaults as close as the server has them, values a server type
// would change refused, the closing message,
// refusals that leave the server's earlier tables whole, a second copy,
// the numbering panel of the copy, Stop, Cancel, and the messages of every
// early end.
#include "AdministrationTestSupport.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/Thermo.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/ValueText.h"
#include "fixtures/MusicStore.h"
#include "grid/CommonListBox.h"
#include "prefs/CCPREFAdministration.h"
#include "prefs/CCPREFNumberingSystem.h"
#include "prefs/DatabaseCopy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace admintest;

// The test server's settings, read from its connection string.
QMap<QString, QString> serverSettings() {
  // Splits "host=a port=5" at the spaces and each piece at its first equals sign, giving host → a
  // and port → 5. A piece without a key or without the sign is dropped. Values must hold no space,
  // since the text after one would be taken for another piece.
  QMap<QString, QString> settings;
  for (const QString& pair : qrxtest::postgresConninfo().split(u' ', Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(u'=');
    if (equals > 0) settings.insert(pair.left(equals), pair.mid(equals + 1));
  }
  return settings;
}

// Gives each test a scratch database on the server, preferences that point the copy at it, and a
// connection of the test's own for looking at the result. The copy itself finds its target through
// the stored preferences and the keyring, not through this object.
class DatabaseCopyTest : public AdministrationTest {
protected:
  void SetUp() override {
    AdministrationTest::SetUp();
    QRX_REQUIRE_PG();
    // The scratch database has to exist before the preferences are written, because storeTarget
    // puts its name under the schema key.
    target = std::make_unique<qrxtest::PgScratchDatabase>();
    ASSERT_TRUE(target->ok());
    // This connection is separate from the one the copy opens, so what it reads is what the copy
    // committed, and it stays usable when the copy's own connection is cut.
    server = PostgreSQLDatabase::create();
    server->setConnectionString(target->conninfo());
    ASSERT_TRUE(server->Connect()) << server->ErrorMessage().toStdString();
    const QMap<QString, QString> settings = serverSettings();
    password = settings.value(q("password"));
    storeTarget(settings.value(q("host")), settings.value(q("port")), settings.value(q("user")));
  }

  // The location panel's keys for the scratch database, its password in the keyring.
  void storeTarget(const QString& host, const QString& port, const QString& user) {
    using namespace Utilitaires;
    // True says that the location is the local file. With false the button ends in its "not yet
    // implemented" message before any connection is tried, as the table of early ends shows.
    SetPrefValue(q("baselocalechoice0"), true, false);
    SetPrefValue(q("ipserveur"), host, false);
    SetPrefValue(q("ipport"), port, false);
    SetPrefValue(q("ipschema"), target->name(), false);
    SetPrefValue(q("remoteuser"), user, false);
    // The password goes to the keyring double and not into the preferences. The entry's name is
    // the service name followed by the key, so both parts must match what the program looks up.
    keyring()[QRXApplication::keyringService() + q("/remotepassword")] = password;
  }
  static QMap<QString, QString>& keyring() { return qrxtest::doubles().secrets->entries; }

  void source(const QString& sql) { openOn(Kind::SQLite, sql); }

  // The button, the confirmation answered as given (1 OK, 2 Cancel).
  void copy(int confirmation = 1) {
    // The answer is queued before the click because the confirmation opens inside it. The tests
    // read the messages and the server straight afterwards, so they count on click() returning
    // when the copy has ended.
    answer({confirmation});
    CCPREFAdministration panel;
    panel.BtnCopyDatabase()->click();
  }

  QString value(const QString& sql) const {
    RecordSetPtr rows = server->SQLSelect(sql);
    EXPECT_TRUE(rows) << sql.toStdString() << ": " << server->ErrorMessage().toStdString();
    if (!rows || rows->IsEOF()) return q("<none>");
    return rows->IdxField(1).StringValue();
  }
  // Collects the first field of each row in the query's order. After a failed query the null
  // record set keeps the loop from starting, and the empty list comes with a failed expectation.
  QStringList column(const QString& sql) const {
    QStringList values;
    RecordSetPtr rows = server->SQLSelect(sql);
    EXPECT_TRUE(rows) << sql.toStdString() << ": " << server->ErrorMessage().toStdString();
    for (; rows && !rows->IsEOF(); rows->MoveNext()) values << rows->IdxField(1).StringValue();
    return values;
  }
  // The kind 'r' keeps ordinary tables and leaves out views, indexes and sequences, so a table the
  // copy should not have made shows up here as an extra name.
  QStringList serverTables() const {
    return column(q("SELECT relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                    "WHERE n.nspname = 'public' AND c.relkind = 'r' ORDER BY relname"));
  }
  // "name type [not null]" of each column, in order.
  QStringList serverColumns(const QString& table) const {
    // Builds one comparable text from the catalogue: a length is added where there is one, and
    // precision and scale where a numeric has them. So numeric(10,2) reads "numeric(10,2)", while
    // a numeric without bounds stays plain "numeric".
    return column(q("SELECT column_name || ' ' || CASE WHEN character_maximum_length IS NOT NULL "
                    "THEN data_type || '(' || character_maximum_length || ')' WHEN data_type = 'numeric' AND "
                    "numeric_precision IS NOT NULL THEN 'numeric(' || numeric_precision || ',' || numeric_scale || ')' "
                    "ELSE data_type END || "
                    "CASE WHEN is_nullable = 'NO' THEN ' not null' ELSE '' END "
                    "FROM information_schema.columns WHERE table_schema = 'public' AND table_name = ") +
                  Database::QuoteString(table) + q(" ORDER BY ordinal_position"));
  }
  // The name passes through ServerName and is then quoted as a text for the regclass cast, so
  // names with spaces or quotes resolve too. The columns come in the table's order, not in the
  // order the key lists them.
  QStringList primaryKey(const QString& table) const {
    return column(q("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                    "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = ") +
                  Database::QuoteString(DatabaseCopy::ServerName(table)) + q("::regclass ORDER BY a.attnum"));
  }

  // Every foreign key of the server's public schema, one line each:
  // "table(columns) -> table(columns) <update action> <delete action>",
  // the actions as the catalogue's letters (a no action, r restrict, c
  // cascade, n set null, d set default), sorted as QStringList sorts.
  QStringList serverForeignKeys() const {
    // A template for one side of a key: %1 is the array of column numbers and %2 the table they
    // belong to. WITH ORDINALITY keeps the array's order, so that for (zone, region) -> (code,
    // region) the columns on both sides still pair up by position.
    const QString columns = q("(SELECT string_agg(a.attname, ',' ORDER BY k.i) FROM unnest(c.%1) WITH ORDINALITY "
                              "k(n, i) JOIN pg_attribute a ON a.attrelid = c.%2 AND a.attnum = k.n)");
    QStringList lines = column(
        q("SELECT cl.relname || '(' || %1 || ') -> ' || p.relname || '(' || %2 || ') ' || c.confupdtype::text "
          "|| ' ' || c.confdeltype::text FROM pg_constraint c JOIN pg_class cl ON cl.oid = c.conrelid "
          "JOIN pg_class p ON p.oid = c.confrelid JOIN pg_namespace n ON n.oid = cl.relnamespace "
          "WHERE c.contype = 'f' AND n.nspname = 'public'")
            .arg(columns.arg(q("conkey"), q("conrelid")), columns.arg(q("confkey"), q("confrelid"))));
    // Sorted here and not in the query, because the server's collation may order punctuation and
    // capitals differently from QStringList, and the lists are compared element by element.
    lines.sort();
    return lines;
  }
  // The same lines for the source's keys, from SQLite's own key lists,
  // with the names the server keeps for them.
  QStringList sourceForeignKeys() {
    // Turns SQLite's words into the catalogue's letters. NO ACTION has no branch of its own: it
    // falls through to "a" with anything else that is not one of the four words.
    const auto action = [](const QString& words) {
      const QString w = words.toUpper();
      return w == q("CASCADE")       ? q("c")
             : w == q("SET NULL")    ? q("n")
             : w == q("SET DEFAULT") ? q("d")
             : w == q("RESTRICT")    ? q("r")
                                     : q("a");
    };
    // SQLite lists one row per column of a key and leaves "to" null when the key names no column.
    // The subquery then takes the referenced table's primary key column at the same position: seq
    // 0 asks for pk 1, which for "REFERENCES branch" is id.
    RecordSetPtr rows = db().mDatabase->SQLSelect(
        q("SELECT m.name, p.id, p.\"from\", p.\"table\", coalesce(p.\"to\", (SELECT t.name FROM "
          "pragma_table_info(p.\"table\") AS t WHERE t.pk = p.seq + 1)), p.on_update, p.on_delete "
          "FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS p WHERE m.type = 'table' "
          "ORDER BY m.name, p.id, p.seq"));
    EXPECT_TRUE(rows) << db().mDatabase->ErrorMessage().toStdString();
    const auto name = [](const QString& n) { return DatabaseCopy::StoredServerName(n); };
    QMap<QString, QStringList> keys;  // by table and id: from, table, to, actions
    for (; rows && !rows->IsEOF(); rows->MoveNext()) {
      // Key ids start again at 0 in each table, so the id alone would merge the keys of different
      // tables. The line break between the name and the id keeps the two parts distinct.
      const QString id = rows->IdxField(1).StringValue() + u'\n' + rows->IdxField(2).StringValue();
      QStringList& key = keys[id];
      // The first row of a key fills in the tables and the actions, which are the same in its
      // other rows. The two empty parts receive the columns below.
      if (key.isEmpty())
        key = {name(rows->IdxField(1).StringValue()), QString(), name(rows->IdxField(4).StringValue()), QString(),
               action(rows->IdxField(6).StringValue()) + u' ' + action(rows->IdxField(7).StringValue())};
      // Each row adds one column to both sides. For the key of branch, part 1 grows from "zone" to
      // "zone,region" while part 3 grows from "code" to "code,region".
      key[1] += (key[1].isEmpty() ? QString() : q(",")) + name(rows->IdxField(3).StringValue());
      key[3] += (key[3].isEmpty() ? QString() : q(",")) + name(rows->IdxField(5).StringValue());
    }
    QStringList lines;
    // All five parts go into one arg call, which replaces the marks in a single pass, so a percent
    // sign inside a table's name is not taken for a mark.
    for (const QStringList& key : keys) lines << q("%1(%2) -> %3(%4) %5").arg(key[0], key[1], key[2], key[3], key[4]);
    lines.sort();
    return lines;
  }

  // Why the closing message says the table was refused ("<none>" when it
  // names no such table): the line after "Tables refused …" that begins
  // with the table's name.
  static QString refusalOf(const QString& table) {
    // Just the last message is searched, as the confirmation comes first and may list the same
    // table names.
    const QStringList lines = shown().isEmpty() ? QStringList() : shown().last().split(u'\n');
    // Without the heading the index is -1 and the loop's own condition stops it at once. The name
    // is matched together with ": ", so "big" does not match a line about a table called "bigger".
    const qsizetype from = lines.indexOf(q("Tables refused (the server keeps what it had):"));
    for (qsizetype i = from + 1; from >= 0 && i < lines.size(); ++i)
      if (lines.at(i).startsWith(table + q(": "))) return lines.at(i).mid(table.size() + 2);
    return q("<none>");
  }

  // Declared before the connection and so destroyed after it: the test's hold on the connection is
  // released before the scratch database object goes away.
  std::unique_ptr<qrxtest::PgScratchDatabase> target;
  std::shared_ptr<PostgreSQLDatabase> server;
  QString password;
};

// A text of the rows of a query that reads the same from SQLite and from
// the server when the values are the same: numbers as numbers, bytes as
// hex, NULL apart from the empty text.
QByteArray checksum(Database& db, const QString& sql) {
  // Feeds every field of every row into one SHA-256 hash, so two queries agree only when values,
  // column order and row order do. Callers need an ORDER BY that gives both engines the same
  // order.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  RecordSetPtr rows = db.SQLSelect(sql);
  EXPECT_TRUE(rows) << sql.toStdString() << ": " << db.ErrorMessage().toStdString();
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    for (int c = 1; c <= rows->FieldCount(); ++c) {
      DatabaseField field = rows->IdxField(c);
      // The type decides how a field is written. A numeric(10,2) comes from the server as 7.50
      // where SQLite gives 7.5, and going through a double makes both read alike. Bytes are taken
      // as hex, so that zero bytes and line breaks cannot disturb the text.
      const int type = field.Type();
      QString text = field.IsNull() ? q("<null>")
                     : type == FieldTypes::kDouble || type == FieldTypes::kDecimal
                         ? ValueText::fromDouble(field.DoubleValue())
                     : type == FieldTypes::kBinary ? QString::fromLatin1(field.NativeValue().toHex())
                                                   : field.StringValue();
      // The tab closes each field and the line break below closes each row; without them the
      // fields "ab", "c" would hash like "a", "bc".
      hash.addData((text + u'\t').toUtf8());
    }
    hash.addData("\n");
  }
  return hash.result().toHex();
}

// ------------------------------------------------------------ the music store

TEST_F(DatabaseCopyTest, TheMusicStoreArrivesWholeUnderTheNamesOfTheServerSchema) {
  // Opens an empty source, which the fixture generator then fills through the same connection the
  // model uses.
  source(QString());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*db().mDatabase, fixtures::MusicStoreScale{}, &error)) << error.toStdString();
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("CREATE INDEX track_album ON track (AlbumId);\n"
                                           "CREATE UNIQUE INDEX customer_mail ON customer (Email, CustomerId)")));
  // The tables and indexes were made by plain SQL behind the model's back, so the model is read
  // again before the copy. Tests that add just rows later do not need this.
  db().Refresh(true);
  // The server already holds an older artist table.
  ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE artist (artistid integer PRIMARY KEY, old text)")));

  copy();
  // The messages name the server as host:port, so the expected texts are put together from the
  // same connection string the preferences came from.
  const QString settings = serverSettings().value(q("host")) + u':' + serverSettings().value(q("port"));
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  EXPECT_EQ(shown().front(), q("Copy every table of the local database, its structure and its rows, to the PostgreSQL "
                               "server %1, database %2 ?\nThese tables of the server will be replaced with their "
                               "rows:\nartist")
                                 .arg(settings, target->name()));

  // The fixture generator's own schema on the server, for its names.
  ASSERT_TRUE(server->SQLExecute(q("CREATE SCHEMA built; SET search_path TO built")));
  // The generator's tables are built in a schema of their own beside the copy, which lets both be
  // read from one information_schema query that differs in the schema name alone.
  for (const QString& statement : fixtures::musicStoreSchema(6)) ASSERT_TRUE(server->SQLExecute(statement));
  // Back to public, or the unqualified table names in the queries below would read the generator's
  // empty tables instead of the copied ones.
  ASSERT_TRUE(server->SQLExecute(q("SET search_path TO public")));

  // The generator lists its tables in an order of its own, while serverTables sorts them by name,
  // so the expected list is sorted before the comparison.
  QStringList expectedTables = fixtures::musicStoreTables();
  std::sort(expectedTables.begin(), expectedTables.end());
  EXPECT_EQ(serverTables(), expectedTables);
  for (const QString& table : fixtures::musicStoreTables()) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(column(q("SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND "
                       "table_name = '%1' ORDER BY ordinal_position")
                         .arg(table)),
              column(q("SELECT column_name FROM information_schema.columns WHERE table_schema = 'built' AND "
                       "table_name = '%1' ORDER BY ordinal_position")
                         .arg(table)));
    // The source's spelling of the columns serves both sides: unquoted names are folded to lower
    // case by the server and matched without regard to case by SQLite.
    const QStringList columns = musicstore::musicStoreColumns(table);
    EXPECT_EQ(primaryKey(table), QStringList{columns.front().toLower()});
    // The first column is the primary key, which the line above checks. Ordering by it gives both
    // engines the same row order, as the checksum needs.
    const QString select = q("SELECT %1 FROM %2 ORDER BY 1").arg(columns.join(q(", ")), table);
    EXPECT_EQ(value(q("SELECT count(*) FROM ") + table), QString::number(fixtures::MusicStoreScale{}.rowsIn(table)));
    EXPECT_EQ(checksum(*server, select), checksum(*db().mDatabase, select));
  }
  // Types, keys and NOT NULL as the source declares them.
  EXPECT_EQ(
      serverColumns(q("track")),
      (QStringList{q("trackid integer not null"), q("name character varying(200) not null"), q("albumid integer"),
                   q("mediatypeid integer not null"), q("genreid integer"), q("composer character varying(220)"),
                   q("milliseconds integer not null"), q("bytes integer"), q("unitprice numeric(10,2) not null")}));
  EXPECT_EQ(serverColumns(q("invoice")).at(2), q("invoicedate timestamp without time zone not null"));
  EXPECT_EQ(serverColumns(q("invoice")).last(), q("total numeric(10,2) not null"));
  EXPECT_EQ(serverColumns(q("invoiceline")).at(3), q("unitprice numeric(10,2) not null"));
  // The indexes, and none of the engine's own.
  EXPECT_EQ(
      column(q("SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' AND NOT indexname LIKE '%pkey' "
               "ORDER BY indexname")),
      (QStringList{q("CREATE UNIQUE INDEX customer_mail ON public.customer USING btree (email, customerid)"),
                   q("CREATE UNIQUE INDEX playlisttrack_playlistid_trackid_key ON public.playlisttrack USING btree "
                     "(playlistid, trackid)"),
                   q("CREATE INDEX track_album ON public.track USING btree (albumid)")}));
  // The next insert takes the number after the highest copied.
  EXPECT_EQ(value(q("INSERT INTO artist (name) VALUES ('New') RETURNING artistid")),
            QString::number(fixtures::MusicStoreScale{}.rowsIn(q("artist")) + 1));
  // Every foreign key of the source, on the same columns with the same actions.
  const QStringList keys = sourceForeignKeys();
  // A lower bound on the helper's result: if it returned an empty list, the comparison with an
  // equally empty server list would pass and prove nothing.
  EXPECT_GE(keys.size(), 8) << keys.join(u'|').toStdString();
  EXPECT_EQ(serverForeignKeys(), keys);
  EXPECT_TRUE(keys.contains(q("album(artistid) -> artist(artistid) a a"))) << keys.join(u'|').toStdString();
  // The closing message counts what went over.
  qint64 records = 0;
  // The expected total is summed from the generator's scale and not counted on the server, so rows
  // lost on the way cannot lower both figures together.
  for (const QString& table : fixtures::musicStoreTables()) records += fixtures::MusicStoreScale{}.rowsIn(table);
  EXPECT_EQ(shown().at(1), q("Copied to the PostgreSQL server %1, database %2: %3 tables, %4 records, %5 foreign "
                             "keys.\nNo table was refused.")
                               .arg(settings, target->name(), QString::number(fixtures::musicStoreTables().size()),
                                    QString::number(records), QString::number(keys.size())));
}

// ------------------------------------------------------------ foreign keys

// Keys of every form: a column's own REFERENCES naming no column, a key
// over two columns to a quoted table, keys to the table itself, actions,
// and rows that need the keys made only once all of them are in.
const char* const kLinkedTables =
    "CREATE TABLE agent (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  branch INTEGER NOT NULL REFERENCES branch ON DELETE CASCADE,\n"
    "  \"Mentor\" INTEGER REFERENCES agent (id) ON DELETE SET NULL\n"
    ");\n"
    "CREATE TABLE branch (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  head INTEGER REFERENCES branch (id),\n"
    "  zone VARCHAR(4),\n"
    "  region INTEGER,\n"
    "  FOREIGN KEY (zone, region) REFERENCES \"Zone; a\" (code, region) ON UPDATE CASCADE\n"
    ");\n"
    "CREATE TABLE \"Zone; a\" (\n"
    "  code VARCHAR(4) NOT NULL,\n"
    "  region INTEGER NOT NULL,\n"
    "  name TEXT,\n"
    "  PRIMARY KEY (code, region)\n"
    ");\n"
    "INSERT INTO \"Zone; a\" VALUES ('N', 1, 'North'), ('S', 2, 'South');\n"
    "INSERT INTO branch VALUES (1, NULL, 'N', 1), (2, 1, 'S', 2), (3, 2, 'S', 2);\n"
    "INSERT INTO agent VALUES (1, 3, NULL), (2, 1, 1), (3, 1, 2);\n";

// In the order QStringList::sort gives; "Mentor" is a plain name, which
// the server keeps in lower case.
const QStringList kLinkedKeys = {
    QStringLiteral("agent(branch) -> branch(id) a c"),
    QStringLiteral("agent(mentor) -> agent(id) a n"),
    QStringLiteral("branch(head) -> branch(id) a a"),
    QStringLiteral("branch(zone,region) -> Zone; a(code,region) c a"),
};

TEST_F(DatabaseCopyTest, TheSourcesForeignKeysAreMadeOnceTheRowsAreIn) {
  source(q(kLinkedTables));
  // Checks the helper against the list written by hand first. Tests that compare the server with
  // sourceForeignKeys depend on it reading SQLite's lists correctly.
  EXPECT_EQ(sourceForeignKeys(), kLinkedKeys);
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  // The eight records are two zones, three branches and three agents. Agents point at branches and
  // branches at zones that are created after them, so keys declared along with the tables could
  // not have been made in that order.
  EXPECT_TRUE(shown().at(1).contains(q(": 3 tables, 8 records, 4 foreign keys.\nNo table was refused.")))
      << shown().at(1).toStdString();
  EXPECT_EQ(serverForeignKeys(), kLinkedKeys);
  EXPECT_EQ(value(q("SELECT count(*) FROM agent")), q("3"));

  // The server holds to them as the source does.
  EXPECT_FALSE(server->SQLExecute(q("DELETE FROM \"Zone; a\" WHERE code = 'S'")));
  // 23503 is the SQLSTATE of a broken foreign key. Branches 2 and 3 still hold zone 'S', and that
  // key has no action on delete, so the row must stay.
  EXPECT_EQ(server->ErrorCodeText(), q("23503"));
  EXPECT_FALSE(server->SQLExecute(q("INSERT INTO agent VALUES (9, 42, NULL)")));
  EXPECT_EQ(server->ErrorCodeText(), q("23503"));
  ASSERT_TRUE(server->SQLExecute(q("UPDATE \"Zone; a\" SET code = 'Z' WHERE code = 'N'")));
  // The key's ON UPDATE CASCADE carries the new code into branch 1, which had zone 'N'; reading it
  // back proves the action works and is not merely listed.
  EXPECT_EQ(value(q("SELECT zone FROM branch WHERE id = 1")), q("Z"));
  ASSERT_TRUE(server->SQLExecute(q("DELETE FROM agent WHERE id = 2")));
  // Agent 3 had agent 2 as mentor. Its deletion sets the column to NULL, which coalesce shows as 0
  // so that the answer is a plain text.
  EXPECT_EQ(value(q("SELECT coalesce(mentor, 0) FROM agent WHERE id = 3")), q("0"));
  // The heads are cleared first because branch 2 names branch 1 as its head and would block the
  // deletion. Deleting branch 1 then cascades to agent 3, and as agent 2 is already gone, agent 1
  // of branch 3 remains.
  ASSERT_TRUE(server->SQLExecute(q("UPDATE branch SET head = NULL; DELETE FROM branch WHERE id = 1")));
  EXPECT_EQ(value(q("SELECT string_agg(id::text, ',') FROM agent")), q("1"));
}

// Copies three times onto one server: onto an empty one, again after an agent was added, and once
// more when a table from outside the copy refers to "Zone; a". The linked tables must be replaced
// each time, except the one the outsider holds in place.
TEST_F(DatabaseCopyTest, ACopyOverAnEarlierOneReplacesItsLinkedTables) {
  source(q(kLinkedTables));
  copy();
  ASSERT_EQ(serverForeignKeys(), kLinkedKeys);
  // The referenced tables are dropped before the tables referring to them.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("INSERT INTO agent VALUES (4, 2, 1)")));
  // The dialogs double keeps every message, so it is emptied before each further run for the count
  // of two to concern that run alone.
  dialogs().messages.clear();
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  EXPECT_EQ(serverForeignKeys(), kLinkedKeys);
  EXPECT_EQ(value(q("SELECT count(*) FROM agent")), q("4"));

  // A server table outside the copy that refers to one of its tables keeps
  // that table, as a view does; the rest is copied.
  ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE outsider (id integer, zone varchar(4), region integer,\n"
                                   "  FOREIGN KEY (zone, region) REFERENCES \"Zone; a\" (code, region))")));
  // A row that uses zone N makes the outsider's key matter: replacing the zones would have to drop
  // either that key or the table it points to.
  ASSERT_TRUE(server->SQLExecute(q("INSERT INTO outsider VALUES (1, 'N', 1)")));
  // The source gets a third zone and a fifth agent, so a kept table and a replaced one can be told
  // apart: the server must still show two zones but five agents.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("INSERT INTO \"Zone; a\" VALUES ('E', 3, 'East')")));
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("INSERT INTO agent VALUES (5, 3, NULL)")));
  dialogs().messages.clear();
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  // The eight records are now three branches and five agents; the three zones are not counted,
  // because their table was refused.
  EXPECT_TRUE(shown().at(1).contains(
      q(": 2 tables, 8 records, 3 foreign keys.\nTables refused (the server keeps what it had):\nZone; a: ")))
      << shown().at(1).toStdString();
  // 2BP01 is the SQLSTATE for a drop that other objects still depend on. The server's own words
  // are passed on so that the user can see what holds the table.
  EXPECT_TRUE(refusalOf(q("Zone; a"))
                  .startsWith(q("the server did not take its structure (2BP01: cannot drop table \"Zone; a\" "
                                "because other objects depend on it")))
      << refusalOf(q("Zone; a")).toStdString();
  // The reason given to the user must not carry the statement that failed.
  EXPECT_FALSE(shown().at(1).contains(q("CREATE TABLE")));
  EXPECT_EQ(value(q("SELECT count(*) FROM \"Zone; a\"")), q("2"));
  EXPECT_EQ(value(q("SELECT count(*) FROM agent")), q("5"));
  // The key to the table kept is not made again; the others are.
  QStringList keys = kLinkedKeys;
  // branch was replaced while "Zone; a" was not. The new branch therefore stands without its key
  // to the zones, and the outsider's key takes that line's place in the expected list.
  keys.removeAll(q("branch(zone,region) -> Zone; a(code,region) c a"));
  keys << q("outsider(zone,region) -> Zone; a(code,region) a a");
  keys.sort();
  EXPECT_EQ(serverForeignKeys(), keys);
}

TEST_F(DatabaseCopyTest, AKeyTheRowsBreakIsAlertedAndTheRestIsCopied) {
  // Rows written while the file's keys were not enforced.
  source(q("PRAGMA foreign_keys=OFF;\n") + q(kLinkedTables) + q("INSERT INTO agent VALUES (7, 99, NULL);"));
  copy();
  const QStringList texts = shown();
  ASSERT_EQ(texts.size(), 2) << texts.join(q(" | ")).toStdString();
  // Agent 7 names branch 99, which does not exist. The rows are already in when the key is made,
  // so the key is what the server turns down, and the message gives the key, its two tables and
  // the server's code.
  EXPECT_TRUE(texts.at(1).contains(q("3 foreign keys.\nNo table was refused.\nForeign keys refused:\n"
                                     "FOREIGN KEY (branch) of agent to branch (id): 23503: ")))
      << texts.at(1).toStdString();
  EXPECT_TRUE(texts.at(1).endsWith(q("(Key (branch)=(99) is not present in table \"branch\".)")))
      << texts.at(1).toStdString();
  EXPECT_FALSE(texts.at(1).contains(q("ALTER TABLE"))) << texts.at(1).toStdString();
  // The three agents of the shared script and the one with the broken reference: the row is kept
  // and only the key is given up.
  EXPECT_EQ(value(q("SELECT count(*) FROM agent")), q("4"));
  QStringList keys = kLinkedKeys;
  keys.removeAll(q("agent(branch) -> branch(id) a c"));
  EXPECT_EQ(serverForeignKeys(), keys);
}

// ------------------------------------------------ constraints and indexes

// A store's tables as SQLite files hold them: UNIQUE over two columns and
// of one column, CHECK of a column and of the table (one named), a named
// index, a descending one, a partial one and one over an expression, the
// framework's own lock table, comments in the CREATE texts, and what the
// server has no counterpart for (a NOCASE uniqueness, a CHECK calling a
// function of SQLite's).
const char* const kConstrainedTables = R"(CREATE TABLE playlist (
  PlaylistId INTEGER PRIMARY KEY,
  Name TEXT NOT NULL CHECK (length(Name) > 0) -- never empty
);
CREATE TABLE track (
  TrackId INTEGER PRIMARY KEY,
  Name VARCHAR(200) NOT NULL,
  "Unit Price" NUMERIC(10,2) NOT NULL CONSTRAINT price_positive CHECK ("Unit Price" >= 0),
  Code VARCHAR(10) UNIQUE,
  Milliseconds INTEGER
);
CREATE TABLE playlisttrack (
  PlaylistId INTEGER NOT NULL REFERENCES playlist (PlaylistId),
  TrackId INTEGER NOT NULL REFERENCES track,
  Position INTEGER,
  /* a track once per playlist */
  UNIQUE (PlaylistId, TrackId),
  CHECK (Position IS NULL OR Position > 0)
);
CREATE TABLE tag (id INTEGER PRIMARY KEY, label TEXT COLLATE NOCASE UNIQUE,
  kind TEXT CHECK (typeof(kind) = 'text'));
CREATE INDEX track_by_name ON track (Name DESC);
CREATE INDEX long_tracks ON track (Milliseconds) WHERE Milliseconds > 600000;
CREATE INDEX "Track lower" ON track (lower(Name));
INSERT INTO playlist VALUES (1, 'Music'), (2, 'Jazz');
INSERT INTO track VALUES (1, 'Intro', 0.99, 'A-1', 60000), (2, 'Suite', 1.99, NULL, 900000), (3, 'Coda', 0, NULL, NULL);
INSERT INTO playlisttrack VALUES (1, 1, 1), (1, 2, 2), (2, 2, NULL);
INSERT INTO tag VALUES (1, 'Rock', 'genre');
)";

// Compares the server's catalogue with what the source declares, then tries statements that each
// break one rule. What could not be carried over has to be named in the closing message, so
// between them the two account for each constraint.
TEST_F(DatabaseCopyTest, EveryUniqueCheckAndIndexOfTheSourceIsKeptOrNamed) {
  source(q(kConstrainedTables));
  installUsers(db());
  logIn(1, true);
  // One row in the framework's lock table, so that inserting the same pair on the server later
  // must fail if its uniqueness was copied.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("INSERT INTO __qrxlocks (lock_table, lock_rowid) VALUES ('customer', 5)")));
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(shown().at(1).contains(
      q("No table was refused.\nConstraints and indexes the server was not given:\n"
        "UNIQUE (label) of tag: the server has no collation NOCASE that compares texts as SQLite's does\n"
        "CHECK (typeof(kind) = 'text') of tag: 42883: function typeof(character varying) does not exist")))
      << shown().at(1).toStdString();

  // The catalogue's own account of what the server holds to.
  const auto constraints = [&](const char* type) {
    // Takes 'u' for unique and 'c' for check constraints and lets the server write each one out.
    // The expected texts are therefore in the server's spelling, with its casts and brackets, not
    // in the source's.
    QStringList lines = column(
        q("SELECT cl.relname || ' ' || pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_class cl ON "
          "cl.oid = c.conrelid JOIN pg_namespace n ON n.oid = cl.relnamespace WHERE n.nspname = 'public' AND "
          "c.contype = '%1'")
            .arg(q(type)));
    lines.sort();
    return lines;
  };
  // The label of tag is absent here: its NOCASE uniqueness is reported in the message and not
  // replaced by a case-sensitive one, which would accept 'Rock' beside 'rock'.
  EXPECT_EQ(constraints("u"), (QStringList{q("__qrxlocks UNIQUE (lock_table, lock_rowid)"),
                                           q("playlisttrack UNIQUE (playlistid, trackid)"), q("track UNIQUE (code)")}));
  EXPECT_EQ(constraints("c"), (QStringList{q("playlist CHECK ((length((name)::text) > 0))"),
                                           q("playlisttrack CHECK (((\"position\" IS NULL) OR (\"position\" > 0)))"),
                                           q("track CHECK ((\"Unit Price\" >= (0)::numeric))")}));
  // A constraint named in the source keeps its name on the server, where error messages and later
  // ALTER statements refer to it.
  EXPECT_EQ(value(q("SELECT conname FROM pg_constraint WHERE contype = 'c' AND conrelid = 'track'::regclass")),
            q("price_positive"));
  EXPECT_EQ(value(q("SELECT conname FROM pg_constraint WHERE contype = 'u' AND conrelid = '__qrxlocks'::regclass")),
            q("uniquelock"));
  // The pattern leaves out the indexes that belong to constraints, track_pkey and track_code_key,
  // so just the three made by CREATE INDEX remain. They show the descending order, the condition
  // and the expression.
  EXPECT_EQ(column(q("SELECT indexdef FROM pg_indexes WHERE tablename = 'track' AND indexname NOT LIKE 'track_%key' "
                     "ORDER BY indexname")),
            (QStringList{q("CREATE INDEX \"Track lower\" ON public.track USING btree (lower((name)::text))"),
                         q("CREATE INDEX long_tracks ON public.track USING btree (milliseconds) WHERE (milliseconds "
                           "> 600000)"),
                         q("CREATE INDEX track_by_name ON public.track USING btree (name DESC)")}));
  EXPECT_EQ(serverForeignKeys(), sourceForeignKeys());
  EXPECT_TRUE(serverForeignKeys().contains(q("playlisttrack(trackid) -> track(trackid) a a")));
  EXPECT_EQ(value(q("SELECT count(*) FROM playlisttrack")), q("3"));

  // And the server refuses what the source refuses.
  const struct {
    const char* statement;
    const char* code;
  } refused[] = {
      {"INSERT INTO playlisttrack VALUES (1, 2, 3)", "23505"},
      {"INSERT INTO __qrxlocks (lock_table, lock_rowid) VALUES ('customer', 5)", "23505"},
      {"UPDATE track SET code = 'A-1' WHERE trackid = 2", "23505"},
      {"INSERT INTO playlist VALUES (3, '')", "23514"},
      {"UPDATE track SET \"Unit Price\" = -1 WHERE trackid = 1", "23514"},
      {"INSERT INTO playlisttrack VALUES (2, 1, 0)", "23514"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.statement);
    EXPECT_FALSE(server->SQLExecute(q(r.statement)));
    EXPECT_EQ(server->ErrorCodeText(), q(r.code)) << server->ErrorMessage().toStdString();
  }
  // The same pair was refused above with position 0. With NULL it passes, because the check allows
  // NULL and the failed insert left nothing behind that the unique pair could collide with.
  EXPECT_TRUE(server->SQLExecute(q("INSERT INTO playlisttrack VALUES (2, 1, NULL)")))
      << server->ErrorMessage().toStdString();
}

// Rows the source holds while a constraint's check was off leave that
// constraint out, named with the server's reason; the table, its rows and
// its other constraints are copied.
TEST_F(DatabaseCopyTest, AConstraintTheRowsBreakIsNamedAndTheRestIsCopied) {
  // Switching the checks off for the last insert gives the file a row with age -1, which its own
  // constraint forbids. SQLite files can hold such rows, so the copy has to cope with them.
  source(q("CREATE TABLE member (id INTEGER PRIMARY KEY, mail TEXT, age INTEGER CHECK (age >= 0),\n"
           "  UNIQUE (mail));\n"
           "INSERT INTO member VALUES (1, 'a@x.org', 30), (2, 'b@x.org', 40);\n"
           "PRAGMA ignore_check_constraints = ON;\n"
           "INSERT INTO member VALUES (3, 'c@x.org', -1);"));
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(shown().at(1).contains(q("No table was refused.\nConstraints and indexes the server was not given:\n"
                                       "CHECK (age >= 0) of member: 23514: check constraint")))
      << shown().at(1).toStdString();
  // All three rows arrive, the one with the negative age included; the check is given up in favour
  // of the data.
  EXPECT_EQ(value(q("SELECT count(*) FROM member")), q("3"));
  // Repeats the mail of row 1 under a new id with a valid age, so the unique constraint is the one
  // rule that can refuse it.
  EXPECT_FALSE(server->SQLExecute(q("INSERT INTO member VALUES (4, 'a@x.org', 1)")));
  EXPECT_EQ(server->ErrorCodeText(), q("23505"));
}

// Needs no server, so it is a plain TEST. Case and extra spaces are evened out, and a text that is
// not one of the known actions becomes NO ACTION. Words from the source file therefore do not
// reach the ALTER statement as they stand.
TEST(DatabaseCopyActions, AnActionIsOneOfSQLsOrNoAction) {
  const struct {
    const char* words;
    const char* written;
  } cases[] = {{"CASCADE", "CASCADE"},
               {"set null", "SET NULL"},
               {" SET  DEFAULT ", "SET DEFAULT"},
               {"RESTRICT", "RESTRICT"},
               {"NO ACTION", "NO ACTION"},
               {"", "NO ACTION"},
               {"CASCADE; DROP TABLE x", "NO ACTION"}};
  for (const auto& c : cases) EXPECT_EQ(DatabaseCopy::ForeignKeyAction(q(c.words)), q(c.written)) << c.words;
}

// ----------------------------------------------------- kinds of columns, names

const char* const kOddTable = "CREATE TABLE \"Order \"\"Lines\"\"; x\" (\n"
                              "  \"Order No\" INTEGER NOT NULL,\n"
                              "  Line INTEGER NOT NULL,\n"
                              "  \"At\" TIME,\n"
                              "  Picture BLOB,\n"
                              "  Paid BOOLEAN,\n"
                              "  Amount CURRENCY,\n"
                              "  Ratio REAL,\n"
                              "  Born DATE,\n"
                              "  Stamp DATETIME,\n"
                              "  Code CHAR(3),\n"
                              "  \"User\" VARCHAR(80) NOT NULL,\n"
                              "  PRIMARY KEY (\"Order No\", Line)\n"
                              ");\n"
                              "CREATE INDEX \"by paid; x\" ON \"Order \"\"Lines\"\"; x\" (Paid);\n"
                              "CREATE TABLE plain (id INTEGER PRIMARY KEY,\n"
                              "  ref INTEGER REFERENCES \"Order \"\"Lines\"\"; x\" (\"Order No\"));\n";

TEST_F(DatabaseCopyTest, EveryKindOfColumnAndNamesThatNeedQuotesArriveAsTheyWere) {
  source(q(kOddTable));
  // The values are bound and not written into the SQL, so the zero byte, quotes and line breaks
  // reach SQLite exactly as given and the test does not depend on its own quoting.
  auto insert = db().mDatabase->Prepare(
      q("INSERT INTO \"Order \"\"Lines\"\"; x\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  ASSERT_TRUE(insert);
  // The length is given because the first byte is zero: without it the constructor would stop
  // there and store an empty value. Tab, backslash and line break are included because a text form
  // of rows has to escape them.
  const QByteArray bytes("\x00\x01\t\\\n\xff", 6);
  // Fills every column once. The last text mixes tab, backslash, both quotes, a line break and
  // something that looks like a statement, so a slip in escaping would split the row or change the
  // text.
  insert->BindAll({qint64(7), qint64(1), q("13:45:10"), bytes, qint64(1), q("1234.56"), 0.25, q("2024-02-29"),
                   q("2024-02-29 23:59:58"), q("abc"), q("tab\there \\ 'quote' \"dq\"\nline; DROP TABLE plain")});
  ASSERT_TRUE(insert->SQLExecute()) << db().mDatabase->ErrorMessage().toStdString();
  // The counterpart row: NULL wherever the column allows it, zero for the Boolean and an empty
  // text in the NOT NULL column, so that NULL, zero and empty must each arrive as themselves.
  insert->BindAll({qint64(7), qint64(2), QVariant(), QVariant(), qint64(0), QVariant(), QVariant(), QVariant(),
                   QVariant(), QVariant(), q("")});
  ASSERT_TRUE(insert->SQLExecute()) << db().mDatabase->ErrorMessage().toStdString();
  db().Refresh(true);

  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();  // the confirmation and the end
  // plain's key names part of the other table's primary key only: SQLite
  // refuses every write it would check, so it is no key to copy.
  EXPECT_TRUE(serverForeignKeys().isEmpty()) << serverForeignKeys().join(u'|').toStdString();
  const QString odd = q("Order \"Lines\"; x");
  EXPECT_EQ(serverTables(), (QStringList{odd, q("plain")}));
  // Plain names are folded to lower case, so "At" becomes at although the source quotes it. "Order
  // No" has a space and "User" is a reserved word on the server; both need quotes there and keep
  // their capitals.
  EXPECT_EQ(serverColumns(odd),
            (QStringList{q("Order No integer not null"), q("line integer not null"), q("at time without time zone"),
                         q("picture bytea"), q("paid boolean"), q("amount numeric(19,4)"), q("ratio double precision"),
                         q("born date"), q("stamp timestamp without time zone"), q("code character(3)"),
                         q("User character varying(80) not null")}));
  EXPECT_EQ(primaryKey(odd), (QStringList{q("Order No"), q("line")}));
  // The primary key's own index is defined as UNIQUE and is filtered out by that word, which
  // leaves the one index the source created.
  EXPECT_EQ(column(q("SELECT indexname FROM pg_indexes WHERE tablename = ") + Database::QuoteString(odd) +
                   q(" AND NOT indexdef LIKE '%UNIQUE%'")),
            QStringList{q("by paid; x")});

  RecordSetPtr rows = server->SQLSelect(q("SELECT at, picture, paid, amount, ratio, born, stamp, code, \"User\" "
                                          "FROM \"Order \"\"Lines\"\"; x\" ORDER BY line"));
  ASSERT_TRUE(rows && rows->RecordCount() == 2) << server->ErrorMessage().toStdString();
  EXPECT_EQ(rows->IdxField(1).StringValue(), q("13:45:10"));
  EXPECT_EQ(rows->IdxField(2).NativeValue(), bytes);
  EXPECT_TRUE(rows->IdxField(3).BooleanValue());
  // CurrencyValue counts in ten-thousandths: 1234.56 times 10000 is 12345600, so the amount is
  // compared as a whole number without rounding.
  EXPECT_EQ(rows->IdxField(4).CurrencyValue(), 12345600);
  EXPECT_EQ(rows->IdxField(5).DoubleValue(), 0.25);
  EXPECT_EQ(rows->IdxField(6).StringValue(), q("2024-02-29"));
  EXPECT_EQ(rows->IdxField(7).StringValue(), q("2024-02-29 23:59:58"));
  EXPECT_EQ(rows->IdxField(8).StringValue(), q("abc"));
  EXPECT_EQ(rows->IdxField(9).StringValue(), q("tab\there \\ 'quote' \"dq\"\nline; DROP TABLE plain"));
  rows->MoveNext();
  // Fields 3 and 9 are missing from the list on purpose: they were stored as zero and as an empty
  // text and must not have turned into NULL.
  for (int c : {1, 2, 4, 5, 6, 7, 8}) EXPECT_TRUE(rows->IdxField(c).IsNull()) << c;
  EXPECT_FALSE(rows->IdxField(3).BooleanValue());
  EXPECT_FALSE(rows->IdxField(9).IsNull());
  // A composite key is no sequence: the table has none.
  EXPECT_EQ(value(q("SELECT count(*) FROM pg_class WHERE relkind = 'S'")), q("1"));  // plain's
}

// ---------------------------------------------------------------- defaults

// A source default is parsed, and only what parses as a literal or a known
// current date/time form reaches the server, rewritten in its terms.
TEST(DatabaseCopyDefaults, ADefaultIsParsedNeverPasted) {
  // Marks the cases whose default must be left out, where DefaultExpression returns no value. An
  // expected empty text is something else: the default is absent or NULL, so it was understood and
  // nothing has to be written.
  const char* const none = "<left out>";
  // Each default is judged against its server type. For numeric(10,2), 7.255 has a decimal too
  // many and 123456789 has nine digits before the point where eight fit; 40000 exceeds smallint's
  // 32767. A current timestamp has 19 characters, so it suits varchar(19) and not varchar(10). The
  // types are passed with a trailing space.
  const struct {
    const char* source;
    const char* type;
    const char* expected;
  } cases[] = {
      {nullptr, "integer ", ""},
      {"NULL", "varchar(10) ", ""},
      {"(NULL)", "integer ", ""},
      {"'new'", "varchar(10) ", "'new'"},
      {"'it''s \\ here'", "text ", "E'it''s \\\\ here'"},
      {"'abc'", "varchar(2) ", none},
      {"'ab'", "char(2) ", "'ab'"},
      {"'x'); DROP TABLE y; --", "text ", none},
      {"'a' || 'b'", "text ", none},
      {"upper('x')", "text ", none},
      {"\"quoted\"", "text ", none},
      {"42", "varchar(10) ", "'42'"},
      {"1.5", "text ", none},
      {"TRUE", "text ", "'1'"},
      {"-1", "integer ", "-1"},
      {"(+7)", "integer ", "7"},
      {"'12'", "integer ", "12"},
      {"1.5", "integer ", none},
      {"40000", "smallint ", none},
      {"2147483648", "integer ", none},
      {"2147483648", "bigint ", "2147483648"},
      {"FALSE", "integer ", "0"},
      {"0.5", "numeric(10,2) ", "0.5"},
      {"'7.25'", "numeric(10,2) ", "7.25"},
      {"7.255", "numeric(10,2) ", none},
      {"123456789", "numeric(10,2) ", none},
      {"1e3", "numeric(10,2) ", none},
      {"1e3", "double precision ", "1e3"},
      {"1e3", "numeric ", "1e3"},
      // An exponent of five digits is no number the engines write.
      {"1e12345", "double precision ", none},
      {"'abc'", "double precision ", none},
      {"2.5", "money ", "2.5"},
      {"TRUE", "boolean ", "TRUE"},
      {"0", "boolean ", "FALSE"},
      {"2", "boolean ", none},
      {"'2024-02-29'", "date ", "'2024-02-29'"},
      {"'2023-02-29'", "date ", none},
      {"'2024-02-29 10:00:00'", "date ", none},
      {"'2024-02-29 23:59:58'", "timestamp ", "'2024-02-29 23:59:58'"},
      {"'13:45'", "time ", "'13:45'"},
      {"'25:00'", "time ", none},
      {"CURRENT_TIMESTAMP", "timestamp ", "date_trunc('second', (CURRENT_TIMESTAMP AT TIME ZONE 'UTC'))"},
      {"(datetime('now'))", "timestamp ", "date_trunc('second', (CURRENT_TIMESTAMP AT TIME ZONE 'UTC'))"},
      {"datetime( 'NOW' , 'localtime' )", "timestamp ", "date_trunc('second', LOCALTIMESTAMP)"},
      {"datetime('now', '+1 day')", "timestamp ", none},
      {"CURRENT_DATE", "timestamp ", "date_trunc('day', (CURRENT_TIMESTAMP AT TIME ZONE 'UTC'))"},
      {"current_date", "date ", "CAST((CURRENT_TIMESTAMP AT TIME ZONE 'UTC') AS date)"},
      {"CURRENT_TIMESTAMP", "date ", none},
      {"CURRENT_TIME", "time ", "CAST(date_trunc('second', (CURRENT_TIMESTAMP AT TIME ZONE 'UTC')) AS time)"},
      {"CURRENT_TIME", "timestamp ", none},
      {"CURRENT_TIMESTAMP", "varchar(19) ", "to_char((CURRENT_TIMESTAMP AT TIME ZONE 'UTC'), 'YYYY-MM-DD HH24:MI:SS')"},
      {"CURRENT_TIMESTAMP", "varchar(10) ", none},
      {"(date('now','localtime'))", "text ", "to_char(LOCALTIMESTAMP, 'YYYY-MM-DD')"},
      {"CURRENT_TIMESTAMP", "integer ", none},
      {"x'00fF'", "bytea ", "decode('00fF', 'hex')"},
      {"x'0'", "bytea ", none},
      {"'00'", "bytea ", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source ? c.source : "(none)") + " as " + c.type);
    // A null pointer becomes a null QString, which stands for a column that declares no default at
    // all.
    const std::optional<QString> made = DatabaseCopy::DefaultExpression(
        c.source ? QString::fromUtf8(c.source) : QString(), q(c.type));
    // Compares the pointers, not the texts, which works because the cases name this very variable.
    // A case that spelled the marker out as a literal would not be sure to match.
    if (c.expected == none)
      EXPECT_FALSE(made) << made->toStdString();
    else
      EXPECT_EQ(made, std::optional<QString>(q(c.expected)));
  }
}

// Defaults of every kind on a table with an awkward name: the server holds
// those it can, a record added on the copy with its columns left empty
// gets them, and the closing message names the others.
TEST_F(DatabaseCopyTest, ColumnDefaultsArriveWhereTheServerCanHoldThem) {
  // The row gives NULL for toolong and fraction explicitly, since their defaults do not suit the
  // server types: 'abc' is longer than varchar(2) and 1.5 is no integer. Left to SQLite, those
  // values would get the table refused before its defaults could be tested.
  source(q("CREATE TABLE \"Orders; x\" (\n"
           "  id INTEGER PRIMARY KEY,\n"
           "  name VARCHAR(40),\n"
           "  status VARCHAR(10) NOT NULL DEFAULT 'new',\n"
           "  note TEXT DEFAULT 'it''s \\ here',\n"
           "  qty INTEGER DEFAULT -1,\n"
           "  big BIGINT DEFAULT 5000000000,\n"
           "  price NUMERIC(10,2) DEFAULT (7.25),\n"
           "  ratio REAL DEFAULT 1e3,\n"
           "  paid BOOLEAN NOT NULL DEFAULT FALSE,\n"
           "  made DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
           "  day DATE DEFAULT (date('now')),\n"
           "  since DATE DEFAULT '2024-02-29',\n"
           "  stamp VARCHAR(19) DEFAULT (datetime('now')),\n"
           "  bits BLOB DEFAULT x'00ff',\n"
           "  shout VARCHAR(10) DEFAULT (upper('x')),\n"
           "  toolong VARCHAR(2) DEFAULT 'abc',\n"
           "  fraction INTEGER DEFAULT 1.5\n"
           ");\n"
           "INSERT INTO \"Orders; x\" (id, name, toolong, fraction) VALUES (1, 'first', NULL, NULL);"));
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(shown().at(1).endsWith(q("1 tables, 1 records, 0 foreign keys.\nNo table was refused.\n"
                                       "Defaults the server was not given: Orders; x.shout DEFAULT upper('x'), "
                                       "Orders; x.toolong DEFAULT 'abc', Orders; x.fraction DEFAULT 1.5")))
      << shown().at(1).toStdString();
  const QString table = q("Orders; x");
  EXPECT_EQ(value(q("SELECT column_default FROM information_schema.columns WHERE table_name = 'Orders; x' AND "
                    "column_name = 'status'")),
            q("'new'::character varying"));
  // Positions 4 to 6 are qty, big and price, after id, name, status and note. A default must not
  // change the type a column is given.
  EXPECT_EQ(serverColumns(table).mid(4, 3), (QStringList{q("qty integer"), q("big bigint"), q("price numeric(10,2)")}));
  // name declared no default, and the other three are those named in the message. id is not in the
  // list because its default draws the next number from the sequence.
  EXPECT_EQ(column(q("SELECT column_name FROM information_schema.columns WHERE table_name = 'Orders; x' AND "
                     "column_default IS NULL ORDER BY ordinal_position")),
            (QStringList{q("name"), q("shout"), q("toolong"), q("fraction")}));
  // The row copied keeps what SQLite gave it.
  EXPECT_EQ(value(q("SELECT status || '|' || price || '|' || paid FROM \"Orders; x\" WHERE id = 1")),
            q("new|7.25|false"));

  // A record added on the copy, as the program adds one, with only its name.
  auto copied = std::make_shared<QRXDatabase>();
  // The copy is opened through the program's own database class on a fresh connection, so that the
  // insert takes the path a user's new record takes and not a hand-written statement.
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(target->conninfo());
  copied->mDatabase = connection;
  ASSERT_TRUE(copied->Connect());
  DatabaseRecord record;
  // Only the name is given. Each other column must be absent from the insert, as an explicit NULL
  // would override its default.
  record.Column(q("name"), q("added"));
  const qint64 id = copied->InsertRecord(table, record);
  ASSERT_GT(id, 0) << copied->ErrorMessage().toStdString();
  // The moments are compared with the server's clock within 300 seconds, in UTC as SQLite's
  // CURRENT_TIMESTAMP is, and come back as yes or no. The text in stamp is parsed first, which
  // also checks its format.
  RecordSetPtr rows = server->SQLSelect(
      q("SELECT status, note, qty, big, price, ratio, paid, "
        "abs(extract(epoch FROM made - (CURRENT_TIMESTAMP AT TIME ZONE 'UTC'))) < 300, "
        "day = CAST(CURRENT_TIMESTAMP AT TIME ZONE 'UTC' AS date), since, "
        "abs(extract(epoch FROM to_timestamp(stamp, 'YYYY-MM-DD HH24:MI:SS')::timestamp - "
        "(CURRENT_TIMESTAMP AT TIME ZONE 'UTC'))) < 300, encode(bits, 'hex'), shout, toolong, fraction "
        "FROM \"Orders; x\" WHERE name = 'added'"));
  ASSERT_TRUE(rows && !rows->IsEOF()) << server->ErrorMessage().toStdString();
  // Booleans read as 0 and 1.
  const QStringList expected = {q("new"),  q("it's \\ here"), q("-1"), q("5000000000"),
                                q("7.25"), q("1000"),         q("0"),  q("1"),
                                q("1"),    q("2024-02-29"),   q("1"),  q("00ff")};
  // Fields count from 1 and the list from 0. The twelve expected values cover the fields up to the
  // bytes.
  for (int c = 1; c <= expected.size(); ++c) EXPECT_EQ(rows->IdxField(c).StringValue(), expected.at(c - 1)) << c;
  // The remaining fields are shout, toolong and fraction, whose defaults were left out, so a new
  // record has NULL there.
  for (int c = expected.size() + 1; c <= rows->FieldCount(); ++c) EXPECT_TRUE(rows->IdxField(c).IsNull()) << c;
  copied->Close();
}

// Each type as close as the server has it: the widths the declarations
// name, a decimal's precision and scale, a long text as text, not bytes.
TEST_F(DatabaseCopyTest, ColumnTypesFollowTheDeclaredOnes) {
  // The values sit at the edges of their types, such as -32768 for SMALLINT and 2147483647 for
  // INTEGER, so a server type one size too narrow could not hold them. The id of nine thousand
  // million already needs a bigint.
  source(q("CREATE TABLE typed (id BIGINT PRIMARY KEY, small SMALLINT, tiny TINYINT, medium MEDIUMINT,\n"
           "  whole INTEGER, big INT8, exact NUMERIC(8), priced DECIMAL(12, 3), free NUMERIC, single FLOAT4,\n"
           "  memo LONGTEXT, day DATE, moment TIMESTAMP);\n"
           "INSERT INTO typed VALUES (9000000000, -32768, 255, 8388607, 2147483647, -9000000000, 12345678,\n"
           "  123456789.125, 0.1, 0.1, 'long ' || char(10) || 'text', '2024-02-29', '2024-02-29 10:00:00');"));
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();
  // Where the server lacks a type the next wider one is taken: TINYINT holds 255 as smallint,
  // MEDIUMINT becomes integer. FLOAT4 becomes double precision, because SQLite stores its reals in
  // eight bytes and a four-byte real would change 0.1.
  EXPECT_EQ(serverColumns(q("typed")),
            (QStringList{q("id bigint not null"), q("small smallint"), q("tiny smallint"), q("medium integer"),
                         q("whole integer"), q("big bigint"), q("exact numeric(8,0)"), q("priced numeric(12,3)"),
                         q("free numeric"), q("single double precision"), q("memo text"), q("day date"),
                         q("moment timestamp without time zone")}));
  // One query per column, so that a mismatch names the column and not just the table.
  for (const char* name :
       {"id", "small", "tiny", "medium", "whole", "big", "exact", "priced", "free", "single", "memo"}) {
    const QString select = q("SELECT %1 FROM typed").arg(q(name));
    EXPECT_EQ(checksum(*server, select), checksum(*db().mDatabase, select)) << name;
  }
  EXPECT_EQ(value(q("SELECT priced || ' ' || free || ' ' || day FROM typed")), q("123456789.125 0.1 2024-02-29"));
  EXPECT_EQ(value(q("SELECT memo FROM typed")), q("long \ntext"));
  // The sequence continues after the copied key although the number is beyond 32 bits, so it has
  // to be as wide as the column.
  EXPECT_EQ(value(q("INSERT INTO typed (small) VALUES (1) RETURNING id")), q("9000000001"));
}

// The server would round 12.345 into numeric(10,2), refuse 2147483648
// there (SQLite takes it), refuse a text longer than a varchar's length
// and cut a time of day from a date: such a table is refused before
// anything of it is sent, in one closing message that names the table,
// the column, the value and why, and no statement.
TEST_F(DatabaseCopyTest, AValueTheServerTypeWouldChangeRefusesItsTable) {
  // Four tables each hold one value that does not fit beside others that do. The table exact has
  // values at the limit that must pass: -99999999.99 uses all ten digits, and a time of midnight
  // loses nothing when it becomes a date.
  source(q("CREATE TABLE priced (id INTEGER PRIMARY KEY, amount NUMERIC(10,2));\n"
           "INSERT INTO priced VALUES (1, 7.25), (2, 0.1), (3, 12.345), (4, -1234.5), (5, 19);\n"
           "CREATE TABLE large (id INTEGER PRIMARY KEY, amount NUMERIC(10,2));\n"
           "INSERT INTO large VALUES (1, 99999999), (2, 2147483648), (3, -12.5);\n"
           "CREATE TABLE coded (id INTEGER PRIMARY KEY,\n  code VARCHAR(3));\n"
           "INSERT INTO coded VALUES (1, 'abc'), (2, 'abcdef');\n"
           "CREATE TABLE dated (id INTEGER PRIMARY KEY, born DATE);\n"
           "INSERT INTO dated VALUES (1, '2024-02-29'), (2, '2024-03-01 10:30:00');\n"
           "CREATE TABLE exact (id INTEGER PRIMARY KEY, amount NUMERIC(10,2), born DATE, code VARCHAR(3));\n"
           "INSERT INTO exact VALUES (1, 7.25, '2024-02-29', 'abc'), (2, -99999999.99, '2024-03-01 00:00:00', ''),\n"
           "  (3, NULL, NULL, NULL);"));
  // An earlier table of the same name with other columns: if the refusal came after the drop, the
  // row 9 would be gone.
  ASSERT_TRUE(
      server->SQLExecute(q("CREATE TABLE priced (id integer, old text); INSERT INTO priced VALUES (9, 'old')")));
  copy();
  const QStringList texts = shown();
  ASSERT_EQ(texts.size(), 2) << texts.join(q(" | ")).toStdString();
  const struct {
    const char* table;
    const char* reason;
  } cases[] = {
      {"priced", "Column amount holds 12.345, which the server's numeric(10,2) would not keep as it is."},
      {"large", "Column amount holds 2147483648, which the server's numeric(10,2) would not keep as it is."},
      {"coded", "Column code holds abcdef, which the server's varchar(3) would not keep as it is."},
      {"dated", "Column born holds 2024-03-01 10:30:00, which the server's date would not keep as it is."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf(q(c.table)), q(c.reason)) << c.table;
  // Just exact is copied, with its three rows, so one unfit value costs its own table and not the
  // run.
  EXPECT_TRUE(texts.at(1).contains(q("1 tables, 3 records, 0 foreign keys.\n"
                                     "Tables refused (the server keeps what it had):\n")))
      << texts.at(1).toStdString();
  EXPECT_FALSE(texts.at(1).contains(q("CREATE"))) << texts.at(1).toStdString();
  // No empty large, coded or dated is left behind, and the priced in this list is the server's
  // earlier one, as the next query shows.
  EXPECT_EQ(serverTables(), (QStringList{q("exact"), q("priced")}));
  EXPECT_EQ(value(q("SELECT string_agg(id || old, ',') FROM priced")), q("9old"));
  // The third row is missing from the text because joining NULL gives NULL, which string_agg
  // passes over. The second entry ends in a space, since its code is the empty text.
  EXPECT_EQ(value(q("SELECT string_agg(amount || ' ' || born || ' ' || code, ',' ORDER BY id) FROM exact")),
            q("7.25 2024-02-29 abc,-99999999.99 2024-03-01 "));
}

// Each column takes a server type that holds every value it has, read
// from the values where the declaration does not tell: no declared type
// (bytes alone, texts that look like numbers or bytes, numbers), amounts with their four decimals, times with
// their offsets, integers past the declared width, fixed texts shorter
// than their width. A table holding a value no server type keeps is
// refused before anything of it is sent, its alert naming the column and
// the value.
TEST_F(DatabaseCopyTest, EveryValueArrivesAsItWasOrItsTableIsRefusedInWords) {
  // Thirteen small tables, each for one question. In SQLite '\x41' is a text of four characters,
  // though the server would read the same text as a byte if the column were bytea. In the same way
  // '42' and '1e3' are texts that look like numbers.
  source(q(R"(CREATE TABLE loose (id INTEGER PRIMARY KEY, raw);
INSERT INTO loose VALUES (1, X'00FF10'), (2, '42'), (3, '\x41'), (4, '1e3'), (5, 42), (6, NULL);
CREATE TABLE blobs (id INTEGER PRIMARY KEY, raw);
INSERT INTO blobs VALUES (1, X'00FF10'), (2, X''), (3, NULL);
CREATE TABLE words (id INTEGER PRIMARY KEY, raw);
INSERT INTO words VALUES (1, 'a'), (2, '007'), (3, '42'), (4, '\x41'), (5, '1e3');
CREATE TABLE numbers (id INTEGER PRIMARY KEY, raw);
INSERT INTO numbers VALUES (1, 42), (2, 2.5), (3, 1234567890123456789);
CREATE TABLE mixed (id INTEGER PRIMARY KEY, raw);
INSERT INTO mixed VALUES (1, 'plain'), (2, 42);
CREATE TABLE priced (id INTEGER PRIMARY KEY, price CURRENCY);
INSERT INTO priced VALUES (1, 1234.5678), (2, 0.1), (3, -7);
CREATE TABLE overpriced (id INTEGER PRIMARY KEY, price CURRENCY);
INSERT INTO overpriced VALUES (1, 0.12345);
CREATE TABLE stamps (id INTEGER PRIMARY KEY, at TIMESTAMP);
INSERT INTO stamps VALUES (1, '2024-05-01 10:00:00+02:00'), (2, '2024-01-15 23:30:00 -05:00'), (3, NULL);
CREATE TABLE halfzoned (id INTEGER PRIMARY KEY, at TIMESTAMP);
INSERT INTO halfzoned VALUES (1, '2024-05-01 10:00:00+02:00'), (2, '2024-05-01 10:00:00');
CREATE TABLE counts (id INTEGER PRIMARY KEY, n INTEGER, s SMALLINT);
INSERT INTO counts VALUES (3000000000, 3000000000, 70000);
CREATE TABLE wrongs (id INTEGER PRIMARY KEY, n INTEGER);
INSERT INTO wrongs VALUES (1, 'twelve');
CREATE TABLE flags (id INTEGER PRIMARY KEY, f BOOLEAN);
INSERT INTO flags VALUES (1, 2);
CREATE TABLE codes (id INTEGER PRIMARY KEY, code CHAR(3), whole CHAR(2));
INSERT INTO codes VALUES (1, 'ab', 'xy');)"));
  copy();
  const QStringList texts = shown();
  const auto alertFor = [&](const QString& table) { return refusalOf(table); };
  EXPECT_EQ(alertFor(q("mixed")), q("Column raw declares no type and holds both texts (plain) and numbers (42), "
                                    "which no one server type keeps as they are."));
  EXPECT_EQ(alertFor(q("loose")), q("Column raw declares no type and holds both bytes and texts or numbers (1e3), "
                                    "which no one server type keeps as they are."));
  // The server's money type here keeps four decimals and 0.12345 has five, so the last digit would
  // be rounded away.
  EXPECT_EQ(alertFor(q("overpriced")),
            q("Column price holds 0.12345, which the server's numeric(19,4) would not keep as it is."));
  // One column cannot serve both: a time without an offset put into a column with time zone would
  // be read in the session's zone and become a moment the source never stated.
  EXPECT_EQ(alertFor(q("halfzoned")),
            q("Column at holds times with their offset (2024-05-01 10:00:00+02:00) and times without one "
              "(2024-05-01 10:00:00), which no one server type keeps as they are."));
  // SQLite keeps 'twelve' as text in an INTEGER column, because it converts just what reads as a
  // number. The declared type is therefore no promise about the values.
  EXPECT_EQ(alertFor(q("wrongs")), q("Column n holds twelve, which the server's integer would not keep as it is."));
  EXPECT_EQ(alertFor(q("flags")), q("Column f holds 2, which the server's boolean would not keep as it is."));
  // Seven of the thirteen tables arrive; the six refused ones have left no empty table behind.
  EXPECT_EQ(serverTables(),
            (QStringList{q("blobs"), q("codes"), q("counts"), q("numbers"), q("priced"), q("stamps"), q("words")}))
      << texts.join(q(" | ")).toStdString();

  EXPECT_EQ(serverColumns(q("blobs")), (QStringList{q("id integer not null"), q("raw bytea")}));
  // The empty value and NULL remain different: the middle entry is empty while the last one reads
  // null.
  EXPECT_EQ(value(q("SELECT string_agg(coalesce(encode(raw, 'hex'), 'null'), ',' ORDER BY id) FROM blobs")),
            q("00ff10,,null"));
  EXPECT_EQ(serverColumns(q("words")), (QStringList{q("id integer not null"), q("raw text")}));
  // 007 keeps its zeros and \x41 its backslash, which shows that the column was treated as text
  // and its values were not interpreted.
  EXPECT_EQ(value(q("SELECT string_agg(raw, ',' ORDER BY id) FROM words")), q("a,007,42,\\x41,1e3"));
  EXPECT_EQ(serverColumns(q("numbers")), (QStringList{q("id integer not null"), q("raw numeric")}));
  // The last number has nineteen digits, more than a double can hold exactly, so it would come
  // back changed if the copy had passed it through one.
  EXPECT_EQ(value(q("SELECT string_agg(raw::text, ',' ORDER BY id) FROM numbers")), q("42,2.5,1234567890123456789"));
  EXPECT_EQ(serverColumns(q("priced")), (QStringList{q("id integer not null"), q("price numeric(19,4)")}));
  EXPECT_EQ(value(q("SELECT string_agg(price::text, ',' ORDER BY id) FROM priced")), q("1234.5678,0.1000,-7.0000"));
  EXPECT_EQ(serverColumns(q("stamps")), (QStringList{q("id integer not null"), q("at timestamp with time zone")}));
  // Read as seconds since 1970 to be free of the session's zone. 10:00 at +02:00 is 08:00 UTC,
  // which is 1714550400; 23:30 at -05:00 is 04:30 UTC on the next day, which is 1705379400.
  EXPECT_EQ(value(q("SELECT string_agg(coalesce(extract(epoch FROM at)::bigint::text, 'null'), ',' ORDER BY id) "
                    "FROM stamps")),
            q("1714550400,1705379400,null"));
  // Each integer column takes the smallest type that holds its values and is not narrower than
  // declared: 3000000000 is over 2147483647 and needs bigint, while 70000 is over 32767 and needs
  // integer.
  EXPECT_EQ(serverColumns(q("counts")), (QStringList{q("id bigint not null"), q("n bigint"), q("s integer")}));
  EXPECT_EQ(value(q("SELECT id || ' ' || n || ' ' || s FROM counts")), q("3000000000 3000000000 70000"));
  // 'ab' is shorter than CHAR(3), and the server would fill it with a space, so that column
  // becomes varying. 'xy' fills CHAR(2) completely and keeps the fixed type.
  EXPECT_EQ(serverColumns(q("codes")),
            (QStringList{q("id integer not null"), q("code character varying(3)"), q("whole character(2)")}));
  EXPECT_EQ(value(q("SELECT '[' || code || '][' || whole || ']' FROM codes")), q("[ab][xy]"));
}

// The users' log keeps moments: its time column is timestamptz on the
// server, the times written with their offset arrive as those moments, and
// those kept from before, without an offset, were written on the local
// clock and arrive as this program's local time. Every row arrives.
TEST_F(DatabaseCopyTest, TheUsersLogArrivesAsMomentsWhateverFormItsTimesHave) {
  // Sets the program's local zone, nine hours ahead of UTC the whole year, before the copy runs.
  // The time without an offset, 09:00, must then arrive as midnight UTC.
  const qrxtest::LocalZone tokyo("Asia/Tokyo");
  source(q("CREATE TABLE __user_logs (id_user_log integer primary key autoincrement not null, "
           "log_date_time datetime, action text);\n"
           "INSERT INTO __user_logs VALUES (1, '2024-05-01 09:00:00', 'before'), "
           "(2, '2024-05-01 00:00:01 +00:00', 'after'), (3, '2024-05-01 02:00:02+02:00', 'elsewhere'), "
           "(4, NULL, 'none');"));
  copy();
  EXPECT_EQ(refusalOf(q("__user_logs")), q("<none>")) << shown().join(q(" | ")).toStdString();
  // The declared TEXT of action becomes character varying without a length, whereas LONGTEXT and
  // columns without a type that hold texts become text.
  EXPECT_EQ(serverColumns(q("__user_logs")),
            (QStringList{q("id_user_log integer not null"), q("log_date_time timestamp with time zone"),
                         q("action character varying")}));
  // The first three rows were written in different forms but lie one second apart: midnight UTC on
  // the first of May is 1714521600, and the others follow as 601 and 602. A row without a time
  // stays NULL.
  EXPECT_EQ(value(q("SELECT string_agg(coalesce(extract(epoch FROM log_date_time)::bigint::text, 'null'), ',' "
                    "ORDER BY id_user_log) FROM __user_logs")),
            q("1714521600,1714521601,1714521602,null"));
}

// Each view of the source is made on the server over the copied tables
// (names that need quotes, a view on a view, a column list), replacing an
// earlier copy's view that stood on the replaced table; a view the server
// cannot make and each trigger are named in the closing message with why.
TEST_F(DatabaseCopyTest, EachViewIsMadeOnTheServerAndEachTriggerIsNamedWithWhy) {
  source(q(R"(CREATE TABLE "the inbox" (id INTEGER PRIMARY KEY, "Text Body" TEXT, updated DATETIME);
INSERT INTO "the inbox" VALUES (1, 'hello', NULL), (2, 'bye', NULL), (3, 'o''clock', NULL);
CREATE VIEW "recent mail" AS SELECT id, "Text Body" FROM "the inbox" WHERE id > 1;
CREATE VIEW counted (n) AS SELECT count(*) FROM "recent mail";
CREATE VIEW stamped AS SELECT id, julianday(updated) AS day FROM "the inbox";
CREATE TRIGGER update_inbox_time AFTER UPDATE ON "the inbox" BEGIN
  UPDATE "the inbox" SET updated = datetime('now') WHERE id = old.id;
END;)"));
  // The earlier view has the name of one in the source and depends on the table to be replaced. It
  // must be dropped first, or the server would refuse to drop the table under it.
  ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE \"the inbox\" (id integer); "
                                   "CREATE VIEW \"recent mail\" AS SELECT id FROM \"the inbox\"")));
  copy();
  const QStringList texts = shown();
  ASSERT_FALSE(texts.isEmpty());
  const QString closing = texts.last();
  EXPECT_EQ(value(q("SELECT string_agg(\"Text Body\", ',' ORDER BY id) FROM \"recent mail\"")), q("bye,o'clock"));
  // counted reads from "recent mail", so it can only be made after that view. Its answer of 2 also
  // shows that it reads the new view and not the earlier one over an empty table.
  EXPECT_EQ(value(q("SELECT n FROM counted")), q("2"));
  EXPECT_TRUE(closing.contains(q("\nViews made on the server: recent mail, counted\n"))) << closing.toStdString();
  EXPECT_TRUE(closing.contains(q("\nViews and triggers the server was not given:\nview stamped: ")))
      << closing.toStdString();
  // julianday is a function of SQLite's that the server does not have, and the reason given must
  // name it for the user to know what to rewrite.
  EXPECT_TRUE(closing.contains(q("julianday"))) << closing.toStdString();
  EXPECT_TRUE(closing.endsWith(q("\ntrigger update_inbox_time of the inbox: a trigger on the server runs a function "
                                 "written in the server's own language, into which the copy does not translate "
                                 "SQLite's trigger; make it again on the server")))
      << closing.toStdString();
  // The two views made are all there are: the earlier "recent mail" was replaced and the failed
  // one left nothing behind.
  EXPECT_EQ(value(q("SELECT count(*) FROM pg_views WHERE schemaname = 'public'")), q("2"));
}

// ---------------------------------------------------------------- refusals

TEST_F(DatabaseCopyTest, ARefusedTableKeepsItsServerTableAndTheOthersAreCopied) {
  // Four tables with different fates: kept goes over, viewed is held by a view on the server,
  // indexed has an index text that cannot be used, and toolong has a value that does not fit. A
  // failure in one must not disturb the others.
  source(q("CREATE TABLE kept (id INTEGER PRIMARY KEY,\n  name VARCHAR(20) NOT NULL);\n"
           "INSERT INTO kept VALUES (1, 'one'), (2, 'two');\n"
           "CREATE TABLE viewed (id INTEGER PRIMARY KEY, label TEXT);\n"
           "INSERT INTO viewed VALUES (1, 'new');\n"
           "CREATE TABLE indexed (id INTEGER PRIMARY KEY, code TEXT);\n"
           "CREATE INDEX indexed_code ON indexed (code);\n"
           "INSERT INTO indexed VALUES (1, 'new');\n"
           "CREATE TABLE toolong (id INTEGER PRIMARY KEY, code VARCHAR(3));\n"
           "INSERT INTO toolong VALUES (1, 'abc'), (2, 'abcdef');"));
  // The index text holds a second statement, as a model read from
  // elsewhere could: the index is left out, named, and nothing of it runs.
  const std::shared_ptr<QRXTable> indexed = QRXDatabaseModule::QRXGetTable(1, q("indexed"));
  ASSERT_TRUE(indexed && indexed->Indexes.size() == 1);
  // Changes the text in the model alone; the SQLite file still has its proper index. The copy
  // takes the definition from the model, so this is the text it has to judge.
  indexed->Indexes.front()->SQLDefinitionString = q("CREATE INDEX indexed_code ON indexed (code); DROP TABLE victim");
  // The server's earlier tables: one a view depends on, one with rows.
  ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE viewed (id integer, label text, extra text);\n"
                                   "INSERT INTO viewed VALUES (9, 'old', 'x');\n"
                                   "CREATE VIEW onviewed AS SELECT * FROM viewed;\n"
                                   "CREATE TABLE indexed (id integer, code text);\n"
                                   "INSERT INTO indexed VALUES (8, 'old');\n"
                                   "CREATE TABLE victim (id integer);\n"
                                   "CREATE TABLE toolong (id integer, code text);\n"
                                   "INSERT INTO toolong VALUES (7, 'old')")));

  copy();
  // The confirmation, then the closing message naming each refused table
  // with its reason, in model order.
  const QStringList texts = shown();
  ASSERT_EQ(texts.size(), 2) << texts.join(q(" | ")).toStdString();
  EXPECT_TRUE(refusalOf(q("viewed"))
                  .startsWith(q("the server did not take its structure (2BP01: cannot drop table viewed because other "
                                "objects depend on it")))
      << texts.at(1).toStdString();
  EXPECT_EQ(refusalOf(q("toolong")),
            q("Column code holds abcdef, which the server's varchar(3) would not keep as it is."));
  // The unusable index costs the table nothing but that index: the table itself is not among the
  // refused ones.
  EXPECT_EQ(refusalOf(q("indexed")), q("<none>"));
  EXPECT_TRUE(
      texts.at(1).endsWith(q("Constraints and indexes the server was not given:\nindex indexed_code of indexed: "
                             "its definition is not one statement the copy can read")))
      << texts.at(1).toStdString();
  // The message follows the model's order, in which toolong comes before viewed although the
  // script creates it later.
  EXPECT_LT(texts.at(1).indexOf(q("\ntoolong: ")), texts.at(1).indexOf(q("\nviewed: ")));
  EXPECT_EQ(value(q("SELECT string_agg(id || code, ',') FROM toolong")), q("7old"));
  EXPECT_EQ(value(q("SELECT string_agg(id || label || extra, ',') FROM viewed")), q("9oldx"));
  // The earlier row 8 is gone and the source's row is there, so the table really was replaced and
  // not just left alone.
  EXPECT_EQ(value(q("SELECT string_agg(id || code, ',') FROM indexed")), q("1new"));
  EXPECT_EQ(value(q("SELECT count(*) FROM pg_indexes WHERE tablename = 'indexed'")), q("1"));  // its key's
  EXPECT_EQ(value(q("SELECT count(*) FROM victim")), q("0"));
  EXPECT_EQ(value(q("SELECT string_agg(id || name, ',' ORDER BY id) FROM kept")), q("1one,2two"));
}

TEST_F(DatabaseCopyTest, RowsRefusedAtTheStartOfALargeTableStopItsCopyAndTheRunGoesOn) {
  // The server breaks the copy off at the first row, while megabytes of
  // rows are still on their way: SQLite reads a 30th of February as a
  // day, the server does not.
  source(q("CREATE TABLE big (id INTEGER PRIMARY KEY, at TIMESTAMP);\n"
           "INSERT INTO big VALUES (1, '2024-02-30 10:00:00');\n"
           "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 150000)\n"
           "  INSERT INTO big SELECT i, '2024-02-28 10:00:00' FROM n;\n"
           "CREATE TABLE small (id INTEGER PRIMARY KEY, name TEXT);\n"
           "INSERT INTO small VALUES (1, 'one');"));
  // The earlier big has to survive even though its replacement was already under way when the
  // server turned the rows down, so the drop must be undone together with them.
  ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE big (id integer, old text); INSERT INTO big VALUES (5, 'old')")));
  copy();
  const QStringList texts = shown();
  ASSERT_EQ(texts.size(), 2) << texts.join(q(" | ")).toStdString();
  // 22008 is the SQLSTATE of a date or time out of range. The reason is the server's own for the
  // first row, not a follow-up error from sending the rest.
  EXPECT_EQ(refusalOf(q("big")),
            q("the server refused its rows (22008: date/time field value out of range: \"2024-02-30 10:00:00\")"));
  EXPECT_EQ(value(q("SELECT string_agg(id || old, ',') FROM big")), q("5old"));
  // small comes after big in the same run. Its row arrives only if the refused rows left the
  // connection ready for further statements.
  EXPECT_EQ(value(q("SELECT string_agg(id || name, ',') FROM small")), q("1one"));
}

TEST_F(DatabaseCopyTest, ASecondCopyReplacesTheFirst) {
  source(q("CREATE TABLE item (id INTEGER PRIMARY KEY,\n  name VARCHAR(20));\n"
           "CREATE INDEX item_name ON item (name);\n"
           "INSERT INTO item VALUES (1, 'a'), (2, 'b');"));
  copy();
  ASSERT_EQ(value(q("SELECT count(*) FROM item")), q("2"));
  // One row goes and one comes, so that replacing can be told from adding: a copy that merely
  // added rows would still show the first item.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("DELETE FROM item WHERE id = 1; INSERT INTO item VALUES (5, 'e')")));
  dialogs().messages.clear();
  copy();
  ASSERT_EQ(shown().size(), 2);
  // The first run had no server table to replace; now item exists, and the confirmation must warn
  // about it by name.
  EXPECT_TRUE(shown().front().endsWith(q("replaced with their rows:\nitem"))) << shown().front().toStdString();
  EXPECT_EQ(value(q("SELECT string_agg(id || name, ',' ORDER BY id) FROM item")), q("2b,5e"));
  // The index goes with the old table and is made again with the new one, so there is exactly one
  // and its name was free.
  EXPECT_EQ(value(q("SELECT count(*) FROM pg_indexes WHERE indexname = 'item_name'")), q("1"));
  // The sequence follows the highest key, which is 5, and not the number of rows, which would give
  // 3 here.
  EXPECT_EQ(value(q("INSERT INTO item (name) VALUES ('f') RETURNING id")), q("6"));
}

TEST_F(DatabaseCopyTest, TheNumberingPanelOfTheCopyShowsTheNextKeyOfEveryTable) {
  source(QString());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*db().mDatabase, fixtures::MusicStoreScale{}, &error)) << error.toStdString();
  db().Refresh(true);
  copy();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();

  // The copy opened as database 1, as the program opens it after the copy.
  auto copied = std::make_shared<structuretest::TracingDatabase>();
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(target->conninfo());
  copied->mDatabase = connection;
  ASSERT_TRUE(copied->Connect());
  // Numbers are given by position in this list, so the source has to be taken out before the copy
  // can be appended as database 1.
  QRXDatabaseModule::theQrxDatabases.clear();
  QRXDatabaseModule::QRXAppendDatabase(copied);
  dialogs().messages.clear();
  CCPREFNumberingSystem panel;
  panel.DoReadThePreferences();
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();

  // Every sequence stands on the number after its table's highest key, not
  // drawn yet: no row is marked.
  CommonListBox& grid = *panel.ListboxTables();
  QStringList tables;
  for (qint64 r = 0; r < grid.RowCount(); ++r) {
    SCOPED_TRACE(grid.Cell(r, 0).toStdString());
    tables << grid.Cell(r, 0);
    // Next and highest key differ by exactly one in each row. A sequence left at its start would
    // show 1 beside a higher key, and the next insert would collide.
    EXPECT_EQ(grid.Cell(r, 1), QString::number(grid.Cell(r, 2).toLongLong() + 1));
    EXPECT_GT(grid.Cell(r, 2).toLongLong(), 0);
    for (qint64 c = 0; c < 3; ++c) EXPECT_NE(grid.CellBackgroundColor(r, c), CCPREFNumberingSystem::kLaggingColour);
  }
  EXPECT_TRUE(tables.contains(q("album"))) << tables.join(u',').toStdString();
  EXPECT_TRUE(tables.contains(q("track")));
  const QString albums = QString::number(fixtures::MusicStoreScale{}.rowsIn(q("album")));
  const qsizetype album = tables.indexOf(q("album"));
  // Without this check a missing table would give -1, which the lines below would use as a row of
  // the grid.
  ASSERT_GE(album, 0);
  EXPECT_EQ(grid.Cell(album, 2), albums);
  // The next album gets the number shown.
  EXPECT_EQ(value(q("INSERT INTO album (title, artistid) VALUES ('New', 1) RETURNING albumid")), grid.Cell(album, 1));
}

// --------------------------------------------------------- Stop and Cancel

class DatabaseCopyEarlyEnds : public DatabaseCopyTest {
protected:
  void SetUp() override {
    DatabaseCopyTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be asked for here. Otherwise the lines below would use a server connection that may not
    // exist.
    if (IsSkipped() || HasFatalFailure()) return;
    // Two tables of 5000 rows each, of which the server already has early. An undone copy must
    // therefore both bring back one table and leave no trace of the other.
    source(q("CREATE TABLE early (id INTEGER PRIMARY KEY, name TEXT);\n"
             "CREATE TABLE later (id INTEGER PRIMARY KEY, name TEXT);\n"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)\n"
             "  INSERT INTO early SELECT i, 'row ' || i FROM n;\n"
             "INSERT INTO later SELECT id, name FROM early;"));
    ASSERT_TRUE(server->SQLExecute(q("CREATE TABLE early (id integer, old text);\n"
                                     "INSERT INTO early VALUES (1, 'before')")));
  }
  // Checks both sides of an undone copy: later must not exist, and early must still have its old
  // column and row. On a copied early the query itself would fail, as that table has no such
  // column.
  void expectServerAsBefore() {
    EXPECT_EQ(serverTables(), QStringList{q("early")});
    EXPECT_EQ(value(q("SELECT string_agg(id || old, ',') FROM early")), q("1before"));
  }
};

TEST_F(DatabaseCopyEarlyEnds, StopDuringTheRowsLeavesTheServerAsItWas) {
  // The progress window's Stop, pressed once the rows are being copied.
  QTimer presser;
  bool pressed = false;
  // Runs while the copy is under way, which works because the copy lets events through to its
  // progress window. It presses Stop just once, and only when the window shows the rows phase with
  // some progress, so the structure has already been made by then.
  QObject::connect(&presser, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* thermo = qobject_cast<Thermo*>(widget);
      if (!pressed && thermo && thermo->isVisible() && thermo->longValue() > 0 &&
          thermo->Message()->text().startsWith(q("Copy table datas of "))) {
        thermo->BtnStop()->click();
        pressed = true;
      }
    }
  });
  // An interval of zero fires at each pass of the event loop, so the press does not depend on how
  // fast the machine is.
  presser.start(0);
  copy();
  presser.stop();
  // Makes sure the test tried what it claims: if the window's wording changed, the copy would run
  // to its end without being stopped.
  EXPECT_TRUE(pressed);
  expectServerAsBefore();
  EXPECT_EQ(shown().last(), q("The copy was stopped: nothing was changed on the server."));
}

// The copy's own connection cut while it makes the structure: the lost
// connection ends the copy with one alert saying it was cut short, not one
// per table and phase, and the server keeps what it had.
TEST_F(DatabaseCopyEarlyEnds, ATransactionThatFailsEndsTheCopyWithOneAlert) {
  QTimer cutter;
  bool cut = false;
  // Cuts the connection from outside at the first sight of the structure phase. The flag stays set
  // once the query has succeeded, so the cut is not repeated.
  QObject::connect(&cutter, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* thermo = qobject_cast<Thermo*>(widget);
      if (!cut && thermo && thermo->isVisible() &&
          thermo->Message()->text().startsWith(DatabaseCopy::kCopyTableStructureOf())) {
        // Ends each session on the scratch database except the test's own, which pg_backend_pid
        // leaves out because it is needed afterwards to look at the tables. The restriction to the
        // current database spares others on the same server.
        cut = server->SQLSelect(q("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()")) != nullptr;
      }
    }
  });
  cutter.start(0);
  copy();
  cutter.stop();
  ASSERT_TRUE(cut) << server->ErrorMessage().toStdString();
  ASSERT_EQ(shown().size(), 2) << shown().join(q(" | ")).toStdString();  // the confirmation, one alert
  // The text has a part in square brackets, so just what stands before the first bracket is
  // compared.
  EXPECT_TRUE(shown().last().startsWith(DatabaseCopy::kCopyCutShort().section(u'[', 0, 0)))
      << shown().last().toStdString();
  // No clean-up reached the server from the copy. Its unfinished transaction is rolled back by the
  // server itself when the session ends.
  expectServerAsBefore();
}

TEST_F(DatabaseCopyEarlyEnds, CancelOfTheConfirmationSendsNothing) {
  // Answers with Cancel. The confirmation is then the one message, with no closing text after it,
  // as nothing was started.
  copy(2);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown().front().endsWith(q("replaced with their rows:\nearly"))) << shown().front().toStdString();
  expectServerAsBefore();
}

// ---------------------------------------------------------- early messages

TEST_F(DatabaseCopyTest, EveryEarlyEndShowsItsMessageAndNoPassword) {
  const QMap<QString, QString> settings = serverSettings();
  const QString host = settings.value(q("host"));
  struct Case {
    const char* what;
    std::function<void()> set;
    QStringList shown;
  };
  // The case below moves the port to 1, so this text names that port, whereas a refused password
  // is reported with the real one.
  const QString unreachable = q("no connection to %1:1").arg(host);
  const QString refused = q("no connection to %1:%2").arg(host, settings.value(q("port")));
  // Each case starts from working settings and spoils one of them. None opens a source database,
  // so the messages also show the order of the checks: location, then connection, then database 1.
  const std::vector<Case> cases = {
      {"location not the local file",
       [] { Utilitaires::SetPrefValue(q("baselocalechoice0"), false, false); },
       {q("This function is not yet implemented.\n"
          "please come back later or ask the developper of the application !")}},
      {"server unreachable", [&] { Utilitaires::SetPrefValue(q("ipport"), q("1"), false); }, {unreachable}},
      {"wrong password in the keyring",
       [&] { keyring()[QRXApplication::keyringService() + q("/remotepassword")] = q("Wrong-Secret-41"); },
       {refused}},
      {"wrong password in the preference, none in the keyring",
       [&] {
         keyring().clear();
         Utilitaires::SetPrefValue(q("remotepassword"), q("Wrong-Secret-42"), false);
       },
       {refused}},
      {"no database 1", [] {}, {q("no locale database !")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs().messages.clear();
    // Puts back what the previous case changed, the keyring entry included. The password
    // preference set by one case may stay, because the keyring's entry comes before it.
    storeTarget(host, settings.value(q("port")), settings.value(q("user")));
    c.set();
    CCPREFAdministration panel;
    // No answer is queued: each of these ends comes before the confirmation.
    panel.BtnCopyDatabase()->click();
    EXPECT_EQ(shown(), c.shown);
    // Connection errors are where a password could slip into a message, so both the real one and
    // the wrong ones are looked for in each text.
    for (const QString& text : shown()) {
      EXPECT_FALSE(text.contains(password)) << text.toStdString();
      EXPECT_FALSE(text.contains(q("Wrong-Secret"))) << text.toStdString();
    }
  }
  EXPECT_TRUE(serverTables().isEmpty());
}

// Follows the search from its last resort upwards: the built-in value with nothing stored, then
// the preference, then the keyring. Each step adds a source while the weaker ones stay in place,
// so each result shows which one wins.
TEST_F(DatabaseCopyTest, TheFormerPasswordIsTheLastDefaultOfTheStoredOne) {
  keyring().clear();
  EXPECT_EQ(DatabaseCopy::StoredTarget().password, q("dunpik"));
  Utilitaires::SetPrefValue(q("remotepassword"), q("in-file"), false);
  EXPECT_EQ(DatabaseCopy::StoredTarget().password, q("in-file"));
  keyring()[QRXApplication::keyringService() + q("/remotepassword")] = q("in-keyring");
  EXPECT_EQ(DatabaseCopy::StoredTarget().password, q("in-keyring"));
  Utilitaires::SetPrefValue(q("ipport"), q("0"), false);
  // A stored port of 0 is no usable port, and PostgreSQL's standard one is taken instead.
  EXPECT_EQ(DatabaseCopy::StoredTarget().port, 5432);
}

TEST_F(DatabaseCopyTest, ASessionWithoutAdministratorRightsGetsNothing) {
  source(q("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT);"));
  installUsers(db());
  // The second user, without administrator rights, where other tests log in the first one with
  // them.
  logIn(2, false);
  copy();
  // Not even the confirmation appears, so the rights are checked before anything is asked. The OK
  // queued by copy() remains unused.
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(serverTables().isEmpty());
}

}  // namespace
