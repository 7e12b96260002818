// The automatic report set-up window: construction and title, the layout
// table and its splitters, the report model, AppendColumn and Cancel (see
// WindowParamAutomaticReport.h).
#include "print/WindowParamAutomaticReport.h"

#include "appbase/Alerts.h"
#include "appbase/QRXWindowSplitter.h"
#include "appbase/SimpleApplication.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "fields/QRXTextArea.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "print/PrintControlClasses.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "search/SearchComposition.h"  // QVariant of a QRXField
#include "users/UsersControlClasses.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

namespace {

// The caption column's row captions: texts of the layout, not translated.
const QStringList kRowCaptions = {QStringLiteral("Entête"), QStringLiteral("Corps"), QStringLiteral("Pied")};

// The lower buttons share a bottom row at 528. Cancel ends at 670 + 80 = 750, 12 before Print at
// 762, and the page setup button above them ends where Print does, at 842.
ControlRecord button(const char* name, const QString& caption, int left, int top, int width) {
  return control(classes::PushButton, name, caption, left, top, width, 20, LockRight | LockBottom);
}

ControlRecord splitter(const char* name, int left, int top, int width, int height, WksUITools::Locks locks) {
  return control(qrxprint::classes::WindowSplitter, name, QString(), left, top, width, height, locks);
}

// The text areas end at 358 + 504 = 862, the same right edge as the report grid (258 + 604).
ControlRecord pageText(const char* name, int top) {
  ControlRecord text = control("QRXTextArea", name, QString(), 358, top, 504, 76, LockLeft | LockTop | LockRight);
  text.flags = SpellCheck;
  return text;
}

}  // namespace

// ------------------------------------------------------------ footer flags

QVariant LRPiedProperties::toTag() const {
  // The flags travel as exactly five bytes in the order sum, mean, count, minimum, maximum.
  // fromTag() reads by position, so a new flag or another order has to be changed in both methods.
  // With only sum and count set, the bytes are 1, 0, 1, 0, 0.
  QByteArray bytes(5, '\0');
  bytes[0] = sum ? 1 : 0;
  bytes[1] = mean ? 1 : 0;
  bytes[2] = count ? 1 : 0;
  bytes[3] = minimum ? 1 : 0;
  bytes[4] = maximum ? 1 : 0;
  return QVariant(bytes);
}

LRPiedProperties LRPiedProperties::fromTag(const QVariant& tag) {
  LRPiedProperties flags;
  // A cell without a tag, or with a tag of another type, gives the default flags instead of a
  // failed conversion.
  if (tag.typeId() != QMetaType::QByteArray) return flags;
  const QByteArray bytes = tag.toByteArray();
  // The length is checked before the bytes are indexed; an array of any other size also yields the
  // defaults.
  if (bytes.size() != 5) return flags;
  flags.sum = bytes[0] != 0;
  flags.mean = bytes[1] != 0;
  flags.count = bytes[2] != 0;
  flags.minimum = bytes[3] != 0;
  flags.maximum = bytes[4] != 0;
  return flags;
}

// ------------------------------------------------------------------ layout

std::vector<ControlRecord> WindowParamAutomaticReport::automaticReportDesign() {
  // The field list is 250 wide and the first splitter starts at 249 with a width of 10, so the bar
  // reaches from the list's last column to just past the grid's left edge at 258.
  ControlRecord fields = control(qrxprint::classes::HierarchicalListBox, "ListFields",
                                 kAutomaticReportWindowFieldListHeading(), 0, 0, 250, 568,
                                 LockLeft | LockTop | LockBottom);
  fields.flags = MultipleSelection;
  // The grid fits between two horizontal splitters: the upper one ends at 75 + 13 = 88, where the
  // grid starts, and the grid ends at 88 + 166 = 254, where the lower one starts. Moving one of
  // them means adjusting its neighbours.
  ControlRecord report = control(classes::ListBox, "ListReport", QStringLiteral(" "), 258, 88, 604, 166,
                                 LockLeft | LockTop | LockRight);
  // The three captions become the grid's rows: header, body and footer. AppendColumn() writes into
  // the header and footer rows of each new column.
  report.items = kRowCaptions;
  ControlRecord print = button("BtnPrint", kPrint(), 762, 528, 80);
  print.flags = DefaultButton;
  return {
      fields,
      splitter("QRXWindowSplitter1", 249, 0, 10, 568, LockLeft | LockTop | LockBottom),
      report,
      button("BtnCancel", Utilitaires::kCancel(), 670, 528, 80),
      print,
      button("BtnSave", kSave(), 558, 528, 100),
      button("BtnOpen", kOpen(), 446, 528, 100),
      pageText("TAHeading", 0),
      pageText("TABeading", 266),
      splitter("QRXWindowSplitter2", 258, 75, 603, 13, LockLeft | LockTop | LockRight),
      control(classes::Label, "LabelTopPage", kTopOfPage(), 262, 1, 92, 71),
      control(classes::Label, "LabelBottomPage", kBottomOfPage(), 262, 266, 92, 71),
      splitter("QRXWindowSplitter3", 258, 254, 603, 13, LockLeft | LockTop | LockRight),
      button("BtnExport", kExport(), 334, 528, 100),
      button("BtnPageSetup", kPageSetup(), 670, 496, 172),
  };
}

