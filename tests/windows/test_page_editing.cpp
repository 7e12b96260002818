// Preparing a record for editing (BeforeEditing) on an SQLite file and a
// PostgreSQL database: the load query and its failure, the record
// information, unknown bound fields, a new record, rights read from real
// rights rows, the user log, the Window menu; two users on two
// connections (the lock, the read-only record, a move to a free record);
// the included lists redrawn and the record counts of tab captions.
#include "WindowsTestSupport.h"

#include "appbase/MenuModel.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "grid/CommonListBox.h"
#include "records/Locks.h"
#include "records/Session.h"
#include "windows/CCQRXPage.h"
#include "windows/QRXTabPanel.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <map>
#include <memory>

using namespace windowstest;
using recordstest::Engine;
using namespace QRXDatabaseModule;

namespace {

// Runs each test once per engine, on the fixture's database db. The helpers read and write through
// scratch instead, so a test's own queries do not pass through the page's database. The session
// (current user, groups, rights) is global to the program, so the order is fixed: installUsers,
// then login, then BeforeEditing.
class PageEditing : public PageTest {
protected:
  // Users (name, administrator, traced) with the administration tables;
  // clerk and root belong to the group "clerks", whose rights rows follow;
  // alice and bob to "staff", which reads and writes every customer field.
  void installUsers() {
    // The administration tables must exist before the inserts below; 0 means they were installed.
    ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
    // PostgreSQL refuses the number 1 for a boolean column, so each engine gets its own literals.
    const auto flag = [this](bool on) {
      return on ? (isPostgres() ? q("true") : q("1")) : (isPostgres() ? q("false") : q("0"));
    };
    // For alice the values end in 0,1 on SQLite and false,true on PostgreSQL. The ids are left to
    // the database, which is why everything later finds users and groups by name.
    for (const auto& [name, admin, trace] : std::vector<std::tuple<const char*, bool, bool>>{
             {"alice", false, true}, {"bob", false, false}, {"clerk", false, true}, {"root", true, true}})
      ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password,is_admin,trace_user) values ('") +
                               q(name) + q("','secret',") + flag(admin) + u',' + flag(trace) + u')'));
    for (const char* group : {"clerks", "staff"})
      ASSERT_TRUE(scratch.exec(q("insert into __groups (group_name,is_admin) values ('") + q(group) + q("',") +
                               flag(false) + u')'));
    // The two tables are joined without a condition between them, and the where clause narrows
    // them to one group and two users: two membership rows.
    ASSERT_TRUE(
        scratch.exec(q("insert into __users_of_groups (id_user,id_group) select u.id_user,g.id_group "
                       "from __users u, __groups g where g.group_name='clerks' and u.user_name in ('clerk','root')")));
    ASSERT_TRUE(
        scratch.exec(q("insert into __users_of_groups (id_user,id_group) select u.id_user,g.id_group "
                       "from __users u, __groups g where g.group_name='staff' and u.user_name in ('alice','bob')")));
    // "*" stands for all fields of a table. The rows for Company and LastName must prevail over
    // it: a clerk may write FirstName, only read LastName, and not even read Company.
    const struct {
      const char* group;
      const char* table;
      const char* field;
      bool read;
      bool write;
    } rights[] = {{"clerks", "customer", "*", true, true},
                  {"clerks", "customer", "Company", false, false},
                  {"clerks", "customer", "LastName", true, false},
                  {"clerks", "employee", "*", true, false},
                  {"staff", "customer", "*", true, true}};
    // The group's id comes from a select on its name, so a name missing from __groups would insert
    // nothing and still succeed. After read and write the flags are fixed: no delete, table
    // visible, no administration rights, visible in the palette.
    for (const auto& r : rights)
      ASSERT_TRUE(
          scratch.exec(q("insert into __rights_of_groups (id_group,table_name,field_name,allow_read,allow_write,"
                         "allow_delete,allow_see_table,admin_rights,allow_see_table_in_palette) select id_group,'") +
                       q(r.table) + q("','") + q(r.field) + q("',") + flag(r.read) + u',' + flag(r.write) + u',' +
                       flag(false) + u',' + flag(true) + u',' + flag(false) + u',' + flag(true) +
                       q(" from __groups where group_name='") + q(r.group) + q("'")));
    // The rows went in through scratch, behind db's back, so db is refreshed before it is asked
    // whether it has users and groups.
    db->Refresh(true);
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
  }

  // Answers -1 unless exactly one user has the name, so a wrong name cannot pass for a real id.
  // IdxField counts columns from 1.
  qint64 userID(const QString& name) {
    RecordSetPtr rows = scratch.query(q("select id_user from __users where user_name='") + name + u'\'');
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }

  // What the login does: the user's flags, groups and the rights rows of
  // those groups, read from the database.
  void login(const QString& name) {
    RecordSetPtr user = scratch.query(q("select id_user,is_admin,trace_user from __users where user_name='") + name +
                                      u'\'');
    ASSERT_TRUE(user && user->RecordCount() == 1);
    QRXCurrentUserID = user->IdxField(1).IntegerValue();
    // The whole structure is reset, and the group and rights lists are emptied below, because
    // tests log in several users in turn and nothing of the previous one may remain.
    QRXCurrentUserRights = {};
    QRXCurrentUserRights.is_admin = user->IdxField(2).BooleanValue();
    QRXCurrentUserRights.trace_user = user->IdxField(3).BooleanValue();
    QRXCurrentGroupID.clear();
    QRXCurrentGroupRights.clear();
    RecordSetPtr groups = scratch.query(q("select id_group from __users_of_groups where id_user=") +
                                        QString::number(QRXCurrentUserID) + q(" order by id_users_of_group"));
    for (; groups && !groups->IsEOF(); groups->MoveNext()) QRXCurrentGroupID << groups->IdxField(1).IntegerValue();
    // One row per right of each group the user belongs to, in the order the rights were inserted.
    // Clerk gets four entries (three for customer, one for employee), alice only the "*" entry for
    // customer.
    RecordSetPtr rows = scratch.query(
        q("select r.table_name,r.field_name,r.allow_read,r.allow_write,r.allow_delete,r.allow_see_table,"
          "r.admin_rights,r.allow_see_table_in_palette from __rights_of_groups r join __users_of_groups m "
          "on m.id_group=r.id_group where m.id_user=") +
        QString::number(QRXCurrentUserID) + q(" order by r.id_rights_of_group"));
    for (; rows && !rows->IsEOF(); rows->MoveNext()) {
      // The column numbers follow the select list above; a change there must be repeated here.
      QRXGroupRights entry;
      entry.tableName = rows->IdxField(1).StringValue();
      entry.fieldName = rows->IdxField(2).StringValue();
      entry.allow_read = rows->IdxField(3).BooleanValue();
      entry.allow_write = rows->IdxField(4).BooleanValue();
      entry.allow_delete = rows->IdxField(5).BooleanValue();
      entry.allow_see_table = rows->IdxField(6).BooleanValue();
      entry.admin_rights = rows->IdxField(7).BooleanValue();
      entry.allow_see_table_in_palette = rows->IdxField(8).BooleanValue();
      QRXCurrentGroupRights.push_back(entry);
    }
  }

  // Gives one text per log row, oldest first, as table, record, action and user id: "customer 2
  // Modify record" followed by the id. A query that fails gives an empty list, the same as an
  // empty log.
  QStringList logLines() {
    QStringList lines;
    RecordSetPtr rows = scratch.query(
        q("select table_involved,record_id_involved,action,id_user from __user_logs order by id_user_log"));
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      lines << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue() + u' ' +
                   rows->IdxField(3).StringValue() + u' ' + rows->IdxField(4).StringValue();
    return lines;
  }

  // Gives the held locks, oldest first, as "customer 1" followed by the holder's id. It reads the
  // table itself, so it sees the locks of every connection.
  QStringList locks() {
    QStringList held;
    RecordSetPtr rows = scratch.query(q("select lock_table,lock_rowid,id_user from __qrxlocks order by id_qrxlock"));
    for (; rows && !rows->IsEOF(); rows->MoveNext())
      held << rows->IdxField(1).StringValue() + u' ' + rows->IdxField(2).StringValue() + u' ' +
                  rows->IdxField(3).StringValue();
    return held;
  }

  // The page of a customer with three fields of its own table.
  std::unique_ptr<TestPage> customerPage(QRXDatabasePtr database, qint64 rowID, const TestPage::Build& more = {}) {
    // The page is only built here; the test calls BeforeEditing itself. The extra controls of more
    // are added after the three fields but still during construction, so callers number theirs
    // from 4. A rowID of 0 stands for a new record.
    return std::unique_ptr<TestPage>(QRXPageWindow::make<TestPage>(database, q("customer"), rowID, [&](TestPage& p) {
      at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
      at(2, new TestField(p.area, q("last"), q("customer"), q("LastName")));
      at(3, new TestField(p.area, q("company"), q("customer"), q("Company")));
      if (more) more(p);
    }));
  }

  // The name must be that of a line edit on the page, since the result of findChild is used at
  // once.
  static QString text(QWidget* page, const char* name) { return page->findChild<QLineEdit*>(q(name))->text(); }
};

