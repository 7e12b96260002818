// Passwords: argon2id hashes checked with letter case, a plain-text value
// from before hashing accepted once and replaced by its hash, and the
// checks by user name and by user id.
#include "test_records_fixture.h"

#include "records/Passwords.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// Checks the hash functions alone, without a database. The answer has three values, so that a
// caller can tell a match with a hash from a match with plain text that still has to be replaced.
TEST(PasswordHashes, HashAndCheck) {
  const QString hash = Passwords::HashPassword(QStringLiteral("Open Sesame"));
  EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
  EXPECT_TRUE(Passwords::IsPasswordHash(hash));
  EXPECT_FALSE(hash.contains(QStringLiteral("Sesame")));
  EXPECT_NE(Passwords::HashPassword(QStringLiteral("Open Sesame")), hash);  // salted
  EXPECT_EQ(Passwords::CheckPassword(hash, QStringLiteral("Open Sesame")), Passwords::Match::Yes);
  // Letter case counts in passwords, unlike in user names.
  EXPECT_EQ(Passwords::CheckPassword(hash, QStringLiteral("open sesame")), Passwords::Match::No);
  EXPECT_EQ(Passwords::CheckPassword(hash, QString()), Passwords::Match::No);

  // A stored value that is not a hash is compared as text, again with letter case and over its
  // whole length: plai does not match plain.
  EXPECT_EQ(Passwords::CheckPassword(QStringLiteral("plain"), QStringLiteral("plain")), Passwords::Match::YesLegacy);
  EXPECT_EQ(Passwords::CheckPassword(QStringLiteral("plain"), QStringLiteral("PLAIN")), Passwords::Match::No);
  EXPECT_EQ(Passwords::CheckPassword(QStringLiteral("plain"), QStringLiteral("plai")), Passwords::Match::No);
  // A damaged hash string matches nothing.
  EXPECT_EQ(Passwords::CheckPassword(hash.left(hash.size() - 4), QStringLiteral("Open Sesame")), Passwords::Match::No);
}

// Runs each check on a database with two users whose stored passwords start as the plain text
// secret. One name holds an apostrophe, so name lookups have to quote it properly.
class PasswordChecks : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
    // tested here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    installUsers({{QStringLiteral("Clerk"), false, false}, {QStringLiteral("O'Neil"), false, false}});
  }
  // Reads the stored password directly, past the checks under test. Unless exactly one row has the
  // name it answers a question mark, which equals none of the expected values.
  QString stored(const QString& name) {
    RecordSetPtr rows = scratch.query(QStringLiteral("select user_password from __users where user_name=") +
                                      Database::QuoteString(name));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QStringLiteral("?");
  }
};

