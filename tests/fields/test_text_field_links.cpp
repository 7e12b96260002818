// The text field's links to a foreign record on SQLite and PostgreSQL: the
// search while typing, unlocking a linked value (double click, "Change
// Value"), the contextual menu, record drops, SetForeignRowID, a record
// created from the field, the linked record's page, the edit-record button
// that owns the field, and the reload of the field's column.
#include "fields/QRXTextField.h"
#include "platform/DragItems.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Stands in for the field's holder and writes each call down as one line of text, so a test can
// check what the field reported, with which row ID and in what order. "drop" carries only the row
// ID, "chose" the linked table as well.
struct Holder : QObject, QRXTextFieldHolder {
  QStringList heard;
  void DropForeignRowID(QRXTextField*, qint64 rowID) override { heard << q("drop %1").arg(rowID); }
  void ChooseRemoteValue(QRXTextField*, const QString& table, qint64 rowID) override {
    heard << q("chose %1 %2").arg(table).arg(rowID);
  }
};

// An edit-record button as the page and the field see it.
struct Button : QWidget, QRXEditRecordButtonInterface {
  // The two control names decide whether the button reloads when a field changes. Tests set them
  // before changing the field, and an empty name matches no field.
  QString main, rowIDControl;
  QStringList heard;
  void SetForeignRowID(qint64 rowID) override { heard << q("link %1").arg(rowID); }
  // A forced reload is recorded differently from a plain one, because a changed value asks for the
  // plain kind and a dismissed choice for the forced kind.
  void ReloadAssociatedFields(bool force) override { heard << (force ? q("reload forced") : q("reload")); }
  QString mainControlName() const override { return main; }
  QString foreignRowidControlName() const override { return rowIDControl; }
};

