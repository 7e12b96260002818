// The database location panel and the start-up's location window, on a
// temporary preference store, the keyring double (reachable or not) and an
// application whose server hooks are scripted and counted.
#include "PrefsTestSupport.h"

#include "appbase/Captions.h"
#include "appbase/Exceptions.h"
#include "appbase/PreferenceFunctions.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "prefs/QRXPrefsDatabaseLocationWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace Utilitaires;

// Decoding is explicit because the literals hold non-ASCII text, such as the accented window title
// compared further down.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Counts every question the panel may put to the application about its
// server, and answers whether an online update is configured.
class CountingApp : public apptest::ScriptedApp {
public:
  // One tally shared by the five server hooks below. HasOnlineUpdate() is left out of it, so a
  // test can demand zero server questions while the panel still asks about updates.
  int serverQuestions = 0;
  bool onlineUpdate = false;
  // Like the four hooks after it, this counts the call and then delegates, so the values a test
  // scripts on the base class still answer.
  QString ChooseBestIPforQRXServer() override {
    ++serverQuestions;
    return ScriptedApp::ChooseBestIPforQRXServer();
  }
  qint64 GetQRXServerIPPort() override {
    ++serverQuestions;
    return ScriptedApp::GetQRXServerIPPort();
  }
  QString GetQRXServerSchema() override {
    ++serverQuestions;
    return ScriptedApp::GetQRXServerSchema();
  }
  QString GetQRXServerUserName() override {
    ++serverQuestions;
    return ScriptedApp::GetQRXServerUserName();
  }
  QString GetQRXServerPassword() override {
    ++serverQuestions;
    return ScriptedApp::GetQRXServerPassword();
  }
  bool HasOnlineUpdate() override { return onlineUpdate; }
};

class LocationTest : public prefstest::PrefsTest {
protected:
  // Replaces the application the base fixture built with a CountingApp and repeats the
  // installation steps on it. The panel member already exists by now, since member initialisers
  // run before SetUp(), so a test must set its scripted answers before calling
  // DoReadThePreferences(), not before the panel is built.
  void SetUp() override {
    PrefsTest::SetUp();
    // The same start as the fixture's, with the counting application.
    app.reset();
    // The old application is destroyed first. Passing the new object straight to reset() would
    // construct it while the previous one was still alive.
    auto* made = new CountingApp;
    app.reset(made);
    made->setVersion(0, 5, 0, SimpleApplication::Development, 1);
    made->setMenuBar(bar);
    InitPreferences();
    made->InstallWindowMenu();
    made->BindApplicationMenuHandlers();
    // Both are plain pointers into what app owns. program has to follow, because the application
    // made before this one is gone.
    program = counting = made;
  }