// ------------------------------------------------------------ load

TEST_P(PageEditing, LoadsTheRowWithOneQueryAndKeepsItsInformation) {
  // A second client on the same database that keeps the text of its selects, so that the page's
  // queries can be counted.
  auto recording = scratch.otherClient<RecordingDatabase>();
  ASSERT_NE(recording, nullptr);
  QRXAppendDatabase(recording);
  bool duringSeen = false;
  std::unique_ptr<TestPage> page = customerPage(recording, 1);
  // The fixture's database was registered first, so the appended one comes second.
  EXPECT_EQ(page->mDBIndex, 2);
  // The field starts empty, so filling it with "Luis" changes its text and fires the signal in the
  // middle of the load, the one moment when the flag can be seen set.
  QObject::connect(page->findChild<TestField*>(q("first")), &QLineEdit::textChanged,
                   [&] { duringSeen = page->isDuringBeforeEditing(); });
  // Forgets the selects made while the page was built; from here on only those of BeforeEditing
  // are counted.
  recording->selects.clear();
  page->BeforeEditing();
  EXPECT_EQ(recording->selects.value(0), q("select * from customer where customer.") + col("CustomerId") + q("=1"));
  // All three fields are filled from this one row, without a query of their own.
  EXPECT_EQ(recording->selects.size(), 1);
  EXPECT_TRUE(duringSeen);
  EXPECT_FALSE(page->isDuringBeforeEditing());
  EXPECT_EQ(text(page.get(), "first"), q("Luis"));
  EXPECT_EQ(text(page.get(), "last"), q("O'Hara"));
  ASSERT_NE(page->mRecordSet, nullptr);
  // The information lines in order, each value as the engine gives it.
  RecordSetPtr row = scratch.query(q("select _creationdate,_modificationdate,__last_user_id,_uuid from customer "
                                     "where CustomerId=1"));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  // The dates are compared with what the engine itself returns, since their text may differ
  // between engines. Each line ends in a carriage return, the last one included.
  EXPECT_EQ(page->tooltipInfos(), q("Creation Date: ") + row->IdxField(1).StringValue() + q("\rModification Date: ") +
                                      row->IdxField(2).StringValue() + q("\rLast User ID: 7\rUUID: b3a1-77\r"));
  EXPECT_EQ(page->windowTitle(), q("Edit Record customer (1)"));
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(PageEditing, ATableWithoutSystemColumnsHasNoInformation) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("invoice"), 2));
  page->BeforeEditing();
  // No lines at all, unlike a new customer record, which has the four captions without values.
  EXPECT_EQ(page->tooltipInfos(), QString());
  // Names that need quotes are written as the engine needs them.
  std::unique_ptr<TestPage> odd(QRXPageWindow::make<TestPage>(
      db, q("o'dd; name"), 1, [](TestPage& p) { new TestField(p.area, q("label"), q("o'dd; name"), q("a label")); }));
  // The table name holds a quote, a semicolon and a space, and the field name a space. The value
  // can only arrive if the load query quotes the table name properly.
  odd->BeforeEditing();
  EXPECT_EQ(odd->findChild<QLineEdit*>(q("label"))->text(), q("first"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(PageEditing, ALoadFailureIsReportedAndLeavesTheWindowReadOnly) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(
      db, q("nokey"), 5, [](TestPage& p) { new TestField(p.area, q("code"), q("nokey"), q("code")); }));
  // Dropped behind the model's back: the record's query is refused.
  ASSERT_TRUE(scratch.exec(q("DROP TABLE nokey")));
  // The table still existed when the page was built, so construction raised no alert and both
  // alerts below come from the load.
  page->BeforeEditing();
  const QStringList shown = alerts();
  // Must stop the test here if it fails, because the entries are read by index below.
  ASSERT_EQ(shown.size(), 2) << shown.join(q(" | ")).toStdString();
  EXPECT_TRUE(shown[0].startsWith(q("Database Error: "))) << shown[0].toStdString();
  // SQLite names the rows of a table without a key by their rowid; a
  // server's such table names none.
  EXPECT_EQ(shown[1], q("QRXPageWindow.BeforeEditing: mRecordSet is nil !\nselect * from nokey where ") +
                          (isPostgres() ? q("1=0") : q("nokey.rowid=5")));
  EXPECT_EQ(page->mRecordSet, nullptr);
  // No users are installed, so this state comes from the failed load and not from a lock.
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_FALSE(page->findChild<QLineEdit*>(q("code"))->isEnabled());
  EXPECT_EQ(page->windowTitle(), q("Edit Record nokey (5)"));  // the closing steps ran
}

