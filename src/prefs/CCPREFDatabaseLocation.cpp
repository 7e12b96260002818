// The database location panel: its layout table, its read and save of the
// location keys, and the server password kept in the keyring (see
// CCPREFDatabaseLocation.h).
#include "prefs/CCPREFDatabaseLocation.h"

#include "app/QRXApplication.h"
#include "appbase/Captions.h"
#include "appbase/PreferenceFunctions.h"
#include "platform/Services.h"
#include "prefs/PrefsControlClasses.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace qrxwindows;

namespace {

// Lays out the location panel, then copies values between its controls and the stores in both
// directions. The constructor builds the controls from locationDesign and links the user's actions
// to mChanged; a read fills the controls and clears that flag, and a save writes them back under
// the same keys and clears it too. Controls are found by object name, so the names in the layout
// table and in the accessors must agree. The password takes its own path: a read tries the keyring
// before the preference file, and a save moves it out of the file when the keyring accepts it.
const QString kMarkerKey = QStringLiteral("qrx-connect-databases");
const QString kLocalChoiceKey = QStringLiteral("baselocalechoice0");
const QString kRemoteChoiceKey = QStringLiteral("baselocalechoice1");
const QString kLocalPathKey = QStringLiteral("baselocalepath");
const QString kShowKey = QStringLiteral("alwaysshowsonstartup");
const QString kUpdateKey = QStringLiteral("searchupdatesonstartup");
const QString kProxyKey = QStringLiteral("ipproxy");
const QString kProxyPortKey = QStringLiteral("ipportproxy");
const QString kPasswordKey = QLatin1String(QRXApplication::kServerPasswordKey);

// What the placeholder of the password shows for a program's own password.
const QString kHiddenPassword = QString(16, QChar(0x2022));

// Sets the parent box but leaves the position in the panel's coordinates: CheckBoxShowOnStartup
// sits at top 240 inside GroupBox2, which starts at 226 and is 118 high.
ControlRecord inBox(ControlRecord record, const char* box) {
  record.parent = QLatin1String(box);
  return record;
}

// For the server rows, which all sit in GroupBox1; the proxy fields belong to GroupBox2 and are
// therefore built without this helper.
ControlRecord field(const char* name, int left, int top, int width, unsigned flags = NoFlags) {
  ControlRecord record = inBox(control(classes::TextField, name, QString(), left, top, width, 22), "GroupBox1");
  record.flags = flags;
  return record;
}

// The label column runs from 122 to 240, four short of the fields at 244. Pass a top one greater
// than that of the field beside it, as with 88 and 87 for the database name.
ControlRecord rowLabel(const char* name, const QString& text, int top) {
  return inBox(control(classes::Label, name, text, 122, top, 118, 20), "GroupBox1");
}

// A password the keyring does not return comes back as an empty string, so callers treat empty as
// "not there".
QString passwordInKeyring() {
  const std::optional<QString> stored = platform::secrets().read(QRXApplication::keyringService(), kPasswordKey);
  return stored ? *stored : QString();
}

}  // namespace

std::vector<ControlRecord> CCPREFDatabaseLocation::locationDesign() {
  ControlRecord local = inBox(control(classes::RadioButton, "RBBaseLocale", kLocalDatabase(), 28, 22, 110, 20),
                              "GroupBox1");
  ControlRecord chooser = inBox(control(qrxprefs::classes::ChooseFileButton, "ChooseFileButtonLocale",
                                        Utilitaires::kUntitled(), 150, 20, 288, 24),
                                "GroupBox1");
  ControlRecord remote = inBox(control(classes::RadioButton, "RBBaseLocale", kRemoteDatabase(), 28, 56, 90, 20),
                               "GroupBox1");
  ControlRecord note = control(classes::Label, "StaticText31121", kDatabaseLocationUserWarning(), 14, 200, 439, 20);
  note.flags = AlignCenter | WordWrap;
  ControlRecord show = inBox(control(classes::CheckBox, "CheckBoxShowOnStartup", kShowOnStartup(), 28, 240, 400, 20),
                             "GroupBox2");
  show.value = QStringLiteral("1");
  ControlRecord update = inBox(
      control(classes::CheckBox, "CheckBoxUpdateOnStartup", kUpdateOnStartup(), 28, 266, 400, 20), "GroupBox2");
  update.value = QStringLiteral("1");
  ControlRecord proxy = inBox(control(classes::TextField, "EditIPProxy", QString(), 132, 299, 230, 22), "GroupBox2");
  ControlRecord proxyPort = inBox(control(classes::TextField, "EditPortProxy", QString(), 370, 299, 66, 22),
                                  "GroupBox2");
  // Local must stay ahead of remote. Both radio buttons carry the name "RBBaseLocale" and are told
  // apart by creation order alone, so swapping them would tie the Local key to the Remote button.
  return {
      control(classes::GroupBox, "GroupBox1", QString(), 14, 8, 439, 186),
      local,
      chooser,
      remote,
      inBox(control(classes::Label, "StaticText31", kRemoteIP(), 122, 56, 118, 20), "GroupBox1"),
      field("EditIPServeur", 244, 55, 130),
      field("EditIPPort", 380, 55, 58),
      rowLabel("StaticText3112", kRemoteDatabaseName(), 88),
      field("EditDatabaseName", 244, 87, 194),
      rowLabel("StaticText311", kRemoteUser(), 120),
      field("EditUserName", 244, 119, 194),
      rowLabel("StaticText3111", kRemotePassword(), 152),
      field("EditPassword", 244, 151, 194, Password),
      note,
      control(classes::GroupBox, "GroupBox2", QString(), 14, 226, 439, 118),
      show,
      update,
      inBox(control(classes::Label, "Label01", kProxyIP(), 28, 300, 100, 20), "GroupBox2"),
      proxy,
      proxyPort,
  };
}

