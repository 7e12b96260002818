// Imported values: the option flags of a mapping row, the texts of the
// primary-key guard and of plug-in answers, and the writes of converted
// values into new records (inserted) and into found records (a record set
// read by primary key, edited and updated), on SQLite and PostgreSQL.
#include "ImportFieldsSupport.h"

#include "util/Dates.h"

#include <cmath>

namespace {

using namespace importtest;
using qrximport::RowOptions;

// ------------------------------------------------------------ plain texts

TEST(ImportValueTexts, OptionFlagsCompareTheWholeTextIgnoringCase) {
  struct Case {
    const char* text;
    int flag;  // 0 none, 1 append, 2 do not replace, 3 date part, 4 time part, 5 set to null
  };
  const Case cases[] = {
      {"Append the data to the end of field after a tabulation", 1},
      {"do not replace if already exists", 2},
      {"ONLY IN DATE PART OR DESTINATION FIELD", 3},
      {"Only in Time part or destination field", 4},
      {"Set to NULL if zero or empty", 5},
      {"Set to NULL if zero or empty ", 0},  // a trailing blank
      {" Set to NULL if zero or empty", 0},
      {"Set to NULL if zero or empty,Do not Replace if already Exists", 0},
      {"Key Field", 0},
      {"Create if not Exists", 0},
      {"Create and Renumber", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    const RowOptions o = qrximport::rowOptions(q(c.text));
    const int set = int(o.appendWithTab) + int(o.doNotReplace) + int(o.onlyDatePart) + int(o.onlyTimePart) +
                    int(o.setToNull);
    const int flag = o.appendWithTab  ? 1
                     : o.doNotReplace ? 2
                     : o.onlyDatePart ? 3
                     : o.onlyTimePart ? 4
                     : o.setToNull    ? 5
                                      : 0;
    EXPECT_EQ(flag, c.flag) << c.text;
    EXPECT_LE(set, 1) << c.text;
  }
}

TEST(ImportValueTexts, TheKeyGuardReadsTheNumberTheTextBeginsWith) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},    {"000", true}, {"0.0", true},  {"abc", true}, {"a1", true},     {"", true},     {" -0", true},
      {"0x1F", true}, {"7", false},  {" -3", false}, {"+2", false}, {"12abc", false}, {"0.5", false}, {"1e0", false},
  };
  for (const auto& [text, zero] : cases) EXPECT_EQ(qrximport::isZeroKeyText(q(text)), zero) << text;
}

TEST(ImportValueTexts, APlugInAnswerBecomesText) {
  EXPECT_EQ(qrximport::optionAnswerText(QVariant()), q(""));
  EXPECT_EQ(qrximport::optionAnswerText(QVariant(q("as is, 1,5"))), q("as is, 1,5"));
  EXPECT_EQ(qrximport::optionAnswerText(QVariant(qint64(-42))), q("-42"));
  EXPECT_EQ(qrximport::optionAnswerText(QVariant(2.5)), q("2.5"));  // C locale, whatever the desktop's
  EXPECT_EQ(qrximport::optionAnswerText(QVariant(true)), q("1"));
  EXPECT_EQ(qrximport::optionAnswerText(QVariant::fromValue(platform::DateTime(2024, 6, 30, 10, 20, 30))),
            q("2024-06-30 10:20:30"));
  EXPECT_EQ(qrximport::optionAnswerText(QVariant::fromValue(Utilitaires::Currency::fromRaw(12345))), q("1.2345"));
}

TEST(ImportValueTexts, ADateReadsAsTheUtilityReadsIt) {
  // SQL-shaped texts take a shorter way; the dates must not differ.
  for (const char* text : {"2024-06-30", "2024-06-30 10:20:30", "2024-13-01", "2024-02-30 10:00:00", "0000-00-00",
                           "2024-06-30 25:00:00", "30/06/2024", "45000", "2024-06-30T10:20:30", "", "soon"}) {
    const auto converted = qrximport::convertValue(q(text), qrximport::ValueKind::Date).date;
    const auto expected = Utilitaires::ToDate(q(text), true);
    EXPECT_EQ(converted.has_value(), expected.has_value()) << text;
    if (converted && expected) EXPECT_EQ(converted->sqlDateTime(), expected->sqlDateTime()) << text;
  }
}