TEST_P(PageEditing, AnUnknownTableIsReportedBeforeItsLoadFails) {
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("nosuch"), 1));
  page->BeforeEditing();
  const QStringList shown = alerts();
  // The same two alerts as for a failed load, after one from construction. No key is known for a
  // table that does not exist, so the condition is 1=0 on both engines.
  ASSERT_EQ(shown.size(), 3) << shown.join(q(" | ")).toStdString();
  EXPECT_EQ(shown[0], q("Table nosuch does not exist !"));  // construction
  EXPECT_TRUE(shown[1].startsWith(q("Database Error: ")));
  EXPECT_EQ(shown[2], q("QRXPageWindow.BeforeEditing: mRecordSet is nil !\nselect * from nosuch where 1=0"));
}

// A failed load keeps the previous record's values on screen: the window
// stays read-only until a record loads again.
TEST_P(PageEditing, AfterAFailedLoadTheNextLoadedRecordIsWritableAgain) {
  std::unique_ptr<TestPage> page = customerPage(db, 1);
  page->BeforeEditing();
  // Renaming makes the next load fail while keeping the rows, so the same table can be brought
  // back afterwards.
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE customer RENAME TO customer_gone")));
  // Setting mRowID and calling BeforeEditing again is how a window moves to another record; the
  // tests below do the same.
  page->mRowID = 2;
  page->BeforeEditing();
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_EQ(text(page.get(), "first"), q("Luis"));  // still the previous record
  EXPECT_FALSE(page->findChild<QLineEdit*>(q("first"))->isEnabled());
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE customer_gone RENAME TO customer")));
  // mRowID is still 2: the load that failed is simply repeated, and its success alone lifts the
  // read-only state.
  page->BeforeEditing();
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_EQ(text(page.get(), "first"), q("Leonie"));
  EXPECT_TRUE(page->findChild<QLineEdit*>(q("first"))->isEnabled());
}

