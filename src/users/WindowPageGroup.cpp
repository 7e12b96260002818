// The group page: its layout table, the lists' configuration and database,
// the "All" buttons, the "Create Tables…" menu and the insertion of
// whole-table rights rows (see WindowPageGroup.h).
#include "users/WindowPageGroup.h"

#include "appbase/Alerts.h"
#include "db/QRXTable.h"
#include "db/TableChanges.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXTextField.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "users/MembershipChoice.h"
#include "users/UsersControlClasses.h"
#include "util/Strings.h"
#include "windows/ListConfiguration.h"
#include "windows/QRXTabPanel.h"
#include "windows/QRXToolbarNavigation.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace qrxwindows;
using namespace WksUITools;

namespace {

// The OID label and field and the six "All" buttons hold to the right with kTopRight. The name and
// password fields take kLeftTopRight, which names both sides.
constexpr Locks kLeftTopRight = LockLeft | LockTop | LockRight;
constexpr Locks kTopRight = LockTop | LockRight;

// Joins the headings with tabs in the same order as mColumnFields in tablesList, so the last one,
// the lock glyph, heads admin_rights. A column added or moved there has to be added or moved here
// too.
QString tablesHeadings() {
  using W = WindowPageGroup;
  return QStringList({W::kCCQRXListTablesTable(), W::kCCQRXListTablesField(), W::kCCQRXListTablesSee(),
                      W::kCCQRXListTablesSeePalette(), W::kCCQRXListTablesRead(), W::kCCQRXListTablesWrite(),
                      W::kCCQRXListTablesDelete(), W::kCCQRXListTables()})
      .join(QLatin1Char('\t'));
}

// Two headings in the order of the users list's columns: the user name, then the glyph over
// is_admin.
QString usersHeadings() {
  return WindowPageGroup::kCCQRXListUsersUsers() + QLatin1Char('\t') + WindowPageGroup::kCCQRXListUsers();
}

// What both lists share: included in the page by the group's id, their
// rows opened through the factory, nothing edited in place.
ListConfiguration includedList() {
  ListConfiguration l;
  // The father field pairs with the mSonFieldName each list sets: a row belongs to the page when
  // its id_group equals the id_group of the group shown.
  l.mFatherFieldName = QStringLiteral("__groups.id_group");
  l.mCanAddRecord = l.mCanDeleteRecord = l.mCanEditRecord = l.mCanDragRows = l.mCanBasculeVers = true;
  l.mDefautPageWindow = l.iShowPlusMinusButton = l.mHasRecentSearches = true;
  l.mCanFind = l.mCanDuplicate = l.mCanMerge = l.mCanFindDuplicates = false;
  l.showContentOfCellInHelptag = l.showContentOfHeaderInHelptag = false;
  return l;
}

// The group's rights rows; a row stands for its __rights_of_groups record.
// The column list keeps the blank after its third comma, as designed.
const ListConfiguration& tablesList() {
  // Built on the first call and shared by every later page, so the returned reference stays valid
  // for the whole run. The headings are read at that first call; CreateControls sets them again on
  // each page's own list.
  static const ListConfiguration c = [] {
    ListConfiguration l = includedList();
    l.mTableName = QStringLiteral("__rights_of_groups");
    // Has to agree with the comma lists below and with the headings, which are matched by
    // position. The third place, for example, is allow_see_table, CHECK, C and 50; an empty place
    // keeps its comma, so the two text columns still count.
    l.mColumnsCount = 8;
    l.mColumnFields = QStringLiteral(
        "__rights_of_groups.table_name,__rights_of_groups.field_name,__rights_of_groups.allow_see_table, "
        "__rights_of_groups.allow_see_table_in_palette,__rights_of_groups.allow_read,__rights_of_groups.allow_write,"
        "__rights_of_groups.allow_delete,__rights_of_groups.admin_rights");
    l.mColumnNames = tablesHeadings();
    l.mColumnFormat = QStringLiteral(",,CHECK,CHECK,CHECK,CHECK,CHECK,CHECK");
    l.mColumnAlignment = QStringLiteral(",,C,C,C,C,C,C");
    // The six check columns take 50+50+50+60+60+30 = 300 of the list's 585; the table and field
    // names are given no width.
    l.mColumnWidths = QStringLiteral(",,50,50,50,60,60,30");
    l.mSonFieldName = QStringLiteral("__rights_of_groups.id_group");
    l.mSonRowtagTableAndField = QStringLiteral("__rights_of_groups.id_rights_of_group");
    return l;
  }();
  return c;
}

// The group's memberships, each shown as its user; a row stands for the
// __users record of its user.
const ListConfiguration& usersList() {
  static const ListConfiguration c = [] {
    ListConfiguration l = includedList();
    l.mTableName = QStringLiteral("__users_of_groups");
    // The rows come from the memberships but both columns come from __users. As an inner join it
    // leaves out a membership whose user no longer exists.
    l.mJoinClause = QStringLiteral("JOIN __users USING (id_user)");
    l.mColumnsCount = 2;
    l.mColumnFields = QStringLiteral("__users.user_name,__users.is_admin");
    l.mColumnNames = usersHeadings();
    l.mColumnFormat = QStringLiteral(",CHECK");
    l.mColumnAlignment = QStringLiteral(",C");
    l.mColumnWidths = QStringLiteral(",30");
    l.mSonFieldName = QStringLiteral("__users_of_groups.id_group");
    // The tag is a column of the joined table, so it depends on the join clause above. Code that
    // reads a row's tag gets a user's key, not a membership's.
    l.mSonRowtagTableAndField = QStringLiteral("__users.id_user");
    return l;
  }();
  return c;
}

// Takes the record by value and returns it changed, so calls can be nested inside the layout
// table.
ControlRecord bound(ControlRecord record, const char* field) {
  record.binding = {QStringLiteral("__groups"), QLatin1String(field), QString(), 1};
  return record;
}

// The parent is found by name, so the string has to stay equal to the tab panel's name in the
// layout table. Pages count from 0 in the order of the panel's captions: 0 is Users, 1 is Tables.
// Positions stay in window coordinates: the panel starts at 20, 180 and its users list at 20, 218,
// not at 0, 38.
ControlRecord onTab(ControlRecord record, int page) {
  record.parent = QStringLiteral("QRXTabPanel1");
  record.page = page;
  return record;
}

// Only the text is set, and the text is all that comes back to BtnCreateTables_Action, so it alone
// has to identify the row.
platform::MenuItem menuRow(const QString& text) {
  platform::MenuItem item;
  item.text = text;
  return item;
}

// The tables of database 1 a group can be given rights on (no "__" table),
// in the model's order; none when database 1 is not there.
std::optional<QStringList> mainUserTables() {
  // A missing database and a database without user tables are different answers: nullopt stops the
  // callers, while an empty list lets them go on.
  const QRXDatabasePtr main = QRXDatabaseModule::QRXGetDatabase(1);
  if (!main) return std::nullopt;
  QStringList names;
  for (const std::shared_ptr<QRXTable>& table : main->GetListOfQRXTables())
    if (!table->IsAdminTable()) names << table->TableName;
  return names;
}

// The users-and-groups tables the users-and-groups database holds, in
// their installation order: a group may be given rights on them one table
// at a time; "Insert All Tables" never grants them.
QStringList administrationTables() {
  // Names the model does not know are dropped, and the model's own spelling is returned. A missing
  // database gives the same empty list as a database holding none of these tables.
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  QStringList names;
  if (!database) return names;
  for (const QString& name : QRXDatabaseModule::QRXUsersAndGroupsTables())
    if (const std::shared_ptr<QRXTable> table = database->GetTable(name)) names << table->TableName;
  return names;
}

// The table a row of the menu names: a users-and-groups table in the
// users-and-groups database, any other in database 1.
std::shared_ptr<QRXTable> offeredTable(const QString& name) {
  // The name alone decides which database is asked. The result is null when the table or the
  // users-and-groups database is missing, and the menu action then inserts nothing.
  if (!QRXDatabaseModule::QRXIsUsersAndGroupsTable(name)) return QRXDatabaseModule::QRXGetTable(1, name);
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  return database ? database->GetTable(name) : nullptr;
}

// Rights rows are written by whoever may write __rights_of_groups: an
// administrator always, anyone else as the rights rows say.
bool mayWriteRights() {
  // The field name "*" asks for the table as a whole. A refusal shows its alert here, so callers
  // just stop, and they should ask only when they are about to write.
  if (QRXDatabaseModule::QRXcanUserWriteTableField(QStringLiteral("__rights_of_groups"), QStringLiteral("*")))
    return true;
  Utilitaires::Alerte(CCQRXList::kEditionIsNotAllowedHere(), QString(), false);
  return false;
}

// Only the left edge varies. The buttons are 50 wide and 51 apart, from 300 to 555, so the last
// one ends at 605, the right edge of the list (20 + 585). They end at 238, just above the list at
// 240.
ControlRecord allButton(const char* name, const QString& caption, int left) {
  return onTab(control(classes::PushButton, name, caption, left, 218, 50, 20, kTopRight), 1);
}

}  // namespace

