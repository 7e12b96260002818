// The backup panel: its layout table, and its values read from and written
// to the local preference store under its controls' names (see
// CCPREFBackup.h).
#include "prefs/CCPREFBackup.h"

#include "appbase/FileChooserButton.h"
#include "appbase/PreferenceFunctions.h"
#include "prefs/PrefsControlClasses.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace qrxwindows;

namespace {

// Builds the backup panel from a table of control records and moves its values to and from the
// preference store, using each control's object name as its key. Renaming a control therefore also
// changes the key it is stored under. The folder button governs the three boxes that say when to
// back up: without a folder they are unticked and disabled, and a save skips them. Reading fills
// boxes, fields and folder first and applies that rule last. The key below decides whether stored
// values are read at all.
const QString kStartKey = QStringLiteral("CheckBoxBackupOnStart");

ControlRecord checkBox(const char* name, const QString& caption, int top, int width, bool checked) {
  ControlRecord box = control(classes::CheckBox, name, caption, 20, top, width, 20);
  box.value = checked ? QStringLiteral("1") : QString();
  return box;
}

ControlRecord numberField(const char* name, const char* value, int top) {
  // One point higher and two points taller than the 20-point check box on the same row, so both
  // share a middle line: for top 80 the field spans 79 to 101 and the box 80 to 100, both centred
  // on 90.
  ControlRecord field = control(classes::TextField, name, QString(), 160, top - 1, 52, 22);
  field.value = QLatin1String(value);
  field.flags = AlignCenter;
  return field;
}

std::vector<ControlRecord> backupDesign() {
  // Made apart from the list because its parent has to be set. Its position is counted from the
  // panel, not from the group box: 182 lies 32 below the top of GroupBox1 at 150, and the button
  // ends at 208, inside the box's lower edge at 232.
  ControlRecord folder = control(qrxprefs::classes::ChooseFileButton, "ChooseFileButtonBackupFolder",
                                 CCPREFBackup::kNoFolderChosen(), 34, 182, 370, 26);
  folder.parent = QStringLiteral("GroupBox1");
  return {
      checkBox("CheckBoxBackupOnStart", CCPREFBackup::kBackupOnStart(), 20, 398, true),
      checkBox("CheckBoxBackupOnQuit", CCPREFBackup::kBackupOnQuit(), 50, 398, false),
      checkBox("CheckBoxBackupXMins", CCPREFBackup::kBackupOnXMins(), 80, 136, false),
      numberField("TextFieldBackupNbMinutes", "30", 80),
      control(classes::Label, "Label1", CCPREFBackup::kBackupOnXMins2(), 220, 80, 190, 20),
      checkBox("CheckBoxBackupXKeeps", CCPREFBackup::kBackupXBackup(), 112, 136, true),
      numberField("TextFieldBackupNbBackup", "10", 112),
      control(classes::Label, "Label2", CCPREFBackup::kBackupXBackup2(), 220, 112, 190, 20),
      control(classes::GroupBox, "GroupBox1", CCPREFBackup::kBackupFolder(), 20, 150, 398, 82),
      folder,
  };
}

}  // namespace

CCPREFBackup::CCPREFBackup(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFBackup"));
  // Comes before buildDesign, whose table uses the ChooseFileButton class from this set.
  qrxprefs::registerPrefsControlClasses();
  buildDesign(kWidth, kHeight, backupDesign());
  if (ChooseFileButton* button = ChooseFileButtonBackupFolder()) {
    button->mForFolder = true;
    button->mForSave = false;
    button->mShortPath = false;
    button->mFileExtensions.clear();
    button->setOwner(this);
  }
  // Applies the folder rule before any preference is read: with no folder held,
  // CheckBoxBackupOnStart loses the tick the layout gave it.
  showWhenBoxesForFolder();
}

template <class T>
static T* named(const QWidget* panel, const char* name) {
  // The search goes through all levels, so it also finds the folder button inside GroupBox1. A
  // missing name or a control of another type gives null, which is why callers test the result.
  return panel->findChild<T*>(QLatin1String(name));
}

