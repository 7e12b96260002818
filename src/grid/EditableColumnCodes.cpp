// Editable-column codes (see EditableColumnCodes.h).
#include "grid/EditableColumnCodes.h"

#include "grid/GridTypes.h"

#include <QStringList>

namespace {

bool equalsNoCase(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool containsNoCase(const QString& text, const char* part) {
  return !text.isEmpty() && text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

bool isAll(const QString& codes) { return equalsNoCase(codes, "ALL"); }

// A column past the end of the list has the empty code. Fields are not trimmed, so " T" is not
// "T". Callers deal with negative columns first.
QString fieldOf(const QString& codes, qint64 column) {
  const QStringList fields = codes.split(QLatin1Char(','));
  return column < fields.size() ? fields.at(column) : QString();
}

// The whole field must match, unlike the search over the full list: "1", "T" and "TRUE" share the
// kind "T", and an unknown code gives the empty kind.
QString kindOfCode(const QString& code) {
  if (equalsNoCase(code, "1") || equalsNoCase(code, "T") || equalsNoCase(code, "TRUE")) return QStringLiteral("T");
  if (equalsNoCase(code, "TA")) return QStringLiteral("TA");
  if (equalsNoCase(code, "NM")) return QStringLiteral("NM");
  return QString();
}

}  // namespace

namespace EditableColumnCodes {

// A negative column asks about the list as a whole. "ALL" gives "T" for each column and is tested
// first, as it is not a list of fields.
QString typeColumnEditable(const QString& codes, qint64 column) {
  if (isAll(codes)) return QStringLiteral("T");
  if (column < 0) {
    // The last rule that applies wins, so "TA" beats "T" (it contains it)
    // and "NM" beats both.
    QString kind;
    if (containsNoCase(codes, "1") || containsNoCase(codes, "T") || containsNoCase(codes, "TRUE"))
      kind = QStringLiteral("T");
    if (containsNoCase(codes, "TA")) kind = QStringLiteral("TA");
    if (containsNoCase(codes, "NM")) kind = QStringLiteral("NM");
    return kind;
  }
  return kindOfCode(fieldOf(codes, column));
}

// Agrees with typeColumnEditable: true exactly where that gives a kind that is not empty.
bool isColumnEditable(const QString& codes, qint64 column) {
  if (isAll(codes)) return true;
  if (column < 0)
    return containsNoCase(codes, "1") || containsNoCase(codes, "T") || containsNoCase(codes, "TRUE") ||
           containsNoCase(codes, "TA") || containsNoCase(codes, "NM");
  return !kindOfCode(fieldOf(codes, column)).isEmpty();
}

bool hasEditableColumns(const QString& codes) {
  return containsNoCase(codes, "ALL") || containsNoCase(codes, "1") || containsNoCase(codes, "T") ||
         containsNoCase(codes, "TRUE") || containsNoCase(codes, "TA");
}

// Expects the upper-case kinds made above, so the comparison is exact; "NM" and the empty kind
// both give 0.
int columnTypeForKind(const QString& kind) {
  if (kind == QLatin1String("T")) return GridCodes::TypeEditable;
  if (kind == QLatin1String("TA")) return GridCodes::TypeEditableTextArea;
  return 0;
}

}  // namespace EditableColumnCodes
