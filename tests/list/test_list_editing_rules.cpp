// The widget-free rules of in-place editing and of the manual order: the
// slow second click, the column a cell writes, the literal of a typed text
// for each kind of field and engine, and the renumbering lines.
#include "ListTestSupport.h"

#include "db/QRXField.h"
#include "db/engine/FieldTypes.h"
#include "list/ListEditing.h"
#include "list/ListOrder.h"

using namespace listtest;
using ListEditing::ClickState;

namespace {

// Passes tables of inputs to the ListEditing and ListOrder functions and compares the values or
// SQL text they return, so no list or grid is built. slowSecondClick keeps its memory in the
// ClickState the caller passes, so its steps depend on the order in which they run. The literal
// functions take the column's field and an EngineLiterals, which together decide how a value is
// spelled in SQL. A text that cannot be read comes back as an empty optional, never as a guessed
// literal.
TEST(SlowSecondClick, OpensOnlyOnTheSameRowAfterTheInterval) {
  struct Step {
    qint64 at;
    qint64 row;
    bool ready;
  };
  // Interval 30 ticks: a first click, a slow second, a fast second (a double
  // click), a second on another row; each time the click after is a first.
  const std::vector<Step> steps{{100, 2, false}, {140, 2, true},  {200, 2, false}, {210, 2, false},
                                {300, 2, false}, {400, 3, false}, {500, 4, false}, {530, 4, true}};
  // One state runs through all the steps. The click at 210 comes only 10 ticks after 200 and
  // clears it, so 300 is a first click again. The click at 400 is on another row and clears it
  // too, so 500 starts afresh and 530 opens: exactly 30 ticks is enough.
  ClickState state;
  for (const Step& step : steps) {
    EXPECT_EQ(ListEditing::slowSecondClick(state, step.at, step.row, 30), step.ready) << step.at;
    // A time of 0 means that no click is pending, and the row must then be -1, so that a stale row
    // cannot match the next click.
    if (step.ready || state.time == 0) {
      EXPECT_EQ(state.row, -1);
    }
  }
  // A clock at 0 still leaves a click pending.
  ClickState atStart;
  // Since a time of 0 stands for no pending click, a click made at tick 0 has to be stored under
  // another time or it would be forgotten.
  EXPECT_FALSE(ListEditing::slowSecondClick(atStart, 0, 1, 30));
  EXPECT_NE(atStart.time, 0);
  EXPECT_EQ(atStart.row, 1);
}

TEST(SlowSecondClick, CheckBoxZoneIsSevenToTwentyPixels) {
  EXPECT_FALSE(ListEditing::onCheckBox(6));
  EXPECT_TRUE(ListEditing::onCheckBox(7));
  EXPECT_TRUE(ListEditing::onCheckBox(20));
  EXPECT_FALSE(ListEditing::onCheckBox(21));
}

TEST(CellField, PlainReferencesOfTheListsOwnTable) {
  struct Case {
    const char* table;
    const char* expression;
    const char* expected;  // "table|field", "" for none
  };
  // An alias is resolved to its table, and quotes are removed from the names returned. The field
  // keeps the spelling of the expression, while the table keeps that of the list. A bare column
  // name is refused because nothing ties it to the table.
  const std::vector<Case> cases{
      {"Genre", "Genre.Name", "Genre|Name"},
      {"Genre g", "g.Name", "Genre|Name"},
      {"Genre as g", "g.Name as n", "Genre|Name"},
      {"genre", "GENRE.name", "genre|name"},   // the list's own spelling
      {"Genre", " Genre.Name", "Genre|Name"},  // the blank after a comma
      {"\"Genre; Mix\" g", "g.\"Genre Id\"", "Genre; Mix|Genre Id"},
      {"Genre", "Album.Title", ""},  // another table
      {"Genre", "upper(Genre.Name)", ""},
      {"Genre", "Genre.Name || 'x'", ""},
      {"Genre", "Name", ""},
      {"Genre", "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<ListEditing::CellField> field = ListEditing::cellField(q(c.table), q(c.expression));
    // An absent result becomes an empty string here, which is what "" in the table of cases stands
    // for.
    EXPECT_EQ(field ? field->table + u'|' + field->field : QString(), q(c.expected)) << c.expression;
  }
}

QRXField fieldOf(int type) {
  QRXField field;
  field.ColumnName = q("value");
  field.FieldType = type;
  return field;
}

// The second and third values are the engine's spellings of true and false.
const ListEditing::EngineLiterals kSQLite{QRXDatabaseModule::dbSQLite, q("1"), q("0")};
const ListEditing::EngineLiterals kPostgres{QRXDatabaseModule::dbPostgreSQL, q("true"), q("false")};

TEST(CellLiteral, EachKindOfField) {
  using namespace FieldTypes;
  struct Case {
    int type;
    const char* text;
    const char* sqlite;    // "-": refused
    const char* postgres;  // "=": as on SQLite
  };
  // The whole text must be readable: "12x" is refused rather than cut to 12, which also keeps SQL
  // typed after a number out of the statement. Numbers are rewritten, so " 1,234 " loses its
  // blanks and its comma. The word null gives NULL except in a text column, where it is ordinary
  // text and gets quoted.
  const std::vector<Case> cases{
      {kInteger, "12", "12", "="},
      {kInteger, " 1,234 ", "1234", "="},
      {kInteger, "-7", "-7", "="},
      {kInteger, "12x", "-", "="},
      {kInteger, "1.5", "-", "="},
      {kInteger, "1; delete from artist", "-", "="},
      {kInteger, "null", "NULL", "="},
      {kDouble, "1.25", "1.25", "="},
      {kDecimal, "abc", "-", "="},
      {kCurrency, "2.50", "2.5", "="},
      {kCurrency, "1,234.5", "1234.5", "="},
      {kCurrency, "2,50x", "-", "="},
      {kCurrency, "NULL", "NULL", "="},
      {kBoolean, "Y", "1", "true"},
      {kBoolean, "vrai", "1", "true"},
      {kBoolean, "false", "0", "false"},
      {kBoolean, "Non", "0", "false"},
      {kBoolean, "NULL", "NULL", "="},
      {kBoolean, "banana", "-", "="},
      {kBoolean, "1 or 1=1", "-", "="},
      {kText, "Rock 'n' Roll", "'Rock ''n'' Roll'", "="},
      {kText, "x'; drop table artist; --", "'x''; drop table artist; --'", "="},
      {kText, "NULL", "'NULL'", "="},
      // Dates and times read in the user's form, written in the column's.
      {kDate, "05/01/2020", "'2020-05-01'", "="},
      {kDate, "5/1/20", "'2020-05-01'", "="},
      {kDate, "2/30/2020", "-", "="},
      {kDate, "5/1/020", "-", "="},
      {kDate, "null", "NULL", "="},
      {kTime, "10:30", "'10:30:00'", "="},
      {kTime, "10:30 PM", "'22:30:00'", "="},
      {kTime, "25:00", "-", "="},
      // The empty text is none.
      {kInteger, "", "NULL", "="},
      {kDate, " ", "NULL", "="},
  };
  for (const Case& c : cases) {
    const QRXField field = fieldOf(c.type);
    for (const bool postgres : {false, true}) {
      const QString expected = q(postgres && QLatin1String(c.postgres) != QLatin1String("=") ? c.postgres : c.sqlite);
      const std::optional<QString> literal = ListEditing::cellLiteral(field, q(c.text), postgres ? kPostgres : kSQLite);
      // A refusal is turned into "-" so that it can be compared like any other expected text.
      EXPECT_EQ(literal.value_or(q("-")), expected) << c.type << " " << c.text << (postgres ? " pg" : " lite");
    }
  }
}

TEST(CellLiteral, CheckBoxesByEngineAndColumnKind) {
  using namespace FieldTypes;
  const QRXField boolean = fieldOf(kBoolean), number = fieldOf(kInteger), text = fieldOf(kText);
  // Only a boolean column takes the engine's bare word. A number column gets 1 or 0 even on
  // PostgreSQL, and a text column gets the engine's word in quotes.
  EXPECT_EQ(ListEditing::checkBoxLiteral(boolean, true, kSQLite), q("1"));
  EXPECT_EQ(ListEditing::checkBoxLiteral(boolean, false, kPostgres), q("false"));
  EXPECT_EQ(ListEditing::checkBoxLiteral(number, true, kPostgres), q("1"));
  EXPECT_EQ(ListEditing::checkBoxLiteral(number, false, kSQLite), q("0"));
  EXPECT_EQ(ListEditing::checkBoxLiteral(text, true, kSQLite), q("'1'"));
  EXPECT_EQ(ListEditing::checkBoxLiteral(text, true, kPostgres), q("'true'"));
}

TEST(ListOrderLines, NumbersFromOneWithAGapAfterTheCurrentRow) {
  const QString table = q("Track t");
  const RecordNames key = RecordNames::byColumn(5, q("TrackId"));
  // The current row is an index from 0, so 1 is the record with id 3. It gets order 2, order 3 is
  // left free, and id 9 moves on to 4.
  const ListOrder::Renumbering middle = ListOrder::renumberingLines(table, key, {7, 3, 9}, 1);
  EXPECT_EQ(middle.lines, q("UPDATE Track t SET __list_order=1 WHERE TrackId=7;\n"
                            "UPDATE Track t SET __list_order=2 WHERE TrackId=3;\n"
                            "UPDATE Track t SET __list_order=4 WHERE TrackId=9;\n"));
  EXPECT_EQ(middle.gapOrder, 3);
  EXPECT_EQ(ListOrder::renumberingLines(table, key, {7, 3, 9}, 2).gapOrder, 4);  // after the last row
  // With no current row the orders run on without a hole, and a gapOrder of 0 says that none was
  // left.
  const ListOrder::Renumbering none = ListOrder::renumberingLines(table, key, {7, 3}, -1);
  EXPECT_EQ(none.gapOrder, 0);
  EXPECT_TRUE(none.lines.endsWith(q("__list_order=2 WHERE TrackId=3;\n")));
  EXPECT_EQ(ListOrder::renumberingLines(table, key, {7, 3}, 5).gapOrder, 0);  // past the rows
  EXPECT_TRUE(ListOrder::renumberingLines(table, key, {}, 0).lines.isEmpty());
}

}  // namespace
