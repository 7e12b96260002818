// The backup panel against a temporary preference store: its defaults on a
// fresh store, an untouched panel saved and read back, the start key
// missing (the whole read keeps the controls), texts that are no number, a
// folder chosen, cancelled or gone from disk; and the start-up's backup and
// timer driven by what the panel saved.
#include "PrefsTestSupport.h"

#include "appbase/FileChooserButton.h"
#include "prefs/CCPREFBackup.h"
#include "prefs/QRXPreferencesWindow.h"
#include "support/ImmutableFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using prefstest::PrefsTest;

// The panel's controls as one text: the four boxes as 0/1, the two fields,
// the folder held ("-" for none) and the button's caption.
QString shown(const CCPREFBackup& panel) {
  QStringList parts;
  for (QCheckBox* box : {panel.CheckBoxBackupOnStart(), panel.CheckBoxBackupOnQuit(), panel.CheckBoxBackupXMins(),
                         panel.CheckBoxBackupXKeeps()})
    parts << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  parts << panel.TextFieldBackupNbMinutes()->text() << panel.TextFieldBackupNbBackup()->text();
  ChooseFileButton* button = panel.ChooseFileButtonBackupFolder();
  parts << (button->hasFolderItem() ? button->GetFolderItem().absoluteFilePath() : QStringLiteral("-"));
  parts << button->text();
  return parts.join(QLatin1Char('|'));
}

QString stored(const char* key) {
  return Utilitaires::PreferenceExists(QLatin1String(key)) ? Utilitaires::GetPrefValue(QLatin1String(key))
                                                           : QStringLiteral("(none)");
}

class BackupPanelTest : public PrefsTest {
protected:
  void SetUp() override {
    PrefsTest::SetUp();
    folder = dir.filePath(QStringLiteral("backups; old"));
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  QString folder;
};

// A backup shown on has a folder: a fresh store has none, so the boxes
// that say when to back up show off and cannot be ticked, and a save
// stores none of them; the folder chosen frees them.
TEST_F(BackupPanelTest, AFreshStoreShowsNoBackupOnUntilAFolderIsChosen) {
  CCPREFBackup panel;
  EXPECT_EQ(panel.mPreferenceNameDisplay(), QStringLiteral("Backup"));
  EXPECT_EQ(panel.size(), QSize(438, 252));
  EXPECT_EQ(panel.CheckBoxBackupXKeeps()->text(), QStringLiteral("Keep "));
  EXPECT_EQ(panel.Label1()->text(), QStringLiteral("minutes"));
  EXPECT_EQ(panel.GroupBox1()->title(), QStringLiteral("Backup Folder"));
  EXPECT_EQ(panel.ChooseFileButtonBackupFolder()->parentWidget(), panel.GroupBox1());
  EXPECT_TRUE(panel.ChooseFileButtonBackupFolder()->mForFolder);
  panel.DoReadThePreferences();
  EXPECT_EQ(shown(panel), QStringLiteral("0|0|0|1|30|10|-|Sans_titre"));
  for (QCheckBox* box : {panel.CheckBoxBackupOnStart(), panel.CheckBoxBackupOnQuit(), panel.CheckBoxBackupXMins()})
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  EXPECT_TRUE(panel.CheckBoxBackupXKeeps()->isEnabled());

  panel.DoSaveThePreferences();
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"CheckBoxBackupOnStart", "(none)"},        {"CheckBoxBackupOnQuit", "(none)"},
      {"CheckBoxBackupXMins", "(none)"},          {"CheckBoxBackupXKeeps", "1"},
      {"TextFieldBackupNbMinutes", "30"},         {"TextFieldBackupNbBackup", "10"},
      {"ChooseFileButtonBackupFolder", "(none)"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(stored(key), QLatin1String(value)) << key;

  // Another panel reads no start key: it keeps what it shows.
  CCPREFBackup next;
  next.CheckBoxBackupOnStart()->setChecked(false);
  next.TextFieldBackupNbBackup()->setText(QStringLiteral("77"));
  next.DoReadThePreferences();
  EXPECT_EQ(shown(next), QStringLiteral("0|0|0|1|30|77|-|Sans_titre"));

  // A folder chosen frees the boxes; what is then ticked is stored.
  next.ChooseFileButtonBackupFolder()->SetFolderItem(QFileInfo(folder));
  EXPECT_TRUE(next.CheckBoxBackupOnStart()->isEnabled());
  next.CheckBoxBackupOnQuit()->setChecked(true);
  next.DoSaveThePreferences();
  EXPECT_EQ(stored("CheckBoxBackupOnStart"), QStringLiteral("0"));
  EXPECT_EQ(stored("CheckBoxBackupOnQuit"), QStringLiteral("1"));
}

TEST_F(BackupPanelTest, WithoutTheStartKeyTheWholeReadKeepsTheControls) {
  Utilitaires::SetPrefValue(QStringLiteral("CheckBoxBackupOnQuit"), true, false);
  Utilitaires::SetPrefValue(QStringLiteral("TextFieldBackupNbMinutes"), QStringLiteral("5"), false);
  Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"), QFileInfo(folder), false);
  CCPREFBackup panel;
  panel.CheckBoxBackupXMins()->setChecked(true);
  panel.TextFieldBackupNbBackup()->setText(QStringLiteral("4"));
  panel.DoReadThePreferences();
  EXPECT_EQ(shown(panel), QStringLiteral("0|0|0|1|30|4|-|Sans_titre"));

  // With it, every control follows the store; a missing Boolean reads
  // false and a missing text empty.
  Utilitaires::SetPrefValue(QStringLiteral("CheckBoxBackupOnStart"), QStringLiteral("yes"), false);
  panel.DoReadThePreferences();
  EXPECT_EQ(shown(panel), QStringLiteral("0|1|0|0|5||%1|%2").arg(folder, QDir::toNativeSeparators(folder)));
}

TEST_F(BackupPanelTest, TextsAreStoredAsTypedAndTheStartUpReadsTheNumberAtTheirStart) {
  CCPREFBackup panel;
  panel.ChooseFileButtonBackupFolder()->SetFolderItem(QFileInfo(folder));
  panel.CheckBoxBackupOnStart()->setChecked(false);
  panel.CheckBoxBackupXMins()->setChecked(true);
  panel.TextFieldBackupNbMinutes()->setText(QStringLiteral("5 minutes"));
  panel.TextFieldBackupNbBackup()->setText(QStringLiteral("many"));
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("TextFieldBackupNbMinutes"), QStringLiteral("5 minutes"));
  EXPECT_EQ(stored("TextFieldBackupNbBackup"), QStringLiteral("many"));

