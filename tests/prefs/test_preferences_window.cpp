// The preferences window with panels that record what it asks of them: the
// listing of a showing with and without the administrator flag, the first
// row and its page, unlisted panels left unread; OK saving exactly the
// listed panels with something to save, Cancel and the window manager's
// close saving nothing; the one window of repeated Preferences commands;
// panels registered twice or not at all, and panels of the bare base.
#include "PrefsTestSupport.h"

#include "appbase/Exceptions.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace {

using prefstest::PrefsTest;

TEST_F(PrefsTest, AShowingListsInRegistrationOrderAndReadsOnlyWhatItLists) {
  auto* backup = addPanel(QStringLiteral("Backup"), false);
  auto* numbering = addPanel(QStringLiteral("Numbering System"), true);
  auto* saving = addPanel(QStringLiteral("Records Saving"), false);
  auto* admin = addPanel(QStringLiteral("Administrate"), true);

  struct Case {
    bool chord;
    QStringList listed;
  };
  const std::vector<Case> cases = {
      {false, {"Backup", "Records Saving"}},
      {true, {"Backup", "Numbering System", "Records Saving", "Administrate"}},
      {false, {"Backup", "Records Saving"}},
  };
  for (const Case& c : cases) {
    holdAdministratorChord(c.chord);
    log.clear();
    choosePreferences();
    QRXPreferencesWindow* window = preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->mShowAdminPreferences, c.chord);
    EXPECT_EQ(listedTitles(*window), c.listed);
    QStringList reads;
    for (const QString& title : c.listed) reads << QStringLiteral("read ") + title;
    EXPECT_EQ(log, reads);
    // The first row is selected and its panel shows.
    EXPECT_EQ(window->ListboxPrefNames()->ListIndex(), 0);
    EXPECT_EQ(shownPanel(*window), backup);
  }

  // Choosing a row shows that panel's page; each panel has its own page,
  // page 0 staying empty.
  QRXPreferencesWindow* window = preferencesWindow();
  window->ListboxPrefNames()->setListIndex(1);
  EXPECT_EQ(shownPanel(*window), saving);
  EXPECT_EQ(window->mListPreferencesPages, (QList<qint64>{1, 2, 3, 4}));
  EXPECT_EQ(window->PagePanelPrefs()->count(), 5);
  EXPECT_TRUE(window->PagePanelPrefs()->widget(0)->findChildren<CCPREFControl*>().isEmpty());
  EXPECT_EQ(window->GetCCPREFofPanel(QStringLiteral("Administrate")), admin);
  EXPECT_EQ(window->GetCCPREFofPanel(QStringLiteral("Numbering System")), numbering);
  EXPECT_EQ(window->GetCCPREFofPanel(QStringLiteral("Nothing")), nullptr);
  window->ShowPreferencePanel(QStringLiteral("Nothing"));
  EXPECT_EQ(shownPanel(*window), saving);
}

