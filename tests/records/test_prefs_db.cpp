// Preferences in the local file and in the __preferences table of the
// users-and-groups database, on SQLite and PostgreSQL.
#include "records/DatabasePreferences.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXTable.h"
#include "records/Session.h"
#include "test_selection_support.h"

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

// Runs raw SQL past the preference functions, so a test sees the rows as stored. Each row becomes
// one string with its cells joined by "|", e.g. "colour|blue||TEXT" when the third cell is empty.
// A null record set gives the same empty list as a query without rows.
QStringList rowsOf(QRXDatabase& database, const QString& sql) {
  QStringList rows;
  RecordSetPtr set = database.SQLSelect(sql);
  for (; set != nullptr && !set->IsEOF(); set->MoveNext()) {
    QStringList cells;
    // Field numbers start at 1, so the loop includes FieldCount() itself.
    for (int i = 1; i <= set->FieldCount(); ++i) cells.append(set->IdxField(i).StringValue());
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

}  // namespace

// Points the process-wide Utilitaires::mLocalPreferences at a preference file in the test's own
// directory. The tests pass true as the "local" argument of the QRX functions, and some read back
// through Utilitaires to see single entries.
class LocalPreferences : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The folder is overridden before the Preference is made, so the object cannot pick up the
    // real configuration folder at construction.
    Preference::overrideConfigFolder(dir.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("prefs"), QString(), QString());
  }
  void TearDown() override {
    // The reverse of SetUp: the global reference goes first, while the overridden folder is still
    // in force, then the override, then the base fixture.
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    ModuleTest::TearDown();
  }
};

TEST_F(LocalPreferences, ListsAreNumberedEntries) {
  // Stored as x000=a, x001=b and x002=c: the list's name followed by a zero-based index padded to
  // three digits.
  QRXSetPreferenceValue(QStringLiteral("x"), QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                        true, false, true);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("x001")), QStringLiteral("b"));
  // Read back as "X" although written as "x": names in the local file are found whatever their
  // case.
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("X"), true),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

  // An empty list therefore cannot clear a stored one; that takes QRXRemoveSomePreference, as
  // below.
  QRXSetPreferenceValue(QStringLiteral("x"), QStringList{}, true, false, true);  // changes nothing
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("x"), true).size(), 3);

  // 1001 elements take the indexes 0 to 1000, one step past what three digits hold. The padding is
  // a minimum width, so the last entry is m1000, and reading has to go by number: as text, m1000
  // would sort between m100 and m101.
  QStringList many;
  for (int i = 0; i < 1001; ++i) many.append(QString::number(i));
  QRXSetPreferenceValue(QStringLiteral("m"), many, true, false, true);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("m1000")), QStringLiteral("1000"));
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("m"), true), many);

  // Not an element of the list "x", but its name begins with x. QRXRemoveSomePreference works by
  // prefix and takes it along, whereas writing a list removes only that list's own elements.
  QRXSetPreferenceValue(QStringLiteral("xy000"), QStringLiteral("v"), true, QString(), false, true);
  QRXRemoveSomePreference(QStringLiteral("x"), true, false);
  EXPECT_FALSE(Utilitaires::PreferenceExists(QStringLiteral("xy000")));
  EXPECT_TRUE(QRXGetPreferenceStringArrayValue(QStringLiteral("x"), true).isEmpty());
}

// A list owns its name followed by three or more digits, nothing else.
TEST_F(LocalPreferences, AListLeavesNamesThatMerelyBeginWithItsOwn) {
  // Near misses for an element of "recent": letters or an underscore after the name, only two
  // digits, two digits and a letter, and three characters that are not digits.
  const char* const others[] = {"recentFolder", "recent_table", "recent12", "recent12x", "recentabc"};
  for (const char* name : others)
    QRXSetPreferenceValue(QString::fromLatin1(name), QStringLiteral("kept"), true, QString(), false, true);
  QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("a"), QStringLiteral("b")}, true, false,
                        true);
  // The shorter list has to remove recent001 from the first write. Were it left, the list would
  // read back as c, b.
  QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("c")}, true, false, true);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("recent"), true), QStringList{QStringLiteral("c")});
  EXPECT_FALSE(Utilitaires::PreferenceExists(QStringLiteral("recent001")));
  for (const char* name : others)
    EXPECT_EQ(Utilitaires::GetPrefValue(QString::fromLatin1(name)), QStringLiteral("kept")) << name;
}

