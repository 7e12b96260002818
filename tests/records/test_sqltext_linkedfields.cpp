// Menus of linked fields built from the schema model, user field names and
// the field chooser entry point.
#include "records/LinkedFieldMenus.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "test_selection_support.h"

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

// Only the direct children, in menu order; a submenu appears as its own bracketed title, not as
// its fields.
QStringList texts(const LinkedFieldMenuItem& menu) {
  QStringList result;
  for (const LinkedFieldMenuItem& item : menu.children) result.append(item.text);
  return result;
}

// Counts nested table menus below this one: 0 when it holds only fields, 1 for Album with its
// [Artist] submenu.
int depth(const LinkedFieldMenuItem& menu) {
  int deepest = 0;
  for (const LinkedFieldMenuItem& item : menu.children) {
    if (item.isTableMenu()) deepest = std::max(deepest, 1 + depth(item));
  }
  return deepest;
}

}  // namespace

class LinkedFields : public ModuleTest {
protected:
  void SetUp() override {
    // Employee refers to itself to give a cycle of links, and Notes mixes ordinary columns with
    // names that the list of user fields leaves out.
    ModuleTest::SetUp();
    database = registerSQLite(
        QStringLiteral("music.sqlite"),
        QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);"
                       "CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, "
                       "ArtistId INTEGER REFERENCES Artist (ArtistId));"
                       "CREATE TABLE Employee (EmployeeId INTEGER PRIMARY KEY, ReportsTo INTEGER "
                       "REFERENCES Employee (EmployeeId));"
                       "CREATE TABLE Notes (id INTEGER PRIMARY KEY, Title TEXT, my_col TEXT, sqlthing TEXT, "
                       "SQLother TEXT, _creationdate DATETIME, __list_order INTEGER, Body TEXT);"));
    ASSERT_NE(database, nullptr);
    selectionstest::ensureLink(*database, QStringLiteral("Album.ArtistId"), QStringLiteral("Artist.ArtistId"));
    selectionstest::ensureLink(*database, QStringLiteral("Employee.ReportsTo"), QStringLiteral("Employee.EmployeeId"));
  }
  void TearDown() override {
    // The services are shared by the whole program, and a test may install a lambda that refers to
    // its own local variables, so they must be cleared before the next test can call them.
    linkedFieldServices() = LinkedFieldServices{};
    ModuleTest::TearDown();
  }
  QRXDatabasePtr database;
};

TEST_F(LinkedFields, SubMenusFollowTheFieldThatLinks) {
  // The title keeps the caller's spelling, "[album]", while the entries use the table name from
  // the schema model.
  const LinkedFieldMenuItem menu = ExtractLinkedFieldsForMenuItem(database, QStringLiteral("album"), 1, false);
  EXPECT_EQ(menu.text, QStringLiteral("[album]"));
  EXPECT_EQ(texts(menu), (QStringList{QStringLiteral("Album.AlbumId"), QStringLiteral("Album.Title"),
                                      QStringLiteral("Album.ArtistId"), QStringLiteral("[Artist]")}));
  // The indexing below reaches children[3], so a wrong size has to stop the test here.
  ASSERT_EQ(menu.children.size(), 4u);
  // An item carries the model's own field object, not only its text.
  EXPECT_EQ(menu.children[0].field, database->GetField(QStringLiteral("Album"), QStringLiteral("AlbumId")));
  EXPECT_EQ(texts(menu.children[3]), (QStringList{QStringLiteral("Artist.ArtistId"), QStringLiteral("Artist.Name")}));

  const platform::MenuItem popup = menu.toMenuItem();
  EXPECT_EQ(popup.children[1].name, QStringLiteral("Album.Title"));
  EXPECT_EQ(popup.children[3].children.size(), 2u);

  // Zero and -3 both give fields without submenus. Only -1 is different: it asks for the
  // application's limit, as the test of the cycle shows.
  for (qint64 level : {0, -3})
    EXPECT_EQ(depth(ExtractLinkedFieldsForMenuItem(database, QStringLiteral("Album"), level, false)), 0);
  EXPECT_TRUE(ExtractLinkedFieldsForMenuItem(database, QStringLiteral("nowhere"), 3, false).children.empty());
  // Without a database, database 1.
  EXPECT_EQ(texts(ExtractLinkedFieldsForMenuItem(nullptr, QStringLiteral("Artist"), 1, false)),
            (QStringList{QStringLiteral("Artist.ArtistId"), QStringLiteral("Artist.Name")}));
}