QCheckBox* CCPREFBackup::CheckBoxBackupOnStart() const { return named<QCheckBox>(this, "CheckBoxBackupOnStart"); }
QCheckBox* CCPREFBackup::CheckBoxBackupOnQuit() const { return named<QCheckBox>(this, "CheckBoxBackupOnQuit"); }
QCheckBox* CCPREFBackup::CheckBoxBackupXMins() const { return named<QCheckBox>(this, "CheckBoxBackupXMins"); }
QLineEdit* CCPREFBackup::TextFieldBackupNbMinutes() const { return named<QLineEdit>(this, "TextFieldBackupNbMinutes"); }
QLabel* CCPREFBackup::Label1() const { return named<QLabel>(this, "Label1"); }
QCheckBox* CCPREFBackup::CheckBoxBackupXKeeps() const { return named<QCheckBox>(this, "CheckBoxBackupXKeeps"); }
QLineEdit* CCPREFBackup::TextFieldBackupNbBackup() const { return named<QLineEdit>(this, "TextFieldBackupNbBackup"); }
QLabel* CCPREFBackup::Label2() const { return named<QLabel>(this, "Label2"); }
QGroupBox* CCPREFBackup::GroupBox1() const { return named<QGroupBox>(this, "GroupBox1"); }
ChooseFileButton* CCPREFBackup::ChooseFileButtonBackupFolder() const {
  return named<ChooseFileButton>(this, "ChooseFileButtonBackupFolder");
}

// In the order they are read and saved.
QList<QCheckBox*> CCPREFBackup::checkBoxes() const {
  return {CheckBoxBackupOnStart(), CheckBoxBackupOnQuit(), CheckBoxBackupXMins(), CheckBoxBackupXKeeps()};
}
QList<QCheckBox*> CCPREFBackup::whenBoxes() const {
  // CheckBoxBackupXKeeps is left out: it stays enabled, and is saved, with or without a folder.
  return {CheckBoxBackupOnStart(), CheckBoxBackupOnQuit(), CheckBoxBackupXMins()};
}

bool CCPREFBackup::holdsFolder() const {
  const ChooseFileButton* button = ChooseFileButtonBackupFolder();
  return button && button->hasFolderItem();
}

void CCPREFBackup::showWhenBoxesForFolder() {
  const bool folder = holdsFolder();
  for (QCheckBox* box : whenBoxes()) {
    if (!box) continue;
    // Only the lack of a folder changes a tick. When one is held, the boxes are enabled again but
    // keep the state they have.
    if (!folder) box->setChecked(false);
    box->setEnabled(folder);
  }
}

QList<QLineEdit*> CCPREFBackup::textFields() const { return {TextFieldBackupNbMinutes(), TextFieldBackupNbBackup()}; }

void CCPREFBackup::Hook_SaveThePreferences() {
  // Without a folder the boxes only show that no backup can be made: what
  // the store holds waits for the folder to come back.
  const QList<QCheckBox*> when = whenBoxes();
  // With no folder held, the three boxes of whenBoxes are skipped and only CheckBoxBackupXKeeps is
  // written; with one, all four are.
  for (QCheckBox* box : checkBoxes())
    if (box && (holdsFolder() || !when.contains(box)))
      Utilitaires::SetPrefValue(box->objectName(), box->isChecked(), false);
  for (QLineEdit* field : textFields())
    if (field) Utilitaires::SetPrefValue(field->objectName(), field->text(), false);
  // No folder held: nothing is written, the stored one stays.
  if (ChooseFileButton* button = ChooseFileButtonBackupFolder())
    Utilitaires::SetPrefValue(button->objectName(), button->GetFolderItem(), false);
}

void CCPREFBackup::Hook_ReadThePreferences() {
  // Without this key no stored value is applied, and the controls stay as they stand: on a new
  // panel, 30 minutes, 10 backups and CheckBoxBackupXKeeps ticked.
  if (!Utilitaires::PreferenceExists(kStartKey)) {
    showWhenBoxesForFolder();
    return;
  }
  for (QCheckBox* box : checkBoxes())
    if (box) box->setChecked(Utilitaires::GetPrefBoolValue(box->objectName()));
  for (QLineEdit* field : textFields())
    if (field) field->setText(Utilitaires::GetPrefValue(field->objectName()));
  ChooseFileButton* button = ChooseFileButtonBackupFolder();
  if (!button) return;
  // A folder that is gone is no folder: the button holds none and keeps its
  // caption, and a save leaves the stored path alone.
  const QFileInfo folder = Utilitaires::GetPrefFolderItemValue(button->objectName());
  // isDir is also false when the path now names a plain file, so that counts as no folder too.
  button->SetFolderItem(folder.isDir() ? folder : QFileInfo());
  // Has to follow both the boxes and the folder. If CheckBoxBackupOnStart is stored as ticked but
  // the folder is gone, the loop above ticks it and this call unticks and disables it; run
  // earlier, it would judge the previous folder and the loop would put the tick back.
  showWhenBoxesForFolder();
}