TEST_F(LocalPreferences, SingleValuesAreConvertedByTheirType) {
  // The type name is accepted in either case, and a decimal is rounded, not truncated: 12.6 is
  // stored as 13.
  QRXSetPreferenceValue(QStringLiteral("n"), QStringLiteral("12.6"), true, QStringLiteral("integer"), false, true);
  // Surrounding spaces are ignored and the French word for true counts as true, stored as 1.
  QRXSetPreferenceValue(QStringLiteral("b"), QStringLiteral(" vrai "), true, QStringLiteral("BOOLEAN"), false, true);
  // A date without a time is stored with midnight added.
  QRXSetPreferenceValue(QStringLiteral("d"), QStringLiteral("2024-05-02"), true, QStringLiteral("DATE"), false, true);
  // The list type given with a single value converts nothing and adds no index: the entry keeps
  // the plain name "t".
  QRXSetPreferenceValue(QStringLiteral("t"), QStringLiteral("as is"), true, QStringLiteral("STRINGARRAY"), false, true);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("n")), QStringLiteral("13"));
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("b")), QStringLiteral("1"));
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("d")), QStringLiteral("2024-05-02 00:00:00"));
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("t"), true), QStringLiteral("as is"));
}

struct PrefBackend {
  // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores, and each name must be unique.
  const char* name;
  bool postgres;
};

// Runs every test once per engine on a fresh database that holds the administration tables but no
// __preferences table. SetUp only opens the database; each test registers it itself, because the
// number it gets depends on what was registered before it.
class DatabasePreferences : public ModuleTest, public ::testing::WithParamInterface<PrefBackend> {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    if (GetParam().postgres) {
      QRX_REQUIRE_PG();
      pg = std::make_unique<qrxtest::PgScratchDatabase>();
      // A fatal failure here ends SetUp and GoogleTest skips the test body, but TearDown still
      // runs and then finds a null database pointer, on which reset() does nothing.
      ASSERT_TRUE(pg->ok());
      database = selectionstest::openPostgres(pg->conninfo(), selectionstest::adminTablesPostgres());
    } else {
      database = selectionstest::openSQLite(path(QStringLiteral("prefs.sqlite")), selectionstest::adminTablesSQLite());
    }
    ASSERT_NE(database, nullptr);
  }
  void TearDown() override {
    ModuleTest::TearDown();
    // The connection is given up before the scratch database it belongs to: PostgreSQL refuses to
    // drop a database that still has sessions.
    database.reset();
    pg.reset();
  }
  // Gives the database number 1, which holds only if nothing was registered earlier, and makes
  // user 1 the current user. It returns void because ASSERT_TRUE leaves by a plain return.
  void registerAsOnlyDatabase() {
    QRXAppendDatabase(database);
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
    QRXCurrentUserID = 1;
  }

  std::unique_ptr<qrxtest::PgScratchDatabase> pg;
  QRXDatabasePtr database;
};

