// Password columns of the bound text field: the masked entry alone, and
// the password column that never shows nor keeps a stored value and
// writes the typed password's argon2id hash only when the user typed one;
// then the generic page of __users and __groups on an administration
// fixture of an SQLite file and a PostgreSQL database, read back from
// another connection and checked by the login.
#include "fields/CCQRXTextField.h"
#include "fields/QRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "fields/TextFieldRules.h"
#include "records/Passwords.h"
#include "records/test_records_fixture.h"

#include <QTest>
#include <memory>

using recordstest::Engine;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A column counts as a password only as a table and field pair, compared without regard to case:
// "__USERS" with "User_Password" matches, while "user_password" under __groups or customer does
// not, and neither does group_password under __users_of_groups.
TEST(PasswordColumns, OnlyTheStoredPasswordsOfTheAdministrationTablesAreOnes) {
  struct Case {
    const char* table;
    const char* field;
    bool password;
  };
  for (const Case& c : {Case{"__users", "user_password", true}, Case{"__USERS", "User_Password", true},
                        Case{"__groups", "group_password", true}, Case{"__users", "user_name", false},
                        Case{"__groups", "user_password", false}, Case{"customer", "user_password", false},
                        Case{"__users_of_groups", "group_password", false}})
    EXPECT_EQ(TextFieldRules::isPasswordColumn(q(c.table), q(c.field)), c.password) << c.table << "." << c.field;
}

// SetPassword changes only how the entry is displayed. The value still loads, reads back and saves
// as plain text, which sets it apart from SetPasswordColumn, used by the fixture below.
TEST(PasswordColumns, TheMaskedEntryAloneStillWritesItsText) {
  QRXTextField field;
  field.SetFieldName(q("code"));
  field.SetPassword(true);
  EXPECT_TRUE(field.Password());
  EXPECT_EQ(field.echoMode(), QLineEdit::Password);
  field.SetValue(q("1234"));
  EXPECT_EQ(field.text(), q("1234"));
  DatabaseRecord record;
  field.SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("code")), q("1234"));
  field.SetPassword(false);
  EXPECT_FALSE(field.Password());
}

// The field is made a password column before the hash is given to it, so SetValue runs under the
// password rules, as it would when a record loads.
class PasswordField : public testing::Test {
protected:
  void SetUp() override {
    field.SetTableName(q("__users"));
    field.SetFieldName(q("user_password"));
    field.SetPasswordColumn(true);
    field.SetValue(cachedHash());
  }
  static QString cachedHash() { return qrxtest::cachedPasswordHash(q("Open Sesame")); }
  // Each call saves into a fresh record, so Contains tells whether this one save wrote the column.
  // A missing column means that the stored password is left alone, which is not the same as
  // writing an empty value.
  DatabaseRecord saved() {
    DatabaseRecord record;
    field.SaveToDatabaseRecord(record);
    return record;
  }
  QRXTextField field;
};

TEST_F(PasswordField, ShowsNothingOfTheStoredValueAndWritesNothingUntouched) {
  EXPECT_TRUE(field.IsPasswordColumn());
  EXPECT_TRUE(field.Password());
  EXPECT_TRUE(field.text().isEmpty());
  EXPECT_TRUE(field.GetValue().isEmpty());
  EXPECT_TRUE(field.GetPreviousValue().isEmpty());
  EXPECT_FALSE(field.PasswordTyped());
  EXPECT_FALSE(saved().Contains(q("user_password")));
  // Text set by code is no typing either.
  field.setText(q("set by a program"));
  EXPECT_FALSE(saved().Contains(q("user_password")));
}

TEST_F(PasswordField, ATypedPasswordIsWrittenAsItsHashOnly) {
  // Key events are needed here, because setText does not count as typing, as the test above shows.
  // The spaces and the quote check that the password reaches the hash unaltered.
  QTest::keyClicks(&field, q("n3w pass word'"));
  EXPECT_TRUE(field.PasswordTyped());
  EXPECT_TRUE(field.GetValue().isEmpty());  // what was typed is never read back
  const DatabaseRecord record = saved();
  // Stops the test here if nothing was written, since the checks below need a stored value to
  // examine.
  ASSERT_TRUE(record.Contains(q("user_password")));
  const QString stored = record.Column(q("user_password"));
  EXPECT_TRUE(Passwords::IsPasswordHash(stored));
  EXPECT_FALSE(stored.contains(q("n3w")));
  EXPECT_EQ(Passwords::CheckPassword(stored, q("n3w pass word'")), Passwords::Match::Yes);
  // The same letters in upper case must fail, so the password is hashed with its case as typed.
  EXPECT_EQ(Passwords::CheckPassword(stored, q("N3W PASS WORD'")), Passwords::Match::No);
}

