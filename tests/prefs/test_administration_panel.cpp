// The administration panel: its layout, its two keys read and saved, the
// analyse on every engine, the PostgreSQL users list, and nothing at all
// for a session without administrator rights.
#include "AdministrationTestSupport.h"

#include "appbase/PreferenceFunctions.h"
#include "prefs/CCPREFAdministration.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

using namespace admintest;

// Nothing here opens a database: a test on this fixture starts without database 1 and calls openOn
// itself when it needs one.
class AdministrationPanel : public AdministrationTest {};

TEST_F(AdministrationPanel, TenControlsInTheirPlacesAndTabOrderEditStructureDisabled) {
  CCPREFAdministration panel;
  EXPECT_EQ(panel.size(), QSize(438, 377));
  EXPECT_EQ(panel.mPreferenceNameDisplay(), q("Administrate"));
  EXPECT_TRUE(panel.mIsAdminPreference());
  struct Expected {
    QWidget* control;
    const char* caption;
    int top, width;
  };
  // The rows follow the tab order, which is not the order on screen: the commit box, at 238, comes
  // between the buttons at 110 and 174.
  const std::vector<Expected> inTabOrder = {
      {panel.BtnEditStructure(), "Edit Structure", 14, 344},
      {panel.BtnCopyDatabase(), "Copy Database…", 46, 344},
      {panel.BtnVacuum(), "Vacuum Database…", 78, 344},
      {panel.BtnReindex(), "Reindex Database…", 110, 344},
      {panel.CheckBoxCommitWork(), "Do Database Commit (debug mode only)", 238, 344},
      {panel.BtnCleanupSqlite(), "Cleanup SQLite…", 174, 344},
      {panel.BtnCleanupPostgresql(), "Lowercase Postgresql Schema…", 206, 344},
      {panel.BtnAnalyze(), "Analyze Database…", 142, 344},
      {panel.CheckBoxSQLiteFK(), "Use SQLIte ForeignKeys", 258, 177},
      {panel.BtnPostgresqlUserList(), "Postgresql Users List…", 290, 344},
  };
  // Null for the first control, which has no predecessor to check; the ten rows then give nine
  // links of the focus chain.
  QWidget* previous = nullptr;
  for (const Expected& e : inTabOrder) {
    ASSERT_NE(e.control, nullptr) << e.caption;
    EXPECT_EQ(e.control->geometry(), QRect(20, e.top, e.width, 20)) << e.caption;
    const auto* button = qobject_cast<QAbstractButton*>(e.control);
    // Push buttons and check boxes share QAbstractButton, so one cast reads either caption; the
    // assertion stops the test before a null is dereferenced.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), q(e.caption));
    if (previous) {
      EXPECT_EQ(previous->nextInFocusChain(), e.control) << e.caption;
    }
    previous = e.control;
  }
  // Both boxes are ticked on a new panel, before any preference has been read.
  EXPECT_TRUE(panel.CheckBoxCommitWork()->isChecked());
  EXPECT_TRUE(panel.CheckBoxSQLiteFK()->isChecked());
  // Edit Structure cannot be clicked, whatever the engine.
  EXPECT_FALSE(panel.BtnEditStructure()->isEnabled());
  panel.show();
  // A simulated mouse click goes through the widget's own event handling, where a disabled button
  // drops it.
  QTest::mouseClick(panel.BtnEditStructure(), Qt::LeftButton);
  EXPECT_TRUE(dialogs().messages.empty());
  for (QPushButton* other : {panel.BtnCopyDatabase(), panel.BtnVacuum(), panel.BtnReindex(), panel.BtnAnalyze(),
                             panel.BtnCleanupSqlite(), panel.BtnCleanupPostgresql(), panel.BtnPostgresqlUserList()})
    EXPECT_TRUE(other->isEnabled()) << other->objectName().toStdString();
}