  static QString service() { return QRXApplication::keyringService(); }
  static QMap<QString, QString>& keyring() { return qrxtest::doubles().secrets->entries; }
  // Entries are keyed as service, slash, key name. A missing entry comes back as an empty string,
  // so tests that need to prove absence check keyring().isEmpty() instead.
  static QString keyringPassword() { return keyring().value(service() + QStringLiteral("/remotepassword")); }
  // Reads the raw bytes on disk rather than going through the preference functions, so a password
  // written under any key would show up. A file that cannot be opened reads as an empty string.
  static QString fileText() {
    QFile file(mLocalPreferences->filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // Adds or overwrites the named keys and leaves the others alone. A test that loops over cases
  // must therefore remove what the previous case stored.
  static void store(const QList<QPair<const char*, QString>>& values) {
    for (const auto& [key, value] : values) SetPrefValue(QLatin1String(key), value, false);
  }
  // A value, or "-" when the key is missing.
  static QString stored(const char* key) {
    return PreferenceExists(QLatin1String(key)) ? GetPrefValue(QLatin1String(key)) : QStringLiteral("-");
  }
  // Sends real key events after clearing, as a user would. With an empty text no key is sent and
  // the field is simply left cleared.
  static void type(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  CountingApp* counting = nullptr;
  // Owned by the fixture's keeper.
  CCPREFDatabaseLocation& panel = *new CCPREFDatabaseLocation(keeper.get());
};

const char* const kServerKeys[] = {"ipserveur", "ipport", "ipschema", "remoteuser", "remotepassword"};

// The application does name a server here, but "qrx-connect-databases" has never been stored, and
// in that state the panel proposes its own defaults and calls none of the server hooks.
TEST_F(LocationTest, FirstOpeningProposesLocalAndTheUsualPortWithoutAskingTheApplication) {
  counting->privateAddress = q("db.example.org");
  counting->serverPassword = q("program's own");
  counting->onlineUpdate = true;
  EXPECT_TRUE(panel.CheckBoxShowOnStartup()->isChecked());  // its layout default
  panel.DoReadThePreferences();

  EXPECT_TRUE(panel.RBBaseLocale(0)->isChecked());
  EXPECT_FALSE(panel.RBBaseLocale(1)->isChecked());
  EXPECT_EQ(panel.RBBaseLocaleGroup()->checkedId(), 0);
  EXPECT_EQ(panel.ChooseFileButtonLocale()->text(), kUntitled());
  EXPECT_EQ(panel.EditIPPort()->text(), q("5432"));
  // The scripted address db.example.org must not surface, not even as a placeholder.
  EXPECT_TRUE(panel.EditIPServeur()->placeholderText().isEmpty());
  // The box was checked by its layout a moment ago, so the read itself has to turn it off when the
  // key is missing.
  EXPECT_FALSE(panel.CheckBoxShowOnStartup()->isChecked());
  EXPECT_TRUE(panel.CheckBoxUpdateOnStartup()->isChecked());
  EXPECT_TRUE(panel.CheckBoxUpdateOnStartup()->isEnabled());
  EXPECT_TRUE(panel.EditIPProxy()->text().isEmpty());
  EXPECT_TRUE(panel.EditPortProxy()->text().isEmpty());
  EXPECT_EQ(counting->serverQuestions, 0);
  // Proposed values such as port 5432 differ from the empty store but do not count as changes; it
  // takes an edit by the user.
  EXPECT_FALSE(panel.HasChangesToSave());

  // Saved at once: the keys the Part lists, and only those.
  panel.DoSaveThePreferences();
  // "-" means the key was not written, while "" means it was written empty. The two proxy keys are
  // stored empty, whereas the empty server fields are skipped.
  const QList<QPair<const char*, const char*>> expected = {{"qrx-connect-databases", "1"},
                                                           {"baselocalechoice0", "1"},
                                                           {"baselocalechoice1", "0"},
                                                           {"ipport", "5432"},
                                                           {"searchupdatesonstartup", "1"},
                                                           {"alwaysshowsonstartup", "0"},
                                                           {"ipproxy", ""},
                                                           {"ipportproxy", ""},
                                                           {"baselocalepath", "-"},
                                                           {"ipserveur", "-"},
                                                           {"ipschema", "-"},
                                                           {"remoteuser", "-"},
                                                           {"remotepassword", "-"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(stored(key), QLatin1String(value)) << key;
  EXPECT_TRUE(keyring().isEmpty());
}

// An empty server field is skipped on save, so clearing it cannot erase the stored value, and the
// next read brings that value back.
TEST_F(LocationTest, AClearedFieldKeepsItsStoredValue) {
  store({{"qrx-connect-databases", "1"}, {"ipserveur", q("db.local")}, {"remoteuser", q("O'Neil; \"admin\"")}});
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.EditIPServeur()->text(), q("db.local"));
  EXPECT_EQ(panel.EditUserName()->text(), q("O'Neil; \"admin\""));
  // With the flag stored the application is consulted, and when it names no server a single hook
  // call settles the matter.
  EXPECT_EQ(counting->serverQuestions, 1);  // whether the program names a server

  type(panel.EditIPServeur(), QString());
  type(panel.EditUserName(), q("  spaced  "));
  EXPECT_TRUE(panel.HasChangesToSave());
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("ipserveur"), q("db.local"));
  EXPECT_EQ(stored("remoteuser"), q("  spaced  "));  // as typed, not trimmed
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.EditIPServeur()->text(), q("db.local"));
}

// When the application names a server, its values appear as placeholders and the fields stay
// empty, even though "ipserveur" holds stored.host. Empty fields are skipped on save, so the
// program's values never leak into the preference file.
TEST_F(LocationTest, AProgramDefinedServerIsShownAsPlaceholdersNeverItsPassword) {
  struct Case {
    const char* what;
    // No port is scripted as nullopt, and the panel then shows 0 as the placeholder.
    std::optional<qint64> port;
    QString password;
    QString portShown;
    QString passwordShown;
  };
  // The mask is 16 bullets whatever the password: hunter2 has 7 characters, so the placeholder
  // does not give away the length. Without a password there is no mask at all.
  const QString bullets = QString(16, QChar(0x2022));
  const std::vector<Case> cases = {
      {"port and password given", 6543, q("hunter2"), q("6543"), bullets},
      {"neither port nor password", std::nullopt, QString(), q("0"), QString()},
  };
  store({{"qrx-connect-databases", "1"}, {"ipserveur", q("stored.host")}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    counting->privateAddress = q("10.1.2.3");
    counting->serverPort = c.port;
    counting->serverPassword = c.password;
    counting->serverSchema = q("shop");
    counting->serverUserName = q("clerk");
    // A new panel for each case, so no placeholder carries over from the one before. It has a
    // parent but lives on the stack; its destructor detaches it from keeper, so it is not deleted
    // twice.
    CCPREFDatabaseLocation fresh(keeper.get());
    fresh.DoReadThePreferences();
    EXPECT_EQ(fresh.EditIPServeur()->placeholderText(), q("10.1.2.3"));
    EXPECT_EQ(fresh.EditIPPort()->placeholderText(), c.portShown);
    EXPECT_EQ(fresh.EditDatabaseName()->placeholderText(), q("shop"));
    EXPECT_EQ(fresh.EditUserName()->placeholderText(), q("clerk"));
    EXPECT_EQ(fresh.EditPassword()->placeholderText(), c.passwordShown);
    for (QLineEdit* edit : {fresh.EditIPServeur(), fresh.EditIPPort(), fresh.EditDatabaseName(), fresh.EditUserName(),
                            fresh.EditPassword()}) {
      EXPECT_TRUE(edit->text().isEmpty());
      EXPECT_TRUE(edit->isEnabled());
    }

    // Saving without typing writes none of the five; a typed value is saved.
    fresh.DoSaveThePreferences();
    // The older stored address survives a save made while the program's server is displayed.
    EXPECT_EQ(stored("ipserveur"), q("stored.host"));
    for (const char* key : {"ipport", "ipschema", "remoteuser", "remotepassword"}) EXPECT_EQ(stored(key), q("-"));
    type(fresh.EditDatabaseName(), q("my shop"));
    fresh.DoSaveThePreferences();
    EXPECT_EQ(stored("ipschema"), q("my shop"));
    // The store outlives the loop body, so this key is removed again; otherwise the next case
    // would find "my shop" where it expects no schema.
    mLocalPreferences->RemoveOnePref(QStringLiteral("ipschema"));
    // The guard is needed because any text contains the empty string, which would fail the second
    // case for no reason.
    if (!c.password.isEmpty()) {
      EXPECT_FALSE(fileText().contains(c.password));
    }
  }
  EXPECT_TRUE(keyring().isEmpty());
}

// The application's answer outranks the stored preference: a stored "1" is shown unchecked and
// disabled, and saving then turns it into "0". That "0" remains in force once updates are
// configured, until the key is removed.
TEST_F(LocationTest, WithoutOnlineUpdateTheUpdateBoxIsOffAndSavedSo) {
  store({{"qrx-connect-databases", "1"}, {"searchupdatesonstartup", "1"}});
  panel.DoReadThePreferences();
  EXPECT_FALSE(panel.CheckBoxUpdateOnStartup()->isChecked());
  EXPECT_FALSE(panel.CheckBoxUpdateOnStartup()->isEnabled());
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("searchupdatesonstartup"), q("0"));

  // With one configured, a stored "0" is shown and a missing key checks it.
  counting->onlineUpdate = true;
  panel.DoReadThePreferences();
  EXPECT_FALSE(panel.CheckBoxUpdateOnStartup()->isChecked());
  EXPECT_TRUE(panel.CheckBoxUpdateOnStartup()->isEnabled());
  mLocalPreferences->RemoveOnePref(QStringLiteral("searchupdatesonstartup"));
  panel.DoReadThePreferences();
  EXPECT_TRUE(panel.CheckBoxUpdateOnStartup()->isChecked());
}

// The port is read only if an address is stored. In the "port alone" case 3128 is not shown, and
// the save that follows overwrites it with an empty value.
TEST_F(LocationTest, TheProxyPairIsReadOnlyWithItsAddress) {
  struct Case {
    const char* what;
    QList<QPair<const char*, QString>> stored;
    QString address, port;
  };
  const std::vector<Case> cases = {
      {"both", {{"ipproxy", q("proxy.lan")}, {"ipportproxy", q("3128")}}, q("proxy.lan"), q("3128")},
      {"address alone", {{"ipproxy", q("proxy.lan")}}, q("proxy.lan"), QString()},
      {"port alone", {{"ipportproxy", q("3128")}}, QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // store() does not delete, so both keys from the previous case are removed here.
    mLocalPreferences->RemoveOnePref(QStringLiteral("ipproxy"));
    mLocalPreferences->RemoveOnePref(QStringLiteral("ipportproxy"));
    store({{"qrx-connect-databases", "1"}});
    store(c.stored);
    // Stale text in both fields proves that reading clears them when nothing is stored, rather
    // than leaving them as they were.
    panel.EditIPProxy()->setText(q("left over"));
    panel.EditPortProxy()->setText(q("1"));
    panel.DoReadThePreferences();
    EXPECT_EQ(panel.EditIPProxy()->text(), c.address);
    EXPECT_EQ(panel.EditPortProxy()->text(), c.port);
    panel.DoSaveThePreferences();
    EXPECT_EQ(stored("ipproxy"), c.address);
    EXPECT_EQ(stored("ipportproxy"), c.port);
  }
}

// The local file path and the choice between Local and Remote are stored independently, so
// choosing Remote does not discard the file already picked.
TEST_F(LocationTest, RemoteChosenWithAFileHeldStillStoresAndNamesTheFile) {
  store({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}});
  panel.DoReadThePreferences();
  const QString file = dir.filePath(q("O'Brien; shop.sqlite"));
  // The answer must be queued before the click, since the click is what opens the scripted file
  // dialog.
  qrxtest::doubles().dialogs->fileAnswers.push_back(file);
  panel.ChooseFileButtonLocale()->show();
  QTest::mouseClick(panel.ChooseFileButtonLocale(), Qt::LeftButton);
  // Asserted rather than expected, so the test stops here if no dialog was requested, before
  // back() is called on an empty list.
  ASSERT_EQ(qrxtest::doubles().dialogs->fileKinds, QStringList{q("open")});
  EXPECT_EQ(qrxtest::doubles().dialogs->fileRequests.back().nameFilters, QStringList{q("SQLite database (*.sqlite)")});
  // The button shows just the file name, while "baselocalepath" receives the full path.
  EXPECT_EQ(panel.ChooseFileButtonLocale()->text(), q("O'Brien; shop.sqlite"));
  QTest::mouseClick(panel.RBBaseLocale(1), Qt::LeftButton);
  EXPECT_TRUE(panel.HasChangesToSave());
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("baselocalepath"), file);
  // Each radio button has its own key, which is why a store can hold both as "1", the situation
  // tried next.
  EXPECT_EQ(stored("baselocalechoice0"), q("0"));
  EXPECT_EQ(stored("baselocalechoice1"), q("1"));

  // Both stored as chosen: Local is applied first, so Remote ends chosen.
  store({{"baselocalechoice0", "1"}, {"baselocalechoice1", "1"}});
  panel.DoReadThePreferences();
  EXPECT_FALSE(panel.RBBaseLocale(0)->isChecked());
  EXPECT_TRUE(panel.RBBaseLocale(1)->isChecked());
  EXPECT_EQ(panel.ChooseFileButtonLocale()->GetFolderItem().filePath(), file);

  // Read afresh with Remote chosen, Local still names the file it goes
  // back to.
  CCPREFDatabaseLocation fresh(keeper.get());
  fresh.DoReadThePreferences();
  EXPECT_TRUE(fresh.RBBaseLocale(1)->isChecked());
  EXPECT_EQ(fresh.ChooseFileButtonLocale()->text(), q("O'Brien; shop.sqlite"));
}

// Follows one password field through three states: keyring reachable, keyring unreachable, and
// keyring reachable again with a password left in the file.
TEST_F(LocationTest, ThePasswordGoesToTheKeyringAndOnlyWithoutOneToTheFile) {
  const QString secret = q("s3cr'et; \"pw\"");
  store({{"qrx-connect-databases", "1"}});
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.EditPassword()->echoMode(), QLineEdit::Password);

