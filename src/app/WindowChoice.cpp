// The window factory's decisions by table name.
#include "app/WindowChoice.h"

namespace qrxfactory {

// Turns a table name into decisions by plain string tests and keeps no state: a prefix marks the
// administration tables, and whole-name comparisons give a page kind, which pageClassName then
// turns into a class name.
bool isAdministrationTable(const QString& table) { return table.trimmed().startsWith(QLatin1String("__")); }

bool isUserLogsTable(const QString& table) {
  return table.compare(QLatin1String("__user_logs"), Qt::CaseInsensitive) == 0;
}

PageKind pageKindOf(const QString& table) {
  if (table.compare(QLatin1String("__users"), Qt::CaseInsensitive) == 0) return PageKind::User;
  if (table.compare(QLatin1String("__groups"), Qt::CaseInsensitive) == 0) return PageKind::Group;
  if (table.compare(QLatin1String("__rights_of_groups"), Qt::CaseInsensitive) == 0) return PageKind::RightsOfGroup;
  return PageKind::Default;
}

QString pageClassName(PageKind kind) {
  switch (kind) {
    case PageKind::User: return QStringLiteral("WindowPageUser");
    case PageKind::Group: return QStringLiteral("WindowPageGroup");
    case PageKind::RightsOfGroup: return QStringLiteral("WindowPageRightsOfGroup");
    // Leaves the switch instead of returning, so Default shares the final return with any value
    // outside the enumerators.
    case PageKind::Default: break;
  }
  return QStringLiteral("QRXWindowPageDefaut");
}

}  // namespace qrxfactory