TEST_F(AdministrationPanel, BothKeysReadMissingAsTickedAndOnlyOneAsTicked) {
  using namespace Utilitaires;
  struct Case {
    const char* stored;  // nullptr: the key is missing
    bool ticked;
  };
  // Only the exact text "1" ticks a box. "true" does not, and a key stored empty differs from a
  // missing one: it reads as unticked.
  const std::vector<Case> cases = {{nullptr, true}, {"1", true}, {"0", false}, {"true", false}, {"", false}};
  CCPREFAdministration panel;
  for (const char* key : {CCPREFAdministration::kCommitKey, CCPREFAdministration::kForeignKeysKey}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + " " + (c.stored ? c.stored : "missing"));
      // Both keys go before each case, so that no value from the case before survives and the box
      // not under test always has its key missing.
      mLocalPreferences->RemoveOnePref(QLatin1String(CCPREFAdministration::kCommitKey));
      mLocalPreferences->RemoveOnePref(QLatin1String(CCPREFAdministration::kForeignKeysKey));
      if (c.stored) SetPrefValue(QLatin1String(key), QLatin1String(c.stored), false);
      // The boxes start at the opposite of the expected state, so a read that left the tested box
      // alone would fail.
      panel.CheckBoxCommitWork()->setChecked(!c.ticked);
      panel.CheckBoxSQLiteFK()->setChecked(!c.ticked);
      panel.DoReadThePreferences();
      // Compared as QLatin1String, hence by text; comparing the char pointers would depend on
      // their addresses.
      const bool commitKey = QLatin1String(key) == QLatin1String(CCPREFAdministration::kCommitKey);
      QCheckBox* box = commitKey ? panel.CheckBoxCommitWork() : panel.CheckBoxSQLiteFK();
      QCheckBox* other = commitKey ? panel.CheckBoxSQLiteFK() : panel.CheckBoxCommitWork();
      EXPECT_EQ(box->isChecked(), c.ticked);
      EXPECT_TRUE(other->isChecked());  // its key is missing
    }
  }
  // Saving writes "1" and "0", which read back the same.
  panel.CheckBoxCommitWork()->setChecked(false);
  // The two boxes get different values, so a save that swapped the keys would show.
  panel.CheckBoxSQLiteFK()->setChecked(true);
  panel.DoSaveThePreferences();
  EXPECT_EQ(GetPrefValue(QLatin1String(CCPREFAdministration::kCommitKey)), q("0"));
  EXPECT_EQ(GetPrefValue(QLatin1String(CCPREFAdministration::kForeignKeysKey)), q("1"));
  // A second panel has to take its state from the stored preferences, not from boxes the first one
  // left set.
  CCPREFAdministration next;
  next.DoReadThePreferences();
  EXPECT_FALSE(next.CheckBoxCommitWork()->isChecked());
  EXPECT_TRUE(next.CheckBoxSQLiteFK()->isChecked());
}

TEST_F(AdministrationPanel, CopyIsNotYetThereAndNothingRunsWithoutDatabaseOne) {
  CCPREFAdministration panel;
  panel.BtnCopyDatabase()->click();
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown().front().startsWith(q("This function is not yet implemented."))) << shown().front().toStdString();
  // shown() is built from the recorded messages, so the copy's notice must go before the next two
  // clicks can be checked for silence.
  dialogs().messages.clear();
  panel.BtnAnalyze()->click();
  panel.BtnPostgresqlUserList()->click();
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(dialogs().choiceRequests.empty());
}

class AdministrationOnEngine : public AdministrationTest, public ::testing::WithParamInterface<Kind> {
protected:
  void SetUp() override {
    AdministrationTest::SetUp();
    // Runs after the base set-up, which makes the application. A skip or fatal failure in here
    // keeps the test body from running.
    openOn(GetParam());
  }
};

TEST_P(AdministrationOnEngine, AnalyseSendsAnalyzeAndEndsWithDone) {
  CCPREFAdministration panel;
  panel.BtnAnalyze()->click();
  // The whole list is compared, so a second statement would fail the test as well as a missing
  // one.
  EXPECT_EQ(db().statements, QStringList{q("ANALYZE")});
  // MariaDB knows no ANALYZE of a whole database: its refusal, then Done.
  const QStringList expected = GetParam() == Kind::MariaDB ? QStringList{q("Database Error"), q("Done.")}
                                                           : QStringList{q("Done.")};
  EXPECT_EQ(shownBriefly(), expected);
}

