// The date field as a user drives it on a record page: keys through Qt
// (Tab and Shift-Tab included), focus, painting, clicks on the segments,
// the calendar button, Copy and Paste, and values loaded from and saved to
// date and timestamp columns of SQLite and PostgreSQL. The fake clock stands
// at Friday 2024-03-15 10:30:00.
#include "appbase/MenuModel.h"
#include "fields/pickers/CCQRXDateChooserWindow.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/UpDownArrows.h"
#include "support/Doubles.h"
#include "util/Files.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace windowstest;
using DateFieldRules::Segment;
using recordstest::Engine;

namespace {

class CountingDateControl : public CCQRXDateControl {
public:
  CountingDateControl(QWidget* parent, const QString& name, const QString& field, bool showHours)
      : CCQRXDateControl(parent) {
    setObjectName(name);
    SetTableName(q("staff; dates"));
    SetFieldName(field);
    setShowHours(showHours);
  }
  int changes = 0;

protected:
  void Change() override {
    ++changes;
    CCQRXDateControl::Change();
  }
};

QString schema(Engine engine) {
  if (engine == Engine::SQLite)
    return q(R"(CREATE TABLE "staff; dates" (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  "last name" VARCHAR(40) NOT NULL,
  "birth date" DATE,
  hired DATETIME,
  signed TIMESTAMP
);
INSERT INTO "staff; dates" ("last name", "birth date", hired, signed)
  VALUES ('O''Hara', '1961-02-28', '2019-07-01 08:30:00', '2020-01-02 03:04:05.678');
INSERT INTO "staff; dates" ("last name") VALUES ('Nobody; yet');)");
  return q(R"(CREATE TABLE "staff; dates" (
  id serial PRIMARY KEY,
  "last name" varchar(40) NOT NULL,
  "birth date" date,
  hired timestamp(0),
  signed timestamp(3) without time zone
);
INSERT INTO "staff; dates" ("last name", "birth date", hired, signed)
  VALUES ('O''Hara', '1961-02-28', '2019-07-01 08:30:00', '2020-01-02 03:04:05.678');
INSERT INTO "staff; dates" ("last name") VALUES ('Nobody; yet');)");
}

// A staff page: a field before, the date-only birth date, a field after,
// the hire date and time, the signing date and time with seconds.
class DateControlTest : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    QGuiApplication::clipboard()->clear();
    page.reset(QRXPageWindow::make<TestPage>(db, q("staff; dates"), 1, [this](TestPage& p) {
      before = new QLineEdit(p.area);
      before->setObjectName(q("before"));
      birth = new CountingDateControl(p.area, q("birth"), q("birth date"), false);
      after = new QLineEdit(p.area);
      after->setObjectName(q("after"));
      hired = new CountingDateControl(p.area, q("hired"), q("hired"), true);
      signedAt = new CountingDateControl(p.area, q("signed"), q("signed"), true);
      signedAt->setShowSeconds(true);
      int top = 10;
      for (QWidget* w : std::initializer_list<QWidget*>{before, birth, after, hired, signedAt}) {
        w->move(30, top);
        top += 40;
      }
    }));
  }
  void TearDown() override {
    modalPoll.reset();
    page.reset();
    recordstest::resetModule();
  }

  void showPage() {
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  }
  // The value given as a record gives it, then the field focused by a Tab
  // (its day selected) with nothing counted yet.
  void focusWith(CountingDateControl* field, const QString& value) {
    field->SetValue(value);
    after->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    field->changes = 0;
    page->SetContentsChanged(false);
  }
  // Keys as a user types them: T Tab, B Shift-Tab, U and D the up and down
  // arrows, X Backspace; any other character as itself.
  static void type(QWidget* target, const QString& keys) {
    for (const QChar c : keys) {
      QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : target;
      switch (c.unicode()) {
        case u'T': QTest::keyClick(w, Qt::Key_Tab); break;
        case u'B': QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case u'U': QTest::keyClick(w, Qt::Key_Up); break;
        case u'D': QTest::keyClick(w, Qt::Key_Down); break;
        case u'X': QTest::keyClick(w, Qt::Key_Backspace); break;
        default: QTest::keyClick(w, c.toLatin1()); break;
      }
    }
  }
  // Runs `act` on the first modal window that opens within a second, from
  // inside its event loop; never blocks when none opens. The watch ends
  // with the test.
  void whenModal(const std::function<void(QWidget*)>& act) {
    modalPoll = std::make_unique<QTimer>();
    QTimer* poll = modalPoll.get();
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr && ++*tries < 100) return;
      poll->stop();
      if (modal) act(modal);
    });
    poll->start(10);
  }
  // Paints the field now, as the window would.
  static QImage paint(CCQRXDateControl* field) { return field->DatePicker()->grab().toImage(); }
  // The field draws its text in the red of a refused date.
  static bool drawsRefused(CCQRXDateControl* field) {
    const QImage image = paint(field);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
      }
    return false;
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
  std::unique_ptr<QTimer> modalPoll;
  QLineEdit* before = nullptr;
  QLineEdit* after = nullptr;
  CountingDateControl* birth = nullptr;
  CountingDateControl* hired = nullptr;
  CountingDateControl* signedAt = nullptr;
};

