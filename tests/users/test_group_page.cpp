// The group page on the administration fixture of an SQLite file and a
// PostgreSQL database, opened through the window factory, and again with
// the users-and-groups database as database 2: its design and loading, the
// password and trace fields, both lists, the "All" buttons, the "Create
// Tables…" menu with its insertions (one table, all tables, in one
// transaction, a users-and-groups table), who may write them, and the pages
// its rows open.
#include "PageTestSupport.h"

#include "db/QRXTable.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXTextField.h"
#include "records/Passwords.h"
#include "users/WindowPageGroup.h"
#include "users/WindowPageRightsOfGroup.h"
#include "users/WindowPageUser.h"
#include "windows/QRXTabPanel.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace userstest;

namespace {

// Positions of the six right columns, from See to the last one. Columns 0 and 1 hold the table and
// the field, so the same numbers index the cells of a storedRights row split at "|" and the
// columns that listRows reads as "x" or "-".
const QList<int> kRightColumns{2, 3, 4, 5, 6, 7};

// The pages are opened through the fixture's factory, while stored rows are prepared and checked
// with SQL on scratch. Comparing the two shows whether the page really wrote what it displays.
class GroupPage : public AdministrationPageTest {
protected:
  // A row ID of 0 opens the page on a new group that has no stored record yet.
  WindowPageGroup* openGroup(qint64 rowID) { return open<WindowPageGroup>("__groups", rowID); }

  // The user tables of database 1, in its model's order.
  static QStringList mainUserTables() {
    // The names are read from the registry on each call, so inside inBothRegistries they belong to
    // the database that is number 1 at that moment. The order matters: the menu is compared in it,
    // and other tests take the first or the last name.
    QStringList names;
    for (const auto& table : QRXDatabaseModule::QRXGetDatabase(1)->GetListOfQRXTables())
      if (!table->IsAdminTable()) names << table->TableName;
    return names;
  }
  // Chooses the row of the button's menu, as a user's click would.
  static void choose(WindowPageGroup& page, const QString& row) {
    // The answer has to be queued before the click, because the click itself shows the menu and
    // takes the answer. A click with nothing queued counts as a dismissed menu.
    qrxtest::doubles().popupMenus->choices.push_back(row);
    page.BtnCreateTables()->click();
  }
  // The prefix already carries the opening quote, so only the closing one is added: "artist" gives
  // "Insert Table 'artist'".
  static QString insertRow(const char* table) { return WindowPageGroup::kInsertTable() + q(table) + q("'"); }

  // Counts whole messages equal to the text, not messages that merely contain it.
  int countAlerts(const QString& text) { return static_cast<int>(alerts().count(text)); }

  // The decoy of database 1 gets a user table of its own.
  void SetUp() override {
    AdministrationPageTest::SetUp();
    // This is only the text of the statements. A test that needs more tables appends to it and
    // then calls install, as the SQLite test below does.
    decoy.userTables = q("create table decoy_stock (id_decoy_stock integer primary key, label text);");
  }
};

TEST_P(GroupPage, DesignTextsAndTabOrder) {
  WindowPageGroup* page = openGroup(groupOf("Staff"));
  ASSERT_NE(page, nullptr);
  // The designed size is the content's, below the menu bar and the toolbar.
  EXPECT_EQ(page->centralWidget()->size(), QSize(625, 582));
  EXPECT_EQ(page->minimumSize(), QSize(64, 64));
  EXPECT_EQ(page->Label0()->text(), q("Group ID"));
  EXPECT_EQ(page->Label1()->text(), q("OID"));
  EXPECT_EQ(page->Label2()->text(), q("Group Name"));
  EXPECT_EQ(page->Label3()->text(), q("Password"));
  EXPECT_EQ(page->QRXCBAdminRights()->text(), q("Admin Rights"));
  EXPECT_EQ(page->QRXCBTraceGroup()->text(), q("Trace Users of Group"));
  EXPECT_EQ(page->QRXCBAdminRights1()->text(), q("Show \"Disconnect User\" on Palette"));
  EXPECT_EQ(page->BtnCreateTables()->text(), q("Create Tables\u2026"));
  for (QPushButton* all : {page->BtnAllSee(), page->BtnAllSeePalette(), page->BtnAllRead(), page->BtnAllWrite(),
                           page->BtnAllDelete(), page->BtnAllAdmin()})
    EXPECT_EQ(all->text(), q("All"));
  QRXTabPanel* tabs = page->QRXTabPanel1();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), q("Users"));
  EXPECT_EQ(tabs->tabText(1), q("Tables"));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(page->CCQRXListTables()->mColumnNames, q("Table\tField\tSee\tPalet\tRead\tWrite\tDelete\t\U0001F50F"));
  EXPECT_EQ(page->CCQRXListUsers()->mColumnNames, q("Users\t\U0001F50F"));
  EXPECT_NE(page->QRXToolbarNavigation1(), nullptr);
  // The order of qrxcontrols is the tab order. Entries without a widget are skipped, so the
  // expected names cover only what can be shown.
  QStringList order;
  for (const QRXPageControlRef& ref : page->qrxcontrols)
    if (ref.widget()) order << ref.widget()->objectName();
  EXPECT_EQ(order, QStringList({q("QRXTFGroupID"), q("QRXTFGroupOID"), q("QRXTFGroupName"), q("QRXTFGroupPassword"),
                                q("QRXCBAdminRights"), q("QRXCBTraceGroup"), q("QRXCBAdminRights1"),
                                q("CCQRXListUsers"), q("CCQRXListTables")}));
  // The name field and the "All" buttons keep the right edge.
  tabs->setCurrentIndex(1);
  // The position is taken in the page's coordinates, since a button's own x is relative to its
  // direct parent and need not change when the page grows. The second tab is brought forward first
  // so that its content is laid out.
  const int allLeft = page->BtnAllAdmin()->mapTo(page, QPoint()).x();
  // Only the width changes, from 625 to 725. The 100 extra pixels must reach the name field as
  // width and the button as a shift to the right.
  page->resize(725, page->height());
  QApplication::processEvents();
  EXPECT_EQ(page->QRXTFGroupName()->width(), 573);
  EXPECT_EQ(page->BtnAllAdmin()->mapTo(page, QPoint()).x(), allLeft + 100);
}

