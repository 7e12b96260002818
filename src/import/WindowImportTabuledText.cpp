// The import window's layout table, its construction, the icons of its
// bevel buttons, and the Import, Cancel and Recent buttons (see
// WindowImportTabuledText.h for the files of its other concerns).
#include "import/WindowImportTabuledText.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/SimpleApplication.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "grid/GridTypes.h"
#include "import/ImportControlClasses.h"
#include "import/ImportMapping.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "users/UsersControlClasses.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

namespace {

// The five square buttons share the left edge 20 and the size 22 by 22, so only their tops differ.
// A step of 25 leaves 3 pixels between neighbours (87, 112), and the wider step from 112 to 146
// sets the two row buttons apart from the buttons below them.
ControlRecord squareBevel(const char* name, int top, unsigned flags = NoFlags) {
  ControlRecord record = control(classes::BevelButton, name, QString(), 20, top, 22, 22);
  record.flags = flags;
  return record;
}

// Left 537 plus width 204 ends at 741, which keeps a margin of 20 in a window 761 wide. The locks
// are top and right without left, so the column keeps its width and its distance from the right
// edge when the window is resized.
ControlRecord rightColumn(const char* controlClass, const char* name, const QString& text, int top, int height,
                          unsigned flags = NoFlags) {
  ControlRecord record = control(controlClass, name, text, 537, top, 204, height, LockTop | LockRight);
  record.flags = flags;
  return record;
}

// The numbers fit the placard only as window coordinates: top 23 plus height 20 ends at 43, inside
// the placard's span of 14 to 52, though beyond its own height of 38. The lefts 40, 256 and 472
// step by 216, that is 204 of label and 12 of gap.
ControlRecord placardLabel(const char* name, const char* text, int left) {
  ControlRecord record = label(name, text, left, 23, 204, 20);
  record.parent = QStringLiteral("Placard1");
  record.flags = Disabled;
  return record;
}

// A missing button or an empty picture leaves the button as it is, so a picture that cannot be had
// costs the icon and not the window.
void setBevelIcon(QToolButton* button, const NamedPictures::Picture& picture) {
  if (button && picture) button->setIcon(QPixmap::fromImage(*picture));
}

}  // namespace

// The position of a text is what ties it to its preset, so a preset is added or moved in both
// lists together. Item 0, 9 and 13, is the pair the separator members start with, and the design
// selects it.
QStringList WindowImportTabuledText::separatorPresets() {
  // In the order of qrximport::presetSeparators.
  return {QStringLiteral("Sep = 9, EOL = 13"),
          QStringLiteral("Sep = \",\" EOL = 13"),
          QStringLiteral("Sep = 1, EOL = 2"),
          QStringLiteral("Sep = 9, EOL = 10"),
          QStringLiteral("Sep = \";\" EOL = 13"),
          QStringLiteral("Sep = \";\" EOL = CR+LF"),
          QStringLiteral("Sep = 9, EOL = CR+LF"),
          QStringLiteral("Sep = \";\" EOL = 10"),
          QStringLiteral("Sep = \",\" EOL = 10"),
          QStringLiteral("Sep = \",\" EOL = CR+LF"),
          kManualColumnImport()};
}

// The names given here are the keys by which the accessors below find the controls: a renamed
// record needs the same change in its accessor, or the accessor returns null. The control class
// must also yield the widget type the accessor asks for.
std::vector<ControlRecord> WindowImportTabuledText::importDesign() {
  // One heading per grid column, separated by tabs; their number matches the three widths set in
  // configureGrid.
  const QString headings = QStringList{kSource(), kDestination(), kOptions()}.join(u'\t');
  ControlRecord navigator = control(qrximport::classes::DataControl, "DCSource", QStringLiteral("-/-"), 54, 590, 231,
                                    25, LockLeft | LockBottom);
  navigator.value = QStringLiteral("9");
  ControlRecord plus = squareBevel("PlusBtn", 87);
  plus.helpTag = kPlusBtnHelp();
  // Minus starts disabled because no row is selected yet; ListMappings_Change enables it later.
  ControlRecord minus = squareBevel("MoinsBtn", 112, Disabled);
  minus.helpTag = kMoinsBtnHelp();
  ControlRecord presets = rightColumn(classes::PopupMenu, "PopupMenuSeparators", QString(), 87, 20);
  presets.items = separatorPresets();
  presets.value = QStringLiteral("0");
  // The parts line up by arithmetic: the grid ends at 54 + 471 = 525, 12 before the right column
  // at 537, and at 64 + 520 = 584, 6 above the bottom row at 590. Import ends at 641 + 100 = 741,
  // level with the right column. The grid is locked on four sides and so takes up the change when
  // the window is resized.
  return {
      control(classes::ListBox, "ListMappings", headings, 54, 64, 471, 520,
              LockLeft | LockTop | LockRight | LockBottom),
      navigator,
      squareBevel("OpenBtn", 146),
      squareBevel("SaveBtn", 171),
      plus,
      minus,
      control(classes::PushButton, "OKButton", kImport(), 641, 590, 100, 20, LockRight | LockBottom),
      control(classes::PushButton, "CancelButton", Utilitaires::kCancel(), 529, 590, 100, 20, LockRight | LockBottom),
      rightColumn(classes::CheckBox, "cbIgnoreFirstLine", kIgnoreFirstLine(), 114, 25),
      squareBevel("RecentBtn", 196, Disabled),
      rightColumn(classes::PushButton, "BtnFillAuto", kFillAutoBtn(), 189, 20),
      rightColumn(classes::PushButton, "BtnFirstLineIsColumnName", kFirstLineColumnName(), 221, 20, Disabled),
      rightColumn(classes::CheckBox, "cbGroupInsert", kGroupInserts(), 139, 25, Disabled),
      presets,
      rightColumn(classes::PushButton, "BtnCreateImportMethod", kCreateImportMethod(), 253, 20, Disabled),
      control(qrximport::classes::Placard, "Placard1", QString(), 20, 14, 721, 38, LockLeft | LockTop | LockRight),
      placardLabel("LabelNbRecords", "Recs", 40),
      placardLabel("LabelNbFields", "Fields", 256),
      placardLabel("LabelEncodage", "Encoding", 472),
  };
}

// ------------------------------------------------------------ construction

WindowImportTabuledText::WindowImportTabuledText() {
  setObjectName(QStringLiteral("WindowImportTabuledText"));
  // The window deletes itself once a close is accepted, so it must be created with new, and a
  // plain pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

WindowImportTabuledText::~WindowImportTabuledText() = default;

// The size is the one the design's coordinates are drawn for, and _CreateControls0 passes the same
// two constants; they change together with the layout table.
void WindowImportTabuledText::Layout() { setDocumentDesign(kWindowTitle(), QSize(kWidth, kHeight), true); }

// The order matters: the controls must exist before the accessors can find them, and the handlers
// are connected last, so that filling the popup and setting its first value cannot start
// PopupMenuSeparators_Change while the window is still being built.
void WindowImportTabuledText::CreateControls() {
  _CreateControls0();
  configureGrid();
  // The controls the design creates hidden; the constructor may show two.
  for (QWidget* hidden : std::initializer_list<QWidget*>{RecentBtn(), BtnFirstLineIsColumnName(), cbGroupInsert(),
                                                         BtnCreateImportMethod()})
    hidden->setVisible(false);
  // Import is no default button: Return starts nothing.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // The Recent button shows a menu arrow; it has no entries to offer.
  RecentBtn()->setMenu(new QMenu(RecentBtn()));
  // In this mode the arrow opens the menu while the rest of the button still emits clicked.
  // QToolButton does not take ownership of a menu, which is why the button was made its parent.
  RecentBtn()->setPopupMode(QToolButton::MenuButtonPopup);
  DCSource()->mCaption = QStringLiteral("-/-");
  DCSource()->mCaptionTextSize = 9;
  // As owner, the window receives the navigator's redraw calls, which RedrawRecordSet passes on to
  // DCSource_RedrawRecordSet.
  DCSource()->setOwner(this);
  OpenBtn_Open();
  SaveBtn_Open();
  PlusBtn_Open();
  MoinsBtn_Open();
  RecentBtn_Open();
  connectHandlers();
}

// Registration comes before the build because the design uses two control classes of the import
// module, the navigator and the placard.
void WindowImportTabuledText::_CreateControls0() {
  qrximport::registerImportControlClasses();
  qrxusers::buildWindowContent(*this, importDesign(), nullptr, QSize(kWidth, kHeight));
}

// The position of a row is its identity (the run and the models read rows
// by index), so a heading click sorts nothing.
void WindowImportTabuledText::configureGrid() {
  CommonListBox* grid = ListMappings();
  grid->setColumnWidths(QStringLiteral("*,*,*"));
  grid->setSelectionType(GridCodes::SelectionSingle);
  grid->setEnableDrag(false);
  // Dragging rows would change their indexes just as sorting would, so it is off for the same
  // reason.
  grid->setEnableDragReorder(false);
  grid->setScrollBarVertical(true);
  grid->setScrollBarHorizontal(false);
  grid->mCommonListboxHandleDelete = true;
  // The grid itself deletes no line; rows are removed through the Minus button, which is enabled
  // for calculated rows and not for source rows.
  grid->mCanDeleteLines = false;
  grid->mColumnAlignment.clear();
  grid->showGrandTotal = false;
  grid->rupturesColumns.clear();
  grid->aggregateColumns.clear();
  grid->mSelectOneCell = false;
  grid->mReturnKeyKeepColumn = true;
  grid->mReturnKeyAction = 0;
  grid->mEditableColumns.clear();
  grid->mCanSortByHeaderClick = false;
  grid->mHasAlternateRowBackColor = true;
  grid->mHasGreyRows = false;
  grid->mCanPasteMultipleRowColumns = false;
  grid->mPrinterSetupString.clear();
  grid->showContentOfHeaderInHelptag = false;
  grid->showContentOfCellInHelptag = false;
  // Clicks, changes, cell painting and contextual menus of the grid reach the window through its
  // CommonListBoxOwner overrides.
  grid->setOwner(this);
}

void WindowImportTabuledText::connectHandlers() {
  // Turns a member function into a slot without arguments that runs inside
  // SimpleApplication::guard; Qt drops the signal's own argument, such as the checked state or the
  // index. Calling through the member pointer keeps virtual dispatch, so a subclass's override of
  // a handler is the one that runs.
  const auto guarded = [this](void (WindowImportTabuledText::*handler)()) {
    return [this, handler] { SimpleApplication::guard([this, handler] { (this->*handler)(); }); };
  };
  connect(OKButton(), &QPushButton::clicked, this, guarded(&WindowImportTabuledText::OKButton_Action));
  connect(CancelButton(), &QPushButton::clicked, this, guarded(&WindowImportTabuledText::CancelButton_Action));
  connect(RecentBtn(), &QToolButton::clicked, this, guarded(&WindowImportTabuledText::RecentBtn_Action));
  // This signal also fires when code changes the selection, not just when the user does, so
  // DisplaySeparators has to keep its own selection from starting an exploration. Choosing the
  // item already selected emits nothing.
  connect(PopupMenuSeparators(), &QComboBox::currentIndexChanged, this,
          guarded(&WindowImportTabuledText::PopupMenuSeparators_Change));
  connect(PlusBtn(), &QToolButton::clicked, this, guarded(&WindowImportTabuledText::PlusBtn_Action));
  connect(MoinsBtn(), &QToolButton::clicked, this, guarded(&WindowImportTabuledText::MoinsBtn_Action));
  connect(BtnFillAuto(), &QPushButton::clicked, this, guarded(&WindowImportTabuledText::BtnFillAuto_Action));
  connect(BtnFirstLineIsColumnName(), &QPushButton::clicked, this,
          guarded(&WindowImportTabuledText::BtnFirstLineIsColumnName_Action));
  connect(SaveBtn(), &QToolButton::clicked, this, guarded(&WindowImportTabuledText::SaveBtn_Action));
  connect(OpenBtn(), &QToolButton::clicked, this, guarded(&WindowImportTabuledText::OpenBtn_Action));
  connect(BtnCreateImportMethod(), &QPushButton::clicked, this,
          guarded(&WindowImportTabuledText::BtnCreateImportMethod_Action));
}

// Second step of the set-up, called on a window whose controls are already built. It only reveals:
// with false and a local main database, the controls stay hidden and disabled as built.
void WindowImportTabuledText::Constructor(bool showCreateFieldFromHeader) {
  if (showCreateFieldFromHeader) {
    BtnFirstLineIsColumnName()->setVisible(true);
    BtnFirstLineIsColumnName()->setEnabled(true);
  }
  // Grouped inserts follow the main database, not the destination's (not
  // yet known here): they only act on a server destination.
  const QRXDatabasePtr main = QRXDatabaseModule::QRXGetDatabase(1);
  // Without a main database, or with a local one, the group check box keeps its built state,
  // hidden and disabled.
  if (main && !main->IsLocale) {
    cbGroupInsert()->setEnabled(true);
    cbGroupInsert()->setVisible(true);
    cbGroupInsert()->setChecked(true);
  }
}

// ------------------------------------------------------------ the controls

template <class T>
T* WindowImportTabuledText::controlNamed(const char* name) const {
  // The search goes through the whole child tree, so it also finds the labels placed inside
  // Placard1. It returns null when no child has both the name and the type, and the set-up code
  // above uses the results unchecked. The template is defined in this file, so code elsewhere goes
  // through the accessors.
  return findChild<T*>(QLatin1String(name));
}

CommonListBox* WindowImportTabuledText::ListMappings() const { return controlNamed<CommonListBox>("ListMappings"); }
CCQRXDataControl* WindowImportTabuledText::DCSource() const { return controlNamed<CCQRXDataControl>("DCSource"); }
QToolButton* WindowImportTabuledText::OpenBtn() const { return controlNamed<QToolButton>("OpenBtn"); }
QToolButton* WindowImportTabuledText::SaveBtn() const { return controlNamed<QToolButton>("SaveBtn"); }
QToolButton* WindowImportTabuledText::PlusBtn() const { return controlNamed<QToolButton>("PlusBtn"); }
QToolButton* WindowImportTabuledText::MoinsBtn() const { return controlNamed<QToolButton>("MoinsBtn"); }
QPushButton* WindowImportTabuledText::OKButton() const { return controlNamed<QPushButton>("OKButton"); }
QPushButton* WindowImportTabuledText::CancelButton() const { return controlNamed<QPushButton>("CancelButton"); }
QCheckBox* WindowImportTabuledText::cbIgnoreFirstLine() const { return controlNamed<QCheckBox>("cbIgnoreFirstLine"); }
QToolButton* WindowImportTabuledText::RecentBtn() const { return controlNamed<QToolButton>("RecentBtn"); }
QPushButton* WindowImportTabuledText::BtnFillAuto() const { return controlNamed<QPushButton>("BtnFillAuto"); }
QPushButton* WindowImportTabuledText::BtnFirstLineIsColumnName() const {
  return controlNamed<QPushButton>("BtnFirstLineIsColumnName");
}
QCheckBox* WindowImportTabuledText::cbGroupInsert() const { return controlNamed<QCheckBox>("cbGroupInsert"); }
QComboBox* WindowImportTabuledText::PopupMenuSeparators() const {
  return controlNamed<QComboBox>("PopupMenuSeparators");
}
QPushButton* WindowImportTabuledText::BtnCreateImportMethod() const {
  return controlNamed<QPushButton>("BtnCreateImportMethod");
}
QFrame* WindowImportTabuledText::Placard1() const { return controlNamed<QFrame>("Placard1"); }
QLabel* WindowImportTabuledText::LabelNbRecords() const { return controlNamed<QLabel>("LabelNbRecords"); }
QLabel* WindowImportTabuledText::LabelNbFields() const { return controlNamed<QLabel>("LabelNbFields"); }
QLabel* WindowImportTabuledText::LabelEncodage() const { return controlNamed<QLabel>("LabelEncodage"); }

// ------------------------------------------------------------ handlers

void WindowImportTabuledText::OpenBtn_Open() { setBevelIcon(OpenBtn(), NamedPictures::Open()); }
void WindowImportTabuledText::SaveBtn_Open() { setBevelIcon(SaveBtn(), NamedPictures::saveas()); }
void WindowImportTabuledText::PlusBtn_Open() { setBevelIcon(PlusBtn(), NamedPictures::plus()); }
void WindowImportTabuledText::MoinsBtn_Open() { setBevelIcon(MoinsBtn(), NamedPictures::moins()); }
void WindowImportTabuledText::RecentBtn_Open() { setBevelIcon(RecentBtn(), NamedPictures::recent()); }

// The flag is tested here as well as on the button, because a direct call does not pass through
// the disabled button. DoImport comes last since the run may close the window.
void WindowImportTabuledText::OKButton_Action() {
  if (mImportRunning) return;
  DoImport();
}

// close() goes through closeEvent, which tests the same flag, and an accepted close then deletes
// the window.
void WindowImportTabuledText::CancelButton_Action() {
  if (mImportRunning) return;
  close();
}

void WindowImportTabuledText::RecentBtn_Action() {}

// The run must pair true with false: while the flag stays set, closeEvent and MayQuit refuse, and
// the window cannot be closed. The flag is set before the widgets change, and false enables the
// three again whatever their state was before.
void WindowImportTabuledText::setImportRunning(bool running) {
  mImportRunning = running;
  for (QWidget* refused : std::initializer_list<QWidget*>{OKButton(), CancelButton(), PopupMenuSeparators()})
    refused->setEnabled(!running);
}

// Escape presses Cancel, as in a dialog: it comes here when the control
// with the focus leaves it (an in-cell editor takes it to end the editing).
void WindowImportTabuledText::keyPressEvent(QKeyEvent* event) {
  // Escape with a modifier, such as Shift+Escape, is not taken here and goes to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() does nothing on a disabled button, so during a run Escape is swallowed without
    // closing the window.
    CancelButton()->click();
    return;
  }
  PositionSavingWindow::keyPressEvent(event);
}

// A run under way keeps the window (its grid, its source rows) until it
// ends; the run then closes it.
void WindowImportTabuledText::closeEvent(QCloseEvent* event) {
  // An ignored close leaves the window open and undeleted despite WA_DeleteOnClose. This holds for
  // the run's own close too, so it must call setImportRunning(false) first.
  if (mImportRunning)
    event->ignore();
  else
    PositionSavingWindow::closeEvent(event);
}

// ------------------------------------------------------------ options

std::vector<QRXImportOptionPtr> WindowImportTabuledText::AvailableImportOptions(
    const QString& tableFieldName, const std::shared_ptr<QRXField>& field) {
  // Without an application object there are no registered options, and the caller gets an empty
  // list.
  QRXApplication* application = QRXApp();
  if (!application) return {};
  // The options are asked with mDatabase as it stands, so the destination database must have been
  // set before this call.
  return qrximport::availableImportOptions(application->mImportOptions, mDatabase, tableFieldName, field);
}
