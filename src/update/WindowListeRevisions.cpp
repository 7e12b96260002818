// The versions history window: its layout table, the listing, the notes
// and the two commands of the list's menu (see WindowListeRevisions.h).
#include "update/WindowListeRevisions.h"

#include "app/QRXApplication.h"
#include "appbase/QRXWindowSplitter.h"
#include "grid/CommonListBox.h"
#include "print/PrintControlClasses.h"
#include "update/WebToolModule.h"
#include "users/UsersControlClasses.h"

#include <QMenuBar>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <array>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockTop;

namespace {

// The application object when it is the framework's (none in a program
// that is not, where the window stays empty).
QRXApplication* application() { return dynamic_cast<QRXApplication*>(SimpleApplication::instance()); }

// The leading whole number of a field ("12b" 12, "3.5" never reaches here,
// "" or "x1" 0), saturated rather than overflowing.
qint64 leadingNumber(const QString& field) {
  qint64 value = 0;
  for (const QChar c : field) {
    // isDigit() also accepts digits of other scripts, whose code minus '0' would be no digit
    // value; the ASCII bound stops at them.
    if (!c.isDigit() || c.unicode() > 0x7F) break;
    // Clamped after each digit, so the next multiplication by ten stays far below the qint64 limit
    // however long the field is.
    value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), 999'999'999'999LL);
  }
  return value;
}

// Missing fields stay 0 and those after the fourth are ignored: "3.5" gives {3, 5, 0, 0}, the same
// as "3.5.0". A trailing "/" does no harm, since "5/" reads as 5.
std::array<qint64, 4> versionFields(const QString& version) {
  const QStringList parts = version.split(u'.');
  std::array<qint64, 4> fields{};
  for (int i = 0; i < 4 && i < parts.size(); ++i) fields[size_t(i)] = leadingNumber(parts.at(i));
  return fields;
}

}  // namespace

// The control names given here are the ones the accessors at the end of the file pass to
// findChild, so both must change together. The list and the splitter are not locked to the right
// and keep their width; the notes, locked on all sides, take up the change when the window is
// resized.
std::vector<ControlRecord> WindowListeRevisions::versionsDesign() {
  ControlRecord list = control(classes::ListBox, "ListboxVersions", kListVersionsHeader(), 0, 0, 150, 400,
                               LockTop | LockLeft | LockBottom);
  ControlRecord splitter = control(qrxprint::classes::WindowSplitter, "QRXWindowSplitter1", QString(), 150, 0, 10, 400,
                                   LockTop | LockLeft | LockBottom);
  splitter.flags = NoFocus;
  ControlRecord details = control(classes::TextArea, "TextAreaDetails", QString(), 159, 0, 441, 400,
                                  WksUITools::LockAll);
  return {list, splitter, details};
}

WindowListeRevisions::WindowListeRevisions(QWidget* parent) : PositionSavingWindow(parent) {
  setObjectName(QStringLiteral("WindowListeRevisions"));
  // The window deletes itself when closed, so it must be created with new, and a pointer kept to
  // it is dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setDocumentDesign(kWindowVersionsTitle(), QSize(kWidth, kHeight), true);
  // Must come before buildWindowContent, because the table names the splitter's control class.
  qrxprint::registerPrintControlClasses();
  qrxusers::buildWindowContent(*this, versionsDesign(), nullptr, QSize(kWidth, kHeight));
  // The design's size is the content's, below the menu bar.
  resize(kWidth, kHeight + menuBar()->sizeHint().height());

  // The accessor finds the list only once buildWindowContent has made it, so the settings cannot
  // move above that call.
  CommonListBox* list = ListboxVersions();
  list->mCanSortByHeaderClick = true;
  list->mCanDeleteLines = false;
  list->mCommonListboxHandleDelete = true;
  list->mSelectOneCell = false;
  list->mReturnKeyAction = 0;
  list->mReturnKeyKeepColumn = true;
  list->mHasGreyRows = false;
  list->mHasAlternateRowBackColor = false;
  list->showGrandTotal = false;
  list->showContentOfHeaderInHelptag = false;
  list->showContentOfCellInHelptag = false;
  list->mCanPasteMultipleRowColumns = false;
  // selectedVersion() reads one row, and the notes and both menu commands act on that one version.
  list->setSelectionType(GridCodes::SelectionSingle);
  list->setScrollBarHorizontal(false);
  list->setScrollBarVertical(true);
  list->setEnableDrag(false);
  // Makes this window the receiver of the list's events: Change, ConstructContextualMenu and
  // ContextualMenuAction below.
  list->setOwner(this);

  // Read-only, yet enabled, so that the notes can be scrolled and copied.
  QTextEdit* notes = TextAreaDetails();
  notes->setReadOnly(true);
  notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

WindowListeRevisions::~WindowListeRevisions() {
  // The list is a child widget and is destroyed later, by the base class destructor. Clearing the
  // owner here keeps it from calling back into a window whose own part is already gone.
  if (CommonListBox* list = ListboxVersions()) list->setOwner(nullptr);
}

// ---------------------------------------------------------------- versions

int WindowListeRevisions::VersionCompare(const QString& first, const QString& second) {
  // The sign is the reverse of the usual one: 1 when the second version is newer, -1 when the
  // first is. "3.9" against "3.10" compares 9 with 10 as numbers and answers 1; as text the order
  // would be wrong.
  const std::array<qint64, 4> a = versionFields(first);
  const std::array<qint64, 4> b = versionFields(second);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] < b[i]) return 1;
    if (a[i] > b[i]) return -1;
  }
  // Equal means equal in the four numbers, not in the text: "3.5" and "3.5.0" answer 0.
  return 0;
}

