// The maintenance commands of the administration panel on real databases of
// each engine, the dialogs scripted: every cancel path and its message,
// vacuum and reindex on each engine, the SQLite clean-up's values, the
// lower-casing of a PostgreSQL schema and its second run, Stop, and
// tables named with capitals, blanks, quotes and semicolons, where the
// statement log shows exactly what ran.
#include "AdministrationTestSupport.h"

#include "appbase/Alerts.h"
#include "prefs/CCPREFAdministration.h"
#include "prefs/DatabaseMaintenance.h"

namespace {

using namespace admintest;

// A plain table and one whose name needs quotes, on each engine.
QString twoTables(Kind kind) {
  // MariaDB quotes identifiers with backticks, so the double quotes inside the name stay single.
  // The other two engines quote with double quotes and need each inner one doubled.
  if (kind == Kind::MariaDB)
    return q("CREATE TABLE plain (id INTEGER PRIMARY KEY,\n  name VARCHAR(40));\n"
             "CREATE TABLE `Stock \"Q1\"; all` (id INTEGER PRIMARY KEY,\n  qty INTEGER);");
  return q("CREATE TABLE plain (id INTEGER PRIMARY KEY,\n  name VARCHAR(40));\n"
           "CREATE TABLE \"Stock \"\"Q1\"\"; all\" (id INTEGER PRIMARY KEY,\n"
           "  qty INTEGER REFERENCES plain (id));");
}
// The bare name, as the list offers it and pickTables takes it. stockSQL gives the same name as it
// must stand in a statement, and the two have to stay in step with twoTables.
const QString kStock = q("Stock \"Q1\"; all");
QString stockSQL(Kind kind) {
  return kind == Kind::MariaDB ? q("`Stock \"Q1\"; all`") : q("\"Stock \"\"Q1\"\"; all\"");
}

class MaintenanceOnEngine : public AdministrationTest, public ::testing::WithParamInterface<Kind> {
protected:
  void SetUp() override {
    AdministrationTest::SetUp();
    openOn(GetParam(), twoTables(GetParam()));
  }
  // Empties the log, the recorded choices and any scripted answers left unused, so that one step's
  // script cannot feed the next. The shown messages are not touched: callers that compare them
  // must clear them themselves.
  void startOver() {
    clearLog();
    dialogs().choiceRequests.clear();
    dialogs().messageAnswers.clear();
    dialogs().choiceAnswers.clear();
  }
  bool is(Kind kind) const { return GetParam() == kind; }
  // One statement per chosen table, in the order they are offered.
  QStringList withVerb(const QString& verb) {
    // The name is appended straight to the verb, so the verb must end with a blank. On PostgreSQL,
    // "REINDEX TABLE " gives REINDEX TABLE plain and REINDEX TABLE "Stock ""Q1""; all", in
    // whichever order the list has them.
    QStringList statements;
    for (const QString& table : offeredOrder({q("plain"), kStock}))
      statements << verb + (table == kStock ? stockSQL(GetParam()) : table);
    return statements;
  }
};

TEST_P(MaintenanceOnEngine, EveryCancelEndsWithItsOwnMessageOrNone) {
  const QString question = DatabaseMaintenance::kCleanupQuestion();
  struct Step {
    const char* what;
    std::function<void()> script;
    std::function<void()> run;
    QStringList shown;
  };
  // The engine is asked while this table is built, so each row already holds the messages expected
  // for the engine under test. The scripts only queue answers; nothing runs until the loop calls
  // run.
  const std::vector<Step> steps = {
      {"reindex, choice cancelled", [&] { cancelChoice(); }, DatabaseMaintenance::Reindex, {q("Done.")}},
      {"vacuum", [&] { cancelChoice(); }, DatabaseMaintenance::Vacuum,
       is(Kind::MariaDB) ? QStringList{q("VACUUM not needed on mySql."), q("Done.")} : QStringList{q("Done.")}},
      {"clean-up, question cancelled", [&] { answer({2}); }, DatabaseMaintenance::CleanupSQLite, {question}},
      {"clean-up, choice cancelled", [&] { cancelChoice(); }, DatabaseMaintenance::CleanupSQLite,
       is(Kind::SQLite) ? QStringList{question, q("Done.")}
                        : QStringList{question, q("Cleanup can only be done on an SQLite database.")}},
      {"lower-casing, choice cancelled", [&] { cancelChoice(); }, DatabaseMaintenance::LowercasePostgresqlSchema,
       is(Kind::PostgreSQL) ? QStringList{}
                            : QStringList{q("Lowercase Schema can only be done on an postgresql database.")}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    startOver();
    step.script();
    step.run();
    EXPECT_EQ(shown(), step.shown);
    // Only SQLite's vacuum, which asks nothing, sends a statement.
    const bool vacuumsFile = is(Kind::SQLite) && QLatin1String(step.what) == QLatin1String("vacuum");
    EXPECT_EQ(db().statements, vacuumsFile ? QStringList{q("VACUUM")} : QStringList{});
    EXPECT_TRUE(db().queries.isEmpty());
    // startOver leaves the messages alone, and the comparison above is with the whole list, so
    // they must go before the next step.
    dialogs().messages.clear();
  }
}

TEST_P(MaintenanceOnEngine, VacuumOnEachEngineAsksTheFullQuestionOncePerRun) {
  // SQLite and MariaDB offer no tables here: the first sends a single VACUUM for the whole file,
  // the second sends nothing and says so. Only PostgreSQL goes on to the choice and the question.
  if (!is(Kind::PostgreSQL)) {
    DatabaseMaintenance::Vacuum();
    EXPECT_TRUE(dialogs().choiceRequests.empty());
    EXPECT_EQ(db().statements, (is(Kind::SQLite) ? QStringList{q("VACUUM")} : QStringList{}));
    EXPECT_EQ(shown(),
              (is(Kind::SQLite) ? QStringList{q("Done.")} : QStringList{q("VACUUM not needed on mySql."), q("Done.")}));
    return;
  }
  // The number is the answer given to the question: 1 asks for the full vacuum, 2 for the plain
  // one. Both runs go through the same two tables.
  for (const int full : {1, 2}) {
    SCOPED_TRACE(full == 1 ? "full" : "plain");
    startOver();
    dialogs().messages.clear();
    pickTables({q("plain"), kStock});
    answer({full});
    DatabaseMaintenance::Vacuum();
    // An assertion that ends the test, because front() on an empty list would be undefined
    // behaviour.
    ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
    EXPECT_EQ(dialogs().choiceRequests.front().prompt, q("Select table(s) to vacuum"));
    EXPECT_TRUE(dialogs().choiceRequests.front().multiple);
    // Two tables are chosen, yet the question appears once: its answer holds for the whole run.
    EXPECT_EQ(shown(), (QStringList{q("Do a full vacuum ?"), q("Done.")}));
    const QString verb = full == 1 ? q("VACUUM FULL ANALYZE ") : q("VACUUM ANALYZE ");
    EXPECT_EQ(db().statements, withVerb(verb));
  }
}

TEST_P(MaintenanceOnEngine, ReindexNamesEachChosenTableAsTheEngineWantsIt) {
  pickTables({q("plain"), kStock});
  DatabaseMaintenance::Reindex();
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  const platform::ChoiceRequest& choice = dialogs().choiceRequests.front();
  EXPECT_EQ(choice.prompt, q("Select table(s) to reindex"));
  EXPECT_TRUE(choice.initiallySelected.isEmpty());
  const QString verb = is(Kind::PostgreSQL) ? q("REINDEX TABLE ") : q("REINDEX ");
  // The log holds what was sent, not what succeeded: on MariaDB both statements are expected here
  // although each is refused, which also shows that the first refusal does not stop the second
  // table.
  EXPECT_EQ(db().statements, withVerb(verb));
  // MariaDB has no REINDEX: one error per table, then Done.
  EXPECT_EQ(shownBriefly(), (is(Kind::MariaDB) ? QStringList{q("Database Error"), q("Database Error"), q("Done.")}
                                               : QStringList{q("Done.")}));
}

// The lambda turns each engine into the suffix of its test names. GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Engines, MaintenanceOnEngine, ::testing::Values(Kind::SQLite, Kind::PostgreSQL, Kind::MariaDB),
                         [](const auto& info) { return std::string(kindName(info.param)); });

// ------------------------------------------------------------ clean-up

const char kCleanupSchema[] = R"(
CREATE TABLE measures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  qty INTEGER,
  price REAL,
  rating NUMERIC(4,1),
  label TEXT,
  born DATE,
  flag BOOLEAN,
  cost CURRENCY,
  picture BLOB
);
INSERT INTO measures (qty, price, rating, label, born, flag, cost) VALUES
  ('', '1,5', '2,5', '', '', '', ''),
  ('2,5', '1,234,5', 3.5, '1,5', '2024-01-02', 1, '1,5'),
  ('2.5', 2.25, '', 'x', NULL, 0, 3),
  (7, '', NULL, NULL, NULL, NULL, NULL);