CCPREFDatabaseLocation::CCPREFDatabaseLocation(QWidget* parent) : CCPREFControl(parent) {
  setObjectName(QStringLiteral("CCPREFDatabaseLocation"));
  setFocusPolicy(Qt::StrongFocus);
  // Comes before buildDesign because the table holds a ChooseFileButton, one of the classes this
  // layer adds.
  qrxprefs::registerPrefsControlClasses();
  buildDesign(kWidth, kHeight, locationDesign());

  if (QLabel* note = StaticText31121()) {
    QFont font = note->font();
    font.setPointSize(10);
    note->setFont(font);
  }
  // Being exclusive, the group unchecks one button when the other is checked, and ignores
  // setChecked(false) on the button that is checked. Hook_ReadThePreferences depends on both
  // effects.
  mRadioSet = new QButtonGroup(this);
  mRadioSet->setExclusive(true);
  // The group ids equal the indexes of RBBaseLocale: 0 for Local, 1 for Remote.
  for (int i = 0; i < 2; ++i)
    if (QRadioButton* member = RBBaseLocale(i)) mRadioSet->addButton(member, i);
  if (ChooseFileButton* chooser = ChooseFileButtonLocale()) {
    chooser->mFileExtensions = QStringLiteral("sqlite");
    chooser->mFileTypeName = Utilitaires::kSQLiteDatabase();
    chooser->mShortPath = true;
    chooser->mForFolder = false;
    chooser->mForSave = false;
    // Makes the button report a new file to JustAfterSetValue, which sets mChanged; the chooser
    // has no connection below.
    chooser->setOwner(this);
  }

  // What the user does, never what a read puts in, counts as a change.
  const auto changed = [this] { mChanged = true; };
  // buttonClicked, clicked and textEdited are not emitted by setChecked or setText. Signals such
  // as toggled or textChanged would make a plain read look like a change. A click on the radio
  // button already chosen still counts as one.
  connect(mRadioSet, &QButtonGroup::buttonClicked, this, changed);
  for (QCheckBox* box : {CheckBoxShowOnStartup(), CheckBoxUpdateOnStartup()})
    if (box) connect(box, &QCheckBox::clicked, this, changed);
  for (QLineEdit* edit : {EditIPServeur(), EditIPPort(), EditDatabaseName(), EditUserName(), EditPassword(),
                          EditIPProxy(), EditPortProxy()})
    if (edit) connect(edit, &QLineEdit::textEdited, this, changed);
}

// ---------------------------------------------------------------- controls

template <class T>
static T* named(const QWidget* panel, const char* name) {
  // The search goes through the group boxes as well, since findChild is recursive by default. It
  // gives null when no child has both this name and this type.
  return panel->findChild<T*>(QLatin1String(name));
}