TEST_P(PageEditing, BoundFieldsUnknownToTheirDatabaseAreReported) {
  TestField* withoutDatabase = nullptr;
  // Only the first of these five bindings is reported. A field name that carries another table,
  // the table "-", the field "__list__" and a control that had no database of its own all pass
  // without an alert.
  std::unique_ptr<TestPage> page = customerPage(db, 1, [&](TestPage& p) {
    at(4, new TestContainer(p.area, q("bad"), q("customer"), q("NoSuchField")));
    at(5, new TestContainer(p.area, q("dotted"), q("customer"), q("employee.Nothing")));
    at(6, new TestContainer(p.area, q("dash"), q("-"), q("Nothing")));
    at(7, new TestContainer(p.area, q("whole"), q("customer"), q("__list__")));
    // Unlike the containers, a TestField has no database until it is given one.
    withoutDatabase = at(8, new TestField(p.area, q("nodb"), q("customer"), q("Nothing")));
  });
  page->BeforeEditing();
  EXPECT_EQ(alerts(), QStringList({q("Unknown Field : \ncustomer.NoSuchField")}));
  EXPECT_EQ(withoutDatabase->mDatabase, db);  // given, not checked
}

// ------------------------------------------------------------ users

TEST_P(PageEditing, ANewRecordTakesNoLockAndIsLoggedWithRowIDZero) {
  installUsers();
  login(q("alice"));
  std::unique_ptr<TestPage> page = customerPage(db, 0);
  page->BeforeEditing();
  EXPECT_TRUE(locks().isEmpty());
  EXPECT_TRUE(calls().contains(q("first.Populate")));  // given the empty result
  EXPECT_EQ(text(page.get(), "first"), QString());
  EXPECT_TRUE(page->findChild<QLineEdit*>(q("first"))->isEnabled());
  EXPECT_FALSE(page->IsReadOnly());
  // Alice is a traced user, so even a record that has no row yet leaves a line, with 0 as its id.
  EXPECT_EQ(logLines(), QStringList({q("customer 0 Modify record ") + QString::number(userID(q("alice")))}));
  // A new record's information has its lines, without values.
  EXPECT_EQ(page->tooltipInfos(), q("Creation Date: \rModification Date: \rLast User ID: \rUUID: \r"));
  EXPECT_EQ(page->windowTitle(), q("Edit Record customer (0)"));
}

