// Set-up rules of a record list's configuration texts (see ListSetup.h).
#include "list/ListSetup.h"

#include "grid/GridTypes.h"

#include <QStringList>

namespace ListSetup {
namespace {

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
  QStringList entries = widths.split(QLatin1Char(','));
  while (entries.size() <= index0) entries.append(QString());
  entries[index0] = value;
  return entries.join(QLatin1Char(','));
}

std::optional<int> alignmentOfCode(const QString& code) {
  const QString c = code.toUpper();
  if (c == QLatin1String("L") || c == QLatin1String("ALIGNLEFT")) return GridCodes::AlignLeft;
  if (c == QLatin1String("R") || c == QLatin1String("ALIGNRIGHT")) return GridCodes::AlignRight;
  if (c == QLatin1String("C") || c == QLatin1String("ALIGNCENTER")) return GridCodes::AlignCenter;
  if (c == QLatin1String("D") || c == QLatin1String("ALIGNDECIMAL")) return GridCodes::AlignDecimal;
  return std::nullopt;
}

}  // namespace ListSetup
