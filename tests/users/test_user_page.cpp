// The user page on the administration fixture of an SQLite file and a
// PostgreSQL database, opened through the window factory, and again with
// the users-and-groups database as database 2: its design, every control
// loaded and saved (read back from another connection), the password field
// and its hash, the title, the groups list read from the users-and-groups
// database and the pages its rows open, the menu items its bases answer,
// and the running session left alone by a save.
#include "PageTestSupport.h"

#include "appbase/MenuModel.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXPicture.h"
#include "fields/QRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/Passwords.h"
#include "users/WindowPageUser.h"
#include "windows/QRXTabPanel.h"
#include "windows/QRXToolbarNavigation.h"

#include <QApplication>
#include <QToolButton>
#include <memory>

using namespace userstest;

namespace {

// Each test below runs once per engine listed at the end of the file. A test drives the page's own
// widgets, then reads the row through the fixture's separate scratch connection, so a value that
// only reached the widgets would not pass.
class UserPage : public AdministrationPageTest {
protected:
  // Row ID 0 opens the page for a user not stored yet; any other ID loads that row. The tests pair
  // each opened page with finish(page), except where closing the page is itself what is tested.
  WindowPageUser* openUser(qint64 rowID) { return open<WindowPageUser>("__users", rowID); }

  // The list's rows, each "group name|check".
  static QStringList groupRows(WindowPageUser& page) {
    QStringList rows;
    // Rows come in the grid's own order, so tests expecting several rows sort the result before
    // comparing.
    CommonListBox* grid = page.CCQRXListGroups()->inListbox();
    for (qint64 r = 0; r < grid->RowCount(); ++r)
      rows << grid->Cell(r, 0) + (isTicked(grid->Cell(r, 1)) ? q("|admin") : q("|-"));
    return rows;
  }
  // Gives eight cells: 0 the ID, 1 the name, 2 the stored password, 3 the OID, 4 to 6 the flags
  // for admin, trace and show-disconnect, 7 whether there is a signature. A failed query or an
  // unknown name gives an empty list, so callers check for size 8 before indexing.
  QStringList storedUser(const char* name) {
    // The OID is cast and coalesced so that a missing one reads as the text NULL instead of an
    // empty string. The name goes through QuoteString because tests look up names holding quotes,
    // such as clerk's desk.
    RecordSetPtr rows = scratch.query(
        q("select id_user,user_name,user_password,coalesce(cast(user_oid as varchar),'NULL'),is_admin,trace_user,"
          "show_disconnect_user,user_signature from __users where user_name=") +
        Database::QuoteString(q(name)));
    if (!rows || rows->IsEOF()) return {};
    QStringList cells;
    // IdxField counts from 1 while the list counts from 0: field 3, the password, lands in cell 2.
    for (int i = 1; i <= 3; ++i) cells << rows->IdxField(i).StringValue();
    cells << rows->IdxField(4).StringValue();
    for (int i = 5; i <= 7; ++i) cells << (rows->IdxField(i).BooleanValue() ? q("on") : q("off"));
    // Only the presence of a signature is told, so a comparison of this cell does not show whether
    // the picture's bytes changed.
    cells << (rows->IdxField(8).IsNull() ? q("NULL") : q("signature"));
    return cells;
  }
};

TEST_P(UserPage, DesignTextsAndTabOrder) {
  WindowPageUser* page = openUser(idOf("clerk"));
  ASSERT_NE(page, nullptr);
  // The designed size is the content's, below the menu bar and the toolbar.
  EXPECT_EQ(page->centralWidget()->size(), QSize(555, 422));
  EXPECT_EQ(page->minimumSize(), QSize(64, 64));
  EXPECT_EQ(page->LabelID()->text(), q("User ID"));
  EXPECT_EQ(page->LabelName()->text(), q("User Name"));
  EXPECT_EQ(page->LabelOID()->text(), q("OID"));
  EXPECT_EQ(page->LabelPassword()->text(), q("Password"));
  EXPECT_EQ(page->QRXCBAdminRights()->text(), q("Admin Rights"));
  EXPECT_EQ(page->QRXCBTraceUser()->text(), q("Trace User"));
  EXPECT_EQ(page->QRXCBAdminRights1()->text(), q("Show \"Disconnect User\" on Palette"));
  QRXTabPanel* tabs = page->QRXTabPanel1();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), q("Groups"));
  EXPECT_EQ(tabs->tabText(1), q("Signature"));
  // The Groups tab is in front on opening, which is why the saving test can treat the signature's
  // tab as not shown.
  EXPECT_EQ(tabs->currentIndex(), 0);
  // The column titles are one string separated by a tab; the second column, headed by a symbol,
  // holds the check that groupRows reads.
  EXPECT_EQ(page->CCQRXListGroups()->mColumnNames, q("Groups\t\U0001F50F"));
  EXPECT_NE(page->QRXToolbarNavigation1(), nullptr);
  // The fields follow the design's tab order.
  QStringList order;
  // References without a widget are skipped. The comparison is exact, so a control added to the
  // page must also be added to the expected list, at its place in the tab order.
  for (const QRXPageControlRef& ref : page->qrxcontrols)
    if (ref.widget()) order << ref.widget()->objectName();
  EXPECT_EQ(order, QStringList({q("QRXTFUserName"), q("QRXTFUserPassword"), q("QRXTFUserID"), q("QRXTFUserOID"),
                                q("QRXCBAdminRights"), q("QRXCBTraceUser"), q("QRXCBAdminRights1"),
                                q("CCQRXListGroups"), q("QRXPictureSignature")}));
  // The window keeps the right edge of the name field when it grows.
  page->resize(655, 422);
  // The window grew by 100, from 555 to 655; with its left edge fixed, the field was 403 wide
  // before and must now be 503.
  EXPECT_EQ(page->QRXTFUserName()->width(), 503);
}