TEST_P(PageEditing, TheLogHasALineOnlyForATracedUser) {
  installUsers();
  login(q("bob"));
  // The page is a temporary and is destroyed at the end of the statement. Bob is not traced.
  customerPage(db, 1)->BeforeEditing();
  EXPECT_TRUE(logLines().isEmpty());
  login(q("clerk"));
  customerPage(db, 2)->BeforeEditing();
  // The list holds the whole log, so this also confirms that Bob's visit left nothing behind.
  EXPECT_EQ(logLines(), QStringList({q("customer 2 Modify record ") + QString::number(userID(q("clerk")))}));
}

TEST_P(PageEditing, RightsHideAndDisableFieldByField) {
  installUsers();
  login(q("clerk"));
  TestContainer* representative = nullptr;
  std::unique_ptr<TestPage> page = customerPage(db, 1, [&](TestPage& p) {
    // Bound to employee through a join, so the rights of employee apply and not those of customer:
    // clerks may read it but not write it, which disables it without hiding it.
    representative = at(4, new TestContainer(p.area, q("rep"), q("employee"), q("LastName")));
    representative->SetJoinClause(q("JOIN customer ON employee.EmployeeId=customer.SupportRepId"));
  });
  QLineEdit* company = page->findChild<QLineEdit*>(q("company"));
  page->BeforeEditing();
  // Company may not be read: hidden and disabled. LastName may be read but not written: visible
  // and disabled. FirstName has no row of its own and falls under "*": enabled.
  EXPECT_TRUE(company->isHidden());
  EXPECT_FALSE(company->isEnabled());
  EXPECT_FALSE(page->findChild<QLineEdit*>(q("last"))->isHidden());
  EXPECT_FALSE(page->findChild<QLineEdit*>(q("last"))->isEnabled());
  EXPECT_TRUE(page->findChild<QLineEdit*>(q("first"))->isEnabled());
  EXPECT_FALSE(representative->isEnabled());
  EXPECT_FALSE(representative->isHidden());
  // A field the user may not read is not filled, and not readable.
  EXPECT_EQ(company->text(), QString());
  EXPECT_EQ(text(page.get(), "last"), q("O'Hara"));
  EXPECT_EQ(representative->GetValue(), q("O'Hara"));
  // Text is put in by hand so that the empty answer below can only come from the missing right,
  // not from an empty field.
  company->setText(q("set from outside"));
  EXPECT_EQ(page->GetFieldValue(q("customer.Company")), QString());
  EXPECT_EQ(page->GetFieldValue(q("customer.LastName")), q("O'Hara"));
  // The next record keeps them so (rights only hide and disable).
  page->mRowID = 2;
  page->BeforeEditing();
  EXPECT_TRUE(company->isHidden());
  // The load passes over a field the user may not read: it neither fills nor clears it, so the
  // text set by hand is still there.
  EXPECT_EQ(company->text(), q("set from outside"));
  EXPECT_EQ(text(page.get(), "first"), q("Leonie"));
}

TEST_P(PageEditing, AnAdministratorGetsNoRightsApplied) {
  installUsers();
  // Root is also in "clerks", so login loads the same restricting rows as for clerk. Only is_admin
  // keeps them from being applied, and Company shows its value.
  login(q("root"));
  std::unique_ptr<TestPage> page = customerPage(db, 1);
  page->BeforeEditing();
  for (const char* name : {"first", "last", "company"}) {
    EXPECT_FALSE(page->findChild<QLineEdit*>(q(name))->isHidden()) << name;
    EXPECT_TRUE(page->findChild<QLineEdit*>(q(name))->isEnabled()) << name;
  }
  EXPECT_EQ(text(page.get(), "company"), q("Embraer"));
}