// Needs no window, as it only describes the controls. Each name is also the key its accessor
// searches for, so renaming one here means renaming it there. The tab panel ends at 605 and 562,
// which leaves a margin of 20 inside the 625 by 582 window.
std::vector<ControlRecord> WindowPageGroup::groupPageDesign() {
  const auto checkBox = [](const char* name, const QString& caption, const char* field, int left, int top, int width) {
    return bound(control("QRXCheckBox", name, caption, left, top, width, 20), field);
  };
  // Built apart from the table because the checkBox helper takes no flags.
  ControlRecord trace = checkBox("QRXCBTraceGroup", kQRXCBTraceGroupTraceUsersofGroup(), "trace_group", 357, 116, 186);
  trace.flags = Disabled;
  return {
      control(classes::Label, "Label0", kLabel0GroupID(), 20, 20, 100, 20),
      textField("QRXTFGroupID", "__groups", "id_group", 132, 20, 80, 22, ReadOnly),
      control(classes::Label, "Label1", kLabel1OID(), 484, 19, 29, 20, kTopRight),
      textField("QRXTFGroupOID", "__groups", "group_oid", 525, 19, 80, 22, NoFlags, "", kTopRight),
      control(classes::Label, "Label2", kLabel2GroupName(), 20, 52, 100, 20),
      textField("QRXTFGroupName", "__groups", "group_name", 132, 52, 473, 22, NoFlags, "", kLeftTopRight),
      control(classes::Label, "Label3", kLabel3Password(), 20, 84, 100, 20),
      textField("QRXTFGroupPassword", "__groups", "group_password", 132, 84, 473, 22, Password | PasswordColumn, "",
                kLeftTopRight),
      checkBox("QRXCBAdminRights", kQRXCBAdminRightsAdminRights(), "is_admin", 132, 116, 213),
      trace,
      checkBox("QRXCBAdminRights1", kQRXCBShowDisconnectInPalette(), "show_disconnect_user", 132, 148, 473),
      control(classes::TabPanel, "QRXTabPanel1", kQRXTabPanel1Users() + QLatin1Char('\t') + kQRXTabPanel1Tables(), 20,
              180, 585, 382, LockAll),
      onTab(recordList("CCQRXListUsers", usersList(), 20, 218, 585, 342), 0),
      onTab(control(classes::BevelButton, "BtnCreateTables", kBtnCreateTablesCreateTables(), 20, 218, 234, 22), 1),
      allButton("BtnAllSee", kBtnAllSeeAll(), 300),
      allButton("BtnAllSeePalette", kBtnAllSeeAll(), 351),
      allButton("BtnAllRead", kBtnAllReadAll(), 402),
      allButton("BtnAllWrite", kBtnAllWriteAll(), 453),
      allButton("BtnAllDelete", kBtnAllDeleteAll(), 504),
      allButton("BtnAllAdmin", kBtnAllAdminAll(), 555),
      onTab(recordList("CCQRXListTables", tablesList(), 20, 240, 585, 320), 1),
      qrxwindows::navigationToolbar("QRXToolbarNavigation1"),
  };
}

