// The users and groups panel on the administration fixture of both engines
// (and with the users-and-groups database as database 2): its two lists,
// the settings row read back from another connection, the five local keys,
// a failing statement, and an administrator whose groups hold no rights
// row on the users-and-groups tables adding a group, a user, a membership
// and rights rows, where a user who is no administrator adds nothing.
#include "users/PageTestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/QRXWindowSplitter.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXComboBox.h"
#include "fields/QRXTextField.h"
#include "list/ListDrag.h"
#include "platform/DragItems.h"
#include "prefs/CCPREFUsersAndGroups.h"
#include "prefs/PrefsLayerRegistration.h"
#include "users/LoginCheck.h"
#include "users/WindowPageGroup.h"
#include "users/WindowPageRightsOfGroup.h"
#include "users/WindowPageUser.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXTabPanel.h"

#include <QCheckBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace userstest;
using namespace Utilitaires;

// Each test runs once per engine. What a panel saves goes to two places: a settings row in the
// users-and-groups database, read back here through the separate scratch connection, and local
// keys kept in a preferences folder that belongs to this one test.
class UsersAndGroupsPanel : public AdministrationPageTest {
protected:
  void SetUp() override {
    AdministrationPageTest::SetUp();
    // A skip or fatal failure in the base's SetUp leaves only that function, so without this check
    // the code below would run with no fixture behind it.
    if (IsSkipped() || HasFatalFailure()) return;
    // The folder is redirected before the preferences are initialised. In the other order the
    // initialisation would run against the default folder and the tests would write their keys
    // there.
    Preference::overrideConfigFolder(prefs.path());
    InitPreferences();
    // As the application's opening connects them.
    SetPreferenceExistsFunction([](const QString& name) { return PreferenceExists(name); });
  }
  // GoogleTest calls this even when SetUp returned early, so each step has to work when its
  // counterpart never ran. The steps undo SetUp backwards: the hook that looks up keys goes first,
  // then the store, then the folder override.
  void TearDown() override {
    SetPreferenceExistsFunction(nullptr);
    mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    AdministrationPageTest::TearDown();
  }

  // The settings rows as another connection sees them, each
  // "show|guests|guest id".
  QStringList storedRows() {
    // PostgreSQL keeps the flags as booleans, so they are turned into '1' and '0' there, and
    // SQLite's values are taken as they stand. The %1 left in this text is filled with a column
    // name when the query is built.
    const QString flag = isPostgres() ? q("case when %1 then '1' else '0' end") : q("%1");
    // The order by id makes the result predictable when a test puts a second row in the table.
    RecordSetPtr rows = scratch.query(q("select %1, %2, guest_user_id from __usersandgroups_preferences "
                                        "order by id_usersandgroups_preference")
                                          .arg(flag.arg(q("show_users_list")), flag.arg(q("allow_guests"))));
    QStringList out;
    // A failed query yields no record set and so an empty list, the same as an empty table. Fields
    // are numbered from 1. A null guest id comes out as empty text, so such a row reads "0|0|".
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      out << rows->IdxField(1).StringValue() + u'|' + rows->IdxField(2).StringValue() + u'|' +
                 rows->IdxField(3).StringValue();
    return out;
  }
  // Gives -1 for no row, for several rows and for a failed query. A caller comparing ids across
  // two saves should therefore also check storedRows(), as two failures would compare equal.
  qint64 settingsRowID() {
    RecordSetPtr rows = scratch.query(q("select id_usersandgroups_preference from __usersandgroups_preferences"));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }
  // A fresh start of the body: no settings row, none of the keys.
  void forgetSettings() {
    // Needed at the start of a body that may run more than once on the same database. The keys are
    // removed, not blanked, because the panel treats a missing key differently from an empty one.
    // The assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(scratch.exec(q("delete from __usersandgroups_preferences")));
    for (const char* key :
         {"UserAutoLogin", "UserHasAutoLogin", "UserAutoDisable", "UserHasAutoDisconnect", "UserSavePassword"})
      mLocalPreferences->RemoveOnePref(QLatin1String(key));
  }
  // The dash stands for a key that does not exist, which keeps it apart from a key holding empty
  // text.
  static QString stored(const char* key) {
    return PreferenceExists(QLatin1String(key)) ? GetPrefValue(QLatin1String(key)) : q("-");
  }

  // As a member it exists before SetUp asks for its path, and it is deleted with the fixture
  // object, after TearDown has let go of the store.
  QTemporaryDir prefs;
};

