// Set-up rules of a record list's configuration texts (see ListSetup.h).
#include "list/ListSetup.h"

#include <QStringList>

namespace ListSetup {
namespace {

// Both ends go through the same put, so names, fields and format gain an entry and count rises
// with them. Empty alignment and width texts stay empty. A leading handle turns the fields "a,b"
// into "'',a,b" and the names "A\tB" into "\tA\tB".
void addHandle(ColumnTexts& texts, bool first) {
  const auto put = [first](QString& text, const QString& item, const QString& separator) {
    text = first ? item + separator + text : text + separator + item;
  };
  texts.count += 1;
  if (!texts.alignment.isEmpty()) put(texts.alignment, QStringLiteral("C"), QStringLiteral(","));
  if (!texts.widths.isEmpty()) put(texts.widths, QStringLiteral("16"), QStringLiteral(","));
  put(texts.fields, QStringLiteral("''"), QStringLiteral(","));
  put(texts.names, QString(), QStringLiteral("\t"));
  put(texts.format, QStringLiteral("MOVE"), QStringLiteral(","));
}

}  // namespace

void addDragHandleColumns(ColumnTexts& texts, qint64 placement) {
  if (placement == 1 || placement == 3) addHandle(texts, true);
  if (placement == 2 || placement == 3) addHandle(texts, false);
}

bool holdsHeadingText(const QString& names) {
  for (const QChar c : names)
    if (c != QLatin1Char('\t')) return true;
  return false;
}

QString withWidthEntry(const QString& widths, qint64 index0, const QString& value) {
  // Splitting an empty text gives one empty entry, so index0 2 and the value "80" yield ",,80".
  // index0 must not be negative, as the loop only guards the upper end.
  QStringList entries = widths.split(QLatin1Char(','));
  while (entries.size() <= index0) entries.append(QString());
  entries[index0] = value;
  return entries.join(QLatin1Char(','));
}

}  // namespace ListSetup