// The design size is set before the controls are built for that same size.
WindowPageGroup::WindowPageGroup(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : QRXPageWindow(database, table, rowID, nullptr, false) {
  setObjectName(QStringLiteral("WindowPageGroup"));
  Layout();
  CreateControls();
}

WindowPageGroup::~WindowPageGroup() = default;

void WindowPageGroup::Layout() { setDocumentDesign(kWindowEditGroup(), QSize(kWidth, kHeight)); }

// The controls have to be built first: every accessor used afterwards searches for a child by name
// and would give null before that.
void WindowPageGroup::CreateControls() {
  _CreateControls0();
  // The OID is shown and written back as loaded, never typed.
  QRXTFGroupOID()->setReadOnly(true);
  for (CCQRXList* list : {CCQRXListTables(), CCQRXListUsers()}) {
    list->mAlternateTableName = QStringLiteral("\"\"\"\"");
    // Neither a click nor the Tab key gives a list the keyboard focus, so it stays with the
    // fields.
    list->setFocusPolicy(Qt::NoFocus);
  }
  // The shared configurations keep the headings of their first use; reading them again gives this
  // page the texts in force now.
  CCQRXListTables()->mColumnNames = tablesHeadings();
  CCQRXListUsers()->mColumnNames = usersHeadings();
  QRXTabPanel1()->setCurrentIndex(0);

  // Calling through the member pointer still dispatches virtually, so an overriding handler is the
  // one that runs. With this as context object, the connection ends with the window.
  const auto onClick = [this](QAbstractButton* button, void (WindowPageGroup::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(BtnAllSee(), &WindowPageGroup::BtnAllSee_Action);
  onClick(BtnAllSeePalette(), &WindowPageGroup::BtnAllSeePalette_Action);
  onClick(BtnAllRead(), &WindowPageGroup::BtnAllRead_Action);
  onClick(BtnAllWrite(), &WindowPageGroup::BtnAllWrite_Action);
  onClick(BtnAllDelete(), &WindowPageGroup::BtnAllDelete_Action);
  onClick(BtnAllAdmin(), &WindowPageGroup::BtnAllAdmin_Action);
  onClick(BtnCreateTables(), &WindowPageGroup::showCreateTablesMenu);
  // Called from the constructor, so this class's version runs even if a derived class overrides
  // it.
  BtnCreateTables_Open();
}

// The control classes are registered before the builder needs them to turn class names into
// widgets. The page passes itself as it answers for its two lists, while the rights page, which
// has none, passes nullptr.
void WindowPageGroup::_CreateControls0() {
  qrxusers::registerPageControlClasses();
  qrxusers::buildWindowContent(*this, groupPageDesign(), this, QSize(kWidth, kHeight));
}

// Searches the whole child tree on each call, so controls inside the tab panel are found too. A
// wrong name or a type that does not match gives null, and most callers use the result unchecked.
template <class T>
T* WindowPageGroup::controlNamed(const char* name) const {
  return findChild<T*>(QLatin1String(name));
}

QLabel* WindowPageGroup::Label0() const { return controlNamed<QLabel>("Label0"); }
QLabel* WindowPageGroup::Label1() const { return controlNamed<QLabel>("Label1"); }
QLabel* WindowPageGroup::Label2() const { return controlNamed<QLabel>("Label2"); }
QLabel* WindowPageGroup::Label3() const { return controlNamed<QLabel>("Label3"); }
QRXCheckBox* WindowPageGroup::QRXCBAdminRights() const { return controlNamed<QRXCheckBox>("QRXCBAdminRights"); }
QRXCheckBox* WindowPageGroup::QRXCBTraceGroup() const { return controlNamed<QRXCheckBox>("QRXCBTraceGroup"); }
QRXTabPanel* WindowPageGroup::QRXTabPanel1() const { return controlNamed<QRXTabPanel>("QRXTabPanel1"); }
CCQRXList* WindowPageGroup::CCQRXListTables() const { return controlNamed<CCQRXList>("CCQRXListTables"); }
QPushButton* WindowPageGroup::BtnAllSeePalette() const { return controlNamed<QPushButton>("BtnAllSeePalette"); }
QPushButton* WindowPageGroup::BtnAllRead() const { return controlNamed<QPushButton>("BtnAllRead"); }
QPushButton* WindowPageGroup::BtnAllWrite() const { return controlNamed<QPushButton>("BtnAllWrite"); }
QPushButton* WindowPageGroup::BtnAllDelete() const { return controlNamed<QPushButton>("BtnAllDelete"); }
QPushButton* WindowPageGroup::BtnAllAdmin() const { return controlNamed<QPushButton>("BtnAllAdmin"); }
CCQRXList* WindowPageGroup::CCQRXListUsers() const { return controlNamed<CCQRXList>("CCQRXListUsers"); }
// The layout table asks for a BevelButton; the class registered under that name has to be a
// QToolButton for this search to succeed.
QToolButton* WindowPageGroup::BtnCreateTables() const { return controlNamed<QToolButton>("BtnCreateTables"); }
QPushButton* WindowPageGroup::BtnAllSee() const { return controlNamed<QPushButton>("BtnAllSee"); }
QRXTextField* WindowPageGroup::QRXTFGroupID() const { return controlNamed<QRXTextField>("QRXTFGroupID"); }
QRXTextField* WindowPageGroup::QRXTFGroupName() const { return controlNamed<QRXTextField>("QRXTFGroupName"); }
QRXTextField* WindowPageGroup::QRXTFGroupOID() const { return controlNamed<QRXTextField>("QRXTFGroupOID"); }
QRXTextField* WindowPageGroup::QRXTFGroupPassword() const { return controlNamed<QRXTextField>("QRXTFGroupPassword"); }
QRXToolbarNavigation* WindowPageGroup::QRXToolbarNavigation1() const {
  return controlNamed<QRXToolbarNavigation>("QRXToolbarNavigation1");
}
// Despite its name this box holds no admin right: it is bound to show_disconnect_user. The group's
// is_admin flag is QRXCBAdminRights.
QRXCheckBox* WindowPageGroup::QRXCBAdminRights1() const { return controlNamed<QRXCheckBox>("QRXCBAdminRights1"); }

// ------------------------------------------------------------ the lists

QRXDatabasePtr WindowPageGroup::HandleSpecificQRXDatabase(CCQRXList& list) {
  // Lists are told apart by address. Both known ones are sent to the users-and-groups database,
  // whatever database the page was opened on; any other list gets null.
  if (&list == CCQRXListTables()) return CCQRXListTables_HandleSpecificQRXDatabase(list);
  if (&list == CCQRXListUsers()) return CCQRXListUsers_HandleSpecificQRXDatabase(list);
  return nullptr;
}

QRXDatabasePtr WindowPageGroup::CCQRXListTables_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}

QRXDatabasePtr WindowPageGroup::CCQRXListUsers_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}

// True means the click was dealt with here. The tables list gets false, which leaves its plus
// button to the caller.
bool WindowPageGroup::ClicPlusButton(CCQRXList& list) {
  if (&list != CCQRXListUsers()) return false;
  MembershipChoice::addTo(list, MembershipChoice::Father::Group);
  return true;
}

// ------------------------------------------------------ the "All" buttons

// One statement whatever the number of rows; NOT leaves a NULL right NULL.
// A group not stored yet has no rights rows: nothing is sent for it.
void WindowPageGroup::switchRightOfEveryRow(const char* column) {
  // The column name goes into the statement unquoted and unescaped, so it has to be a fixed name
  // from the code, as in the six handlers below.
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  // The right is asked last because asking can show an alert: a new group or a missing database
  // passes without one.
  if (database && mRowID > 0 && mayWriteRights()) {
    const QString name = QLatin1String(column);
    // Each row is inverted on its own, not set to a common value: true, false and NULL become
    // false, true and NULL. For group 12 the Read button sends "update __rights_of_groups set
    // allow_read = not allow_read where id_group=12". The change is announced only if the
    // statement succeeded.
    if (database->SQLExecute(QStringLiteral("update __rights_of_groups set ") + name + QStringLiteral(" = not ") +
                             name + QStringLiteral(" where id_group=") + QString::number(mRowID)))
      TableChanges::announce(*database, QStringLiteral("__rights_of_groups"));
  }
  // Redrawn even when nothing was sent or the statement failed, so the list shows what is stored.
  CCQRXListTables()->RedrawListbox(false, false);
}

void WindowPageGroup::BtnAllSee_Action() { switchRightOfEveryRow("allow_see_table"); }
void WindowPageGroup::BtnAllSeePalette_Action() { switchRightOfEveryRow("allow_see_table_in_palette"); }
void WindowPageGroup::BtnAllRead_Action() { switchRightOfEveryRow("allow_read"); }
void WindowPageGroup::BtnAllWrite_Action() { switchRightOfEveryRow("allow_write"); }
void WindowPageGroup::BtnAllDelete_Action() { switchRightOfEveryRow("allow_delete"); }
void WindowPageGroup::BtnAllAdmin_Action() { switchRightOfEveryRow("admin_rights"); }

// ---------------------------------------------------- "Create Tables…"

void WindowPageGroup::BtnCreateTables_Open() {
  // Assigning starts the menu afresh, so a second run does not double its rows.
  mCreateTablesMenu = {menuRow(kInsertAllTables())};
  const std::optional<QStringList> tables = mainUserTables();
  // Without database 1 the menu keeps its single row, and the users-and-groups tables are not
  // offered either.
  if (!tables) return;
  // A table "clients" becomes "Insert Table 'clients'". BtnCreateTables_Action takes the name back
  // out of this text with the same prefix and closing quote, so the two have to change together.
  const auto offer = [this](const QStringList& names) {
    mCreateTablesMenu.push_back(menuRow(QStringLiteral("-")));
    for (const QString& name : names) mCreateTablesMenu.push_back(menuRow(kInsertTable() + name + QLatin1Char('\'')));
  };
  offer(*tables);
  if (const QStringList administration = administrationTables(); !administration.isEmpty()) offer(administration);
}

// A dismissed menu changes nothing.
void WindowPageGroup::showCreateTablesMenu() {
  QToolButton* button = BtnCreateTables();
  // The point is the button's lower left corner in screen coordinates, so the menu opens right
  // below it.
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
      mCreateTablesMenu, button->mapToGlobal(QPoint(0, button->height())), this);
  if (chosen) BtnCreateTables_Action(chosen->text);
}

