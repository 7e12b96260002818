// The definition text a table writes of itself from its model: CREATE TABLE
// with one line per field, then the definition texts of its indexes and
// triggers, one per line. Lines end with CR. The text is kept by Refresh in
// SQLDefinitionString; it is never sent to the engine from here.
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/QRXTrigger.h"

QString QRXTable::GetSQLDefinitionString() const {
  const QChar cr(13);
  QString text = QStringLiteral("CREATE TABLE ") + TableName + QStringLiteral(" (") + cr;
  for (const auto& f : Fields) {
    text += QStringLiteral("  ") + f->ColumnName + QLatin1Char(' ') + f->FieldStringType(0) + QLatin1Char(' ');
    if (f->NotNull) text += QStringLiteral("NOT NULL ");
    if (!f->DefaultValue.isEmpty()) text += QStringLiteral("DEFAULT ") + f->DefaultValue;
    text += QLatin1Char(',');
    text += cr;
  }
  // The last field line loses its comma (one CR, then one comma).
  if (text.endsWith(cr)) text.chop(1);
  if (text.endsWith(QLatin1Char(','))) text.chop(1);
  text += cr;
  text += QLatin1Char(')');
  text += cr;
  for (const auto& i : Indexes) text += i->SQLDefinitionString + cr;
  for (const auto& t : Triggers) text += t->SQLDefinitionString + cr;
  return text;
}
