// The mapping grid's rules without a window, on SQLite and PostgreSQL
// schemas: the destination menu (types, linked tables, link level, tables
// reached twice, unknown tables, the users table's password), the options
// menu (date-part entries, built-ins, registered options), what a chosen
// entry does to a cell, the automatic fill and the editable-click rule.
#include "test_import_mapping_fixture.h"

namespace {

using namespace importtest;
using namespace qrximport;

using Mapping = MappingFixture;

// Finds the nth entry, counted from 0, that has this title and a submenu. The order of the
// conditions matters: nth is lowered only on entries that pass the first two checks, so with nth =
// 1 the first "[album]" brings it to 0 and the second is returned. Nested levels are not searched,
// and the pointer refers into items, so the menu must outlive it.
const platform::MenuItem* subMenu(const std::vector<platform::MenuItem>& items, int nth, const QString& title) {
  for (const platform::MenuItem& item : items)
    if (item.text == title && !item.children.empty() && nth-- == 0) return &item;
  return nullptr;
}

TEST_P(Mapping, TheDestinationMenuListsTypedFieldsTheirLinkedTablesAndIgnore) {
  const std::vector<platform::MenuItem> menu = destinationMenu(db, q("track"));
  // Each linked table follows the field that links to it, so "[album]" comes once after
  // track.albumid and again after track.bonusalbumid. The whole list is compared, so order counts
  // as well as content.
  EXPECT_EQ(texts(menu), (QStringList{typed("track.trackid"), typed("track.name"), typed("track.albumid"), q("[album]"),
                                      typed("track.bonusalbumid"), q("[album]"), typed("track.media; type"),
                                      q("[Media Type]"), typed("track.milliseconds"), typed("track.unitprice"),
                                      typed("track.recorded"), q("-"), q("Ignore")}));
  // Every field entry is named by its reference and tagged with its field.
  EXPECT_EQ(menu[1].name, q("track.name"));
  EXPECT_EQ(taggedField(menu[1].tag), field("track.name"));
  // The last entry is Ignore, which stands for no field.
  EXPECT_EQ(taggedField(menu.back().tag), nullptr);

  // A table reached by two links is listed twice, its fields untyped, and
  // its own links nest further.
  for (int nth = 0; nth < 2; ++nth) {
    const platform::MenuItem* album = subMenu(menu, nth, q("[album]"));
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(
        texts(album->children),
        (QStringList{q("album.albumid"), q("album.title"), q("album.genreid"), q("[Music Genre]"), q("album.price"),
                     q("album.released"), q("album.added"), q("album.explicit"), q("album.cover"), q("album.cafe")}));
    EXPECT_EQ(taggedField(album->children[1].tag), field("album.title"));
    // Index 3 is "[Music Genre]", right after its linking field album.genreid at index 2.
    EXPECT_EQ(texts(album->children[3].children),
              (QStringList{q("Music Genre.genreid"), q("Music Genre.Name; Label")}));
  }
}

TEST_P(Mapping, LinkedTablesNestAsDeepAsTheApplicationsLinkLevelOrFive) {
  // This must run before linkLevel is set below, as it checks the depth used when the application
  // gives no level.
  EXPECT_EQ(depth(destinationMenu(db, q("employee"))), 5);
  levels->linkLevel = 2;
  EXPECT_EQ(depth(destinationMenu(db, q("employee"))), 2);
}

TEST_P(Mapping, AnUnknownTableGivesIgnoreOnlyAndNoPasswordIsOffered) {
  // The separator and Ignore do not depend on the table, so they remain when no field can be
  // listed.
  EXPECT_EQ(texts(destinationMenu(db, q("nowhere"))), (QStringList{q("-"), q("Ignore")}));
  // The exact comparison is what proves the password is left out: any further column of the users
  // table would fail it.
  EXPECT_EQ(texts(destinationMenu(db, q("__users"))),
            (QStringList{typed("__users.id___user"), typed("__users.user_name"), q("-"), q("Ignore")}));
}

// ------------------------------------------------------------ options menu

QStringList builtIns() {
  // The entries expected for every destination, even an empty or unknown one. Date-part entries go
  // before them and registered options after them.
  return {q("Key Field"),
          q("Create if not Exists"),
          q("Create and Renumber"),
          q("Do not Replace if already Exists"),
          q("Append the data to the end of field after a tabulation"),
          q("Set to NULL if zero or empty"),
          q("-"),
          q("Ignore")};
}

TEST_P(Mapping, TheOptionsMenuFollowsTheDestinationField) {
  const auto forAlbums = std::make_shared<TableOption>(q("album"), q("Upper (first letters)"), q("UPPER"));
  const auto silent = std::make_shared<NamedOnlyOption>();
  // The silent option comes first and adds no entry, so the expected lists also show that it does
  // not stop the next option from being offered.
  const std::vector<QRXImportOptionPtr> registered{silent, forAlbums};
  const QStringList dateParts{q("Only in Date part or destination field"), q("Only in Time part or destination field"),
                              q("-")};
  struct Case {
    const char* destination;
    QStringList expected;
  };
  // Date-part entries appear for track.recorded and album.added but not for album.released. The
  // separator before registered options appears only when one is offered, as for the two album
  // fields. An empty text, a list of two fields and the misspelt "album.titel" name no single
  // field, so they get the built-ins alone.
  const std::vector<Case> cases = {
      {"track.recorded", dateParts + builtIns()},
      {"album.added", dateParts + builtIns() + QStringList{q("-"), q("Upper (first letters)")}},
      {"album.released", builtIns() + QStringList{q("-"), q("Upper (first letters)")}},
      {"track.name", builtIns()},
      {"", builtIns()},
      {"album.title,album.added", builtIns()},
      {"album.titel", builtIns()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    const std::vector<platform::MenuItem> menu = optionsMenu(db, q(c.destination), registered);
    EXPECT_EQ(texts(menu), c.expected);
    // Built-in entries carry no tag; a registered option its tag as text.
    for (const platform::MenuItem& item : menu)
      EXPECT_EQ(item.tag, item.text == q("Upper (first letters)") ? QVariant(q("UPPER")) : QVariant());
  }
  // Asked again at every menu, with the window's database; never asked
  // without a destination field.
  EXPECT_EQ(forAlbums->questions, 4);
  // The four questions counted above come from track.recorded, album.added, album.released and
  // track.name; the other three cases resolve to no field.
  EXPECT_EQ(forAlbums->askedWith, db);
}

// ------------------------------------------------------------ applying entries

platform::MenuItem chosen(const QString& text, const QVariant& tag = QVariant()) {
  // Without a tag the entry is like a built-in or Ignore.
  platform::MenuItem item;
  item.text = text;
  item.tag = tag;
  return item;
}

TEST_P(Mapping, AChosenEntryChangesTheCellAsItsTextTagAndOptionSay) {
  const QVariant name = fieldTag(field("track.name"));
  const QVariant title = fieldTag(field("album.title"));
  const QVariant upper(q("UPPER"));
  // The expected help text is read from the field itself, so one table of cases serves both
  // engines.
  const QString nameType = field("track.name")->FieldStringType(0);
  const QString titleType = field("album.title")->FieldStringType(0);
  // Column 1 is the destination and column 2 the options; option true means append instead of
  // replace. A MappingCell is filled in the order text, cell tag, row tag, help tag.
  struct Case {
    const char* what;
    qint64 column;
    MappingCell before;
    platform::MenuItem entry;
    bool option;
    MappingCell after;
  };
  // The text is cut at its first parenthesis: "album.title (VARCHAR(160))" gives "album.title" and
  // "Scale(x10)" gives "Scale". Appending joins with a comma. Replacing an option by a built-in
  // clears the cell tag, while appending one keeps it. Ignore empties a destination's text but
  // leaves its row and help tags.
  const std::vector<Case> cases = {
      {"a typed field", 1, {}, chosen(typed("track.name"), name), false, {q("track.name"), {}, name, nameType}},
      {"a type holding parentheses",
       1,
       {},
       chosen(q("album.title (VARCHAR(160))"), title),
       false,
       {q("album.title"), {}, title, titleType}},
      {"appended with Option",
       1,
       {q("track.name"), {}, name, nameType},
       chosen(q("album.title"), title),
       true,
       {q("track.name,album.title"), {}, title, titleType}},
      {"appended to an empty cell",
       1,
       {},
       chosen(q("album.title"), title),
       true,
       {q(",album.title"), {}, title, titleType}},
      {"Ignore empties a destination",
       1,
       {q("track.name"), {}, name, nameType},
       chosen(q("Ignore")),
       false,
       {q(""), {}, name, nameType}},
      {"Ignore appended as a word",
       1,
       {q("track.name"), {}, name, nameType},
       chosen(q("Ignore")),
       true,
       {q("track.name,Ignore"), {}, name, nameType}},
      {"a registered option", 2, {}, chosen(q("Upper (first letters)"), upper), false, {q("Upper"), upper, {}, {}}},
      {"a name glued to its parenthesis", 2, {}, chosen(q("Scale(x10)"), upper), false, {q("Scale"), upper, {}, {}}},
      {"a built-in after an option",
       2,
       {q("Upper"), upper, name, {}},
       chosen(q("Key Field")),
       false,
       {q("Key Field"), {}, name, {}}},
      {"a built-in appended to an option",
       2,
       {q("Upper"), upper, {}, {}},
       chosen(q("Key Field")),
       true,
       {q("Upper,Key Field"), upper, {}, {}}},
      {"Ignore empties the options", 2, {q("Upper"), upper, {}, {}}, chosen(q("Ignore")), false, {}},
      {"a field tag in the options keeps the help",
       2,
       {q(""), {}, {}, q("help")},
       chosen(q("album.title"), title),
       false,
       {q("album.title"), {}, title, q("help")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MappingCell after = applyMenuChoice(c.before, c.entry, c.column, c.option);
    EXPECT_EQ(after.text, c.after.text);
    EXPECT_EQ(after.cellTag, c.after.cellTag);
    // Row tags are compared by the field they hold; a row without one gives nullptr on both sides.
    EXPECT_EQ(taggedField(after.rowTag), taggedField(c.after.rowTag));
    EXPECT_EQ(after.helpTag, c.after.helpTag);
  }
}

// ------------------------------------------------------------ automatic fill

TEST_P(Mapping, TheAutomaticFillNamesFieldsWithOrWithoutTheTable) {
  struct Case {
    const char* table;
    const char* shown;
    const char* current;
    const char* expected;
  };
  // Matching ignores case and accents, and the result takes the schema's spelling: "GenreId" gives
  // "album.genreid", "Café" gives "album.cafe". A name with its own table, "Track.Name", wins over
  // the table passed in and replaces the current text. When nothing matches, the current text
  // stays.
  const std::vector<Case> cases = {
      {"album", "Titre", "", ""},
      {"album", "GenreId", "", "album.genreid"},
      {"album", "Nothing", "album.price", "album.price"},
      {"album", "Café", "", "album.cafe"},
      {"album", "Track.Name", "album.title", "track.name"},
      {"album", "", "album.title", "album.title"},
      {"Music Genre", "Name; Label", "", "Music Genre.Name; Label"},
      {"Music Genre", "name; label", "", "Music Genre.Name; Label"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(autoFillDestination(*db, q(c.table), q(c.shown), q(c.current)), q(c.expected));
  }
}

TEST(MappingRules, OnlyAClickOnACalculatedRowWhileARowIsSelectedIsEditable) {
  // The clicked row may equal the second argument, 2, and need not be the selected row, here 0.
  EXPECT_TRUE(isLastClickEditableField(2, 2, 0));
  EXPECT_TRUE(isLastClickEditableField(5, 2, 5));
  // Row 1 lies below the limit of 2, so a selected row does not help.
  EXPECT_FALSE(isLastClickEditableField(1, 2, 1));
  // Row 3 is past the limit, but -1 means no row is selected.
  EXPECT_FALSE(isLastClickEditableField(3, 2, -1));
}

// Runs every TEST_P above once per engine; the plain TEST needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, Mapping, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