void WindowPageGroup::BtnCreateTables_Action(const QString& chosenRow) {
  if (chosenRow == kInsertAllTables()) {
    insertAllTables();
  } else {
    // "Insert Table 'clients'" gives clients. A text that leads to no known table falls through
    // without inserting.
    const QString name = Utilitaires::SurroundingRemove(chosenRow, kInsertTable(), QStringLiteral("'"));
    if (const std::shared_ptr<QRXTable> table = offeredTable(name)) {
      // The keys are read after the choice is made. Option and Command have to be down together
      // for a read-only row; one alone gives the full row.
      const platform::KeyState& keys = platform::keys();
      InsertTableInGroupRights(table->TableName, keys.optionDown() && keys.commandDown());
    }
  }
  CCQRXListTables()->RedrawListbox(false, false);
}

// The right to write rights rows is asked before a new group is stored for
// them.
void WindowPageGroup::InsertTableInGroupRights(const QString& tableName, bool readOnly) {
  if (mayWriteRights() && storedGroup()) insertRightsRow(tableName, readOnly);
}

// The key is checked again after the save, since a save that reports success without giving a key
// would leave nothing to attach rights to.
bool WindowPageGroup::storedGroup() {
  if (mRowID > 0) return true;
  return SaveChanges(QString(), QString()) && mRowID > 0;
}

