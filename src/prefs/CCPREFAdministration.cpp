// The administration panel: its layout table, its two keys, and the
// actions of its buttons (see CCPREFAdministration.h).
#include "prefs/CCPREFAdministration.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "prefs/DatabaseCopy.h"
#include "prefs/DatabaseMaintenance.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace qrxwindows;

namespace {

// Builds a panel of buttons and check boxes from a table of control records and ties seven of the
// buttons to database actions. Controls are reached by object name: the name in
// administrationDesign is the one the accessor passes to findChild, so the layout must exist
// before an accessor is used, and both places must change together. The read and save hooks carry
// the two check boxes to and from the preference store. Copying and maintenance go to DatabaseCopy
// and DatabaseMaintenance, while Analyze and the users list work here on database 1.
constexpr int kLeft = 20;
constexpr int kButtonWidth = 344;

ControlRecord button(const char* name, const QString& caption, int top, unsigned flags = NoFlags) {
  ControlRecord record = control(classes::PushButton, name, caption, kLeft, top, kButtonWidth, 20);
  record.flags = flags;
  return record;
}

ControlRecord checkBox(const char* name, const QString& caption, int top, int width) {
  // The box starts ticked, which agrees with readBox, where a missing key also means ticked.
  ControlRecord record = control(classes::CheckBox, name, caption, kLeft, top, width, 20);
  record.value = QStringLiteral("1");
  return record;
}

// A missing key ticks the box; a stored one ticks it only for "1".
void readBox(QCheckBox* box, const char* key) {
  const QString name = QLatin1String(key);
  // The value is asked for only when the key exists, since || stops at a true left side.
  box->setChecked(!Utilitaires::PreferenceExists(name) || Utilitaires::GetPrefBoolValue(name));
}

// The actions act on database 1 for an administrator only.
QRXDatabasePtr administeredDatabase() {
  // A user who is no administrator gets the same null as a missing database 1, so callers need a
  // single test before they act.
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return nullptr;
  return QRXDatabaseModule::QRXGetDatabase(1);
}

}  // namespace

// In the order the panel makes them, which is their tab order.
std::vector<ControlRecord> CCPREFAdministration::administrationDesign() {
  // The list does not run from top to bottom. BtnAnalyze sits at 142, right under BtnReindex at
  // 110, but is made eighth, so Tab reaches it after BtnCleanupPostgresql at 206. Moving a line
  // here changes the tab order, while changing its top number moves only the control.
  return {
      button("BtnEditStructure", kEditStructure(), 14, Disabled),
      button("BtnCopyDatabase", kCopyDatabase(), 46),
      button("BtnVacuum", kVacuumDatabase(), 78),
      button("BtnReindex", kReindexDatabase(), 110),
      checkBox("CheckBoxCommitWork", kDoDatabaseCommit(), 238, kButtonWidth),
      button("BtnCleanupSqlite", kCleanupSqlite(), 174),
      button("BtnCleanupPostgresql", kLowercasePostgresqlSchema(), 206),
      button("BtnAnalyze", kAnalyzeDatabase(), 142),
      checkBox("CheckBoxSQLiteFK", kUseSQLiteForeignKeys(), 258, 177),
      button("BtnPostgresqlUserList", kPostgresqlUsersList(), 290),
  };
}

CCPREFAdministration::CCPREFAdministration(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFAdministration"));
  // Must come before the bind calls: until the controls are made, the accessors find nothing and
  // connect would get a null sender.
  buildDesign(kWidth, kHeight, administrationDesign());
  // Takes a pointer to a member function, so one lambda serves every button. Passing this as the
  // context object makes Qt drop the connection when the panel is destroyed, and the action runs
  // inside SimpleApplication::guard rather than straight from the signal. BtnEditStructure, made
  // disabled, is not bound.
  const auto bind = [this](QPushButton* button, void (CCPREFAdministration::*action)()) {
    connect(button, &QPushButton::clicked, this,
            [this, action] { SimpleApplication::guard([this, action] { (this->*action)(); }); });
  };
  bind(BtnCopyDatabase(), &CCPREFAdministration::BtnCopyDatabase_Action);
  bind(BtnVacuum(), &CCPREFAdministration::BtnVacuum_Action);
  bind(BtnReindex(), &CCPREFAdministration::BtnReindex_Action);
  bind(BtnAnalyze(), &CCPREFAdministration::BtnAnalyze_Action);
  bind(BtnCleanupSqlite(), &CCPREFAdministration::BtnCleanupSqlite_Action);
  bind(BtnCleanupPostgresql(), &CCPREFAdministration::BtnCleanupPostgresql_Action);
  bind(BtnPostgresqlUserList(), &CCPREFAdministration::BtnPostgresqlUserList_Action);
}

// ---------------------------------------------------------------- controls

