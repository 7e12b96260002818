// In-place editing of a record list's cells, on SQLite and PostgreSQL, the
// stored values read back on a connection of their own: the slow second
// click that opens an editor, the end of an edit written as one UPDATE by
// key (texts, numbers, check boxes, combo boxes), the owner's events, the
// texts refused, aliased lists, expressions holding commas, and the write
// right.
#include "CellEditingSupport.h"

#include <QTimer>

#include <QApplication>
#include <QLineEdit>

using namespace listtest;

namespace {

// Columns 0–10 of the kinds table, by its alias.
const char* kColumns = "g.\"Genre Id\",g.name,g.rating,g.score,g.price,g.active,g.flag,g.flagtext,g.released,"
                       "g.playtime,g.artistid";

class CellEditing : public KindsListFixture {
protected:
  // The kinds table in id order, drawn, the events so far forgotten.
  CCQRXList& kinds(const QString& editable, const QString& format = QString(), const QString& columns = q(kColumns)) {
    CCQRXList& l = makeList(q("\"Genre; Mix\" g"), columns, q("g.\"Genre Id\" asc"), [&](CCQRXList& l) {
      l.mEditableColumns = editable;
      l.mColumnFormat = format;
    });
    return drawn(l);
  }
  // Types the text into the cell as an ended edit leaves it.
  void edit(qint64 row, qint64 column, const QString& text) {
    grid().setCell(row, column, text);
    list->inListbox_CellAction(grid(), row, column);
  }
  QString value(const QString& column, qint64 id) { return kindValue(scratch, column, id); }
  // Two clicks on the cell, the second after the double-click interval:
  // the editor it asks for, if any, once no further click came.
  void slowClick(qint64 row, qint64 column, qint64 x = 40) {
    list->inListbox_CellClick(grid(), row, column, x, 5);
    clock().advanceMs(600);
    list->inListbox_CellClick(grid(), row, column, x, 5);
    waitForPendingEdit();
  }
  void waitForPendingEdit() {
    QTest::qWaitFor([this] { return !list->TimerEditCell()->isActive(); });
  }
  qrxtest::FakeClock& clock() { return *qrxtest::doubles().clock; }
  QString trueText() const { return isPostgres() ? q("true") : q("1"); }
};

TEST_P(CellEditing, TypedValuesAreStoredExactlyByKindAndStampTheRecord) {
  kinds(q("F,T,T,T,T,T,T,T,T,T,T"));
  clock().advanceMs(1000);
  const QString quoted = q("Rock 'n' Roll; drop table artist; --");
  edit(0, 1, quoted);
  EXPECT_EQ(value(q("name"), 1), quoted);
  EXPECT_EQ(grid().Cell(0, 1), quoted);  // the page was read again
  EXPECT_EQ(cells.events, QStringList({q("BeforeCellAction 0,1,1"), q("AfterCellAction 0,1,1")}));
  EXPECT_TRUE(value(q("_modificationdate"), 1).startsWith(q("2024-03-15")));
  EXPECT_EQ(value(q("__last_user_id"), 1), q("-1"));
  EXPECT_EQ(value(q("_modificationdate"), 2), q("<NULL>"));  // only that record

  edit(1, 2, q("1,234"));
  edit(1, 3, q("2.75"));
  edit(1, 4, q("4.25"));
  edit(1, 8, q("2022-03-04"));
  edit(1, 9, q("12:15:00"));
  edit(0, 2, q("null"));
  EXPECT_EQ(value(q("rating"), 2), q("1234"));
  EXPECT_EQ(value(q("score"), 2), q("2.75"));
  EXPECT_EQ(value(q("cast(price as numeric)"), 2), q("4.25"));
  EXPECT_TRUE(value(q("released"), 2).startsWith(q("2022-03-04")));
  EXPECT_EQ(value(q("playtime"), 2), q("12:15:00"));
  EXPECT_EQ(value(q("rating"), 1), q("<NULL>"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  EXPECT_EQ(scratch.count(q("artist")), 60);
}

TEST_P(CellEditing, AnEmptiedCellWritesNothingShowsTheOldValueAndMovesOn) {
  kinds(q("F,T,T"));
  edit(1, 1, QString());
  EXPECT_EQ(value(q("name"), 2), q("Jazz"));
  EXPECT_EQ(value(q("_modificationdate"), 2), q("<NULL>"));
  EXPECT_EQ(grid().Cell(1, 1), q("Jazz"));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(1, 2));
  EXPECT_EQ(cells.events, QStringList({q("BeforeCellAction 1,1,2"), q("AfterCellAction 1,1,2")}));
}

TEST_P(CellEditing, TypingInTheEditorAndTabWritesAndGoesToTheNextCell) {
  kinds(q("F,T,T"));
  slowClick(0, 1);
  ASSERT_EQ(editing(), Utilitaires::CellCoordinates(0, 1));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, q("Soul"));
  QTest::keyClick(editor, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(value(q("name"), 1), q("Soul"));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 2));
  EXPECT_EQ(cells.eventsStartingWith(q("AfterCellAction")), QStringList({q("AfterCellAction 0,1,1")}));
}