// Saves twice from one panel and checks both stores after each save, then reads everything into a
// second panel, so that nothing can pass merely because the first panel's controls still hold it.
TEST_P(UsersAndGroupsPanel, TheFirstSaveInsertsTheRowAndTheNextUpdatesIt) {
  inBothRegistries([&] {
    forgetSettings();
    CCPREFUsersAndGroups panel;
    EXPECT_EQ(panel.size(), QSize(460, 381));
    EXPECT_TRUE(panel.mIsAdminPreference());
    EXPECT_EQ(panel.mPreferenceNameDisplay(), q("Users & Groups"));
    EXPECT_EQ(panel.TextFieldGuestUserName()->placeholderText(), q("Guest User ID"));
    EXPECT_EQ(panel.TextFieldAutoUserName()->placeholderText(), q("autoUserName"));
    EXPECT_EQ(panel.Label1()->text(), q("Mins"));
    panel.DoReadThePreferences();
    for (QCheckBox* box : {panel.CheckBoxShowUsersList(), panel.CheckBoxAllowGuests(), panel.CheckBoxAutoLogin(),
                           panel.CheckBoxSavePassword(), panel.CheckBoxAutoDisconnect()})
      EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(panel.TextFieldGuestUserName()->text().isEmpty());
    EXPECT_TRUE(panel.TextFieldAutoUserName()->text().isEmpty());
    // With no UserAutoDisable key the field shows ten minutes as its default, while the box beside
    // it stays unchecked.
    EXPECT_EQ(panel.TextFieldAutoDisconnectTime()->text(), q("10"));

    panel.CheckBoxShowUsersList()->setChecked(true);
    // The inputs are awkward on purpose: a guest id with letters behind the number, a user name
    // with both kinds of quote and a semicolon, which must come back unchanged, and a time that is
    // no number at all.
    panel.TextFieldGuestUserName()->setText(q("12abc"));
    panel.TextFieldAutoUserName()->setText(q("O'Neil; \"guest\""));
    panel.CheckBoxAutoLogin()->setChecked(true);
    panel.TextFieldAutoDisconnectTime()->setText(q("ten-ish"));
    panel.DoSaveThePreferences();
    // Show list checked, guests not allowed, and "12abc" cut to its leading 12. The guest id is
    // converted for its database column, whereas the local keys below keep their text as typed.
    EXPECT_EQ(storedRows(), QStringList{q("1|0|12")});
    // Remembered so that the second save can be shown to have updated this row and not replaced it
    // with a new one.
    const qint64 id = settingsRowID();
    EXPECT_EQ(stored("UserAutoLogin"), q("O'Neil; \"guest\""));
    EXPECT_EQ(stored("UserHasAutoLogin"), q("1"));
    EXPECT_EQ(stored("UserAutoDisable"), q("ten-ish"));  // as typed
    EXPECT_EQ(stored("UserHasAutoDisconnect"), q("0"));
    EXPECT_EQ(stored("UserSavePassword"), q("0"));

    panel.CheckBoxShowUsersList()->setChecked(false);
    panel.CheckBoxAllowGuests()->setChecked(true);
    panel.TextFieldGuestUserName()->setText(q("3.9"));
    panel.DoSaveThePreferences();
    // Both flags have swapped and "3.9" is truncated to 3, not rounded to 4.
    EXPECT_EQ(storedRows(), QStringList{q("0|1|3")});
    EXPECT_EQ(settingsRowID(), id);
    EXPECT_TRUE(alerts().empty());

    // Another panel reads what was saved.
    CCPREFUsersAndGroups next;
    next.DoReadThePreferences();
    EXPECT_FALSE(next.CheckBoxShowUsersList()->isChecked());
    EXPECT_TRUE(next.CheckBoxAllowGuests()->isChecked());
    EXPECT_EQ(next.TextFieldGuestUserName()->text(), q("3"));
    EXPECT_TRUE(next.CheckBoxAutoLogin()->isChecked());
    EXPECT_EQ(next.TextFieldAutoUserName()->text(), q("O'Neil; \"guest\""));
    EXPECT_EQ(next.TextFieldAutoDisconnectTime()->text(), q("ten-ish"));
  });
}

TEST(UsersAndGroupsGuestID, TheLeadingNumberTruncatedOrZero) {
  // The number is read from the start of the text, past leading blanks, until a character that
  // cannot continue it: "1e3" stops at the e and gives 1. Fractions are cut towards zero, so
  // "-4.7" gives -4. Twenty nines exceed 64 bits and give the largest qint64 instead of wrapping.
  const QList<QPair<const char*, qint64>> cases = {
      {"12abc", 12}, {"3.9", 3}, {"", 0},      {"abc", 0}, {" 7 ", 7},
      {"-4.7", -4},  {".", 0},   {"0042", 42}, {"1e3", 1}, {"99999999999999999999", 9223372036854775807LL}};
  for (const auto& [text, id] : cases) EXPECT_EQ(CCPREFUsersAndGroups::guestUserID(q(text)), id) << text;
}