class DateControlWidget : public DateControlTest {};

}  // namespace

// ------------------------------------------------------------------ keys

struct KeyCase {
  const char* start;
  bool hours;
  const char* keys;
  const char* value;  // GetValue afterwards
  Segment selected;
  int changes;
  bool pageChanged;
  const char* focus;  // the object that has the focus afterwards
};

TEST_P(DateControlWidget, KeysTypedThroughQtEditSelectAndLeaveTheField) {
  showPage();
  const KeyCase cases[] = {
      // a day past the month's end stays as typed; two digits move on
      {"2024-04-15", false, "31", "2024-04-31", Segment::Month, 2, true, "birth"},
      // a leading 0 waits; the day typed stays whatever the month
      {"2024-03-31", false, "3102", "2024-02-31", Segment::Year, 4, true, "birth"},
      // four year digits complete the date and leave the field
      {"2024-03-31", false, "31011999", "1999-01-31", Segment::None, 8, true, "after"},
      {"2024-03-31", false, "31021999", "1999-02-31", Segment::None, 8, true, "after"},
      {"2024-01-31", false, "U", "2024-02-01", Segment::Day, 1, true, "birth"},
      {"2024-01-01", false, "D", "2023-12-31", Segment::Day, 1, true, "birth"},
      {"2024-03-15 23:30:00", true, "TTTU", "2024-03-16 00:30:00", Segment::Hour, 1, true, "hired"},
      // Tab walks the segments and leaves after the last, both ways
      {"2024-03-15", false, "TT", "2024-03-15", Segment::Year, 0, false, "birth"},
      {"2024-03-15", false, "TTT", "2024-03-15", Segment::None, 0, false, "after"},
      {"2024-03-15", false, "B", "2024-03-15", Segment::None, 0, false, "before"},
      {"2024-03-15 10:20:00", true, "TTTT", "2024-03-15 10:20:00", Segment::Minute, 0, false, "hired"},
      {"2024-03-15 10:20:00", true, "TTTTT", "2024-03-15 10:20:00", Segment::None, 0, false, "signed"},
      // "/" past the last segment stays in the field; the next one starts over
      {"2024-03-15", false, "///", "2024-03-15", Segment::None, 0, false, "birth"},
      {"2024-03-15", false, "////", "2024-03-15", Segment::Day, 0, false, "birth"},
      // Backspace clears: zeros, the day selected, the page to save
      {"2024-03-15", false, "X", "", Segment::Day, 1, true, "birth"},
      // letters and blanks are swallowed
      {"2024-03-15", false, "a ;", "2024-03-15", Segment::Day, 0, false, "birth"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " keys " + c.keys);
    CountingDateControl* field = c.hours ? hired : birth;
    focusWith(field, q(c.start));
    type(field, q(c.keys));
    EXPECT_EQ(field->GetValue(), q(c.value));
    EXPECT_EQ(field->selectedSegment(), c.selected);
    EXPECT_EQ(field->changes, c.changes);
    EXPECT_EQ(page->ContentsChanged(), c.pageChanged);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), q(c.focus));
  }
}