// The existence query names the table as a literal (quotes doubled): a
// name holding a quote is checked like any other.
// Its callers asked for the right and stored the group.
WindowPageGroup::Insertion WindowPageGroup::insertRightsRow(const QString& tableName, bool readOnly) {
  // The id is used both in the query and as the new row's id_group, so a group without a key must
  // not get further.
  if (mRowID <= 0) return Insertion::Skipped;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  if (!database) return Insertion::Skipped;
  const QString group = QString::number(mRowID);
  // Only a whole-table row counts. If the group has a row for one field of clients but none with
  // "*", the count is 0 and the insert goes ahead.
  RecordSetPtr count = database->SQLSelect(
      QStringLiteral("select count(*) from __rights_of_groups where table_name='") +
      QRXDatabaseModule::SQLFriendlyString(tableName) + QStringLiteral("' and field_name='*' and id_group=") + group);
  // No record set means the query itself failed. Failed makes insertAllTables roll back, whereas
  // Skipped lets it go on with the next table.
  if (!count) return Insertion::Failed;
  if (!count->IsEOF() && count->IdxField(1).IntegerValue() != 0) {
    Utilitaires::Alerte(kTableAlreadyAssociated(), QString());
    return Insertion::Skipped;
  }
  DatabaseRecord row;
  row.IntegerColumn(QStringLiteral("id_group"), mRowID);
  row.Column(QStringLiteral("table_name"), tableName);
  row.Column(QStringLiteral("field_name"), QStringLiteral("*"));
  // Set in both modes. With readOnly the other rights stay unset, hence NULL, and the "All"
  // buttons cannot turn them on later because NOT NULL is still NULL.
  row.BooleanColumn(QStringLiteral("allow_read"), true);
  if (!readOnly) {
    row.BooleanColumn(QStringLiteral("allow_see_table"), true);
    row.BooleanColumn(QStringLiteral("allow_see_table_in_palette"), true);
    row.BooleanColumn(QStringLiteral("allow_write"), true);
    row.BooleanColumn(QStringLiteral("allow_delete"), true);
    // Follows the box as it stands on the page, even if that change has not been saved yet.
    row.BooleanColumn(QStringLiteral("admin_rights"), QRXCBAdminRights()->isChecked());
  }
  // While inserts are grouped a negative id says nothing about the outcome, so the row passes as
  // Inserted and InsertRecordStopGrouping gives the verdict for the batch.
  const qint64 id = database->InsertRecord(QStringLiteral("__rights_of_groups"), row);
  // A grouped insert is only queued: its batch reports at the flush.
  if (id < 0 && !database->InsertRecordGroupingActive()) return Insertion::Failed;
  return Insertion::Inserted;
}