// No guest is NULL, on every engine, and shows as the field's hint, as does
// the 0 an earlier save or a copy wrote.
TEST_P(UsersAndGroupsPanel, NoGuestIsStoredAsNullShownEmptyAndMoreThanOneRowIsLeftAlone) {
  forgetSettings();
  CCPREFUsersAndGroups panel;
  panel.DoReadThePreferences();
  // "nobody" has no leading number, so it converts to 0, and the save stores that as NULL. The row
  // then reads "0|0|" with nothing after the last bar.
  panel.TextFieldGuestUserName()->setText(q("nobody"));
  panel.DoSaveThePreferences();
  EXPECT_EQ(storedRows(), QStringList{q("0|0|")});
  EXPECT_EQ(scratch.count(q("__usersandgroups_preferences"), q("guest_user_id is null")), 1);
  // Text is put in the field first so that the read has something to clear; an empty field staying
  // empty would prove nothing.
  panel.TextFieldGuestUserName()->setText(q("x"));
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.TextFieldGuestUserName()->text(), QString());
  // A literal 0 is written past the panel, since the panel's own save turns 0 into NULL. The read
  // must show both as an empty field.
  ASSERT_TRUE(scratch.exec(q("update __usersandgroups_preferences set guest_user_id=0")));
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.TextFieldGuestUserName()->text(), QString());

  // Two rows: the read ignores them and the save writes nothing to them.
  const QString yes = isPostgres() ? q("true") : q("1");
  // One argument fills both flags, written as true for PostgreSQL and 1 for SQLite. The table now
  // holds two rows, so there is no single settings row to read or update.
  ASSERT_TRUE(scratch.exec(
      q("insert into __usersandgroups_preferences (show_users_list,allow_guests,guest_user_id) values (%1,%1,77)")
          .arg(yes)));
  panel.TextFieldGuestUserName()->setText(q("5"));
  panel.DoReadThePreferences();
  // The typed 5 survives and the guests box stays unchecked, although the rows hold 0 and 77 and
  // the second one allows guests: with two rows the read leaves these controls as they are.
  EXPECT_EQ(panel.TextFieldGuestUserName()->text(), q("5"));
  EXPECT_FALSE(panel.CheckBoxAllowGuests()->isChecked());
  panel.CheckBoxAllowGuests()->setChecked(true);
  panel.TextFieldAutoUserName()->setText(q("kept"));
  panel.DoSaveThePreferences();
  EXPECT_EQ(storedRows(), (QStringList{q("0|0|0"), q("1|1|77")}));  // the first as updated above
  // The local keys do not depend on the settings row, so they are saved even when the row is left
  // alone.
  EXPECT_EQ(stored("UserAutoLogin"), q("kept"));
  EXPECT_TRUE(alerts().empty());
}

// UserAutoLogin is the gate for UserHasAutoLogin, and UserAutoDisable for UserHasAutoDisconnect; a
// companion counts only when its gate exists. UserSavePassword has no companion and is read by
// itself.
TEST_P(UsersAndGroupsPanel, EachPairIsReadOnlyWhenItsGateKeyExists) {
  forgetSettings();
  struct Case {
    const char* what;
    QList<QPair<const char*, const char*>> stored;
    bool autoLogin, savePassword, autoDisconnect;
    const char* userName;
    const char* minutes;
  };
  // In the first case both companions say "1" but have no gate, so the boxes stay unchecked and
  // the time keeps its default 10. In the last, the gates exist without companions: the "x" is
  // shown, yet the box beside it is unchecked.
  const std::vector<Case> cases = {
      {"companions without their gates",
       {{"UserHasAutoLogin", "1"}, {"UserHasAutoDisconnect", "1"}},
       false,
       false,
       false,
       "",
       "10"},
      {"every gate",
       {{"UserAutoLogin", "ann"},
        {"UserHasAutoLogin", "1"},
        {"UserAutoDisable", "15"},
        {"UserHasAutoDisconnect", "1"},
        {"UserSavePassword", "1"}},
       true,
       true,
       true,
       "ann",
       "15"},
      {"gates alone: their companions read as false",
       {{"UserAutoLogin", ""}, {"UserAutoDisable", "x"}, {"UserSavePassword", "0"}},
       false,
       false,
       false,
       "",
       "x"},
  };
  // One panel serves all the cases, so the last case also shows that a read takes back what "every
  // gate" set: three checked boxes and the name "ann" have to go.
  CCPREFUsersAndGroups panel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, keys stored for one case would still exist in the next and open gates that
    // case means to leave shut.
    forgetSettings();
    for (const auto& [key, value] : c.stored) SetPrefValue(QLatin1String(key), QLatin1String(value), false);
    panel.DoReadThePreferences();
    EXPECT_EQ(panel.CheckBoxAutoLogin()->isChecked(), c.autoLogin);
    EXPECT_EQ(panel.CheckBoxSavePassword()->isChecked(), c.savePassword);
    EXPECT_EQ(panel.CheckBoxAutoDisconnect()->isChecked(), c.autoDisconnect);
    EXPECT_EQ(panel.TextFieldAutoUserName()->text(), q(c.userName));
    EXPECT_EQ(panel.TextFieldAutoDisconnectTime()->text(), q(c.minutes));
  }
  // Unchecked and saved: "0", read back unchecked.
  panel.CheckBoxAutoDisconnect()->setChecked(false);
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("UserHasAutoDisconnect"), q("0"));
  // The box is checked again by hand so that the read has to uncheck it from the stored "0".
  panel.CheckBoxAutoDisconnect()->setChecked(true);
  panel.DoReadThePreferences();
  EXPECT_FALSE(panel.CheckBoxAutoDisconnect()->isChecked());
}