TEST_P(UserPage, EveryControlLoadsTheStoredUser) {
  // The body runs once per database arrangement, so it has to leave the data fit for the next run.
  // A failing ASSERT returns from the lambda only, not from the whole test.
  inBothRegistries([&] {
    const qint64 clerk = idOf("clerk");
    WindowPageUser* page = openUser(clerk);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->QRXTFUserID()->text(), QString::number(clerk));
    EXPECT_FALSE(page->QRXTFUserID()->isEnabled());
    EXPECT_TRUE(page->QRXTFUserID()->isReadOnly());
    EXPECT_EQ(page->QRXTFUserName()->text(), q("clerk"));
    // The password loads as an empty field, not as the stored value. A save must therefore take an
    // empty field as unchanged, which the untouched-password test checks.
    EXPECT_TRUE(page->QRXTFUserPassword()->text().isEmpty());
    EXPECT_EQ(page->QRXTFUserPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->QRXTFUserOID()->text(), q("42"));
    // The OID differs from the ID above: both are read-only, but this field stays enabled.
    EXPECT_TRUE(page->QRXTFUserOID()->isEnabled());
    EXPECT_TRUE(page->QRXTFUserOID()->isReadOnly());
    EXPECT_FALSE(page->QRXCBAdminRights()->isChecked());
    EXPECT_TRUE(page->QRXCBTraceUser()->isChecked());
    EXPECT_TRUE(page->QRXCBAdminRights1()->isChecked());
    EXPECT_TRUE(page->QRXPictureSignature()->ContainsPicture());
    EXPECT_EQ(page->windowTitle(), q("Edit User (%1) (clerk)").arg(clerk));
    EXPECT_EQ(groupRows(*page), QStringList{q("Staff|-")});
    // Compared with the module's index rather than a fixed number, because the index depends on
    // the arrangement being run.
    EXPECT_EQ(page->CCQRXListGroups()->mListDatabaseIndex, QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex());
    // Filling the controls must not count as an edit, or a page merely opened would pass for
    // changed.
    EXPECT_FALSE(page->ContentsChanged());
    finish(page);
  });
}

