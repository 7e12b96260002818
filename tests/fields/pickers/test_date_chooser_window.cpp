// The calendar window driven as a user drives it: it runs by exec, so each
// test acts from inside its event loop (QTimer::singleShot) and reads the
// outcome after exec returns. The fake clock stands at Friday 2024-03-15
// 10:30 and tells double clicks by its ticks.
#include "fields/pickers/CCQRXDateChooserWindow.h"
#include "fields/pickers/UpDownArrows.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using platform::DateTime;

namespace {

// Stands in for the control that opens the calendar. A date handed over is recorded in handed and
// not written to date, so a test can check separately what came back and that the field's own
// value stayed as it was.
class FakeDateField : public DateChooserClient {
public:
  std::optional<DateTime> date;
  // Independent of date: a test that sets this leaves the January date from SetUp in place, and
  // the window must still open on today.
  bool undefined = false;
  std::vector<DateTime> handed;  // SetDateOnly calls

  std::optional<DateTime> GetDate() const override { return date; }
  bool IsUndefined() const override { return undefined; }
  void SetDateOnly(const DateTime& d) override { handed.push_back(d); }
};

class CalendarTest : public ::testing::Test {
protected:
  void SetUp() override {
    qrxtest::doubles().clock->advanceMs(3600 * 1000);  // far from tick 0
    // The expectations about today rest on this date: 15 March 2024 stands in row 2, column 4 of
    // its month.
    qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
    // The time of day is there to show up any change to the field's value; the tests compare the
    // full date and time afterwards.
    field.date = DateTime(2024, 1, 20, 9, 45, 0);
  }

  // Runs the window modally; `drive` acts from inside its event loop and
  // closes it (or lets the test's actions close it). A window left open is
  // rejected so that the test ends.
  int run(CCQRXDateChooserWindow& w, const std::function<void()>& drive) {
    // The zero timer fires once exec has its event loop running. The lambda holds drive and this
    // fixture by reference, which works because run does not return before exec does.
    QTimer::singleShot(0, &w, [&] {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
      drive();
      // Rejecting a leftover window makes exec return Rejected, just as Cancel would. The open
      // flag is what tells the two apart, so tests that care must check it as well as the result.
      if (w.isVisible()) {
        open = true;
        w.reject();
      }
    });
    return w.exec();
  }

  // visualRect answers in the coordinates of the grid's viewport, so the point is good for events
  // sent to the viewport, not to the list box itself.
  static QPoint centre(CommonListBox* grid, int row, int column) {
    return grid->visualRect(grid->gridModel().index(row, column)).center();
  }

  void click(CCQRXDateChooserWindow& w, int row, int column) {
    QTest::mouseClick(w.ListboxDays()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      centre(w.ListboxDays(), row, column));
    // Lets events still queued by the click run before the test reads the selection or clicks
    // again.
    QApplication::processEvents();
  }

  // Moves the fake clock without waiting, so the gap between two clicks is exact however slowly
  // the test runs.
  static void later(qint64 ms) { qrxtest::doubles().clock->advanceMs(ms); }

  // Reads row by row, from left to right. Empty cells give empty strings, so comparing two lists
  // also compares where each day stands.
  static QStringList dayTexts(CCQRXDateChooserWindow& w) {
    QStringList texts;
    for (int r = 0; r < w.ListboxDays()->RowCount(); ++r)
      for (int c = 0; c < w.ListboxDays()->ColumnCount(); ++c) texts << w.ListboxDays()->Cell(r, c);
    return texts;
  }

  // Reads the date the window is working on, which is apart from the field's date until a choice
  // is handed over.
  static QString shown(const CCQRXDateChooserWindow& w) { return w.mDateToEdit->sqlDate(); }

  FakeDateField field;
  bool open = false;  // the window was still open when the drive ended
};

}  // namespace

