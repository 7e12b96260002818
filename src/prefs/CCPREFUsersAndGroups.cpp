// The users and groups panel: its layout table, its two record lists, and
// the login settings read from and written to the settings row and the
// local store (see CCPREFUsersAndGroups.h).
#include "prefs/CCPREFUsersAndGroups.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/QRXWindowSplitter.h"
#include "appbase/SimpleApplication.h"
#include "db/QRXDatabase.h"
#include "db/TableChanges.h"
#include "list/CCQRXList.h"
#include "prefs/PrefsControlClasses.h"
#include "records/Session.h"
#include "windows/ListConfiguration.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <limits>

using namespace qrxwindows;

namespace {

// Reading and saving share these constants, so both sides use the same key. Changing one of the
// texts leaves the value stored under the old key unread.
const QString kAutoLoginNameKey = QStringLiteral("UserAutoLogin");
const QString kAutoLoginKey = QStringLiteral("UserHasAutoLogin");
const QString kAutoDisableKey = QStringLiteral("UserAutoDisable");
const QString kAutoDisconnectKey = QStringLiteral("UserHasAutoDisconnect");
const QString kSavePasswordKey = QStringLiteral("UserSavePassword");
// Used for the insert only. The select, update and announce statements below spell the table name
// out, so a new name has to be changed there too.
const QString kSettingsTable = QStringLiteral("__usersandgroups_preferences");
// The administrator column's heading, the same in every language.
const QString kAdminHeading = QString::fromUtf8("\xF0\x9F\x94\x8F");

// One tab between two headings, to match the two columns that administrationList declares.
QString headings(const QString& first) { return first + QLatin1Char('\t') + kAdminHeading; }

// The two lists differ only in table, name column and heading. For "__groups" and "group_name" the
// fields become "group_name,is_admin" and the sort clause "group_name asc".
ListConfiguration administrationList(const char* table, const char* nameColumn, const QString& heading) {
  ListConfiguration l;
  l.mTableName = QLatin1String(table);
  l.mColumnFields = QLatin1String(nameColumn) + QStringLiteral(",is_admin");
  l.mColumnNames = headings(heading);
  l.mColumnsCount = 2;
  // The empty entry before the comma belongs to the name column, so 30 and, in the format below,
  // CHECK apply to is_admin. The entries must keep the order of mColumnFields.
  l.mColumnWidths = QStringLiteral(",30");
  l.mColumnFormat = QStringLiteral(",CHECK");
  l.mSortClause = QLatin1String(nameColumn) + QStringLiteral(" asc");
  l.mCanAddRecord = l.mCanDeleteRecord = l.mCanDuplicate = true;
  // The panel's own buttons below the list stand for them.
  l.iShowPlusMinusButton = false;
  l.mCanDragRows = l.mCanEditRecord = true;
  l.mCanFind = l.mCanMerge = l.mCanFindDuplicates = l.mCanBasculeVers = false;
  l.mDefautPageWindow = false;
  l.mHasRecentSearches = true;
  return l;
}

ControlRecord checkBox(const char* name, const QString& caption, int left, int top, int width) {
  return control(classes::CheckBox, name, caption, left, top, width, 20);
}

// The value is what the field holds until a reading replaces it. The "10" minutes of the
// disconnect time therefore stay, and are saved, when no stored key exists.
ControlRecord textField(const char* name, const char* value, int left, int top, int width) {
  ControlRecord field = control(classes::TextField, name, QString(), left, top, width, 22);
  field.value = QLatin1String(value);
  field.flags = AlignCenter;
  return field;
}

// A "+" or "−" button below a list.
ControlRecord listButton(const char* name, bool add, int left) {
  // The lists start at 146 and are 215 high, so they end at 361 and the buttons sit 2 below. At 18
  // high they end at 381, which is kHeight: moving them down means enlarging the panel.
  return control(classes::BevelButton, name, add ? QStringLiteral("+") : QStringLiteral("\u2212"), left, 363, 24, 18);
}

// Works on its own copy of the record, so a label can be wrapped in the middle of the layout
// table.
ControlRecord wrapped(ControlRecord label) {
  label.flags = WordWrap;
  return label;
}

}  // namespace