CREATE TABLE "Price ""List""; net" (
  "Unit Price" REAL,
  qty INTEGER
);
INSERT INTO "Price ""List""; net" VALUES ('4,75', ''), ('', '1,0');
CREATE TABLE "Price" ("Unit Price" REAL);
INSERT INTO "Price" VALUES ('9,5');
)";
// The schema also holds a table named just Price. A statement whose name was cut at the first
// blank would land there, and its '9,5' is checked to be unchanged.
const QString kPriceList = q("Price \"List\"; net");
const QString kPriceListSQL = q("\"Price \"\"List\"\"; net\"");

class SQLiteCleanup : public AdministrationTest {
protected:
  void SetUp() override {
    AdministrationTest::SetUp();
    openOn(Kind::SQLite, q(kCleanupSchema));
  }
  // Both names must be in the list: indexOf gives -1 for a missing one, which would then count as
  // offered first.
  static bool offeredBefore(const QString& a, const QString& b) {
    const QStringList offered = QRXDatabaseModule::QRXGetListOfAdminTablesNames(1);
    return offered.indexOf(a) < offered.indexOf(b);
  }
  // Each row's values as SQLite quotes them (type included).
  QStringList rows(const QString& table, const QString& columns) {
    // Table and columns go into the statement as they are, so the caller passes them already
    // quoted. Ordering by rowid keeps the rows in the order they were inserted.
    RecordSetPtr rs = db().mDatabase->SQLSelect(q("select ") + columns + q(" from ") + table + q(" order by rowid"));
    QStringList out;
    // A failed select becomes a row of its own, so the comparison fails with a readable text
    // instead of a null pointer being used.
    if (!rs) return {q("no result")};
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
      QStringList cells;
      for (int i = 1; i <= rs->FieldCount(); ++i) cells << rs->IdxField(i).StringValue();
      out << cells.join(u'|');
    }
    return out;
  }
};