TEST_P(GroupPage, LoadsTheGroupAndBothListsFromTheUsersDatabase) {
  // Each column gets a value that an empty page would not show. The boolean is spelled true for
  // PostgreSQL and 1 for SQLite, as in the other statements of these tests.
  ASSERT_TRUE(scratch.exec(q("update __groups set group_password='kept', trace_group=%1, group_oid=7 where id_group=%2")
                               .arg(isPostgres() ? q("true") : q("1"))
                               .arg(groupOf("Staff"))));
  // The body runs once for each arrangement of the databases and on the same stored rows. Whatever
  // a body changes it must therefore put back, and its pages must be finished before it ends.
  inBothRegistries([&] {
    const qint64 staff = groupOf("Staff");
    WindowPageGroup* page = openGroup(staff);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), q("Edit Group (%1) (Staff)").arg(staff));
    EXPECT_EQ(page->QRXTFGroupID()->text(), QString::number(staff));
    EXPECT_FALSE(page->QRXTFGroupID()->isEnabled());
    EXPECT_EQ(page->QRXTFGroupOID()->text(), q("7"));
    EXPECT_TRUE(page->QRXTFGroupOID()->isReadOnly());
    // The record holds 'kept' at this point, so an empty field shows that the stored password is
    // not loaded into the page.
    EXPECT_TRUE(page->QRXTFGroupPassword()->text().isEmpty());
    EXPECT_EQ(page->QRXTFGroupPassword()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page->QRXCBTraceGroup()->isChecked());
    EXPECT_FALSE(page->QRXCBTraceGroup()->isEnabled());
    // All eight columns, the blank after a comma of the column list
    // notwithstanding.
    // The rights list reads its rows once its tab is shown.
    page->QRXTabPanel1()->setCurrentIndex(1);
    QApplication::processEvents();
    // The rows are sorted before the comparison, so the test does not depend on the order in which
    // the list shows them.
    QStringList rights = listRows(*page->CCQRXListTables(), kRightColumns);
    rights.sort();
    EXPECT_EQ(rights, QStringList({q("album|title|x|x|x|-|-|-"), longTableName() + q("|*|x|x|x|x|x|-"),
                                   q("artist|*|x|x|x|x|x|-")}));
    QStringList users = listRows(*page->CCQRXListUsers(), {1});
    EXPECT_EQ(users.size(), 8);
    EXPECT_TRUE(users.contains(q("boss|x")));
    EXPECT_TRUE(users.contains(q("clerk|-")));
    // The lists must read from the users-and-groups database by its index, which differs between
    // the two runs of this body. A fixed index of 1 would fail in one of them.
    for (CCQRXList* list : {page->CCQRXListTables(), page->CCQRXListUsers()})
      EXPECT_EQ(list->mListDatabaseIndex, QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex());
    // Filling the fields while loading must not count as an edit.
    EXPECT_FALSE(page->ContentsChanged());
    finish(page);
  });
}

