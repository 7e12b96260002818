// The records saving panel against a temporary preference store: a fresh
// store, every button stored and read back, one key missing, a text that
// is no number and values out of range, and the panel inside the window
// (Cancel stores nothing).
#include "PrefsTestSupport.h"

#include "prefs/CCPREFAutoSave.h"

#include <QGroupBox>
#include <QRadioButton>

namespace {

using prefstest::PrefsTest;

// The two keys are spelled out here instead of taken from the panel, so the tests fail if the
// panel stores a set under another name.
const QString kClose = QStringLiteral("QRXWindowCloseAction");
const QString kDelete = QStringLiteral("QRXDeleteRecordAction");

class ReadablePanel : public CCPREFAutoSave {
public:
  using CCPREFAutoSave::CCPREFAutoSave;
  // The chosen member of each set; -1 when none (or more than one) is.
  static int chosen(const std::function<QRadioButton*(qint64)>& member) {
    // -1 stands for no checked button so far, and a second checked one turns the index into -2,
    // which later ones cannot undo. With buttons 0 and 1 checked, found goes -1, 0, -2.
    int found = -1;
    for (int i = 0; i < 3; ++i)
      if (member(i)->isChecked()) found = found == -1 ? i : -2;
    return found < 0 ? -1 : found;
  }
  std::pair<int, int> choices() const {
    return {chosen([this](qint64 i) { return RBAutosave(i); }),
            chosen([this](qint64 i) { return RBAutosavedelete(i); })};
  }
};

class AutoSaveTest : public PrefsTest {
protected:
  // Built with the fixture object, so before SetUp runs; the tests therefore call
  // DoReadThePreferences themselves before they judge what the store gives.
  ReadablePanel panel;
};

TEST_F(AutoSaveTest, AFreshStoreAsksForBothAndOKStoresZeros) {
  EXPECT_EQ(panel.mPreferenceNameDisplay(), QStringLiteral("Records Saving"));
  EXPECT_EQ(panel.size(), QSize(379, 258));
  EXPECT_EQ(panel.GroupBox1()->title(), QStringLiteral("When the user closes a window :"));
  EXPECT_EQ(panel.RBAutosave(0)->text(), QStringLiteral("Ask the user what to do"));
  EXPECT_EQ(panel.RBAutosavedelete(2)->text(), QStringLiteral("Don't delete anything"));
  // Indexes on either side of 0 to 2 give a null pointer, so callers have to stay within that
  // range before they dereference.
  EXPECT_EQ(panel.RBAutosave(3), nullptr);
  EXPECT_EQ(panel.RBAutosave(-1), nullptr);
  panel.DoReadThePreferences();
  EXPECT_EQ(panel.choices(), std::make_pair(0, 0));
  panel.DoSaveThePreferences();
  EXPECT_EQ(Utilitaires::GetPrefValue(kClose), QStringLiteral("0"));
  EXPECT_EQ(Utilitaires::GetPrefValue(kDelete), QStringLiteral("0"));
}

TEST_F(AutoSaveTest, EveryButtonIsStoredAsItsIndexAndReadBack) {
  // All nine pairs are tried because the six with different numbers would expose two sets that had
  // swapped their keys.
  for (int close = 0; close < 3; ++close) {
    for (int remove = 0; remove < 3; ++remove) {
      panel.RBAutosave(close)->setChecked(true);
      panel.RBAutosavedelete(remove)->setChecked(true);
      panel.DoSaveThePreferences();
      EXPECT_EQ(Utilitaires::GetPrefValue(kClose), QString::number(close));
      EXPECT_EQ(Utilitaires::GetPrefValue(kDelete), QString::number(remove));
      // A second panel, as at the next launch, reads the same choices.
      ReadablePanel next;
      next.DoReadThePreferences();
      EXPECT_EQ(next.choices(), std::make_pair(close, remove));
    }
  }
}

TEST_F(AutoSaveTest, MissingMalformedAndOutOfRangeValuesSelectTheFirstButton) {
  struct Case {
    std::optional<QString> close, remove;
    std::pair<int, int> expected;
  };
  // Text without a leading number gives 0, while "2 please" gives 2. The numbers 3 and -1 lie
  // outside the set, and the eleven-digit one is also too large for 32 bits.
  const std::vector<Case> cases = {
      {QStringLiteral("1"), std::nullopt, {1, 0}},
      {std::nullopt, QStringLiteral("2"), {0, 2}},
      {QStringLiteral("always"), QStringLiteral("2 please"), {0, 2}},
      {QStringLiteral("3"), QStringLiteral("-1"), {0, 0}},
      {QStringLiteral("99999999999"), QStringLiteral(""), {0, 0}},
  };
  for (const Case& c : cases) {
    // The file is removed and the store opened again, so that a nullopt case really has no key and
    // does not see the previous case's value.
    QFile::remove(Utilitaires::mLocalPreferences->filePath());
    Utilitaires::InitPreferences();
    if (c.close) Utilitaires::SetPrefValue(kClose, *c.close, false);
    if (c.remove) Utilitaires::SetPrefValue(kDelete, *c.remove, false);
    // Buttons set otherwise before the read: the read decides each set.
    panel.RBAutosave(2)->setChecked(true);
    panel.RBAutosavedelete(1)->setChecked(true);
    panel.DoReadThePreferences();
    EXPECT_EQ(panel.choices(), c.expected) << c.close.value_or("-").toStdString();
  }
}

TEST_F(AutoSaveTest, InTheWindowCancelStoresNothingAndTheNextShowingReadsTheStore) {
  Utilitaires::SetPrefValue(kClose, QStringLiteral("1"), false);
  auto* registered = new ReadablePanel(keeper.get());
  program->AddPreferencePanel(registered);
  choosePreferences();
  QRXPreferencesWindow* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(registered->choices(), std::make_pair(1, 0));
  // This choice lives in the controls alone: Cancel leaves 1 in the store, and the next showing
  // reads 1 over the 2 selected here.
  registered->RBAutosave(2)->setChecked(true);
  window->Cancel_Action();
  EXPECT_EQ(Utilitaires::GetPrefValue(kClose), QStringLiteral("1"));
  EXPECT_FALSE(Utilitaires::PreferenceExists(kDelete));
  choosePreferences();
  EXPECT_EQ(registered->choices(), std::make_pair(1, 0));
  // Just the second set is changed, yet OK writes both: 1 as read from the store and 2 as chosen
  // here.
  registered->RBAutosavedelete(2)->setChecked(true);
  window->OK_Action();
  EXPECT_EQ(Utilitaires::GetPrefValue(kClose), QStringLiteral("1"));
  EXPECT_EQ(Utilitaires::GetPrefValue(kDelete), QStringLiteral("2"));
}

}  // namespace