TEST_P(UserPage, EveryControlSavesWhicheverTabIsInFront) {
  inBothRegistries([&] {
    const qint64 clerk = idOf("clerk");
    const QStringList before = storedUser("clerk");
    ASSERT_EQ(before.size(), 8);
    WindowPageUser* page = openUser(clerk);
    ASSERT_NE(page, nullptr);
    // The signature's tab is never shown: it is written all the same.
    page->QRXTFUserName()->setText(q("clerk's desk"));
    page->QRXCBAdminRights()->setChecked(true);
    page->QRXCBTraceUser()->setChecked(false);
    page->QRXCBAdminRights1()->setChecked(false);
    // Typed as key events, which QLineEdit reports through textEdited; setText does not emit that
    // signal.
    QTest::keyClicks(page->QRXTFUserPassword(), q("Clerk; 2nd"));
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    // The row is looked up by its new name, so finding it already shows that the rename and its
    // apostrophe were stored correctly.
    const QStringList after = storedUser("clerk's desk");
    ASSERT_EQ(after.size(), 8);
    EXPECT_EQ(after[0], before[0]);  // the id, never written
    EXPECT_EQ(after[3], q("42"));    // the OID as loaded
    // From cell 4 on come the three flags, in the order admin, trace, show-disconnect, and then
    // the signature, which must survive a save made from the other tab.
    EXPECT_EQ(after.mid(4), QStringList({q("on"), q("off"), q("off"), q("signature")}));
    EXPECT_TRUE(Passwords::IsPasswordHash(after[2]));
    EXPECT_GT(db->CheckUserLogin(q("clerk's desk"), q("Clerk; 2nd")), 0);
    // No clear text anywhere: neither in the row nor in the log.
    EXPECT_EQ(scratch.count(q("__users"), q("user_password like '%Clerk; 2nd%'")), 0);
    EXPECT_EQ(scratch.count(q("__user_logs"), q("action like '%Clerk; 2nd%'")), 0);
    // The title follows the new name once the record loads again.
    EXPECT_EQ(page->windowTitle(), q("Edit User (%1) (clerk)").arg(clerk));
    page->BeforeEditing();
    EXPECT_EQ(page->windowTitle(), q("Edit User (%1) (clerk's desk)").arg(clerk));
    EXPECT_TRUE(page->QRXTFUserPassword()->text().isEmpty());
    // Back as it was, for the next arrangement.
    ASSERT_TRUE(scratch.exec(q("update __users set user_name='clerk' where id_user=%1").arg(clerk)));
    finish(page);
  });
}

TEST_P(UserPage, AnUntouchedPasswordKeepsTheStoredValue) {
  // The three users cover different stored password values, and each must come back exactly as it
  // was.
  for (const char* name : {"clerk", "legacy", "disabled"}) {
    SCOPED_TRACE(name);
    const QStringList before = storedUser(name);
    WindowPageUser* page = openUser(idOf(name));
    ASSERT_NE(page, nullptr);
    // A change to another field gives the save something to write. The admin cell read back as on
    // then proves that the row was written, so an equal password cell is not just the result of a
    // skipped save.
    page->QRXCBAdminRights()->setChecked(true);
    ASSERT_TRUE(page->SaveChanges(QString(), QString()));
    const QStringList after = storedUser(name);
    ASSERT_EQ(after.size(), 8);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[4], q("on"));
    finish(page);
  }
}