QGroupBox* CCPREFDatabaseLocation::GroupBox1() const { return named<QGroupBox>(this, "GroupBox1"); }
QGroupBox* CCPREFDatabaseLocation::GroupBox2() const { return named<QGroupBox>(this, "GroupBox2"); }
// Lists the matching children of the box, because a lookup of one child by name could not reach
// the second of two buttons sharing it.
QRadioButton* CCPREFDatabaseLocation::RBBaseLocale(qint64 index) const {
  QGroupBox* box = GroupBox1();
  if (!box || index < 0) return nullptr;
  // The members in the order the layout made them.
  const auto members = box->findChildren<QRadioButton*>(QStringLiteral("RBBaseLocale"), Qt::FindDirectChildrenOnly);
  // The read and the save use members 0 and 1 without a null check, so the layout must keep both.
  return index < members.size() ? members.at(index) : nullptr;
}
ChooseFileButton* CCPREFDatabaseLocation::ChooseFileButtonLocale() const {
  return named<ChooseFileButton>(this, "ChooseFileButtonLocale");
}
QLabel* CCPREFDatabaseLocation::StaticText31() const { return named<QLabel>(this, "StaticText31"); }
QLineEdit* CCPREFDatabaseLocation::EditIPServeur() const { return named<QLineEdit>(this, "EditIPServeur"); }
QLineEdit* CCPREFDatabaseLocation::EditIPPort() const { return named<QLineEdit>(this, "EditIPPort"); }
QLabel* CCPREFDatabaseLocation::StaticText3112() const { return named<QLabel>(this, "StaticText3112"); }
QLineEdit* CCPREFDatabaseLocation::EditDatabaseName() const { return named<QLineEdit>(this, "EditDatabaseName"); }
QLabel* CCPREFDatabaseLocation::StaticText311() const { return named<QLabel>(this, "StaticText311"); }
QLineEdit* CCPREFDatabaseLocation::EditUserName() const { return named<QLineEdit>(this, "EditUserName"); }
QLabel* CCPREFDatabaseLocation::StaticText3111() const { return named<QLabel>(this, "StaticText3111"); }
QLineEdit* CCPREFDatabaseLocation::EditPassword() const { return named<QLineEdit>(this, "EditPassword"); }
QLabel* CCPREFDatabaseLocation::StaticText31121() const { return named<QLabel>(this, "StaticText31121"); }
QCheckBox* CCPREFDatabaseLocation::CheckBoxShowOnStartup() const {
  return named<QCheckBox>(this, "CheckBoxShowOnStartup");
}
QCheckBox* CCPREFDatabaseLocation::CheckBoxUpdateOnStartup() const {
  return named<QCheckBox>(this, "CheckBoxUpdateOnStartup");
}
QLabel* CCPREFDatabaseLocation::Label01() const { return named<QLabel>(this, "Label01"); }
QLineEdit* CCPREFDatabaseLocation::EditIPProxy() const { return named<QLineEdit>(this, "EditIPProxy"); }
QLineEdit* CCPREFDatabaseLocation::EditPortProxy() const { return named<QLineEdit>(this, "EditPortProxy"); }

// The server fields but the password, with their keys, in saving order.
QList<QPair<QLineEdit*, QString>> CCPREFDatabaseLocation::serverFields() const {
  // Read and save both walk this list, so a field added here is handled in both directions. The
  // password stays out because it has the keyring to go through.
  return {{EditIPServeur(), QStringLiteral("ipserveur")},
          {EditIPPort(), QStringLiteral("ipport")},
          {EditDatabaseName(), QStringLiteral("ipschema")},
          {EditUserName(), QStringLiteral("remoteuser")}};
}

// -------------------------------------------------------------------- read

void CCPREFDatabaseLocation::Hook_ReadThePreferences() {
  using namespace Utilitaires;
  // Each save writes this key, whichever location is chosen, so the first-opening values come back
  // at every read until one save has been made.
  if (!PreferenceExists(kMarkerKey)) {
    // First opening: Local, the usual port, nothing else asked.
    RBBaseLocale(0)->setChecked(true);
    RBBaseLocale(1)->setChecked(false);
    // This is real text, not a placeholder, so a save stores "5432" even when Local stays chosen.
    EditIPPort()->setText(QLatin1String(kDefaultPort));
    setFocus();
  } else {
    // When Local is checked and its key holds false, this call changes nothing; checking Remote
    // further down is what unchecks it. If both keys held true, Remote would win because it is set
    // last.
    RBBaseLocale(0)->setChecked(GetPrefBoolValue(kLocalChoiceKey));
    // The local file is named whichever location is chosen: it is the one
    // Local goes back to.
    if (PreferenceExists(kLocalPathKey)) {
      ChooseFileButtonLocale()->SetFolderItem(GetPrefFolderItemValue(kLocalPathKey));
      ChooseFileButtonLocale()->UpdateCaption();
    }
    RBBaseLocale(1)->setChecked(GetPrefBoolValue(kRemoteChoiceKey));
    readServerFields();
  }

  // Both branches meet here, so the start-up options and the proxy are read from the store on a
  // first opening too.
  CheckBoxShowOnStartup()->setChecked(GetPrefBoolValue(kShowKey));
  QRXApplication* app = QRXApp();
  if (app && app->HasOnlineUpdate()) {
    CheckBoxUpdateOnStartup()->setEnabled(true);
    // A missing key counts as on: nothing stored shows a tick, and a stored false shows none.
    CheckBoxUpdateOnStartup()->setChecked(!PreferenceExists(kUpdateKey) || GetPrefBoolValue(kUpdateKey));
  } else {
    // A save takes the box's state even while it is disabled, so it stores false for this key.
    CheckBoxUpdateOnStartup()->setChecked(false);
    CheckBoxUpdateOnStartup()->setEnabled(false);
  }
  // The address key decides for both fields; a save writes the two together, even when they are
  // empty.
  if (PreferenceExists(kProxyKey)) {
    EditIPProxy()->setText(GetPrefValue(kProxyKey));
    EditPortProxy()->setText(GetPrefValue(kProxyPortKey));
  } else {
    EditIPProxy()->clear();
    EditPortProxy()->clear();
  }
  // Cleared last, so that setting the chooser's file above cannot leave the panel marked as
  // changed.
  mChanged = false;
}

