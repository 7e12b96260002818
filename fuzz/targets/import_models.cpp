// Fuzz target: the import window's ".import" mapping models. A model comes
// from disk, written by another user, another version or another editor:
// any bytes, LF, CR or CR LF line ends, counts that may promise more lines
// than the file holds.
//
// Invariants, for any bytes:
//  - reading never loops over lines the file does not have: a model read
//    whole holds no more rows than the text has lines;
//  - no value of a model read whole holds a line end, and neither the
//    table nor a source-row value a Tab (they are cut there);
//  - what was read, written and read again is the same model, and writing
//    that a second time gives the same bytes.
#include "support/FuzzSupport.h"

#include "import/ImportModelFile.h"

namespace {

bool holdsLineEnd(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

void checkValues(const qrximport::ImportModel& model, qsizetype lines) {
  const qsizetype rows = qsizetype(model.sourceRows.size() + model.calculatedRows.size());
  FUZZ_CHECK(rows <= lines, QStringLiteral("%1 rows from %2 lines").arg(rows).arg(lines));
  FUZZ_CHECK(!holdsLineEnd(model.table) && !model.table.contains(u'\t'),
             QStringLiteral("table %1").arg(fuzz::shown(model.table)));
  for (const qrximport::ModelSourceRow& row : model.sourceRows)
    for (const QString& value : {row.destination, row.option})
      FUZZ_CHECK(!holdsLineEnd(value) && !value.contains(u'\t'), QStringLiteral("value %1").arg(fuzz::shown(value)));
  for (const qrximport::ModelCalculatedRow& row : model.calculatedRows)
    for (const QString& value : {row.source, row.destination, row.options})
      FUZZ_CHECK(!holdsLineEnd(value), QStringLiteral("value %1").arg(fuzz::shown(value)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  const qrximport::ModelReading reading = qrximport::readImportModel(bytes);
  if (!reading.model) return 0;
  checkValues(*reading.model, bytes.count('\n') + bytes.count('\r') + 1);

  const QByteArray written = qrximport::writeImportModel(*reading.model);
  const qrximport::ModelReading again = qrximport::readImportModel(written);
  FUZZ_CHECK(again.model && *again.model == *reading.model,
             QStringLiteral("written %1 reads back otherwise").arg(fuzz::shown(written.left(200))));
  FUZZ_CHECK(qrximport::writeImportModel(*again.model) == written,
             QStringLiteral("a second save of %1 differs").arg(fuzz::shown(written.left(200))));
  return 0;
}