TEST_P(PageEditing, WithoutUsersAndGroupsNothingIsLockedOrRestricted) {
  std::unique_ptr<TestPage> page = customerPage(db, 1);
  page->BeforeEditing();
  // Company is the field that clerks may not read; without rights rows it is an ordinary field.
  EXPECT_TRUE(page->findChild<QLineEdit*>(q("company"))->isEnabled());
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_TRUE(alerts().isEmpty());
}

// Alice works in this program, Bob in another one on a second connection.
TEST_P(PageEditing, ARecordHeldByAnotherUserIsShownReadOnlyUntilAMoveFindsAFreeOne) {
  installUsers();
  const qint64 alice = userID(q("alice"));
  const qint64 bob = userID(q("bob"));
  auto bobsProgram = scratch.otherClient();
  ASSERT_NE(bobsProgram, nullptr);
  // The current user is global, so Bob must be logged in while his connection takes the lock, or
  // the lock would not carry his id. Alice follows before the page is built.
  login(q("bob"));
  ASSERT_EQ(bobsProgram->LockRecordOfTable(q("customer"), 1), 0);
  login(q("alice"));

  TestField* designDisabled = nullptr;
  TestContainer* container = nullptr;
  CCQRXPage* host = nullptr;
  std::unique_ptr<TestPage> page = customerPage(db, 1, [&](TestPage& p) {
    designDisabled = at(4, new TestField(p.area, q("credit"), q("customer"), q("Credit")));
    // Disabled before any read-only state, to check that lifting that state enables only what it
    // had disabled itself.
    designDisabled->setEnabled(false);
    container = at(5, new TestContainer(p.area, q("born"), q("customer"), q("Born")));
    // A page control with a container inside it: the read-only state must reach nested controls
    // too, here the inner line edit "inHost_inner".
    host = new CCQRXPage(p.area);
    host->EmbedWithin(new TestContainer(nullptr, q("inHost"), q("customer"), q("Active")), 0, 0);
    p.addToolBar(q("Navigation"))->addAction(q("Next"));
  });
  QToolBar* toolbar = page->findChild<QToolBar*>();
  page->BeforeEditing();
  EXPECT_EQ(alerts(),
            QStringList({q("This record has already been opened by 'bob'\nAll fields are set to read-only.")}));
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_EQ(text(page.get(), "first"), q("Luis"));  // shown all the same
  for (QWidget* w : std::initializer_list<QWidget*>{page->findChild<QLineEdit*>(q("first")), container, host, toolbar,
                                                    page->findChild<QLineEdit*>(q("inHost_inner"))})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // Alice's failed attempt leaves no row of her own.
  EXPECT_EQ(locks(), QStringList({q("customer 1 ") + QString::number(bob)}));

  // The move that a navigation makes: a free record.
  page->mRowID = 2;
  page->BeforeEditing();
  // alerts() keeps what earlier calls showed, so 1 means that this move raised nothing new.
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_FALSE(page->IsReadOnly());
  EXPECT_EQ(text(page.get(), "first"), q("Leonie"));
  for (QWidget* w : std::initializer_list<QWidget*>{page->findChild<QLineEdit*>(q("first")), container, host, toolbar,
                                                    page->findChild<QLineEdit*>(q("inHost_inner"))})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(designDisabled->isEnabled());  // not the read-only state's doing
  EXPECT_EQ(locks(), QStringList({q("customer 1 ") + QString::number(bob), q("customer 2 ") + QString::number(alice)}));

  // Back to Bob's record: read-only again, and the lock of record 2 given back.
  page->mRowID = 1;
  // The lock of the record being left is given back even though the new record cannot be locked:
  // Alice's row for customer 2 goes, Bob's for customer 1 stays.
  page->BeforeEditing();
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_EQ(alerts().size(), 2);
  EXPECT_EQ(locks(), QStringList({q("customer 1 ") + QString::number(bob)}));
}

