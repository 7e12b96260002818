// The user page: its layout table, the groups list's configuration and
// database, and the title's suffix (see WindowPageUser.h).
#include "users/WindowPageUser.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXPicture.h"
#include "fields/QRXTextField.h"
#include "list/CCQRXList.h"
#include "records/Session.h"
#include "users/MembershipChoice.h"
#include "users/UsersControlClasses.h"
#include "windows/ListConfiguration.h"
#include "windows/QRXTabPanel.h"
#include "windows/QRXToolbarNavigation.h"

#include <QLabel>
#include <QPointer>

using namespace qrxwindows;
using namespace WksUITools;

namespace {

// The layout is drawn at the design size of 555 by 422 with a margin of 20, so the controls locked
// to the right end at 535, such as the name field: 132 + 403.
constexpr Locks kLeftTopRight = LockLeft | LockTop | LockRight;
constexpr Locks kTopRight = LockTop | LockRight;

// One heading for each column, separated by a tab, in the order of mColumnFields in groupsList.
QString groupsHeadings() {
  return WindowPageUser::kCCQRXListGroupsGroups() + QLatin1Char('\t') + WindowPageUser::kCCQRXListGroups();
}

// The user's memberships, each shown as its group (name and administrator
// flag); a row stands for the __groups record of its group.
const ListConfiguration& groupsList() {
  // Built at the first call and then shared by every user page, so a value that may differ between
  // windows has to be set on the list control afterwards, as CreateControls does with the
  // headings.
  static const ListConfiguration c = [] {
    ListConfiguration l;
    l.mTableName = QStringLiteral("__users_of_groups");
    // An inner join: a membership whose group has no __groups record gives no row.
    l.mJoinClause = QStringLiteral("JOIN __groups USING (id_group)");
    l.mColumnsCount = 2;
    l.mColumnFields = QStringLiteral("__groups.group_name,__groups.is_admin");
    l.mColumnNames = groupsHeadings();
    // Format, alignment and width hold one entry per column, separated by commas. The empty first
    // entry belongs to the group name, the second to is_admin.
    l.mColumnFormat = QStringLiteral(",CHECK");
    l.mColumnAlignment = QStringLiteral(",C");
    l.mColumnWidths = QStringLiteral(",30");
    // The father and son fields tie the list to the page: it shows the memberships whose id_user
    // is that of the user on the page.
    l.mFatherFieldName = QStringLiteral("__users.id_user");
    l.mSonFieldName = QStringLiteral("__users_of_groups.id_user");
    l.mSonRowtagTableAndField = QStringLiteral("__groups.id_group");
    l.mCanAddRecord = l.mCanDeleteRecord = l.mCanEditRecord = l.mCanDragRows = l.mCanBasculeVers = true;
    l.mDefautPageWindow = l.iShowPlusMinusButton = l.mHasRecentSearches = true;
    l.mCanFind = l.mCanDuplicate = l.mCanMerge = l.mCanFindDuplicates = false;
    l.showContentOfCellInHelptag = l.showContentOfHeaderInHelptag = false;
    return l;
  }();
  return c;
}

// Works on its own copy of the record, so it can wrap a control while the table is being written.
// The text fields do without it, since textField takes the table and column itself.
ControlRecord bound(ControlRecord record, const char* field) {
  record.binding = {QStringLiteral("__users"), QLatin1String(field), QString(), 1};
  return record;
}

// Pages count from 0 in the order of the panel's tab-separated captions: 0 is Groups, 1 is
// Signature. The position stays in window coordinates: the list's top of 218 lies 38 below the
// panel's top of 180, and both end at 402.
ControlRecord onTab(ControlRecord record, int page) {
  record.parent = QStringLiteral("QRXTabPanel1");
  record.page = page;
  return record;
}

}  // namespace