TEST_P(UserPage, ANewUser) {
  WindowPageUser* page = openUser(0);
  ASSERT_NE(page, nullptr);
  // Before the first save the title is built from row ID 0 and an empty name.
  EXPECT_EQ(page->windowTitle(), q("Edit User (0) ()"));
  EXPECT_EQ(page->CCQRXListGroups()->inListbox()->RowCount(), 0);
  page->QRXTFUserName()->setText(q("newcomer"));
  QTest::keyClicks(page->QRXTFUserPassword(), q("welcome"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  // Titled as the stored user it now is.
  EXPECT_EQ(page->windowTitle(), q("Edit User (%1) (newcomer)").arg(idOf("newcomer")));
  const QStringList stored = storedUser("newcomer");
  ASSERT_EQ(stored.size(), 8);
  EXPECT_EQ(stored[3], q("NULL"));  // no OID on a new user
  EXPECT_TRUE(Passwords::IsPasswordHash(stored[2]));
  // This user was given no group, so a result above 0 speaks for the name and password, not for
  // the group rule tested further down.
  EXPECT_GT(db->CheckUserLogin(q("newcomer"), q("welcome")), 0);
  finish(page);

  // Saved without a password: no login until one is set.
  page = openUser(0);
  page->QRXTFUserName()->setText(q("no password"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  // An empty field on a new user is stored as NULL, not as the hash of an empty string; otherwise
  // the empty password tried next would match.
  EXPECT_EQ(scratch.count(q("__users"), q("user_name='no password' and user_password is null")), 1);
  EXPECT_LE(db->CheckUserLogin(q("no password"), q("")), 0);
  finish(page);
}

TEST_P(UserPage, TheGroupsListShowsExactlyTheMembershipsReadFromTheUsersDatabase) {
  const qint64 boss = idOf("boss");
  // Run before inBothRegistries, since inserting inside it would add the rows again for each
  // arrangement. Of the four rows expected below, these inserts supply Direction générale and one
  // Staff; the boss already had O'Brien's team and the other Staff. The list must show one row per
  // membership, duplicates included.
  const QString twice = q("insert into __users_of_groups (id_user,id_group) values (%1,%2)");
  ASSERT_TRUE(scratch.exec(twice.arg(boss).arg(groupOf("Direction générale"))));
  ASSERT_TRUE(scratch.exec(twice.arg(boss).arg(groupOf("Staff"))));
  inBothRegistries([&] {
    WindowPageUser* page = openUser(boss);
    ASSERT_NE(page, nullptr);
    QStringList rows = groupRows(*page);
    rows.sort();
    EXPECT_EQ(rows, QStringList({q("Direction générale|admin"), q("O'Brien's team|-"), q("Staff|-"), q("Staff|-")}));
    finish(page);
  });
}

TEST_P(UserPage, AGroupRowOpensTheGroupsPageOrWithOptionCommandTheGenericOne) {
  inBothRegistries([&] {
    WindowPageUser* page = openUser(idOf("clerk"));
    ASSERT_NE(page, nullptr);
    CCQRXList* list = page->CCQRXListGroups();
    const qint64 staff = groupOf("Staff");
    // With no key held, the double click must ask the factory for the group page; with Option and
    // Command together it must open the generic page on the same row.
    for (unsigned keys : {unsigned(platform::NoModifier), unsigned(platform::Option | platform::Command)}) {
      // Cleared on each pass so that the count below covers this double click alone.
      opened.clear();
      qrxtest::doubles().keys->held = keys;
      list->inListbox()->setListIndex(0);
      // The handler is called directly, without a real mouse click, so the list's focus is set by
      // hand.
      list->hasFocus = true;
      list->inListbox_DoubleClick(*list->inListbox(), 0);
      QRXPageWindow* group = nullptr;
      // The double click hands back no pointer, so the new page is found among the top-level
      // windows by its table.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QRXPageWindow*>(w); p && p->mTableName == q("__groups")) group = p;
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->mRowID, staff);
      EXPECT_EQ(group->mDatabase, QRXDatabaseModule::QRXGetUserAndGroupDatabase());
      if (keys == platform::NoModifier) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].kind, q("WindowPageGroup"));
      } else {
        EXPECT_TRUE(opened.empty());  // the factory's generic page, no group page asked for
      }
      finish(group);
    }
    // The held keys belong to a shared double, so they are released before the page is finished
    // and before other code reads them.
    qrxtest::doubles().keys->held = platform::NoModifier;
    finish(page);
  });
}

