// The replace window: its layout table, construction, accessors, opening,
// Cancel and the splitters (see QRXReplaceWindow.h). The lists are in
// QRXReplaceWindow_lists.cpp, Replace… in QRXReplaceWindow_replace.cpp.
#include "windows/QRXReplaceWindow.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "appbase/Exceptions.h"
#include "appbase/QRXWindowSplitter.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "platform/Services.h"
#include "records/SQLText.h"
#include "windows/ControlClasses.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace qrxwindows;
using WksUITools::LockAll;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

namespace {

// A record with its holder (a tab of TabPanelValues, none: the window) and
// the design's own tab index, which counts in its holder.
ControlRecord placed(const char* controlClass, const char* name, const QString& text, int left, int top, int width,
                     int height, WksUITools::Locks locks, int tabIndex, int tab = -1) {
  // Left and top count from the window's content area even for a control inside a tab. ListValues
  // at 358, 122 and 311 by 127 ends at 669, 249, inside TabPanelValues, which runs from 350, 52 to
  // 674, 255.
  ControlRecord r = control(controlClass, name, text, left, top, width, height, locks);
  r.tabIndex = tabIndex;
  // Tab 0 holds the value list, tab 1 the typed value and the two radio buttons. With the default
  // of -1, parent and page stay as control() set them.
  if (tab >= 0) {
    r.parent = QStringLiteral("TabPanelValues");
    r.page = tab;
  }
  return r;
}

}  // namespace

// Both radio buttons are one set named after member 0.
std::vector<ControlRecord> QRXReplaceWindow::replaceDesign() {
  constexpr WksUITools::Locks kLT = LockLeft | LockTop;
  // The header texts of both columns travel in one string, parted by a tab character; the names of
  // the two tabs further down are passed the same way.
  ControlRecord values = placed(classes::ListBox, "ListValues", kValue() + u'\t' + kCount(), 358, 122, 311, 127,
                                LockAll, 0, 0);
  values.flags = MultipleSelection;
  ControlRecord ok = placed(classes::PushButton, "OKButton", OKButton_Caption(), 562, 396, 100, 20,
                            LockRight | LockBottom, 6);
  ok.flags = DefaultButton;
  // This second radio button bears the same name as the first, so a search by name can't tell them
  // apart. It has to stay after the other one in the returned list: the constructor numbers the
  // pair in the order in which it finds them.
  ControlRecord wholeField = placed(classes::RadioButton, "RBReplaceOnlyValue", RBReplaceWholeField_Caption(), 370, 188,
                                    284, 20, kLT, 3, 1);
  wholeField.value = QStringLiteral("1");
  ControlRecord replacement = placed(classes::TextArea, "TextAreaReplacementValue", QString(), 20, 313, 642, 71,
                                     LockAll, 5);
  replacement.helpTag = kReplacementHelpTag();
  replacement.flags = SpellCheck;
  // The bars fill the gaps of the layout, so positions here depend on each other. ListFields ends
  // at 331, the bar at 335 is 11 wide and ends at 346, and the tab panel starts at 350; the lists
  // end at 255, the lower bar covers 260 to 269, and Label3 starts at 281.
  return {
      placed(classes::Label, "Label1", Label1_Text(), 20, 52, 311, 20, kLT, 0),
      placed(classes::ListBox, "ListFields", QString(), 20, 84, 311, 171, kLT, 2),
      placed(classes::Label, "Label3", Label3_Text(), 20, 281, 215, 20, kLT, 4),
      replacement,
      ok,
      placed(classes::PushButton, "CancelButton", Utilitaires::kCancel(), 450, 396, 100, 20, LockRight | LockBottom, 7),
      placed(classes::WindowSplitter, "QRXWindowSplitterH", QString(), 335, 52, 11, 203, kLT, 8),
      placed(classes::WindowSplitter, "QRXWindowSplitterV", QString(), 20, 260, 642, 9, kLT | LockRight, 9),
      placed(classes::Label, "LabelTitle", Label4_Text(), 20, 20, 642, 20, kLT, 10),
      placed(classes::TabPanel, "TabPanelValues", TabPanelValues_Panels_List() + u'\t' + TabPanelValues_Panels_Value(),
             350, 52, 324, 203, kLT | LockRight, 11),
      values,
      placed(classes::Label, "Label2", Label2_Text(), 358, 90, 268, 20, kLT | LockRight, 1, 0),
      placed(classes::Label, "Label6", Label6_Text(), 370, 90, 215, 20, kLT, 0, 1),
      placed(classes::TextField, "TextFieldValue", QString(), 370, 122, 284, 22, kLT, 1, 1),
      placed(classes::RadioButton, "RBReplaceOnlyValue", RBReplaceOnlyValue_Caption(), 370, 156, 284, 20, kLT, 2, 1),
      wholeField,
  };
}