TEST_F(PrefsTest, OKSavesTheListedPanelsWithChangesCancelAndCloseSaveNothing) {
  addPanel(QStringLiteral("Backup"), false);
  auto* untouched = addPanel(QStringLiteral("Database Location"), false);
  addPanel(QStringLiteral("Administrate"), true);
  untouched->changes = false;
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(windowMenuItemsOf(window), 1);

  log.clear();
  QTest::mouseClick(window->OK(), Qt::LeftButton);
  EXPECT_EQ(log, QStringList{"save Backup"});
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(windowMenuItemsOf(window), 0);

  // With the flag the administrator panel is saved too.
  holdAdministratorChord(true);
  choosePreferences();
  log.clear();
  window->OK_Action();
  EXPECT_EQ(log, (QStringList{"save Backup", "save Administrate"}));

  // Cancel, Escape and the window manager's close save nothing; Escape
  // leaves the window open, the other two put it away.
  using Close = std::function<void()>;
  const std::vector<std::pair<const char*, Close>> closes = {
      {"Cancel", [&] { QTest::mouseClick(window->Cancel(), Qt::LeftButton); }},
      {"close", [&] { window->close(); }},
  };
  for (const auto& [what, close] : closes) {
    choosePreferences();
    log.clear();
    QTest::keyClick(window->ListboxPrefNames(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << what;
    close();
    EXPECT_TRUE(log.isEmpty()) << what;
    EXPECT_FALSE(window->isVisible()) << what;
    EXPECT_EQ(windowMenuItemsOf(window), 0) << what;
    EXPECT_EQ(preferencesWindows().size(), 1) << what;
  }

  // Return, left by the focused control, is OK.
  choosePreferences();
  log.clear();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  EXPECT_EQ(log, (QStringList{"save Backup", "save Administrate"}));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(PrefsTest, PreferencesTwiceGivesOneWindowEmbeddedOnceWithOneWindowMenuItem) {
  auto* backup = addPanel(QStringLiteral("Backup"), false);
  choosePreferences();
  choosePreferences();
  ASSERT_EQ(preferencesWindows().size(), 1);
  QRXPreferencesWindow* window = preferencesWindow();
  EXPECT_EQ(window->mListPreferencesNames, QStringList{"Backup"});
  EXPECT_EQ(window->PagePanelPrefs()->count(), 2);
  EXPECT_EQ(windowMenuItemsOf(window), 1);
  EXPECT_EQ(backup->window(), window);
  EXPECT_EQ(log, (QStringList{"read Backup", "read Backup"}));

  // A panel registered once the window exists is never shown in it.
  addPanel(QStringLiteral("Late"), false);
  choosePreferences();
  EXPECT_EQ(listedTitles(*window), QStringList{"Backup"});
  EXPECT_EQ(window->PagePanelPrefs()->count(), 2);
}

TEST_F(PrefsTest, PanelsRegisteredTwiceOrNoneAndPanelsOfTheBareBase) {
  auto* backup = addPanel(QStringLiteral("Backup"), false);
  program->AddPreferencePanel(backup);
  program->AddPreferencePanel(nullptr);
  // A panel class that answers nothing: titled "must define !", reading
  // and saving nothing, listed to everybody.
  auto* bare = new CCPREFControl(keeper.get());
  program->AddPreferencePanel(bare);
  ASSERT_EQ(program->preferencePanels().size(), 2);
  EXPECT_EQ(bare->mPreferenceNameDisplay(), QStringLiteral("must define !"));
  EXPECT_FALSE(bare->mIsAdminPreference());
  EXPECT_TRUE(bare->HasChangesToSave());

  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(listedTitles(*window), (QStringList{"Backup", "must define !"}));
  EXPECT_EQ(window->GetCCPREFofPanel(QStringLiteral("must define !")), bare);
  window->ListboxPrefNames()->setListIndex(1);
  EXPECT_EQ(shownPanel(*window), bare);
  log.clear();
  window->OK_Action();
  EXPECT_EQ(log, QStringList{"save Backup"});
}

// A panel whose read or save fails with an error of the framework.
class FailingPanel : public prefstest::RecordingPanel {
public:
  using RecordingPanel::RecordingPanel;
  bool failRead = true, failSave = true;

protected:
  void Hook_ReadThePreferences() override {
    if (failRead) throw NilObjectException(QStringLiteral("read"), QStringLiteral("no store"));
  }
  void Hook_SaveThePreferences() override {
    if (failSave) throw NilObjectException(QStringLiteral("save"), QStringLiteral("no store"));
  }
};

TEST_F(PrefsTest, AnErrorInAPanelStopsTheWalkAndTheWindowStaysAsItWas) {
  addPanel(QStringLiteral("Backup"), false);
  auto* failing = new FailingPanel(&log, QStringLiteral("Location"), false, keeper.get());
  program->AddPreferencePanel(failing);
  addPanel(QStringLiteral("Records Saving"), false);

  // A failed listing: the panels after it are not read, and the window is
  // neither shown nor put in the Window menu.
  EXPECT_THROW(program->_ApplePreferences_Action(), NilObjectException);
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(log, QStringList{"read Backup"});
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(windowMenuItemsOf(window), 0);

  // A failed save: the panels after it are not saved, and the window stays
  // shown and listed.
  failing->failRead = false;
  choosePreferences();
  log.clear();
  EXPECT_THROW(window->OK_Action(), NilObjectException);
  EXPECT_EQ(log, QStringList{"save Backup"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(windowMenuItemsOf(window), 1);
}

TEST_F(PrefsTest, WithoutPanelsTheWindowListsNothingAndShowsTheEmptyPage) {
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(listedTitles(*window).isEmpty());
  EXPECT_EQ(window->PagePanelPrefs()->currentIndex(), 0);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Preferences"));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
  window->OK_Action();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