// The names given here are the ones the accessors below search for, so a control must be renamed
// in both places. The install label and button lie over the settings at the top, which works
// because showInstallOffer shows only one of the two groups at a time. The lists end at 220 and
// start again at 240, leaving the gap in which the splitter stands.
std::vector<ControlRecord> CCPREFUsersAndGroups::usersAndGroupsDesign() {
  // Being static, both configurations are built on the first call and keep the heading texts of
  // that moment. The constructor sets the headings again for this reason.
  static const ListConfiguration groups = administrationList("__groups", "group_name", kGroups());
  static const ListConfiguration users = administrationList("__users", "user_name", kUsers());
  return {
      checkBox("CheckBoxShowUsersList", kShowUserAtLogin(), 20, 20, 313),
      checkBox("CheckBoxAllowGuests", kAllowGuests(), 20, 42, 286),
      textField("TextFieldGuestUserName", "", 310, 41, 130),
      checkBox("CheckBoxAutoLogin", kAutoLogin(), 20, 65, 286),
      textField("TextFieldAutoUserName", "", 310, 64, 130),
      checkBox("CheckBoxSavePassword", kSavePassword(), 51, 89, 247),
      checkBox("CheckBoxAutoDisconnect", kAutoDisconnect(), 20, 111, 286),
      textField("TextFieldAutoDisconnectTime", "10", 310, 110, 42),
      control(classes::Label, "Label1", QStringLiteral("Mins"), 356, 111, 59, 20),
      recordList("CCQRXListGroups", groups, 20, 146, 200, 215),
      control(qrxprefs::classes::WindowSplitter, "QRXWindowSplitter1", QString(), 227, 146, 6, 215),
      recordList("CCQRXListUsers", users, 240, 146, 200, 215),
      listButton("PushButtonAddGroup", true, 20),
      listButton("PushButtonRemoveGroup", false, 44),
      listButton("PushButtonAddUser", true, 240),
      listButton("PushButtonRemoveUser", false, 264),
      wrapped(control(classes::Label, "LabelNoUsersAndGroups", kNoUsersAndGroups(), 20, 20, 420, 60)),
      control(classes::PushButton, "PushButtonInstall", kInstallUsersAndGroups(), 20, 90, 220, 24),
  };
}

CCPREFUsersAndGroups::CCPREFUsersAndGroups(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFUsersAndGroups"));
  // Comes before buildControls because the layout table names the splitter class from qrxprefs.
  qrxprefs::registerPrefsControlClasses();
  setFixedSize(kWidth, kHeight);
  // The lists report to the panel, which gives them their database.
  buildControls(this, usersAndGroupsDesign(), this);
  // From here on the accessors are dereferenced without a check, so these lines must follow
  // buildControls, which makes the controls they look up.
  TextFieldGuestUserName()->setPlaceholderText(kGuestUserID());
  TextFieldAutoUserName()->setPlaceholderText(kAutoUserName());
  // The headings in the current language, in case it changed since the
  // layout table was first made.
  CCQRXListGroups()->mColumnNames = headings(kGroups());
  CCQRXListUsers()->mColumnNames = headings(kUsers());
  CCQRXListGroups()->mLinkedTablesToDuplicate = QStringLiteral("__rights_of_groups,__users_of_groups");
  CCQRXListUsers()->mLinkedTablesToDuplicate = QStringLiteral("__users_of_groups");
  for (CCQRXList* list : {CCQRXListGroups(), CCQRXListUsers()}) list->mHasAlternateRowBackColor = true;
  QRXWindowSplitter1()->MinTopLeft = 0;
  QRXWindowSplitter1()->MinBottomRight = 0;
  connect(PushButtonInstall(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { PushButtonInstall_Action(); }); });
  connectListButtons(CCQRXListGroups(), PushButtonAddGroup(), PushButtonRemoveGroup());
  connectListButtons(CCQRXListUsers(), PushButtonAddUser(), PushButtonRemoveUser());
  // Only a starting state, chosen without asking a database. Hook_ReadThePreferences decides
  // between offer and settings once the panel is read.
  showInstallOffer(false);
}

// A click on the panel's button is one on the list's: the list's checks,
// pages and confirmation serve.
void CCPREFUsersAndGroups::connectListButtons(CCQRXList* list, QToolButton* add, QToolButton* remove) {
  for (auto [mine, its] : {std::pair{add, list->PlusBtn()}, std::pair{remove, list->MoinsBtn()}}) {
    // Copies the present state, since the event filter installed next reports only later changes.
    mine->setEnabled(its->isEnabled());
    its->installEventFilter(this);
    // A plain pointer for the lambda to capture: "its" is a structured binding, which lambdas
    // could not capture before C++20.
    QToolButton* target = its;
    connect(mine, &QToolButton::clicked, this, [target] {
      if (target->isEnabled()) target->click();
    });
  }
}

