// CCPREFAutoSave: the "Records Saving" preference panel. It holds the two
// policies of the whole application, each a set of three radio buttons
// stored as the index of the chosen one under an integer key of the local
// preference store:
//   "QRXWindowCloseAction"   (RBAutosave)        what closing a changed
//       record page does: 0 ask, 1 always save, 2 never save;
//   "QRXDeleteRecordAction"  (RBAutosavedelete)  what deleting records
//       does: 0 ask, 1 delete without asking, 2 delete nothing.
// The page windows, record lists and grids read the keys when they act, so
// a saved policy counts from the next close or deletion.
//
// A missing key, a text that is no number (it reads as 0) and a value
// outside 0–2 (a file edited by hand) all select the first button, "ask":
// the one answer that never acts without the user.
#pragma once

#include "prefs/CCPREFControl.h"

class QGroupBox;
class QRadioButton;

class CCPREFAutoSave : public CCPREFControl {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFAutoSave, kAutoSavePrefName, "Records Saving");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveText, "When the user closes a window :");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveAnswer1, "Ask the user what to do");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveAnswer2, "Always save changes");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveAnswer3, "Never save changes");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveDeleteText, "When the user deletes record(s) :");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveDeleteAnswer1, "Ask confirmation from the user");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveDeleteAnswer2, "Delete without asking");
  QRX_TEXT(CCPREFAutoSave, kAutoSaveDeleteAnswer3, "Don't delete anything");

  static constexpr int kWidth = 379;
  static constexpr int kHeight = 258;
  static constexpr const char* kCloseActionKey = "QRXWindowCloseAction";
  static constexpr const char* kDeleteActionKey = "QRXDeleteRecordAction";

  explicit CCPREFAutoSave(QWidget* parent = nullptr);

  QString mPreferenceNameDisplay() override { return kAutoSavePrefName(); }

  // ---- controls
  QGroupBox* GroupBox1() const;
  // Member index (0–2) of the set; none for another index.
  QRadioButton* RBAutosave(qint64 index) const;
  QGroupBox* GroupBox2() const;
  QRadioButton* RBAutosavedelete(qint64 index) const;

protected:
  void Hook_SaveThePreferences() override;
  void Hook_ReadThePreferences() override;
};