TEST_P(DateControlWidget, ReturnAndEscapeGoOnToTheWindowOtherKeysStopHere) {
  showPage();
  focusWith(birth, q("2024-03-15"));
  const struct {
    Qt::Key key;
    QString text;
    bool accepted;
  } keys[] = {{Qt::Key_Return, q("\r"), false},
              {Qt::Key_Escape, q("\x1b"), false},
              {Qt::Key_A, q("a"), true},
              {Qt::Key_Up, QString(), true}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.text.toStdString());
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
    QApplication::sendEvent(birth, &press);
    EXPECT_EQ(press.isAccepted(), k.accepted);
  }
}

// ----------------------------------------------------------------- focus

TEST_P(DateControlWidget, FocusSelectsTheFirstOrLastSegmentAndItsLossIsReportedAsTheCanvas) {
  showPage();
  hired->SetValue(q("2024-03-15 10:20:00"));
  signedAt->SetValue(q("2024-03-15 10:20:30"));
  const struct {
    CountingDateControl* field;
    Qt::FocusReason reason;
    Segment selected;
  } cases[] = {{hired, Qt::TabFocusReason, Segment::Day},
               {hired, Qt::BacktabFocusReason, Segment::Minute},
               {signedAt, Qt::BacktabFocusReason, Segment::Second},
               {birth, Qt::BacktabFocusReason, Segment::Day}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->objectName().toStdString());
    after->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    c.field->setFocus(c.reason);
    QApplication::processEvents();
    EXPECT_TRUE(c.field->hasFocusFlag());
    EXPECT_EQ(c.field->selectedSegment(), c.selected);
  }
  calls().clear();
  after->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(birth->hasFocusFlag());
  EXPECT_EQ(birth->selectedSegment(), Segment::None);
  EXPECT_EQ(calls(), QStringList{q("page.ControlJustLostFocus DatePicker")});
}

// -------------------------------------------------------- painting, mouse

TEST_P(DateControlWidget, PaintingDrawsTheSegmentsTheHighlightAndTheDisabledLook) {
  showPage();
  const struct {
    CountingDateControl* field;
    bool dateduJour;
    const char* value;
    const char* line;
  } lines[] = {{birth, false, "", "00/00/0000"},
               {hired, false, "", "00/00/0000 00:00"},
               {signedAt, true, "2024-03-05 07:08:09", "05/03/2024 07:08:09"},
               {birth, true, "0987-12-01", "01/12/0987"}};
  for (const auto& l : lines) {
    l.field->setDateduJour(l.dateduJour);
    l.field->SetValue(q(l.value));
    paint(l.field);
    EXPECT_EQ(l.field->lineOfText(), q(l.line));
  }

  focusWith(birth, q("2024-03-15"));
  paint(birth);  // measures; the highlight uses what the last painting measured
  const QImage image = paint(birth);
  const DateFieldGeometry::Bounds day = birth->segmentBounds(Segment::Day);
  const DateFieldGeometry::Bounds month = birth->segmentBounds(Segment::Month);
  EXPECT_EQ(day.left, 10);
  EXPECT_GT(day.right, day.left + 10);
  EXPECT_GT(month.left, day.right);
  const QColor highlight = image.pixelColor(int(day.left) + 1, 1);
  const QColor plain = image.pixelColor(int(month.left) + 1, 1);
  EXPECT_GT(highlight.blue(), highlight.red() + 30) << highlight.name().toStdString();
  EXPECT_EQ(plain, QColor(Qt::white)) << plain.name().toStdString();

  const auto darkest = [](const QImage& img) {
    int lowest = 255;
    for (int y = 4; y < img.height() - 4; ++y)
      for (int x = 10; x < img.width() - 4; ++x) lowest = std::min(lowest, qGray(img.pixel(x, y)));
    return lowest;
  };
  EXPECT_LT(darkest(image), 60);
  birth->setEnabled(false);
  const QImage disabled = paint(birth);
  EXPECT_GE(darkest(disabled), 150);
  EXPECT_FALSE(birth->BtnShowCalendar()->isEnabled());
  EXPECT_FALSE(birth->theUpDownArrows()->isEnabled());
  birth->setEnabled(true);
  paint(birth);
  EXPECT_TRUE(birth->BtnShowCalendar()->isEnabled());
  EXPECT_TRUE(birth->theUpDownArrows()->isEnabled());
}