TEST_F(PasswordField, ATextTypedThenErasedOrAValueGivenAgainWritesNothing) {
  QTest::keyClicks(&field, q("abc"));
  // Three backspaces undo the three letters of "abc". An entry left empty must write no column at
  // all, or erasing a slip would replace the stored password with the hash of an empty one.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_FALSE(saved().Contains(q("user_password")));
  QTest::keyClicks(&field, q("abc"));
  // Loading a value drops the "abc" still pending, so a password typed for one record cannot be
  // saved into the next.
  field.SetValue(cachedHash());  // the next record loads
  EXPECT_TRUE(field.text().isEmpty());
  EXPECT_FALSE(saved().Contains(q("user_password")));
}

// The generic page of an administration table, on both engines.
class GenericAdministrationPage : public recordstest::BothEngines {
protected:
  // The accounts are installed before the current user is set, because fixtureUserID looks up the
  // clerk's row in the database. Nothing is installed when the base fixture has skipped or failed.
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qrxtest::Administration content;
    content.groups = {{q("Staff")}};
    qrxtest::FixtureUser clerk;
    clerk.name = q("clerk");
    clerk.password = q("Open Sesame");
    clerk.hashed = true;
    clerk.groups = {q("Staff")};
    content.users = {clerk};
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
    // An administrator whose group may read and write both tables.
    using namespace QRXDatabaseModule;
    QRXCurrentUserID = qrxtest::fixtureUserID(*db, q("clerk"));
    QRXCurrentUserRights.is_admin = true;
    for (const char* table : {"__users", "__groups"})
      QRXCurrentGroupRights.push_back({q(table), q("*"), true, true, true, true, true, true});
  }
  // The page was built on db, so it is destroyed before the base fixture tears down.
  void TearDown() override {
    page.reset();
    BothEngines::TearDown();
  }
  // Opens the page on one row and returns the first generated control bound to the column, or null
  // if there is none or it is not a text field. Only the name "clerk" is looked up as a user;
  // every other name is taken for a group, so a test with a second user must extend this choice.
  // Each call replaces the previous page, so controls obtained from that page must not be used
  // afterwards.
  CCQRXTextField* open(const char* table, const char* keyName, const char* column) {
    const qint64 id = std::string(keyName) == "clerk" ? qrxtest::fixtureUserID(*db, q(keyName))
                                                      : qrxtest::fixtureGroupID(*db, q(keyName));
    page.reset(qrxfields::newDefaultPageWindow(db, q(table), id));
    page->BeforeEditing();
    for (CCQRXControl* c : page->generatedControls())
      if (c->GetFieldName() == q(column)) return qobject_cast<CCQRXTextField*>(c);
    return nullptr;
  }
  QString stored(const QString& sql) {
    RecordSetPtr rows = scratch.query(sql);
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("<none>");
  }
  std::unique_ptr<QRXWindowPageDefaut> page;
};

TEST_P(GenericAdministrationPage, TheUsersPasswordIsMaskedKeptUntouchedAndHashedWhenTyped) {
  const QString before = stored(q("select user_password from __users where user_name='clerk'"));
  CCQRXTextField* password = open("__users", "clerk", "user_password");
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->inTextField->IsPasswordColumn());
  EXPECT_TRUE(password->GetStringValue().isEmpty());
  EXPECT_TRUE(password->GetValue().isEmpty());
  EXPECT_TRUE(password->mPreviousValue.isEmpty());
  CCQRXTextField* name = nullptr;
  for (CCQRXControl* c : page->generatedControls())
    if (c->GetFieldName() == q("user_name")) name = qobject_cast<CCQRXTextField*>(c);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->inTextField->IsPasswordColumn());
  EXPECT_EQ(name->GetValue(), q("clerk"));

  name->inTextField->setText(q("clerk2"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << recordstest::alerts().join(u'|').toStdString();
  EXPECT_EQ(stored(q("select user_password from __users where user_name='clerk2'")), before);

  page->BeforeEditing();
  QTest::keyClicks(password->inTextField, q("fresh one"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  const QString after = stored(q("select user_password from __users where user_name='clerk2'"));
  EXPECT_NE(after, before);
  EXPECT_FALSE(after.contains(q("fresh")));
  // The login must accept the typed text against the new hash, which shows that the page and the
  // login agree on the format.
  EXPECT_GT(db->CheckUserLogin(q("clerk2"), q("fresh one")), 0);
}

TEST_P(GenericAdministrationPage, TheGroupsPasswordIsAPasswordColumnToo) {
  CCQRXTextField* password = open("__groups", "Staff", "group_password");
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->inTextField->IsPasswordColumn());
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  // Staff was created without a password, and coalesce turns its NULL into the text "NULL". An
  // untouched save must keep that NULL, and an empty string or a hash would both fail here.
  EXPECT_EQ(stored(q("select coalesce(group_password,'NULL') from __groups where group_name='Staff'")), q("NULL"));
  QTest::keyClicks(password->inTextField, q("team"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  const QString hash = stored(q("select group_password from __groups where group_name='Staff'"));
  EXPECT_EQ(Passwords::CheckPassword(hash, q("team")), Passwords::Match::Yes);
}

INSTANTIATE_TEST_SUITE_P(Engines, GenericAdministrationPage, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
