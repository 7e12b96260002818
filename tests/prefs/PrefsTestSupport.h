// Shared set-up of the preferences tests: the application-object fixture
// with a Window menu and the preferences layer registered, panels that
// record what the window asks of them, and look-ups of the window, its
// rows and its Window-menu items.
#pragma once

#include "app/AppTestSupport.h"

#include "prefs/CCPREFControl.h"
#include "prefs/PrefsLayerRegistration.h"
#include "prefs/QRXPreferencesWindow.h"

#include "grid/CommonListBox.h"

#include <QApplication>
#include <QStackedWidget>

namespace prefstest {

// A panel that writes "read <title>" and "save <title>" into a shared log;
// its title, administrator flag and answer to HasChangesToSave are the
// test's.
class RecordingPanel : public CCPREFControl {
public:
  RecordingPanel(QStringList* log, QString title, bool admin, QWidget* keeper)
      : CCPREFControl(keeper), mLog(log), mTitle(std::move(title)), mAdmin(admin) {
    resize(200, 120);
  }
  QString mPreferenceNameDisplay() override { return mTitle; }
  bool mIsAdminPreference() override { return mAdmin; }
  bool HasChangesToSave() override { return changes; }
  bool changes = true;

protected:
  void Hook_ReadThePreferences() override { *mLog << QStringLiteral("read ") + mTitle; }
  void Hook_SaveThePreferences() override { *mLog << QStringLiteral("save ") + mTitle; }

private:
  QStringList* mLog;
  QString mTitle;
  bool mAdmin;
};

class PrefsTest : public apptest::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    program = &makeApp();
    program->InstallWindowMenu();
    program->BindApplicationMenuHandlers();
    qrxprefs::registerPrefsLayer();
  }
  void TearDown() override {
    // The panels not embedded go with their keeper.
    keeper.reset();
    AppTest::TearDown();
  }

  RecordingPanel* addPanel(const QString& title, bool admin) {
    auto* panel = new RecordingPanel(&log, title, admin, keeper.get());
    program->AddPreferencePanel(panel);
    return panel;
  }

  // The preferences windows that exist (shown or not).
  static QList<QRXPreferencesWindow*> preferencesWindows() {
    QList<QRXPreferencesWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<QRXPreferencesWindow*>(widget)) found << window;
    return found;
  }
  static QRXPreferencesWindow* preferencesWindow() {
    const auto found = preferencesWindows();
    return found.size() == 1 ? found.first() : nullptr;
  }
  // The Preferences command as the menu sends it.
  static void choosePreferences() { ASSERT_TRUE(MenuCommands::dispatch(QStringLiteral("ApplePreferences"))); }

  static QStringList listedTitles(QRXPreferencesWindow& window) {
    QStringList titles;
    CommonListBox* list = window.ListboxPrefNames();
    for (qint64 row = 0; row < list->RowCount(); ++row) titles << list->Cell(row, 0);
    return titles;
  }
  // The panel on the page the window shows; none on the empty page.
  static CCPREFControl* shownPanel(QRXPreferencesWindow& window) {
    QWidget* page = window.PagePanelPrefs()->currentWidget();
    const auto panels = page ? page->findChildren<CCPREFControl*>() : QList<CCPREFControl*>();
    return panels.isEmpty() ? nullptr : panels.first();
  }
  // The Window-menu items that bring that window forward.
  int windowMenuItemsOf(QWidget* window) const {
    int n = 0;
    MenuItem::Ptr menu = program->windowMenu();
    for (int i = 0; menu && i < menu->count(); ++i)
      if (menu->item(i)->hasWindowTag() && menu->item(i)->windowTag() == window) ++n;
    return n;
  }
  static void holdAdministratorChord(bool held) {
    qrxtest::doubles().keys->held = held ? (platform::Control | platform::Option | platform::Command) : 0u;
  }

  apptest::ScriptedApp* program = nullptr;
  std::unique_ptr<QWidget> keeper = std::make_unique<QWidget>();
  QStringList log;
};

}  // namespace prefstest