TEST_P(DateControlWidget, EachFieldIsWideEnoughForItsLongestLine) {
  const QList<int> lefts{birth->x(), hired->x(), signedAt->x()};
  showPage();
  const struct {
    CountingDateControl* field;
    const char* value;
    Segment last;
  } cases[] = {
      {birth, "2028-12-28", Segment::Year},
      {hired, "2028-12-28 18:58:00", Segment::Minute},
      {signedAt, "2028-12-28 18:58:59", Segment::Second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    c.field->SetValue(q(c.value));
    paint(c.field);
    // The last segment ends on the canvas, and the arrows stand after it.
    EXPECT_LT(c.field->segmentBounds(c.last).right, c.field->DatePicker()->width());
    EXPECT_GE(c.field->theUpDownArrows()->x(), c.field->DatePicker()->geometry().right());
  }
  // They grew to the right only, and a field with the time is wider.
  EXPECT_EQ((QList<int>{birth->x(), hired->x(), signedAt->x()}), lefts);
  EXPECT_GT(signedAt->width(), hired->width());
  EXPECT_GT(hired->width(), birth->width());
}

TEST(DateControlWidth, AFieldWiderThanItsLineKeepsItsWidth) {
  CCQRXDateControl wide;
  wide.resize(300, 22);
  wide.show();
  EXPECT_EQ(wide.width(), 300);
}

TEST_P(DateControlWidget, AClickSelectsTheSegmentUnderItByThePaintedBounds) {
  showPage();
  hired->SetValue(q("2024-03-15 10:20:00"));
  paint(hired);
  const auto b = [&](Segment s) { return hired->segmentBounds(s); };
  const struct {
    qint64 x;
    Segment selected;  // after a click that first selected the minute
  } clicks[] = {{b(Segment::Day).left, Segment::Day},
                {b(Segment::Month).right, Segment::Month},
                {b(Segment::Year).left + 2, Segment::Year},
                {b(Segment::Hour).right, Segment::Hour},
                {b(Segment::Month).left - 1, Segment::Minute},  // on the "/"
                {b(Segment::Minute).right + 3, Segment::Minute},
                {5, Segment::Minute}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.x);
    hired->SelectMinute();
    QTest::mouseClick(hired->DatePicker(), Qt::LeftButton, Qt::NoModifier, QPoint(int(c.x), 10));
    EXPECT_EQ(hired->selectedSegment(), c.selected);
    EXPECT_EQ(QApplication::focusWidget(), hired);
  }
  // Without hours shown the time area selects nothing.
  birth->SetValue(q("2024-03-15"));
  paint(birth);
  birth->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  birth->SelectMonth();
  QTest::mouseClick(birth->DatePicker(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(int(birth->segmentBounds(Segment::Year).right) + 8, 10));
  EXPECT_EQ(birth->selectedSegment(), Segment::Month);
}

// ------------------------------------------------------- calendar button

TEST_P(DateControlWidget, OptionClickSetsNowAndRaisesChangeTwice) {
  showPage();
  hired->setDateduJour(false);
  hired->SetValue(QString());
  hired->changes = 0;
  page->SetContentsChanged(false);
  qrxtest::doubles().keys->held = platform::Option;
  bool calendarOpened = false;
  whenModal([&](QWidget* modal) {
    calendarOpened = true;
    modal->close();
  });
  QTest::mouseClick(hired->BtnShowCalendar(), Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_FALSE(calendarOpened);
  EXPECT_EQ(hired->GetValue(), q("2024-03-15 10:30:00"));
  EXPECT_EQ(hired->changes, 2);
  EXPECT_TRUE(page->ContentsChanged());
}

TEST_P(DateControlWidget, TheCalendarOpensUnderTheFieldAndHandsBackTheChosenDay) {
  showPage();
  qrxtest::doubles().clock->advanceMs(3600 * 1000);
  hired->SetValue(q("2024-01-20 09:45:00"));
  page->SetContentsChanged(false);
  QPoint opened;
  whenModal([&](QWidget* modal) {
    auto* calendar = qobject_cast<CCQRXDateChooserWindow*>(modal);
    if (calendar == nullptr) {
      ADD_FAILURE() << "no calendar";
      modal->close();
      return;
    }
    opened = calendar->geometry().topLeft();
    CommonListBox* grid = calendar->ListboxDays();
    const QPoint cell = grid->visualRect(grid->gridModel().index(1, 1)).center();  // Tuesday 9 January
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseClick(calendar->PushButtonOK(), Qt::LeftButton);
    if (calendar->isVisible()) calendar->reject();
  });
  QTest::mouseClick(hired->BtnShowCalendar(), Qt::LeftButton);
  const QPoint inWindow = hired->mapTo(page.get(), QPoint(0, 0));
  EXPECT_EQ(opened, page->geometry().topLeft() + inWindow + QPoint(0, hired->height()));
  EXPECT_EQ(hired->GetValue(), q("2024-01-09 09:45:00"));
  EXPECT_TRUE(page->ContentsChanged());
}

// -------------------------------------------------------------- clipboard

TEST_P(DateControlWidget, CopyAndPasteCarryDateAndTimeBetweenFields) {
  showPage();
  signedAt->SetValue(q("2021-06-30 23:15:42"));
  EXPECT_TRUE(signedAt->canCopy());
  EXPECT_FALSE(signedAt->EditCopy());  // goes on to the window
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), q("2021-06-30 23:15:42"));
  EXPECT_EQ(Utilitaires::ItemData(CCQRXDateControl::clipboardType()), QByteArray("2021-06-30 23:15:42"));
  EXPECT_TRUE(CCQRXDateControl::canPaste());

  birth->setDateduJour(false);
  birth->SetValue(QString());
  birth->changes = 0;
  page->SetContentsChanged(false);
  EXPECT_FALSE(birth->EditPaste());
  EXPECT_EQ(birth->GetValue(), q("2021-06-30"));
  EXPECT_EQ(birth->GetDate()->sqlDateTime(), q("2021-06-30 23:15:42"));
  EXPECT_EQ(birth->selectedSegment(), Segment::Day);
  EXPECT_EQ(birth->changes, 0);
  EXPECT_TRUE(page->ContentsChanged());  // a pasted date is saved like a typed one
}

