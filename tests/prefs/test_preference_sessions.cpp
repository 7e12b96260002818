// The preferences window across user sessions, on an SQLite
// users-and-groups fixture with a scripted login: an administrator's
// showing left open when the session ends is put away, the next user lists
// only what he may see and his OK leaves the administrator panels' values
// alone; the administrator flag read from the users-and-groups database
// wherever it is, the key chord counting only where nobody logs in.
#include "PrefsTestSupport.h"

#include "appbase/PreferenceFunctions.h"

#include <QLineEdit>
#include <deque>

namespace {

using namespace QRXDatabaseModule;
using prefstest::PrefsTest;

// An administrator-only panel that keeps one text under its own key.
class KeyPanel : public CCPREFControl {
public:
  KeyPanel(QString title, bool admin, QWidget* keeper)
      : CCPREFControl(keeper), mTitle(std::move(title)), mAdmin(admin), mField(new QLineEdit(this)) {}
  QString mPreferenceNameDisplay() override { return mTitle; }
  bool mIsAdminPreference() override { return mAdmin; }
  QLineEdit* field() const { return mField; }

protected:
  void Hook_ReadThePreferences() override { mField->setText(Utilitaires::GetPrefValue(mTitle)); }
  void Hook_SaveThePreferences() override { Utilitaires::SetPrefValue(mTitle, mField->text(), false); }

private:
  QString mTitle;
  bool mAdmin;
  QLineEdit* mField;
};

class SessionPrefsTest : public PrefsTest {
protected:
  void SetUp() override {
    PrefsTest::SetUp();
    usersFile = sqliteFile(QStringLiteral("users.sqlite"));
    apptest::createUsersDatabase(usersFile);
    framework().runLogin = [this](const QRXDatabasePtr&) {
      if (logins.empty()) {
        program->requestQuit(0);
        return false;
      }
      const auto [user, admin] = logins.front();
      logins.pop_front();
      apptest::logIn(user, admin, false);
      return true;
    };
    saving = new KeyPanel(QStringLiteral("Records Saving"), false, keeper.get());
    numbering = new KeyPanel(QStringLiteral("Numbering System"), true, keeper.get());
    program->AddPreferencePanel(saving);
    program->AddPreferencePanel(numbering);
  }
  // The files registered in order, then connected together.
  static void connect(const QStringList& files) {
    for (const QString& file : files) QRXAppendDatabase(SQLiteDatabase::create(file), QString(), false);
    ASSERT_TRUE(QRXConnect());
  }
  QString plainFile() {
    const QString path = sqliteFile(QStringLiteral("plain.sqlite"));
    auto db = SQLiteDatabase::create(path);
    EXPECT_TRUE(db->CreateDatabaseFile());
    EXPECT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE \"media types\" (\"media id\" INTEGER PRIMARY KEY,\n"
                                              "  name VARCHAR(120), price NUMERIC(10,2));")));
    db->Close();
    return path;
  }

  QString usersFile;
  std::deque<std::pair<qint64, bool>> logins;
  KeyPanel* saving = nullptr;
  KeyPanel* numbering = nullptr;
};

TEST_F(SessionPrefsTest, AnAdministratorsShowingIsPutAwayAndTheNextUserSeesOnlyHisPanels) {
  connect({usersFile});
  Utilitaires::SetPrefValue(QStringLiteral("Numbering System"), QStringLiteral("stored by ann"), false);
  apptest::logIn(1, true, false);
  holdAdministratorChord(false);
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(listedTitles(*window), (QStringList{"Records Saving", "Numbering System"}));
  ASSERT_EQ(windowMenuItemsOf(window), 1);
  numbering->field()->setText(QStringLiteral("half typed"));

  // The session ends with the window open: out of sight, out of the
  // Window menu, nothing saved.
  logins = {{2, false}};
  program->EndUserSession();
  ASSERT_EQ(QRXCurrentUserID, 2);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(windowMenuItemsOf(window), 0);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("Numbering System")), QStringLiteral("stored by ann"));

  // Bob's showing, with the chord held: his own flag, his panels only; his
  // OK leaves the administrator panel's value as it was.
  holdAdministratorChord(true);
  choosePreferences();
  EXPECT_EQ(preferencesWindows().size(), 1);
  EXPECT_FALSE(window->mShowAdminPreferences);
  EXPECT_EQ(listedTitles(*window), QStringList{"Records Saving"});
  saving->field()->setText(QStringLiteral("bob's choice"));
  window->OK_Action();
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("Records Saving")), QStringLiteral("bob's choice"));
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("Numbering System")), QStringLiteral("stored by ann"));
}

TEST_F(SessionPrefsTest, TheFlagComesFromTheUsersDatabaseAndTheChordOnlyWhereNobodyLogsIn) {
  struct Case {
    const char* what;
    bool usersInSecondDatabase;
    bool withUsers;
    bool chord;
    bool expectedAdmin;
  };
  const std::vector<Case> cases = {
      {"users in database 2, chord held", true, true, true, false},
      {"users in database 2, an administrator", true, true, false, true},
      {"no users, chord held", false, false, true, true},
      {"no users, no chord", false, false, false, false},
  };
  const QString plain = plainFile();
  for (const Case& c : cases) {
    QRXDisconnect();
    theQrxDatabases.clear();
    QRXForgetUsersAndGroupsDatabase();
    connect(c.usersInSecondDatabase ? QStringList{plain, usersFile} : QStringList{plain});
    if (c.withUsers)
      apptest::logIn(2, c.expectedAdmin, false);
    else
      QRXEndSession();
    holdAdministratorChord(c.chord);
    choosePreferences();
    QRXPreferencesWindow* window = preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mShowAdminPreferences, c.expectedAdmin) << c.what;
    EXPECT_EQ(listedTitles(*window).contains(QStringLiteral("Numbering System")), c.expectedAdmin) << c.what;
  }
}

}  // namespace