QStringList WindowListeRevisions::listedVersions(const QStringList& names) {
  QStringList sorted = names;
  // A negative result means that a is the newer one, so the newest version comes first. The sort
  // is stable, so names with equal numbers keep their page order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return VersionCompare(a, b) < 0; });
  QStringList shown;
  for (QString name : sorted) {
    // The slash goes before the name is compared, so that "lastversion/" is left out as well. For
    // example "3.9/", "lastversion", "3.10/" become "3.10", "3.9".
    if (name.endsWith(u'/')) name.chop(1);
    if (name.compare(QStringLiteral("lastversion"), Qt::CaseInsensitive) == 0) continue;
    shown << name;
  }
  return shown;
}

// ---------------------------------------------------------------- events

void WindowListeRevisions::Event_Open() {
  CommonListBox* list = ListboxVersions();
  QRXApplication* app = application();
  // Without the application object or an online update the list stays empty and nothing is
  // fetched.
  if (!app || !app->HasOnlineUpdate()) return;
  const QRXApplication::UpdateProxy proxy = app->GetOnlineUpdateProxy();
  // The added slash asks for the folder's listing page. The fetch is blocking, so the rows are
  // added only after the whole page has arrived.
  const QStringList names = WebToolModule::GetFilesNamesAtURL(app->GetOnlineUpdatePath() + u'/', proxy.address,
                                                              proxy.port);
  for (const QString& version : listedVersions(names)) list->AddRow({version});
  list->setFocus();
  // The selection change shows the first version's notes.
  if (list->RowCount() > 0) list->setListIndex(0);
}

void WindowListeRevisions::ListboxVersions_Change() {
  // Runs on every selection change, including the one Event_Open causes, and fetches the notes
  // anew each time; nothing is cached here. With no row selected the notes stay as they are.
  const QString version = selectedVersion();
  if (version.isEmpty()) return;
  QRXApplication* app = application();
  // A missing application gives an empty path, so the return below also covers the null pointer
  // and app can be used after it.
  const QString path = app ? app->GetOnlineUpdatePath() : QString();
  if (path.isEmpty()) return;
  const QRXApplication::UpdateProxy proxy = app->GetOnlineUpdateProxy();
  // For version "3.5" this reads "<path>/3.5/whatsnew". The notes of all versions land in the same
  // temporary file, which is harmless because the stream holds the whole text in memory.
  const auto stream = WebToolModule::GetTextFileAtUrl(path + u'/' + version + QStringLiteral("/whatsnew"), QString(),
                                                      proxy.address, proxy.port);
  // As the server sent it, an error page too: this window shows what is there.
  if (stream) TextAreaDetails()->setPlainText(stream->ReadAll());
}

void WindowListeRevisions::ListboxVersions_ConstructContextualMenu(std::vector<platform::MenuItem>& base) {
  platform::MenuItem download;
  download.text = kDownloadVersion();
  platform::MenuItem browser;
  browser.text = kDownloadWithCurrentBrowser();
  // Appended after whatever the menu already holds. The texts must come from the same functions
  // that the action handler compares with.
  base.push_back(download);
  base.push_back(browser);
}

// The items carry no tags: the chosen one is known by its text.
void WindowListeRevisions::ListboxVersions_ContextualMenuAction(const platform::MenuItem& item) {
  // The version is read when the command is chosen, not when the menu was built, so the command
  // acts on the row selected at that moment.
  const QString version = selectedVersion();
  QRXApplication* app = application();
  if (version.isEmpty() || !app) return;
  if (item.text == kDownloadVersion()) {
    app->DownloadUpdate(version, QString());
  } else if (item.text == kDownloadWithCurrentBrowser()) {
    // Opens the version's folder page, not an archive, for example "<path>/3.5/". An item with
    // another text matches neither branch and does nothing.
    const QString path = app->GetOnlineUpdatePath();
    if (!path.isEmpty()) platform::desktop().openUrl(QUrl(path + u'/' + version + u'/'));
  }
}

// The three overrides ignore which list is calling, as the window has only one; a second list with
// this owner would need to be told apart here.
void WindowListeRevisions::Change(CommonListBox&) { ListboxVersions_Change(); }

bool WindowListeRevisions::ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& base, qint64,
                                                   qint64) {
  ListboxVersions_ConstructContextualMenu(base);
  return true;
}

bool WindowListeRevisions::ContextualMenuAction(CommonListBox&, const platform::MenuItem& item) {
  ListboxVersions_ContextualMenuAction(item);
  return true;
}

QString WindowListeRevisions::selectedVersion() const {
  const CommonListBox* list = ListboxVersions();
  // A missing list is treated like a missing selection: -1, hence an empty version, which the
  // callers take as nothing to do.
  const qint64 row = list ? list->ListIndex() : -1;
  // Column 0 holds the name as listedVersions() left it, without the trailing slash, so the
  // callers add their own when they build an address.
  return row < 0 ? QString() : list->Cell(row, 0);
}

// ---------------------------------------------------------------- controls

CommonListBox* WindowListeRevisions::ListboxVersions() const {
  // Looked up by object name at each call rather than kept in a member; null as long as the
  // content has not been built.
  return findChild<CommonListBox*>(QStringLiteral("ListboxVersions"));
}
QRXWindowSplitter* WindowListeRevisions::QRXWindowSplitter1() const {
  return findChild<QRXWindowSplitter*>(QStringLiteral("QRXWindowSplitter1"));
}
QTextEdit* WindowListeRevisions::TextAreaDetails() const {
  return findChild<QTextEdit*>(QStringLiteral("TextAreaDetails"));
}
