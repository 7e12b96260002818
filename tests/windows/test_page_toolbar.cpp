// The navigation toolbar of page windows: its items with and without
// "OK && Next", the move items enabled from the selection's cursor, each
// item's work and user-log line on real rows, the keep and erase rules of
// "OK && Next", the page's toolbar icon, and the bar on a window that is no
// page window; on an SQLite file and a PostgreSQL database.
#include "WindowsTestSupport.h"

#include "appbase/NamedPictures.h"
#include "records/Locks.h"
#include "records/QRXSelection.h"
#include "records/Session.h"
#include "support/Doubles.h"
#include "windows/QRXToolbarNavigation.h"

#include <QAction>
#include <QMainWindow>
#include <QToolButton>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// A page with the navigation bar and four customer fields (the key
// included); it answers the "OK && Next" lists and the after-editing event
// as a test sets them.
class ToolbarPage : public TestPage {
public:
  ToolbarPage(const QRXDatabasePtr& database, qint64 rowID, bool showOkNext, NamedPictures::Picture icon = nullptr)
      : TestPage(database, q("customer"), rowID,
                 [showOkNext](TestPage& p) {
                   p.mShowOkNextButton = showOkNext;
                   new QRXToolbarNavigation(&p);
                   at(1, new TestField(p.area, q("key"), q("customer"), q("CustomerId")));
                   at(2, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
                   at(3, new TestField(p.area, q("last"), q("customer"), q("LastName")));
                   at(4, new TestField(p.area, q("company"), q("customer"), q("Company")));
                 }),
        mIcon(std::move(icon)) {}

  std::optional<QStringList> keep, erase;
  bool refuseToFinish = false;

  QRXToolbarNavigation* bar() const { return findChild<QRXToolbarNavigation*>(); }
  QString shown(const char* name) const { return findChild<QLineEdit*>(q(name))->text(); }
  void type(const char* name, const QString& text) {
    findChild<QLineEdit*>(q(name))->setText(text);
    SetContentsChanged(true);
  }

protected:
  std::optional<QStringList> Hook_OkNextFieldToKeep() override { return keep; }
  std::optional<QStringList> Hook_OkNextFieldToErase() override { return erase; }
  bool Hook_WindowAfterEditing() override { return refuseToFinish; }
  NamedPictures::Picture Hook_GetToolbarIcon() override { return mIcon; }

private:
  NamedPictures::Picture mIcon;
};

class PageToolbar : public PageTestWithPreferences {
protected:
  std::unique_ptr<ToolbarPage> page(qint64 rowID, bool showOkNext = false, NamedPictures::Picture icon = nullptr) {
    std::unique_ptr<ToolbarPage> p(QRXPageWindow::make<ToolbarPage>(db, rowID, showOkNext, std::move(icon)));
    p->BeforeEditing();
    return p;
  }
  QRXSelectionPtr selection(const std::vector<qint64>& ids) {
    auto s = std::make_shared<QRXSelection>(q("customer"), 1);
    s->AddElements(ids);
    return s;
  }
  QString stored(const char* column, qint64 id) {
    RecordSetPtr rows = scratch.query(q("select ") + q(column) + q(" from customer where CustomerId=") +
                                      QString::number(id));
    return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("<none>");
  }
  static QStringList itemNames(QToolBar& bar) {
    QStringList names;
    for (QAction* item : bar.actions()) names << item->objectName();
    return names;
  }
  static QString enabledMoves(QRXToolbarNavigation& bar) {
    QString text;
    for (QAction* item : {bar.ToolItemFirst, bar.ToolItemPrec, bar.ToolItemNext, bar.ToolItemLast})
      text += item->isEnabled() ? u'1' : u'0';
    return text;
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
};

const QStringList kNineItems = {q("ToolItemIcon"), q("ToolItem2"),      q("ToolItemFirst"),
                                q("ToolItemPrec"), q("ToolItemNext"),   q("ToolItemLast"),
                                q("ToolItem1"),    q("ToolItemCancel"), q("ToolItemOk")};

TEST_P(PageToolbar, OkAndNextIsKeptOnlyOnAPageBuiltForItOpenedForANewRecord) {
  const struct {
    bool showOkNext;
    qint64 rowID;
    bool kept;
  } cases[] = {{false, 0, false}, {true, 0, true}, {true, 1, false}, {false, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showOkNext << ' ' << c.rowID);
    auto p = page(c.rowID, c.showOkNext);
    QRXToolbarNavigation& bar = *p->bar();
    EXPECT_EQ(itemNames(bar), c.kept ? kNineItems + QStringList{q("ToolItemOkNext")} : kNineItems);
    EXPECT_EQ(bar.mPageWindow.data(), p.get());
    // The caption keeps its two ampersands, which a tool button draws as one.
    EXPECT_EQ(bar.ToolItemOkNext->text(), q("OK && Next"));
    if (c.kept) {
      EXPECT_EQ(qobject_cast<QToolButton*>(bar.widgetForAction(bar.ToolItemOkNext))->text(), q("OK && Next"));
    }
  }
}

TEST_P(PageToolbar, ItemsHaveTheirCaptionsPicturesAndTheFlexibleSpace) {
  auto p = page(1);
  QRXToolbarNavigation& bar = *p->bar();
  const struct {
    QAction* item;
    const char* caption;
    NamedPictures::Picture picture;
  } items[] = {{bar.ToolItemFirst, "First", NamedPictures::firstrecordactive()},
               {bar.ToolItemPrec, "Prev.", NamedPictures::previousrecordactive()},
               {bar.ToolItemNext, "Next", NamedPictures::nextrecordactive()},
               {bar.ToolItemLast, "Last", NamedPictures::lastrecordactive()},
               {bar.ToolItemCancel, "Cancel", NamedPictures::CancelButtonPicture()},
               {bar.ToolItemOk, "OK", NamedPictures::OKButtonPicture()}};
  for (const auto& i : items) {
    SCOPED_TRACE(i.caption);
    EXPECT_EQ(i.item->text(), q(i.caption));
    ASSERT_TRUE(i.picture);
    EXPECT_EQ(i.item->icon().pixmap(i.picture->size()).toImage().convertToFormat(QImage::Format_ARGB32),
              i.picture->convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_TRUE(bar.ToolItem2->isSeparator());
  QWidget* space = bar.widgetForAction(bar.ToolItem1);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  // The page's own bar goes to the top of the window, without an icon when
  // the page gives none: no empty item and no separator before First.
  EXPECT_EQ(p->toolBarArea(&bar), Qt::TopToolBarArea);
  EXPECT_TRUE(bar.ToolItemIcon->icon().isNull());
  EXPECT_FALSE(bar.ToolItemIcon->isVisible());
  EXPECT_FALSE(bar.ToolItem2->isVisible());
}

TEST_P(PageToolbar, ThePagesToolbarIconGoesToTheFirstItem) {
  auto p = page(1, false, NamedPictures::cd());
  const QImage shown = p->bar()->ToolItemIcon->icon().pixmap(NamedPictures::cd()->size()).toImage();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), NamedPictures::cd()->convertToFormat(QImage::Format_ARGB32));
  EXPECT_TRUE(p->bar()->ToolItemIcon->isVisible());
  EXPECT_TRUE(p->bar()->ToolItem2->isVisible());
}

TEST_P(PageToolbar, MoveItemsFollowTheSelectionsCursor) {
  // First, Prev., Next, Last.
  const struct {
    std::vector<qint64> ids;
    qint64 at;
    const char* enabled;
  } cases[] = {
      {{1, 2, 3}, 1, "0011"}, {{1, 2, 3}, 2, "1111"}, {{1, 2, 3}, 3, "1100"}, {{2}, 2, "0000"}, {{}, 2, "0000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enabled);
    auto p = page(2);
    p->SetSelection(selection(c.ids), c.at);
    EXPECT_EQ(p->bar()->mSelection, p->GetSelection());
    EXPECT_EQ(enabledMoves(*p->bar()), q(c.enabled));
  }
  // Without a selection, every move item is off once the record is prepared.
  auto alone = page(2);
  EXPECT_EQ(enabledMoves(*alone->bar()), q("0000"));
  alone->bar()->EnableAllNavigationButtons(true);
  EXPECT_EQ(enabledMoves(*alone->bar()), q("1111"));
  alone->bar()->DisableAllNavigationButtons(false);
  EXPECT_EQ(enabledMoves(*alone->bar()), q("0000"));
  alone->bar()->DisableAllNavigationButtons(true);  // the argument itself
  EXPECT_EQ(enabledMoves(*alone->bar()), q("1111"));
  alone->EnableMenuItems();
  EXPECT_EQ(enabledMoves(*alone->bar()), q("0000"));
}

TEST_P(PageToolbar, MoveItemsLogTheRecordReached) {
  startTracedSession();
  auto p = page(2);
  p->SetSelection(selection({1, 2, 3}), 2);
  QRXToolbarNavigation& bar = *p->bar();
  const QStringList before = userLog();
  // Called as a click would (Next is disabled on the last record).
  for (QAction* item : {bar.ToolItemFirst, bar.ToolItemNext, bar.ToolItemLast, bar.ToolItemNext, bar.ToolItemPrec})
    bar.Event_Action(item);
  EXPECT_EQ(p->mRowID, 2);
  EXPECT_EQ(p->shown("first"), q("Leonie"));
  EXPECT_EQ(enabledMoves(bar), q("1111"));
  // Each move also prepared its record ("Modify record"); Next on the last
  // record stayed and still wrote its line.
  EXPECT_EQ(userLog().mid(before.size()),
            QStringList({q("customer 1 Modify record"), q("customer 1 User moves to first record"),
                         q("customer 2 Modify record"), q("customer 2 User moves to next record"),
                         q("customer 3 Modify record"), q("customer 3 User moves to last record"),
                         q("customer 3 User moves to next record"), q("customer 2 Modify record"),
                         q("customer 2 User moves to previous record")}));
}

// A record another user holds opens read-only: its fields refuse typing
// and OK is grey, but Cancel still closes the page and the moves still go
// to the records the user may change; a record reached that is free is
// writable, OK included.
TEST_P(PageToolbar, APageLockedByAnotherUserKeepsCancelAndTheMoves) {
  startTracedSession();
  const qint64 root = QRXDatabaseModule::QRXCurrentUserID;
  ASSERT_TRUE(scratch.exec(q("insert into __users (user_name,user_password) values ('Ann O''Neil','pw')")));
  RecordSetPtr ann = scratch.query(q("select id_user from __users where user_name='Ann O''Neil'"));
  ASSERT_TRUE(ann && !ann->IsEOF());
  QRXDatabaseModule::QRXCurrentUserID = ann->IdxField(1).IntegerValue();
  ASSERT_EQ(QRXDatabaseModule::QRXLockRecordOfTable(q("customer"), 2), 0);
  QRXDatabaseModule::QRXCurrentUserID = root;

  auto p = page(2);
  p->SetSelection(selection({1, 2, 3}), 2);
  p->BeforeEditing();
  p->show();
  ASSERT_TRUE(p->IsReadOnly());
  QRXToolbarNavigation& bar = *p->bar();
  EXPECT_TRUE(bar.isEnabled());
  EXPECT_FALSE(p->findChild<QLineEdit*>(q("first"))->isEnabled());
  EXPECT_EQ(enabledMoves(bar), q("1111"));
  EXPECT_TRUE(bar.ToolItemCancel->isEnabled());
  EXPECT_FALSE(bar.ToolItemOk->isEnabled());
  // The buttons the user clicks, not only the items behind them.
  for (QAction* item : {bar.ToolItemFirst, bar.ToolItemPrec, bar.ToolItemNext, bar.ToolItemLast, bar.ToolItemCancel}) {
    QWidget* button = bar.widgetForAction(item);
    ASSERT_NE(button, nullptr) << item->text().toStdString();
    EXPECT_TRUE(button->isEnabled()) << item->text().toStdString();
  }

  bar.Event_Action(bar.ToolItemNext);
  EXPECT_EQ(p->mRowID, 3);
  EXPECT_FALSE(p->IsReadOnly());
  EXPECT_TRUE(p->findChild<QLineEdit*>(q("first"))->isEnabled());
  EXPECT_TRUE(bar.ToolItemOk->isEnabled());
  bar.Event_Action(bar.ToolItemPrec);
  ASSERT_EQ(p->mRowID, 2);
  EXPECT_TRUE(p->IsReadOnly());

  bar.ToolItemCancel->trigger();
  EXPECT_FALSE(p->isVisible());
  EXPECT_EQ(stored("FirstName", 2), q("Leonie"));
}

TEST_P(PageToolbar, OkSavesAndClosesCancelGivesUpWithoutAQuestion) {
  startTracedSession();
  auto ok = page(1);
  ok->show();
  ok->type("first", q("Luisa"));
  ok->bar()->ToolItemOk->trigger();
  EXPECT_FALSE(ok->isVisible());
  EXPECT_EQ(stored("FirstName", 1), q("Luisa"));
  EXPECT_EQ(userLog().last(), q("customer 1 User hits OK and saves the window"));

  auto cancel = page(2);
  cancel->show();
  cancel->type("first", q("Dropped"));
  cancel->bar()->ToolItemCancel->trigger();
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(stored("FirstName", 2), q("Leonie"));
  EXPECT_EQ(userLog().last(), q("customer 2 User cancels window without saving"));
}

TEST_P(PageToolbar, OkStaysWhenTheSubclassRefusesAndThenClosesWithoutTheQuestion) {
  auto p = page(1);
  p->show();
  p->type("first", q("Kept"));
  p->refuseToFinish = true;
  p->bar()->ToolItemOk->trigger();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(stored("FirstName", 1), q("Luis"));
  EXPECT_TRUE(p->mDoNotCancelClose);
  p->close();  // the close policy is skipped: nothing is asked
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(stored("FirstName", 1), q("Luis"));
}

TEST_P(PageToolbar, OkStaysOpenAfterARefusedSaveAndKeepsTheClosePolicy) {
  auto p = page(0);
  p->show();
  p->type("key", q("1"));  // an existing customer's key: the insert is refused
  p->type("first", q("Twin"));
  p->bar()->ToolItemOk->trigger();
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(p->mDoNotCancelClose);
  EXPECT_EQ(scratch.count(q("customer")), 3);
  const size_t shown = dialogs().messages.size();
  ASSERT_GT(shown, 0u);                   // the refused insert was reported
  dialogs().messageAnswers.push_back(2);  // the close asks again; Cancel keeps the page
  p->close();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(dialogs().messages.size(), shown + 1);
}

// "OK && Next": which values the page offers again for the next record.
TEST_P(PageToolbar, OkAndNextOffersThePageAgainWithTheKeptValues) {
  const struct {
    const char* name;
    std::optional<QStringList> keep, erase;
    const char *key, *first, *last, *company;
  } cases[] = {
      {"no lists", std::nullopt, std::nullopt, "", "Ada", "Byron", "Analytical"},
      {"keep one (any case)", QStringList{q("lastname")}, std::nullopt, "", "", "Byron", ""},
      {"erase one", std::nullopt, QStringList{q("COMPANY")}, "", "Ada", "Byron", ""},
      {"in both lists", QStringList{q("LastName"), q("Company")}, QStringList{q("Company")}, "", "", "Byron", ""},
      {"key kept", QStringList{q("CustomerId"), q("FirstName")}, std::nullopt, "", "Ada", "", ""},
  };
  startTracedSession();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = page(0, true);
    p->keep = c.keep;
    p->erase = c.erase;
    p->type("first", q("Ada"));
    p->type("last", q("Byron"));
    p->type("company", q("Analytical"));
    const qint64 before = scratch.count(q("customer"));
    p->bar()->ToolItemOkNext->trigger();
    ASSERT_EQ(scratch.count(q("customer")), before + 1);
    RecordSetPtr last = scratch.query(q("select max(CustomerId) from customer"));
    const qint64 stored = last->IdxField(1).IntegerValue();
    EXPECT_EQ(userLog().last(), q("customer ") + QString::number(stored) + q(" User hits OK and next"));
    EXPECT_EQ(this->stored("FirstName", stored), q("Ada"));
    EXPECT_EQ(p->mRowID, 0);
    EXPECT_TRUE(p->windowTitle().endsWith(q(" (0)"))) << p->windowTitle().toStdString();
    EXPECT_FALSE(p->ContentsChanged());
    EXPECT_EQ(QStringList({p->shown("key"), p->shown("first"), p->shown("last"), p->shown("company")}),
              QStringList({q(c.key), q(c.first), q(c.last), q(c.company)}));
    // The next OK && Next inserts another row: the page stands for a new record.
    p->type("first", q("Next"));
    p->bar()->ToolItemOkNext->trigger();
    EXPECT_EQ(scratch.count(q("customer")), before + 2);
  }
}

TEST_P(PageToolbar, OkAndNextStopsAfterARefusedSave) {
  startTracedSession();
  auto p = page(0, true);
  p->type("key", q("2"));
  p->type("first", q("Twin"));
  const QStringList before = userLog();
  p->bar()->ToolItemOkNext->trigger();
  EXPECT_EQ(scratch.count(q("customer")), 3);
  // The refused insert empties the key it could not store; the rest stays.
  EXPECT_EQ(p->shown("key"), QString());
  EXPECT_EQ(p->shown("first"), q("Twin"));
  EXPECT_TRUE(p->ContentsChanged());
  for (const QString& line : userLog().mid(before.size()))
    EXPECT_FALSE(line.contains(q("OK and next"))) << line.toStdString();
}

TEST_P(PageToolbar, ABarOnAnotherWindowHasNoPageAndDoesNothing) {
  QMainWindow window;
  auto* bar = new QRXToolbarNavigation(&window);
  window.addToolBar(bar);
  window.show();  // the bar opens at its first show
  ASSERT_TRUE(bar->isOpened());
  EXPECT_EQ(bar->mPageWindow.data(), nullptr);
  EXPECT_EQ(bar->mSelection, nullptr);
  EXPECT_EQ(itemNames(*bar), kNineItems);
  bar->ToolItemCancel->trigger();
  EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, PageToolbar, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
