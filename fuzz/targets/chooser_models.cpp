// Fuzz target: the field chooser's .import-export model files. A model
// comes from disk, written by another user or another version: UTF-8 text,
// line 1 a table, line 2 a row count, then the sections "checked",
// "expandable" and "expanded", each a count and that many entries, with
// LF, CR or CR LF line ends.
//
// Invariants, for any bytes:
//  - bytes that are not UTF-8 give no text, and nothing else is refused
//    as no text;
//  - a model read whole holds no line end in its table or entries, and no
//    section more entries than the text has lines;
//  - what was read, written and read again is the same model, and writing
//    that a second time gives the same bytes.
#include "support/FuzzSupport.h"

#include "export/ChooserModelFiles.h"

namespace {

bool holdsLineEnd(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

void checkLines(const qrxexport::ChooserModel& model, qsizetype lines) {
  FUZZ_CHECK(!holdsLineEnd(model.table), QStringLiteral("table %1").arg(fuzz::shown(model.table)));
  for (const QStringList* list : {&model.checked, &model.expandable, &model.expanded}) {
    FUZZ_CHECK(list->size() <= lines, QStringLiteral("%1 entries from %2 lines").arg(list->size()).arg(lines));
    for (const QString& entry : *list)
      FUZZ_CHECK(!holdsLineEnd(entry), QStringLiteral("entry %1").arg(fuzz::shown(entry)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  const std::optional<QString> text = qrxexport::chooserModelText(bytes);
  FUZZ_CHECK(text.has_value() == fuzz::isUtf8(bytes),
             QStringLiteral("UTF-8 %1, read as text %2").arg(fuzz::isUtf8(bytes)).arg(text.has_value()));
  if (!text) return 0;
  const qrxexport::ChooserModelReading reading = qrxexport::readChooserModel(*text);
  if (!reading.wellFormed) return 0;
  checkLines(reading.model, bytes.count('\n') + bytes.count('\r') + 1);

  const QByteArray written = qrxexport::writeChooserModel(reading.model);
  const std::optional<QString> writtenText = qrxexport::chooserModelText(written);
  FUZZ_CHECK(writtenText.has_value(), QStringLiteral("written %1 is no text").arg(fuzz::shown(written.left(200))));
  const qrxexport::ChooserModelReading again = qrxexport::readChooserModel(*writtenText);
  FUZZ_CHECK(again.wellFormed && again.model == reading.model,
             QStringLiteral("written %1 reads back otherwise").arg(fuzz::shown(written.left(200))));
  FUZZ_CHECK(qrxexport::writeChooserModel(again.model) == written,
             QStringLiteral("a second save of %1 differs").arg(fuzz::shown(written.left(200))));
  return 0;
}
