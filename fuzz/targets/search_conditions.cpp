// Fuzz target: the find dialog's advanced rows composed into the condition
// a record list puts in its WHERE. Every cell of a row comes from outside:
// typed by the user, or read back from a recent search or a .search file.
//
// The input is up to eight lines, each a row: connector, field, test and
// value separated by tabs. A field cell of one character picks a column of
// the model table "fuzzed" (text, number, decimal, date, time stamp, time
// stamp with its zone, time, Boolean, binary, one whose name needs quotes,
// and a text the server holds as a jsonb); a test cell of one
// digit picks a test caption; any other cell is used as it stands. The
// rows are composed on SQLite and on PostgreSQL.
//
// Invariants, on both engines:
//  - the condition holds no NUL, its quotes are balanced, and outside its
//    literals it has no semicolon and no comment;
//  - outside its literals it is made only of the composer's own words, the
//    column references of the model and the joiners: no text of a cell
//    gets there;
//  - a row's literal stands for its value: the value itself (upper-cased
//    for a text column) between the test's wildcards; a number compared
//    is the one reader's plain form of the value, which the value without
//    the blanks around it reads as too ("2" and a Tab is 2); a date
//    compared is an SQL date YYYY-MM-DD, a time stamp compared with a time
//    of day typed the moment typed as the column holds it (YYYY-MM-DD
//    HH:MM:SS, with its offset for a column of moments), a time compared
//    the time of day HH:MM:SS, both compared as Julian days on SQLite; in
//    a LIKE pattern on PostgreSQL, whose LIKE escapes with a backslash,
//    every backslash of the value is escaped, and nothing else is (a typed
//    "%" or "_" stays a wildcard);
//  - only a text pattern on SQLite whose value has a letter beyond ASCII
//    folds both sides with qrx_lower (SQLite's own LIKE and UPPER leave
//    such letters as they are), and its literal is the value lower-cased;
//  - a text column is read as its text, CAST(… AS TEXT), exactly on
//    PostgreSQL for a column whose type has no text functions (the jsonb);
//  - a row the composer cannot read (no field, no test of its kind) gives
//    no condition, and neither joiner nor condition appears for it.
#include "support/FuzzSupport.h"
#include "support/RecordingDatabase.h"
#include "support/SqlText.h"

#include "db/engine/FieldTypes.h"
#include "platform/Services.h"
#include "records/ValueFormats.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using qrxsearch::SearchRow;

const fuzz::Column kColumns[] = {
    {QStringLiteral("c_text"), FieldTypes::kText},        {QStringLiteral("c_int"), FieldTypes::kInteger},
    {QStringLiteral("c_dec"), FieldTypes::kDecimal},      {QStringLiteral("c_date"), FieldTypes::kDate},
    {QStringLiteral("c_stamp"), FieldTypes::kTimestamp},  {QStringLiteral("c_time"), FieldTypes::kTime},
    {QStringLiteral("c_bool"), FieldTypes::kBoolean},     {QStringLiteral("c_bin"), FieldTypes::kBinary},
    {QStringLiteral("Odd; \"Name\""), FieldTypes::kText}, {QStringLiteral("c_zone"), FieldTypes::kTimestamp},
    {QStringLiteral("c_json"), FieldTypes::kText},
};

// The server's types of the columns that are not plain: a time stamp of
// moments, and a text of a type without text functions.
void declareTypes(QRXDatabase& database) {
  database.GetField(QStringLiteral("fuzzed.c_zone"))->WithTimeZone = true;
  database.GetField(QStringLiteral("fuzzed.c_json"))->DeclaredType = QStringLiteral("jsonb");
}

std::vector<fuzz::RecordingDatabase>& engines() {
  static std::vector<fuzz::RecordingDatabase> made = [] {
    const std::vector<fuzz::Column> columns(std::begin(kColumns), std::end(kColumns));
    std::vector<fuzz::RecordingDatabase> databases{fuzz::recordingDatabase(QRXDatabaseModule::dbSQLite, columns),
                                                   fuzz::recordingDatabase(QRXDatabaseModule::dbPostgreSQL, columns)};
    for (fuzz::RecordingDatabase& made : databases) declareTypes(*made.database);
    return databases;
  }();
  return made;
}