TEST_F(LinkedFields, TypesOnTheFirstLevelOnly) {
  const LinkedFieldMenuItem menu = ExtractLinkedFieldsForMenuItem(database, QStringLiteral("Album"), 1, true);
  const QString type = database->GetField(QStringLiteral("Album"), QStringLiteral("Title"))->FieldStringType(0);
  ASSERT_FALSE(type.isEmpty());
  EXPECT_EQ(menu.children[1].text, QStringLiteral("Album.Title (") + type + QLatin1Char(')'));
  // Cutting the text at the first " (" gives back the plain column reference.
  EXPECT_EQ(menu.children[1].text.section(QStringLiteral(" ("), 0, 0), QStringLiteral("Album.Title"));
  EXPECT_EQ(texts(menu.children[3]), (QStringList{QStringLiteral("Artist.ArtistId"), QStringLiteral("Artist.Name")}));
}

TEST_F(LinkedFields, TheApplicationBoundsTheLevelsOfACycle) {
  // Following Employee to itself would never end, so -1 stops at five levels when the application
  // sets no limit.
  EXPECT_EQ(depth(ExtractLinkedFieldsForMenuItem(database, QStringLiteral("Employee"), -1, false)), 5);
  linkedFieldServices().findWindowMaxLinkLevel = [] { return qint64(2); };
  EXPECT_EQ(depth(ExtractLinkedFieldsForMenuItem(database, QStringLiteral("Employee"), -1, false)), 2);
  // A level given by the caller wins over the application's limit, even when it is the larger: 3
  // against 2.
  EXPECT_EQ(depth(ExtractLinkedFieldsForMenuItem(database, QStringLiteral("Employee"), 3, false)), 3);
}

TEST_F(LinkedFields, UserFieldNamesAndTheChooser) {
  // Left out are the names with an underscore, including my_col, and those starting with "sql" in
  // either case; the others keep their table order.
  EXPECT_EQ(QRXGetListOfUserFieldsNames(1, QStringLiteral("Notes")),
            (QStringList{QStringLiteral("id"), QStringLiteral("Title"), QStringLiteral("Body")}));
  // An unknown table quietly gives an empty list, whereas the unknown database 7 below also shows
  // an alert.
  EXPECT_TRUE(QRXGetListOfUserFieldsNames(1, QStringLiteral("nowhere")).isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_TRUE(QRXGetListOfUserFieldsNames(7, QStringLiteral("Notes")).isEmpty());
  EXPECT_EQ(alerts().size(), 1);

  // With no chooser installed the answer is empty, the same text for a missing chooser as for no
  // choice.
  EXPECT_EQ(QRXChooseLinkedFields(1, QStringLiteral("Fields?"), QStringLiteral("Album"), true), QString());
  QString asked;
  // The arguments are recorded as one text to check that they arrive unchanged and in order; the
  // flag true is written as 1. The chooser's answer is handed back as it is.
  linkedFieldServices().chooseFields = [&](qint64 index, const QString& message, const QString& table, bool reorder) {
    asked = QStringLiteral("%1 %2 %3 %4").arg(index).arg(message, table).arg(reorder);
    return QStringLiteral("Album.Title|Artist.Name");
  };
  EXPECT_EQ(QRXChooseLinkedFields(1, QStringLiteral("Fields?"), QStringLiteral("Album"), true),
            QStringLiteral("Album.Title|Artist.Name"));
  EXPECT_EQ(asked, QStringLiteral("1 Fields? Album 1"));
}
