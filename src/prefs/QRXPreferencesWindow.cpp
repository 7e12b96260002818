// The preferences window: its layout table, the embedding of the panels,
// the listing and reading of a showing, and OK and Cancel (see
// QRXPreferencesWindow.h).
#include "prefs/QRXPreferencesWindow.h"

#include "appbase/Alerts.h"
#include "appbase/CloseCommand.h"
#include "appbase/MenuModel.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "grid/CommonListBox.h"
#include "prefs/CCPREFControl.h"
#include "prefs/PrefsControlClasses.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

std::vector<ControlRecord> QRXPreferencesWindow::preferencesDesign() {
  ControlRecord names = control(classes::ListBox, "ListboxPrefNames", QString(), 20, 20, 230, 409,
                                LockLeft | LockTop | LockBottom);
  ControlRecord pages = control(qrxprefs::classes::PagePanel, "PagePanelPrefs", QString(), 273, 34, 460, 381,
                                WksUITools::LockAll);
  pages.parent = QStringLiteral("GroupBox1");
  pages.value = QStringLiteral("0");
  ControlRecord box = control(classes::GroupBox, "GroupBox1", QString(), 262, 20, 480, 409, WksUITools::LockAll);
  ControlRecord cancel = control(classes::PushButton, "Cancel", Utilitaires::kCancel(), 605, 441, 70, 20,
                                 LockRight | LockBottom);
  ControlRecord ok = control(classes::PushButton, "OK", Utilitaires::kOK(), 684, 441, 60, 20, LockRight | LockBottom);
  ok.flags = DefaultButton;
  return {names, box, pages, cancel, ok};
}

QRXPreferencesWindow::QRXPreferencesWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
  setObjectName(QStringLiteral("QRXPreferencesWindow"));
  setWindowTitle(kPreferencesWindowTitle());
  // The application's menus, as in every other window of the program.
  new MenuBarView(menuBar());
  // Close (Cmd+W) puts the window away as its close box does: nothing saved.
  bindCloseCommand(this);
  QWidget* area = scrolledContentArea(*this, QSize(kWidth, kHeight), QStringLiteral("ContentArea"));
  qrxprefs::registerPrefsControlClasses();
  buildControls(area, preferencesDesign(), nullptr);
  // Never smaller than the design under the menu bar where the screen
  // holds it; on a smaller screen its content scrolls.
  const QSize design(kWidth, kHeight + menuBar()->sizeHint().height());
  WindowPlacement::setScrollingDesign(*this, design);
  resize(design);
  ListboxPrefNames()->setOwner(this);
  ListboxPrefNames()->setColumnCount(1);
  connect(OK(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { OK_Action(); }); });
  connect(Cancel(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { Cancel_Action(); }); });
  Event_Open();
}

QRXPreferencesWindow::~QRXPreferencesWindow() {
  if (CommonListBox* grid = ListboxPrefNames()) grid->setOwner(nullptr);
}

QList<CCPREFControl*> QRXPreferencesWindow::registeredPanels() {
  QList<CCPREFControl*> panels;
  if (SimpleApplication* app = SimpleApplication::instance())
    for (const auto& widget : app->preferencePanels())
      if (auto* panel = qobject_cast<CCPREFControl*>(widget.data())) panels << panel;
  return panels;
}

// ---------------------------------------------------------------- embedding

void QRXPreferencesWindow::Event_Open() {
  QStackedWidget* stack = PagePanelPrefs();
  for (CCPREFControl* panel : registeredPanels()) {
    mListPreferencesNames << panel->mPreferenceNameDisplay();
    mListIsAdminPref << panel->mIsAdminPreference();
    auto* page = new QWidget(stack);
    stack->addWidget(page);
    // The window owns the panel from now on, at its designed size.
    const QSize size = panel->size();
    panel->setParent(page);
    panel->setGeometry(QRect(QPoint(0, 0), size));
    panel->show();
    mListPreferencesPages << stack->count() - 1;
    mEmbedded << panel;
  }
  stack->setCurrentIndex(0);
}

// ------------------------------------------------------- listing and pages

