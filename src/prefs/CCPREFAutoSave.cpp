// The records saving panel: its layout table, and the two policies read
// from and written to the local preference store (see CCPREFAutoSave.h).
#include "prefs/CCPREFAutoSave.h"

#include "appbase/PreferenceFunctions.h"

#include <QGroupBox>
#include <QRadioButton>

using namespace qrxwindows;

namespace {

// Three radio buttons one under the other, 32 points apart, index 0 on
// top and chosen, inside the group box whose top is given.
void appendRadioSet(std::vector<ControlRecord>& records, const char* box, const char* name, int boxTop,
                    const QStringList& captions) {
  for (int i = 0; i < captions.size(); ++i) {
    ControlRecord radio = control(classes::RadioButton, name, captions.at(i), 34, boxTop + 28 + 32 * i, 320, 20);
    radio.parent = QLatin1String(box);
    radio.value = i == 0 ? QStringLiteral("1") : QString();
    records.push_back(radio);
  }
}

std::vector<ControlRecord> autoSaveDesign() {
  std::vector<ControlRecord> records;
  records.push_back(control(classes::GroupBox, "GroupBox1", CCPREFAutoSave::kAutoSaveText(), 14, 10, 350, 115));
  appendRadioSet(
      records, "GroupBox1", "RBAutosave", 10,
      {CCPREFAutoSave::kAutoSaveAnswer1(), CCPREFAutoSave::kAutoSaveAnswer2(), CCPREFAutoSave::kAutoSaveAnswer3()});
  records.push_back(control(classes::GroupBox, "GroupBox2", CCPREFAutoSave::kAutoSaveDeleteText(), 14, 133, 350, 115));
  appendRadioSet(records, "GroupBox2", "RBAutosavedelete", 133,
                 {CCPREFAutoSave::kAutoSaveDeleteAnswer1(), CCPREFAutoSave::kAutoSaveDeleteAnswer2(),
                  CCPREFAutoSave::kAutoSaveDeleteAnswer3()});
  return records;
}

// The members of a set are the box's radio buttons of that name, in the
// order the layout made them.
QRadioButton* member(const QGroupBox* box, const char* name, qint64 index) {
  if (!box || index < 0) return nullptr;
  const auto buttons = box->findChildren<QRadioButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  return index < buttons.size() ? buttons.at(index) : nullptr;
}

// The stored index when it names a member; the first member otherwise.
qint64 storedChoice(const QString& key) {
  if (!Utilitaires::PreferenceExists(key)) return 0;
  const qint64 n = Utilitaires::GetPrefIntegerValue(key);
  return n >= 0 && n <= 2 ? n : 0;
}

}  // namespace

CCPREFAutoSave::CCPREFAutoSave(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFAutoSave"));
  buildDesign(kWidth, kHeight, autoSaveDesign());
}

QGroupBox* CCPREFAutoSave::GroupBox1() const { return findChild<QGroupBox*>(QStringLiteral("GroupBox1")); }
QGroupBox* CCPREFAutoSave::GroupBox2() const { return findChild<QGroupBox*>(QStringLiteral("GroupBox2")); }
QRadioButton* CCPREFAutoSave::RBAutosave(qint64 index) const { return member(GroupBox1(), "RBAutosave", index); }
QRadioButton* CCPREFAutoSave::RBAutosavedelete(qint64 index) const {
  return member(GroupBox2(), "RBAutosavedelete", index);
}

void CCPREFAutoSave::Hook_SaveThePreferences() {
  const auto chosen = [](QRadioButton* first, QRadioButton* second) -> qint64 {
    if (first && first->isChecked()) return 0;
    if (second && second->isChecked()) return 1;
    return 2;
  };
  Utilitaires::SetPrefValue(QLatin1String(kCloseActionKey), chosen(RBAutosave(0), RBAutosave(1)), false);
  Utilitaires::SetPrefValue(QLatin1String(kDeleteActionKey), chosen(RBAutosavedelete(0), RBAutosavedelete(1)), false);
}

void CCPREFAutoSave::Hook_ReadThePreferences() {
  if (QRadioButton* button = RBAutosave(storedChoice(QLatin1String(kCloseActionKey)))) button->setChecked(true);
  if (QRadioButton* button = RBAutosavedelete(storedChoice(QLatin1String(kDeleteActionKey)))) button->setChecked(true);
}
