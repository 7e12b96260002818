// Fuzz target: the literal a record list writes for a text typed into one
// of its cells (ListEditing::cellLiteral), which every in-place edit and
// value replacement sends inside an UPDATE. The input is the typed text;
// each kind of column is tried on SQLite and PostgreSQL.
//
// Invariants, for any input:
//  - a number column takes NULL or a plain number ("-", digits, "." and
//    digits, an exponent for decimals), an amount with four decimals;
//  - a Boolean column takes NULL or the engine's true or false;
//  - any other column takes one quoted literal: it starts and ends with a
//    quote, every quote inside is doubled, and read back it is the text
//    (less the NUL characters no engine keeps);
//  - so no accepted literal can end the statement or open another one.
#include "support/FuzzSupport.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/engine/FieldTypes.h"
#include "list/ListEditing.h"
#include "platform/Regex.h"

namespace {

QRXField fieldOf(int type) {
  QRXField field;
  field.ColumnName = QStringLiteral("value");
  field.FieldType = type;
  return field;
}

void checkQuoted(const QString& text, const QString& literal, const QString& where) {
  FUZZ_CHECK(literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\''),
             where + QStringLiteral(" unquoted: ") + fuzz::shown(literal));
  const QString inside = literal.mid(1, literal.size() - 2);
  for (qsizetype i = 0; i < inside.size(); ++i) {
    if (inside.at(i) != u'\'') continue;
    FUZZ_CHECK(i + 1 < inside.size() && inside.at(i + 1) == u'\'',
               where + QStringLiteral(" lone quote in ") + fuzz::shown(literal));
    ++i;
  }
  QString expected = text;
  expected.remove(QChar(0));
  FUZZ_CHECK(QString(inside).replace(QStringLiteral("''"), QStringLiteral("'")) == expected,
             where + QStringLiteral(" reads back otherwise: ") + fuzz::shown(literal));
}

void check(const QString& text, int type, const ListEditing::EngineLiterals& engine) {
  const QRXField field = fieldOf(type);
  const std::optional<QString> literal = ListEditing::cellLiteral(field, text, engine);
  const QString where = QStringLiteral("%1 in type %2 on %3").arg(fuzz::shown(text)).arg(type).arg(engine.engine);
  const bool moment = type == FieldTypes::kDate || type == FieldTypes::kTime;
  if (!literal) {
    FUZZ_CHECK(field.IsaNumber() || field.IsaBoolean() || moment, where + QStringLiteral(" refused in a text column"));
    return;
  }
  // No text at all is no value, in every kind of column that takes NULL.
  QString typed = text;
  typed.remove(QChar(0));
  if (*literal == QLatin1String("NULL") && !field.IsaNumber() && !field.IsaBoolean()) {
    FUZZ_CHECK(typed.trimmed().isEmpty() || typed.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0,
               where + QStringLiteral(" written as NULL"));
    return;
  }
  if (field.IsaNumber()) {
    static const platform::Regex plain(QStringLiteral("^(NULL|-?(0|[1-9][0-9]*)(\\.[0-9]+)?(e-?[0-9]{1,4})?)$"));
    FUZZ_CHECK(plain.match(*literal).hasMatch(), where + QStringLiteral(" written as ") + fuzz::shown(*literal));
    // An amount keeps at most the four decimals the framework stores.
    if (field.IsaCurrency() && literal->contains(u'.') && !literal->contains(u'e'))
      FUZZ_CHECK(literal->size() - literal->indexOf(u'.') - 1 <= 4,
                 where + QStringLiteral(" amount written as ") + *literal);
    return;
  }
  if (field.IsaBoolean()) {
    FUZZ_CHECK(*literal == engine.trueText || *literal == engine.falseText || *literal == QLatin1String("NULL"),
               where + QStringLiteral(" written as ") + fuzz::shown(*literal));
    return;
  }
  if (moment) {
    // A date or a time is written in its column's form, whatever form it
    // was typed in.
    static const platform::Regex columnForm(QStringLiteral("^'[0-9][0-9:. +-]*'$"));
    FUZZ_CHECK(columnForm.match(*literal).hasMatch(), where + QStringLiteral(" written as ") + fuzz::shown(*literal));
    return;
  }
  checkQuoted(text, *literal, where);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace FieldTypes;
  const QString text = fuzz::text(data, size);
  const ListEditing::EngineLiterals engines[] = {
      {QRXDatabaseModule::dbSQLite, QStringLiteral("1"), QStringLiteral("0")},
      {QRXDatabaseModule::dbPostgreSQL, QStringLiteral("true"), QStringLiteral("false")}};
  for (const ListEditing::EngineLiterals& engine : engines)
    for (const int type : {int(kInteger), int(kDouble), int(kDecimal), int(kCurrency), int(kBoolean), int(kText),
                           int(kDate), int(kTime)})
      check(text, type, engine);
  return 0;
}