// Sets up a page on customer 1 holding one field, rep, which shows a column of another table, the
// employee's last name, through a join. That makes rep a link rather than a plain value. Tests
// drive it with events sent directly, a clock moved by hand and popup menus answered in advance,
// then read what the holder, a button or the window factory was told.
class TextFieldLinks : public PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // A fatal failure or a skip in the base SetUp only leaves that function, so without this check
    // the rest would go on without a usable database.
    if (HasFatalFailure() || IsSkipped()) return;
    // The services are global to the process, so they start empty here and are emptied again in
    // TearDown. The factory set by a test captures this fixture and must not outlive it.
    QRXDatabaseModule::pageWindowServices() = {};
    page.reset(new TestPage(db, q("customer"), 1));
    rep = new QRXTextField(page->area);
    // The owning button finds its field by this name, so the button tests repeat it in their
    // control names.
    rep->setObjectName(q("QRXTFEmployee_LastName"));
    rep->mTableName = q("employee");
    rep->mFieldName = q("LastName");
    rep->mJoinClause = q("left join employee on employee.EmployeeId = customer.SupportRepId");
    rep->mAllowRemoteSearch = true;
    // 1 finds the typed text anywhere in the column, 0 only at its start.
    rep->mStartOrContainsRemoteSearch = 1;
    rep->SetDatabase(db);
    rep->SetHolder(&holder, &holder);
  }
  void TearDown() override {
    // Destroys rep along with the page, since rep is a child of the page's area. This has to come
    // before the holder and the database go away.
    page.reset();
    QRXDatabaseModule::pageWindowServices() = {};
    PageTest::TearDown();
  }
  // Loads the representative of a customer as the page does.
  void load(qint64 customer) {
    // The customer's SupportRepId is selected under the name of employee's key, EmployeeId, so
    // that the row carries the linked record's number beside the shown name. For customer 1 that
    // gives O'Hara and link 2.
    RecordSetPtr rows = db->SQLSelect(
        q("select employee.LastName, customer.SupportRepId as EmployeeId from customer left join employee on "
          "employee.EmployeeId = customer.SupportRepId where CustomerId=") +
        QString::number(customer));
    ASSERT_TRUE(rows);
    rep->PopulateFromRecordSet(rows.get());
  }
  // Moves the test clock first and then sends a single press, so afterMs is the time since the
  // previous press. A double click is therefore two calls, the second with a short enough gap.
  void press(int afterMs) {
    qrxtest::doubles().clock->advanceMs(afterMs);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(rep, &down);
  }
  void contextClick() {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 30));
    QCoreApplication::sendEvent(rep, &event);
  }
  // Leaving the field is what brings up the menu of search results, so set the menu choices before
  // calling this.
  void loseFocus() {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(rep, &out);
  }
  // Gives the result lines in menu order, including the "Create new…" command and the "-"
  // separator when they are present.
  QStringList captions() const {
    QStringList texts;
    for (const auto& item : rep->SearchResults()) texts << item.text;
    return texts;
  }
  // A page for a new employee, opened by the window factory.
  void factoryMakesEmployeePages() {
    // Reports that no page window is open, so a request for an employee's page goes on to the
    // factory below.
    QRXDatabaseModule::pageWindowServices().openPageWindows = [] { return std::vector<QRXPageWindowInterface*>{}; };
    // Notes each request as "table rowID", where row ID 0 means a new record. The fixture keeps
    // ownership of the page and hands out a plain pointer, so a second request destroys the page
    // made before it.
    QRXDatabaseModule::pageWindowServices().newPageWindow = [this](const QRXDatabasePtr& database, const QString& table,
                                                                   qint64 rowID, bool,
                                                                   const QString&) -> QRXPageWindowInterface* {
      opened << q("%1 %2").arg(table).arg(rowID);
      remote.reset(QRXPageWindow::make<TestPage>(database, table, rowID, [](TestPage& p) {
        at(1, new TestField(p.area, q("last"), q("employee"), q("LastName")));
        at(2, new TestField(p.area, q("first"), q("employee"), q("FirstName")));
      }));
      return remote.get();
    };
  }
  // Fills in and saves the page the factory made, as a user would, so the field must have opened
  // one first. The assertions here leave only this helper, not the calling test.
  void storeNewEmployee(const char* lastName) {
    ASSERT_TRUE(remote);
    remote->BeforeEditing();
    remote->findChild<QLineEdit*>(q("last"))->setText(q(lastName));
    remote->SetContentsChanged(true);
    ASSERT_TRUE(remote->SaveChanges(QString(), QString()));
  }

  std::unique_ptr<TestPage> page;
  // The last page made by the factory, empty until a field asks for one.
  std::unique_ptr<TestPage> remote;
  QStringList opened;
  // Not owned: it lives and dies with page.
  QRXTextField* rep = nullptr;
  Holder holder;
};

}  // namespace

TEST_P(TextFieldLinks, SearchBindsTheTypedTextAndOrdersByTheColumn) {
  rep->mRemoteSearchDisplay = q("FirstName");
  rep->setText(q("a"));
  // Both names contain an "a" and come sorted by last name. The first two lines are the command
  // and its separator, so the first record is at index 2, and its tag is the employee's row ID.
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("O'Hara -Sean"), q("Peacock -Jane")}));
  EXPECT_EQ(rep->SearchResults().at(2).tag.toLongLong(), 2);
  rep->setText(q("o'h"));
  EXPECT_EQ(captions(), QStringList{q("O'Hara -Sean")});
  // Joined into the SQL as it stands, this text would make the condition true for every row. Bound
  // as a value it matches no name, and the absence of alerts shows that the quotes caused no SQL
  // error either.
  rep->setText(q("x' OR '1'='1"));
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
  rep->mStartOrContainsRemoteSearch = 0;
  // "ea" occurs inside Peacock but begins no last name, so this search would find a line if the
  // mode were still "contains".
  rep->setText(q("ea"));
  EXPECT_TRUE(captions().isEmpty()) << "starts with";
}