// ---------------------------------------------------------- construction

WindowParamAutomaticReport::WindowParamAutomaticReport(qint64 databaseIndex, const QString& table, CCQRXList* list,
                                                       QWidget* parent)
    : PositionSavingWindow(parent), mDBIndex(databaseIndex), startTable(table), mCCQRXList(list) {
  setObjectName(QStringLiteral("WindowParamAutomaticReport"));
  setDocumentDesign(kAutomaticReportWindowTitle(), QSize(kWidth, kHeight), true);
  // The design names control classes of the print module, so they are registered before
  // buildWindowContent() creates controls from the records.
  qrxprint::registerPrintControlClasses();
  qrxusers::buildWindowContent(*this, automaticReportDesign(), nullptr, QSize(kWidth, kHeight));
  // From here on the controls are looked up by object name, which works only once the content is
  // built. The splitters are attached after that for the same reason.
  configureControls();
  attachSplitters();
  OpenReport();
  // The title is set last and replaces the plain one given with the design; it adds the start
  // table and the number of records.
  setWindowTitle(composedTitle());
}

WindowParamAutomaticReport::~WindowParamAutomaticReport() = default;

// What the layout records do not say of the controls.
void WindowParamAutomaticReport::configureControls() {
  QTreeWidget* tree = ListFields();
  tree->setDragEnabled(true);
  // Rows can be dragged out of the tree, but nothing can be dropped on it.
  tree->setDragDropMode(QAbstractItemView::DragOnly);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The section is stretched to the width of the tree, which goes with the horizontal scroll bar
  // being off: the column follows the tree when the splitter resizes it.
  tree->header()->setSectionResizeMode(QHeaderView::Stretch);
  tree->header()->setSectionsMovable(false);
  // font() returns a constant reference, so the size is changed on a copy and handed back to the
  // tree.
  QFont font = tree->font();
  font.setPointSize(12);
  tree->setFont(font);

  CommonListBox* grid = ListReport();
  grid->setColumnWidths(QString::fromLatin1(kCaptionColumnWidths));
  grid->setDefaultRowHeight(30);
  grid->setGridLinesHorizontal(GridCodes::BorderThinSolid);
  grid->setGridLinesVertical(GridCodes::BorderThinSolid);
  grid->setSelectionType(GridCodes::SelectionSingle);
  grid->setEnableDrag(true);
  grid->setScrollBarHorizontal(true);
  grid->setScrollBarVertical(false);
  grid->setOwner(this);

  for (QRXTextArea* text : {TAHeading(), TABeading()}) {
    text->mDatabaseIndex = 1;
    text->SetStyled(true);
    // Tab types a tab character into the page texts instead of moving on to the next control.
    text->setTabChangesFocus(false);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  for (QLabel* label : {LabelTopPage(), LabelBottomPage()}) {
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
  }
  // In a document window no button is pressed by Return on its own.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  BtnPrint()->setDefault(true);
  connect(BtnCancel(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnCancel_Action(); }); });
  connect(BtnPrint(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnPrint_Action(); }); });
  connect(BtnPageSetup(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnPageSetup_Action(); }); });
  connectFieldTree();
}