TEST_F(CalendarTest, OpensOnTheFieldsDateWithItsDaySelected) {
  CCQRXDateChooserWindow w(field);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("DatePicker"));
  EXPECT_EQ(w.size(), QSize(205, 241));
  EXPECT_TRUE(w.isModal());
  EXPECT_EQ(w.ListboxDays()->geometry(), QRect(20, 75, 165, 114));
  EXPECT_EQ(w.TextFieldYears()->text(), QStringLiteral("2024"));
  // The popup counts from 0, so its index is the month less one: January is 0 and December 11.
  EXPECT_EQ(w.PopupMonths()->currentIndex(), 0);
  EXPECT_EQ(w.PopupMonths()->count(), 12);
  EXPECT_EQ(w.ListboxDays()->RowCount(), 6);
  EXPECT_EQ(w.ListboxDays()->Heading(0), QStringLiteral("M"));
  EXPECT_EQ(w.ListboxDays()->Heading(6), QStringLiteral("S"));
  // January 2024 begins on a Monday; the 20th is a Saturday.
  EXPECT_EQ(w.ListboxDays()->Cell(0, 0), QStringLiteral("1"));
  EXPECT_EQ(w.ListboxDays()->Cell(4, 2), QStringLiteral("31"));
  EXPECT_EQ(w.ListboxDays()->Cell(4, 3), QString());
  // With the 1st in column 0, the 20th is 19 cells on: 19 / 7 gives row 2 and the remainder 5
  // gives column 5.
  EXPECT_EQ(w.LRSelectedCells, (CalendarMonth::Cell{2, 5}));
  EXPECT_FALSE(w.ListboxDays()->CellBold(2, 4));                                // today is in March
  EXPECT_EQ(field.date->sqlDateTime(), QStringLiteral("2024-01-20 09:45:00"));  // never altered
}

TEST_F(CalendarTest, AFieldWithoutADateOpensOnTodayMarkedAndSelected) {
  field.undefined = true;
  CCQRXDateChooserWindow w(field);
  EXPECT_EQ(shown(w), QStringLiteral("2024-03-15"));
  // 1 March 2024 is a Friday: the 15th stands in row 2, column 4.
  EXPECT_EQ(w.ListboxDays()->Cell(2, 4), QStringLiteral("15"));
  EXPECT_TRUE(w.ListboxDays()->CellBold(2, 4));
  EXPECT_EQ(w.LRSelectedCells, (CalendarMonth::Cell{2, 4}));
  // Counts bold cells over the whole grid, so a mark left on a second day would fail too.
  int bold = 0;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) bold += w.ListboxDays()->CellBold(r, c) ? 1 : 0;
  EXPECT_EQ(bold, 1);

  // Choosing a day hands it over through SetDateOnly.
  EXPECT_EQ(run(w,
                [&] {
                  // The 1st stands in column 4, so row 1, column 2 is five cells after it: 6
                  // March.
                  click(w, 1, 2);
                  w.PushButtonOK()->click();
                }),
            QDialog::Accepted);
  ASSERT_EQ(field.handed.size(), 1u);
  EXPECT_EQ(field.handed[0].sqlDate(), QStringLiteral("2024-03-06"));
}

TEST_F(CalendarTest, MonthButtonsPopUpAndYearArrowsBrowse) {
  // Starts on the last day of a year so that one step forward crosses the year and the next one
  // meets a month too short for the 31st.
  field.date = DateTime(2024, 12, 31, 9, 0, 0);
  CCQRXDateChooserWindow w(field);
  w.BtnNextMonth()->click();
  EXPECT_EQ(shown(w), QStringLiteral("2025-01-31"));
  EXPECT_EQ(w.TextFieldYears()->text(), QStringLiteral("2025"));
  EXPECT_EQ(w.PopupMonths()->currentIndex(), 0);
  w.BtnNextMonth()->click();
  EXPECT_EQ(shown(w), QStringLiteral("2025-02-28"));  // the 31st kept inside February
  w.BtnPreviousMonth()->click();
  w.BtnPreviousMonth()->click();
  // The shortened day is kept: going back through January to December gives the 28th, not the 31st
  // the test began with.
  EXPECT_EQ(shown(w), QStringLiteral("2024-12-28"));
  EXPECT_EQ(w.PopupMonths()->currentIndex(), 11);

  w.PopupMonths()->setCurrentIndex(1);  // as the user's choice does
  EXPECT_EQ(shown(w), QStringLiteral("2024-02-28"));
  // February 2024 begins on a Thursday, column 3, so the 29th is 31 cells from the grid's start:
  // row 4, column 3. The leap day is shown although the 28th is the date being edited.
  EXPECT_EQ(w.ListboxDays()->Cell(4, 3), QStringLiteral("29"));

  w.UpDownYears()->upButton()->click();
  EXPECT_EQ(shown(w), QStringLiteral("2025-02-28"));
  EXPECT_EQ(w.TextFieldYears()->text(), QStringLiteral("2025"));

  w.BtnToday()->click();
  EXPECT_EQ(shown(w), QStringLiteral("2024-03-15"));
  EXPECT_TRUE(w.ListboxDays()->CellBold(2, 4));
  EXPECT_EQ(w.LRSelectedCells, (CalendarMonth::Cell{2, 4}));
}