QString (*const kTests[])() = {
    QRXFindWindow::kEstEgalA,      QRXFindWindow::kEstDifférentDe, QRXFindWindow::kContient,
    QRXFindWindow::kNeContientPas, QRXFindWindow::kEstInférieurÀ,  QRXFindWindow::kEstSupérieurÀ,
    QRXFindWindow::kCommencePar,   QRXFindWindow::kFinitPar,       QRXFindWindow::kEstVide,
    QRXFindWindow::kEstVrai,
};

SearchRow rowOf(const QString& line, QRXDatabase& database) {
  QStringList cells = line.split(u'\t');
  while (cells.size() < 4) cells << QString();
  SearchRow row{cells[0], cells[1], cells[2], cells.mid(3).join(u'\t'), nullptr, nullptr};
  if (row.field.size() == 1)
    row.field = QStringLiteral("fuzzed.") + kColumns[row.field[0].unicode() % std::size(kColumns)].name;
  if (row.test.size() == 1 && row.test[0].isDigit()) row.test = kTests[row.test[0].digitValue()]();
  // Tagged as the dialog tags a chosen field; the composer reads the cell.
  row.tagField = database.GetField(QStringLiteral("fuzzed.c_text"));
  return row;
}

// The condition with every '…' literal replaced by "?", and the literals.
QString skeleton(const QString& sql, QStringList* literals) {
  QString out;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    if (sql[i] != u'\'') {
      out += sql[i];
      continue;
    }
    qsizetype end = i + 1;
    while (end < sql.size()) {
      if (sql[end] != u'\'') {
        ++end;
      } else if (end + 1 < sql.size() && sql[end + 1] == u'\'') {
        end += 2;
      } else {
        break;
      }
    }
    literals->append(sql.mid(i, end - i + 1));
    out += u'?';
    i = end;
  }
  return out;
}