// Each splitter attaches its controls when it opens, in the order of the
// design: a drag resizes the ones attached with moveOnly false and shifts
// the others.
void WindowParamAutomaticReport::attachSplitters() {
  using Attachment = std::pair<QWidget*, bool>;
  // The inner lambda copies the bar and the list of controls, because both are parameters that are
  // gone by the time the bar emits Open. The widget pointers are looked up now, so the controls
  // must already exist when this runs.
  const auto attachOnOpen = [this](QRXWindowSplitter* bar, std::vector<Attachment> controls) {
    connect(bar, &QRXWindowSplitter::Open, this, [bar, controls] {
      for (const auto& [widget, moveOnly] : controls) bar->Attach(widget, moveOnly);
    });
  };
  // R stands for resize and M for move only; they are the moveOnly values passed to Attach().
  constexpr bool R = false;
  constexpr bool M = true;
  // The vertical bar changes the widths on both sides: the field list, the grid, the page texts
  // and the two horizontal bars are resized, while the labels keep their width and shift.
  attachOnOpen(QRXWindowSplitter1(), {{ListFields(), R},
                                      {ListReport(), R},
                                      {LabelTopPage(), M},
                                      {TAHeading(), R},
                                      {LabelBottomPage(), M},
                                      {TABeading(), R},
                                      {QRXWindowSplitter2(), R},
                                      {QRXWindowSplitter3(), R}});
  // Dragging the upper bar resizes the top text and its label. Everything below, the lower bar
  // included, shifts by the same amount, so the grid keeps its height.
  attachOnOpen(QRXWindowSplitter2(), {{TAHeading(), R},
                                      {LabelTopPage(), R},
                                      {TABeading(), M},
                                      {ListReport(), M},
                                      {LabelBottomPage(), M},
                                      {QRXWindowSplitter3(), M}});
  // Dragging the lower bar resizes the grid above it and shifts the bottom text with its label.
  // The upper bar is not attached, so the top of the window stays as it is.
  attachOnOpen(QRXWindowSplitter3(), {{TABeading(), M}, {ListReport(), R}, {LabelBottomPage(), M}});
}

// startTable may carry an alias after the table, so only its first word is taken.
// resolveReportColumns() derives its table in the same way, so keys completed with this name
// resolve to the start table.
QString WindowParamAutomaticReport::realStartTable() const {
  return ListNaming::modelName(ListNaming::word(startTable, 1));
}

// The window's opening: the field tree's first level and a page setup of
// its own, which lives as long as the window.
void WindowParamAutomaticReport::OpenReport() {
  fillFieldTree();
  mPageSetup = std::make_shared<QPrinter>(QPrinter::HighResolution);
}

// The key is built from the field kept in the row's user data. A row without one gives a null
// string, which callers can tell from a key. If the field's table is gone the brackets stay empty,
// as in "[]Title".
QString WindowParamAutomaticReport::fieldKey(const QTreeWidgetItem& row) {
  const auto field = row.data(0, Qt::UserRole).value<std::shared_ptr<QRXField>>();
  if (!field) return QString();
  const auto table = field->mParent.lock();
  return QLatin1Char('[') + (table ? table->TableName : QString()) + QLatin1Char(']') + field->ColumnName;
}

QString WindowParamAutomaticReport::composedTitle() const {
  QString title = kAutomaticReportWindowTitle();
  // Without a start table the title stays plain, and without a list it stops after the table,
  // since there is no number to show.
  if (startTable.isEmpty()) return title;
  title += QLatin1Char(' ') + kFromTable() + startTable;
  if (!mCCQRXList) return title;
  const qint64 n = NumberOfRowsToPrint();
  title += QStringLiteral(" ( ");
  // The plural starts at two records; zero, or a negative count, falls to the last branch and
  // reads as no record.
  if (n > 1)
    title += QString::number(n) + kRecordPlural();
  else if (n == 1)
    title += QString::number(n) + kRecordSingular();
  else
    title += kNoRecord() + kRecordSingular();
  return title + QLatin1Char(')');
}

// -1 means that there is no list to count, which keeps it apart from a list with 0 working rows.
qint64 WindowParamAutomaticReport::NumberOfRowsToPrint() const {
  return mCCQRXList ? mCCQRXList->GetWorkingNumberOfRows() : -1;
}

// ----------------------------------------------------------------- columns