// Compares addresses with the four buttons of the two lists. Any other object gives null, which
// eventFilter takes as nothing to follow.
QToolButton* CCPREFUsersAndGroups::standIn(QObject* listButton) const {
  if (listButton == CCQRXListGroups()->PlusBtn()) return PushButtonAddGroup();
  if (listButton == CCQRXListGroups()->MoinsBtn()) return PushButtonRemoveGroup();
  if (listButton == CCQRXListUsers()->PlusBtn()) return PushButtonAddUser();
  if (listButton == CCQRXListUsers()->MoinsBtn()) return PushButtonRemoveUser();
  return nullptr;
}

bool CCPREFUsersAndGroups::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends EnabledChange after the state has changed, so isEnabled() already gives the new value
  // to copy.
  if (event->type() == QEvent::EnabledChange)
    if (QToolButton* mine = standIn(watched)) mine->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
  // The event is passed on whether or not it was used here, so the list's button still handles its
  // own change.
  return CCPREFControl::eventFilter(watched, event);
}

CCPREFUsersAndGroups::~CCPREFUsersAndGroups() = default;

// ---------------------------------------------------------------- controls

template <class T>
static T* named(const QWidget* panel, const char* name) {
  // Searches by name and type through all levels of children on every call, and gives null when
  // either does not match. A widget nested in a list must not share both with a control of the
  // panel.
  return panel->findChild<T*>(QLatin1String(name));
}

QCheckBox* CCPREFUsersAndGroups::CheckBoxShowUsersList() const {
  return named<QCheckBox>(this, "CheckBoxShowUsersList");
}
QCheckBox* CCPREFUsersAndGroups::CheckBoxAllowGuests() const { return named<QCheckBox>(this, "CheckBoxAllowGuests"); }
QLineEdit* CCPREFUsersAndGroups::TextFieldGuestUserName() const {
  return named<QLineEdit>(this, "TextFieldGuestUserName");
}
QCheckBox* CCPREFUsersAndGroups::CheckBoxAutoLogin() const { return named<QCheckBox>(this, "CheckBoxAutoLogin"); }
QLineEdit* CCPREFUsersAndGroups::TextFieldAutoUserName() const {
  return named<QLineEdit>(this, "TextFieldAutoUserName");
}
QCheckBox* CCPREFUsersAndGroups::CheckBoxSavePassword() const { return named<QCheckBox>(this, "CheckBoxSavePassword"); }
QCheckBox* CCPREFUsersAndGroups::CheckBoxAutoDisconnect() const {
  return named<QCheckBox>(this, "CheckBoxAutoDisconnect");
}
QLineEdit* CCPREFUsersAndGroups::TextFieldAutoDisconnectTime() const {
  return named<QLineEdit>(this, "TextFieldAutoDisconnectTime");
}
QLabel* CCPREFUsersAndGroups::Label1() const { return named<QLabel>(this, "Label1"); }
CCQRXList* CCPREFUsersAndGroups::CCQRXListGroups() const { return named<CCQRXList>(this, "CCQRXListGroups"); }
QRXWindowSplitter* CCPREFUsersAndGroups::QRXWindowSplitter1() const {
  return named<QRXWindowSplitter>(this, "QRXWindowSplitter1");
}
CCQRXList* CCPREFUsersAndGroups::CCQRXListUsers() const { return named<CCQRXList>(this, "CCQRXListUsers"); }
QLabel* CCPREFUsersAndGroups::LabelNoUsersAndGroups() const { return named<QLabel>(this, "LabelNoUsersAndGroups"); }
QPushButton* CCPREFUsersAndGroups::PushButtonInstall() const { return named<QPushButton>(this, "PushButtonInstall"); }
QToolButton* CCPREFUsersAndGroups::PushButtonAddGroup() const { return named<QToolButton>(this, "PushButtonAddGroup"); }
QToolButton* CCPREFUsersAndGroups::PushButtonRemoveGroup() const {
  return named<QToolButton>(this, "PushButtonRemoveGroup");
}
QToolButton* CCPREFUsersAndGroups::PushButtonAddUser() const { return named<QToolButton>(this, "PushButtonAddUser"); }
QToolButton* CCPREFUsersAndGroups::PushButtonRemoveUser() const {
  return named<QToolButton>(this, "PushButtonRemoveUser");
}

// ---------------------------------------------------------- installation

bool CCPREFUsersAndGroups::usersAndGroupsInstalled() {
  // Nothing is cached, so a call right after an installation sees the new tables. A single missing
  // table counts as not installed, as does having no database.
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  if (!database) return false;
  for (const QString& table : QRXDatabaseModule::QRXUsersAndGroupsTables())
    if (!database->TableExists(table)) return false;
  return true;
}