// The panel writes its local keys before it touches the settings row. A refused row therefore
// leaves the keys saved, raises one alert and changes nothing in the table, both when the row is
// to be inserted and when it is to be updated.
TEST_P(UsersAndGroupsPanel, AFailingStatementIsAlertedAfterTheKeysWereWritten) {
  forgetSettings();
  // The engine refuses this guest id.
  const bool refused = isPostgres()
                           ? scratch.exec(q("alter table __usersandgroups_preferences add constraint \"no; guest\" "
                                            "check (guest_user_id <> 99)"))
                           : scratch.exec(
                                 q("create trigger \"no; guest\" before insert on __usersandgroups_preferences "
                                   "when new.guest_user_id = 99 begin select raise(abort, 'no guest 99'); end;"
                                   "create trigger \"no guest\" before update on __usersandgroups_preferences "
                                   "when new.guest_user_id = 99 begin select raise(abort, 'no guest 99'); end"));
  // Only guest id 99 is refused. PostgreSQL's check covers inserts and updates alike; an SQLite
  // trigger answers to one kind of event, so there are two, one for each half of this test.
  ASSERT_TRUE(refused);
  CCPREFUsersAndGroups panel;
  panel.DoReadThePreferences();
  panel.TextFieldGuestUserName()->setText(q("99"));
  panel.TextFieldAutoUserName()->setText(q("written first"));
  panel.DoSaveThePreferences();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'/').toStdString();
  EXPECT_TRUE(alerts().front().startsWith(q("Database Error:"))) << alerts().front().toStdString();
  EXPECT_EQ(stored("UserAutoLogin"), q("written first"));
  // No row was left behind, so the next save, with 7, is again an insert and gives the update
  // below something to work on.
  EXPECT_TRUE(storedRows().isEmpty());

  // The update of the row, likewise.
  panel.TextFieldGuestUserName()->setText(q("7"));
  panel.DoSaveThePreferences();
  EXPECT_EQ(storedRows(), QStringList{q("0|0|7")});
  panel.TextFieldGuestUserName()->setText(q("99"));
  panel.TextFieldAutoUserName()->setText(q("written again"));
  panel.DoSaveThePreferences();
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts().back().startsWith(q("Database Error:")));
  EXPECT_EQ(stored("UserAutoLogin"), q("written again"));
  // The refused update leaves the earlier 7 in place, while the key already holds the new name.
  EXPECT_EQ(storedRows(), QStringList{q("0|0|7")});
}

