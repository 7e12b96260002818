// Fuzz target: the columns of a separated-text export, as the field
// chooser answers them or a field-selection model file holds them (entries
// joined by "|", a linked table's field as "[table]column"), composed into
// the export's SELECT over the model table "fuzzed" (plain columns and one
// whose name needs quotes), with and without an alias, on SQLite and on
// PostgreSQL.
//
// Invariants, on every engine and table text:
//  - an export is either refused (a message, no statement) or its
//    statement holds no NUL, no comment, no semicolon outside quoted names,
//    and balanced quotes;
//  - a statement is exactly "select", one item per header joined by ",",
//    " from " and the table text: each item the table's qualifier, "." and
//    the SQL name the model gives the header's column, so no text of the
//    input reaches the SQL but as a name of the model;
//  - every header names a column of the model as "fuzzed.<column>".
#include "support/FuzzSupport.h"
#include "support/RecordingDatabase.h"
#include "support/SqlText.h"

#include "db/QRXField.h"
#include "db/engine/FieldTypes.h"
#include "export/ExportStatements.h"

namespace {

const fuzz::Column kColumns[] = {
    {QStringLiteral("title"), FieldTypes::kText},
    {QStringLiteral("price"), FieldTypes::kCurrency},
    {QStringLiteral("rating"), FieldTypes::kDouble},
    {QStringLiteral("Odd; \"Name\""), FieldTypes::kText},
};

std::vector<fuzz::RecordingDatabase>& engines() {
  static std::vector<fuzz::RecordingDatabase> made = [] {
    const std::vector<fuzz::Column> columns(std::begin(kColumns), std::end(kColumns));
    return std::vector<fuzz::RecordingDatabase>{fuzz::recordingDatabase(QRXDatabaseModule::dbSQLite, columns),
                                                fuzz::recordingDatabase(QRXDatabaseModule::dbPostgreSQL, columns)};
  }();
  return made;
}

void check(QRXDatabase& database, const std::shared_ptr<QRXDatabase>& shared, const QString& tableText,
           const QString& qualifier, const QString& columns) {
  const qrxexport::ExportStatement statement = qrxexport::composeExportStatement(shared, tableText, columns);
  if (!statement.ok()) {
    FUZZ_CHECK(statement.sql.isEmpty(), fuzz::shown(statement.sql));
    return;
  }
  const fuzz::SqlShape shape = fuzz::shapeOf(statement.sql);
  FUZZ_CHECK(shape.balanced && shape.semicolons == 0 && !shape.comments && !shape.nul, fuzz::shown(statement.sql));
  QStringList items;
  for (const QString& header : statement.headers) {
    FUZZ_CHECK(header.startsWith(QStringLiteral("fuzzed.")), fuzz::shown(header));
    const std::shared_ptr<QRXField> field = database.GetField(QStringLiteral("fuzzed"), header.mid(7));
    FUZZ_CHECK(field != nullptr, fuzz::shown(header));
    items << qualifier + u'.' + field->SQLName();
  }
  FUZZ_CHECK(!items.isEmpty(), fuzz::shown(columns));
  const QString expected = QStringLiteral("select ") + items.join(u',') + QStringLiteral(" from ") + tableText + u' ';
  FUZZ_CHECK(statement.sql == expected, fuzz::shown(statement.sql) + QStringLiteral(" for ") + fuzz::shown(expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Widgets);
  engines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString chosen = fuzz::text(data, size);
  for (fuzz::RecordingDatabase& engine : engines()) {
    // Each engine quotes the chosen names its own way.
    const QString columns = qrxexport::columnsFromChosenFields(chosen, engine.database->Engine());
    check(*engine.database, engine.database, QStringLiteral("fuzzed"), QStringLiteral("fuzzed"), columns);
    check(*engine.database, engine.database, QStringLiteral("fuzzed f"), QStringLiteral("f"), columns);
  }
  fuzz::takeMessageCount();
  return 0;
}