TEST_P(DatabasePreferences, TheTableIsCreatedOnFirstUseAndAddedToTheModel) {
  registerAsOnlyDatabase();
  ASSERT_FALSE(database->TableExists(QStringLiteral("__preferences")));
  // The first write creates the table. The fifth argument, true, stores the value for all users,
  // which leaves user_name empty in the row checked below.
  QRXSetPreferenceValue(QStringLiteral("colour"), QStringLiteral("blue"), false, QStringLiteral("TEXT"), true, false);
  EXPECT_TRUE(database->TableExists(QStringLiteral("__preferences")));
  EXPECT_EQ(rowsOf(*database, QStringLiteral("select name, the_value, user_name, type_of_value from __preferences")),
            QStringList{QStringLiteral("colour|blue||TEXT")});
  // A second write under the same name and owner must replace the value, so that reading gives red
  // and not the earlier blue.
  QRXSetPreferenceValue(QStringLiteral("colour"), QStringLiteral("red"), false, QStringLiteral("TEXT"), true, false);
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("colour"), false), QStringLiteral("red"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_P(DatabasePreferences, ATableTheModelLacksIsTakenAsItIs) {
  registerAsOnlyDatabase();
  ASSERT_TRUE(database->SQLExecute(QStringLiteral(
      "CREATE TABLE __preferences (id_preference INTEGER PRIMARY KEY, name VARCHAR NOT NULL, type_of_value VARCHAR, "
      "the_value VARCHAR, user_name VARCHAR)")));
  // type_of_value is left out and so is NULL; the value must still be readable.
  ASSERT_TRUE(database->SQLExecute(QStringLiteral(
      "INSERT INTO __preferences (id_preference, name, the_value, user_name) VALUES (1, 'colour', 'red', '')")));
  // The table is in the database by now, yet TableExists says no: it answers from the model, which
  // raw SQL does not update. The read that follows is what brings the table into the model.
  ASSERT_FALSE(database->TableExists(QStringLiteral("__preferences")));
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("colour"), false), QStringLiteral("red"));
  EXPECT_TRUE(database->TableExists(QStringLiteral("__preferences")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_P(DatabasePreferences, ListsNamesAndPatterns) {
  registerAsOnlyDatabase();
  // The apostrophes in the name and in an element would end an SQL string literal early if they
  // were put into a statement unescaped.
  QRXSetPreferenceValue(QStringLiteral("it's"), QStringList{QStringLiteral("a"), QStringLiteral("b'c")}, false, true,
                        false);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("it's"), false),
            (QStringList{QStringLiteral("a"), QStringLiteral("b'c")}));
  QRXSetPreferenceValue(QStringLiteral("it's"), QStringList{}, false, true, false);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("it's"), false).size(), 2);

  // Exactly three digits after the name, and "_" in a name is itself.
  for (const char* name : {"x000", "x001", "x1000", "xabc", "a_000", "ab000", "xy000"}) {
    // Each value equals its name, so the lists read below show which rows were picked.
    QRXSetPreferenceValue(QString::fromLatin1(name), QString::fromLatin1(name), false, QStringLiteral("STRINGARRAY"),
                          true, false);
  }
  // xabc and xy000 have no number after "x". x1000 has one, but a list ends at its first missing
  // index, here x002, so it is not reached.
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("x"), false),
            (QStringList{QStringLiteral("x000"), QStringLiteral("x001")}));
  // In a LIKE pattern "_" stands for any one character, so an unescaped "a_" would also find
  // ab000.
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("a_"), false), QStringList{QStringLiteral("a_000")});
  // The same holds for removal, where the mistake would delete data: ab000 must survive, as the
  // next line checks.
  QRXRemoveSomePreference(QStringLiteral("a_"), false, true);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("ab"), false), QStringList{QStringLiteral("ab000")});
  QRXRemoveSomePreference(QStringLiteral("x"), false, true);  // every name beginning with x
  EXPECT_TRUE(rowsOf(*database, QStringLiteral("select name from __preferences where name like 'x%'")).isEmpty());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_P(DatabasePreferences, PerUserValuesComeBeforeAllUsersValues) {
  registerAsOnlyDatabase();
  QRXSetPreferenceValue(QStringLiteral("theme"), QStringLiteral("light"), false, QString(), true, false);
  QRXCurrentUserID = 1;
  QRXSetPreferenceValue(QStringLiteral("theme"), QStringLiteral("dark"), false, QString(), false, false);
  // The fourth argument of the list form says whether the list is for all users; for a single
  // value it is the fifth.
  QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("shared"), QStringLiteral("two")}, false,
                        true, false);
  QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("mine")}, false, false, false);
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("theme"), false), QStringLiteral("dark"));
  // Own values take precedence element by element, not list by list: recent000 is the user's
  // "mine", while recent001 exists only for all users and supplies "two".
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("recent"), false),
            (QStringList{QStringLiteral("mine"), QStringLiteral("two")}));

  // User 2 has no rows yet and so sees the all-users values alone, none of user 1's.
  QRXCurrentUserID = 2;
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("theme"), false), QStringLiteral("light"));
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("recent"), false),
            (QStringList{QStringLiteral("shared"), QStringLiteral("two")}));
  // Gives user 2 a row of their own, so that the removal has something to delete; afterwards the
  // all-users "light" shows through again.
  QRXSetPreferenceValue(QStringLiteral("theme"), QStringLiteral("blue"), false, QString(), false, false);
  QRXRemoveSomePreference(QStringLiteral("theme"), false, false);  // only user 2's row goes
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("theme"), false), QStringLiteral("light"));

  QRXCurrentUserID = 1;
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("theme"), false), QStringLiteral("dark"));
  // Two rows remain: the all-users one with an empty user_name, which sorts first, and user 1's,
  // whose user_name holds the user's number as text.
  EXPECT_EQ(
      rowsOf(*database, QStringLiteral("select user_name from __preferences where name='theme' order by user_name")),
      (QStringList{QString(), QStringLiteral("1")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

// Writing the list "recent" removes its own elements only: on every engine,
// for the user and for all users, "recentFolder" and its kin stay.
TEST_P(DatabasePreferences, AListLeavesNamesThatMerelyBeginWithItsOwn) {
  registerAsOnlyDatabase();
  // "recent%000" begins with the list's name and ends in three digits, so it catches a pattern
  // that checks only the two ends of a name.
  const char* const others[] = {"recentFolder", "recent_table", "recent12", "recent12x", "recentabc", "recent%000"};
  // Six names stored for two owners make the 12 "kept" rows counted below.
  for (bool forAllUsers : {true, false}) {
    for (const char* name : others)
      QRXSetPreferenceValue(QString::fromLatin1(name), QStringLiteral("kept"), false, QString(), forAllUsers, false);
  }
  for (bool forAllUsers : {true, false}) {
    SCOPED_TRACE(forAllUsers ? "all users" : "one user");
    QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("a"), QStringLiteral("b")}, false,
                          forAllUsers, false);
    // Replacing two elements by one must delete recent001 of this owner only.
    QRXSetPreferenceValue(QStringLiteral("recent"), QStringList{QStringLiteral("c")}, false, forAllUsers, false);
    // After the all-users pass only that owner's recent000 is left, so 1. The second pass adds the
    // user's own recent000 and must not touch the first, so 2. A leftover recent001 would raise
    // either count.
    EXPECT_EQ(rowsOf(*database, QStringLiteral("select count(*) from __preferences where name like 'recent0%'")),
              QStringList{forAllUsers ? QStringLiteral("1") : QStringLiteral("2")});
    EXPECT_EQ(rowsOf(*database, QStringLiteral("select count(*) from __preferences where the_value='kept'")),
              QStringList{QStringLiteral("12")});
  }
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("recent"), false), QStringList{QStringLiteral("c")});
  for (const char* name : others)
    EXPECT_EQ(QRXGetPreferenceValue(QString::fromLatin1(name), false), QStringLiteral("kept")) << name;
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