TEST_P(UsersAndGroupsPanel, BothListsShowTheirRowsByNameAndOpenTheDesignedPages) {
  inBothRegistries([&] {
    forgetSettings();
    CCPREFUsersAndGroups panel;
    panel.show();
    panel.DoReadThePreferences();
    EXPECT_TRUE(panel.QRXWindowSplitter1()->IsVertical());
    struct Side {
      CCQRXList* list;
      const char* table;
      const char* column;
      const char* pageKind;
      QString heading;
    };
    for (const Side& side : {Side{panel.CCQRXListGroups(), "__groups", "group_name", "WindowPageGroup", q("Groups")},
                             Side{panel.CCQRXListUsers(), "__users", "user_name", "WindowPageUser", q("Users")}}) {
      SCOPED_TRACE(side.table);
      EXPECT_EQ(side.list->mDatabase, QRXDatabaseModule::QRXGetUserAndGroupDatabase());
      EXPECT_EQ(side.list->mColumnNames, side.heading + q("\t🔏"));
      // The engine's own order of the names, each with its administrator flag.
      const QString flag = q("case when is_admin then 'x' else '-' end");
      // The expected rows come straight from the database, sorted by the engine itself, because
      // the two engines may order names differently. A null is_admin falls to the else branch and
      // counts as no administrator.
      RecordSetPtr rows = scratch.query(
          q("select %1, %2 from %3 order by %1 asc").arg(QLatin1String(side.column), flag, QLatin1String(side.table)));
      QStringList expected;
      for (; rows && !rows->IsEOF(); rows->MoveNext())
        expected << rows->IdxField(1).StringValue() + u'|' + rows->IdxField(2).StringValue();
      // Guards the comparison that follows, which two empty lists would pass.
      ASSERT_FALSE(expected.isEmpty());
      EXPECT_EQ(listRows(*side.list, {1}), expected);

      opened.clear();
      side.list->inListbox()->setListIndex(0);
      // The double-click handler is called directly, so the focus a real click would have given
      // the list is set by hand.
      side.list->hasFocus = true;
      side.list->inListbox_DoubleClick(*side.list->inListbox(), 0);
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].kind, QLatin1String(side.pageKind));
      EXPECT_EQ(opened[0].table, QLatin1String(side.table));
      QRXPageWindow* page = pageOf(side.table);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->mDatabase, QRXDatabaseModule::QRXGetUserAndGroupDatabase());
      finish(page);
    }
  });
}

// ------------------------------------------------ administering without rights rows

// The groups of the fixture's users grant rights on application tables
// only: the login reads no rights row for any users-and-groups table.
void logInAs(const char* name, const char* password, bool admin) {
  using namespace QRXDatabaseModule;
  // Any earlier session is ended first, so that the flag and the rights checked below belong to
  // this login. The assertions return from this function only; the calling test carries on after a
  // failure.
  QRXEndSession();
  ASSERT_TRUE(qrxusers::CheckUserPassword(q(name), q(password)));
  ASSERT_EQ(QRXCurrentUserRights.is_admin, admin);
  // Checks the condition the following tests depend on: if a group of the fixture had rights on a
  // table starting with "__", an administrator's success could come from that row and not from his
  // flag.
  for (const QRXGroupRights& row : QRXCurrentGroupRights)
    ASSERT_FALSE(row.tableName.startsWith(q("__"))) << row.tableName.toStdString();
}

// A drag of records, as a list hands it out: kept beyond the drag itself.
std::unique_ptr<QMimeData> draggedRows(CCQRXList& list, qint64 row) {
  list.inListbox()->setListIndex(row);
  QDrag drag(&list);
  drag.setMimeData(new QMimeData);
  if (!list.inListbox_DragRow(*list.inListbox(), drag, row)) return nullptr;
  // The QDrag owns its mime data and deletes it when this function returns, so each format is
  // copied into an object the caller owns. A null result means the list refused to start the drag.
  auto copy = std::make_unique<QMimeData>();
  for (const QString& format : drag.mimeData()->formats()) copy->setData(format, drag.mimeData()->data(format));
  return copy;
}