// The composer's own words, the model's references and the joiners.
const QRegularExpression& ownText() {
  static const QRegularExpression words(QStringLiteral(
      R"(^(?:\s|\(|\)|\?|=|<>|<=|>=|UPPER|qrx_lower|julianday|CAST|DATE|AS|TEXT|ISNULL|IS|NOT|NULL|LIKE|AND|OR|true|false|0|1|)"
      R"((?:fuzzed|"fuzzed")\.(?:c_[a-z]+|"Odd; ""Name""")|ESCAPE)*$)"));
  return words;
}

// A LIKE pattern read back as the text it is made of, for an engine whose
// LIKE escapes with a backslash: each backslash must escape a backslash.
std::optional<QString> unescapedPattern(const QString& pattern) {
  QString text;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\\' && (++i == pattern.size() || pattern[i] != u'\\')) return std::nullopt;
    text += pattern[i];
  }
  return text;
}

// The value a row's literal must stand for, between the test's wildcards.
// What the condition does is read outside its literals, which hold typed
// text ("LIKE", "qrx_lower(" …) as well.
void checkLiteral(const SearchRow& row, const QString& condition, const QString& literal, QRXDatabase& database) {
  const std::optional<QString> inside = fuzz::unquoted(literal);
  FUZZ_CHECK(inside.has_value(), fuzz::shown(literal));
  QStringList ignored;
  const QString shape = skeleton(condition, &ignored);
  const bool pattern = shape.contains(QStringLiteral("LIKE"));
  QString value = *inside;
  if (pattern && database.isPostgreSql()) {
    const std::optional<QString> unescaped = unescapedPattern(value);
    FUZZ_CHECK(unescaped.has_value(), fuzz::shown(value));
    value = *unescaped;
  }
  const std::shared_ptr<QRXField> field = database.GetField(row.field.trimmed());
  FUZZ_CHECK(field != nullptr, fuzz::shown(row.field));
  if (field->IsaString()) {
    const bool throughText = database.isPostgreSql() && field->ColumnName == QLatin1String("c_json");
    FUZZ_CHECK(shape.contains(QStringLiteral("CAST(")) == throughText, fuzz::shown(condition));
  }
  if (field->IsaDate() && !pattern) {
    // A moment when a time of day is typed for a time stamp, else the day.
    const bool moment = field->IsaTimeStamp() && row.value.contains(u':');
    const char* form = !moment               ? "^\\d{4}-\\d{2}-\\d{2}$"
                       : field->WithTimeZone ? "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)? [+-]\\d{2}:\\d{2}$"
                                             : "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$";
    FUZZ_CHECK(QRegularExpression(QString::fromLatin1(form)).match(value).hasMatch(), fuzz::shown(value));
    FUZZ_CHECK(shape.contains(QStringLiteral("julianday(")) == (moment && !database.isPostgreSql()),
               fuzz::shown(condition));
    return;
  }
  if (field->IsaTime() && !pattern) {
    FUZZ_CHECK(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$")).match(value).hasMatch(),
               fuzz::shown(value));
    FUZZ_CHECK(shape.contains(QStringLiteral("julianday(")) == !database.isPostgreSql(), fuzz::shown(condition));
    return;
  }
  const bool beyondAscii = std::any_of(row.value.begin(), row.value.end(), [](QChar c) { return c.unicode() >= 0x80; });
  const bool mustFold = pattern && field->IsaString() && beyondAscii && !database.isPostgreSql();
  const bool folded = shape.contains(QStringLiteral("qrx_lower("));
  FUZZ_CHECK(folded == mustFold, fuzz::shown(condition));
  // A number compared is the one reader's plain form of the value typed,
  // in the user's locale, nothing rounded; the blanks around the value are
  // no part of it, so the value without them reads the same.
  if (!field->IsaString() && !pattern) {
    TypedValues::Column column = QRXDatabaseModule::QRXTypedColumn(*field);
    column.scale = -1;
    column.precision = 0;
    const TypedValues::Reading reading = TypedValues::read(fuzz::withoutBlanksAround(row.value), column,
                                                           platform::desktop().locale());
    FUZZ_CHECK(reading.isValue() && reading.value == value,
               fuzz::shown(value) + QStringLiteral(" for ") + fuzz::shown(row.value));
    return;
  }
  QString expected = !field->IsaString() ? row.value : folded ? row.value.toLower() : row.value.toUpper();
  expected.remove(QChar(0));
  FUZZ_CHECK(
      value == expected || value == u'%' + expected || value == expected + u'%' || value == u'%' + expected + u'%',
      fuzz::shown(value) + QStringLiteral(" for ") + fuzz::shown(expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  engines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList lines = fuzz::text(data, size).split(u'\n').mid(0, 8);
  for (fuzz::RecordingDatabase& engine : engines()) {
    QRXDatabase& database = *engine.database;
    const qrxsearch::SearchList list{QStringLiteral("other"), QStringLiteral("o"), engine.database};
    std::vector<SearchRow> rows;
    for (const QString& line : lines) rows.push_back(rowOf(line, database));
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch(rows, list);
    const fuzz::SqlShape shape = fuzz::shapeOf(composed.condition);
    FUZZ_CHECK(shape.balanced && shape.semicolons == 0 && !shape.comments && !shape.nul,
               fuzz::shown(composed.condition));
    QStringList literals;
    FUZZ_CHECK(ownText().match(skeleton(composed.condition, &literals)).hasMatch(), fuzz::shown(composed.condition));
    qsizetype conditions = 0;
    for (const SearchRow& row : rows) {
      std::optional<TypedValues::Refusal> unreadable;
      const QString condition = qrxsearch::fieldCondition(row, list, &unreadable);
      if (condition.isEmpty()) continue;
      ++conditions;
      FUZZ_CHECK(composed.condition.contains(condition), fuzz::shown(condition));
      QStringList own;
      skeleton(condition, &own);
      for (const QString& literal : own) checkLiteral(row, condition, literal, database);
    }
    if (conditions == 0) FUZZ_CHECK(composed.condition.isEmpty(), fuzz::shown(composed.condition));
  }
  return 0;
}