// The dialog is answered twice: first with no row, which must store nothing, then with one user,
// which must add exactly that member.
TEST_P(GroupPage, AddingAMemberOffersTheOtherUsersByName) {
  auto& dialogs = *qrxtest::doubles().dialogs;
  const qint64 direction = groupOf("Direction générale");  // José alone
  WindowPageGroup* page = openGroup(direction);
  ASSERT_NE(page, nullptr);
  dialogs.choiceAnswers.push_back(QList<int>{});  // the user chose none
  page->CCQRXListUsers()->PlusBtn()->click();
  ASSERT_EQ(dialogs.choiceRequests.size(), 1u);
  QStringList offered;
  for (const QStringList& row : dialogs.choiceRequests[0].rows) offered << row.value(0);
  EXPECT_FALSE(offered.contains(q("José")));
  // An answer is a list of row positions in the offered list. The position found here is used
  // again for the second dialog, which works because the empty first answer added nobody and the
  // same users are offered again.
  const qsizetype oneil = offered.indexOf(q("O'Neil"));
  ASSERT_GE(oneil, 0);
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_group=%1").arg(direction)), 1);

  dialogs.choiceAnswers.push_back(QList<int>{int(oneil)});
  page->CCQRXListUsers()->PlusBtn()->click();
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_group=%1 and id_user=%2").arg(direction).arg(idOf("O'Neil"))),
            1);
  QStringList users;
  // Each row comes back as name and mark, such as "O'Neil|-", and only the part before the first
  // bar is kept.
  for (const QString& row : listRows(*page->CCQRXListUsers(), {1})) users << row.section(u'|', 0, 0);
  users.sort();
  EXPECT_EQ(users, QStringList({q("José"), q("O'Neil")}));
  finish(page);
}