void WindowParamAutomaticReport::AppendColumn(const QString& text) {
  CommonListBox* grid = ListReport();
  // Columns are numbered from 0, so the count before the grid grows is also the index of the new
  // column. It has to be read before setColumnCount().
  const qint64 c = grid->ColumnCount();
  grid->setColumnCount(c + 1);
  // A text that already contains a closing bracket is taken as a full key. Otherwise the start
  // table is put in front: with the table album, "Title" becomes "[album]Title".
  const QString key = text.contains(QLatin1Char(']')) ? text
                                                      : QLatin1Char('[') + realStartTable() + QLatin1Char(']') + text;
  grid->setHeading(c, key);
  grid->setCell(kHeaderRow, c, key);
  // The new column starts with five zero bytes in its footer tag, so no total is asked for until a
  // flag is set.
  grid->setCellTag(kFooterRow, c, LRPiedProperties().toTag());
  // The width is the column's own entry of the width expressions.
  QStringList widths = grid->ColumnWidths().split(QLatin1Char(','));
  while (widths.size() <= c) widths << QString();
  widths[c] = QString::fromLatin1(kReportColumnWidth);
  grid->setColumnWidths(widths.join(QLatin1Char(',')));
  // One entry is added for each column appended here. Code that removes or reorders columns has to
  // do the same to this list, or the flags will belong to the wrong columns.
  LRColumnIsInvisible << false;
}

// ---------------------------------------------------------------- buttons

void WindowParamAutomaticReport::BtnCancel_Action() { close(); }

void WindowParamAutomaticReport::keyPressEvent(QKeyEvent* event) {
  // Escape without modifiers clicks Cancel rather than calling close(), so it takes the same
  // guarded path as the mouse and does nothing while the button is disabled. Other keys, and
  // Escape with a modifier, go to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    BtnCancel()->click();
    return;
  }
  PositionSavingWindow::keyPressEvent(event);
}

// --------------------------------------------------------------- controls

QTreeWidget* WindowParamAutomaticReport::ListFields() const {
  // The lookups that follow find a control by the object name its design record gives it. Renaming
  // a record without its lookup yields null here, and configureControls() uses most of these
  // results without a check.
  return findChild<QTreeWidget*>(QStringLiteral("ListFields"));
}
CommonListBox* WindowParamAutomaticReport::ListReport() const {
  return findChild<CommonListBox*>(QStringLiteral("ListReport"));
}
QRXTextArea* WindowParamAutomaticReport::TAHeading() const {
  return findChild<QRXTextArea*>(QStringLiteral("TAHeading"));
}
QRXTextArea* WindowParamAutomaticReport::TABeading() const {
  return findChild<QRXTextArea*>(QStringLiteral("TABeading"));
}
QLabel* WindowParamAutomaticReport::LabelTopPage() const { return findChild<QLabel*>(QStringLiteral("LabelTopPage")); }
QLabel* WindowParamAutomaticReport::LabelBottomPage() const {
  return findChild<QLabel*>(QStringLiteral("LabelBottomPage"));
}
// The splitters are found by name and by type, so a control of the right name but another class is
// not returned either.
QRXWindowSplitter* WindowParamAutomaticReport::QRXWindowSplitter1() const {
  return findChild<QRXWindowSplitter*>(QStringLiteral("QRXWindowSplitter1"));
}
QRXWindowSplitter* WindowParamAutomaticReport::QRXWindowSplitter2() const {
  return findChild<QRXWindowSplitter*>(QStringLiteral("QRXWindowSplitter2"));
}
QRXWindowSplitter* WindowParamAutomaticReport::QRXWindowSplitter3() const {
  return findChild<QRXWindowSplitter*>(QStringLiteral("QRXWindowSplitter3"));
}
QPushButton* WindowParamAutomaticReport::BtnCancel() const {
  return findChild<QPushButton*>(QStringLiteral("BtnCancel"));
}
QPushButton* WindowParamAutomaticReport::BtnPrint() const {
  return findChild<QPushButton*>(QStringLiteral("BtnPrint"));
}
QPushButton* WindowParamAutomaticReport::BtnSave() const { return findChild<QPushButton*>(QStringLiteral("BtnSave")); }
QPushButton* WindowParamAutomaticReport::BtnOpen() const { return findChild<QPushButton*>(QStringLiteral("BtnOpen")); }
QPushButton* WindowParamAutomaticReport::BtnExport() const {
  return findChild<QPushButton*>(QStringLiteral("BtnExport"));
}
// As with the other lookups, the window's children keep ownership of the control; the pointer is
// valid only as long as the control exists.
QPushButton* WindowParamAutomaticReport::BtnPageSetup() const {
  return findChild<QPushButton*>(QStringLiteral("BtnPageSetup"));
}