// Any program's text pastes when it reads as a typed date does (the user's
// short date, a month's name, the SQL form); other text leaves the field
// as it was and Paste disabled, whatever type the clipboard claims.
TEST_P(DateControlWidget, PasteReadsTheClipboardAsATypedDate) {
  showPage();
  const QLocale pinned = qrxtest::doubles().desktop->pinnedLocale;
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  const struct {
    const char* text;
    bool rawType;
    const char* stored;  // empty: not pasted
  } boards[] = {{"2020-01-01", false, "2020-01-01"},
                {"15.03.16", false, "2016-03-15"},
                {" 7. März 2019 ", false, "2019-03-07"},
                {"2019-03-07 10:11:12", false, "2019-03-07"},
                {"31.02.2016", false, ""},
                {"1.2.\n3.4.2020", false, ""},
                {"not a date", true, ""},
                {"", false, ""}};
  for (const auto& b : boards) {
    SCOPED_TRACE(b.text);
    birth->SetValue(q("2024-03-15"));
    auto* data = new QMimeData;
    data->setText(q(b.text));
    if (b.rawType)
      data->setData(Utilitaires::MimeTypeForClipboardType(CCQRXDateControl::clipboardType()), QByteArray(b.text));
    QGuiApplication::clipboard()->setMimeData(data);
    const bool pastes = *b.stored != 0;
    EXPECT_EQ(CCQRXDateControl::canPaste(), pastes);
    page->SetContentsChanged(false);
    birth->EditPaste();
    EXPECT_EQ(birth->GetValue(), pastes ? q(b.stored) : q("2024-03-15"));
    EXPECT_EQ(page->ContentsChanged(), pastes);
  }
  qrxtest::doubles().desktop->pinnedLocale = pinned;
  // An undefined field copies nothing.
  birth->ClearDate();
  QGuiApplication::clipboard()->setText(q("kept"));
  birth->EditCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("kept"));
}