// One transaction on the users-and-groups database, the inserts grouped
// inside it: every missing table gets its row, or, when a query, an insert
// or a flush fails, none does and the database's error is shown once.
void WindowPageGroup::insertAllTables() {
  // The tables are read again at this moment, so the set may differ from the menu built when the
  // window was made.
  const std::optional<QStringList> tables = mainUserTables();
  if (!tables) return;
  const QStringList& names = *tables;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  // The group is stored before the transaction begins, so a new group stays even if its rights
  // rows are rolled back.
  if (!database || !mayWriteRights() || !storedGroup()) return;
  qint64 code = 0;
  QString message;
  {
    // Silences the database's own error display until the block ends; ShowError is called after
    // that so it can be seen.
    const QRXDatabase::SilentErrors quiet(*database);
    database->BeginTransaction();
    database->InsertRecordStartGrouping();
    bool ok = true;
    // The assignment inside the condition keeps the outcome for the steps below. A table that
    // already has its row is Skipped and the loop continues; the first Failed ends it.
    for (const QString& name : names)
      if (!(ok = insertRightsRow(name, false) != Insertion::Failed)) break;
    // The call stands left of && so that it runs even after a failed insert; otherwise grouping
    // would stay active on the shared database.
    ok = database->InsertRecordStopGrouping() && ok;
    if (ok) {
      database->Commit();
      // Commit's outcome is read from the error code, so a failed commit takes the same rollback
      // path as a failed insert.
      ok = database->ErrorCode() == 0;
    }
    if (!ok) {
      // Code and message are copied before Rollback, whose own statement could replace them.
      code = database->ErrorCode();
      message = database->ErrorMessage();
      database->Rollback();
      // Zero stands for success below, so a failure that left no code becomes -1 and is still
      // shown.
      if (code == 0) code = -1;
    }
  }
  if (code != 0) database->ShowError(code, message);
}

// ------------------------------------------------------------ the title

QString WindowPageGroup::Event_AppendToWindowTitle() {
  return QStringLiteral(" (") + QRXTFGroupName()->text() + QLatin1Char(')');
}
