// CCPREFBackup: the "Backup" preference panel. It says when the application
// copies its local database files into the backup folder (at start-up, at
// quit, every N minutes), how many copies the folder keeps, and which folder
// it is. Each value is stored in the local preference store under the name
// of the control that shows it; the application's start-up, quit and
// DoesBackup read them (QRXApplication_backup.cpp), so the start and timer
// values count from the next start and the others from the next backup.
//
// Reading is all or nothing on "CheckBoxBackupOnStart": without that key
// every control keeps what it shows (its layout default the first time).
// The two numbers are stored as typed; their readers take the number at the
// start of the text. The folder is written only when one is chosen: a
// cancelled chooser, or a stored folder that is no longer on disk, leaves
// the stored path as it was (a folder on a drive that is away comes back
// with it).
//
// A backup shown on has a folder: while the button holds none (a fresh
// store, or a stored folder that is gone), the boxes that say when to back
// up show off and cannot be ticked, and a save leaves their stored values
// alone; choosing a folder makes them free to tick. A backup the stored
// values ask for that cannot be made is said by the application, naming
// the folder (QRXApplication_backup.cpp).
#pragma once

#include "appbase/FileChooserButton.h"
#include "prefs/CCPREFControl.h"

class ChooseFileButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CCPREFBackup : public CCPREFControl, private ChooseFileButtonOwner {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFBackup, kBackupPrefName, "Backup");
  QRX_TEXT(CCPREFBackup, kBackupOnStart, "Backup on starting the Application");
  QRX_TEXT(CCPREFBackup, kBackupOnQuit, "Backup on quiting the Application");
  QRX_TEXT(CCPREFBackup, kBackupOnXMins, "Backup every");
  QRX_TEXT(CCPREFBackup, kBackupOnXMins2, "minutes");
  QRX_TEXT(CCPREFBackup, kBackupXBackup, "Keep ");
  QRX_TEXT(CCPREFBackup, kBackupXBackup2, "Backup sets");
  QRX_TEXT(CCPREFBackup, kBackupFolder, "Backup Folder");
  // The folder button's caption until a folder is set.
  QRX_TEXT(CCPREFBackup, kNoFolderChosen, "Sans_titre");

  static constexpr int kWidth = 438;
  static constexpr int kHeight = 252;

  explicit CCPREFBackup(QWidget* parent = nullptr);

  QString mPreferenceNameDisplay() override { return kBackupPrefName(); }

  // ---- controls
  QCheckBox* CheckBoxBackupOnStart() const;
  QCheckBox* CheckBoxBackupOnQuit() const;
  QCheckBox* CheckBoxBackupXMins() const;
  QLineEdit* TextFieldBackupNbMinutes() const;
  QLabel* Label1() const;
  QCheckBox* CheckBoxBackupXKeeps() const;
  QLineEdit* TextFieldBackupNbBackup() const;
  QLabel* Label2() const;
  QGroupBox* GroupBox1() const;
  ChooseFileButton* ChooseFileButtonBackupFolder() const;

protected:
  void Hook_SaveThePreferences() override;
  void Hook_ReadThePreferences() override;

private:
  void JustAfterSetValue(ChooseFileButton*) override { showWhenBoxesForFolder(); }
  // The boxes that say when to back up, and whether they may be on.
  QList<QCheckBox*> whenBoxes() const;
  bool holdsFolder() const;
  void showWhenBoxesForFolder();
  QList<QCheckBox*> checkBoxes() const;
  QList<QLineEdit*> textFields() const;
};