// With measures and qty this gives UPDATE measures SET qty=NULL WHERE qty=''. Both arguments go
// into one arg call, so a percent sign in the table name could not be taken for the second
// placeholder.
QStringList emptyToNull(const QString& t, const QString& f) {
  return {q("UPDATE %1 SET %2=NULL WHERE %2=''").arg(t, f)};
}
// Empty values go first, then decimal commas. The column's affinity does the rest: '1,5' is
// rewritten as '1.5', which SQLite stores as the number 1.5 in a REAL or NUMERIC column.
QStringList floatColumn(const QString& t, const QString& f) {
  return emptyToNull(t, f) << q("UPDATE %1 SET %2=REPLACE(%2, ',', '.') WHERE %2 LIKE '%,%'").arg(t, f);
}
// LIKE compares numbers by their text, so a value stored as the real 2.5 is found as well as the
// text '2,5'.
QString integerCount(const QString& t, const QString& f) {
  return q("SELECT count(*) FROM %1 WHERE %2 LIKE '%,%' OR %2 LIKE '%.%'").arg(t, f);
}

TEST_F(SQLiteCleanup, NumericColumnsAreCleanedIntegersReportedAndTheRestLeftAlone) {
  pickTables({q("measures"), kPriceList});
  DatabaseMaintenance::CleanupSQLite();
  EXPECT_EQ(dialogs().choiceRequests.front().prompt, q("Select table(s) to cleanup"));
  // The tables are worked in the order the list offers them.
  const bool measuresFirst = offeredBefore(q("measures"), kPriceList);
  // The 2X in measures.qty are '2,5', kept as text, and '2.5', which INTEGER affinity stores as
  // the real 2.5. In the other table only '1,0' counts, since the empty value is not matched.
  QStringList reports = {
      q("The field measures.qty is an integer and contains ',' or '.' in the datas ! ( 2X )"),
      q("The field Price \"List\"; net.qty is an integer and contains ',' or '.' in the datas ! ( 1X )")};
  if (!measuresFirst) reports.swapItemsAt(0, 1);
  EXPECT_EQ(shown(), QStringList{DatabaseMaintenance::kCleanupQuestion()} + reports + QStringList{q("Done.")});
  // One statement per column, none per row, and none for other columns
  // or tables; the table without a key is cleaned all the same.
  const QString m = q("measures");
  // Six statements: one each for the integer columns id and qty, two each for price and rating.
  // The label, date, boolean, currency and blob columns get none. The other table gets three.
  const QStringList measuresStatements = emptyToNull(m, q("id")) + emptyToNull(m, q("qty")) +
                                         floatColumn(m, q("price")) + floatColumn(m, q("rating"));
  const QStringList priceStatements = floatColumn(kPriceListSQL, q("\"Unit Price\"")) +
                                      emptyToNull(kPriceListSQL, q("qty"));
  EXPECT_EQ(db().statements,
            measuresFirst ? measuresStatements + priceStatements : priceStatements + measuresStatements);
  const QStringList measuresQueries = {integerCount(m, q("id")), integerCount(m, q("qty"))};
  const QStringList priceQueries = {integerCount(kPriceListSQL, q("qty"))};
  EXPECT_EQ(db().queries, measuresFirst ? measuresQueries + priceQueries : priceQueries + measuresQueries);

  // REPLACE changes every comma, so '1,234,5' becomes '1.234.5', which is no number and therefore
  // stays text. Integers keep their '2,5', since they are only reported, and empty strings survive
  // in the columns that are not cleaned.
  EXPECT_EQ(rows(m, q("quote(qty), quote(price), quote(rating), quote(label), quote(born), quote(flag), quote(cost)")),
            (QStringList{
                q("NULL|1.5|2.5|''|''|''|''"),
                q("'2,5'|'1.234.5'|3.5|'1,5'|'2024-01-02'|1|'1,5'"),
                q("2.5|2.25|NULL|'x'|NULL|0|3"),
                q("7|NULL|NULL|NULL|NULL|NULL|NULL"),
            }));
  EXPECT_EQ(rows(kPriceListSQL, q("quote(\"Unit Price\"), quote(qty)")),
            (QStringList{q("4.75|NULL"), q("NULL|'1,0'")}));
  EXPECT_EQ(rows(q("\"Price\""), q("quote(\"Unit Price\")")), QStringList{q("'9,5'")});
}