void CCPREFUsersAndGroups::showInstallOffer(bool offer) {
  // Direct children only: the inner widgets of the lists keep the visibility the lists gave them.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool partOfOffer = child == LabelNoUsersAndGroups() || child == PushButtonInstall();
    // With offer false, a check box has partOfOffer false and is shown, while the install button
    // has it true and is hidden. With offer true both turn round.
    child->setVisible(partOfOffer == offer);
  }
}

void CCPREFUsersAndGroups::PushButtonInstall_Action() {
  if (!QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  // Tables that were completed since the offer was drawn end the action here, before the user is
  // asked anything.
  if (!database || usersAndGroupsInstalled()) return;
  if (!Utilitaires::Confirmer(kInstallConfirmation(), QString())) return;
  // Each statement that fails says so; the schema model is read again.
  database->StructureInstallUsersAndGroups(true);
  // Success is judged by looking for the tables again. If one is still missing the offer stays on
  // screen; otherwise the reading swaps it for the settings and opens the lists.
  if (usersAndGroupsInstalled()) Hook_ReadThePreferences();
}

// ------------------------------------------------------------------ lists

QRXDatabasePtr CCPREFUsersAndGroups::HandleSpecificQRXDatabase(CCQRXList& list) {
  // The list is recognised by identity, so a list added to the panel later gets no database until
  // it has a branch here.
  if (&list == CCQRXListGroups()) return CCQRXListGroups_HandleSpecificQRXDatabase(list);
  if (&list == CCQRXListUsers()) return CCQRXListUsers_HandleSpecificQRXDatabase(list);
  return nullptr;
}

QRXDatabasePtr CCPREFUsersAndGroups::CCQRXListGroups_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}

QRXDatabasePtr CCPREFUsersAndGroups::CCQRXListUsers_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}

// The panel is made before any window holds it; its lists open when it is
// first read, once the databases are connected.
void CCPREFUsersAndGroups::openLists() {
  if (mListsOpened) return;
  // Set before the lists open, so that a reading started while they open cannot open them a second
  // time.
  mListsOpened = true;
  CCQRXListGroups()->Event_Open();
  CCQRXListUsers()->Event_Open();
}

// ----------------------------------------------------------- read and save