  struct Case {
    bool onStart;
    QString minutes;
    int timerMs;  // 0: no timer
  };
  const std::vector<Case> cases = {
      {false, QStringLiteral("5 minutes"), 300000},
      {true, QStringLiteral("abc"), 0},
      {true, QStringLiteral("-3"), 0},
  };
  // These starts define no database: the location window, which they would
  // show, is left out.
  framework().showDatabaseLocationWindow = nullptr;
  for (const Case& c : cases) {
    panel.CheckBoxBackupOnStart()->setChecked(c.onStart);
    panel.TextFieldBackupNbMinutes()->setText(c.minutes);
    panel.DoSaveThePreferences();
    apptest::ScriptedApp& next = makeApp();
    next.handleDefineDatabases = true;  // no database: the steps after the login still run
    next.Event_Open();
    EXPECT_EQ(next.events.contains(QStringLiteral("backup")), c.onStart) << c.minutes.toStdString();
    if (c.timerMs == 0) {
      EXPECT_EQ(next.theBackupTimer, nullptr) << c.minutes.toStdString();
    } else {
      ASSERT_NE(next.theBackupTimer, nullptr);
      EXPECT_EQ(next.theBackupTimer->interval(), c.timerMs);
    }
    next.Event_Close();
  }
}

TEST_F(BackupPanelTest, AFolderChosenCancelledOrGoneFromDisk) {
  CCPREFBackup panel;
  panel.show();  // the button opens (its folder mode checked) when shown
  auto& dialogs = *qrxtest::doubles().dialogs;
  ChooseFileButton* button = panel.ChooseFileButtonBackupFolder();

  // Chosen: the button holds it, shows its path, and OK stores the path.
  dialogs.fileAnswers.push_back(folder);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(dialogs.fileKinds, QStringList{"folder"});
  panel.DoSaveThePreferences();
  EXPECT_EQ(stored("ChooseFileButtonBackupFolder"), QDir::toNativeSeparators(folder));
  EXPECT_EQ(button->text(), QDir::toNativeSeparators(folder));
  EXPECT_EQ(button->toolTip(), QDir::toNativeSeparators(folder));

  // Cancelled: the caption and the stored folder stay.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(dialogs.fileKinds.size(), 2);
  panel.DoSaveThePreferences();
  EXPECT_EQ(button->text(), QDir::toNativeSeparators(folder));
  EXPECT_EQ(stored("ChooseFileButtonBackupFolder"), QDir::toNativeSeparators(folder));

  // Gone from disk: a fresh panel holds no folder and keeps its caption;
  // its save leaves the stored path for the day the folder comes back.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  CCPREFBackup next;
  next.DoReadThePreferences();
  EXPECT_FALSE(next.ChooseFileButtonBackupFolder()->hasFolderItem());
  EXPECT_EQ(next.ChooseFileButtonBackupFolder()->text(), QStringLiteral("Sans_titre"));
  next.DoSaveThePreferences();
  EXPECT_EQ(stored("ChooseFileButtonBackupFolder"), QDir::toNativeSeparators(folder));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
}