TEST_F(SQLiteCleanup, StopEndsTheCommandAfterTheTableAtWork) {
  // Each table reports an integer column; Stop is pressed at the first
  // report, while the first table is at work.
  dialogs().onMessage = [](const platform::MessageRequest& request) {
    // Both tables have an integer column to report, so the flag is raised during the first one
    // whichever order the list has.
    if (request.message.startsWith(q("The field "))) Utilitaires::gUserCanceled = true;
  };
  pickTables({q("measures"), kPriceList});
  DatabaseMaintenance::CleanupSQLite();
  dialogs().onMessage = nullptr;
  // The flag is global and would otherwise still be set when later tests run their commands.
  Utilitaires::gUserCanceled = false;
  // The question, the first table's report and Done; a second report would make four.
  EXPECT_EQ(shown().size(), 3);
  EXPECT_EQ(shown().back(), q("Done."));
  // The first table was cleaned to its end, the other not at all.
  const bool measuresFirst = offeredBefore(q("measures"), kPriceList);
  // The search is case-sensitive, so the column price of measures does not count as a mention of
  // the table whose name starts with Price.
  const QString untouched = measuresFirst ? q("Price") : q("measures");
  // Six statements clean measures and three clean the other table, so a full count shows that Stop
  // did not cut the first table short.
  EXPECT_EQ(db().statements.size(), measuresFirst ? 6 : 3);
  for (const QString& statement : db().statements + db().queries)
    EXPECT_FALSE(statement.contains(untouched)) << statement.toStdString();
  if (measuresFirst)
    EXPECT_EQ(rows(kPriceListSQL, q("quote(\"Unit Price\")")), (QStringList{q("'4,75'"), q("''")}));
  else
    EXPECT_EQ(rows(q("measures"), q("quote(price)")), (QStringList{q("'1,5'"), q("'1,234,5'"), q("2.25"), q("''")}));
}

// ---------------------------------------------------------- lower-casing

const char kMixedCaseSchema[] = R"(
CREATE TABLE "Clients" (
  id SERIAL PRIMARY KEY,
  "Prénom" VARCHAR(40),
  "Nom De Famille" TEXT,
  ville TEXT
);
CREATE TABLE "Électricité" (
  "Numéro" SERIAL PRIMARY KEY,
  "Puissance" INTEGER REFERENCES "Clients" (id)
);
CREATE TABLE plain (id SERIAL PRIMARY KEY, name TEXT, "Order" INTEGER NOT NULL DEFAULT 0);
ALTER TABLE plain RENAME COLUMN "Order" TO "order";
CREATE TABLE "Mixed" ("Name" TEXT, name TEXT);
CREATE TABLE "Mixed Two" ("Name" TEXT, name TEXT);
)";