qint64 CCPREFUsersAndGroups::guestUserID(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = 0;
  if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+')) ++end;
  const qsizetype digitsFrom = end;
  while (end < t.size() && t.at(end).isDigit()) ++end;
  if (end < t.size() && t.at(end) == u'.') {
    ++end;
    while (end < t.size() && t.at(end).isDigit()) ++end;
  }
  // Nothing follows the optional sign, as in "", "+" or "abc". A lone "." gets past this test, but
  // its conversion fails and also gives 0.
  if (end == digitsFrom) return 0;
  const double value = std::trunc(t.left(end).toDouble());
  // Beyond the 64-bit range (or not a number): the nearest end of it.
  if (std::isnan(value)) return 0;
  // The constant is 2 to the power 63, one more than the largest qint64, which a double cannot
  // hold exactly. Hence >= here: casting a value outside the range would be undefined behaviour.
  if (value >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(value);
}

void CCPREFUsersAndGroups::Hook_ReadThePreferences() {
  using namespace Utilitaires;
  // Asked anew at each reading, so the panel follows a change of the database. Without the tables
  // the reading stops after showing the offer, and the local keys are not read either.
  const bool installed = usersAndGroupsInstalled();
  showInstallOffer(!installed);
  if (!installed) return;
  // The lists must be open before the redraws below. Later readings pass through here without
  // effect.
  openLists();
  CCQRXListGroups()->RedrawListbox(true, false);
  CCQRXListUsers()->RedrawListbox(true, false);

  if (QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase()) {
    RecordSetPtr rows = database->SQLSelect(QStringLiteral("select * from __usersandgroups_preferences"));
    if (rows && rows->RecordCount() == 1) {
      CheckBoxShowUsersList()->setChecked(rows->Field(QStringLiteral("show_users_list")).BooleanValue());
      CheckBoxAllowGuests()->setChecked(rows->Field(QStringLiteral("allow_guests")).BooleanValue());
      // No guest (NULL, or the 0 an earlier save or a copy wrote) shows the
      // field's hint on every engine.
      const qint64 guest = rows->Field(QStringLiteral("guest_user_id")).IntegerValue();
      // A stored 7 shows "7"; 0 or a negative id shows an empty field, which saving turns into
      // NULL again.
      TextFieldGuestUserName()->setText(guest > 0 ? QString::number(guest) : QString());
    }
  }
  // The name key decides for both controls, not the check box's own key. Without it the controls
  // keep what they hold.
  if (PreferenceExists(kAutoLoginNameKey)) {
    CheckBoxAutoLogin()->setChecked(GetPrefBoolValue(kAutoLoginKey));
    TextFieldAutoUserName()->setText(GetPrefValue(kAutoLoginNameKey));
  }
  if (PreferenceExists(kAutoDisableKey)) {
    CheckBoxAutoDisconnect()->setChecked(GetPrefBoolValue(kAutoDisconnectKey));
    TextFieldAutoDisconnectTime()->setText(GetPrefValue(kAutoDisableKey));
  }
  if (PreferenceExists(kSavePasswordKey)) CheckBoxSavePassword()->setChecked(GetPrefBoolValue(kSavePasswordKey));
}

void CCPREFUsersAndGroups::Hook_SaveThePreferences() {
  using namespace Utilitaires;
  // Nothing was shown to change.
  if (!usersAndGroupsInstalled()) return;
  SetPrefValue(kAutoLoginNameKey, TextFieldAutoUserName()->text(), false);
  SetPrefValue(kAutoLoginKey, CheckBoxAutoLogin()->isChecked(), false);
  SetPrefValue(kAutoDisableKey, TextFieldAutoDisconnectTime()->text(), false);
  SetPrefValue(kAutoDisconnectKey, CheckBoxAutoDisconnect()->isChecked(), false);
  SetPrefValue(kSavePasswordKey, CheckBoxSavePassword()->isChecked(), false);
  // Comes last and returns no result, so the keys above are stored whatever happens to the row.
  writeSettingsRow();
}

// No row: one is inserted; one row: it is updated by its key; more: the
// table is left as it is.
void CCPREFUsersAndGroups::writeSettingsRow() {
  QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  if (!database) return;
  RecordSetPtr rows = database->SQLSelect(QStringLiteral("select * from __usersandgroups_preferences"));
  // Follows the reading, which also ignores a table of several rows: what was not shown is not
  // overwritten. A failed query ends here too, before anything is written.
  if (!rows || rows->RecordCount() > 1) return;
  const bool showList = CheckBoxShowUsersList()->isChecked();
  const bool allowGuests = CheckBoxAllowGuests()->isChecked();
  const qint64 guest = guestUserID(TextFieldGuestUserName()->text());
  if (rows->RecordCount() == 0) {
    DatabaseRecord record;
    record.BooleanColumn(QStringLiteral("show_users_list"), showList);
    record.BooleanColumn(QStringLiteral("allow_guests"), allowGuests);
    // Text without a positive number, such as "abc" or "-5", is stored as NULL rather than as an
    // id.
    if (guest > 0)
      record.Int64Column(QStringLiteral("guest_user_id"), guest);
    else
      record.NullColumn(QStringLiteral("guest_user_id"), FieldTypes::kInt64);
    {
      // One alert, the one below, whichever engine refuses the row.
      QRXDatabase::SilentErrors quiet(*database);
      database->InsertRecord(kSettingsTable, record);
    }
    // Stands outside the block above so that the silencing object is already destroyed when the
    // error is to be shown.
    database->ShowLastError();
    return;
  }
  // The update is tied to the key of the row just read, so a row inserted in the meantime is not
  // touched.
  const qint64 id = rows->Field(QStringLiteral("id_usersandgroups_preference")).IntegerValue();
  PreparedStatementPtr update = database->Prepare(
      QStringLiteral("update __usersandgroups_preferences set show_users_list=?, allow_guests=?, guest_user_id=? "
                     "where id_usersandgroups_preference=?"));
  if (update) {
    // Bind counts from 0 in the order of the question marks: three values, then the key of the
    // where clause. A new column shifts the index of the key.
    update->Bind(0, FieldTypes::kBoolean, showList);
    update->Bind(1, FieldTypes::kBoolean, allowGuests);
    // An empty QVariant stands for NULL, so both branches store "no guest" the same way.
    update->Bind(2, FieldTypes::kInt64, guest > 0 ? QVariant(guest) : QVariant());
    update->Bind(3, FieldTypes::kInt64, id);
    // Announced only after the statement succeeded, so that a refused update is not reported as a
    // change.
    if (update->SQLExecute()) TableChanges::announce(*database, QStringLiteral("__usersandgroups_preferences"));
  }
  // Outside the test on purpose: a statement that could not be prepared is reported here as well
  // as one that failed to run.
  database->ShowLastError();
}