  // A keyring: the password is there, and nowhere in the file.
  type(panel.EditPassword(), secret);
  panel.DoSaveThePreferences();
  EXPECT_EQ(keyringPassword(), secret);
  EXPECT_EQ(stored("remotepassword"), q("-"));
  // Searches for the part before the quote, so escaping of the quote in the file could not hide a
  // match.
  EXPECT_FALSE(fileText().contains(q("s3cr")));
  // The field is emptied first, so the text seen after the read can only have come from the
  // keyring.
  panel.EditPassword()->clear();
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.EditPassword()->text(), secret);  // read back, masked

  // No keyring: a typed password goes to the owner-only file.
  keyring().clear();
  // The entry is cleared as well, so a password found there later must have been put there by the
  // final save.
  qrxtest::doubles().secrets->reachable = false;
  type(panel.EditPassword(), q("fallback"));
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("remotepassword"), q("fallback"));
  const QFileDevice::Permissions mode = QFile::permissions(mLocalPreferences->filePath());
  EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
  EXPECT_FALSE(mode &
               (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.EditPassword()->text(), q("fallback"));

  // The keyring is back: the next save moves the file's password into it,
  // even with the field emptied.
  qrxtest::doubles().secrets->reachable = true;
  panel.EditPassword()->clear();
  // Here the empty field does not mean "nothing to do": the save looks at the file's own password,
  // writes it to the keyring and removes the key from the file.
  panel.DoSaveThePreferences();
  EXPECT_EQ(keyringPassword(), q("fallback"));
  EXPECT_EQ(stored("remotepassword"), q("-"));
  EXPECT_FALSE(fileText().contains(q("fallback")));
  // Any message raised along the way, for instance about the missing keyring, must not quote
  // either password.
  for (const auto& message : qrxtest::doubles().dialogs->messages) {
    EXPECT_FALSE(message.message.contains(q("fallback")) || message.explanation.contains(q("fallback")));
    EXPECT_FALSE(message.message.contains(q("s3cr")) || message.explanation.contains(q("s3cr")));
  }
}

