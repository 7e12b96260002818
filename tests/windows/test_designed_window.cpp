// Designed windows built from layout tables: a small customer page whose
// controls (on the page, in a group box, on two tabs) are placed where the
// table says, follow their locks when the window grows, take the keyboard
// focus in table order and show the record by their bindings (written in
// the record or spelt by the name); then each plain class with its caption,
// value and settings, the bound field classes the fields layer registers,
// and what a table naming an unknown class or holder gets.
#include "WindowsTestSupport.h"

#include "fields/FieldControlClasses.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/QRXPopupMenu.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXSearchField.h"
#include "windows/ControlClasses.h"
#include "windows/DesignLayout.h"
#include "windows/ListConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

// Builds windows and bare widgets from lists of ControlRecord with buildControls, then checks the
// finished widgets against those same lists. The page tests start from a fresh copy of one table
// in the fixture, may change it, and build it on a database record, so changes must come before
// page() is called. Expected places are worked out from the records alone, by recursion through
// the holders, and compared with what the widgets report. The class tests need no database and
// never show their area. The class registry is shared by the whole run, so a test that replaces an
// entry must put it back.
inline void PrintTo(const QRect& rect, std::ostream* os) {
  *os << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

using namespace windowstest;
using namespace qrxwindows;
using namespace WksUITools;
using recordstest::Engine;

namespace {

// Held on both sides but not at the bottom: the control grows wider with its holder and keeps its
// height.
constexpr Locks kLeftTopRight = LockLeft | LockTop | LockRight;
// Without the left and top locks the control keeps its size and travels with the bottom right
// corner.
constexpr Locks kRightBottom = LockRight | LockBottom;
// The size the table's numbers are measured in. page() gives it to the window, the area and
// KeepLocks, and the growth passed to expectPlaces is counted from it.
const QSize kDesignSize(560, 450);

// Static because a ControlRecord points to its list configuration, as record.list = &searchable
// further down shows, so the configuration must outlive the records and the pages built from them.
const ListConfiguration& customerInvoices() {
  static const ListConfiguration list = [] {
    ListConfiguration c;
    c.mTableName = q("invoice");
    c.mColumnNames = q("Invoice\tTotal");
    c.mColumnFields = q("invoice.InvoiceId,invoice.Total");
    // Has to agree with both texts above: two headings parted by a tab, two fields parted by a
    // comma.
    c.mColumnsCount = 2;
    // The father and son fields tie the list to the page's record: the invoices shown are those
    // whose CustomerId is that of the customer, two of them for customer 1.
    c.mFatherFieldName = q("customer.CustomerId");
    c.mSonFieldName = q("invoice.CustomerId");
    c.mSonRowtagTableAndField = q("invoice.InvoiceId");
    c.mCanFind = false;
    return c;
  }();
  return list;
}

// Works on its own copy, so the same record can be placed in several holders. Pages count from 0
// here, while TabPanelIndex counts from 1.
ControlRecord on(ControlRecord record, const char* parent, int page = 0) {
  record.parent = q(parent);
  record.page = page;
  return record;
}

// The page's table, in tab order. The first name and the representative
// are bound by their names only, the last name by its record.
std::vector<ControlRecord> customerDesign() {
  // Left and top are counted from the window's area even for a control in a holder: this one
  // stands at 30,215 inside a tab panel that starts at 20,175, thus 10 and 40 further in.
  ControlRecord notes = control(classes::TextArea, "NotesArea", QString(), 30, 215, 500, 140, LockAll);
  ControlRecord active = control(classes::CheckBox, "ActiveBox", q("Active"), 420, 365, 100, 20, kRightBottom);
  // The starting value is text for every class; "1" ticks a check box.
  active.value = q("1");
  ControlRecord ok = control(classes::PushButton, "OKButton", q("OK"), 460, 410, 80, 24, kRightBottom);
  ok.flags = DefaultButton;
  // The position in this list becomes the control's TabIndex, labels and holders included, so the
  // eleven records get 0 to 10. Inserting or moving a record changes the orders the tests below
  // expect.
  return {
      label("LabelFirst", "First name", 20, 20, 100, 20),
      textField("QRXTFCustomer_FirstName", "", "", 130, 20, 200, 22),
      label("LabelLast", "Last name", 20, 52, 100, 20),
      textField("LastNameField", "customer", "LastName", 130, 52, 410, 22, NoFlags, "", kLeftTopRight),
      control(classes::GroupBox, "RepGroup", q("Support"), 20, 90, 520, 70, kLeftTopRight),
      on(textField("QRXTFEmployee_LastName", "", "", 40, 118, 480, 22, ReadOnly,
                   "JOIN customer ON employee.EmployeeId=customer.SupportRepId", kLeftTopRight),
         "RepGroup"),
      control(classes::TabPanel, "Tabs", q("Invoices\tNotes"), 20, 175, 520, 220, LockAll),
      on(recordList("InvoicesList", customerInvoices(), 30, 215, 500, 170), "Tabs", 0),
      on(notes, "Tabs", 1),
      on(active, "Tabs", 1),
      ok,
  };
}

// Compares names exactly, letter case included, and gives null for an unknown one, which the focus
// test uses as a filter. The pointer leads into the vector, so it lasts until the vector changes.
const ControlRecord* recordNamed(const std::vector<ControlRecord>& records, const QString& name) {
  for (const ControlRecord& record : records)
    if (record.name == name) return &record;
  return nullptr;
}

// How far a control's place moves and its size grows when its holder grows
// by growth, by its locks.
QRect followLocks(QRect rect, Locks locks, QSize growth) {
  // With both side locks the extra width goes into the control; with the right lock alone it moves
  // the control. For a growth of 120x80 the last name field goes from 410 to 530 wide, and the OK
  // button from x 460 to 580.
  if (locks & LockRight)
    (locks & LockLeft) ? rect.setWidth(rect.width() + growth.width()) : rect.translate(growth.width(), 0);
  // The same rule for height: the OK button, locked at the bottom but not at the top, goes from y
  // 410 to 490 when the area is 80 higher. Without LockBottom nothing changes vertically.
  if (locks & LockBottom)
    (locks & LockTop) ? rect.setHeight(rect.height() + growth.height()) : rect.translate(0, growth.height());
  return rect;
}

// Where a record's control lies in the area once the area is growth larger
// than its design: its design place moved with its holder, then by its own
// locks in the holder (which grew as its locks say).
QRect expectedPlace(const std::vector<ControlRecord>& records, const ControlRecord& record, QSize growth) {
  QRect design(record.left, record.top, record.width, record.height);
  // End of the recursion: a control directly on the page answers to the growth of the area itself.
  if (record.parent.isEmpty()) return followLocks(design, record.locks, growth);
  // The result is used without a test, so a parent named in the table must itself be a record of
  // the table.
  const ControlRecord& holder = *recordNamed(records, record.parent);
  const QRect holderDesign(holder.left, holder.top, holder.width, holder.height);
  // The holder is worked out first, by the same rules, so holders inside holders come out right
  // too.
  const QRect holderNow = expectedPlace(records, holder, growth);
  design.translate(holderNow.topLeft() - holderDesign.topLeft());
  // From here on the holder's growth counts, not the area's. With an area 120x80 larger the
  // support group is 120 wider but no higher, so the representative's field grows from 480 to 600
  // and stays at 40,118.
  return followLocks(design, record.locks, holderNow.size() - holderDesign.size());
}

// geometry() would count from the direct parent, which is the group box or a tab's page for some
// controls; mapping to the area gives the coordinates the table uses.
QRect placeInArea(QWidget* control, QWidget* area) { return QRect(control->mapTo(area, QPoint()), control->size()); }

// Runs each of its tests on both engines. A new fixture is made for every test, so a change to
// design or missing does not reach the next one.
class DesignedWindow : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // Must come before page(), since the table has QRXTextField records and an unregistered class
    // is not built but listed as missing.
    registerControlClasses(qrxfields::fieldControlClasses());
  }

  // Opens the customer with this row id on a page built from design as it stands at the call, and
  // leaves in missing the names of the records that could not be built. The caller owns the page.
  std::unique_ptr<TestPage> page(qint64 rowID) {
    std::unique_ptr<TestPage> p(QRXPageWindow::make<TestPage>(db, q("customer"), rowID, [this](TestPage& page) {
      page.resize(kDesignSize);
      // The area gets its design size by hand because the window is not shown yet and no layout
      // has given it one; the first check of places is made at this size.
      page.area->resize(kDesignSize);
      missing = buildControls(page.area, design, nullptr);
      // Told the design size, so that later growth is measured from the table's numbers and not
      // from the size the window happens to have when shown.
      KeepLocks(page.area, kDesignSize);
    }));
    return p;
  }
  // findChild searches all levels, so controls inside the group box and the tabs are found as
  // well; an unknown name gives null.
  QWidget* controlOf(const TestPage& p, const QString& name) const { return p.findChild<QWidget*>(name); }

  // Every control where the table puts it, the area being growth larger
  // than the design; the tab of Notes shown to check its controls.
  void expectPlaces(TestPage& p, QSize growth) {
    auto* tabs = p.findChild<QTabWidget*>(q("Tabs"));
    // Qt's tab widget lays out the page in front and leaves a hidden one at its old size, so each
    // tab is brought to the front before its controls are measured.
    for (int tab : {0, 1}) {
      tabs->setCurrentIndex(tab);
      QApplication::processEvents();
      for (const ControlRecord& record : design) {
        // Leaves out controls of the other tab. Controls without a holder are checked in both
        // rounds; the field in the group box has page 0 and is checked in the first round.
        if (!record.parent.isEmpty() && record.page != tab) continue;
        EXPECT_EQ(placeInArea(controlOf(p, record.name), p.area), expectedPlace(design, record, growth))
            << record.name.toStdString() << " grown by " << growth.width() << "x" << growth.height();
      }
    }
  }

  // Initialised anew for every test, which is what lets the search field test add a record and
  // swap the list's configuration.
  std::vector<ControlRecord> design = customerDesign();
  QStringList missing;
};