std::vector<ControlRecord> WindowPageUser::userPageDesign() {
  const auto checkBox = [](const char* name, const QString& caption, const char* field, int left, int top, int width) {
    return bound(control("QRXCheckBox", name, caption, left, top, width, 20), field);
  };
  // The names are the keys by which the accessors below find the controls, so a name changed here
  // must change there too. The tab panel stands before the two records that name it as their
  // parent.
  return {
      control(classes::Label, "LabelID", kLabelIDUserID(), 20, 20, 100, 20),
      textField("QRXTFUserName", "__users", "user_name", 132, 52, 403, 22, NoFlags, "", kLeftTopRight),
      textField("QRXTFUserPassword", "__users", "user_password", 132, 84, 403, 22, Password | PasswordColumn, "",
                kLeftTopRight),
      textField("QRXTFUserID", "__users", "id_user", 132, 20, 80, 22, ReadOnly),
      control(classes::Label, "LabelOID", kLabelOIDOID(), 414, 20, 29, 20, kTopRight),
      textField("QRXTFUserOID", "__users", "user_oid", 455, 20, 80, 22, NoFlags, "", kTopRight),
      control(classes::Label, "LabelName", kLabelNameUserName(), 20, 52, 100, 20),
      control(classes::Label, "LabelPassword", kLabelPasswordPassword(), 20, 84, 100, 20),
      checkBox("QRXCBAdminRights", kQRXCBAdminRightsAdminRights(), "is_admin", 132, 116, 186),
      checkBox("QRXCBTraceUser", kQRXCBTraceUserTraceUser(), "trace_user", 349, 116, 186),
      checkBox("QRXCBAdminRights1", kQRXCBShowDisconnectInPalette(), "show_disconnect_user", 132, 148, 403),
      control(classes::TabPanel, "QRXTabPanel1", kQRXTabPanel1Groups() + QLatin1Char('\t') + kQRXTabPanel1Signature(),
              20, 180, 515, 222, LockAll),
      onTab(recordList("CCQRXListGroups", groupsList(), 20, 218, 515, 184), 0),
      onTab(
          bound(control("QRXPicture", "QRXPictureSignature", QString(), 40, 218, 475, 164, LockAll), "user_signature"),
          1),
      qrxwindows::navigationToolbar("QRXToolbarNavigation1"),
  };
}