TEST_P(UsersAndGroupsPanel, AnAdministratorWithoutRightsRowsAdministersUsersAndGroups) {
  forgetSettings();
  logInAs("boss", "Chief!", true);
  CCPREFUsersAndGroups panel;
  panel.show();
  panel.DoReadThePreferences();
  CCQRXList* groups = panel.CCQRXListGroups();
  CCQRXList* users = panel.CCQRXListUsers();
  for (CCQRXList* list : {groups, users}) list->ActivateBtnPlusBtnMoins();
  EXPECT_TRUE(panel.PushButtonAddGroup()->isEnabled());
  EXPECT_TRUE(panel.PushButtonAddUser()->isEnabled());

  // A group: "+" opens the group page on a new record, saved as typed.
  panel.PushButtonAddGroup()->click();
  auto* group = qobject_cast<WindowPageGroup*>(pageOf("__groups"));
  ASSERT_NE(group, nullptr);
  // A row id of 0 marks a record not yet stored; the save further down gives it a real one, which
  // then appears in the title.
  EXPECT_EQ(group->mRowID, 0);
  EXPECT_TRUE(group->QRXTFGroupName()->isEnabled());
  group->QRXTFGroupName()->setText(q("Readers"));
  ASSERT_TRUE(group->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  const qint64 readers = groupOf("Readers");
  ASSERT_GT(readers, 0);
  EXPECT_EQ(group->windowTitle(), q("Edit Group (%1) (Readers)").arg(readers));
  EXPECT_TRUE(listRows(*groups, {1}).contains(q("Readers|-")));

  // A user, likewise; in no group yet, which the page says.
  panel.PushButtonAddUser()->click();
  auto* user = qobject_cast<WindowPageUser*>(pageOf("__users"));
  ASSERT_NE(user, nullptr);
  user->QRXTFUserName()->setText(q("reader"));
  ASSERT_TRUE(user->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  // The save has succeeded and this message only informs. It is cleared next, so that the check
  // for no alerts at the end of the test covers just the steps after it.
  EXPECT_EQ(alerts(), QStringList{WindowPageUser::kSavedWithoutGroup() + u'\n' +
                                  WindowPageUser::kSavedWithoutGroupExplanation()});
  qrxtest::doubles().dialogs->messages.clear();
  const qint64 reader = idOf("reader");
  ASSERT_GT(reader, 0);
  EXPECT_EQ(user->windowTitle(), q("Edit User (%1) (reader)").arg(reader));
  finish(user);

  // A membership: the user dragged from the panel onto the group's users.
  const qint64 row = listRows(*users, {1}).indexOf(q("reader|-"));
  // indexOf gives -1 when the new user is not listed, which must not be passed on as a row to
  // drag.
  ASSERT_GE(row, 0);
  std::unique_ptr<QMimeData> drag = draggedRows(*users, row);
  ASSERT_NE(drag, nullptr);
  CCQRXList* members = group->CCQRXListUsers();
  members->inListbox_DropObject(*members->inListbox(), *drag, Qt::CopyAction);
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1 and id_group=%2").arg(reader).arg(readers)), 1);
  EXPECT_EQ(listRows(*members, {1}), QStringList{q("reader|-")});

  // Rights rows: one on a users-and-groups table from "Create Tables…",
  // one through the rights list's "+" and the rights page.
  qrxtest::doubles().popupMenus->choices.push_back(WindowPageGroup::kInsertTable() + q("__users'"));
  group->BtnCreateTables()->click();
  EXPECT_EQ(storedRights(readers), QStringList{q("__users|*|1|1|1|1|1|0")});
  group->QRXTabPanel1()->setCurrentIndex(1);
  QApplication::processEvents();
  CCQRXList* rights = group->CCQRXListTables();
  rights->ActivateBtnPlusBtnMoins();
  EXPECT_TRUE(rights->PlusBtn()->isEnabled());
  rights->PlusBtn()->click();
  auto* right = qobject_cast<WindowPageRightsOfGroup*>(pageOf("__rights_of_groups"));
  ASSERT_NE(right, nullptr);
  right->QRXComboBoxTableName()->setEditText(q("__groups"));
  right->QRXComboBoxFieldName()->setEditText(q("*"));
  right->QRXCB__rights_of_groups_allow_read()->setChecked(true);
  ASSERT_TRUE(right->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  finish(right);
  // Checking only the read box sets the third flag alone. The __groups row comes first although it
  // was added second, so the result is not in order of insertion.
  EXPECT_EQ(storedRights(readers), (QStringList{q("__groups|*|0|0|1|0|0|0"), q("__users|*|1|1|1|1|1|0")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  finish(group);
}

// The lists are too narrow for their own "+" and "−" beside the count: the
// panel shows a pair below each, which adds and deletes as the list does.
TEST_P(UsersAndGroupsPanel, APlusAndAMinusBelowEachListAddAndDelete) {
  forgetSettings();
  logInAs("boss", "Chief!", true);
  CCPREFUsersAndGroups panel;
  panel.show();
  panel.DoReadThePreferences();
  struct Side {
    CCQRXList* list;
    QToolButton* add;
    QToolButton* remove;
    const char* table;
  };
  for (const Side& side :
       {Side{panel.CCQRXListGroups(), panel.PushButtonAddGroup(), panel.PushButtonRemoveGroup(), "__groups"},
        Side{panel.CCQRXListUsers(), panel.PushButtonAddUser(), panel.PushButtonRemoveUser(), "__users"}}) {
    SCOPED_TRACE(side.table);
    const QRect list = side.list->geometry();
    for (QToolButton* button : {side.add, side.remove}) {
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(panel.rect().contains(button->geometry()));
      EXPECT_GE(button->y(), list.bottom());
      EXPECT_TRUE(button->x() >= list.left() && button->geometry().right() <= list.right());
    }
    EXPECT_EQ(side.add->text(), q("+"));
    // The label is the typographic minus sign, U+2212, not the hyphen of the keyboard.
    EXPECT_EQ(side.remove->text(), q("\u2212"));
    // The list's information line is whole, with no button over it.
    QLabel* infos = side.list->InfosText();
    // A label narrower than its text would cut it off, so the width is measured against the text
    // in the label's own font.
    EXPECT_GE(infos->width(), infos->fontMetrics().horizontalAdvance(infos->text()));
    EXPECT_FALSE(side.list->PlusBtn()->isVisible());

    // Nothing chosen: nothing to delete.
    side.list->ActivateBtnPlusBtnMoins();
    EXPECT_TRUE(side.add->isEnabled());
    EXPECT_FALSE(side.remove->isEnabled());

    // "+": a new record's page.
    side.add->click();
    QRXPageWindow* page = pageOf(side.table);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mRowID, 0);
    finish(page);
  }

  // "−": the chosen user, once the question is answered yes.
  CCQRXList* users = panel.CCQRXListUsers();
  const qint64 before = scratch.count(q("__users"));
  const qint64 row = listRows(*users, {1}).indexOf(q("loner|-"));
  ASSERT_GE(row, 0);
  users->inListbox()->setListIndex(row);
  // The selection was made in code, so the buttons are brought up to date explicitly before the
  // minus button is checked.
  users->ActivateBtnPlusBtnMoins();
  ASSERT_TRUE(panel.PushButtonRemoveUser()->isEnabled());
  auto& dialogs = *qrxtest::doubles().dialogs;
  // Answers are queued before the click that asks for them. To this question 1 keeps the user and
  // 2 deletes him; the numbers depend on the question, and 2 declines the installation in the last
  // test.
  dialogs.messageAnswers.push_back(1);  // kept
  panel.PushButtonRemoveUser()->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(scratch.count(q("__users")), before);
  dialogs.messageAnswers.push_back(2);  // deleted
  panel.PushButtonRemoveUser()->click();
  EXPECT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(scratch.count(q("__users")), before - 1);
  // The count shows that exactly one user went, and this shows that it was the chosen one.
  EXPECT_EQ(scratch.count(q("__users"), q("user_name='loner'")), 0);
  EXPECT_FALSE(listRows(*users, {1}).contains(q("loner|-")));
}

TEST_P(UsersAndGroupsPanel, AUserWhoIsNoAdministratorChangesNothing) {
  forgetSettings();
  const qint64 staff = groupOf("Staff");
  const qint64 loner = idOf("loner");
  logInAs("clerk", "Open Sesame", false);
  // Taken before anything is attempted and compared at the very end, so that a write by any of the
  // steps between would show.
  const qint64 groupsBefore = scratch.count(q("__groups"));
  const qint64 usersBefore = scratch.count(q("__users"));
  const QStringList rightsBefore = storedRights(staff);

  CCPREFUsersAndGroups panel;
  panel.show();
  panel.DoReadThePreferences();
  for (CCQRXList* list : {panel.CCQRXListGroups(), panel.CCQRXListUsers()}) {
    list->ActivateBtnPlusBtnMoins();
    EXPECT_FALSE(list->PlusBtn()->isEnabled());
    // Nor is the panel's button that stands for it.
    EXPECT_FALSE(
        (list == panel.CCQRXListGroups() ? panel.PushButtonAddGroup() : panel.PushButtonAddUser())->isEnabled());
    // The command itself refuses, whatever led to it.
    list->DoAddRecord();
  }
  // One refusal for each list: the command checks the right itself and does not rely on its button
  // being disabled.
  EXPECT_EQ(alerts(), QStringList(2, CCQRXList::kEditionIsNotAllowedHere()));
  EXPECT_EQ(pageOf("__groups"), nullptr);
  EXPECT_EQ(pageOf("__users"), nullptr);

  // The pages are an administrator's: the factory makes none. Made all the
  // same, their commands write nothing.
  EXPECT_EQ(app->GetWindowPageForTableName(db, q("__groups"), staff, false, QString()), nullptr);
  // Building the page directly goes round the factory that has just refused, so the page's own
  // commands are tested without that first barrier.
  auto* group = QRXPageWindow::make<WindowPageGroup>(db, q("__groups"), staff);
  group->BeforeEditing();
  qrxtest::doubles().dialogs->messages.clear();
  auto drag = std::make_unique<QMimeData>();
  // The drag is put together by hand as one record of __users, so the refusal tested is that of
  // the receiving list.
  platform::writeDragItems(*drag, ListDrag::recordItems(q("__users"), 1, {loner}));
  CCQRXList* members = group->CCQRXListUsers();
  members->inListbox_DropObject(*members->inListbox(), *drag, Qt::CopyAction);
  group->InsertTableInGroupRights(q("__users"), false);
  group->BtnAllRead()->click();
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1").arg(loner)), 0);
  EXPECT_EQ(storedRights(staff), rightsBefore);
  // Three commands give two alerts, so the alerts alone do not account for each command; the two
  // checks above show that neither memberships nor rights changed.
  EXPECT_EQ(alerts(), QStringList(2, CCQRXList::kEditionIsNotAllowedHere()));
  finish(group);
  // A new group is not stored for rights rows the user may not write.
  auto* fresh = QRXPageWindow::make<WindowPageGroup>(db, q("__groups"), 0);
  fresh->BeforeEditing();
  fresh->QRXTFGroupName()->setText(q("Shadow"));
  qrxtest::doubles().dialogs->messages.clear();
  fresh->InsertTableInGroupRights(q("artist"), false);
  // Rights rows need a stored group to refer to. The id still being 0 shows that the refusal came
  // before the new group was saved, so no empty "Shadow" group is left over.
  EXPECT_EQ(fresh->mRowID, 0);
  EXPECT_EQ(alerts(), QStringList{CCQRXList::kEditionIsNotAllowedHere()});
  finish(fresh);
  EXPECT_EQ(scratch.count(q("__groups")), groupsBefore);
  EXPECT_EQ(scratch.count(q("__users")), usersBefore);
}

TEST_P(UsersAndGroupsPanel, WithoutTheTablesThePanelOffersToInstallThem) {
  // A database that never had users and groups, and nobody logged in.
  for (const char* table : {"__qrxlocks", "__user_logs", "__users_of_groups", "__rights_of_groups",
                            "__usersandgroups_preferences", "__users", "__groups"})
    ASSERT_TRUE(scratch.exec(q("DROP TABLE %1%2").arg(QLatin1String(table), isPostgres() ? q(" CASCADE") : QString())));
  // The tables were dropped through another connection, so the program's own view of the database
  // is refreshed, then the remembered users-and-groups database and the session are dropped,
  // before the check that none is found.
  db->Refresh(true);
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  QRXDatabaseModule::QRXEndSession();
  ASSERT_FALSE(QRXDatabaseModule::QRXHasUsersAndGroups(1));

  CCPREFUsersAndGroups panel;
  panel.show();
  panel.DoReadThePreferences();
  EXPECT_TRUE(panel.PushButtonInstall()->isVisible());
  EXPECT_EQ(panel.PushButtonInstall()->text(), q("Install Users and Groups…"));
  EXPECT_TRUE(panel.LabelNoUsersAndGroups()->isVisible());
  for (QWidget* part : {static_cast<QWidget*>(panel.CCQRXListGroups()), static_cast<QWidget*>(panel.CCQRXListUsers()),
                        static_cast<QWidget*>(panel.CheckBoxShowUsersList())})
    EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
  panel.DoSaveThePreferences();  // nothing to write, nothing refused
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  // Declined: nothing created.
  qrxtest::doubles().dialogs->messageAnswers.push_back(platform::MessageAnswer(2));
  QTest::mouseClick(panel.PushButtonInstall(), Qt::LeftButton);
  // The count is -1 when the table does not exist, unlike the 0 expected after the installation,
  // which means the table is there and empty.
  EXPECT_EQ(scratch.count(q("__groups")), -1);
  // No answer is queued for this click, and the installation goes ahead; only the first click was
  // told to decline.
  QTest::mouseClick(panel.PushButtonInstall(), Qt::LeftButton);
  for (const QString& table : QRXDatabaseModule::QRXUsersAndGroupsTables())
    EXPECT_EQ(scratch.count(table), 0) << table.toStdString();
  EXPECT_FALSE(panel.PushButtonInstall()->isVisible());
  EXPECT_TRUE(panel.CCQRXListGroups()->isVisible());
  EXPECT_TRUE(panel.CCQRXListUsers()->isVisible());
  // No user yet: whoever runs the program administers and adds the first.
  EXPECT_TRUE(QRXDatabaseModule::QRXIsCurrentUserAdmin());
  panel.CCQRXListGroups()->ActivateBtnPlusBtnMoins();
  EXPECT_TRUE(panel.CCQRXListGroups()->PlusBtn()->isEnabled());
}

// Runs each TEST_P above once per engine, with the engine's name in the test name. The guest id
// test is a plain TEST: it needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, UsersAndGroupsPanel,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
