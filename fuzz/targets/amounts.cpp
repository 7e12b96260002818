// Fuzz target: amounts written into a PostgreSQL money column. The text a
// user types or a file holds for such a column is read as an amount and
// bound as an exact decimal, by InsertRecord and by UpdateRecord.
//
// Invariants, for any input text:
//  - a statement that runs binds, for the money column, a plain decimal
//    that is one of the text's readings as an amount (support/AmountClaims.h),
//    never another number: "twelve" is no 0.00, "12abc34" no 1234.00,
//    "1); DROP TABLE x; --" no -1.00;
//  - a plain amount ("-1234.5") is written, exactly;
//  - NULL is written only for a blank text;
//  - a text that is not written is refused with an alert or an error code;
//  - nothing overflows on the way (UBSan watches amounts of 15 digits and
//    more).
#include "support/AmountClaims.h"
#include "support/FuzzSupport.h"
#include "support/RecordingDatabase.h"

#include "db/engine/DatabaseRecord.h"

namespace {

fuzz::RecordingDatabase& money() {
  static fuzz::RecordingDatabase db = fuzz::recordingDatabase(QRXDatabaseModule::dbPostgreSQL,
                                                              {{QStringLiteral("price"), FieldTypes::kCurrency}});
  return db;
}

void check(const char* operation, const QString& text) {
  fuzz::RecordingConnection& connection = *money().connection;
  const fuzz::AmountClaim claim = fuzz::claimOf(text);
  const QString input = fuzz::shown(text);
  const int alerts = fuzz::takeMessageCount();
  if (connection.runs.empty()) {
    FUZZ_CHECK(!claim.plain, QStringLiteral("%1 refused the plain amount %2").arg(operation, input));
    FUZZ_CHECK(alerts > 0 || connection.Error(),
               QStringLiteral("%1 wrote nothing for %2 and said nothing").arg(operation, input));
    return;
  }
  FUZZ_CHECK(connection.runs.size() == 1 && connection.runs.front().values.size() == 1,
             QStringLiteral("%1 of one column ran %2 statements").arg(operation).arg(connection.runs.size()));
  const QVariant bound = connection.runs.front().values.front();
  if (bound.isNull()) {
    FUZZ_CHECK(claim.blank, QStringLiteral("%1 wrote NULL for %2").arg(operation, input));
    return;
  }
  FUZZ_CHECK(bound.metaType() == QMetaType::fromType<QString>(),
             QStringLiteral("%1 bound a %2 for %3").arg(operation, QString::fromLatin1(bound.typeName()), input));
  const std::optional<qint64> written = fuzz::plainDecimal(bound.toString());
  FUZZ_CHECK(written.has_value(),
             QStringLiteral("%1 bound %2 for %3").arg(operation, fuzz::shown(bound.toString()), input));
  FUZZ_CHECK(claim.allows(*written) || (claim.blank && *written == 0),
             QStringLiteral("%1 wrote %2 for %3").arg(operation, fuzz::amountText(*written), input));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::text(data, size);
  QRXDatabase& db = *money().database;
  fuzz::RecordingConnection& connection = *money().connection;

  DatabaseRecord record;
  record.Column(QStringLiteral("price"), text);
  connection.forget();
  fuzz::takeMessageCount();
  db.InsertRecord(QStringLiteral("fuzzed"), record);
  check("InsertRecord", text);

  connection.forget();
  fuzz::takeMessageCount();
  db.UpdateRecord(QStringLiteral("fuzzed"), record, 1);
  // An empty text is NULL on update whatever the column, and nothing runs
  // for a record without columns.
  if (!text.isEmpty()) check("UpdateRecord", text);
  return 0;
}