WindowPageUser::WindowPageUser(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : QRXPageWindow(database, table, rowID, nullptr, false) {
  setObjectName(QStringLiteral("WindowPageUser"));
  Layout();
  CreateControls();
}

WindowPageUser::~WindowPageUser() = default;

// The same size goes to the builder in _CreateControls0; the positions in userPageDesign are drawn
// for it.
void WindowPageUser::Layout() { setDocumentDesign(kWindowEditUser(), QSize(kWidth, kHeight)); }

void WindowPageUser::CreateControls() {
  // Must come first: the accessors used below find nothing until the controls are built.
  _CreateControls0();
  // The OID is shown and written back as loaded, never typed: read-only
  // but enabled, unlike the id, which the builder disabled.
  QRXTFUserOID()->setReadOnly(true);
  CCQRXList* groups = CCQRXListGroups();
  // The shared configuration keeps the headings of its first use, so each window writes them
  // afresh.
  groups->mColumnNames = groupsHeadings();
  groups->mAlternateTableName = QStringLiteral("\"\"\"\"");
  // Neither the Tab key nor a click gives the list the keyboard focus.
  groups->setFocusPolicy(Qt::NoFocus);
  QRXTabPanel1()->setCurrentIndex(0);
}

void WindowPageUser::_CreateControls0() {
  // The layout table names its control classes by text, so they are registered before the builder
  // reads it.
  qrxusers::registerPageControlClasses();
  qrxusers::buildWindowContent(*this, userPageDesign(), this, QSize(kWidth, kHeight));
}

template <class T>
T* WindowPageUser::controlNamed(const char* name) const {
  // Searches the whole tree of children, so controls inside the tab panel are found too. The
  // result is null when no child has both this name and the type T.
  return findChild<T*>(QLatin1String(name));
}

QLabel* WindowPageUser::LabelID() const { return controlNamed<QLabel>("LabelID"); }
QLabel* WindowPageUser::LabelName() const { return controlNamed<QLabel>("LabelName"); }
QLabel* WindowPageUser::LabelOID() const { return controlNamed<QLabel>("LabelOID"); }
QLabel* WindowPageUser::LabelPassword() const { return controlNamed<QLabel>("LabelPassword"); }
QRXCheckBox* WindowPageUser::QRXCBAdminRights() const { return controlNamed<QRXCheckBox>("QRXCBAdminRights"); }
QRXCheckBox* WindowPageUser::QRXCBTraceUser() const { return controlNamed<QRXCheckBox>("QRXCBTraceUser"); }
QRXTabPanel* WindowPageUser::QRXTabPanel1() const { return controlNamed<QRXTabPanel>("QRXTabPanel1"); }
QRXPicture* WindowPageUser::QRXPictureSignature() const { return controlNamed<QRXPicture>("QRXPictureSignature"); }
CCQRXList* WindowPageUser::CCQRXListGroups() const { return controlNamed<CCQRXList>("CCQRXListGroups"); }
QRXTextField* WindowPageUser::QRXTFUserID() const { return controlNamed<QRXTextField>("QRXTFUserID"); }
QRXTextField* WindowPageUser::QRXTFUserName() const { return controlNamed<QRXTextField>("QRXTFUserName"); }
QRXTextField* WindowPageUser::QRXTFUserOID() const { return controlNamed<QRXTextField>("QRXTFUserOID"); }
QRXTextField* WindowPageUser::QRXTFUserPassword() const { return controlNamed<QRXTextField>("QRXTFUserPassword"); }
QRXToolbarNavigation* WindowPageUser::QRXToolbarNavigation1() const {
  return controlNamed<QRXToolbarNavigation>("QRXToolbarNavigation1");
}
// Despite its name, this box is bound to show_disconnect_user; is_admin belongs to
// QRXCBAdminRights.
QRXCheckBox* WindowPageUser::QRXCBAdminRights1() const { return controlNamed<QRXCheckBox>("QRXCBAdminRights1"); }

// ------------------------------------------------------------ answers

QRXDatabasePtr WindowPageUser::HandleSpecificQRXDatabase(CCQRXList& list) {
  // The list is recognised by its address; any other list gets null.
  if (&list == CCQRXListGroups()) return CCQRXListGroups_HandleSpecificQRXDatabase(list);
  return nullptr;
}

QRXDatabasePtr WindowPageUser::CCQRXListGroups_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}

bool WindowPageUser::ClicPlusButton(CCQRXList& list) {
  if (&list != CCQRXListGroups()) return false;
  // The page may be destroyed while the groups are offered. The QPointer then becomes null, and
  // the flag of a deleted object is not written.
  const QPointer<WindowPageUser> alive(this);
  // Set before the call, because a new user may be saved during it, which runs
  // Hook_WindowAfterSaveChanges before any group has been added.
  mAddingGroups = true;
  MembershipChoice::addTo(list, MembershipChoice::Father::User);
  if (alive) mAddingGroups = false;
  return true;
}

// The memberships are read from the database, not from the list, which
// shows only what its last redraw read.
void WindowPageUser::Hook_WindowAfterSaveChanges(qint64 rowID) {
  // Without a positive row id there is no stored user whose groups could be counted.
  if (mAddingGroups || rowID <= 0) return;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  if (!database) return;
  PreparedStatementPtr count = database->Prepare(
      QStringLiteral("select count(*) from __users_of_groups where id_user=?"));
  if (!count) return;
  // Parameters are numbered from 0, but the result's columns from 1, hence IdxField(1) below.
  count->Bind(0, rowID);
  const RecordSetPtr rows = count->SQLSelect();
  // count(*) gives one row even when nothing matches, so a user without groups reads as 0 and one
  // with two groups as 2. A query that fails raises no alert. The row is already saved by now; the
  // alert only informs.
  if (rows && !rows->IsEOF() && rows->IdxField(1).IntegerValue() == 0)
    Utilitaires::Alerte(kSavedWithoutGroup(), kSavedWithoutGroupExplanation(), false);
}

QString WindowPageUser::Event_AppendToWindowTitle() {
  // Reads the field at each call, so an unsaved edit shows too: "Anna" gives " (Anna)", an empty
  // name " ()".
  return QStringLiteral(" (") + QRXTFUserName()->text() + QLatin1Char(')');
}