TEST_P(UserPage, AddingAGroupOffersTheOtherGroupsByName) {
  auto& dialogs = *qrxtest::doubles().dialogs;
  const qint64 clerk = idOf("clerk");  // in Staff
  WindowPageUser* page = openUser(clerk);
  ASSERT_NE(page, nullptr);
  // Answers are positions in the offered rows. Clerk is in Staff, which leaves Direction générale
  // at 0 and O'Brien's team at 1, so both are chosen.
  dialogs.choiceAnswers.push_back(QList<int>{0, 1});
  page->CCQRXListGroups()->PlusBtn()->click();
  ASSERT_EQ(dialogs.choiceRequests.size(), 1u);
  EXPECT_TRUE(dialogs.choiceRequests[0].multiple);
  EXPECT_EQ(dialogs.choiceRequests[0].rows,
            (std::vector<QStringList>{{q("Direction générale")}, {q("O'Brien's team")}}));
  QStringList rows = groupRows(*page);
  rows.sort();
  EXPECT_EQ(rows, QStringList({q("Direction générale|admin"), q("O'Brien's team|-"), q("Staff|-")}));
  // One membership from before plus the two chosen makes three.
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1").arg(clerk)), 3);
  // Every group taken: nothing to offer, said so.
  page->CCQRXListGroups()->PlusBtn()->click();
  // The count stays at 1, which shows that the second click opened no dialog.
  EXPECT_EQ(dialogs.choiceRequests.size(), 1u);
  EXPECT_EQ(alerts().back(), q("The user already belongs to every group."));
  finish(page);

  // A new user is stored first: the membership needs its key.
  page = openUser(0);
  page->QRXTFUserName()->setText(q("newcomer"));
  // The newcomer is in no group, so all three are offered by name and position 2 is Staff.
  dialogs.choiceAnswers.push_back(QList<int>{2});
  page->CCQRXListGroups()->PlusBtn()->click();
  // SaveChanges was not called here: finding the user shows that the plus button stored the row
  // itself.
  const qint64 newcomer = idOf("newcomer");
  ASSERT_GT(newcomer, 0);
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1 and id_group=%2").arg(newcomer).arg(groupOf("Staff"))),
            1);
  EXPECT_EQ(groupRows(*page), QStringList{q("Staff|-")});
  // Cancelled: nothing written.
  page->CCQRXListGroups()->PlusBtn()->click();
  // No answer was queued for the last click, which stands for a cancelled dialog; the one
  // membership for Staff remains.
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1").arg(newcomer)), 1);
  finish(page);
}

// A membership the database refuses only at COMMIT (a deferred check) is
// said once and leaves nothing written; the connection is left outside any
// transaction, and the next choice is written.
TEST_P(UserPage, AMembershipRefusedAtCommitIsSaidAndNothingIsWritten) {
  if (!isPostgres()) GTEST_SKIP() << "SQLite checks no constraint at COMMIT only";
  // Because the constraint trigger is initially deferred, the insert itself succeeds and the
  // exception comes at COMMIT. The page must therefore check the commit's outcome as well as the
  // insert's.
  ASSERT_TRUE(scratch.exec(q("create function refuse_membership() returns trigger language plpgsql as "
                             "$$ begin raise exception 'refused at commit'; end $$;"
                             "create constraint trigger refuse_at_commit after insert on __users_of_groups "
                             "deferrable initially deferred for each row execute function refuse_membership()")));
  auto& dialogs = *qrxtest::doubles().dialogs;
  const qint64 clerk = idOf("clerk");
  WindowPageUser* page = openUser(clerk);
  ASSERT_NE(page, nullptr);
  const qint64 before = scratch.count(q("__users_of_groups"), q("id_user=%1").arg(clerk));
  dialogs.choiceAnswers.push_back(QList<int>{0});
  page->CCQRXListGroups()->PlusBtn()->click();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: "))) << alerts()[0].toStdString();
  EXPECT_TRUE(alerts()[0].contains(q("refused at commit"))) << alerts()[0].toStdString();
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1").arg(clerk)), before);
  EXPECT_FALSE(db->mDatabase->InTransaction());

  ASSERT_TRUE(scratch.exec(q("drop trigger refuse_at_commit on __users_of_groups")));
  // The refused choice left nothing behind, so the same group can be picked again; this write
  // shows that the connection is still usable.
  dialogs.choiceAnswers.push_back(QList<int>{0});
  page->CCQRXListGroups()->PlusBtn()->click();
  EXPECT_EQ(scratch.count(q("__users_of_groups"), q("id_user=%1").arg(clerk)), before + 1);
  // Still the single alert from the refused attempt, so the successful one added none.
  EXPECT_EQ(alerts().size(), 1);
  finish(page);
}