TEST_P(DesignedWindow, ControlsArePlacedInTheirHoldersAndFollowTheirLocks) {
  auto p = page(1);
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u',').toStdString();
  // Before the window shows, each control is where the table says, those
  // in the group box and on the tabs too.
  for (const ControlRecord& record : design)
    EXPECT_EQ(placeInArea(controlOf(*p, record.name), p->area),
              QRect(record.left, record.top, record.width, record.height))
        << record.name.toStdString();
  // The field's parent is the group box itself, so it moves with the box and is hidden or disabled
  // along with it.
  EXPECT_EQ(controlOf(*p, q("QRXTFEmployee_LastName"))->parentWidget(), controlOf(*p, q("RepGroup")));
  // The record says page 1, the second tab counted from 0; TabPanelIndex counts from 1 and answers
  // 2.
  EXPECT_EQ(TabPanelIndex(controlOf(*p, q("ActiveBox"))), 2);
  EXPECT_EQ(TabPanelIndex(controlOf(*p, q("InvoicesList"))), 1);

  p->show();
  QApplication::processEvents();
  // Showing may give the area another size than the design's, so the growth is taken from the size
  // it really has instead of being assumed to be zero.
  const QSize shown = p->area->size();
  expectPlaces(*p, shown - kDesignSize);
  p->resize(p->size() + QSize(120, 80));
  QApplication::processEvents();
  // Makes sure the whole enlargement of the window reached the area. If it did not, the places
  // checked next would say nothing about a growth of 120x80.
  ASSERT_EQ(p->area->size(), shown + QSize(120, 80));
  // Measured from the design again, not from the size when first shown, because expectedPlace
  // starts from the table's numbers.
  expectPlaces(*p, p->area->size() - kDesignSize);
}