TEST_P(CellEditing, CheckBoxesWriteTheEnginesLiteralsByColumnKind) {
  kinds(q(",,,,,T,T,T"), q(",,,,,CHECK,CHECK,CHECK"));
  for (const qint64 column : {5, 6, 7}) {
    grid().setCellCheck(0, column, true);
    list->inListbox_CellAction(grid(), 0, column);
  }
  EXPECT_EQ(scratch.count(q("\"Genre; Mix\""), q("\"Genre Id\"=1 and active")), 1);
  EXPECT_EQ(value(q("flag"), 1), q("1"));
  EXPECT_EQ(value(q("flagtext"), 1), trueText());
  grid().setCellCheck(1, 6, false);
  list->inListbox_CellAction(grid(), 1, 6);
  EXPECT_EQ(value(q("flag"), 2), q("0"));
  // A check-box column without an edit code: the grid's toggle is not stored.
  delete list;
  list = nullptr;
  kinds(QString(), q(",,,,,CHECK"));
  grid().setCellCheck(1, 5, false);
  list->inListbox_CellAction(grid(), 1, 5);
  EXPECT_EQ(scratch.count(q("\"Genre; Mix\""), q("\"Genre Id\"=2 and active")), 1);
  EXPECT_EQ(grid().Cell(1, 5), q("1"));  // shown as stored, ticked when painted
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(CellEditing, AComboBoxWritesTheKeyOfItsChoiceAndNothingForAnotherText) {
  cells.comboColumn = 10;
  cells.combo = ChoiceDictionary{{2, q("Artist 01")}, {3, q("Artist 02")}};
  kinds(QString());
  const auto click = [this](qint64 row, qint64 column) {
    const QRect cell = grid().visualRect(grid().gridModel().index(int(row), int(column)));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  };
  grid().setColumnWidths(q("20,20,20,20,20,20,20,20,20,20,120"));
  click(0, 10);
  ASSERT_TRUE(grid().insideCombobox);
  grid().insideCombobox->CB()->setCurrentIndex(1);
  emit grid().insideCombobox->CB()->activated(1);
  EXPECT_EQ(value(q("artistid"), 1), q("3"));
  EXPECT_FALSE(grid().isEditingCell());  // no move to another cell after a choice

  click(1, 10);
  ASSERT_TRUE(grid().insideCombobox);
  grid().insideCombobox->CB()->lineEdit()->setText(q("Nobody"));
  EXPECT_EQ(value(q("artistid"), 2), q("2"));
  EXPECT_TRUE(cells.asked.contains(q("ValuesForCombobox 0,10,1")));
}

TEST_P(CellEditing, TheOwnerMayStopTheWriteAndRowsWithoutARecordAreNotWritten) {
  kinds(q("F,T"));
  cells.stopWrite = true;
  edit(0, 1, q("Funk"));
  EXPECT_EQ(value(q("name"), 1), q("Rock"));
  EXPECT_EQ(cells.events, QStringList({q("BeforeCellAction 0,1,1"), q("AfterCellAction 0,1,1")}));

  cells.events.clear();
  for (const QVariant& tag : {QVariant(qint64(0)), QVariant(q("7"))}) {
    grid().setRowTag(1, tag);
    edit(1, 1, q("Funk"));
  }
  EXPECT_TRUE(cells.events.isEmpty());
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts().at(0).startsWith(CCQRXList::kAddingRecordNotHandledYet()));
  EXPECT_EQ(value(q("name"), 2), q("Jazz"));
}