TEST_P(AdministrationOnEngine, TheUsersListShowsEveryServerUserOrTheAlert) {
  CCPREFAdministration panel;
  // Queued for each engine, but used only on PostgreSQL; on the others no choice is requested.
  dialogs().choiceAnswers.push_back(QList<int>{0});  // a pick changes nothing
  panel.BtnPostgresqlUserList()->click();
  if (GetParam() != Kind::PostgreSQL) {
    EXPECT_EQ(shown(), QStringList{q("Users list can only be done on an postgresql database.")});
    EXPECT_TRUE(dialogs().choiceRequests.empty());
    EXPECT_TRUE(db().statements.isEmpty());
    return;
  }
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
  // Fatal on a mismatch, because front() on an empty container is undefined.
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  const platform::ChoiceRequest& request = dialogs().choiceRequests.front();
  EXPECT_EQ(request.prompt, q("List of users"));
  EXPECT_FALSE(request.multiple);
  EXPECT_TRUE(request.initiallySelected.isEmpty());
  QStringList listed;
  for (const QStringList& row : request.rows) listed << row.value(0);
  // Every user of the server, as another connection reads them.
  RecordSetPtr users = db().mDatabase->SQLSelect(q("select usename from pg_catalog.pg_user order by 1"));
  QStringList expected;
  // IdxField counts from 1, so this is usename, the only column selected.
  for (users->MoveFirst(); !users->IsEOF(); users->MoveNext()) expected << users->IdxField(1).StringValue();
  // Two empty lists would compare equal, so the server must have listed at least one user.
  EXPECT_FALSE(expected.isEmpty());
  // The order counts too: the panel has to list the names sorted as the query above sorts them.
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(db().statements.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, AdministrationOnEngine,
                         ::testing::Values(Kind::SQLite, Kind::PostgreSQL, Kind::MariaDB),
                         [](const auto& info) { return std::string(kindName(info.param)); });

TEST_F(AdministrationPanel, ASessionWithoutAdministratorRightsGetsNothingFromAnyAction) {
  // Doubled quotes inside a quoted SQL name stand for one, so the table is called Stock; "A", with
  // a semicolon, a space and quotes in its name.
  openOn(Kind::SQLite, q("CREATE TABLE \"Stock; \"\"A\"\"\" (id INTEGER PRIMARY KEY, qty INTEGER);"));
  // Needs the database opened above; it creates ann as id 1 and bob as id 2, the ids the two
  // log-ins below use.
  installUsers(db());
  CCPREFAdministration panel;
  // Both sessions run the same clicks in the same order. click() returns only when the command has
  // finished, so scripted answers are used up in button order.
  const auto clickEverything = [&] {
    for (QPushButton* button : {panel.BtnCopyDatabase(), panel.BtnVacuum(), panel.BtnReindex(), panel.BtnAnalyze(),
                                panel.BtnCleanupSqlite(), panel.BtnCleanupPostgresql(), panel.BtnPostgresqlUserList()})
      button->click();
  };
  logIn(2, false);
  clearLog();
  clickEverything();
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  EXPECT_TRUE(db().statements.isEmpty()) << db().statements.join(q(" | ")).toStdString();

  // The administrator of the same database gets every action.
  logIn(1, true);
  // Clears the statements only; the messages need no clearing, since bob's clicks showed none.
  clearLog();
  // Five answers serve seven messages: the last two find the queue empty and get the default, 1.
  answer({1, 1, 1, 1, 2});  // four notes, then the clean-up's question cancelled
  clickEverything();
  // Reindex sends nothing because its table choice has no scripted answer and so counts as
  // cancelled; the clean-up stops at the answer 2.
  EXPECT_EQ(db().statements, (QStringList{q("VACUUM"), q("ANALYZE")}));
  EXPECT_EQ(dialogs().choiceRequests.size(), 1u);  // reindex's choice
  EXPECT_EQ(shown().size(), 7) << shown().join(q(" | ")).toStdString();
}

}  // namespace
