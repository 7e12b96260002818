// The window factory: the list or page window of a table. The program's
// hooks are asked first; then the framework's windows of the administration
// tables; last the default windows that serve any table. Each window handed
// out is written to the user log (for a traced user).
//
// The windows are made by the layers that own them, through
// FrameworkRegistry; a window class not registered yet gives no window and
// the "not yet" note. Administration tables ("__…") give no window at all to
// a user who is not an administrator: the rights are checked where the
// window is made, not only in the menus that lead there.
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "app/WindowChoice.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "list/CCQRXList.h"
#include "list/CCQRXListOwner.h"
#include "records/PageWindowFunctions.h"
#include "records/Session.h"

#include <QWidget>

namespace {

bool refusedToUser(const QString& table) {
  return qrxfactory::isAdministrationTable(table) && !QRXDatabaseModule::QRXIsCurrentUserAdmin();
}

// The table test of the list factory. An index naming no database is the
// caller's error.
bool tableExists(const QRXDatabasePtr& database, const QString& table) {
  if (!database) throw NilObjectException(QStringLiteral("GetWindowListForTableName"), QStringLiteral("no database"));
  return database->TableExists(table);
}

QWidget* newDefaultList(qint64 databaseIndex, const QString& table) {
  const auto& make = framework().newDefaultListWindow;
  if (!make) {
    Utilitaires::NotYet(QStringLiteral("QRXWindowListDefaut"));
    return nullptr;
  }
  return make(databaseIndex, table);
}

QRXPageWindowInterface* newDefaultPage(const QRXDatabasePtr& database, const QString& table, qint64 rowID) {
  const auto& make = framework().newDefaultPageWindow;
  if (!make) {
    Utilitaires::NotYet(QStringLiteral("QRXWindowPageDefaut"));
    return nullptr;
  }
  return make(database, table, rowID);
}

}  // namespace

QWidget* QRXApplication::GetWindowListForTableName(qint64 databaseIndex, const QString& table, bool forceDefault) {
  if (refusedToUser(table)) return nullptr;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(databaseIndex);
  QWidget* window = nullptr;
  if (!forceDefault) window = Hook_DefineWindowListForTableName(database, table.toLower(), databaseIndex);
  if (!window) {
    if (!tableExists(database, table)) {
      Utilitaires::Alerte(kUnknownTable(), table, false);
      return nullptr;
    }
    const auto& userLogs = framework().newUserLogsListWindow;
    if (!forceDefault && qrxfactory::isUserLogsTable(table) && userLogs)
      window = userLogs();
    else
      window = newDefaultList(databaseIndex, table);
  }
  return finishListWindow(window, table);
}

// The list is prepared before the window is handed out: its window's
// before-editing event runs once per window.
QWidget* QRXApplication::finishListWindow(QWidget* window, const QString& table) {
  if (!window) return nullptr;
  if (auto* list = window->findChild<CCQRXList*>())
    if (CCQRXListOwner* owner = list->listOwner()) owner->WindowBeforeEditing(*list);
  QRXDatabaseModule::QRXTraceCurrentUser(table, -1, QStringLiteral("Open List Window"), false);
  return window;
}

QRXPageWindowInterface* QRXApplication::GetWindowPageForTableName(const QRXDatabasePtr& database, const QString& table,
                                                                  qint64 rowID, bool forceDefault,
                                                                  const QString& alternateTableName) {
  if (refusedToUser(table)) return nullptr;
  QRXPageWindowInterface* window = nullptr;
  if (forceDefault) {
    window = newDefaultPage(database, table, rowID);
  } else {
    window = Hook_DefineWindowPageForTableName(database, table.toLower(), rowID, alternateTableName);
    if (!window) {
      const qrxfactory::PageKind kind = qrxfactory::pageKindOf(table);
      if (kind == qrxfactory::PageKind::Default) {
        window = newDefaultPage(database, table, rowID);
      } else if (const auto& make = framework().newAdministrationPage) {
        window = make(qrxfactory::pageClassName(kind), database, table, rowID);
      } else {
        Utilitaires::NotYet(qrxfactory::pageClassName(kind));
      }
    }
  }
  if (!window) return nullptr;
  // Nobody else owns a page window made for the user: it goes when it is
  // closed, and with it every value the user gave up.
  if (auto* widget = dynamic_cast<QWidget*>(window)) widget->setAttribute(Qt::WA_DeleteOnClose);
  QRXDatabaseModule::QRXTraceCurrentUser(table, rowID, QStringLiteral("Open Page Window"), false);
  return window;
}

QRXPageWindowInterface* QRXApplication::GetWindowPageForTableName(qint64 databaseIndex, const QString& table,
                                                                  qint64 rowID, bool forceDefault,
                                                                  const QString& alternateTableName) {
  return GetWindowPageForTableName(QRXDatabaseModule::QRXGetDatabase(databaseIndex), table, rowID, forceDefault,
                                   alternateTableName);
}

void QRXApplication::OpenListWindowAtStartup(const QString& table) { GetWindowListForTableName(1, table, false); }

QString QRXApplication::GetAlternatePrimaryKeyForTable(const QString& table, const QString& defaultKey) {
  const QString key = Hook_AlternatePrimaryKeyForTable(table);
  return key.isEmpty() ? defaultKey : key;
}