// A user in no group cannot log in: each save of one says so, the row
// stored as typed all the same.
TEST_P(UserPage, SavingAUserInNoGroupSaysItCannotLogIn) {
  const QString warning = WindowPageUser::kSavedWithoutGroup() + u'\n' +
                          WindowPageUser::kSavedWithoutGroupExplanation();
  // Counts over the whole test, so the expected numbers are running totals: 1 after the first
  // user, 2 after loner, and still 2 at the end.
  const auto warnings = [&] { return alerts().count(warning); };
  WindowPageUser* page = openUser(0);
  ASSERT_NE(page, nullptr);
  page->QRXTFUserName()->setText(q("chief; \"2\""));
  // Admin rights make no exception: this user is still warned about having no group.
  page->QRXCBAdminRights()->setChecked(true);
  QTest::keyClicks(page->QRXTFUserPassword(), q("secret"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(warnings(), 1);
  EXPECT_EQ(storedUser("chief; \"2\"").value(4), q("on"));
  finish(page);

  for (const char* name : {"loner", "clerk"}) {
    page = openUser(idOf(name));
    ASSERT_NE(page, nullptr);
    // Toggled rather than set, so that there is a change to save whatever the stored flag is.
    page->QRXCBTraceUser()->setChecked(!page->QRXCBTraceUser()->isChecked());
    ASSERT_TRUE(page->SaveChanges(QString(), QString()));
    finish(page);
  }
  EXPECT_EQ(warnings(), 2);  // loner's, not clerk's

  // A new user stored to be given a group: not while the groups are offered.
  auto& dialogs = *qrxtest::doubles().dialogs;
  page = openUser(0);
  page->QRXTFUserName()->setText(q("joiner"));
  dialogs.choiceAnswers.push_back(QList<int>{2});
  page->CCQRXListGroups()->PlusBtn()->click();
  ASSERT_GT(idOf("joiner"), 0);
  EXPECT_EQ(groupRows(*page), QStringList{q("Staff|-")});
  EXPECT_EQ(warnings(), 2);
  // An ordinary save after the group was added must stay silent too, because the user now has
  // Staff.
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(warnings(), 2);
  finish(page);
}

TEST_P(UserPage, TheMenuItemsAreTheBasesAndPasteArrayWaitsForAGrid) {
  WindowPageUser* page = openUser(idOf("clerk"));
  ASSERT_NE(page, nullptr);
  // Makes this page the one that menu commands address, without relying on real window activation.
  MenuCommands::noteActivated(page);
  for (const char* item : {"FichierClose", "FichierImprimer", "FichierMiseEnPage", "EditArrayPaste"})
    EXPECT_TRUE(MenuCommands::hasHandler(q(item))) << item;
  // The command has a handler, yet dispatch reports false because no grid is there to take the
  // paste.
  EXPECT_FALSE(MenuCommands::dispatch(q("EditArrayPaste")));
  // Closing may delete the page, and QPointer then turns null instead of dangling. The test
  // accepts either a deleted or a hidden page.
  QPointer<WindowPageUser> alive(page);
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierClose")));
  QApplication::processEvents();
  EXPECT_TRUE(!alive || !alive->isVisible());
}

TEST_P(UserPage, SavingTheLoggedInUsersFlagsLeavesTheRunningSessionAlone) {
  const qint64 boss = idOf("boss");
  logInAdministrator(boss);
  // Set in the session only, so that a save which refreshed the session's rights from elsewhere
  // could show up in this value as well as in the flags.
  QRXDatabaseModule::QRXCurrentUserRights.user_oid = 7;
  // A copy taken before the save; the later variable named now is a reference, so it reads the
  // live rights after it.
  const QRXDatabaseModule::QRXUserRights before = QRXDatabaseModule::QRXCurrentUserRights;
  WindowPageUser* page = openUser(boss);
  ASSERT_NE(page, nullptr);
  page->QRXCBAdminRights()->setChecked(false);
  page->QRXCBTraceUser()->setChecked(true);
  page->QRXCBAdminRights1()->setChecked(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  // Shows that the flags did reach the row, without which an unchanged session would prove
  // nothing.
  EXPECT_EQ(storedUser("boss").mid(4, 3), QStringList({q("off"), q("on"), q("on")}));
  const QRXDatabaseModule::QRXUserRights& now = QRXDatabaseModule::QRXCurrentUserRights;
  EXPECT_EQ(std::tuple(now.is_admin, now.trace_user, now.show_disconnect_user, now.user_oid),
            std::tuple(before.is_admin, before.trace_user, before.show_disconnect_user, before.user_oid));
  EXPECT_EQ(QRXDatabaseModule::QRXCurrentUserID, boss);
  finish(page);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserPage,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
