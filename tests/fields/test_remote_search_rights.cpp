// The linked field's search reads only what the user may read, on a music
// store in SQLite and PostgreSQL: the invoice page's customer name searches
// the customers and shows and searches their e-mail addresses too. Clara's
// group may read the customers but not their addresses; Ed's group may read
// both; Ann is an administrator in Clara's group. Before the database has
// users, everyone reads everything. The menu shows an address, and typing
// an address finds its customer, only for whoever may read the addresses.
#include "fields/QRXTextField.h"
#include "fixtures/MusicStore.h"
#include "records/test_records_fixture.h"
#include "support/AdministrationFixture.h"
#include "support/Doubles.h"
#include "users/LoginCheck.h"
#include "windows/WindowsTestSupport.h"

using recordstest::Engine;
using windowstest::q;

namespace {

class RemoteSearchRights : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), QString(), &error)) << error.toStdString();
    db = scratch.otherClient<QRXDatabase>();
    ASSERT_TRUE(db);
    ASSERT_TRUE(fixtures::createMusicStore(*db->mDatabase, fixtures::MusicStoreScale(), &error)) << error.toStdString();
    db->Refresh(true);
    QRXDatabaseModule::QRXAppendDatabase(db);
    const RecordSetPtr row = scratch.query(q("select LastName, Email from customer order by CustomerId"));
    ASSERT_TRUE(row && !row->IsEOF());
    lastName = row->IdxField(1).StringValue();
    email = row->IdxField(2).StringValue();
    ASSERT_FALSE(email.isEmpty());
    page = std::make_unique<windowstest::TestPage>(db, q("invoice"), 1);
    name = new QRXTextField(page->area);
    name->mTableName = q("customer");
    name->mFieldName = q("LastName");
    name->mJoinClause = q("JOIN Invoice USING (CustomerId)");
    name->mAllowRemoteSearch = true;
    name->mStartOrContainsRemoteSearch = 1;
    name->mRemoteSearchDisplay = q("Customer.Email");
    name->mRemoteSearchFields = q("Customer.Email");
    name->SetDatabase(db);
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }

  void installUsers() {
    qrxtest::Administration content;
    content.groups = {{q("Clerks")}, {q("Editors")}};
    qrxtest::FixtureUser clara, ed, ann;
    clara.name = q("clara");
    clara.groups = {q("Clerks")};
    ed.name = q("ed");
    ed.groups = {q("Editors")};
    ann.name = q("ann");
    ann.admin = true;
    ann.groups = {q("Clerks")};
    content.users = {clara, ed, ann};
    qrxtest::FixtureRight noAddress{q("Clerks"), q("customer"), q("Email")};
    noAddress.read = false;
    content.rights = {{q("Clerks"), q("invoice")},
                      {q("Clerks"), q("customer")},
                      noAddress,
                      {q("Editors"), q("invoice")},
                      {q("Editors"), q("customer")}};
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  }

  // The captions the search offers for the typed text.
  QStringList offered(const QString& typed) {
    name->setText(QString());
    name->setText(typed);
    QStringList captions;
    for (const platform::MenuItem& item : name->SearchResults()) captions << item.text;
    return captions;
  }
  // Whether the search shows the address, and whether typing the address
  // finds its customer.
  std::pair<bool, bool> revealed() {
    const bool shown = offered(lastName).join(u'\n').contains(email, Qt::CaseInsensitive);
    bool found = false;
    for (const QString& caption : offered(email)) found = found || caption.startsWith(lastName);
    return {shown, found};
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<windowstest::TestPage> page;
  QRXTextField* name = nullptr;
  QString lastName, email;
};

}  // namespace

TEST_P(RemoteSearchRights, TheAddressesShowAndAreSearchedOnlyForWhoMayReadThem) {
  EXPECT_EQ(revealed(), std::make_pair(true, true)) << "without users";
  installUsers();
  const struct {
    const char* user;
    bool mayRead;
  } users[] = {{"clara", false}, {"ed", true}, {"ann", true}, {"clara", false}};
  for (const auto& user : users) {
    SCOPED_TRACE(user.user);
    ASSERT_TRUE(qrxusers::CheckUserPassword(q(user.user), q("secret")));
    EXPECT_EQ(revealed(), std::make_pair(user.mayRead, user.mayRead));
    // The customer is still found by the name the user may read.
    EXPECT_FALSE(offered(lastName).filter(lastName).isEmpty());
  }
  EXPECT_TRUE(recordstest::alerts().isEmpty()) << recordstest::alerts().join(u'|').toStdString();
}

TEST_P(RemoteSearchRights, AQueryOfTheHolderThatReadsTheAddressIsRefused) {
  struct Composer : QObject, QRXTextFieldHolder {
    QString ComposeSQLSearch(QRXTextField*, const QString& quoted) override {
      return q("select CustomerId, LastName from customer where upper(Email) like upper('%") + quoted + q("%')");
    }
  } composer;
  name->SetHolder(&composer, &composer);
  EXPECT_FALSE(offered(email).isEmpty()) << "without users";
  installUsers();
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("clara"), q("secret")));
  EXPECT_TRUE(offered(email).isEmpty());
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("ed"), q("secret")));
  EXPECT_FALSE(offered(email).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteSearchRights, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