TEST_P(PageEditing, ASecondWindowOfTheSameUserIsReadOnlyAndItsCloseKeepsTheFirstOnesLock) {
  installUsers();
  login(q("alice"));
  const QString aliceHolds = q("customer 3 ") + QString::number(userID(q("alice")));
  std::unique_ptr<TestPage> first = customerPage(db, 3);
  first->BeforeEditing();
  std::unique_ptr<TestPage> second = customerPage(db, 3);
  // A lock belongs to one window, not to the user: the second window is refused although Alice
  // herself holds the record.
  second->BeforeEditing();
  EXPECT_EQ(alerts(),
            QStringList({q("This record has already been opened by 'alice'\nAll fields are set to read-only.")}));
  EXPECT_TRUE(second->IsReadOnly());
  // Preparing the same record again in the first window is no conflict.
  first->BeforeEditing();
  EXPECT_FALSE(first->IsReadOnly());
  second->show();
  second->close();
  // The second window never got the lock, so its close must not release it; only the first
  // window's close empties the table.
  EXPECT_EQ(locks(), QStringList({aliceHolds}));
  first->show();
  first->close();
  EXPECT_TRUE(locks().isEmpty());
  EXPECT_EQ(calls().count(q("page.Close")), 2);
}

TEST_P(PageEditing, TheWindowMenuListsThePreparedWindowOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Set before the application is created, so that its preferences go to the temporary folder and
  // not to the user's own.
  Preference::overrideConfigFolder(folder.path());
  auto app = std::make_unique<SimpleApplication>();
  auto bar = std::make_shared<MenuBar>();
  bar->append(MenuItem::create(q("FileMenu"), q("File")));
  app->setMenuBar(bar);
  app->Event_Open();
  // Stopped so that no timer tick touches the menu while the test reads it.
  app->menuTimer().stop();
  {
    // The inner block destroys the page while the application and its menu still exist.
    std::unique_ptr<TestPage> page = customerPage(db, 1);
    page->BeforeEditing();
    page->BeforeEditing();
    MenuItem::Ptr menu = app->windowMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Only items tagged with this page count; the tag is read only where there is one. Two calls
    // of BeforeEditing must give one entry.
    for (int i = 0; i < menu->count(); ++i)
      if (menu->item(i)->hasWindowTag() && menu->item(i)->windowTag() == page.get()) entries << menu->item(i)->text();
    EXPECT_EQ(entries, QStringList({q("Edit Record customer (1)")}));
  }
  app.reset();
  // The menu bar is still held by bar and outlives the application, so the pointer to it is
  // cleared. The preferences and the folder override are global as well and are undone before the
  // temporary folder is deleted.
  MenuBar::setApplication(nullptr);
  Utilitaires::mLocalPreferences.reset();
  Preference::overrideConfigFolder(QString());
}

// ------------------------------------------------------------ events

class ListEvents : public CCQRXListOwner {
public:
  void WindowBeforeEditing(CCQRXList& list) override { calls() << list.objectName() + q(".WindowBeforeEditing"); }
};

// The list belongs to holder, as its Qt parent; the returned pointer is only for the test's use.
// The two field names tie an invoice to the customer on the page through CustomerId.
CCQRXList* invoiceList(QWidget* holder, const QString& name, CCQRXListOwner* owner = nullptr) {
  auto* list = new CCQRXList(holder);
  list->setObjectName(name);
  list->mTableName = q("invoice");
  list->mFatherFieldName = q("customer.CustomerId");
  list->mSonFieldName = q("invoice.CustomerId");
  if (owner) list->setListOwner(owner);
  return list;
}

TEST_P(PageEditing, WindowBeforeEditingReachesTheWindowThenEachIncludedList) {
  // Declared before the page, so it is destroyed after the lists that point to it.
  ListEvents owner;
  std::unique_ptr<TestPage> page = customerPage(db, 1, [&](TestPage& p) {
    invoiceList(p.area, q("first"), &owner);
    invoiceList(p.area, q("second"), &owner);
  });
  calls().clear();
  page->CallWindowbeforeediting();
  EXPECT_EQ(calls(), QStringList({q("page.WindowBeforeEditing"), q("first.WindowBeforeEditing"),
                                  q("second.WindowBeforeEditing")}));
  EXPECT_FALSE(page->AfterEditing());
  // A second page without lists, while the first still exists: only its own event may appear, none
  // from the first page's lists.
  std::unique_ptr<TestPage> plain = customerPage(db, 2);
  calls().clear();
  plain->CallWindowbeforeediting();
  EXPECT_EQ(calls(), QStringList({q("page.WindowBeforeEditing")}));
}

