// The record information text of a page window. See ModuleTexts.h.
#include "records/ModuleTexts.h"

#include "db/engine/RecordSet.h"

namespace QRXDatabaseModule {

QString QRXRecordInformation(RecordSet& row) {
  // Each label is kept as a function, not a text, so the lookup in the user's language happens
  // when its line is built.
  const struct {
    const char* column;
    QString (*label)();
  } lines[] = {
      {"_creationdate", kCreationDateText},
      {"_modificationdate", kModificationDateText},
      {"__last_user_id", kLastUserIDText},
      {"_uuid", kUUIDText},
  };
  QString text;
  for (const auto& line : lines) {
    const QString column = QString::fromLatin1(line.column);
    // A missing column drops its whole line; a row with none of them gives an empty text.
    if (!row.HasColumn(column)) continue;
    text += line.label() + QStringLiteral(": ") + row.Field(column).StringValue() + QLatin1Char('\r');
  }
  return text;
}

}  // namespace QRXDatabaseModule