// Each text is read by the reader of typed values for its column; one it
// refuses writes nothing and is alerted in its words, naming the field and
// the text.
TEST_P(CellEditing, TextsThatAreNoValueOfTheirFieldAreRefusedWithAnAlert) {
  kinds(q("F,T,T,T,T,T,T,T,T,T,T"));
  const struct {
    qint64 column;
    const char* field;
    const char* text;
    const char* why;
  } cases[] = {
      {2, "rating", "12x", "is not a number"},
      {2, "rating", "1; delete from artist", "is not a number"},
      {2, "rating", "99999999999999999999", "is beyond the numbers the field holds"},
      {5, "active", "banana", "is neither true nor false"},
      {8, "released", "2/30/2016", "is not a date"},  // a day February lacks
      {8, "released", "3/4/022", "is not a date"},    // a year half typed
      {9, "playtime", "25:00", "is not a time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const qsizetype before = alerts().size();
    edit(0, c.column, q(c.text));
    ASSERT_EQ(alerts().size(), before + 1);
    const QString alert = alerts().last();
    EXPECT_TRUE(alert.startsWith(q("The value of \"%1\" %2").arg(q(c.field), q(c.why)))) << alert.toStdString();
    EXPECT_TRUE(alert.contains(q("\"%1\"").arg(q(c.text)))) << alert.toStdString();
  }
  EXPECT_EQ(value(q("rating"), 1), q("5"));
  EXPECT_EQ(value(q("_modificationdate"), 1), q("<NULL>"));
  EXPECT_EQ(scratch.count(q("artist")), 60);
}

// A key no linked record has is refused by the database and named by its
// link, as a page names it; the row keeps its key.
TEST_P(CellEditing, AKeyNoLinkedRecordHasIsNamedByItsLink) {
  if (!isPostgres()) db->EnableForeignKeys();
  kinds(q("F,T,T,T,T,T,T,T,T,T,T"));
  edit(0, 10, q("9999"));
  ASSERT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("No record of \"artist\" has the key 9999\n"))) << alerts()[0].toStdString();
  EXPECT_EQ(value(q("artistid"), 1), q("1"));
}

// Dates, times and numbers typed in the user's forms are stored in their
// column's one form, as a page stores them.
TEST_P(CellEditing, DatesAndTimesAreReadInTheUsersFormAndStoredInTheColumnsForm) {
  kinds(q("F,T,T,T,T,T,T,T,T,T,T"));
  const struct {
    qint64 column;
    const char* field;
    const char* text;
    const char* stored;
  } cases[] = {
      {8, "released", "3/4/2022", "2022-03-04"},
      {8, "released", "3/4/16", "2016-03-04"},  // a two-digit year of this era
      {8, "released", "12/31/99", "1999-12-31"},
      {9, "playtime", "7:05 PM", "19:05:00"},
      {9, "playtime", "7:05", "07:05:00"},
      {4, "cast(price as numeric)", "1,234.5", "1234.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    edit(1, c.column, q(c.text));
    EXPECT_TRUE(value(q(c.field), 2).startsWith(q(c.stored))) << value(q(c.field), 2).toStdString();
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(CellEditing, ColumnsAfterAnExpressionHoldingACommaWriteTheirOwnField) {
  kinds(q("F,T,T"), QString(), q("g.\"Genre Id\",coalesce(g.name,'-'),g.rating"));
  edit(2, 2, q("9"));
  EXPECT_EQ(value(q("rating"), 3), q("9"));
  // The expression itself names no field: nothing is written, the events
  // after the write still come.
  edit(0, 1, q("Funk"));
  EXPECT_EQ(value(q("name"), 1), q("Rock"));
  EXPECT_EQ(cells.events.last(), q("AfterCellAction 0,1,1"));
  EXPECT_FALSE(cells.events.contains(q("BeforeCellAction 0,1,1")));
}

TEST_P(CellEditing, WithoutTheWriteRightNoEditorOpensAndNothingIsWritten) {
  loginAnn(scratch, *db, {});
  ASSERT_FALSE(HasFatalFailure());
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("Genre; Mix"), q("*"), true, true, true, true, true},
                                              {q("Genre; Mix"), q("name"), true, true, true, false, true}};
  kinds(q("F,T,T"));
  slowClick(0, 1);
  EXPECT_FALSE(grid().isEditingCell());
  edit(0, 1, q("Funk"));
  EXPECT_EQ(value(q("name"), 1), q("Rock"));
  edit(0, 2, q("4"));
  EXPECT_EQ(value(q("rating"), 1), q("4"));
  slowClick(1, 2);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(1, 2));
}