// The dialog gets no parent, so no other widget deletes it: that is up to its creator. Only the
// address of the list is kept, which means the list must live for as long as the window uses it.
QRXReplaceWindow::QRXReplaceWindow(const QRXDatabasePtr& database, const QString& table,
                                   const QRXSelectionPtr& selection, CCQRXList& list)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
  mDatabase = database;
  mTableName = table;
  mSelection = selection;
  mCCQRXList = &list;
  setObjectName(QStringLiteral("QRXReplaceWindow"));
  setWindowTitle(kTitle());
  setMaximumSize(32000, 32000);
  QWidget* area = scrolledContentArea(*this, QSize(kWidth, kHeight), QStringLiteral("ContentArea"));
  // Never smaller than the design where the screen holds it, whose controls
  // would overlap; on a smaller screen the content scrolls.
  WindowPlacement::setScrollingDesign(*this, QSize(kWidth, kHeight));
  resize(kWidth, kHeight);
  // Everything below reaches the controls through accessors that throw when one is absent, so
  // building comes first. Checking the result here reports all the missing names in one exception
  // instead of the first one met.
  const QStringList missing = buildControls(area, replaceDesign(), nullptr);
  if (!missing.isEmpty())
    throw NilObjectException(QStringLiteral("QRXReplaceWindow: no control ") + missing.join(QStringLiteral(", ")));
  // findChild would return the same button for either member, so both are collected once, from
  // page 1 of the tab panel, and kept in mRadio for RBReplaceOnlyValue.
  const QList<QRadioButton*> radios = TabPanelValues()->widget(1)->findChildren<QRadioButton*>(
      QStringLiteral("RBReplaceOnlyValue"));
  for (qsizetype i = 0; i < radios.size() && i < 2; ++i) mRadio[i] = radios[i];
  // The locks are measured against the design size, the same one the content area and the records
  // were made for. The three must change together.
  WksUITools::KeepLocks(area, QSize(kWidth, kHeight));
  // The order matters: the grids need their owner and the signals their slots before Event_Open
  // fills and clears the controls, or the changes it makes would go unreported.
  applySettings();
  bindEvents();
  Event_Open();
}

// Child widgets are deleted by the QWidget base, after this class's own part is gone. Clearing the
// owner first keeps a grid from calling back into a window already half destroyed.
QRXReplaceWindow::~QRXReplaceWindow() {
  // The grids report to this window until they go with it.
  for (CommonListBox* grid : {ListFields(), ListValues()})
    if (grid) grid->setOwner(nullptr);
}