// ------------------------------------------------------ preferences window

TEST_F(LocationTest, ThePreferencesWindowSavesThePanelOnlyWhenTheUserChangedIt) {
  QWidget* registered = framework().newPanel(q("CCPREFDatabaseLocation"));
  ASSERT_NE(qobject_cast<CCPREFDatabaseLocation*>(registered), nullptr);
  program->AddPreferencePanel(registered);
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  auto* location = qobject_cast<CCPREFDatabaseLocation*>(window->GetCCPREFofPanel(q("Database Location")));
  ASSERT_NE(location, nullptr);

  // Port 5432 was on display, yet "ipport" stays missing because nothing was edited.
  window->OK_Action();
  for (const char* key : {"qrx-connect-databases", "baselocalechoice0", "ipport", "alwaysshowsonstartup", "ipproxy"})
    EXPECT_EQ(stored(key), q("-")) << key;

  // The same panel object is used again after the first OK, so location is still valid.
  choosePreferences();
  type(location->EditIPServeur(), q("db.example.org"));
  window->OK_Action();
  EXPECT_EQ(stored("qrx-connect-databases"), q("1"));
  EXPECT_EQ(stored("ipserveur"), q("db.example.org"));
  EXPECT_EQ(stored("baselocalechoice0"), q("1"));
  // The port was never touched; it is stored because the save covers the whole panel.
  EXPECT_EQ(stored("ipport"), q("5432"));
}