// Two saves are made on one page. The first leaves the password field empty and must keep the
// stored value; the second types a password and must store its hash.
TEST_P(GroupPage, SavingHashesATypedPasswordAndNeverWritesTheTraceBox) {
  const qint64 staff = groupOf("Staff");
  ASSERT_TRUE(scratch.exec(q("update __groups set group_password='kept' where id_group=%1").arg(staff)));
  WindowPageGroup* page = openGroup(staff);
  ASSERT_NE(page, nullptr);
  // The box follows no click; the column changes behind the page's back.
  QTest::mouseClick(page->QRXCBTraceGroup(), Qt::LeftButton);
  EXPECT_FALSE(page->QRXCBTraceGroup()->isChecked());
  // The column now says true while the box still shows false. If saving wrote the box, the column
  // would fall back to false and the count below would be 0.
  ASSERT_TRUE(scratch.exec(
      q("update __groups set trace_group=%1 where id_group=%2").arg(isPostgres() ? q("true") : q("1")).arg(staff)));
  // The semicolon and the double quotes would cut or break a statement that did not quote the name
  // properly.
  page->QRXTFGroupName()->setText(q("Staff; \"all\""));
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("__groups"), q("id_group=%1 and group_password='kept'").arg(staff)), 1);
  EXPECT_EQ(scratch.count(q("__groups"),
                          q("id_group=%1 and trace_group=%2").arg(staff).arg(isPostgres() ? q("true") : q("1"))),
            1);
  // The title follows the name once the record loads again.
  EXPECT_EQ(page->windowTitle(), q("Edit Group (%1) (Staff)").arg(staff));
  // Saving alone leaves the old title in place. This call loads the record again, and only then
  // does the title show the stored name.
  page->BeforeEditing();
  EXPECT_EQ(page->windowTitle(), q("Edit Group (%1) (Staff; \"all\")").arg(staff));
  QTest::keyClicks(page->QRXTFGroupPassword(), q("Group pass'"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  // The value is read back from the table, not from the page. IdxField counts from 1, so the only
  // selected column is field 1.
  RecordSetPtr stored = scratch.query(q("select group_password from __groups where id_group=%1").arg(staff));
  ASSERT_TRUE(stored && !stored->IsEOF());
  EXPECT_TRUE(Passwords::IsPasswordHash(stored->IdxField(1).StringValue()));
  // No row of the table may contain the typed text, in whatever form it was stored.
  EXPECT_EQ(scratch.count(q("__groups"), q("group_password like '%Group pass%'")), 0);
  finish(page);
}

TEST_P(GroupPage, EachAllButtonSwitchesItsColumnInEveryRowOfTheGroupOnly) {
  inBothRegistries([&] {
    const qint64 staff = groupOf("Staff");
    const qint64 team = groupOf("O'Brien's team");
    // A row whose rights are all null, written as "N" by storedRights. It shows that switching
    // leaves null alone and does not turn it into true.
    const qint64 nullRow = insertNullRights(staff, "plain");
    ASSERT_GT(nullRow, 0);
    const QStringList before = storedRights(staff);
    const QStringList otherBefore = storedRights(team);
    WindowPageGroup* page = openGroup(staff);
    ASSERT_NE(page, nullptr);
    // Each button is paired with the position of its right in a stored row, so one loop can work
    // out the expected result for all six.
    const std::vector<std::pair<QPushButton*, int>> buttons = {{page->BtnAllSee(), 2},    {page->BtnAllSeePalette(), 3},
                                                               {page->BtnAllRead(), 4},   {page->BtnAllWrite(), 5},
                                                               {page->BtnAllDelete(), 6}, {page->BtnAllAdmin(), 7}};
    for (const auto& [button, column] : buttons) {
      SCOPED_TRACE(column);
      button->click();
      const QStringList after = storedRights(staff);
      ASSERT_EQ(after.size(), before.size());
      // Rows are compared by position. That holds because table and field lead each row and a
      // click changes neither, so the order stays the same.
      for (int r = 0; r < before.size(); ++r) {
        QStringList expected = before[r].split(u'|');
        QString& cell = expected[column];
        // Null stays null, 1 becomes 0 and 0 becomes 1. With column 2, "artist|*|1|1|1|1|1|0"
        // turns into "artist|*|0|1|1|1|1|0", and every other cell must stay as it was.
        cell = cell == q("N") ? cell : cell == q("1") ? q("0") : q("1");
        EXPECT_EQ(after[r], expected.join(u'|'));
      }
      // The list shows the stored rows.
      const QStringList shown = listRows(*page->CCQRXListTables(), kRightColumns);
      EXPECT_EQ(shown.size(), after.size());
      for (const QString& row : after) {
        QStringList cells = row.split(u'|');
        // The list has only two marks, so a null right and a refused one both appear as "-".
        for (int c : kRightColumns) cells[c] = cells[c] == q("1") ? q("x") : q("-");
        EXPECT_TRUE(shown.contains(cells.join(u'|'))) << row.toStdString();
      }
      // A second click undoes the first for 0 and 1 and again skips null, so the rows must match
      // the first snapshot exactly. The next button then starts from the same state.
      button->click();
      EXPECT_EQ(storedRights(staff), before);
    }
    EXPECT_EQ(storedRights(team), otherBefore);
    finish(page);
    // The added row is removed because the second run inserts it again and takes its own snapshot
    // of the group.
    ASSERT_TRUE(scratch.exec(q("delete from __rights_of_groups where id_rights_of_group=%1").arg(nullRow)));
  });
}

TEST_P(GroupPage, OnANewGroupTheAllButtonsSendNothing) {
  // A stray row of group 0, which a statement sent for the new group would
  // switch.
  ASSERT_TRUE(scratch.exec(q(isPostgres() ? "DO $$ DECLARE r record; BEGIN FOR r IN SELECT conname FROM pg_constraint "
                                            "WHERE conrelid='__rights_of_groups'::regclass AND contype='f' LOOP "
                                            "EXECUTE 'alter table __rights_of_groups drop constraint ' || "
                                            "quote_ident(r.conname); END LOOP; END $$"
                                          : "PRAGMA foreign_keys=OFF")));
  // No group has the ID 0, so the foreign keys had to be lifted first or this row would be
  // refused.
  ASSERT_GT(insertNullRights(0, "artist"), 0);
  // Switching leaves null as it is, so a row of nulls would look the same after a statement that
  // was sent by mistake. With the write right set, such a statement from the write button would
  // show as 1 turning into 0.
  ASSERT_TRUE(scratch.exec(
      q("update __rights_of_groups set allow_write=%1 where id_group=0").arg(isPostgres() ? q("true") : q("1"))));
  const QStringList before = storedRights(0);
  WindowPageGroup* page = openGroup(0);
  ASSERT_NE(page, nullptr);
  for (QPushButton* all : {page->BtnAllSee(), page->BtnAllSeePalette(), page->BtnAllRead(), page->BtnAllWrite(),
                           page->BtnAllDelete(), page->BtnAllAdmin()})
    all->click();
  EXPECT_EQ(storedRights(0), before);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  finish(page);
}

TEST_P(GroupPage, TheMenuListsTheUserTablesOfDatabase1) {
  inBothRegistries([&] {
    WindowPageGroup* page = openGroup(groupOf("Staff"));
    ASSERT_NE(page, nullptr);
    // The text "-" stands for a separator line in the menu.
    QStringList expected{q("Insert All Tables"), q("-")};
    for (const QString& name : mainUserTables()) expected << q("Insert Table '") + name + q("'");
    // Two fixed rows and at least one table. Without this check an empty table list would let the
    // comparison pass without proving anything about tables.
    EXPECT_GE(expected.size(), 3);
    // Then the users-and-groups tables, whichever database holds them, so
    // that a group can be given rights on them too; no other "__" table.
    expected << q("-");
    for (const char* name : {"__users", "__groups", "__users_of_groups", "__rights_of_groups",
                             "__usersandgroups_preferences", "__user_logs"})
      expected << q("Insert Table '") + q(name) + q("'");
    page->BtnCreateTables()->click();  // dismissed: nothing changes
    // A reference, not a copy, so the menu shown by the later click appears in it as the second
    // entry.
    auto& shown = qrxtest::doubles().popupMenus->shown;
    ASSERT_EQ(shown.size(), 1u);
    QStringList texts;
    for (const platform::MenuItem& item : shown[0]) texts << item.text;
    EXPECT_EQ(texts, expected);
    // Built once: a table added since is not offered.
    ASSERT_TRUE(QRXDatabaseModule::QRXGetDatabase(1)->SQLExecute(q("create table later_one (id integer)")));
    // The model is refreshed so that it knows the new table. An unchanged menu then shows that the
    // page kept the one it had built, not that the model was out of date.
    QRXDatabaseModule::QRXGetDatabase(1)->Refresh(true);
    page->BtnCreateTables()->click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].size(), shown[0].size());
    ASSERT_TRUE(QRXDatabaseModule::QRXGetDatabase(1)->SQLExecute(q("drop table later_one")));
    QRXDatabaseModule::QRXGetDatabase(1)->Refresh(true);
    // The second run expects to find exactly one shown menu after its first click.
    shown.clear();
    finish(page);
  });
}