void QRXReplaceWindow::applySettings() {
  for (CommonListBox* grid : {ListFields(), ListValues()}) {
    // As owner, the window receives the grid's callbacks Change, DoubleClick and Open, defined at
    // the end.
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
  // Shares of the grid's width for value and count: at the designed 311 pixels, about 249 and 62.
  ListValues()->setColumnWidths(QStringLiteral("80%,20%"));

  QTextEdit* replacement = TextAreaReplacementValue();
  replacement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  replacement->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The palette is changed on a copy and set back, since palette() gives read-only access. Without
  // a colour group, setColor applies white to the active, inactive and disabled states alike.
  QPalette paper = replacement->palette();
  paper.setColor(QPalette::Base, Qt::white);
  replacement->setPalette(paper);

  // Return presses Replace… whichever button has the focus; Escape is
  // Cancel (QDialog's reject).
  for (QPushButton* button : {OKButton(), CancelButton()}) button->setAutoDefault(false);
  // Return typed in the replacement area still starts a new line there, because QTextEdit takes
  // the key before the dialog sees it.
  OKButton()->setDefault(true);

  for (QRXWindowSplitter* bar : {QRXWindowSplitterH(), QRXWindowSplitterV()}) {
    bar->MinTopLeft = 0;
    bar->MinBottomRight = 0;
  }
}

void QRXReplaceWindow::bindEvents() {
  // Makes a slot from a handler of this class and runs it through SimpleApplication::guard. The
  // handlers use accessors that can throw, and Qt doesn't support exceptions leaving a slot. The
  // inner lambda copies the handler pointer, so it stays valid after bindEvents returns.
  const auto guarded = [this](void (QRXReplaceWindow::*handler)()) {
    return [this, handler] { SimpleApplication::guard([this, handler] { (this->*handler)(); }); };
  };
  connect(OKButton(), &QPushButton::clicked, this, guarded(&QRXReplaceWindow::OKButton_Action));
  connect(CancelButton(), &QPushButton::clicked, this, guarded(&QRXReplaceWindow::CancelButton_Action));
  connect(TextAreaReplacementValue(), &QTextEdit::textChanged, this,
          guarded(&QRXReplaceWindow::TextAreaReplacementValue_TextChange));
  // The bar's attachments are made only when it emits Open, so this connection has to exist before
  // that.
  connect(QRXWindowSplitterV(), &QRXWindowSplitter::Open, this, guarded(&QRXReplaceWindow::QRXWindowSplitterV_Open));
}

// ------------------------------------------------------------ accessors

template <class T>
T* QRXReplaceWindow::control(const char* name) const {
  // The search goes through all levels below the window, so controls on tab pages are found too.
  // Both class and name must match: the right name on another class counts as missing. Callers get
  // a valid pointer or an exception, and needn't test for null.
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

QRadioButton* QRXReplaceWindow::RBReplaceOnlyValue(int index) const {
  // Valid members are 0 and 1; an index of 2 or -1 throws before mRadio is read.
  if (index < 0 || index > 1) throw OutOfBoundsException(QStringLiteral("RBReplaceOnlyValue: no member %1").arg(index));
  return mRadio[index];
}

// ------------------------------------------------------------ showing

void QRXReplaceWindow::show(QWidget* window) {
  // Placing comes first because exec blocks: it runs its own event loop and returns only once the
  // dialog is hidden.
  WindowPlacement::placeOver(*this, window);
  exec();
}

// ------------------------------------------------------------ events

void QRXReplaceWindow::Event_Open() {
  // Without a selection the title is made with a count of 0.
  LabelTitle()->setText(ReplaceStatements::title(Label4_Text(), mSelection ? mSelection->Count() : 0, mTableName));
  // The chord Option, Command and Control keeps the fields a user sees.
  const platform::KeyState& keys = platform::keys();
  // All three keys must be down at this moment, which is during construction; pressing them once
  // the window is visible doesn't change the list.
  const bool chord = keys.optionDown() && keys.commandDown() && keys.controlDown();
  QStringList names;
  // Without a database the names stay empty, and so does the field list.
  if (mDatabase)
    names = chord ? mDatabase->GetListOfAdminFieldsNames(mTableName) : mDatabase->GetListOfFieldsNames(mTableName);
  // Fields that mayRead refuses are dropped before any row is made, so they can't be picked,
  // whichever of the two lists the names came from.
  names.removeIf([this](const QString& name) { return !mayRead(name); });
  names.sort(Qt::CaseInsensitive);
  CommonListBox* fields = ListFields();
  // Emptied first, so that filling again wouldn't list the fields twice.
  fields->DeleteAllRows();
  for (const QString& name : names) fields->AddRow({name});
  // -1 means no row: the window opens with no field chosen, hence with no values listed either.
  fields->setListIndex(-1);
  ListValues()->DeleteAllRows();
  TextAreaReplacementValue()->clear();
}

// Hiding is enough to end the exec in show. The window object itself stays until its creator
// deletes it.
void QRXReplaceWindow::CancelButton_Action() { hide(); }

// The bar under the lists moves the replacement's label and resizes what
// lies on either side of it; the bar between the lists needs nothing
// attached (it finds the controls beside it). The value list follows the
// tab panel's page by its locks: attached as well, it would grow twice.
void QRXReplaceWindow::QRXWindowSplitterV_Open() {
  // True marks a control the bar moves, false one it resizes. Dragged down by 30, the bar takes
  // Label3 from 281 to 311, ListFields grows from 171 to 201, and the replacement area shrinks
  // from 71 to 41, its bottom still at 384, above the buttons at 396. The bar between the lists is
  // attached so that it stays as tall as they are.
  QRXWindowSplitter* bar = QRXWindowSplitterV();
  bar->Attach(TextAreaReplacementValue(), false);
  bar->Attach(Label3(), true);
  bar->Attach(ListFields(), false);
  bar->Attach(TabPanelValues(), false);
  bar->Attach(QRXWindowSplitterH(), false);
}

// Columns count from 0, so this centres the counts and leaves the values as they are.
void QRXReplaceWindow::ListValues_Open() { ListValues()->setColumnAlignment(1, GridCodes::AlignCenter); }

// Both grids report here and are told apart by address. A change of selection in ListValues is
// deliberately passed over.
void QRXReplaceWindow::Change(CommonListBox& grid) {
  if (&grid == ListFields()) ListFields_Change();
}

// The number passed along with the grid is ignored, and a double click in ListFields does nothing.
void QRXReplaceWindow::DoubleClick(CommonListBox& grid, qint64) {
  if (&grid == ListValues()) ListValues_DoubleClick();
}

// Only the value list has something to set at its opening; the settings common to both grids come
// from applySettings.
void QRXReplaceWindow::Open(CommonListBox& grid) {
  if (&grid == ListValues()) ListValues_Open();
}