// ------------------------------------------------------- start-up window

using Window = QRXPrefsDatabaseLocationWindow;

// Runs each step, in order, in the location window that comes up modally
// next, from inside its loop; counts the windows seen.
class WindowDriver : public QObject {
public:
  explicit WindowDriver(std::deque<std::function<void(Window&)>> steps) : mSteps(std::move(steps)) {
    connect(&mTimer, &QTimer::timeout, this, &WindowDriver::poll);
    // A zero interval fires each time an event loop is idle, including the nested loop of exec().
    // The driver must exist before exec() is called, as that call blocks until a step closes the
    // window.
    mTimer.start(0);
  }
  int seen = 0;
  bool allDone() const { return mSteps.empty(); }

private:
  void poll() {
    auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
    // A new window may take a deleted one's address: each is marked.
    if (!w || !w->isVisible() || w->property("driven").toBool()) return;
    // Marked before the step runs, because the step may process events and bring poll() back for
    // the same window.
    w->setProperty("driven", true);
    ++seen;
    if (mSteps.empty()) {
      ADD_FAILURE() << "an unexpected location window";
      // Cancelled so that exec() returns; the test then fails instead of hanging.
      w->BtnCancel_Action();
      return;
    }
    auto step = std::move(mSteps.front());
    // Removed from the queue before it is run, so a window opened from inside a step would get the
    // next step and not this one again.
    mSteps.pop_front();
    step(*w);
  }
  std::deque<std::function<void(Window&)>> mSteps;
  QTimer mTimer;
};