// Only a successful check may rewrite the stored value, and only while it is still plain text.
TEST_P(PasswordChecks, ALegacyPasswordIsAcceptedOnceThenHashed) {
  const qint64 clerk = userID(QStringLiteral("Clerk"));
  EXPECT_FALSE(db->CheckUserPassword(clerk, QStringLiteral("SECRET")));
  // The refused SECRET left the plain text as it was.
  EXPECT_EQ(stored(QStringLiteral("Clerk")), QStringLiteral("secret"));
  EXPECT_TRUE(db->CheckUserPassword(clerk, QStringLiteral("secret")));
  const QString hash = stored(QStringLiteral("Clerk"));
  EXPECT_TRUE(Passwords::IsPasswordHash(hash));
  EXPECT_TRUE(db->CheckUserPassword(clerk, QStringLiteral("secret")));
  EXPECT_FALSE(db->CheckUserPassword(clerk, QStringLiteral("Secret")));
  // Hashes are salted, so hashing again would have given another string. Equality shows that later
  // checks, right or wrong, do not write.
  EXPECT_EQ(stored(QStringLiteral("Clerk")), hash);
  EXPECT_FALSE(db->CheckUserPassword(9999, QStringLiteral("secret")));
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(PasswordChecks, ByNameInAnyLetterCase) {
  EXPECT_TRUE(db->CheckUserPassword(QStringLiteral("clerk"), QStringLiteral("secret")));
  EXPECT_TRUE(db->CheckUserPassword(QStringLiteral("o'neil"), QStringLiteral("secret")));
  // The quotes belong to the typed name and must not change the query. No user has that name, so
  // the answer is false.
  EXPECT_FALSE(db->CheckUserPassword(QStringLiteral("' or '1'='1"), QStringLiteral("secret")));
  EXPECT_FALSE(db->CheckUserPassword(QStringLiteral("nobody"), QStringLiteral("secret")));

  // Two users whose names differ only in letter case: neither name is enough.
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __users (user_name,user_password) values ('CLERK','x')")));
  // The name is spelt exactly as stored and the password is right, but CLERK now matches it too,
  // so the login is refused.
  EXPECT_FALSE(db->CheckUserPassword(QStringLiteral("Clerk"), QStringLiteral("secret")));
}

// Names are compared after Unicode case folding and with composed and decomposed accents treated
// alike; plain ASCII lowering would fail most of these cases.
TEST_P(PasswordChecks, NamesBeyondASCIIInAnyLetterCase) {
  installUsers({{QString::fromUtf8("José"), false, false},
                {QString::fromUtf8("Straße"), false, false},
                {QString::fromUtf8("Дмитрий"), false, false},
                {QString::fromUtf8("Ǆemal"), false, false}});
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Folding turns ß into ss, so STRASSE finds Straße. An accent is not dropped, so Jose does not
  // find José. The single letter Ǆ has upper, title and lower case forms that all match each
  // other.
  const Case cases[] = {
      {"José", true},    {"JOSÉ", true},    {"jose\xCC\x81", true},  // é decomposed
      {"Jose", false},   {"Straße", true},  {"STRASSE", true},      {"strasse", true},
      {"Дмитрий", true}, {"ДМИТРИЙ", true}, {"дмитрий", true},      {"Дмитри", false},
      {"ǆemal", true},   {"ǅEMAL", true},   {"DŽemal", false},  // D and Ž are two letters, not the one Ǆ
  };
  for (const Case& c : cases) {
    // The first accepted spelling of a name meets the plain text and later ones meet its hash, so
    // both kinds of stored value are checked.
    EXPECT_EQ(db->CheckUserPassword(QString::fromUtf8(c.typed), QStringLiteral("secret")), c.accepted) << c.typed;
    // The right name never makes a wrong password do.
    EXPECT_FALSE(db->CheckUserPassword(QString::fromUtf8(c.typed), QStringLiteral("SECRET"))) << c.typed;
  }
  // The first login by name replaced the legacy password by its hash.
  EXPECT_TRUE(Passwords::IsPasswordHash(stored(QString::fromUtf8("Straße"))));
  EXPECT_TRUE(alerts().isEmpty());
}

// Unknown name, null name and wrong password all give the same false and no message, so a caller
// cannot tell them apart.
TEST_P(PasswordChecks, AnUnknownNameIsAnsweredAsAWrongPassword) {
  EXPECT_FALSE(db->CheckUserPassword(QStringLiteral("nobody"), QStringLiteral("secret")));
  EXPECT_FALSE(db->CheckUserPassword(QString(), QStringLiteral("secret")));
  EXPECT_FALSE(db->CheckUserPassword(QStringLiteral("Clerk"), QStringLiteral("wrong")));
  // Names that fold together make the name ambiguous: neither logs in.
  ASSERT_TRUE(scratch.exec(QString::fromUtf8("insert into __users (user_name,user_password) values ('STRASSE','x')")));
  ASSERT_TRUE(
      scratch.exec(QString::fromUtf8("insert into __users (user_name,user_password) values ('Straße','secret')")));
  // Both new names fold to strasse. The exact spelling and the right password do not settle which
  // user is meant.
  EXPECT_FALSE(db->CheckUserPassword(QString::fromUtf8("Straße"), QStringLiteral("secret")));
  EXPECT_TRUE(alerts().isEmpty());
}

// The free functions take no database and find the one holding the users themselves, so the test
// first makes sure that database 1 has users and groups.
TEST_P(PasswordChecks, TheModuleChecksOnTheUsersDatabase) {
  ASSERT_TRUE(QRXHasUsersAndGroups(1));
  EXPECT_TRUE(QRXCheckUserPassword(userID(QStringLiteral("Clerk")), QStringLiteral("secret")));
  EXPECT_FALSE(QRXCheckUserPassword(userID(QStringLiteral("Clerk")), QStringLiteral("wrong")));
}

// Each TEST_P above runs once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, PasswordChecks, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