TEST_F(CalendarTest, PreviousFromJanuaryAndYearsDownToMinusOne) {
  // Year 0 puts both the step back from January and the Down arrow right at the lower limit.
  field.date = DateTime(0, 1, 10);
  CCQRXDateChooserWindow w(field);
  w.BtnPreviousMonth()->click();
  EXPECT_EQ(w.mDateToEdit->year(), -1);
  EXPECT_EQ(w.mDateToEdit->month(), 12);
  w.BtnNextMonth()->click();
  EXPECT_EQ(w.mDateToEdit->year(), 0);

  w.UpDownYears()->downButton()->click();
  EXPECT_EQ(w.mDateToEdit->year(), -1);
  EXPECT_EQ(w.TextFieldYears()->text(), QStringLiteral("-1"));
  w.UpDownYears()->downButton()->click();
  EXPECT_EQ(w.mDateToEdit->year(), -1);  // the lowest year Down reaches
  // Two steps up from -1 give 1, so year 0 is counted on the way and not skipped.
  w.UpDownYears()->upButton()->click();
  w.UpDownYears()->upButton()->click();
  EXPECT_EQ(w.mDateToEdit->year(), 1);
}

TEST_F(CalendarTest, TypingInTheYearFieldAndClickingAHeadingChangeNothing) {
  CCQRXDateChooserWindow w(field);
  const QStringList before = dayTexts(w);
  run(w, [&] {
    w.TextFieldYears()->setFocus();
    QTest::keyClicks(w.TextFieldYears(), QStringLiteral("19"));
    EXPECT_EQ(w.TextFieldYears()->text(), QStringLiteral("2024"));
    // Takes a point five pixels inside the second heading. The click goes to the header's own
    // viewport, because the headings are not part of the grid's cells.
    const QPoint heading(w.ListboxDays()->horizontalHeader()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(w.ListboxDays()->horizontalHeader()->viewport(), Qt::LeftButton, {}, heading);
  });
  EXPECT_EQ(shown(w), QStringLiteral("2024-01-20"));
  // Compares the whole grid, so a heading click that sorted or reordered the days would be seen.
  EXPECT_EQ(dayTexts(w), before);
  EXPECT_TRUE(field.handed.empty());
}

TEST_F(CalendarTest, ADoubleClickChoosesTheDayAndCloses) {
  CCQRXDateChooserWindow w(field);
  const int result = run(w, [&] {
    click(w, 1, 1);  // Tuesday 9 January
    // The second click follows on the same cell after 100 ms, within the double click interval,
    // and closes the window without OK.
    later(100);
    click(w, 1, 1);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(open);
  ASSERT_EQ(field.handed.size(), 1u);
  EXPECT_EQ(field.handed[0].sqlDate(), QStringLiteral("2024-01-09"));
}

TEST_F(CalendarTest, ClicksApartOrOnTwoCellsAreSingleClicks) {
  CCQRXDateChooserWindow w(field);
  run(w, [&] {
    click(w, 1, 1);
    later(100);
    // Close enough in time but on a different cell, so it counts as a new first click and just
    // moves the selection.
    click(w, 1, 2);  // another cell within the interval
    EXPECT_EQ(w.LRSelectedCells, (CalendarMonth::Cell{1, 2}));
    later(1000);
    // This pairs with the click on the same cell 1000 ms before, not with the first one. Being on
    // the same cell is not enough once the interval has passed.
    click(w, 1, 2);  // the same cell after the interval
    EXPECT_TRUE(w.isVisible());
  });
  EXPECT_TRUE(open);
  EXPECT_TRUE(field.handed.empty());
}

TEST_F(CalendarTest, AnEmptyCellMovesNoSelectionButItsDoubleClickChoosesTheSelectedDay) {
  CCQRXDateChooserWindow w(field);
  run(w, [&] {
    click(w, 0, 3);  // Thursday 4 January
    // Keeps the click on the 4th from pairing with the next one.
    later(1000);
    // Row 5, column 6 is the 42nd cell and January fills 31 from the first, so it is empty and the
    // selection stays on the 4th.
    click(w, 5, 6);  // no day there
    EXPECT_EQ(w.LRSelectedCells, (CalendarMonth::Cell{0, 3}));
    later(100);
    // The empty cell still counts for the double click. The day handed over is the selected one,
    // the 4th.
    click(w, 5, 6);
  });
  EXPECT_FALSE(open);
  ASSERT_EQ(field.handed.size(), 1u);
  EXPECT_EQ(field.handed[0].sqlDate(), QStringLiteral("2024-01-04"));
}

TEST_F(CalendarTest, AMonthChangeDiscardsASingleClick) {
  CCQRXDateChooserWindow w(field);
  run(w, [&] {
    click(w, 1, 1);
    w.BtnNextMonth()->click();
    w.PushButtonOK()->click();
  });
  ASSERT_EQ(field.handed.size(), 1u);
  // The click selected 9 January, but the month change starts from the date being edited, 20
  // January. OK therefore hands over 20 February and not the 9th.
  EXPECT_EQ(field.handed[0].sqlDate(), QStringLiteral("2024-02-20"));
}

TEST_F(CalendarTest, CancelEscapeAndTheCloseBoxHandNothingBack) {
  const std::vector<std::function<void(CCQRXDateChooserWindow&)>> closers = {
      [](CCQRXDateChooserWindow& w) { w.PushButtonCancel()->click(); },
      [](CCQRXDateChooserWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
      [](CCQRXDateChooserWindow& w) { w.close(); },
  };
  for (const auto& closeIt : closers) {
    CCQRXDateChooserWindow w(field);
    // The fixture lives through all three passes, so the flag is cleared before each run.
    open = false;
    const int result = run(w, [&] {
      // Month, year and day are all changed first, so that a closer which handed something back
      // would have a different date to give.
      w.BtnNextMonth()->click();
      w.UpDownYears()->upButton()->click();
      click(w, 2, 2);
      closeIt(w);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // False here means the closer itself ended the window and run did not have to reject it.
    EXPECT_FALSE(open);
    EXPECT_TRUE(field.handed.empty());
    EXPECT_EQ(field.date->sqlDateTime(), QStringLiteral("2024-01-20 09:45:00"));
  }
}

TEST_F(CalendarTest, ReturnActsAsOk) {
  CCQRXDateChooserWindow w(field);
  run(w, [&] {
    click(w, 3, 0);  // Monday 22 January
    QTest::keyClick(&w, Qt::Key_Return);
  });
  ASSERT_EQ(field.handed.size(), 1u);
  EXPECT_EQ(field.handed[0].sqlDate(), QStringLiteral("2024-01-22"));
}

TEST_F(CalendarTest, AWindowBuiltFromADateKeepsTheChosenDay) {
  CCQRXDateChooserWindow w(DateTime(2023, 7, 4, 12, 0, 0));
  // Without a client there is no SetDateOnly to receive the day; the result is read from
  // ChosenDate, which is empty until a day is chosen.
  EXPECT_FALSE(w.ChosenDate().has_value());
  const int result = run(w, [&] {
    click(w, 2, 3);  // July 2023 begins on a Saturday: row 2, column 3 is the 13th
    later(50);
    click(w, 2, 3);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  ASSERT_TRUE(w.ChosenDate().has_value());
  // The day changes while the time given at construction, 12:00:00, is carried over.
  EXPECT_EQ(w.ChosenDate()->sqlDateTime(), QStringLiteral("2023-07-13 12:00:00"));
}

TEST_F(CalendarTest, ThePaintedSelectionAndTodaysMark) {
  // Makes today the selected day as well, so one cell shows both the highlight and the red mark.
  field.undefined = true;
  CCQRXDateChooserWindow w(field);
  QWidget other;
  other.resize(50, 50);
  run(w, [&] {
    w.activateWindow();
    // Activation depends on the window system and may not come. The colour checks run only when it
    // did.
    const bool calendarActive = QTest::qWaitForWindowActive(&w);
    CommonListBox* grid = w.ListboxDays();
    const QRect today = grid->visualRect(grid->gridModel().index(2, 4));
    const QRect plain = grid->visualRect(grid->gridModel().index(2, 3));
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    QImage image = grid->viewport()->grab().toImage();
    if (calendarActive) {
      // Samples near the cell's corner, where the background shows rather than the digits.
      EXPECT_EQ(image.pixelColor(today.topLeft() + QPoint(2, 2)), highlight);
    }
    // Looks for one clearly red pixel. It reads image by reference, so it searches whichever grab
    // was stored last.
    const auto hasRed = [&](const QRect& r) {
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
        }
      return false;
    };
    EXPECT_TRUE(hasRed(today));
    EXPECT_FALSE(hasRed(plain));

    // Another window in front: the selection turns light grey.
    other.show();
    other.activateWindow();
    const bool otherActive = QTest::qWaitForWindowActive(&other);
    // Both conditions are needed: the grey is expected only when the other window took the
    // activation and the calendar lost it.
    if (otherActive && !w.isActiveWindow()) {
      image = grid->viewport()->grab().toImage();
      EXPECT_EQ(image.pixelColor(today.topLeft() + QPoint(2, 2)), QColor(0xD4, 0xD4, 0xD4));
    }
  });
}

// The grid keeps its designed size, and every day number shows whole in
// it: six weeks without scrolling, no number cut to an ellipsis, today's
// bold one included.
TEST_F(CalendarTest, EveryDayNumberShowsWhole) {
  // December 2024 begins on a Sunday: its 31st stands in the sixth week.
  // March 2024 holds today, the 15th, in bold.
  for (const DateTime& shown : {DateTime(2024, 12, 20), DateTime(2024, 3, 31), DateTime(2023, 2, 1)}) {
    SCOPED_TRACE(shown.sqlDate().toStdString());
    // The window reads the field's date when it is built, so this must come before the
    // constructor.
    field.date = shown;
    CCQRXDateChooserWindow w(field);
    run(w, [&] {
      CommonListBox* grid = w.ListboxDays();
      EXPECT_EQ(grid->geometry(), QRect(20, 75, 165, 114));
      EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
      const QRect viewport = grid->viewport()->rect();
      // Counting the days keeps the loop from passing on an empty or partly filled grid, since
      // empty cells are skipped.
      int days = 0;
      for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColumnCount(); ++c) {
          const QString day = grid->Cell(r, c);
          if (day.isEmpty()) continue;
          ++days;
          SCOPED_TRACE(day.toStdString());
          const QRect cell = grid->visualRect(grid->gridModel().index(r, c));
          EXPECT_TRUE(viewport.contains(cell)) << "row " << r << " is cut off";
          QFont font = grid->font();
          // Measures with the weight the cell is drawn in, because bold digits can be wider than
          // plain ones.
          font.setBold(grid->CellBold(r, c));
          const QFontMetrics metrics(font);
          // The padding is counted on both sides of the number.
          EXPECT_LE(metrics.horizontalAdvance(day) + 2 * CommonListBox::kCellTextPadding, cell.width());
          EXPECT_LE(metrics.height(), cell.height());
        }
      EXPECT_EQ(days, shown.daysInMonth());
    });
  }
}

TEST_F(CalendarTest, OpensJustUnderTheField) {
  QWidget window;
  window.setGeometry(140, 90, 400, 300);
  QWidget panel(&window);
  panel.setGeometry(10, 20, 300, 200);
  QWidget dateField(&panel);
  dateField.setGeometry(30, 40, 127, 22);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CCQRXDateChooserWindow w(field);
  w.PlaceUnder(dateField);
  // Adds up the offsets of the nested widgets: the field's left edge is 10 + 30 and its lower edge
  // 20 + 40 + 22 from the window's corner. The window's actual position is used in case the window
  // system placed it elsewhere.
  EXPECT_EQ(w.geometry().topLeft(), window.geometry().topLeft() + QPoint(10 + 30, 20 + 40 + 22));
  EXPECT_EQ(w.size(), QSize(205, 241));
}

TEST_F(CalendarTest, OpensAboveAFieldAtTheScreensBottomRight) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  // Leaves too little room on two sides: the field ends about 28 pixels above the bottom of the
  // screen area and starts about 150 from its right edge, while the calendar is 241 high and 205
  // wide.
  window.setGeometry(area.right() - 300, area.bottom() - 150, 290, 140);
  QWidget dateField(&window);
  dateField.setGeometry(150, 100, 127, 22);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CCQRXDateChooserWindow w(field);
  w.PlaceUnder(dateField);
  const QRect fieldOnScreen(window.geometry().topLeft() + QPoint(150, 100), dateField.size());
  EXPECT_LT(w.geometry().bottom(), fieldOnScreen.top());
  // Being above the field is not enough; the calendar must also have moved left to lie wholly
  // inside the screen area.
  EXPECT_TRUE(area.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
  EXPECT_EQ(w.size(), QSize(205, 241));
}