// Covers the three ways out: Escape and the window manager's close discard the typed text, while
// Return saves it. The keys are sent to the address field, as they would be with the user still
// typing.
TEST_F(LocationTest, TheStartupWindowSavesOnOkAndNothingOnCancel) {
  Window first;
  EXPECT_EQ(first.size(), QSize(467, 388));
  EXPECT_EQ(first.windowTitle(), q("Préférences Base de Données"));
  EXPECT_FALSE(first.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(first.mResult);
  // The panel is filled by the constructor, before exec() shows anything.
  EXPECT_EQ(first.CCPREFDatabaseLocation1()->EditIPPort()->text(), q("5432"));  // read at its opening
  {
    // Each driver lives in its own block, so its timer is gone before the next window is run.
    WindowDriver driver({[](Window& w) {
      QTest::keyClicks(w.CCPREFDatabaseLocation1()->EditIPServeur(), q("ignored.host"));
      QTest::keyClick(w.CCPREFDatabaseLocation1()->EditIPServeur(), Qt::Key_Escape);
    }});
    first.exec();
    EXPECT_TRUE(driver.allDone());
  }
  EXPECT_FALSE(first.mResult);
  EXPECT_FALSE(PreferenceExists(q("qrx-connect-databases")));
  EXPECT_FALSE(PreferenceExists(q("ipserveur")));

  Window second;
  {
    WindowDriver driver({[](Window& w) {
      QTest::keyClicks(w.CCPREFDatabaseLocation1()->EditIPServeur(), q("db.example.org"));
      QTest::keyClick(w.CCPREFDatabaseLocation1()->EditIPServeur(), Qt::Key_Return);
    }});
    second.exec();
    EXPECT_TRUE(driver.allDone());
  }
  EXPECT_TRUE(second.mResult);
  EXPECT_EQ(stored("qrx-connect-databases"), q("1"));
  EXPECT_EQ(stored("ipserveur"), q("db.example.org"));

  // The window manager's close is a Cancel.
  Window third;
  {
    WindowDriver driver({[](Window& w) {
      QTest::keyClicks(w.CCPREFDatabaseLocation1()->EditIPServeur(), q("closed.host"));
      w.close();
    }});
    third.exec();
  }
  EXPECT_FALSE(third.mResult);
  EXPECT_FALSE(third.isVisible());
  // Still the second window's address, so closed.host was dropped.
  EXPECT_EQ(stored("ipserveur"), q("db.example.org"));
}

// Goes through the hook that registerPrefsLayer() installs, whose return value tells OK from
// Cancel. The second window can show Remote and O'Neil only by reading what the first one saved.
TEST_F(LocationTest, EachShowingIsANewWindowShowingWhatWasSaved) {
  qrxprefs::registerPrefsLayer();
  ASSERT_TRUE(framework().showDatabaseLocationWindow);
  // QPointer turns null when its window is destroyed, which is how the deletion is observed at the
  // end.
  QList<QPointer<Window>> windows;
  WindowDriver driver({[&](Window& w) {
                         windows << &w;
                         QTest::mouseClick(w.CCPREFDatabaseLocation1()->RBBaseLocale(1), Qt::LeftButton);
                         QTest::keyClicks(w.CCPREFDatabaseLocation1()->EditUserName(), q("O'Neil"));
                         w.BtnOK()->click();
                       },
                       [&](Window& w) {
                         windows << &w;
                         EXPECT_TRUE(w.CCPREFDatabaseLocation1()->RBBaseLocale(1)->isChecked());
                         EXPECT_EQ(w.CCPREFDatabaseLocation1()->EditUserName()->text(), q("O'Neil"));
                         w.BtnCancel()->click();
                       }});
  EXPECT_TRUE(framework().showDatabaseLocationWindow());   // OK
  EXPECT_FALSE(framework().showDatabaseLocationWindow());  // Cancel
  EXPECT_TRUE(driver.allDone());
  ASSERT_EQ(windows.size(), 2);
  // Each is gone once shown.
  EXPECT_TRUE(windows.at(0).isNull());
  EXPECT_TRUE(windows.at(1).isNull());
}

TEST_F(LocationTest, AnErrorInTheSaveLeavesTheWindowOpenAndItsResultAsItWas) {
  Window window;
  WindowDriver driver({[&](Window& w) {
    // This second reference keeps the preference object alive while the global pointer is empty,
    // so the same store can be put back.
    std::shared_ptr<Preference> held = mLocalPreferences;
    mLocalPreferences.reset();
    // The action is called directly instead of clicking the button, so the exception reaches this
    // check without having to travel through Qt's event dispatch.
    EXPECT_THROW(w.BtnOK_Action(), NilObjectException);
    // Restored before the window is cancelled, because the final check reads the store again.
    mLocalPreferences = held;
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.mResult);
    w.BtnCancel()->click();
  }});
  window.exec();
  EXPECT_TRUE(driver.allDone());
  EXPECT_FALSE(window.mResult);
  EXPECT_FALSE(PreferenceExists(q("qrx-connect-databases")));
}

