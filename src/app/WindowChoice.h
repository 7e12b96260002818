// The window factory's decisions by table name, apart from the windows
// themselves: which tables are administration tables, and which page
// window the framework has for each of them.
#pragma once

#include <QString>

namespace qrxfactory {

enum class PageKind { Default, User, Group, RightsOfGroup };

// Tables whose names begin with "__" hold the users, groups, rights and the
// user log: only administrators open their windows.
bool isAdministrationTable(const QString& table);
// "__user_logs" (any case), which has a list window of its own.
bool isUserLogsTable(const QString& table);
// The framework's page window of a table (names in any case).
PageKind pageKindOf(const QString& table);
// The window class that serves that kind ("WindowPageUser", …).
QString pageClassName(PageKind kind);

}  // namespace qrxfactory