TEST_P(DesignedWindow, TheTableOrderIsTheTabOrderAndTheBindingsLoadTheRecord) {
  auto p = page(1);
  QStringList indexed;
  // Every record counts here, also labels and the group box, which never take the focus; the next
  // check covers those that do.
  for (const ControlRecord& record : design) indexed << QString::number(TabIndex(controlOf(*p, record.name)));
  EXPECT_EQ(indexed.join(u','), q("0,1,2,3,4,5,6,7,8,9,10"));
  // The keyboard goes through the controls that take the focus in table order.
  QStringList chain;
  // The chain is a ring through all widgets of the window, so the walk ends when it is back at the
  // page. Inner widgets whose names are not in the table are passed over, and so are labels and
  // the group box, which lack the tab focus policy.
  for (QWidget* w = p->nextInFocusChain(); w != p.get(); w = w->nextInFocusChain())
    if (recordNamed(design, w->objectName()) && (w->focusPolicy() & Qt::TabFocus)) chain << w->objectName();
  // The representative's field is listed although it is disabled: the walk looks at the focus
  // policy, which disabling a widget does not change.
  EXPECT_EQ(chain, (QStringList{q("QRXTFCustomer_FirstName"), q("LastNameField"), q("QRXTFEmployee_LastName"),
                                q("Tabs"), q("InvoicesList"), q("NotesArea"), q("ActiveBox"), q("OKButton")}));

  auto* first = p->findChild<QRXTextField*>(q("QRXTFCustomer_FirstName"));
  auto* rep = p->findChild<QRXTextField*>(q("QRXTFEmployee_LastName"));
  // The record gave neither table nor field, so both come from the name: after QRXTF, the part
  // before the underscore is the table and the rest the field, in the letter case of the name.
  EXPECT_EQ(QStringList({first->mTableName, first->mFieldName}), QStringList({q("Customer"), q("FirstName")}));
  EXPECT_EQ(rep->mJoinClause, q("JOIN customer ON employee.EmployeeId=customer.SupportRepId"));
  // The ReadOnly flag does two things to a field: it makes it read-only and disables it.
  EXPECT_TRUE(rep->isReadOnly());
  EXPECT_FALSE(rep->isEnabled());
  // The page collects its bound controls in tab order, the list among them.
  QStringList collected;
  // Labels, the group box, the tab panel, the notes, the check box and the button carry no binding
  // and are left out.
  for (const QRXPageControlRef& ref : p->qrxcontrols) collected << ref.widget()->objectName();
  EXPECT_EQ(collected, (QStringList{q("QRXTFCustomer_FirstName"), q("LastNameField"), q("QRXTFEmployee_LastName"),
                                    q("InvoicesList")}));

  // Loads the record into the bound controls; the texts below are expected after this call.
  p->BeforeEditing();
  p->show();
  EXPECT_EQ(first->text(), q("Luis"));
  EXPECT_EQ(p->findChild<QRXTextField*>(q("LastNameField"))->text(), q("O'Hara"));
  EXPECT_EQ(rep->text(), q("O'Hara"));  // employee 2, through the join
  auto* invoices = p->findChild<CCQRXList*>(q("InvoicesList"));
  EXPECT_EQ(invoices->mTableName, q("invoice"));
  EXPECT_EQ(invoices->inListbox()->RowCount(), 2);
}