// The three reasons to show the window are tested independently, so one start can show it three
// times. The second half then removes all three reasons and finally adds back a single one.
TEST_F(LocationTest, TheStartupShowsTheWindowAtEachOfItsThreeChecks) {
  qrxprefs::registerPrefsLayer();
  counting->openAtStartup = false;
  qrxtest::doubles().keys->held = platform::Control | platform::Option | platform::Command;
  // Nothing stored, the chord held, a first start of this version: three
  // showings, each a new window; the first OK's values are read by the next.
  int showings = 0;
  {
    WindowDriver driver({[&](Window& w) {
                           ++showings;
                           w.CCPREFDatabaseLocation1()->EditIPProxy()->setText(q("proxy.lan"));
                           w.BtnOK()->click();
                         },
                         [&](Window& w) {
                           ++showings;
                           EXPECT_EQ(w.CCPREFDatabaseLocation1()->EditIPProxy()->text(), q("proxy.lan"));
                           // Cancelling the second window does not prevent the third from
                           // appearing.
                           w.BtnCancel()->click();
                         },
                         [&](Window& w) {
                           ++showings;
                           w.BtnCancel()->click();
                         }});
    counting->Event_Open();
    // The windows are modal, so all of them have come and gone by the time Event_Open() returns.
    EXPECT_EQ(showings, 3);
    EXPECT_TRUE(driver.allDone());
  }
  // Storing the version is what makes the next start no longer a first one.
  EXPECT_EQ(stored("LastAppLaunchVersionNumber"), counting->CompleteApplicationVersionNumber());
  counting->Event_Close();

  // Saved, chord released, same version: none; "alwaysshowsonstartup": one.
  qrxtest::doubles().keys->held = platform::NoModifier;
  showings = 0;
  {
    // A driver with no steps reports any window as a failure and cancels it. The showings counter
    // alone would miss it, since only the steps increase that counter.
    WindowDriver none({});
    counting->Event_Open();
    counting->Event_Close();
  }
  EXPECT_EQ(showings, 0);
  // The other reasons stay absent, so this key accounts for the single showing.
  store({{"alwaysshowsonstartup", "1"}});
  WindowDriver once({[&](Window& w) {
    ++showings;
    w.BtnCancel()->click();
  }});
  counting->Event_Open();
  EXPECT_EQ(showings, 1);
  EXPECT_TRUE(once.allDone());
  counting->Event_Close();
}

}  // namespace