// A program that names its own server shows it as placeholders only; the
// stored values fill the fields otherwise.
void CCPREFDatabaseLocation::readServerFields() {
  using namespace Utilitaires;
  QRXApplication* app = QRXApp();
  // Without an application object the address is empty, so the block below can use app without
  // testing it again.
  const QString address = app ? app->ChooseBestIPforQRXServer() : QString();
  if (!address.isEmpty()) {
    // Placeholders leave text() empty, and a save skips empty server fields, so the program's own
    // server values are not copied into the store.
    EditIPServeur()->setPlaceholderText(address);
    EditIPPort()->setPlaceholderText(QString::number(app->GetQRXServerIPPort()));
    EditDatabaseName()->setPlaceholderText(app->GetQRXServerSchema());
    EditUserName()->setPlaceholderText(app->GetQRXServerUserName());
    EditPassword()->setPlaceholderText(app->GetQRXServerPassword().isEmpty() ? QString() : kHiddenPassword);
    return;
  }
  for (const auto& [edit, key] : serverFields()) {
    edit->setText(GetPrefValue(key));
    edit->setEnabled(true);
  }
  const QString password = passwordInKeyring();
  // The file's copy is the fallback, for a password that has not reached the keyring.
  EditPassword()->setText(password.isEmpty() ? GetPrefValue(kPasswordKey) : password);
  EditPassword()->setEnabled(true);
}

// -------------------------------------------------------------------- save

void CCPREFDatabaseLocation::Hook_SaveThePreferences() {
  using namespace Utilitaires;
  SetPrefValue(kMarkerKey, true, false);
  SetPrefValue(kLocalChoiceKey, RBBaseLocale(0)->isChecked(), false);
  // With no file chosen, the path stored earlier stays.
  if (ChooseFileButtonLocale()->hasFolderItem())
    SetPrefValue(kLocalPathKey, ChooseFileButtonLocale()->GetFolderItem(), false);
  SetPrefValue(kRemoteChoiceKey, RBBaseLocale(1)->isChecked(), false);
  // Clearing a field does not remove its value: with "ipport" stored as "5432", an emptied port
  // field writes nothing and the next read from the store shows 5432 again.
  for (const auto& [edit, key] : serverFields())
    if (!edit->text().isEmpty()) SetPrefValue(key, edit->text(), false);
  savePassword(EditPassword()->text());
  SetPrefValue(kUpdateKey, CheckBoxUpdateOnStartup()->isChecked(), false);
  SetPrefValue(kShowKey, CheckBoxShowOnStartup()->isChecked(), false);
  // Unlike the server fields, these are written even when empty, which is how a user removes a
  // proxy.
  SetPrefValue(kProxyKey, EditIPProxy()->text(), false);
  SetPrefValue(kProxyPortKey, EditPortProxy()->text(), false);
  mChanged = false;
}

// The typed password, else one an older version left in the file, goes to
// the keyring and leaves the file; without a keyring a typed one is written
// to the file. Nothing typed and nothing in the file: the keyring keeps
// what it holds.
void CCPREFDatabaseLocation::savePassword(const QString& typed) {
  using namespace Utilitaires;
  // Taken before anything is written, as it decides both the fallback password and whether the
  // file needs cleaning afterwards.
  const bool inFile = PreferenceExists(kPasswordKey);
  const QString password = !typed.isEmpty() ? typed : inFile ? GetPrefValue(kPasswordKey) : QString();
  if (password.isEmpty()) return;
  // The file's copy is removed only after the keyring has accepted the password, so a failed write
  // cannot lose it.
  if (platform::secrets().write(QRXApplication::keyringService(), kPasswordKey, password)) {
    if (inFile && mLocalPreferences) {
      mLocalPreferences->RemoveOnePref(kPasswordKey);
      // Writes the preferences out after the removal, so that the password leaves the stored file
      // and not just the copy in memory.
      WriteAllPreferences();
    }
    return;
  }
  // Reached when the keyring write failed. A password that came from the file is still there, so
  // only a typed one needs writing.
  if (!typed.isEmpty()) SetPrefValue(kPasswordKey, typed, false);
}