TEST_P(DateControlWidget, TheEditMenuFollowsTheFocusedFieldAndItsCommandsGoOn) {
  showPage();
  auto bar = std::make_shared<MenuBar>();
  auto edit = MenuItem::create(q("EditMenu"), q("Edit"));
  for (const char* name : {"EditCopy", "EditPaste", "EditClear"}) edit->append(MenuItem::create(q(name), q(name)));
  bar->append(edit);
  const auto enabled = [&](const char* name) { return bar->child(q(name))->isEnabled(); };

  focusWith(signedAt, q("2021-06-30 23:15:42"));
  QGuiApplication::clipboard()->setText(q("no date"));
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_TRUE(enabled("EditCopy"));
  EXPECT_FALSE(enabled("EditPaste"));
  EXPECT_FALSE(enabled("EditClear"));  // left as the menu bar sets it

  EXPECT_FALSE(MenuCommands::dispatch(q("EditCopy")));  // handled, and offered on
  focusWith(birth, q(""));
  birth->ClearDate();
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_FALSE(enabled("EditCopy"));
  EXPECT_TRUE(enabled("EditPaste"));
  MenuCommands::dispatch(q("EditPaste"));
  EXPECT_EQ(birth->GetValue(), q("2021-06-30"));
  MenuCommands::dispatch(q("EditClear"));
  EXPECT_TRUE(birth->IsUndefined());
}

// The application's menu bar enables an item whose command a focused
// control binds (autoEnable); the field still offers Paste only for a text
// that reads as a date, and Copy only for a date it holds.
TEST_P(DateControlWidget, PasteIsOfferedOnlyForADateOnTheClipboard) {
  showPage();
  auto bar = std::make_shared<MenuBar>();
  auto edit = MenuItem::create(q("EditMenu"), q("Edit"));
  for (const char* name : {"EditCopy", "EditPaste"}) {
    MenuItem::Ptr item = MenuItem::create(q(name), q(name));
    item->setAutoEnable(true);
    edit->append(item);
  }
  bar->append(edit);
  const auto enabled = [&](const char* name) { return bar->child(q(name))->isEnabled(); };
  focusWith(birth, q("2024-03-15"));
  const struct {
    const char* clipboard;
    bool pastes;
  } boards[] = {
      {"abc", false}, {"", false}, {"2016-02-31", false}, {"2016-03-15 10:00:00", true}, {"2016-03-15", true}};
  for (const auto& b : boards) {
    SCOPED_TRACE(b.clipboard);
    QGuiApplication::clipboard()->setText(q(b.clipboard));
    MenuCommands::runEnablingPass(bar.get());
    EXPECT_EQ(enabled("EditPaste"), b.pastes);
    EXPECT_TRUE(enabled("EditCopy"));
  }
  birth->ClearDate();
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_FALSE(enabled("EditCopy"));
}

// ------------------------------------------------------- load and save

TEST_P(DateControlTest, DateAndTimestampColumnsLoadAndSaveBack) {
  birth->setDateduJour(false);
  page->BeforeEditing();
  EXPECT_EQ(birth->GetValue(), q("1961-02-28"));
  EXPECT_EQ(hired->GetValue(), q("2019-07-01 08:30:00"));
  EXPECT_EQ(signedAt->GetValue(), q("2020-01-02 03:04:05"));
  EXPECT_FALSE(page->ContentsChanged());  // loading marks nothing

  birth->SelectDay();
  birth->IncrementSelected();
  hired->SelectHour();
  hired->DecrementSelected();
  EXPECT_TRUE(page->ContentsChanged());
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << recordstest::alerts().join(u'|').toStdString();
  RecordSetPtr row = scratch.query(q("select \"birth date\", hired from \"staff; dates\" where id=1"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->IdxField(1).StringValue().startsWith(q("1961-03-01")))
      << row->IdxField(1).StringValue().toStdString();
  EXPECT_TRUE(row->IdxField(2).StringValue().startsWith(q("2019-07-01 07:30:00")))
      << row->IdxField(2).StringValue().toStdString();
}

TEST_P(DateControlTest, AnEmptyColumnShowsNowOrNothingAndAnUndefinedDateIsStoredAsNull) {
  birth->setDateduJour(false);
  page->BeforeEditing();
  ASSERT_EQ(hired->GetValue(), q("2019-07-01 08:30:00"));
  page->mRowID = 2;
  page->BeforeEditing();
  // Today by default shows the current moment, never the record shown before.
  EXPECT_EQ(hired->GetValue(), q("2024-03-15 10:30:00"));
  EXPECT_EQ(birth->GetValue(), QString());
  EXPECT_TRUE(birth->IsUndefined());

  signedAt->SetValue(q("2022-05-06 07:08:09"));
  hired->ClearDate();
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << recordstest::alerts().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("\"staff; dates\""), q("id=2 and \"birth date\" is null and hired is null")), 1);
  RecordSetPtr row = scratch.query(q("select signed from \"staff; dates\" where id=2"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->IdxField(1).StringValue().startsWith(q("2022-05-06 07:08:09")));
}

