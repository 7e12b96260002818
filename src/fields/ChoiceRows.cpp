// The rules shared by the bound choice controls.
#include "fields/ChoiceRows.h"

#include "db/QRXDatabase.h"

#include <limits>

namespace ChoiceRows {

// Stateless helpers for choice controls: they tell whether rows stand for codes, split a designed
// code list, build the queries that supply rows, and read the number at the start of a code. Codes
// or a foreign table switch code mode on, unless the text itself is to be stored.
bool isCodeMode(const QStringList& codes, const QString& foreignTable, bool storeTextInsteadOfCode) {
  return (!codes.isEmpty() || !foreignTable.isEmpty()) && !storeTextInsteadOfCode;
}

QStringList designedCodes(const QString& codesText) {
  // An empty text still yields one empty code, and a closing CR adds an empty one at the end:
  // "A\rB\r" gives three codes.
  QStringList codes = codesText.split(QLatin1Char('\r'));
  for (QString& code : codes) {
    for (QChar& c : code)
      if (c.unicode() > 0x7F) c = QLatin1Char('?');
  }
  return codes;
}

QString foreignQuery(const QString& table, const QString& codeField, const QString& valueField) {
  const QString code = table + QLatin1Char('.') + codeField;
  const QString value = table + QLatin1Char('.') + valueField;
  return QStringLiteral("select ") + code + QLatin1Char(',') + value + QStringLiteral(" from ") + table +
         QStringLiteral(" order by ") + value + QStringLiteral(" asc");
}

QString storedValuesQuery(int engine, bool textOrUnknownColumn, const QString& table, const QString& field) {
  if (engine == QRXDatabaseModule::dbPostgreSQL) {
    // PostgreSQL requires the sort expression of a select distinct to be among the selected
    // columns, hence the second column lower(field). lower() needs text, so other column types
    // sort by their plain value.
    if (textOrUnknownColumn)
      return QStringLiteral("select distinct ") + field + QStringLiteral(",lower(") + field +
             QStringLiteral(") from ") + table + QStringLiteral(" order by lower(") + field + QStringLiteral(") asc");
    return QStringLiteral("select distinct ") + field + QStringLiteral(" from ") + table +
           QStringLiteral(" order by ") + field + QStringLiteral(" asc");
  }
  return QStringLiteral("select distinct ") + field + QStringLiteral(" from ") + table + QStringLiteral(" order by ") +
         field + QStringLiteral(" collate nocase asc");
}

qint64 leadingInteger(const QString& code) {
  const QString text = code.trimmed();
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  qint64 value = 0;
  // isDigit also accepts digits of other scripts; the limit keeps to ASCII, where subtracting '0'
  // gives the digit.
  for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i) {
    const int digit = text[i].unicode() - '0';
    // Tests before multiplying, so nothing overflows: 922337203685477580 followed by 7 still fits
    // exactly, while followed by 8 it becomes kMax and stays there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  // Negating kMax fits in qint64. "-12ab" gives -12, and a text without leading digits gives 0.
  return negative ? -value : value;
}

}  // namespace ChoiceRows