class PostgresLowercase : public AdministrationTest {
protected:
  void SetUp() override {
    AdministrationTest::SetUp();
    openOn(Kind::PostgreSQL, q(kMixedCaseSchema));
  }
  // Tables and their columns as the server holds them now.
  QStringList catalogue() {
    // The "C" collation sorts by bytes, capitals before small letters, so the expected order does
    // not depend on the server's locale.
    RecordSetPtr rs = db().mDatabase->SQLSelect(
        q("select table_name, string_agg(column_name, ',' order by ordinal_position) from information_schema.columns "
          "where table_schema = current_schema() group by table_name order by table_name collate \"C\""));
    QStringList out;
    if (!rs) return {q("no result")};
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
      out << rs->IdxField(1).StringValue() + u':' + rs->IdxField(2).StringValue();
    return out;
  }
};

TEST_F(PostgresLowercase, TablesAndColumnsLoseCapitalsAndAccentsAndASecondRunReportsErrors) {
  pickTables({q("Clients"), q("Électricité"), q("plain")});
  DatabaseMaintenance::LowercasePostgresqlSchema();
  EXPECT_EQ(dialogs().choiceRequests.front().prompt, q("Select table(s) to lowercase"));
  EXPECT_EQ(shown(), QStringList{q("Done.")});
  // The table is renamed first, so its column statements already use the new name. A new name with
  // blanks still needs quotes, as "nom de famille" does, and columns already in lower case, such
  // as id and ville, get no statement.
  const QStringList statements = {
      q("ALTER TABLE \"Clients\" RENAME TO clients"),
      q("ALTER TABLE clients RENAME COLUMN \"Prénom\" TO prenom"),
      q("ALTER TABLE clients RENAME COLUMN \"Nom De Famille\" TO \"nom de famille\""),
      q("ALTER TABLE \"Électricité\" RENAME TO electricite"),
      q("ALTER TABLE electricite RENAME COLUMN \"Numéro\" TO numero"),
      q("ALTER TABLE electricite RENAME COLUMN \"Puissance\" TO puissance"),
  };
  EXPECT_EQ(db().statements, statements);  // plain is already lower case
  EXPECT_EQ(catalogue(),
            (QStringList{q("Mixed:Name,name"), q("Mixed Two:Name,name"), q("clients:id,prenom,nom de famille,ville"),
                         q("electricite:numero,puissance"), q("plain:id,name,order")}));

  // The model still holds the old names: the same choice meets refusals.
  clearLog();
  dialogs().messages.clear();
  pickTables({q("Clients"), q("Électricité")});
  DatabaseMaintenance::LowercasePostgresqlSchema();
  // Three statements for each table, all sent again: a refusal does not end the command. The
  // tables no longer exist under their old names, nor do the columns, so each of the six brings
  // one error.
  ASSERT_EQ(db().statements.size(), 6);
  EXPECT_EQ(db().statements.front(), statements.front());
  QStringList expected(6, q("Database Error"));
  expected << q("Done.");
  EXPECT_EQ(shownBriefly(), expected);
}

TEST_F(PostgresLowercase, StopEndsTheCommandAfterTheTableAtWork) {
  // Neither "Name" can become name, which each table already has: the
  // first table's refusal comes while it is at work, and Stop is pressed
  // then, so the other table is left as it was.
  dialogs().onMessage = [](const platform::MessageRequest& request) {
    if (request.message.startsWith(q("Database Error"))) Utilitaires::gUserCanceled = true;
  };
  pickTables({q("Mixed"), q("Mixed Two")});
  DatabaseMaintenance::LowercasePostgresqlSchema();
  dialogs().onMessage = nullptr;
  Utilitaires::gUserCanceled = false;
  EXPECT_EQ(shownBriefly(), (QStringList{q("Database Error"), q("Done.")}));
  // The table's own rename succeeds and the one for "Name" is refused; the column name needs none.
  // The second table would have added two more.
  ASSERT_EQ(db().statements.size(), 2);
  // The closing quote in the pattern tells "Mixed" from "Mixed Two".
  const bool mixedFirst = db().statements.front().startsWith(q("ALTER TABLE \"Mixed\" "));
  // The column statement comes after the table's rename, so it carries the new name, quoted only
  // where the blank requires it.
  const QString first = mixedFirst ? q("mixed") : q("\"mixed two\"");
  EXPECT_EQ(db().statements.back(), q("ALTER TABLE ") + first + q(" RENAME COLUMN \"Name\" TO name"));
  EXPECT_TRUE(catalogue().contains(mixedFirst ? q("Mixed Two:Name,name") : q("Mixed:Name,name")))
      << catalogue().join(u' ').toStdString();
}

}  // namespace