TEST_P(TextFieldLinks, ALoadedLinkLocksAndADoubleClickUnlocks) {
  Button button;
  button.main = rep->objectName();
  rep->SetOwner(&button);
  struct Case {
    int secondPressAfterMs;
    bool unlocks;
  };
  // The interval is 30 ticks (500 ms), strictly.
  const Case cases[] = {{100, true}, {480, true}, {500, false}, {2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondPressAfterMs);
    // Loading again locks the field and restores link 2, which the previous case may have dropped.
    load(1);
    ASSERT_TRUE(rep->IsLocked());
    EXPECT_EQ(rep->mForeignRowID, 2);
    button.heard.clear();
    // A full second after the last press of the previous case, so this one counts as a first press
    // and not as the end of a double click.
    press(1000);
    press(c.secondPressAfterMs);
    EXPECT_EQ(!rep->IsLocked(), c.unlocks);
    EXPECT_EQ(rep->IsInStartEditionPhase(), c.unlocks);
    if (!c.unlocks) continue;
    EXPECT_EQ(rep->selectedText(), q("O'Hara"));
    // The button is told of link 0 on unlocking, while the field keeps its own number until the
    // text first changes.
    EXPECT_EQ(button.heard, QStringList{q("link 0")});
    rep->insert(q("Pea"));
    EXPECT_EQ(rep->mForeignRowID, 0) << "the first change drops the old link";
    EXPECT_FALSE(rep->IsInStartEditionPhase());
  }
  load(3);  // no representative: unlocked
  EXPECT_FALSE(rep->IsLocked());
}

TEST_P(TextFieldLinks, ContextualMenuCopiesCreatesAndChangesTheValue) {
  auto& menus = *qrxtest::doubles().popupMenus;
  load(1);
  // The choices answer the menus in turn: the first click takes Copy, the second Change Value.
  menus.choices = {q("Copy"), q("ChangeValue")};
  contextClick();
  ASSERT_EQ(menus.shown.size(), 1u);
  QStringList texts;
  for (const auto& item : menus.shown[0]) texts << item.text;
  EXPECT_EQ(texts, (QStringList{q("Copy \"O'Hara\""), q("Create new\u2026"), q("Change Value")}));
  EXPECT_EQ(QApplication::clipboard()->text(), q("O'Hara"));
  contextClick();
  EXPECT_FALSE(rep->IsLocked());
  EXPECT_TRUE(rep->IsInStartEditionPhase());

  // An empty read-only field offers a disabled Copy; an editable field of
  // the page's own table keeps Qt's own menu.
  auto* own = new QRXTextField(page->area);
  own->setReadOnly(true);
  menus.choices = {QString()};
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(30, 30));
  QCoreApplication::sendEvent(own, &event);
  // The list of shown menus keeps growing: two from the clicks on rep, and this one at index 2.
  ASSERT_EQ(menus.shown.size(), 3u);
  ASSERT_EQ(menus.shown[2].size(), 1u);
  EXPECT_EQ(menus.shown[2][0].text, q("Copy"));
  EXPECT_FALSE(menus.shown[2][0].enabled);
}

