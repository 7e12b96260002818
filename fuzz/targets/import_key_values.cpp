// Fuzz target: a key value of a separated-text file in its folded form on
// an SQLite connection, as the import's key lookup compares a text key.
// (A numeric key is read by the reader of typed values, which the
// typed_values target covers.)
//
// Invariant, for any input text: qrx_lower, which every SQLite connection
// registers, gives the text lower-cased as QString::toLower does (for
// well-formed UTF-8 without NUL), and never fails on any bytes.
#include "support/FuzzSupport.h"

#include "db/engine/SQLiteDatabase.h"

namespace {

std::shared_ptr<SQLiteDatabase>& connection() {
  static std::shared_ptr<SQLiteDatabase> db = [] {
    auto opened = SQLiteDatabase::create(QStringLiteral(":memory:"));
    opened->Connect();
    return opened;
  }();
  return db;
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
  folding(fuzz::bytes(data, size));
  return 0;
}