// Step by step: which included lists are redrawn (those on screen), which
// are only counted (those of a hidden tab of a panel that shows counts),
// where the focus ends and what the captions become.
TEST_P(PageEditing, IncludedListsOnScreenAreRedrawnAndTabsShowTheirCounts) {
  std::map<CCQRXList*, qint64> counts;
  QStringList seen;
  // Plays the lists' counting: each list counts what the test gives it.
  QRXIncludedLists::setWatcher([&](CCQRXList& list, const QString& call) {
    seen << list.objectName() + u' ' + call;
    // Looks the list up first, because counts[&list] alone would insert a 0 for lists that were
    // given no count.
    if (counts.count(&list)) list.mActualRecordCount = counts[&list];
  });
  QRXTabPanel* tabs = nullptr;
  QRXTabPanel* plain = nullptr;
  CCQRXList* onFirstTab = nullptr;
  std::unique_ptr<TestPage> page = customerPage(db, 1, [&](TestPage& p) {
    invoiceList(p.area, q("onWindow"));
    tabs = new QRXTabPanel(p.area);
    tabs->showRecordCountInTab = true;
    auto* invoices = new QWidget;
    auto* tracks = new QWidget;
    // This caption already ends in a number in brackets. The count takes the place of that part
    // and of the space before it: "Invoices (2019)" becomes "Invoices(2)".
    tabs->addTab(invoices, q("Invoices (2019)"));
    tabs->addTab(tracks, q("Tracks"));
    tabs->addTab(new QWidget, q("Notes"));
    onFirstTab = invoiceList(invoices, q("A"));
    counts[onFirstTab] = 2;
    counts[invoiceList(tracks, q("B"))] = 2;
    // Tracks holds two lists, with counts 2 and 7. Its caption shows 7, not their sum 9.
    counts[invoiceList(tracks, q("C"))] = 7;
    // A page panel (not a tab panel) and a panel without counts, whose
    // lists lie on page numbers the counted panel does not have.
    auto* pages = new QStackedWidget(p.area);
    for (int i = 0; i < 5; ++i) pages->addWidget(new QWidget);
    invoiceList(pages->widget(4), q("D"));
    plain = new QRXTabPanel(p.area);
    for (const char* caption : {"One", "Two", "Three", "Four (3)"}) plain->addTab(new QWidget, q(caption));
    invoiceList(plain->widget(3), q("E"));
  });
  seen.clear();  // the panels' own opening redraws
  page->show();
  // Qt reports a focus widget only for an active window, so the focus check below needs this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  page->BeforeEditing();
  // A, on the tab in front, is redrawn twice, the list on the window itself once. B and C, on a
  // hidden tab, are only counted, and D and E get no call at all.
  EXPECT_EQ(seen, QStringList({q("onWindow RedrawListbox(false, false)"), q("A RedrawListbox(false, false)"),
                               q("A RedrawListbox(false, false)"), q("B RecalcTheRecords"), q("C RecalcTheRecords")}));
  EXPECT_EQ(tabs->tabText(0), q("Invoices(2)"));
  EXPECT_EQ(tabs->tabText(1), q("Tracks(7)"));
  EXPECT_EQ(tabs->tabText(2), q("Notes"));
  EXPECT_EQ(plain->tabText(3), q("Four (3)"));
  // Delivers events still pending, so that the focus has settled before it is read.
  QApplication::processEvents();
  QWidget* focused = QApplication::focusWidget();
  EXPECT_TRUE(focused == onFirstTab || onFirstTab->isAncestorOf(focused))
      << (focused ? focused->objectName().toStdString() : "none");

  // Again: one count per caption, never a second one.
  counts[onFirstTab] = 0;
  // A count of 0 is shown too, and it replaces the earlier "(2)" instead of being added after it.
  page->BeforeEditing();
  EXPECT_EQ(tabs->tabText(0), q("Invoices(0)"));
  EXPECT_EQ(tabs->tabText(1), q("Tracks(7)"));
}

// Each test above runs once per engine, with the engine in its name; isPostgres() and col() cover
// the places where the expected text differs.
INSTANTIATE_TEST_SUITE_P(Engines, PageEditing, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
