// Fuzz target: a key value of a separated-text file as the import's key
// lookup reads it, before anything is sent: whether it reads whole as a
// decimal number, and its folded form on an SQLite connection.
//
// Invariants, for any input text:
//  - a text read as a number gives a finite value, holds nothing but
//    blanks, digits, a sign, a point and an exponent, and its value reads
//    back the same from its shortest text;
//  - qrx_lower, which every SQLite connection registers, gives the text
//    lower-cased as QString::toLower does (for well-formed UTF-8 without
//    NUL), and never fails on any bytes.
#include "support/FuzzSupport.h"

#include "db/engine/SQLiteDatabase.h"
#include "import/ImportKeyLookup.h"

#include <QRegularExpression>
#include <cmath>

namespace {

std::shared_ptr<SQLiteDatabase>& connection() {
  static std::shared_ptr<SQLiteDatabase> db = [] {
    auto opened = SQLiteDatabase::create(QStringLiteral(":memory:"));
    opened->Connect();
    return opened;
  }();
  return db;
}

void numbers(const QString& text) {
  const std::optional<double> value = ImportKeyLookup::decimalNumber(text);
  if (!value) return;
  static const QRegularExpression allowed(QStringLiteral("^[\\s0-9+\\-.eE]+$"));
  FUZZ_CHECK(std::isfinite(*value), fuzz::shown(text));
  FUZZ_CHECK(allowed.match(text).hasMatch(), fuzz::shown(text));
  const QString written = QString::number(*value, 'g', QLocale::FloatingPointShortest);
  FUZZ_CHECK(written.toDouble() == *value, fuzz::shown(text) + QStringLiteral(" -> ") + written);
}

void folding(const QByteArray& bytes) {
  PreparedStatementPtr statement = connection()->Prepare(QStringLiteral("SELECT qrx_lower(?)"));
  FUZZ_CHECK(statement != nullptr, connection()->ErrorMessage());
  const QByteArrayView view(bytes);
  FUZZ_CHECK(statement->ExecuteUtf8(&view, 1), connection()->ErrorMessage());
  if (!fuzz::isUtf8(bytes) || bytes.contains('\0')) return;
  statement->ClearBindings();
  statement->Bind(0, QString::fromUtf8(bytes));
  const RecordSetPtr rows = statement->SQLSelect();
  FUZZ_CHECK(rows && rows->RecordCount() == 1, connection()->ErrorMessage());
  const QString expected = QString::fromUtf8(bytes).toLower();
  FUZZ_CHECK(rows->IdxField(1).StringValue() == expected, fuzz::shown(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  numbers(fuzz::text(data, size));
  folding(fuzz::bytes(data, size));
  return 0;
}