// A quick search field placed by the table finds its list by name once the
// page is shown, and its text filters the list.
TEST_P(DesignedWindow, AQuickSearchFieldFiltersTheListItNames) {
  // For a search field the value names the list to filter, the items are the columns to search,
  // and the caption becomes the placeholder text.
  ControlRecord search = control(classes::SearchField, "InvoiceSearch", q("City"), 30, 400, 279, 26);
  search.value = q("invoiceslist");  // letter case ignored
  // A column name with a blank and a semicolon, quoted as in SQL, must come through the table as
  // one item.
  search.items = {q("invoice.\"bill to; city\"")};
  search.flags = RecentSearches;
  design.push_back(search);
  // Static for the same reason as the configuration it copies: the record keeps a pointer to it.
  static const ListConfiguration searchable = [] {
    ListConfiguration c = customerInvoices();
    c.mCanFind = true;
    return c;
  }();
  // Done before page(), which reads the table once; changing the record afterwards would not reach
  // the list already built.
  for (ControlRecord& record : design)
    if (record.name == q("InvoicesList")) record.list = &searchable;
  auto p = page(1);
  EXPECT_TRUE(missing.isEmpty());
  p->BeforeEditing();
  p->show();
  auto* field = p->findChild<CCQRXSearchField*>(q("InvoiceSearch"));
  auto* invoices = p->findChild<CCQRXList*>(q("InvoicesList"));
  ASSERT_TRUE(field && invoices);
  EXPECT_EQ(field->mAssociatedCCQRXList, invoices);
  EXPECT_TRUE(field->hasRecentSearches);
  EXPECT_EQ(field->TFSearchText()->placeholderText(), q("City"));
  // The row count is read directly after the text is set, so the filter has to take effect within
  // SetText. Capitals find the city whatever its letter case.
  field->SetText(q("PORT"));
  EXPECT_EQ(invoices->inListbox()->RowCount(), 1);
  field->SetText(q("Ghent"));  // another customer's invoice stays out
  EXPECT_EQ(invoices->inListbox()->RowCount(), 0);
  // Clearing the text lifts the filter and brings back both invoices of the customer.
  field->ClearText();
  EXPECT_EQ(invoices->inListbox()->RowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, DesignedWindow, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

// ------------------------------------------------------------ the classes

template <class T>
T* built(QWidget& area, const char* name) {
  // The type is part of the search: a control with the right name but of another class counts as
  // not built. Subclasses of T are accepted.
  T* control = area.findChild<T*>(q(name));
  EXPECT_TRUE(control) << name;
  return control;
}

TEST(DesignedControlClasses, PlainControlsTakeTheirCaptionValueAndSettings) {
  QWidget area;
  area.resize(600, 400);
  // Lets a record be changed inside the list's initialiser; it receives a copy, changes it and
  // hands it back.
  const auto with = [](ControlRecord record, auto change) {
    change(record);
    return record;
  };
  const std::vector<ControlRecord> records = {
      with(control(classes::Label, "Title", q("Find in \"Track\""), 10, 10, 300, 20),
           [](ControlRecord& r) { r.flags = AlignRight | WordWrap; }),
      with(control(classes::PushButton, "FindButton", q("Find"), 500, 360, 80, 24),
           [](ControlRecord& r) { r.flags = DefaultButton; }),
      control(classes::BevelButton, "Recent", q("Recent"), 320, 10, 30, 26),
      with(control(classes::CheckBox, "CaseBox", q("Match case"), 10, 40, 150, 20),
           [](ControlRecord& r) { r.value = q("TRUE"); }),
      control(classes::CheckBox, "WordBox", q("Whole word"), 170, 40, 150, 20),
      control(classes::RadioButton, "AnyRadio", q("Any"), 10, 70, 100, 20),
      with(control(classes::RadioButton, "AllRadio", q("All"), 120, 70, 100, 20),
           [](ControlRecord& r) { r.value = q("1"); }),
      with(control(classes::TextField, "Secret", QString(), 10, 100, 200, 22),
           [](ControlRecord& r) { r.value = q("s3cr;et"), r.flags = Password | AlignCenter; }),
      with(control(classes::TextArea, "Replacement", QString(), 10, 130, 300, 60),
           [](ControlRecord& r) { r.value = q("two\nlines"), r.flags = ReadOnly; }),
      with(control(classes::PopupMenu, "Operator", QString(), 320, 100, 120, 22),
           [](ControlRecord& r) {
             // A popup's value is the row to choose, counted from 0, so "1" chooses "starts with".
             r.items = {q("contains"), q("starts with"), q("is")}, r.value = q("1");
           }),
      with(control(classes::PopupMenu, "Unchosen", QString(), 450, 100, 120, 22),
           [](ControlRecord& r) { r.items = {q("a")}, r.value = q("7"); }),
      with(control(classes::ListBox, "Values", q("Value\tCount"), 10, 200, 300, 120),
           [](ControlRecord& r) {
             // One item is one row with its cells parted by tabs. The last row has a single cell
             // on purpose, to see what its second column holds.
             r.items = {q("Rock\t12"), q("Jazz\t3"), q("Blues")};
             r.value = q("1");
             r.flags = MultipleSelection;
           }),
      control(classes::ListBox, "Fields", QString(), 320, 200, 100, 120),
      control(classes::GroupBox, "Scope", q("Scope"), 430, 130, 160, 60),
      control(classes::Separator, "Rule", QString(), 10, 330, 580, 2),
      control(classes::Separator, "Bar", QString(), 425, 200, 2, 120),
      with(control(classes::TabPanel, "Pages", q("List\tValue\tMore"), 430, 200, 160, 120),
           [](ControlRecord& r) { r.value = q("2"); }),
      with(control(classes::ProgressBar, "Progress", QString(), 10, 360, 300, 20),
           [](ControlRecord& r) {
             r.maximum = 40;
             r.value = q("10");
             r.helpTag = q("Rows read");
           }),
  };
  EXPECT_TRUE(buildControls(&area, records, nullptr).isEmpty());

  auto* title = built<QLabel>(area, "Title");
  EXPECT_EQ(title->text(), q("Find in \"Track\""));
  // The flag sets the horizontal side; the text stays centred vertically, as in the password field
  // below.
  EXPECT_EQ(title->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_TRUE(title->wordWrap());
  EXPECT_TRUE(built<QPushButton>(area, "FindButton")->isDefault());
  EXPECT_EQ(built<QToolButton>(area, "Recent")->text(), q("Recent"));
  EXPECT_TRUE(built<QCheckBox>(area, "CaseBox")->isChecked());
  EXPECT_FALSE(built<QCheckBox>(area, "WordBox")->isChecked());
  // Both radio buttons have the same parent, so Qt lets one of them be on at a time; the value "1"
  // of the other leaves this one off.
  EXPECT_FALSE(built<QRadioButton>(area, "AnyRadio")->isChecked());
  EXPECT_TRUE(built<QRadioButton>(area, "AllRadio")->isChecked());
  auto* secret = built<QLineEdit>(area, "Secret");
  EXPECT_EQ(secret->text(), q("s3cr;et"));
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  EXPECT_EQ(secret->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
  auto* replacement = built<QTextEdit>(area, "Replacement");
  EXPECT_EQ(replacement->toPlainText(), q("two\nlines"));
  EXPECT_TRUE(replacement->isReadOnly());
  EXPECT_FALSE(replacement->isEnabled());
  // Tab must leave the text area instead of typing a tab character, or the keyboard could not go
  // on in table order.
  EXPECT_TRUE(replacement->tabChangesFocus());
  auto* op = built<QComboBox>(area, "Operator");
  EXPECT_EQ(op->count(), 3);
  EXPECT_EQ(op->currentText(), q("starts with"));
  EXPECT_EQ(built<QComboBox>(area, "Unchosen")->currentIndex(), -1);  // no such row: none chosen
  auto* values = built<CommonListBox>(area, "Values");
  // The number of columns follows from the caption, "Value" and "Count" parted by a tab.
  EXPECT_EQ(values->ColumnCount(), 2);
  EXPECT_TRUE(values->HasHeading());
  EXPECT_EQ(values->Heading(1), q("Count"));
  EXPECT_EQ(values->RowCount(), 3);
  EXPECT_EQ(values->Cell(1, 0), q("Jazz"));
  EXPECT_EQ(values->Cell(2, 1), QString());
  EXPECT_EQ(values->SelectionType(), GridCodes::SelectionMultiple);
  EXPECT_EQ(values->ListIndex(), 1);
  auto* fields = built<CommonListBox>(area, "Fields");
  // An empty caption gives one column without a heading, and an absent value leaves no row chosen.
  EXPECT_FALSE(fields->HasHeading());
  EXPECT_EQ(fields->ColumnCount(), 1);
  EXPECT_EQ(fields->ListIndex(), -1);
  EXPECT_EQ(built<QGroupBox>(area, "Scope")->title(), q("Scope"));
  // The direction follows the shape of the record: 580x2 gives a horizontal line, 2x120 a vertical
  // one.
  EXPECT_EQ(built<QFrame>(area, "Rule")->frameShape(), QFrame::HLine);
  EXPECT_EQ(built<QFrame>(area, "Bar")->frameShape(), QFrame::VLine);
  auto* pages = built<QTabWidget>(area, "Pages");
  EXPECT_EQ(QStringList({pages->tabText(0), pages->tabText(1), pages->tabText(2)}),
            QStringList({q("List"), q("Value"), q("More")}));
  // The value is the tab to show, counted from 0: "2" is the third.
  EXPECT_EQ(pages->currentIndex(), 2);
  auto* progress = built<QProgressBar>(area, "Progress");
  EXPECT_EQ(progress->maximum(), 40);
  EXPECT_EQ(progress->value(), 10);
  EXPECT_EQ(progress->toolTip(), q("Rows read"));
}

TEST(DesignedControlClasses, TheFieldsLayersClassesAreMadeWithTheirBinding) {
  registerControlClasses(qrxfields::fieldControlClasses());
  const QStringList names = availableControlClasses();
  const char* fieldClasses[] = {"QRXTextField", "QRXTextArea", "QRXCheckBox",     "QRXComboBox",
                                "QRXPopupMenu", "QRXPicture",  "CCQRXDateControl"};
  std::vector<ControlRecord> records;
  for (const char* fieldClass : fieldClasses) {
    EXPECT_TRUE(names.contains(q(fieldClass))) << fieldClass;
    // The class name also serves as the control's name, so the checks can find it. The controls
    // stand 30 apart, from 10 for the first to 190 for the seventh.
    ControlRecord r = control(fieldClass, fieldClass, q("Caption"), 10, 10 + 30 * int(records.size()), 200, 22);
    // Quotes, a blank and a semicolon in the names must reach the control unchanged. The last
    // number is the database index, checked on the text field.
    r.binding = {q("o'dd; name"), q("a label"), q("JOIN \"o'dd; name\" USING (\"the id\")"), 2};
    r.foreign = {q("genre"), q("GenreId"), q("Name")};
    records.push_back(r);
  }
  QWidget area;
  area.resize(300, 300);
  EXPECT_TRUE(buildControls(&area, records, nullptr).isEmpty());
  for (const char* fieldClass : fieldClasses) {
    SCOPED_TRACE(fieldClass);
    // The binding is read through the interface, which the widget's class inherits beside QWidget,
    // so a dynamic cast is needed to cross over.
    auto* bound = dynamic_cast<QRXPageControlInterface*>(area.findChild<QWidget*>(q(fieldClass)));
    ASSERT_TRUE(bound);
    EXPECT_EQ(QStringList({bound->GetTableName(), bound->GetFieldName(), bound->GetJoinClause()}),
              QStringList({q("o'dd; name"), q("a label"), q("JOIN \"o'dd; name\" USING (\"the id\")")}));
  }
  EXPECT_EQ(area.findChild<QRXTextField*>(q("QRXTextField"))->mDatabaseIndex, 2);
  auto* menu = area.findChild<QRXPopupMenu*>(q("QRXPopupMenu"));
  EXPECT_EQ(QStringList({menu->mForeignTableName, menu->mForeignCodeFieldName, menu->mForeignValueFieldName}),
            QStringList({q("genre"), q("GenreId"), q("Name")}));
  EXPECT_EQ(area.findChild<QCheckBox*>(q("QRXCheckBox"))->text(), q("Caption"));
}

TEST(DesignedControlClasses, RecordsOfUnknownClassesOrHoldersCreateNothingAndAreListed) {
  QWidget area;
  area.resize(300, 200);
  ControlRecord onMissingGroup = label("Orphan", "Orphan", 10, 10, 100, 20);
  onMissingGroup.parent = q("NoSuchGroup");
  ControlRecord onMissingTab = label("Stray", "Stray", 10, 40, 100, 20);
  onMissingTab.parent = q("Pages");
  // The panel has two tabs, pages 0 and 1, so page 3 has no place to put the label.
  onMissingTab.page = 3;
  const std::vector<ControlRecord> records = {
      control("NoSuchClass", "Mystery", QString(), 10, 10, 50, 20),
      control(classes::TabPanel, "Pages", q("One\tTwo"), 10, 70, 200, 100),
      onMissingGroup,
      onMissingTab,
      label("Kept", "Kept", 10, 180, 100, 20),
  };
  // The names come back in table order, whichever of the two causes kept the control from being
  // built.
  EXPECT_EQ(buildControls(&area, records, nullptr), (QStringList{q("Mystery"), q("Orphan"), q("Stray")}));
  for (const char* name : {"Mystery", "Orphan", "Stray"}) EXPECT_FALSE(area.findChild<QWidget*>(q(name))) << name;
  // Tab indexes count the controls built.
  EXPECT_EQ(TabIndex(area.findChild<QWidget*>(q("Kept"))), 1);
}

TEST(DesignedControlClasses, AClassRegisteredAgainReplacesTheLayersOwn) {
  // An entry pairs a class name with the function that makes the control. Registering a name that
  // is already there replaces its function for every later build.
  registerControlClasses({{q(classes::Label), [](QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
                             return new QLineEdit(record.text.toUpper(), parent);
                           }}});
  QWidget area;
  const QStringList missing = buildControls(&area, {label("Shout", "quiet", 0, 0, 80, 20)}, nullptr);
  // Put back before the checks, because a failing ASSERT leaves the test at once and would leave
  // the replacement in place for the tests that follow.
  registerControlClasses(windowsControlClasses());
  EXPECT_TRUE(missing.isEmpty());
  auto* replaced = area.findChild<QLineEdit*>(q("Shout"));
  ASSERT_TRUE(replaced);
  // The capitals come from the replacing function, so they show that it made the control and
  // received the record.
  EXPECT_EQ(replaced->text(), q("QUIET"));
}

}  // namespace