// The database's lists read as the file's do: every index in order, past
// 999 as well, up to the first one missing.
TEST_P(DatabasePreferences, ALongListReadsInIndexOrder) {
  registerAsOnlyDatabase();
  // The rows are inserted by raw SQL, which does not create the table as a first write through the
  // preference functions would.
  ASSERT_TRUE(QRXCreatePreferencesTable(1));
  QStringList rows;
  QStringList expected;
  for (int i = 0; i <= 1000; ++i) {
    // Pads to at least three digits: 7 gives m007 and 1000 gives m1000.
    rows << QStringLiteral("('m%1', 'v%2', '')").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    expected << QStringLiteral("v%1").arg(i);
  }
  // m1001 is missing, so the list ends at m1000 and m1002 is not read. Index 5 is spelled m005
  // alone: m0005 has the same number but must neither replace v5 nor add an element.
  rows << QStringLiteral("('m1002', 'after the gap', '')") << QStringLiteral("('m0005', 'not index 5', '')");
  ASSERT_TRUE(database->SQLExecute(QStringLiteral("insert into __preferences (name, the_value, user_name) values ") +
                                   rows.join(u',')));
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("m"), false), expected);
}

// PostgreSQL text cannot hold a NUL character: such a value is refused with
// a message rather than stored cut. SQLite keeps it whole.
TEST_P(DatabasePreferences, AValueWithANulIsStoredWholeOrRefused) {
  registerAsOnlyDatabase();
  // Ten characters with the NUL as the fifth. Code that treats the text as a C string would keep
  // only "left", which the comparison with the whole value would reveal.
  const QString withNul = QStringLiteral("left") + QChar(u'\0') + QStringLiteral("right");
  const bool postgres = GetParam().postgres;
  // The setter's result tells whether the value was stored: true on SQLite, false on PostgreSQL.
  EXPECT_EQ(QRXSetPreferenceValue(QStringLiteral("nul"), withNul, false, QStringLiteral("TEXT"), true, false),
            !postgres);
  if (postgres) {
    // The refusal leaves no row behind, not even one with the part before the NUL.
    EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("nul"), false), QString());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().contains(QStringLiteral("NUL"))) << alerts().first().toStdString();
  } else {
    EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("nul"), false), withNul);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
  }
  // A value already stored, and a list: refused whole, the stored ones
  // kept, the refusal said and left in the database's error state.
  qrxtest::doubles().dialogs->messages.clear();
  const QStringList list{QStringLiteral("x"), QStringLiteral("y")};
  ASSERT_TRUE(QRXSetPreferenceValue(QStringLiteral("kept"), QStringLiteral("before"), false, QStringLiteral("TEXT"),
                                    true, false));
  ASSERT_TRUE(QRXSetPreferenceValue(QStringLiteral("list"), list, false, true, false));
  EXPECT_EQ(QRXSetPreferenceValue(QStringLiteral("kept"), withNul, false, QStringLiteral("TEXT"), true, false),
            !postgres);
  if (postgres) {
    // Looked at directly after the refused write, before further statements can change the error
    // state.
    EXPECT_NE(database->ErrorCode(), 0);
  }
  // Only the second element has a NUL, yet "z" must not be stored either: on PostgreSQL the old
  // list x, y has to come back complete, so its elements may not be lost to a write that is then
  // refused.
  EXPECT_EQ(
      QRXSetPreferenceValue(QStringLiteral("list"), QStringList{QStringLiteral("z"), withNul}, false, true, false),
      !postgres);
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("kept"), false), postgres ? QStringLiteral("before") : withNul);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("list"), false),
            postgres ? list : QStringList({QStringLiteral("z"), withNul}));
  // Counted since the messages were cleared above: one for the single value and one for the list
  // as a whole, not one per element.
  EXPECT_EQ(alerts().size(), postgres ? 2 : 0) << alerts().join(QLatin1Char('|')).toStdString();
  // An ordinary write must still work after the refusals. PostgreSQL rejects every statement in a
  // failed transaction until it is rolled back, so one left open would show here.
  QRXSetPreferenceValue(QStringLiteral("plain"), QStringLiteral("stays"), false, QStringLiteral("TEXT"), true, false);
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("plain"), false), QStringLiteral("stays"));

  // A name with a NUL matches only itself: "pl" + NUL is no prefix of "plain".
  QRXRemoveSomePreference(QStringLiteral("pl") + QChar(u'\0'), false, true);
  EXPECT_EQ(QRXGetPreferenceValue(QStringLiteral("plain"), false), QStringLiteral("stays"));
}