TEST_P(TextFieldLinks, ADroppedRecordOfTheTableIsLinkedAndHandedToTheHolder) {
  // Builds one dragged record with its table, the record count and the row ID. A null rowID leaves
  // that entry out altogether.
  auto record = [](const char* table, const char* count, const char* rowID) {
    platform::DragItem item;
    item.set("TABL", table);
    item.set("NBDR", count);
    if (rowID != nullptr) item.set("ROID", rowID);
    return item;
  };
  struct Case {
    platform::DragItems items;
    bool readOnly;
    bool takes;
    const char* heard;
  };
  // In order: a table name in other case is accepted; two records, another table and a read-only
  // field are refused; a record without a row ID is accepted on entering, but its drop links
  // nothing and the holder hears nothing.
  const Case cases[] = {
      {{record("EMPLOYEE", "1", "2")}, false, true, "drop 2"},
      {{record("employee", "2", "1"), record("employee", "2", "2")}, false, false, nullptr},
      {{record("customer", "1", "1")}, false, false, nullptr},
      {{record("employee", "1", "2")}, true, false, nullptr},
      {{record("employee", "1", nullptr)}, false, true, nullptr},
  };
  for (const Case& c : cases) {
    holder.heard.clear();
    rep->setReadOnly(c.readOnly);
    QMimeData data;
    platform::writeDragItems(data, c.items);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rep, &enter);
    EXPECT_EQ(enter.isAccepted(), c.takes);
    // The drop is sent even when entering was refused, so the drop has to make the same checks
    // itself.
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rep, &drop);
    EXPECT_EQ(holder.heard, c.heard ? QStringList{q(c.heard)} : QStringList());
  }
  // Another program's list under our type is refused.
  QMimeData forged;
  // The type and the record are ones the field would accept; only the sixteen bytes passed to the
  // encoder differ.
  forged.setData(platform::dragItemsMimeType(),
                 platform::encodeDragItems({record("employee", "1", "2")}, QByteArray(16, 'x')));
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &forged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rep, &enter);
  EXPECT_FALSE(enter.isAccepted());
  // The one record dropped is linked; refused drops changed nothing.
  EXPECT_EQ(rep->mForeignRowID, 2);
  EXPECT_EQ(rep->text(), q("O'Hara"));
}

TEST_P(TextFieldLinks, SetForeignRowIDShowsASingleRecordOnly) {
  struct Case {
    qint64 rowID;
    const char* shown;
    qint64 linked;
  };
  // The order matters, because the link carries over from case to case. 99 names no employee, so
  // the text is emptied but the number is kept; 0 and -3 empty the text and leave 99 in place; 2
  // then replaces it.
  const Case cases[] = {{1, "Peacock", 1}, {99, "", 99}, {0, "", 99}, {-3, "", 99}, {2, "O'Hara", 2}};
  for (const Case& c : cases) {
    rep->SetForeignRowID(c.rowID);
    EXPECT_EQ(rep->text(), q(c.shown)) << c.rowID;
    EXPECT_EQ(rep->mForeignRowID, c.linked) << c.rowID;
  }
  auto* own = new QRXTextField(page->area);
  own->mTableName = q("customer");
  own->mFieldName = q("FirstName");
  own->SetDatabase(db);
  own->SetForeignRowID(2);
  EXPECT_EQ(own->text(), QString()) << "a field of the page's own table is no link";
}

TEST_P(TextFieldLinks, ACreatedRecordLinksTheField) {
  factoryMakesEmployeePages();
  auto& menus = *qrxtest::doubles().popupMenus;
  menus.choices = {q("CreateNew")};
  // The typed text produces the results, leaving the field shows them as a menu, and the prepared
  // choice opens a page for employee 0. Saving that page passes the new row ID back to the field,
  // which shows the name, tells the holder and marks its page as changed.
  rep->setText(q("a"));
  loseFocus();
  EXPECT_EQ(opened, QStringList{q("employee 0")});
  storeNewEmployee("Zappa; 'Z'");
  EXPECT_EQ(rep->text(), q("Zappa; 'Z'"));
  // The record just saved has the highest key, so this finds its number without relying on the
  // field.
  RecordSetPtr id = db->SQLSelect(q("select max(EmployeeId) from employee"));
  ASSERT_TRUE(id);
  EXPECT_EQ(rep->mForeignRowID, id->IdxField(1).IntegerValue());
  EXPECT_EQ(holder.heard, QStringList{q("chose employee %1").arg(rep->mForeignRowID)});
  EXPECT_TRUE(page->ContentsChanged());
}

TEST_P(TextFieldLinks, ACreatedRecordOfAButtonsFieldReachesTheButton) {
  factoryMakesEmployeePages();
  Button button;
  rep->SetOwner(&button);
  QRXPageWindow* created = rep->CreateRemoteRecord();
  ASSERT_NE(created, nullptr);
  // With an owning button, the new page is tied to the button and does not return its row ID to
  // the field.
  EXPECT_EQ(created->mFromEditButton.data(), &button);
  EXPECT_FALSE(created->mReturnRowIDtoControl);
  rep->mAllowRemoteCreation = false;
  EXPECT_EQ(rep->CreateRemoteRecord(), nullptr);
  // Still one: the refused creation never reached the factory.
  EXPECT_EQ(opened.size(), 1);
}

