// QRXPreferencesWindow: every registered preference panel in one window, a
// list of their titles on the left and, on the right, a page panel with one
// page per panel. The application has one such window, made on the first
// use of Preferences (registerPrefsLayer() keeps it) and never closed: OK
// and Cancel hide it and take it out of the Window menu.
//
// Each showing through the Preferences command lists the panels the user
// may see (the administrator-only ones only with the show-admin flag),
// makes each listed panel read, selects the first row and shows its page.
// OK makes the listed panels that have something to save save; Cancel, and
// a close by the window manager, save nothing. A panel that was not listed
// is neither read nor saved, so a showing without administrator mode leaves
// the administrator panels' stored values as they were.
//
// The window embeds the panels of SimpleApplication::preferencePanels() once, when
// it is made (Event_Open): panel i on page i + 1, page 0 staying empty. A
// panel registered later is not shown. Its controls are a layout table
// built by the designed windows' builder; the page panel is a "PagePanel"
// (PrefsControlClasses.h). Escape does nothing (Cancel is no cancel
// button); Return presses OK.
#pragma once

#include "grid/CommonListBoxOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <vector>

class CCPREFControl;
class CommonListBox;
class QGroupBox;
class QPushButton;
class QStackedWidget;

class QRXPreferencesWindow : public QMainWindow, public CommonListBoxOwner {
  Q_OBJECT
public:
  QRX_TEXT(QRXPreferencesWindow, kPreferencesWindowTitle, "Preferences");
  // %1 the preference file.
  QRX_TEXT(QRXPreferencesWindow, kSettingsNotWritten,
           "The settings could not be written to the file %1: they hold for this session only.");

  static constexpr int kWidth = 764;
  static constexpr int kHeight = 481;

  // Builds the window hidden, with the panels registered so far embedded.
  explicit QRXPreferencesWindow(QWidget* parent = nullptr);
  ~QRXPreferencesWindow() override;

  // The titles, administrator flags and pages of the embedded panels, one
  // entry per panel in registration order.
  QStringList mListPreferencesNames;
  QList<bool> mListIsAdminPref;
  QList<qint64> mListPreferencesPages;
  // The show-admin flag of the current showing.
  bool mShowAdminPreferences = false;

  // Lists the panels the flag lets the user see, makes each of them read,
  // and selects the first row.
  void InstallPrefsInWindow(bool showAdminPreferences);
  // Shows the page of the panel of that title; an unknown title changes
  // nothing.
  void ShowPreferencePanel(const QString& title);
  // The embedded panel of that title; none for an unknown title.
  CCPREFControl* GetCCPREFofPanel(const QString& title) const;

  // ---- handlers
  void ListboxPrefNames_Change();
  void OK_Action();
  void Cancel_Action();

  // ---- controls
  CommonListBox* ListboxPrefNames() const;
  QGroupBox* GroupBox1() const;
  QStackedWidget* PagePanelPrefs() const;
  QPushButton* Cancel() const;
  QPushButton* OK() const;

  static std::vector<qrxwindows::ControlRecord> preferencesDesign();

protected:
  void Change(CommonListBox& grid) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Event_Open();
  // The panels of the application's list, in order (none left out).
  static QList<CCPREFControl*> registeredPanels();
  // Hides the window and takes it out of the Window menu.
  void putAway();
  // Writes the store once more after OK, and says once when it cannot.
  void sayUnwrittenSettings();

  // The embedded panels, same index as the lists above.
  QList<QPointer<CCPREFControl>> mEmbedded;
};
