// The preferences of the demonstration program as it starts: the panels the
// application registers from this layer, in its order, embedded in the one
// window of its Preferences command, and a saved policy read back at the
// next showing.
#include "demo/DemoTestSupport.h"

#include "grid/CommonListBox.h"
#include "prefs/CCPREFAutoSave.h"
#include "prefs/QRXPreferencesWindow.h"

#include <QRadioButton>
#include <QStackedWidget>

namespace {

using demotest::DemoTest;

TEST_F(DemoTest, TheProgramsPreferencesListItsPanelsInRegistrationOrder) {
  App& program = startApp();
  // Users & Groups too, though the sample has none: it offers to install them.
  ASSERT_EQ(program.preferencePanels().size(), 6);
  ASSERT_TRUE(MenuCommands::dispatch(QStringLiteral("ApplePreferences")));
  const QList<QRXPreferencesWindow*> windows = windowsOf<QRXPreferencesWindow>();
  ASSERT_EQ(windows.size(), 1);
  QRXPreferencesWindow& window = *windows.first();
  EXPECT_EQ(window.mListPreferencesNames, (QStringList{"Backup", "Records Saving", "Database Location",
                                                       "Numbering System", "Administrate", "Users & Groups"}));
  EXPECT_EQ(window.PagePanelPrefs()->count(), 7);

  // A policy chosen and confirmed is what the next showing reads.
  auto* saving = qobject_cast<CCPREFAutoSave*>(window.GetCCPREFofPanel(QStringLiteral("Records Saving")));
  ASSERT_NE(saving, nullptr);
  saving->RBAutosavedelete(2)->setChecked(true);
  window.OK_Action();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Utilitaires::GetPrefIntegerValue(QStringLiteral("QRXDeleteRecordAction")), 2);
  saving->RBAutosavedelete(0)->setChecked(true);
  ASSERT_TRUE(MenuCommands::dispatch(QStringLiteral("ApplePreferences")));
  EXPECT_TRUE(saving->RBAutosavedelete(2)->isChecked());
  EXPECT_EQ(windowsOf<QRXPreferencesWindow>().size(), 1);
}

}  // namespace
