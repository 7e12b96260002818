// The display texts of a list's rows (FormatLine) by format code and field
// type, the owner's raw cells, the rows of unsaved son pages, the paint
// plans of the cells, one painted grid, and the aggregate events.
#include "ListDataFixture.h"

#include "list/ListPaint.h"

#include <QPainter>
#include <QSignalSpy>

using namespace listtest;

namespace {

class ListFormat : public ListFixture {
protected:
  // The display text and raw value of one expression of album 1 under a
  // column reference and a code.
  std::pair<QString, QVariant> format(const QString& reference, const QString& expression, const QString& code) {
    list->mColumnFields = reference;
    list->mColumnFormat = code;
    const RecordSetPtr rows = db->SQLSelect(q("select ") + expression + q(" from album al where al.albumid=1"));
    EXPECT_NE(rows, nullptr) << expression.toStdString();
    if (rows == nullptr) return {};
    QStringList texts;
    QVariantList values;
    list->FormatLine(*rows, 1, 1, rows->FieldCount(), texts, values);
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(values.size(), 1);
    return {texts.value(0), values.value(0)};
  }
  // An expression shown under a column reference and a code.
  struct Case {
    const char* reference;
    const char* expression;
    const char* code;
    const char* shown;
  };
  void expectShown(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
      EXPECT_EQ(format(q(c.reference), q(c.expression), q(c.code)).first, q(c.shown))
          << c.expression << " / " << c.code;
  }
};

TEST_P(ListFormat, TextsByCodeAndFieldType) {
  makeList(q("album al"), q("al.title"));
  owner.rawAnswerPrefix = q("raw ");
  ASSERT_TRUE(scratch.exec(isPostgres() ? q("UPDATE album SET cover='\\x0102' WHERE albumid=1")
                                        : q("UPDATE album SET cover=x'0102' WHERE albumid=1")));
  expectShown({
      {"al.title", "al.title", "", "Title 01"},
      {"al.title", "al.title", "MOVE", "≣"},                                // a known field, through the alias
      {"upper(al.title)", "upper(al.title) as shout", "MOVE", "TITLE 01"},  // no field: unchanged
      {"al.title", "al.title", " PICT", "Title 01"},                        // blanks around a code are removed
      {"al.released", "al.released", "SQLDATE", "2020-01-02"},
      {"al.price", "al.price", "MONEY", "1.50"},
      {"al.cover", "al.cover", "", "🎑"},
      {"al.cover", "al.__list_line_color", "", ""},  // NULL
      {"zero", "0 as zero", "NOZERO", ""},
      {"zero", "'0.00' as zero", "NOZERO", ""},
      {"zero", "'' as zero", "NOZERO", ""},
      {"zero", "'abc' as zero", "NOZERO", ""},
      {"zero", "'12abc' as zero", "NOZERO", "12abc"},
      {"amount", "'3.5' as amount", "money", "3.50"},
      {"amount", "'0' as amount", "MONEY", ""},
      {"al.title", "al.title", "RAW", "raw RAW:Title 01"},
      {"al.title", "al.title", "raw", "raw raw:Title 01"},
      {"al.title", "al.title", "[2]", "raw 2:Title 01"},
      {"x", "'x' as x", "[GRAW]", "raw GRAW:x"},
  });
  EXPECT_EQ(owner.rawCalls.first(), q("0,0,Title 01,RAW"));  // row and column from 0
  // The raw value goes to the values, the bytes of a blob included.
  EXPECT_EQ(format(q("al.cover"), q("al.cover"), QString()).second.toByteArray(), QByteArray("\x01\x02"));
  EXPECT_FALSE(format(q("al.cover"), q("al.__list_line_color"), QString()).second.isValid());
  // Without a handler the owner's cells are empty.
  owner.rawAnswerPrefix.reset();
  EXPECT_EQ(format(q("al.title"), q("al.title"), q("RAW")).first, QString());
}

// SQLite gives a value of no declared type (an expression, a column
// declared without a type) its own kind: bytes show their size, never
// their reading as text; the value itself goes to the values.
TEST_P(ListFormat, BytesOfNoDeclaredTypeShowTheirSize) {
  if (isPostgres()) GTEST_SKIP() << "every PostgreSQL value has its column's type";
  makeList(q("album al"), q("al.title"));
  expectShown({
      {"raw", "x'00ff10' as raw", "", "(3 bytes)"},
      {"raw", "x'ff' as raw", "", "(1 byte)"},
      {"raw", "x'' as raw", "", "(0 bytes)"},
      {"raw", "42 as raw", "", "42"},
      {"raw", "2.0 as raw", "", "2.0"},
      {"raw", "'plain' as raw", "", "plain"},
  });
  EXPECT_EQ(format(q("raw"), q("x'00ff10' as raw"), QString()).second.toByteArray(), QByteArray::fromHex("00ff10"));
}

TEST_P(ListFormat, AnUtf8DatabaseHoldsWindowsAnsiBytes) {
  makeList(q("album"), q("album.title"));
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET title='caf\u00e9' WHERE albumid=1")));
  db->databaseEncoding = q("utf8");
  EXPECT_EQ(format(q("album.title"), q("al.title"), QString()).first, q("caf\u00c3\u00a9"));
  db->databaseEncoding = q("UTF8");  // the comparison respects case
  EXPECT_EQ(format(q("album.title"), q("al.title"), QString()).first, q("caf\u00e9"));
}

// A fill or an export formats its rows within one run, which works each
// column out once: the texts still follow the columns, codes and record
// sets that change within the run, and the next run reads the schema model
// afresh.
TEST_P(ListFormat, ARunFollowsChangedColumnsAndTheNextOneTheSchema) {
  makeList(q("album al"), q("al.title"));
  {
    CCQRXList::FormattingRun run(*list);
    EXPECT_EQ(format(q("al.title"), q("al.title"), q("MOVE")).first, q("≣"));
    EXPECT_EQ(format(q("al.title"), q("al.title"), QString()).first, q("Title 01"));
    EXPECT_EQ(format(q("al.price"), q("al.price"), q("MONEY")).first, q("1.50"));
    EXPECT_EQ(format(q("zero"), q("0 as zero"), q("NOZERO")).first, QString());
    EXPECT_EQ(format(q("zero"), q("'12abc' as zero"), q("NOZERO")).first, q("12abc"));
    EXPECT_EQ(format(q("al.shade"), q("'0' as shade"), q("NOZERO")).first, QString());  // not in the model
  }
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE album ADD COLUMN shade VARCHAR(20)")));
  db->Refresh();
  CCQRXList::FormattingRun run(*list);
  EXPECT_EQ(format(q("al.shade"), q("'0' as shade"), q("NOZERO")).first, q("0"));  // a text field keeps its zero
}

// "CURRENCY" is the amount in the user's locale, for number and currency
// fields and for columns the schema model does not know, and so is a
// currency or decimal field without a code (as pages show it, in every
// list, included ones too); a NULL shows nothing. "MONEY" shows the same
// amount, nothing for zero.
TEST_P(ListFormat, TheCurrencyCodeShowsAmountsInTheUsersLocale) {
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE album ADD COLUMN cost ") + (isPostgres() ? q("money") : q("CURRENCY"))));
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET cost=1234.5 WHERE albumid=1")));
  db->Refresh();
  makeList(q("album al"), q("al.title"));
  expectShown({
      {"al.price", "al.price", "CURRENCY", "1.50"},          // a decimal field
      {"al.cost", "al.cost", "currency", "1,234.50"},        // a currency field
      {"total", "1234.5 as total", "CURRENCY", "1,234.50"},  // no field
      {"al.price", "al.__list_line_color", "CURRENCY", ""},  // NULL
      {"al.cost", "al.cost", "", "1,234.50"},                // no code
      {"al.price", "al.price", "", "1.50"},
      {"al.price", "al.__list_line_color", "", ""},
      {"al.cost", "al.cost", "MONEY", "1,234.50"},
      {"al.cost", "al.cost - al.cost", "MONEY", ""},  // nothing for zero
      {"al.cost", "al.cost * -1", "MONEY", "-1,234.50"},
      {"al.title", "al.title", "CURRENCY", "Title 01"},  // a text field keeps its text
  });
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  EXPECT_EQ(format(q("al.cost"), q("al.cost"), q("CURRENCY")).first, q("1.234,50"));
  EXPECT_EQ(format(q("al.cost"), q("al.cost"), QString()).first, q("1.234,50"));
  EXPECT_EQ(format(q("al.price"), q("al.price"), QString()).first, q("1,50"));
  EXPECT_EQ(format(q("al.cost"), q("al.cost"), q("MONEY")).first, q("1.234,50"));
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

// A son page window not yet saved: its fields are the row's values.
class UnsavedSonPage : public FakePageWindow {
public:
  QString GetFieldValue(const QString& reference) override { return q("page:") + reference; }
};

TEST_P(ListFormat, RowsOfUnsavedSonPagesComeFromTheirWindows) {
  CCQRXList& l = makeList(q("album"), q("album.title,album.price"), QString(), [](CCQRXList& l) {
    l.mFatherFieldName = q("artist.artistid");
    l.mSonFieldName = q("album.artistid");
    l.mSonRowtagTableAndField = q("album.albumid");
  });
  UnsavedSonPage first, second;
  l.pOpenedQRXPages = {&first, &second};
  l.RedrawListbox(true, false);
  EXPECT_EQ(grid().RowCount(), 2);
  EXPECT_EQ(grid().Cell(1, 0), q("page:album.title"));
  EXPECT_EQ(l.InfosText() != nullptr, true);
  EXPECT_EQ(l.mActualRecordCount, 2);
}

TEST(ListPaintPlans, BackgroundByCode) {
  using ListPaint::BackgroundPlan;
  struct Case {
    const char* code;
    const char* text;
    bool nullValue, selected;
    bool answer, selection, nullMarker, swatch, tick, ownerDraws;
    BackgroundPlan::Picture picture;
  };
  const Case cases[] = {
      {"", "plain", false, true, false, false, false, false, false, false, BackgroundPlan::NoPicture},
      {"COLOR", "&h0000FF00", false, true, true, false, false, true, false, false, BackgroundPlan::NoPicture},
      {"color", "green", false, false, false, false, false, false, false, false, BackgroundPlan::NoPicture},
      {"CHECK", "TRUE", false, false, false, false, false, false, true, false, BackgroundPlan::NoPicture},
      {"CHECK", "0", false, false, false, false, false, false, false, false, BackgroundPlan::NoPicture},
      {"GRAW", "x", false, true, true, true, false, false, false, true, BackgroundPlan::NoPicture},
      {"MOVE", "≣", false, true, true, true, false, false, false, false, BackgroundPlan::NoPicture},
      {"PICT", "data", false, false, true, false, false, false, false, false, BackgroundPlan::Natural},
      {"SMALLPICT", "data", false, true, true, true, false, false, false, false, BackgroundPlan::Scaled},
      {" PICT", "data", false, false, false, false, false, false, false, false, BackgroundPlan::NoPicture},
      {"COLOR", "", true, true, true, true, true, false, false, false, BackgroundPlan::NoPicture},  // NULL first
  };
  for (const Case& c : cases) {
    ListPaint::CellFacts facts;
    facts.code = q(c.code);
    facts.text = q(c.text);
    facts.nullValue = c.nullValue;
    facts.showNulls = true;
    facts.rowSelected = c.selected;
    const BackgroundPlan plan = ListPaint::planBackground(facts);
    SCOPED_TRACE(std::string(c.code) + " / " + c.text);
    EXPECT_EQ(plan.answer, c.answer);
    EXPECT_EQ(plan.selection, c.selection);
    EXPECT_EQ(plan.nullMarker, c.nullMarker);
    EXPECT_EQ(plan.swatch.has_value(), c.swatch);
    EXPECT_EQ(plan.tickCheck, c.tick);
    EXPECT_EQ(plan.ownerDraws, c.ownerDraws);
    EXPECT_EQ(plan.picture, c.picture);
  }
  ListPaint::CellFacts nullShownAsText;
  nullShownAsText.nullValue = true;  // allowShowNULLs off
  EXPECT_FALSE(ListPaint::planBackground(nullShownAsText).nullMarker);
  ListPaint::CellFacts coloured;
  coloured.lineColour = q("&h00FF0000");
  EXPECT_EQ(ListPaint::planBackground(coloured).lineColour, QColor(255, 0, 0));
}

TEST(ListPaintPlans, TextByCode) {
  struct Case {
    const char* code;
    const char* text;
    bool answer, handle, multiLine;
  };
  const Case cases[] = {
      {"", "x", false, false, false},    {"COLOR", "x", true, false, false},     {"CHECK", "x", true, false, false},
      {"PICT", "x", true, false, false}, {"SMALLPICT", "x", true, false, false}, {"GRAW", "x", true, false, false},
      {"MOVE", "≣", true, true, false},  {"RAW", "one", false, false, false},    {"RAW", "one\rtwo", true, false, true},
  };
  for (const Case& c : cases) {
    ListPaint::CellFacts facts;
    facts.code = q(c.code);
    facts.text = q(c.text);
    const ListPaint::TextPlan plan = ListPaint::planText(facts);
    EXPECT_EQ(plan.answer, c.answer) << c.code;
    EXPECT_EQ(plan.dragHandle, c.handle) << c.code;
    EXPECT_EQ(plan.multiLine, c.multiLine) << c.code;
  }
}

TEST(ListPaintPlans, SmallPicturesKeepTheirProportions) {
  EXPECT_EQ(ListPaint::smallPictureRect(100, 20, 300, 150), QRect(0, 0, 40, 20));
  EXPECT_EQ(ListPaint::smallPictureRect(20, 30, 10, 40), QRect(0, 0, 20, 80));
}

TEST_P(ListFormat, APaintedGridShowsLineColoursAndSwatches) {
  CCQRXList& l = makeList(q("album"), q("album.title,album.__list_line_color"), QString(),
                          [](CCQRXList& l) { l.mColumnWidths = q("150,60"); });
  l.mColumnFormat = q(",COLOR");
  l.mAllowLineColorChange = true;
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage image = grid().viewport()->grab().toImage();
  const QRect second = grid().visualRect(grid().gridModel().index(1, 0));
  const QRect swatch = grid().visualRect(grid().gridModel().index(1, 1));
  const QRect first = grid().visualRect(grid().gridModel().index(0, 0));
  const QColor red(255, 0, 0);
  EXPECT_EQ(image.pixelColor(second.right() - 5, second.center().y()), red);  // the row's line colour
  EXPECT_EQ(image.pixelColor(swatch.center()), red);                          // the swatch
  EXPECT_NE(image.pixelColor(first.right() - 5, first.center().y()), red);
}

TEST_P(ListFormat, ACheckCellIsTickedOnceAndPaintsNoMore) {
  CCQRXList& l = makeList(q("album"), q("album.title"));
  l.mColumnFormat = q("CHECK");
  l.RedrawListbox(true, false);
  grid().setCell(0, 0, q("TRUE"));
  QImage surface(40, 20, QImage::Format_ARGB32);
  QPainter painter(&surface);
  GridGraphics g{painter, 40, 20};
  EXPECT_FALSE(l.inListbox_CellBackgroundPaint(grid(), g, 0, 0));
  EXPECT_TRUE(grid().CellCheck(0, 0));
  EXPECT_EQ(grid().Cell(0, 0), QString());
  QSignalSpy changes(&grid().gridModel(), &QAbstractItemModel::dataChanged);
  l.inListbox_CellBackgroundPaint(grid(), g, 0, 0);
  EXPECT_EQ(changes.count(), 0);  // nothing left to change: no repaint loop
  EXPECT_TRUE(l.inListbox_CellTextPaint(grid(), g, 0, 0, 0, 0));
  EXPECT_FALSE(l.inListbox_CellBackgroundPaint(grid(), g, grid().RowCount(), 0));  // beyond the rows
}

TEST_P(ListFormat, AggregatesCoverTheWholeFilter) {
  CCQRXList& l = makeList(q("album"), q("album.title"));
  l.RedrawListbox(true, false);
  EXPECT_TRUE(owner.aggregates.isEmpty());
  l.mAggregateColumns = q("sum(album.albumid),count(*)");
  l.RedrawListbox(false, false);
  EXPECT_EQ(owner.aggregates, QStringList({q("1|sum(album.albumid)|4095"), q("2|count(*)|90")}));
  l.mAggregateColumns = q("sum(album.nosuch)");  // a failing query raises nothing
  owner.aggregates.clear();
  l.RedrawListbox(false, false);
  EXPECT_TRUE(owner.aggregates.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ListFormat, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