// "Backup on quitting" ticked and OK pressed with the preferences folder
// read-only: said once, naming the file.
TEST_F(BackupPanelTest, ASettingThatCannotBeWrittenIsSaidOnceNamingTheFileWhenOKIsPressed) {
  Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"), QFileInfo(folder), false);
  program->AddPreferencePanel(new CCPREFBackup(keeper.get()));
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  auto* panel = qobject_cast<CCPREFBackup*>(window->GetCCPREFofPanel(QStringLiteral("Backup")));
  ASSERT_NE(panel, nullptr);
  const QString file = Utilitaires::mLocalPreferences->filePath();
  {
    qrxtest::ImmutableFlag frozen(QFileInfo(file).path());
    if (!frozen.isSet()) GTEST_SKIP() << frozen.refused().toStdString();
    panel->CheckBoxBackupOnQuit()->setChecked(true);
    window->OK_Action();
    EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
              QStringList{QStringLiteral("The settings could not be written to the file ") +
                          QDir::toNativeSeparators(file) + QStringLiteral(": they hold for this session only.")});
  }
}

TEST_F(BackupPanelTest, TheStartUpBacksUpIntoTheFolderThePanelSaved) {
  const QString data = dir.filePath(QStringLiteral("music store.sqlite"));
  {
    auto db = SQLiteDatabase::create(data);
    ASSERT_TRUE(db->CreateDatabaseFile());
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE \"the albums\" (id INTEGER PRIMARY KEY,\n"
                                              "  title VARCHAR(160) NOT NULL, price NUMERIC(6,2));")));
    db->Close();
  }
  CCPREFBackup panel;
  panel.ChooseFileButtonBackupFolder()->SetFolderItem(QFileInfo(folder));
  panel.CheckBoxBackupOnStart()->setChecked(true);
  panel.DoSaveThePreferences();
  Utilitaires::SetPrefValue(QStringLiteral("qrx-connect-databases"), QStringLiteral("1"), false);
  Utilitaires::SetPrefValue(QStringLiteral("baselocalechoice0"), QStringLiteral("1"), false);
  Utilitaires::SetPrefValue(QStringLiteral("baselocalepath"), data, false);
  Utilitaires::SetPrefValue(QStringLiteral("LastAppLaunchVersionNumber"), QStringLiteral("Version 0.5∂  (1)"), false);
  apptest::ScriptedApp& next = makeApp();
  next.realBackup = true;
  next.Event_Open();
  EXPECT_TRUE(next.events.contains(QStringLiteral("backup")));
  const QStringList copies = QDir(folder).entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(copies.first().startsWith(QStringLiteral("music store.sqlite "))) << copies.first().toStdString();
  next.Event_Close();
}

}  // namespace