TEST_P(CellEditing, ASlowSecondClickOnTheSameRowOpensTheEditor) {
  kinds(q("F,T,NM"));
  clock().advanceMs(1000);
  const auto click = [this](qint64 row, qint64 column, qint64 afterMs) {
    clock().advanceMs(afterMs);
    return list->inListbox_CellClick(grid(), row, column, 40, 5);
  };
  EXPECT_FALSE(click(0, 1, 0));  // first click
  EXPECT_FALSE(grid().isEditingCell());
  EXPECT_EQ(list->mLastRowClic, 0);
  EXPECT_FALSE(click(0, 1, 100));  // a double click opens the record, not the cell
  EXPECT_FALSE(grid().isEditingCell());
  click(1, 1, 100);  // after either, a first click again
  click(0, 1, 600);  // another row
  EXPECT_FALSE(grid().isEditingCell());
  click(0, 1, 600);
  click(0, 1, 600);
  // The editor waits for the double-click interval to pass with no click.
  EXPECT_TRUE(list->TimerEditCell()->isActive());
  EXPECT_FALSE(grid().isEditingCell());
  waitForPendingEdit();
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 1));
  endEditing();
  ASSERT_FALSE(grid().isEditingCell());
  // A slow second click that is the first of a double click edits nothing.
  click(0, 1, 600);
  click(0, 1, 600);
  ASSERT_TRUE(list->TimerEditCell()->isActive());
  click(0, 1, 100);
  EXPECT_FALSE(list->TimerEditCell()->isActive());
  EXPECT_FALSE(grid().isEditingCell());
  click(1, 1, 600);  // a first click again

  // "NM": only an empty cell (the third record has no rating).
  slowClick(0, 2);
  EXPECT_FALSE(grid().isEditingCell());
  slowClick(2, 2);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(2, 2));
}

// The mouse on the grid: a row clicked once, then double-clicked on an
// editable cell a while later. The first click of the double click is a
// slow second click, yet the double click opens the record and no editor.
TEST_P(CellEditing, ADoubleClickOnAnEditableCellOpensTheRecordAndNeverEditsIt) {
  kinds(q("F,T,T"));
  clock().advanceMs(1000);
  const QPoint cell = grid().visualRect(grid().model()->index(0, 1)).center();
  QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  ASSERT_TRUE(grid().Selected(0));
  clock().advanceMs(600);
  QTest::mouseDClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  ASSERT_EQ(cells.opened.size(), 1);
  EXPECT_TRUE(cells.opened.first().endsWith(q("Genre; Mix 1"))) << cells.opened.first().toStdString();
  EXPECT_FALSE(list->TimerEditCell()->isActive());
  EXPECT_FALSE(grid().isEditingCell());
  EXPECT_EQ(value(q("name"), 1), q("Rock"));
}

TEST_P(CellEditing, ClicksOnCheckBoxesComboBoxesAndPopupMenusAreTheGrids) {
  cells.comboColumn = 1;
  cells.combo = ChoiceDictionary{{1, q("Rock")}};
  cells.popupColumn = 2;
  cells.popup = ChoiceDictionary{{5, q("five")}};
  kinds(q("F,T,T"), q(",,,,,CHECK"));
  slowClick(0, 1);
  slowClick(0, 2);
  EXPECT_FALSE(grid().isEditingCell());

  // A check-box column that is not editable: its box zone selects the row
  // and keeps the box; elsewhere the click is not the list's.
  grid().setSelected(0, true);
  list->RefreshSelectedRowIDsAndOffsets();
  EXPECT_TRUE(list->inListbox_CellClick(grid(), 1, 5, 10, 5));
  EXPECT_TRUE(grid().Selected(0));
  EXPECT_TRUE(grid().Selected(1));
  EXPECT_EQ(list->CountSelection(), 2);
  EXPECT_FALSE(list->inListbox_CellClick(grid(), 2, 5, 30, 5));
  EXPECT_FALSE(list->inListbox_CellClick(grid(), 2, 5, 6, 5));
}

INSTANTIATE_TEST_SUITE_P(Engines, CellEditing, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