QPushButton* CCPREFAdministration::BtnEditStructure() const {
  return findChild<QPushButton*>(QStringLiteral("BtnEditStructure"));
}
QPushButton* CCPREFAdministration::BtnCopyDatabase() const {
  return findChild<QPushButton*>(QStringLiteral("BtnCopyDatabase"));
}
QPushButton* CCPREFAdministration::BtnVacuum() const { return findChild<QPushButton*>(QStringLiteral("BtnVacuum")); }
QPushButton* CCPREFAdministration::BtnReindex() const { return findChild<QPushButton*>(QStringLiteral("BtnReindex")); }
QCheckBox* CCPREFAdministration::CheckBoxCommitWork() const {
  return findChild<QCheckBox*>(QStringLiteral("CheckBoxCommitWork"));
}
QPushButton* CCPREFAdministration::BtnCleanupSqlite() const {
  return findChild<QPushButton*>(QStringLiteral("BtnCleanupSqlite"));
}
QPushButton* CCPREFAdministration::BtnCleanupPostgresql() const {
  return findChild<QPushButton*>(QStringLiteral("BtnCleanupPostgresql"));
}
QPushButton* CCPREFAdministration::BtnAnalyze() const { return findChild<QPushButton*>(QStringLiteral("BtnAnalyze")); }
QCheckBox* CCPREFAdministration::CheckBoxSQLiteFK() const {
  return findChild<QCheckBox*>(QStringLiteral("CheckBoxSQLiteFK"));
}
QPushButton* CCPREFAdministration::BtnPostgresqlUserList() const {
  return findChild<QPushButton*>(QStringLiteral("BtnPostgresqlUserList"));
}

// ----------------------------------------------------------- read and save

void CCPREFAdministration::Hook_ReadThePreferences() {
  readBox(CheckBoxCommitWork(), kCommitKey);
  readBox(CheckBoxSQLiteFK(), kForeignKeysKey);
}

void CCPREFAdministration::Hook_SaveThePreferences() {
  // Both keys are written whether or not the user touched the boxes, so after a save the
  // missing-key rule in readBox no longer decides.
  Utilitaires::SetPrefValue(QLatin1String(kCommitKey), CheckBoxCommitWork()->isChecked(), false);
  Utilitaires::SetPrefValue(QLatin1String(kForeignKeysKey), CheckBoxSQLiteFK()->isChecked(), false);
}

// ----------------------------------------------------------------- actions

// The server is the one the location panel of the same window shows, typed
// and not yet saved as much as stored: the copy goes where the user sees.
void CCPREFAdministration::BtnCopyDatabase_Action() {
  // The location panel is no child of this one, so the search starts at the top-level window and
  // goes down through all its descendants.
  const QWidget* holder = window();
  const CCPREFDatabaseLocation* location = holder ? holder->findChild<CCPREFDatabaseLocation*>() : nullptr;
  if (!location) {
    // Without a location panel in the window there are no shown fields to read, and the copy runs
    // without a given target.
    DatabaseCopy::Run();
    return;
  }
  DatabaseCopy::Run(DatabaseCopy::ShownTarget(location->EditIPServeur()->text(), location->EditIPPort()->text(),
                                              location->EditDatabaseName()->text(), location->EditUserName()->text(),
                                              location->EditPassword()->text()));
}

// This command and the three below only forward to DatabaseMaintenance; administeredDatabase
// serves the two actions that follow them.
void CCPREFAdministration::BtnVacuum_Action() { DatabaseMaintenance::Vacuum(); }
void CCPREFAdministration::BtnReindex_Action() { DatabaseMaintenance::Reindex(); }
void CCPREFAdministration::BtnCleanupSqlite_Action() { DatabaseMaintenance::CleanupSQLite(); }
void CCPREFAdministration::BtnCleanupPostgresql_Action() { DatabaseMaintenance::LowercasePostgresqlSchema(); }

void CCPREFAdministration::BtnAnalyze_Action() {
  QRXDatabasePtr database = administeredDatabase();
  if (!database) return;
  // SQLite and PostgreSQL both accept a bare ANALYZE for the whole database, so no engine test is
  // needed here, unlike in the users list.
  database->SQLExecute(QStringLiteral("ANALYZE"));
  // Asked for right after the statement, before anything else can run on database 1 and replace
  // its last error.
  QRXDatabaseModule::QRXShowLastError(1);
  Utilitaires::ShowMsg(nullptr, DatabaseMaintenance::kDone(), QString());
}

void CCPREFAdministration::BtnPostgresqlUserList_Action() {
  QRXDatabasePtr database = administeredDatabase();
  if (!database) return;
  // Tested after the null check, because the engine is read through the pointer, and before
  // postgresGetUsersList, which only makes sense on a PostgreSQL server.
  if (database->Engine() != QRXDatabaseModule::dbPostgreSQL) {
    Utilitaires::Alerte(kUsersListOnlyPostgres(), QString(), false);
    return;
  }
  // The list is only shown: whatever is picked changes nothing.
  Utilitaires::SelectFromList(kListOfUsers(), QString(), database->postgresGetUsersList(), false, false);
}