TEST_P(GroupPage, WithoutDatabase1TheMenuHoldsOneRow) {
  const qint64 staff = groupOf("Staff");
  // The registry is copied, emptied only while the page is made, and restored before the first
  // assertion. A failing assertion leaves the test at once and would otherwise leave the registry
  // empty for later tests.
  auto registry = QRXDatabaseModule::theQrxDatabases;
  QRXDatabaseModule::theQrxDatabases.clear();
  // The page is made directly, not through openGroup, and is therefore deleted directly at the
  // end.
  WindowPageGroup* page = QRXPageWindow::make<WindowPageGroup>(db, q("__groups"), staff);
  QRXDatabaseModule::theQrxDatabases = registry;
  ASSERT_EQ(page->CreateTablesMenu().size(), 1u);
  EXPECT_EQ(page->CreateTablesMenu()[0].text, q("Insert All Tables"));
  delete page;
}

TEST_P(GroupPage, SQLitesOwnTablesAreNeitherOfferedNorGranted) {
  // An SQLite database 1 that numbers a table itself and holds statistics.
  decoy.userTables += q("create table counted (id integer primary key autoincrement,\n  label varchar(20));\n"
                        "insert into counted (label) values ('one');\n"
                        "create index counted_label on counted (label);\n"
                        "analyze;");
  ASSERT_TRUE(decoy.install({idOf("clerk"), idOf("boss")})) << decoy.why.toStdString();
  // Checks that autoincrement and analyze really created their tables. If they were missing,
  // finding no "sqlite_" name below would prove nothing.
  const RecordSetPtr own = QRXDatabaseModule::QRXGetDatabase(1)->SQLSelect(
      q("select count(*) from sqlite_master where name in ('sqlite_sequence', 'sqlite_stat1')"));
  ASSERT_TRUE(own && own->IdxField(1).IntegerValue() == 2);

  const qint64 staff = groupOf("Staff");
  WindowPageGroup* page = openGroup(staff);
  ASSERT_NE(page, nullptr);
  page->BtnCreateTables()->click();  // dismissed
  const auto& shown = qrxtest::doubles().popupMenus->shown;
  ASSERT_EQ(shown.size(), 1u);
  QStringList texts;
  for (const platform::MenuItem& item : shown[0]) texts << item.text;
  EXPECT_TRUE(texts.contains(q("Insert Table 'counted'"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.filter(q("sqlite_"), Qt::CaseInsensitive).isEmpty()) << texts.join(u'|').toStdString();

  choose(*page, q("Insert All Tables"));
  const QStringList rights = storedRights(staff);
  // Exactly one whole-table row for the ordinary table shows that the insertion ran, so the
  // absence of the other names is not the result of an insertion that did nothing.
  EXPECT_EQ(rights.filter(QRegularExpression(q("^counted\\|\\*\\|"))).size(), 1) << rights.join(u' ').toStdString();
  EXPECT_TRUE(rights.filter(q("sqlite_"), Qt::CaseInsensitive).isEmpty()) << rights.join(u' ').toStdString();
  finish(page);
}

TEST_P(GroupPage, InsertingOneTable) {
  inBothRegistries([&] {
    const QString table = mainUserTables().value(0);
    ASSERT_FALSE(table.isEmpty());
    const qint64 group = groupOf("O'Brien's team");
    const QStringList before = storedRights(group);
    WindowPageGroup* page = openGroup(group);
    ASSERT_NE(page, nullptr);
    // Picks the whole-table rows of one table. The "|*|" after the name leaves out single-field
    // rows such as "album|title" and names that only begin with the same letters.
    const auto rowsOf = [&](const QString& name) {
      QStringList rows;
      for (const QString& row : storedRights(group))
        if (row.startsWith(name + q("|*|"))) rows << row;
      return rows;
    };
    // Run after each case, because a whole-table row left behind would make the next insertion end
    // in an alert instead of a new row.
    const QString remove = q("delete from __rights_of_groups where id_group=%1 and table_name='%2' and field_name='*'")
                               .arg(group)
                               .arg(table);
    struct Case {
      unsigned keys;
      bool adminShown;
      const char* row;
    };
    // Without both keys, the five ordinary rights are granted and the last one follows the Admin
    // Rights box. Option and Command together grant only the read right and leave the others null,
    // even with the box checked. Either key alone changes nothing.
    const Case cases[] = {
        {platform::NoModifier, true, "1|1|1|1|1|1"},
        {platform::NoModifier, false, "1|1|1|1|1|0"},
        {platform::Option, false, "1|1|1|1|1|0"},
        {platform::Command, false, "1|1|1|1|1|0"},
        {platform::Option | platform::Command, true, "N|N|1|N|N|N"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      qrxtest::doubles().keys->held = c.keys;
      // The box as shown, saved or not.
      page->QRXCBAdminRights()->setChecked(c.adminShown);
      choose(*page, WindowPageGroup::kInsertTable() + table + q("'"));
      EXPECT_EQ(rowsOf(table), QStringList{table + q("|*|") + q(c.row)});
      EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
      EXPECT_EQ(listRows(*page->CCQRXListTables(), kRightColumns).size(), before.size() + 1);
      ASSERT_TRUE(scratch.exec(remove));
    }
    // The keys are released because the last case held both, which would give the following
    // insertions the read right only.
    qrxtest::doubles().keys->held = platform::NoModifier;
    // A table the group has as a whole-table row: the alert and no row.
    page->InsertTableInGroupRights(table, false);
    page->InsertTableInGroupRights(table, false);
    EXPECT_EQ(countAlerts(WindowPageGroup::kTableAlreadyAssociated()), 1);
    EXPECT_EQ(rowsOf(table).size(), 1);
    ASSERT_TRUE(scratch.exec(remove));
    // Only a single-field row of "artist": its whole-table row is added.
    page->InsertTableInGroupRights(q("artist"), false);
    EXPECT_EQ(rowsOf(q("artist")).size(), 1);
    // A name holding quotes is checked and inserted like any other.
    const QString quoted = q("O'Hara's \"mix\"; list");
    // The first call inserts the row and the second must find it. If the check and the insertion
    // quoted the name differently, a second row would appear or the alert would not come.
    page->InsertTableInGroupRights(quoted, false);
    page->InsertTableInGroupRights(quoted, false);
    EXPECT_EQ(rowsOf(quoted).size(), 1);
    EXPECT_EQ(countAlerts(WindowPageGroup::kTableAlreadyAssociated()), 2);
    ASSERT_TRUE(scratch.exec(
        q("delete from __rights_of_groups where id_group=%1 and table_name in ('artist',%2) and field_name='*'")
            .arg(group)
            .arg(Database::QuoteString(quoted))));
    EXPECT_EQ(storedRights(group), before);
    // The counts above start from an empty list of messages, so the alerts provoked here must not
    // reach the second run.
    qrxtest::doubles().dialogs->messages.clear();
    finish(page);
  });
}

// An administrator writes rights rows whatever the rows say; anyone else
// only with the write right on __rights_of_groups.
TEST_P(GroupPage, RightsRowsAreWrittenByAnAdministratorOrWhoeverTheRowsLetWrite) {
  using namespace QRXDatabaseModule;
  const qint64 team = groupOf("O'Brien's team");
  WindowPageGroup* page = openGroup(team);
  ASSERT_NE(page, nullptr);
  // The two rows differ only in their last two flags, so a different outcome between them comes
  // from those flags alone.
  const QRXGroupRights writesRights{q("__rights_of_groups"), q("*"), true, true, true, true, true};
  const QRXGroupRights readsRights{q("__rights_of_groups"), q("*"), true, true, true, false, false};
  struct Case {
    const char* who;
    bool admin;
    std::vector<QRXGroupRights> rows;
    bool writes;
  };
  const Case cases[] = {
      {"administrator without rows", true, {}, true},
      {"administrator whose rows refuse", true, {readsRights}, true},
      {"user without rows", false, {}, false},
      {"user whose rows refuse", false, {readsRights}, false},
      {"user whose rows let write", false, {writesRights}, true},
  };
  const QStringList before = storedRights(team);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // The page is already open when the rights change. Each case therefore passes only if the page
    // looks at the current rights at the moment of the action, not when it was opened.
    QRXCurrentUserRights.is_admin = c.admin;
    QRXCurrentGroupRights = c.rows;
    qrxtest::doubles().dialogs->messages.clear();
    choose(*page, insertRow("__groups"));
    page->BtnAllWrite()->click();
    QStringList expected = before;
    if (c.writes) {
      // Inserted with full rights, then the write right switched in every row.
      expected.clear();
      // The new row is added before the switch is worked out, since the button is clicked after
      // the insertion. It goes in as "1|1|1|1|1|0" and ends as "1|1|1|0|1|0".
      for (QString row : before + QStringList{q("__groups|*|1|1|1|1|1|0")}) {
        QStringList cells = row.split(u'|');
        if (cells[5] != q("N")) cells[5] = cells[5] == q("1") ? q("0") : q("1");
        expected << cells.join(u'|');
      }
      expected.sort();
    }
    EXPECT_EQ(storedRights(team), expected);
    // Two actions were tried, the insertion and the switch, and each one that is refused gives its
    // own alert.
    EXPECT_EQ(alerts(), c.writes ? QStringList() : QStringList(2, CCQRXList::kEditionIsNotAllowedHere()));
    ASSERT_TRUE(scratch.exec(q("delete from __rights_of_groups where table_name='__groups'")));
    // The second click turns the write right back in the remaining rows, while the rights of this
    // case still allow it. The next case relies on starting from the first snapshot.
    if (c.writes) page->BtnAllWrite()->click();
    ASSERT_EQ(storedRights(team), before);
  }
  finish(page);
}

// A new group is stored first (its rights rows need its key), as adding a
// member stores it, and then gets its rows without a word.
TEST_P(GroupPage, AnUnsavedGroupIsSavedFirstThenGetsItsRows) {
  const qint64 groups = scratch.count(q("__groups"));
  WindowPageGroup* page = openGroup(0);
  ASSERT_NE(page, nullptr);
  QTest::keyClicks(page->QRXTFGroupName(), q("Night shift; \"B\" team"));
  choose(*page, q("Insert All Tables"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  // The page takes over the key of the record it has just stored. The rights rows are looked up
  // under that key below.
  ASSERT_GT(page->mRowID, 0);
  EXPECT_EQ(scratch.count(q("__groups")), groups + 1);
  EXPECT_EQ(scratch.count(q("__groups"), q("group_name='Night shift; \"B\" team' and id_group=%1").arg(page->mRowID)),
            1);
  QStringList expected;
  // A new group has no rights rows, so no table is skipped. The box was not checked, hence the 0
  // at the end of each row.
  for (const QString& name : mainUserTables()) expected << name + q("|*|1|1|1|1|1|0");
  expected.sort();
  EXPECT_EQ(storedRights(page->mRowID), expected);
  EXPECT_EQ(page->CCQRXListTables()->mActualRecordCount, expected.size());

  // One table on another new group: the same.
  WindowPageGroup* other = openGroup(0);
  ASSERT_NE(other, nullptr);
  QTest::keyClicks(other->QRXTFGroupName(), q("Readers"));
  choose(*other, insertRow("artist"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  ASSERT_GT(other->mRowID, 0);
  EXPECT_EQ(storedRights(other->mRowID), QStringList{q("artist|*|1|1|1|1|1|0")});
  finish(other);
  finish(page);
}

TEST_P(GroupPage, InsertAllTablesAddsTheMissingOnesAndAlertsTheOthers) {
  inBothRegistries([&] {
    const qint64 staff = groupOf("Staff");
    const QStringList tables = mainUserTables();
    const QStringList before = storedRights(staff);
    WindowPageGroup* page = openGroup(staff);
    ASSERT_NE(page, nullptr);
    // Staff's earlier rows have no admin right, so checking the box marks the rows inserted here
    // with a final 1 and lets them be told apart from the old ones.
    page->QRXCBAdminRights()->setChecked(true);
    choose(*page, q("Insert All Tables"));
    QStringList expected = before;
    int present = 0;
    for (const QString& name : tables) {
      // Only a whole-table row counts as present. A table with just a single-field row, such as
      // "album|title", still gets its "*" row.
      if (before.contains(name + q("|*|1|1|1|1|1|0"))) {
        ++present;
        continue;
      }
      expected << name + q("|*|1|1|1|1|1|1");
    }
    expected.sort();
    EXPECT_EQ(storedRights(staff), expected);
    // A table that is already there gives one alert and does not stop the rest: the missing tables
    // are inserted in the same action.
    EXPECT_EQ(countAlerts(WindowPageGroup::kTableAlreadyAssociated()), present);
    EXPECT_EQ(alerts().size(), present) << alerts().join(u'|').toStdString();
    EXPECT_EQ(listRows(*page->CCQRXListTables(), kRightColumns).size(), expected.size());
    // Deleting by the admin right removes just the inserted rows, since none of the earlier ones
    // has it.
    ASSERT_TRUE(scratch.exec(q("delete from __rights_of_groups where id_group=%1 and admin_rights=%2")
                                 .arg(staff)
                                 .arg(isPostgres() ? q("true") : q("1"))));
    qrxtest::doubles().dialogs->messages.clear();
    finish(page);
  });
}

TEST_P(GroupPage, InsertAllTablesInsertsNothingWhenOneInsertFails) {
  // The last table of the model is refused by the users database.
  const QString last = mainUserTables().constLast();
  // PostgreSQL refuses the row through a check constraint, declared not valid so that existing
  // rows are not examined. In SQLite the trigger's abort undoes only the failing statement and
  // leaves the transaction open, so the earlier insertions vanish only if the page rolls back.
  ASSERT_TRUE(scratch.exec(
      isPostgres() ? q("alter table __rights_of_groups add constraint refuse_last check (table_name <> '%1') not valid")
                         .arg(last)
                   : q("create trigger refuse_last before insert on __rights_of_groups when new.table_name = '%1' "
                       "begin select raise(abort, 'refused'); end")
                         .arg(last)));
  const qint64 group = groupOf("O'Brien's team");
  const QStringList before = storedRights(group);
  ASSERT_FALSE(before.isEmpty());
  WindowPageGroup* page = openGroup(group);
  ASSERT_NE(page, nullptr);
  choose(*page, q("Insert All Tables"));
  EXPECT_EQ(storedRights(group), before);
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: "))) << alerts()[0].toStdString();
  // The connection is usable afterwards, outside any transaction.
  page->InsertTableInGroupRights(mainUserTables().constFirst(), false);
  EXPECT_EQ(storedRights(group).size(), before.size() + 1);
  finish(page);
}

TEST_P(GroupPage, RowsOpenTheirPagesThroughTheFactoryOrTheGenericPage) {
  inBothRegistries([&] {
    WindowPageGroup* page = openGroup(groupOf("Staff"));
    ASSERT_NE(page, nullptr);
    struct Case {
      CCQRXList* list;
      int tab;
      const char* table;
      const char* kind;
    };
    // Each case names the tab that has to be in front, because the rights list reads its rows only
    // once it is shown.
    for (const Case& c : {Case{page->CCQRXListTables(), 1, "__rights_of_groups", "WindowPageRightsOfGroup"},
                          Case{page->CCQRXListUsers(), 0, "__users", "WindowPageUser"}}) {
      page->QRXTabPanel1()->setCurrentIndex(c.tab);
      QApplication::processEvents();
      // Without keys the double click must go through the window factory and give the special
      // page. With Option and Command held it must give the generic page for the same table.
      for (unsigned keys : {unsigned(platform::NoModifier), unsigned(platform::Option | platform::Command)}) {
        SCOPED_TRACE(std::string(c.kind) + (keys ? " generic" : ""));
        opened.clear();
        qrxtest::doubles().keys->held = keys;
        // The row is selected and the list is given the focus before the handler is called
        // directly, which stands in for a real double click on the first row.
        c.list->inListbox()->setListIndex(0);
        c.list->hasFocus = true;
        c.list->inListbox_DoubleClick(*c.list->inListbox(), 0);
        QRXPageWindow* shown = pageOf(c.table);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mDatabase, QRXDatabaseModule::QRXGetUserAndGroupDatabase());
        if (keys == platform::NoModifier) {
          ASSERT_EQ(opened.size(), 1u);
          EXPECT_EQ(opened[0].kind, q(c.kind));
          EXPECT_EQ(shown->metaObject()->className(), QByteArray(c.kind));
        } else {
          // The fixture's record holds only pages opened through the factory, so it stays empty
          // for the generic page even though pageOf finds one.
          EXPECT_TRUE(opened.empty());
        }
        // The page is finished before the next keys are tried, so that pageOf finds the newly
        // opened one and not this one.
        finish(shown);
      }
    }
    finish(page);
  });
}

// Every test above runs once for each engine, and engineName supplies the suffix that tells the
// two runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Engines, GroupPage,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