TEST_P(TextFieldLinks, EditRemoteRecordOpensTheLinkedRecord) {
  factoryMakesEmployeePages();
  // Nothing is linked yet, so there is no page to open.
  EXPECT_EQ(rep->EditRemoteRecord(), nullptr);
  load(1);
  QRXPageWindow* linked = rep->EditRemoteRecord();
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(opened, QStringList{q("employee 2")});
}

TEST_P(TextFieldLinks, TheOwningButtonHearsOfChangesAndChoices) {
  Button button;
  rep->SetOwner(&button);
  struct Case {
    const char* main;
    const char* rowIDControl;
    bool reloads;
  };
  // Either control name is enough for a reload, and case is ignored. The last entry differs in the
  // column part of the name and so must not match.
  const Case cases[] = {{"QRXTFEmployee_LastName", "", true},
                        {"", "qrxtfemployee_lastname", true},
                        {"QRXTFEmployee_FirstName", "", false}};
  for (const Case& c : cases) {
    button.main = q(c.main);
    button.rowIDControl = q(c.rowIDControl);
    button.heard.clear();
    // Switches between two names so that each pass is a real change: the empty field becomes
    // Peacock, then O'Hara, then Peacock again.
    rep->SetValue(rep->text() == q("Peacock") ? q("O'Hara") : q("Peacock"));
    EXPECT_EQ(button.heard, c.reloads ? QStringList{q("reload")} : QStringList()) << c.main;
  }
  // A dismissed choice still tells the button the current link.
  button.main.clear();
  // Set directly, and the field is not in its start-of-editing phase, so the text typed next
  // leaves this link alone.
  rep->mForeignRowID = 1;
  rep->setText(q("a"));
  button.heard.clear();
  qrxtest::doubles().popupMenus->choices = {QString()};
  loseFocus();
  EXPECT_EQ(button.heard, (QStringList{q("link 1"), q("reload forced")}));
  EXPECT_EQ(rep->text(), q("a"));
}

TEST_P(TextFieldLinks, ReloadReadsThePagesRecord) {
  auto* first = new QRXTextField(page->area);
  first->mTableName = q("customer");
  first->mFieldName = q("FirstName");
  first->SetDatabase(db);
  // Changed behind the field's back, so the new text can only come from a fresh read of customer
  // 1, the page's record. The doubled quotes are SQL escapes for single ones.
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET FirstName = 'Luís; ''L''' WHERE CustomerId = 1")));
  first->ReloadFromDatabase();
  EXPECT_EQ(first->text(), q("Luís; 'L'"));
  // Has no page around it and so no record to read, which is reported as an alert.
  QRXTextField alone;
  alone.mTableName = q("customer");
  alone.mFieldName = q("FirstName");
  alone.SetDatabase(db);
  alone.ReloadFromDatabase();
  EXPECT_EQ(alerts(), QStringList{q("QRXTextField:ReloadFromDatabase error\nmOwner is nil !")});
}