// A binary column takes the bytes of the hex form the exports write, and
// of any other text the text's own UTF-8 bytes.
TEST(ImportValueTexts, BytesReadFromTheirHexFormElseFromTheText) {
  using K = qrximport::ValueKind;
  EXPECT_EQ(qrximport::convertValue(q("\\x0089ff"), K::Binary).bytes, QByteArray("\0\x89\xff", 3));
  EXPECT_EQ(qrximport::convertValue(q("\\x"), K::Binary).bytes, QByteArray());
  EXPECT_EQ(qrximport::convertValue(q("Caf\u00e9"), K::Binary).bytes, QByteArray("Caf\xc3\xa9"));
  EXPECT_EQ(qrximport::convertValue(q("\\x0"), K::Binary).bytes, QByteArray("\\x0"));
}

// A number the program wrote itself (a calculated row's text) is read by
// the reader of typed values in the C locale, whatever the desktop's: its
// plain form exactly, anything it refuses as 0.
TEST(ImportValueTexts, ANumberTheProgramWroteReadsAsTheReaderReadsIt) {
  using K = qrximport::ValueKind;
  const QLocale pinned = qrxtest::doubles().desktop->pinnedLocale;
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  const struct {
    const char* text;
    qint64 integer;
    qint64 currencyRaw;
    double real;
  } cases[] = {
      {"7", 7, 70000, 7.0},
      {"-42", -42, -420000, -42.0},
      {" 12 ", 12, 120000, 12.0},
      {"12.5", 0, 125000, 12.5},  // no whole number
      {"30.00", 30, 300000, 30.0},
      {"-12.34565", 0, -123457, -12.34565},  // an amount rounded half away from zero
      {"1,234.5", 0, 12345000, 1234.5},      // grouped in the C locale
      {"9223372036854775807", 9223372036854775807, 0, 9223372036854775807.0},
      {"1e3", 0, 0, 1000.0},
      {"1.2.3", 0, 0, 0.0},
      {"12abc", 0, 0, 0.0},
      {"", 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString t = q(c.text);
    EXPECT_EQ(qrximport::convertValue(t, K::Integer).integer, c.integer);
    EXPECT_EQ(qrximport::convertValue(t, K::Currency).currency.raw(), c.currencyRaw);
    EXPECT_EQ(qrximport::convertValue(t, K::Float).real, c.real);
  }
  qrxtest::doubles().desktop->pinnedLocale = pinned;
}

// ------------------------------------------------------------ records

class ImportValues : public ImportFieldsFixture {
protected:
  // One assignment: the field's target and the text converted for it.
  void assignNew(DatabaseRecord& record, const QString& column, const QString& option, const QString& text) {
    const std::shared_ptr<QRXField> field = stockField(column);
    ASSERT_NE(field, nullptr);
    const qrximport::FieldTarget target = qrximport::fieldTarget(*field);
    qrximport::assignNewRecord(record, target, text, qrximport::convertValue(text, target.kind),
                               qrximport::rowOptions(option));
  }
};

const QString kAppend = q("Append the data to the end of field after a tabulation");
const QString kKeep = q("Do not Replace if already Exists");
const QString kDatePart = q("Only in Date part or destination field");
const QString kTimePart = q("Only in Time part or destination field");
const QString kNull = q("Set to NULL if zero or empty");

struct Step {
  QString option, text;
};

// The texts are converted as the program's own texts are (convertValue:
// numbers in the C locale); what a user typed is read by readValue first.
TEST_P(ImportValues, NewRecordsFollowTheRulesOfEachKindAndOption) {
  const QString today = Utilitaires::DateDuJour().sqlDate();
  struct Case {
    QString column;
    std::vector<Step> steps;  // mapping rows writing the column, in order
    QString expected;
  };
  const std::vector<Case> cases = {
      {q("qty"), {{{}, q("13")}}, q("13")},
      {q("qty"), {{{}, q("abc")}}, q("0")},  // unreadable: 0, written
      {q("qty"), {{kNull, q("0")}}, q("NULL")},
      {q("qty"), {{kNull, q("abc")}}, q("NULL")},
      {q("big"), {{kNull, q("-0")}}, q("NULL")},
      {q("big"), {{{}, q("9000000000")}}, q("9000000000")},
      {q("ratio"), {{kNull, q("0,0")}}, q("NULL")},
      {q("ratio"), {{kNull, q("2,5")}}, q("2.5")},
      {q("price"), {{kNull, q("0.00")}}, q("NULL")},
      {q("price"), {{{}, q("12.50")}}, q("12.5")},
      {q("cash"), {{kNull, q("0,00")}}, q("NULL")},
      {q("cash"), {{{}, q("1,234.56")}}, q("1234.56")},
      {q("cash"), {{{}, q("-150.00")}}, q("-150")},
      {q("cash"), {{{}, q("3034,500")}}, q("3034.5")},  // no first group of three: a decimal comma
      {q("cash"), {{{}, q("246913,910.19")}}, q("0")},  // a comma that groups nothing: no amount
      {q("cash"), {{kNull, q("246913,910.19")}}, q("NULL")},
      {q("flag"), {{kNull, q("0")}}, q("false")},  // Booleans are written under every option
      {q("flag"), {{{}, q(" y ")}}, q("true")},
      {q("note"), {{kNull, q("0")}}, q("0")},
      {q("qty"), {{kDatePart, q("5")}}, q("5")},  // options on kinds they do not apply to
      {q("note"), {{kTimePart, q("10:20")}}, q("10:20")},
      {q("note"), {{{}, q("   ")}}, q("   ")},  // blanks are not empty
      {q("note"), {{{}, q("")}}, q("NULL")},    // nothing written: the column's own value
      {q("note"), {{kAppend, q("")}}, q("NULL")},
      {q("note"), {{kAppend, q("a")}, {kAppend, q("b")}}, q("\ta\tb")},
      {q("note"), {{{}, q("first")}, {{}, q("second")}}, q("second")},
      {q("qty"), {{{}, q("5")}, {kKeep, q("7")}}, q("7")},  // no effect on a new record
      {q("qty"), {{q("Key Field"), q("41")}}, q("41")},
      {q("qty"), {{q("Create and Renumber"), q("42")}}, q("42")},
      {q("qty"), {{q("Create if not Exists"), q("43")}}, q("43")},
      {q("day"), {{{}, q("2024-06-30 10:20:30")}}, q("2024-06-30")},  // a date column holds a date
      {q("stamp"), {{{}, q("2024-06-30 10:20:30")}}, q("2024-06-30 10:20:30")},
      {q("stamp"), {{{}, q("2023-12-31")}}, q("2023-12-31 00:00:00")},
      {q("stamp"), {{{}, q("not a date")}}, q("NULL")},
      {q("stamp"), {{kDatePart, q("not a date")}}, q("NULL")},
      {q("stamp"), {{kDatePart, q("2024-06-30")}}, q("2024-06-30 00:00:00")},
      {q("stamp"), {{{}, q("2023-01-01 08:15:00")}, {kDatePart, q("2024-06-30 23:00:00")}}, q("2024-06-30 08:15:00")},
      {q("stamp"), {{kTimePart, q("10:20")}}, today + q(" 10:20:00")},
      {q("stamp"), {{{}, q("2023-01-01 08:15:00")}, {kTimePart, q("10:20:30")}}, q("2023-01-01 10:20:30")},
      {q("stamp"), {{{}, q("2023-01-01 08:15:00")}, {kTimePart, q("2024-06-30 17:45:10")}}, q("2023-01-01 17:45:10")},
      {q("stamp"), {{{}, q("2023-01-01 08:15:00")}, {kTimePart, q("soon")}}, q("2023-01-01 08:15:00")},
      {q("day"), {{{}, q("2023-01-01")}, {kDatePart, q("2024-06-30")}}, q("2024-06-30")},
  };
  for (const Case& c : cases) {
    DatabaseRecord record;
    for (const Step& step : c.steps) assignNew(record, c.column, step.option, step.text);
    db->InsertRecord(kStock, record);
    ASSERT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    EXPECT_EQ(stored(lastItem(), c.column), c.expected)
        << c.column.toStdString() << " <- " << c.steps.back().option.toStdString() << " "
        << c.steps.back().text.toStdString();
  }
}

TEST_P(ImportValues, FoundRecordsKeepWhatTheRulesKeep) {
  const QString today = Utilitaires::DateDuJour().sqlDate();
  // Row 1 holds a value in every column, row 2 an empty label, row 3 NULLs.
  struct Case {
    qint64 id;
    QString column, option, text, expected;
  };
  const std::vector<Case> cases = {
      {1, q("qty"), kKeep, q("7"), q("0")},
      {3, q("qty"), kKeep, q("7"), q("7")},
      {1, q("flag"), kKeep, q("Y"), q("false")},
      {1, q("day"), kKeep, q("2024-06-30"), q("2023-01-01")},
      {2, q("label; text"), kKeep, q("new"), q("new")},
      {3, q("label; text"), kKeep, q("new"), q("new")},
      {1, q("label; text"), kAppend, q("x"), q("abc\tx")},
      {3, q("note"), kAppend, q("x"), q("\tx")},
      {1, q("label; text"), kAppend, q(""), q("abc")},
      {1, q("qty"), kNull, q("0"), q("0")},
      {1, q("big"), kNull, q("0"), q("5")},
      {1, q("ratio"), kNull, q("0"), q("1.5")},
      {1, q("price"), kNull, q("abc"), q("3.5")},
      {1, q("cash"), kNull, q("0,00"), q("2")},
      {1, q("big"), kNull, q("9"), q("9")},
      {1, q("flag"), kNull, q("Y"), q("true")},
      {1, q("cash"), {}, q("1,234.56"), q("1234.56")},
      {1, q("qty"), q("key field"), q("4"), q("4")},
      {1, q("label; text"), {}, q(""), q("abc")},  // an empty text never clears
      {1, q("label; text"), {}, q("   "), q("   ")},
      {1, q("day"), {}, q("2024-06-30 10:20:00"), q("2024-06-30")},
      {1, q("stamp"), {}, q("not a date"), q("2023-01-01 08:15:00")},
      {1, q("stamp"), kDatePart, q("2024-06-30"), q("2024-06-30 08:15:00")},
      {3, q("stamp"), kDatePart, q("2024-06-30 11:00:00"), q("2024-06-30 11:00:00")},
      {1, q("stamp"), kTimePart, q("10:20"), q("2023-01-01 10:20:00")},
      {1, q("stamp"), kTimePart, q("2024-06-30 17:45:10"), q("2023-01-01 17:45:10")},
      {1, q("stamp"), kTimePart, q("soon"), q("2023-01-01 08:15:00")},
      {3, q("stamp"), kTimePart, q("10:20"), today + q(" 10:20:00")},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.id) + " " + c.column.toStdString() + " <- " + c.option.toStdString() +
                              " " + c.text.toStdString();
    db->BeginTransaction();
    const RecordSetPtr record = db->SQLSelect(q("select * from \"stock item\" where itemid = %1").arg(c.id));
    ASSERT_NE(record, nullptr) << label;
    ASSERT_TRUE(record->Edit()) << label << db->ErrorMessage().toStdString();
    const std::shared_ptr<QRXField> field = stockField(c.column);
    const qrximport::FieldTarget target = qrximport::fieldTarget(*field);
    qrximport::assignFoundRecord(record->Field(target.column), target, c.text,
                                 qrximport::convertValue(c.text, target.kind), qrximport::rowOptions(c.option));
    EXPECT_TRUE(record->Update()) << label << db->ErrorMessage().toStdString();
    EXPECT_EQ(stored(c.id, c.column), c.expected) << label;
    db->Rollback();
  }
}

TEST_P(ImportValues, EachFieldTakesTheKindOfItsColumn) {
  using K = qrximport::ValueKind;
  const std::pair<const char*, K> cases[] = {
      {"itemid", K::Integer}, {"label; text", K::Text}, {"qty", K::Integer},   {"big", K::Integer},
      {"ratio", K::Float},    {"price", K::Float},      {"cash", K::Currency}, {"flag", K::Boolean},
      {"day", K::Date},       {"stamp", K::Date},       {"note", K::Text},     {"opens", K::Text},
  };
  for (const auto& [column, kind] : cases) {
    const std::shared_ptr<QRXField> field = stockField(q(column));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(qrximport::valueKindOf(*field), kind) << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportValues, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
