// The control classes the windows layer makes for designed windows: the
// plain controls of dialogs and panels, the record list and the navigation
// toolbar (see ControlClasses.h for the registry, DesignLayout.h for what a
// record's caption, value and items mean to each).
#include "appbase/NamedPictures.h"
#include "appbase/QRXWindowSplitter.h"
#include "appbase/SpellingHighlighter.h"
#include "grid/CommonListBox.h"
#include "grid/GridTypes.h"
#include "list/CCQRXList.h"
#include "list/CCQRXSearchField.h"
#include "windows/ControlClasses.h"
#include "windows/ListConfiguration.h"
#include "windows/QRXTabPanel.h"
#include "windows/QRXToolbarNavigation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTextEdit>
#include <QToolButton>
#include <optional>

namespace qrxwindows {
namespace {

// Only "1" exactly, or "true" in any letter case, means on. The text is not trimmed, so " 1" is
// off, as are an empty value and "yes".
bool isOn(const QString& value) {
  return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A row or tab index written in a value; none for an empty or malformed text.
std::optional<int> indexIn(const QString& value) {
  // toInt clears ok for an empty text and for one with other characters, so "" and "2x" give none,
  // while " 3 " gives 3. A negative or too large number still passes: the range is left to the
  // callers.
  bool ok = false;
  const int index = value.trimmed().toInt(&ok);
  return ok ? std::optional<int>(index) : std::nullopt;
}

// Centring is tested first and wins when both flags are set. Without either flag the answer is
// none, so that the caller leaves the widget's own default alone. Both answers name the vertical
// centre too, because setAlignment replaces the whole alignment.
std::optional<Qt::Alignment> textAlignment(unsigned flags) {
  if (flags & AlignCenter) return Qt::AlignHCenter | Qt::AlignVCenter;
  if (flags & AlignRight) return Qt::AlignRight | Qt::AlignVCenter;
  return std::nullopt;
}

// A tab panel that gives its pages, before it is first shown, the place it
// will give them then, so that the controls of a tab find their page's
// origin and size when they are placed (QTabWidget lays itself out only
// once visible).
class DesignedTabPanel final : public QRXTabPanel {
public:
  using QRXTabPanel::QRXTabPanel;

  // Call this after the panel has its size and its tabs: the contents rectangle is computed from
  // the current size, and only pages already added are placed.
  void layOutPages() {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    // QTabWidget keeps its pages in a stacked widget that is its direct child. Searching deeper
    // could find a stack that lies inside a page.
    auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!stack) return;
    stack->setGeometry(contents);
    // A page's geometry is relative to the stack, which already carries the offset below the tabs,
    // so each page starts at 0,0 and takes only the size.
    for (int i = 0; i < count(); ++i) widget(i)->setGeometry(QRect(QPoint(), contents.size()));
  }
};

QWidget* makeLabel(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QLabel(record.text, parent);
  control->setWordWrap(record.flags & WordWrap);
  control->setTextInteractionFlags(Qt::NoTextInteraction);
  control->setAttribute(Qt::WA_TranslucentBackground);
  // Without an alignment flag the label keeps Qt's default, left and vertically centred.
  if (const auto alignment = textAlignment(record.flags)) control->setAlignment(*alignment);
  return control;
}

QWidget* makePushButton(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QPushButton(record.text, parent);
  if (record.flags & DefaultButton) control->setDefault(true);
  return control;
}

QWidget* makeBevelButton(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QToolButton(parent);
  // A pencil button shows its picture in place of the record's text. It refuses the focus, so
  // clicking it leaves the keyboard with the control that had it.
  if (record.flags & PencilIcon) {
    if (NamedPictures::Picture icon = NamedPictures::pencilIcon()) control->setIcon(QPixmap::fromImage(*icon));
    control->setFocusPolicy(Qt::NoFocus);
  } else {
    control->setText(record.text);
  }
  return control;
}

// One body serves check boxes and radio buttons, which share this constructor and setChecked.
// Radio buttons under one parent exclude each other, so if several records there are on, the last
// one made stays checked.
template <class Box>
QWidget* makeCheckable(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new Box(record.text, parent);
  control->setChecked(isOn(record.value));
  return control;
}

QWidget* makeTextField(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QLineEdit(record.value, parent);
  control->setReadOnly(record.flags & ReadOnly);
  // The echo mode masks only what is displayed; text() still returns the real value.
  if (record.flags & Password) control->setEchoMode(QLineEdit::Password);
  if (const auto alignment = textAlignment(record.flags)) control->setAlignment(*alignment);
  return control;
}

QWidget* makeTextArea(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QTextEdit(parent);
  // Pasted text loses its formatting, and setPlainText shows any markup in the value literally.
  control->setAcceptRichText(false);
  control->setPlainText(record.value);
  // Tab moves on to the next control, as in every other field of a form.
  control->setTabChangesFocus(true);
  control->setReadOnly(record.flags & ReadOnly);
  if (record.flags & SpellCheck) SpellingHighlighter::attach(*control, SpellingHighlighter::Menu::Own);
  return control;
}

QWidget* makePopupMenu(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QComboBox(parent);
  control->addItems(record.items);
  // The value is a 0-based row. With three items, "1" selects the second, and "3" lies past the
  // end and clears the selection with -1. Without a readable number the call is skipped and the
  // box stays on its first item.
  if (const auto row = indexIn(record.value)) control->setCurrentIndex(*row < control->count() ? *row : -1);
  return control;
}

QWidget* makeListBox(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new CommonListBox(parent);
  // Splitting an empty text would give one empty heading, and the list would then show a blank
  // heading row.
  const QStringList headings = record.text.isEmpty() ? QStringList() : record.text.split(u'\t');
  qsizetype columns = std::max<qsizetype>(headings.size(), 1);
  // The widest line decides the column count: two headings and a row "a\tb\tc", with two tabs,
  // make three columns. A list without headings or rows still gets one.
  for (const QString& row : record.items) columns = std::max(columns, row.count(u'\t') + 1);
  control->setColumnCount(columns);
  control->setHeadings(headings);
  control->setHasHeading(!headings.isEmpty());
  for (const QString& row : record.items) control->AddRow(row.split(u'\t'));
  control->setSelectionType((record.flags & MultipleSelection) ? GridCodes::SelectionMultiple
                                                               : GridCodes::SelectionSingle);
  // Selected last, once the rows that the index refers to exist.
  if (const auto row = indexIn(record.value)) control->setListIndex(*row);
  return control;
}

QWidget* makeGroupBox(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  return new QGroupBox(record.text, parent);
}

QWidget* makeSeparator(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QFrame(parent);
  // The longer side gives the direction: 200 by 2 is a horizontal line, 2 by 200 a vertical one,
  // and a square counts as horizontal.
  control->setFrameShape(record.width >= record.height ? QFrame::HLine : QFrame::VLine);
  control->setFrameShadow(QFrame::Sunken);
  return control;
}

QWidget* makeTabPanel(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new DesignedTabPanel(parent);
  // The size must be set before layOutPages, which derives the pages' rectangle from it.
  control->resize(record.width, record.height);
  // Each tab-separated caption makes one empty page, which addTab hands to the panel to own. An
  // empty text still splits into one empty caption, so there is at least one page.
  for (const QString& caption : record.text.split(u'\t')) control->addTab(new QWidget, caption);
  control->layOutPages();
  // This index counts from 0, unlike the panel numbers of the controls: "1" shows the second tab.
  // QTabWidget ignores an index outside its tabs.
  if (const auto tab = indexIn(record.value)) control->setCurrentIndex(*tab);
  return control;
}

QWidget* makeProgressBar(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QProgressBar(parent);
  // The range comes first because QProgressBar ignores a value outside it: 250 of 400 would be
  // dropped under the default range of 0 to 100. A maximum of 0 shows a busy bar.
  control->setRange(0, record.maximum);
  control->setValue(indexIn(record.value).value_or(0));
  return control;
}

QWidget* makeRecordList(QWidget* parent, const ControlRecord& record, CCQRXListOwner* owner) {
  auto* control = new CCQRXList(parent);
  if (record.list) applyListConfiguration(*control, *record.list);
  // The owner passed to the makers is used only here.
  control->setListOwner(owner);
  return control;
}

// Made on the window itself: the page moves it into its toolbar area.
QWidget* makeNavigationToolbar(QWidget* parent, const ControlRecord&, CCQRXListOwner*) {
  // The toolbar looks for its page through window() when it opens, so it must be inside the page
  // window by then. The parent must not be null.
  return new QRXToolbarNavigation(parent->window());
}

// Its events go to the window that holds it; it finds its list by name when
// it is first shown, once the whole window is built.
QWidget* makeSearchField(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new CCQRXSearchField(parent);
  control->associatedCCQRXListName = record.value;
  control->cueText = record.text;
  // The items are column names here, joined into one text: "Name" and "City" become "Name,City".
  control->searchColumns = record.items.join(u',');
  control->hasRecentSearches = record.flags & RecentSearches;
  control->setFieldOwner(parent->window());
  return control;
}

QWidget* makeWindowSplitter(QWidget* parent, const ControlRecord&, CCQRXListOwner*) {
  return new QRXWindowSplitter(parent);
}

}  // namespace

// The makers are local to this file, so a control class reaches its maker only through its row
// here. A new maker needs the same three parameters as the others, and a template maker is listed
// once for each widget type.
std::vector<ControlClass> windowsControlClasses() {
  const auto row = [](const char* name, ControlMaker make) { return ControlClass{QLatin1String(name), make}; };
  return {
      row(classes::Label, makeLabel),
      row(classes::PushButton, makePushButton),
      row(classes::BevelButton, makeBevelButton),
      row(classes::CheckBox, makeCheckable<QCheckBox>),
      row(classes::RadioButton, makeCheckable<QRadioButton>),
      row(classes::TextField, makeTextField),
      row(classes::TextArea, makeTextArea),
      row(classes::PopupMenu, makePopupMenu),
      row(classes::ListBox, makeListBox),
      row(classes::GroupBox, makeGroupBox),
      row(classes::Separator, makeSeparator),
      row(classes::TabPanel, makeTabPanel),
      row(classes::ProgressBar, makeProgressBar),
      row(classes::RecordList, makeRecordList),
      row(classes::NavigationToolbar, makeNavigationToolbar),
      row(classes::WindowSplitter, makeWindowSplitter),
      row(classes::SearchField, makeSearchField),
  };
}

}  // namespace qrxwindows