// A linked table whose records no one number names (a key of two
// columns, a text key): the field shows the record its page reads, but
// keeps no number for it (the first key column's value would name another
// record, or none), offers no search, creation, drop or linked page, and
// says why.
TEST_P(TextFieldLinks, ALinkToATableNoNumberNamesIsNotOfferedAndSaysWhy) {
  ASSERT_TRUE(scratch.exec(q(R"(CREATE TABLE "rep desk" (floor INTEGER, desk INTEGER, label VARCHAR(20),
  PRIMARY KEY (floor, desk));
INSERT INTO "rep desk" VALUES (1, 2, 'O''Hara desk'), (2, 1, 'Other desk');
CREATE TABLE "rep room" (code VARCHAR(10) PRIMARY KEY, label VARCHAR(20));
INSERT INTO "rep room" VALUES ('7', 'Room seven'), ('x', 'Room x');)")));
  // These tables were created after the database was connected, so its knowledge of the schema has
  // to be renewed before a field can look up their keys.
  db->Refresh(true);
  factoryMakesEmployeePages();
  struct Case {
    QString table;
    QString read;  // the page's read of the linked record
  };
  // Both rows hold a value that looks like a usable number: floor 1 is only half of a key, and '7'
  // is text. Neither may end up as the link.
  const std::vector<Case> cases = {
      {q("rep desk"), q("select label, floor, desk from \"rep desk\" where floor = 1 and desk = 2")},
      {q("rep room"), q("select label, code from \"rep room\" where code = '7'")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.toStdString());
    auto* field = new QRXTextField(page->area);
    field->mTableName = c.table;
    field->mFieldName = q("label");
    field->mJoinClause = q("left join \"") + c.table + q("\" on 1 = 1");
    field->mAllowRemoteSearch = true;
    field->SetDatabase(db);
    field->SetHolder(&holder, &holder);
    // Search was switched on above, and by the time opening is done it must be off again, with the
    // reason in the tooltip.
    field->Event_Open();
    EXPECT_FALSE(field->acceptDrops());
    EXPECT_FALSE(field->mAllowRemoteSearch);
    EXPECT_TRUE(field->toolTip().contains(q("not named by one number"))) << field->toolTip().toStdString();
    RecordSetPtr rows = db->SQLSelect(c.read);
    ASSERT_TRUE(rows);
    field->PopulateFromRecordSet(rows.get());
    EXPECT_TRUE(field->text().endsWith(q("desk")) || field->text().startsWith(q("Room")))
        << field->text().toStdString();
    EXPECT_EQ(field->mForeignRowID, 0);
    EXPECT_EQ(field->EditRemoteRecord(), nullptr);
    // "O'Hara desk" begins with this letter, so for the first table an empty result means no
    // search was made, not that nothing matched.
    field->setText(q("O"));
    EXPECT_TRUE(field->SearchResults().empty());
    // On a table with a single numeric key even an unknown number is kept as the link; here the
    // call must leave it at 0.
    field->SetForeignRowID(1);
    EXPECT_EQ(field->mForeignRowID, 0);
    delete field;
  }
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// The suite's tests are expanded when the test program starts, so the test defined below this line
// also runs on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, TextFieldLinks, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

TEST_P(TextFieldLinks, OpeningUnlocksASearchFieldAndTakesDropsWithAJoin) {
  // Notes the colour the field proposes, then replaces it through the reference. Returning true
  // makes the field use the replacement, which is why its palette ends up cyan.
  struct Painter : QObject, QRXTextFieldHolder {
    QColor offered;
    bool ChangeBackgroundColor(QRXTextField*, QColor& colour) override {
      offered = colour;
      colour = Qt::cyan;
      return true;
    }
  } painter;
  rep->SetHolder(&painter, &painter);
  // Disabled and read-only is the locked state; opening must lift it because the field allows
  // remote search.
  rep->setEnabled(false);
  rep->setReadOnly(true);
  rep->Event_Open();
  EXPECT_FALSE(rep->IsLocked());
  EXPECT_EQ(painter.offered, QColor(255, 255, 231));
  EXPECT_EQ(rep->palette().color(QPalette::Base), QColor(Qt::cyan));
  // Read-only when it opened, yet it takes drops once it is unlocked.
  EXPECT_TRUE(rep->acceptDrops());

  // A field of the page's own table without search. Its join clause is enough for it to take
  // drops, and the colour it proposes is black instead of the pale yellow of a search field.
  auto* own = new QRXTextField(page->area);
  own->mTableName = q("customer");
  own->mFieldName = q("Company");
  own->mJoinClause = q("left join employee on employee.EmployeeId = customer.SupportRepId");
  own->SetHolder(&painter, &painter);
  own->Event_Open();
  EXPECT_TRUE(own->acceptDrops());
  EXPECT_EQ(painter.offered, QColor(Qt::black));
}