void QRXPreferencesWindow::InstallPrefsInWindow(bool showAdminPreferences) {
  CommonListBox* list = ListboxPrefNames();
  list->DeleteAllRows();
  for (qsizetype i = 0; i < mListPreferencesNames.size(); ++i) {
    if (!showAdminPreferences && mListIsAdminPref.at(i)) continue;
    const QString title = mListPreferencesNames.at(i);
    list->AddRow({title});
    if (CCPREFControl* panel = GetCCPREFofPanel(title)) panel->DoReadThePreferences();
  }
  list->setListIndex(0);
}

void QRXPreferencesWindow::ListboxPrefNames_Change() {
  const qint64 row = ListboxPrefNames()->ListIndex();
  if (row >= 0) ShowPreferencePanel(ListboxPrefNames()->Cell(row, 0));
}

void QRXPreferencesWindow::Change(CommonListBox& grid) {
  if (&grid == ListboxPrefNames()) ListboxPrefNames_Change();
}

void QRXPreferencesWindow::ShowPreferencePanel(const QString& title) {
  const qsizetype i = mListPreferencesNames.indexOf(title);
  if (i >= 0) PagePanelPrefs()->setCurrentIndex(int(mListPreferencesPages.at(i)));
}

// The panel on the title's page of the page panel.
CCPREFControl* QRXPreferencesWindow::GetCCPREFofPanel(const QString& title) const {
  const qsizetype i = mListPreferencesNames.indexOf(title);
  if (i < 0) return nullptr;
  QWidget* page = PagePanelPrefs()->widget(int(mListPreferencesPages.at(i)));
  if (!page) return nullptr;
  const auto panels = page->findChildren<CCPREFControl*>(QString(), Qt::FindDirectChildrenOnly);
  return panels.isEmpty() ? nullptr : panels.last();
}

// -------------------------------------------------------------- OK, Cancel

void QRXPreferencesWindow::OK_Action() {
  bool saved = false;
  for (qsizetype i = 0; i < mEmbedded.size(); ++i) {
    CCPREFControl* panel = mEmbedded.at(i);
    if (!panel || (!mShowAdminPreferences && mListIsAdminPref.at(i))) continue;
    if (!panel->HasChangesToSave()) continue;
    panel->DoSaveThePreferences();
    saved = true;
  }
  if (saved) sayUnwrittenSettings();
  putAway();
}

// The panels' settings go to the file as each is set, and a write that
// fails is silent there: the file is written once more, and a failure said
// once for all of them. A store without a file was said at the start.
void QRXPreferencesWindow::sayUnwrittenSettings() {
  const std::shared_ptr<Preference> store = Utilitaires::mLocalPreferences;
  if (!store || store->filePath().isEmpty() || store->WriteAll()) return;
  Utilitaires::Alerte(kSettingsNotWritten().arg(QDir::toNativeSeparators(store->filePath())), QString(), false);
}

void QRXPreferencesWindow::Cancel_Action() { putAway(); }

void QRXPreferencesWindow::putAway() {
  if (SimpleApplication* app = SimpleApplication::instance()) app->RemoveWindowFromWindowMenu(this);
  hide();
}

// The window manager's close (the window shows no close box, but a
// keyboard chord can still ask) is a Cancel; the window is hidden, not
// destroyed.
void QRXPreferencesWindow::closeEvent(QCloseEvent* event) {
  if (SimpleApplication* app = SimpleApplication::instance()) app->RemoveWindowFromWindowMenu(this);
  event->accept();
}

// A main window has no default button of its own: Return and Enter that
// the focused control leaves press OK, as in a dialog.
void QRXPreferencesWindow::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OK()->isEnabled()) {
    OK()->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------- controls

CommonListBox* QRXPreferencesWindow::ListboxPrefNames() const {
  return findChild<CommonListBox*>(QStringLiteral("ListboxPrefNames"));
}
QGroupBox* QRXPreferencesWindow::GroupBox1() const { return findChild<QGroupBox*>(QStringLiteral("GroupBox1")); }
QStackedWidget* QRXPreferencesWindow::PagePanelPrefs() const {
  return findChild<QStackedWidget*>(QStringLiteral("PagePanelPrefs"));
}
QPushButton* QRXPreferencesWindow::Cancel() const { return findChild<QPushButton*>(QStringLiteral("Cancel")); }
QPushButton* QRXPreferencesWindow::OK() const { return findChild<QPushButton*>(QStringLiteral("OK")); }