// Reads, writes and removals all go to the users-and-groups database, also
// when it is not database 1.
TEST_P(DatabasePreferences, EverythingGoesToTheUsersAndGroupsDatabase) {
  // Registered first and so database 1, which pushes the fixture's database to number 2. That is
  // why this test does not call registerAsOnlyDatabase and sets the user itself.
  QRXDatabasePtr main = registerSQLite(QStringLiteral("main.sqlite"),
                                       QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY);"));
  ASSERT_NE(main, nullptr);
  QRXAppendDatabase(database);
  // Asked about database 1, the answer is yes although the users and groups are in database 2, as
  // the index below confirms.
  ASSERT_TRUE(QRXHasUsersAndGroups(1));
  ASSERT_EQ(QRXGetDatabaseUserAndGroupIndex(), 2);
  QRXCurrentUserID = 1;
  QRXSetPreferenceValue(QStringLiteral("l"), QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                        false, true, false);
  // The shorter list shows where removals go: had they gone to database 1, the old second and
  // third elements would remain and the list would read 9, 2, 3.
  QRXSetPreferenceValue(QStringLiteral("l"), QStringList{QStringLiteral("9")}, false, true, false);
  EXPECT_EQ(QRXGetPreferenceStringArrayValue(QStringLiteral("l"), false), QStringList{QStringLiteral("9")});
  EXPECT_FALSE(main->TableExists(QStringLiteral("__preferences")));
  EXPECT_TRUE(database->TableExists(QStringLiteral("__preferences")));
}

// The lambda names each instance after its engine, so a failure reads as ".../SQLite" or
// ".../PostgreSQL" instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Engines, DatabasePreferences,
                         ::testing::Values(PrefBackend{"SQLite", false}, PrefBackend{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });
