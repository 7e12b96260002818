// The replace window: its layout table, construction, accessors, opening,
// Cancel and the splitters (see QRXReplaceWindow.h). The lists are in
// QRXReplaceWindow_lists.cpp, Replace… in QRXReplaceWindow_replace.cpp.
//
// The list layer lies below the designed-window builder, so this window
// reads its own table: one row per control with its kind, its holder (the
// window or a tab of the tab panel), its place in window coordinates, its
// locks and its tab index; WksUITools places it and keeps its locks.
#include "list/QRXReplaceWindow.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"
#include "appbase/Exceptions.h"
#include "appbase/QRXWindowSplitter.h"
#include "appbase/SimpleApplication.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "platform/Services.h"
#include "records/SQLText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

using namespace WksUITools;

namespace {

enum class Kind { Label, Grid, TextArea, PushButton, Splitter, TabPanel, TextField, RadioButton };

// The holder: -1 the window, else the tab of TabPanelValues.
constexpr int kWindow = -1;

// One row of the layout table. The tabIndex counts within the row's holder, which is why values
// such as 0 and 1 come back on the window and on each tab.
struct ControlPlace {
  const char* name;
  Kind kind;
  int tab;
  int left, top, width, height;
  Locks locks;
  int tabIndex;
};

constexpr Locks kLT = LockLeft | LockTop;

// In creation order; both radio buttons are one set named after member 0.
constexpr ControlPlace kLayout[] = {
    {"Label1", Kind::Label, kWindow, 20, 52, 311, 20, kLT, 0},
    {"ListFields", Kind::Grid, kWindow, 20, 84, 311, 171, kLT, 2},
    {"Label3", Kind::Label, kWindow, 20, 281, 215, 20, kLT, 4},
    {"TextAreaReplacementValue", Kind::TextArea, kWindow, 20, 313, 642, 71, LockAll, 5},
    {"OKButton", Kind::PushButton, kWindow, 562, 396, 100, 20, LockRight | LockBottom, 6},
    {"CancelButton", Kind::PushButton, kWindow, 450, 396, 100, 20, LockRight | LockBottom, 7},
    {"QRXWindowSplitterH", Kind::Splitter, kWindow, 335, 52, 11, 203, kLT, 8},
    {"QRXWindowSplitterV", Kind::Splitter, kWindow, 20, 260, 642, 9, kLT | LockRight, 9},
    {"LabelTitle", Kind::Label, kWindow, 20, 20, 642, 20, kLT, 10},
    {"TabPanelValues", Kind::TabPanel, kWindow, 350, 52, 324, 203, kLT | LockRight, 11},
    {"ListValues", Kind::Grid, 0, 358, 122, 311, 127, LockAll, 0},
    {"Label2", Kind::Label, 0, 358, 90, 268, 20, kLT | LockRight, 1},
    {"Label6", Kind::Label, 1, 370, 90, 215, 20, kLT, 0},
    {"TextFieldValue", Kind::TextField, 1, 370, 122, 284, 22, kLT, 1},
    {"RBReplaceOnlyValue", Kind::RadioButton, 1, 370, 156, 284, 20, kLT, 2},
    {"RBReplaceOnlyValue", Kind::RadioButton, 1, 370, 188, 284, 20, kLT, 3},
};

// A tab panel gives its pages their size only once shown; the controls of
// a tab need their page's origin and size when they are placed.
class TabPanel final : public QTabWidget {
public:
  using QTabWidget::QTabWidget;
  // Needs the panel at its final size with its tabs already added, since the style works out the
  // contents rectangle from both. The stack takes that rectangle, and the pages fill the stack
  // from its own origin.
  void layOutPages() {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) stack->setGeometry(contents);
    for (int i = 0; i < count(); ++i) widget(i)->setGeometry(QRect(QPoint(), contents.size()));
  }
};

// The parent owns the control returned. The class made here must agree with the type the accessor
// of the same control asks for, because control() searches by type as well as by name.
QWidget* makeControl(Kind kind, QWidget* parent) {
  switch (kind) {
    case Kind::Label: {
      auto* label = new QLabel(parent);
      label->setTextInteractionFlags(Qt::NoTextInteraction);
      label->setAttribute(Qt::WA_TranslucentBackground);
      // Without focus, a label is left out of the keyboard order that buildControls collects.
      label->setFocusPolicy(Qt::NoFocus);
      return label;
    }
    case Kind::Grid: return new CommonListBox(parent);
    case Kind::TextArea: return new QTextEdit(parent);
    case Kind::PushButton: return new QPushButton(parent);
    case Kind::Splitter: return new QRXWindowSplitter(parent);
    case Kind::TabPanel: return new TabPanel(parent);
    case Kind::TextField: return new QLineEdit(parent);
    case Kind::RadioButton: return new QRadioButton(parent);
  }
  return nullptr;
}

}  // namespace

// The dialog has no parent widget, so no other window deletes it; show() ties it to a window
// later. The order of the calls matters: the controls must exist before applySettings looks them
// up by name, and Event_Open comes after bindEvents, so clearing the replacement text there can
// already reach its change handler.
QRXReplaceWindow::QRXReplaceWindow(const QRXDatabasePtr& database, const QString& table,
                                   const QRXSelectionPtr& selection, CCQRXList& list)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
  mDatabase = database;
  mTableName = table;
  mSelection = selection;
  mCCQRXList = &list;
  setObjectName(QStringLiteral("QRXReplaceWindow"));
  setWindowTitle(kTitle());
  resize(kWidth, kHeight);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  buildControls();
  KeepLocks(this, QSize(kWidth, kHeight));
  applySettings();
  bindEvents();
  Event_Open();
}

// Child widgets are deleted by the QWidget base destructor, when this class's own part is already
// gone. Clearing the owner first keeps a grid from calling Change or DoubleClick on a
// half-destroyed window.
QRXReplaceWindow::~QRXReplaceWindow() {
  // The grids report to this window until they go with it.
  for (CommonListBox* grid : {ListFields(), ListValues()})
    if (grid) grid->setOwner(nullptr);
}

// Works through kLayout in one pass, so the row of TabPanelValues must stand before the rows
// placed on its tabs: they take their holder from panel, which is null until then.
void QRXReplaceWindow::buildControls() {
  TabPanel* panel = nullptr;
  QHash<QWidget*, QList<QWidget*>> focusOrder;
  int radio = 0;
  for (const ControlPlace& place : kLayout) {
    QWidget* holder = place.tab == kWindow ? static_cast<QWidget*>(this) : panel->widget(place.tab);
    QWidget* control = makeControl(place.kind, holder);
    control->setObjectName(QLatin1String(place.name));
    if (place.kind == Kind::TabPanel) {
      panel = static_cast<TabPanel*>(control);
      // The panel gets its size ahead of Place because layOutPages measures from it; the pages
      // then have their real size when the controls with locks are put on them.
      panel->resize(place.width, place.height);
      panel->addTab(new QWidget, TabPanelValues_Panels_List());
      panel->addTab(new QWidget, TabPanelValues_Panels_Value());
      panel->layOutPages();
    }
    // The row order in kLayout fixes the index: the first radio button becomes member 0, the
    // second member 1.
    if (place.kind == Kind::RadioButton) mRadio[radio++] = static_cast<QRadioButton*>(control);
    // The table gives window coordinates, also on the tabs.
    const QPoint origin = holder == this ? QPoint() : holder->mapTo(this, QPoint());
    // Place expects coordinates within the holder. If a page's origin lay at (352, 84) in the
    // window, ListValues at (358, 122) would be placed at (6, 38) on that page.
    Place(control, place.left - origin.x(), place.top - origin.y(), place.width, place.height, place.locks);
    SetTabIndex(control, place.tabIndex);
    if (control->focusPolicy() != Qt::NoFocus) focusOrder[holder].append(control);
  }
  // The keyboard visits each holder's controls by their tab index.
  for (QList<QWidget*>& controls : focusOrder) {
    // Controls of one holder with equal tab indexes keep their order in kLayout, because the sort
    // is stable.
    std::stable_sort(controls.begin(), controls.end(),
                     [](QWidget* a, QWidget* b) { return TabIndex(a) < TabIndex(b); });
    // Each call puts one control right after its predecessor, so the pairs must be linked from
    // front to back. On the window, ListFields (2) thus comes before TextAreaReplacementValue (5)
    // and OKButton (6).
    for (qsizetype i = 1; i < controls.size(); ++i) setTabOrder(controls[i - 1], controls[i]);
  }
}

void QRXReplaceWindow::applySettings() {
  Label1()->setText(Label1_Text());
  Label2()->setText(Label2_Text());
  Label3()->setText(Label3_Text());
  Label6()->setText(Label6_Text());
  // Shown only until Event_Open builds the full title from this same text, the number of selected
  // records and the table name.
  LabelTitle()->setText(Label4_Text());

  for (CommonListBox* grid : {ListFields(), ListValues()}) {
    grid->setOwner(this);
    grid->mCanSortByHeaderClick = true;
    grid->mCommonListboxHandleDelete = true;
    grid->mCanDeleteLines = false;
    grid->mEditableColumns.clear();
    grid->mReturnKeyAction = 0;
    grid->mReturnKeyKeepColumn = true;
    grid->mSelectOneCell = false;
    grid->mHasGreyRows = false;
    grid->mHasAlternateRowBackColor = false;
    grid->mCanPasteMultipleRowColumns = false;
    grid->showContentOfHeaderInHelptag = false;
    grid->showContentOfCellInHelptag = false;
    grid->setScrollBarHorizontal(false);
    grid->setScrollBarVertical(true);
  }
  CommonListBox* fields = ListFields();
  fields->setColumnCount(1);
  fields->setHasHeading(false);
  // A single field is chosen at a time, while the value list below accepts several rows.
  fields->setSelectionType(GridCodes::SelectionSingle);
  CommonListBox* values = ListValues();
  values->setColumnCount(2);
  values->setColumnWidths(QStringLiteral("80%,20%"));
  values->setHeadings({kValue(), kCount()});
  values->setHasHeading(true);
  values->setSelectionType(GridCodes::SelectionMultiple);

  QTextEdit* replacement = TextAreaReplacementValue();
  // Pasted text loses its formatting, so the field holds plain characters only.
  replacement->setAcceptRichText(false);
  // The Tab key moves on to the next control instead of typing a tab character into the
  // replacement.
  replacement->setTabChangesFocus(true);
  replacement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  replacement->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  replacement->setToolTip(kReplacementHelpTag());
  QPalette paper = replacement->palette();
  paper.setColor(QPalette::Base, Qt::white);
  replacement->setPalette(paper);

  OKButton()->setText(OKButton_Caption());
  CancelButton()->setText(Utilitaires::kCancel());
  // Return presses Replace… whichever button has the focus; Escape is
  // Cancel (QDialog's reject).
  for (QPushButton* button : {OKButton(), CancelButton()}) button->setAutoDefault(false);
  OKButton()->setDefault(true);

  for (QRXWindowSplitter* bar : {QRXWindowSplitterH(), QRXWindowSplitterV()}) {
    bar->MinTopLeft = 0;
    bar->MinBottomRight = 0;
  }
  TabPanelValues()->setCurrentIndex(0);
  mRadio[0]->setText(RBReplaceOnlyValue_Caption());
  mRadio[1]->setText(RBReplaceWholeField_Caption());
  // The two buttons share a parent page, so Qt keeps them exclusive: checking this one unchecks
  // the other.
  mRadio[1]->setChecked(true);
}

void QRXReplaceWindow::bindEvents() {
  // Wraps a member function so that it runs inside SimpleApplication::guard. Handlers can throw,
  // for instance from control(), and Qt does not support exceptions that leave a slot; a new
  // handler should be connected the same way. With this as the context object, a connection ends
  // with the window and the captured pointer is not used after it.
  const auto guarded = [this](void (QRXReplaceWindow::*handler)()) {
    return [this, handler] { SimpleApplication::guard([this, handler] { (this->*handler)(); }); };
  };
  connect(OKButton(), &QPushButton::clicked, this, guarded(&QRXReplaceWindow::OKButton_Action));
  connect(CancelButton(), &QPushButton::clicked, this, guarded(&QRXReplaceWindow::CancelButton_Action));
  connect(TextAreaReplacementValue(), &QTextEdit::textChanged, this,
          guarded(&QRXReplaceWindow::TextAreaReplacementValue_TextChange));
  connect(QRXWindowSplitterV(), &QRXWindowSplitter::Open, this, guarded(&QRXReplaceWindow::QRXWindowSplitterV_Open));
}

// ------------------------------------------------------------ accessors

template <class T>
T* QRXReplaceWindow::control(const char* name) const {
  // The search goes through all descendants, so controls on the tabs are found too. The name must
  // be spelled as in kLayout; a miss throws rather than handing a null pointer to the callers,
  // which use the result unchecked.
  T* found = findChild<T*>(QLatin1String(name));
  if (found == nullptr) throw NilObjectException(QStringLiteral("QRXReplaceWindow: no control ") + QLatin1String(name));
  return found;
}

QLabel* QRXReplaceWindow::Label1() const { return control<QLabel>("Label1"); }
CommonListBox* QRXReplaceWindow::ListFields() const { return control<CommonListBox>("ListFields"); }
QLabel* QRXReplaceWindow::Label3() const { return control<QLabel>("Label3"); }
QTextEdit* QRXReplaceWindow::TextAreaReplacementValue() const { return control<QTextEdit>("TextAreaReplacementValue"); }
QPushButton* QRXReplaceWindow::OKButton() const { return control<QPushButton>("OKButton"); }
QPushButton* QRXReplaceWindow::CancelButton() const { return control<QPushButton>("CancelButton"); }
QRXWindowSplitter* QRXReplaceWindow::QRXWindowSplitterH() const {
  return control<QRXWindowSplitter>("QRXWindowSplitterH");
}
QRXWindowSplitter* QRXReplaceWindow::QRXWindowSplitterV() const {
  return control<QRXWindowSplitter>("QRXWindowSplitterV");
}
QLabel* QRXReplaceWindow::LabelTitle() const { return control<QLabel>("LabelTitle"); }
QTabWidget* QRXReplaceWindow::TabPanelValues() const { return control<QTabWidget>("TabPanelValues"); }
CommonListBox* QRXReplaceWindow::ListValues() const { return control<CommonListBox>("ListValues"); }
QLabel* QRXReplaceWindow::Label2() const { return control<QLabel>("Label2"); }
QLabel* QRXReplaceWindow::Label6() const { return control<QLabel>("Label6"); }
QLineEdit* QRXReplaceWindow::TextFieldValue() const { return control<QLineEdit>("TextFieldValue"); }

// Both buttons carry the same object name, so a search by name could not tell them apart and the
// stored pointers are used. Index 0 replaces only the value, 1 the whole field; any other index
// throws.
QRadioButton* QRXReplaceWindow::RBReplaceOnlyValue(int index) const {
  if (index < 0 || index > 1) throw OutOfBoundsException(QStringLiteral("RBReplaceOnlyValue: no member %1").arg(index));
  return mRadio[index];
}

// ------------------------------------------------------------ showing

void QRXReplaceWindow::show(QWidget* window) {
  if (window != nullptr && window->window() != nullptr) {
    QWidget* top = window->window();
    // Must be set before exec() shows the dialog. It then blocks only the given window and its
    // ancestors; without a window, exec() makes the dialog block the whole application.
    setWindowModality(Qt::WindowModal);
    // windowHandle() is null until a native window exists, and winId() forces its creation, here
    // and for the other window below.
    winId();
    top->winId();
    if (windowHandle() && top->windowHandle()) windowHandle()->setTransientParent(top->windowHandle());
    const QRect over = top->geometry();
    // Centred across the window and level with the top of its content. Over a window at x 100 that
    // is 1000 wide, a dialog 700 wide goes to x 100 + 150 = 250.
    move(over.x() + (over.width() - width()) / 2, over.y());
  }
  // Returns only when the dialog is hidden or closed.
  exec();
}

// ------------------------------------------------------------ events

void QRXReplaceWindow::Event_Open() {
  LabelTitle()->setText(ReplaceStatements::title(Label4_Text(), mSelection ? mSelection->Count() : 0, mTableName));
  // The chord Option, Command and Control keeps the fields a user sees.
  const platform::KeyState& keys = platform::keys();
  // The keys are read once, while the window is being constructed; pressing the chord later does
  // not change the list.
  const bool chord = keys.optionDown() && keys.commandDown() && keys.controlDown();
  QStringList names;
  if (mDatabase)
    names = chord ? mDatabase->GetListOfAdminFieldsNames(mTableName) : mDatabase->GetListOfFieldsNames(mTableName);
  names.sort(Qt::CaseInsensitive);
  CommonListBox* fields = ListFields();
  fields->DeleteAllRows();
  for (const QString& name : names) fields->AddRow({name});
  // No field is selected at first, and the value list starts out empty as well.
  fields->setListIndex(-1);
  ListValues()->DeleteAllRows();
  TextAreaReplacementValue()->clear();
}

// Hiding a dialog ends the event loop of exec(), so show() returns to its caller. The window
// object itself is not deleted here.
void QRXReplaceWindow::CancelButton_Action() { hide(); }

// The bar under the lists moves the replacement's label and resizes what
// lies on either side of it; the bar between the lists needs nothing
// attached (it finds the controls beside it). The value list follows the
// tab panel's page by its locks: attached as well, it would grow twice.
void QRXReplaceWindow::QRXWindowSplitterV_Open() {
  QRXWindowSplitter* bar = QRXWindowSplitterV();
  // The second argument is true for the control that is moved whole, the label, and false for
  // those that are resized.
  bar->Attach(TextAreaReplacementValue(), false);
  bar->Attach(Label3(), true);
  bar->Attach(ListFields(), false);
  bar->Attach(TabPanelValues(), false);
  bar->Attach(QRXWindowSplitterH(), false);
}

void QRXReplaceWindow::ListValues_Open() { ListValues()->setColumnAlignment(1, GridCodes::AlignCenter); }

// Both grids report here, and the address tells them apart; a change in the value list is ignored.
// Looking up ListFields() cannot miss, because applySettings sets the owner only after
// buildControls has created every control.
void QRXReplaceWindow::Change(CommonListBox& grid) {
  if (&grid == ListFields()) ListFields_Change();
}

// Only the value list reacts to a double-click. The row passed along is not used.
void QRXReplaceWindow::DoubleClick(CommonListBox& grid, qint64) {
  if (&grid == ListValues()) ListValues_DoubleClick();
}

void QRXReplaceWindow::Open(CommonListBox& grid) {
  if (&grid == ListValues()) ListValues_Open();
}