// A date typed on the page is the date stored, in the one form of its
// column (a date column's date, a date-time column's date at midnight),
// or the save is refused with an alert and the row stays as it was.
TEST_P(DateControlTest, ATypedDateIsStoredAsTypedOrTheSaveIsRefused) {
  showPage();
  hired->setShowHours(false);  // a date-only field on a date-time column
  const struct {
    CountingDateControl* field;
    const char* column;
    const char* start;
    const char* keys;    // from the day on
    const char* stored;  // nullptr: refused
    const char* shown;   // what the refusal names
  } cases[] = {
      {birth, "birth date", "2016-02-26", "31032016", "2016-03-31", nullptr},
      {hired, "hired", "2016-02-26", "31032016", "2016-03-31 00:00:00", nullptr},
      {birth, "birth date", "2023-06-01", "29022024", "2024-02-29", nullptr},
      {hired, "hired", "2023-06-01", "29022024", "2024-02-29 00:00:00", nullptr},
      {birth, "birth date", "2024-03-15", "31022001", nullptr, "31/02/2001"},
      {hired, "hired", "2024-03-15", "29022023", nullptr, "29/02/2023"},
      {birth, "birth date", "2024-03-15", "31042024", nullptr, "31/04/2024"},
      // a year of two digits as the reader of typed dates reads it, three refused
      {birth, "birth date", "2024-03-15", "15/03/16", "2016-03-15", nullptr},
      {birth, "birth date", "2024-03-15", "1/1/99", "1999-01-01", nullptr},
      {birth, "birth date", "2024-03-15", "1/1/016", nullptr, "01/01/016"},
      // dots separate, over a held date and after Backspace alike
      {hired, "hired", "2010-06-20", "5.3.2016", "2016-03-05 00:00:00", nullptr},
      {birth, "birth date", "2010-06-20", "X5.3.2016", "2016-03-05", nullptr},
      {birth, "birth date", "2010-06-20", "X15.03.", nullptr, "15/03/0000"},
  };
  const auto storedText = [&](const char* column) {
    RecordSetPtr row = scratch.query(q("select \"%1\" from \"staff; dates\" where id=1").arg(q(column)));
    return row && row->RecordCount() == 1 ? row->IdxField(1).StringValue() : q("<no row>");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.start + " keys " + c.keys);
    page->BeforeEditing();
    const QString before = storedText(c.column);
    focusWith(c.field, q(c.start));
    type(c.field, q(c.keys));
    EXPECT_TRUE(page->ContentsChanged());
    qrxtest::doubles().dialogs->messages.clear();
    const bool saved = page->SaveChanges(QString(), QString());
    if (c.stored != nullptr) {
      EXPECT_TRUE(saved) << recordstest::alerts().join(u'|').toStdString();
      EXPECT_EQ(storedText(c.column), q(c.stored));
      EXPECT_FALSE(drawsRefused(c.field));
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(storedText(c.column), before);
    ASSERT_EQ(recordstest::alerts().size(), 1);
    EXPECT_TRUE(recordstest::alerts().first().startsWith(
        q("The value of \"%1\" is not a date: \"%2\"").arg(q(c.column), q(c.shown))))
        << recordstest::alerts().first().toStdString();
    EXPECT_TRUE(drawsRefused(c.field));
    EXPECT_EQ(QApplication::focusWidget(), c.field);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DateControlTest, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DateControlWidget, testing::Values(Engine::SQLite), recordstest::engineName);
