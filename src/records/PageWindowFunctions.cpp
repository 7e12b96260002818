// Page-window functions of the module. See PageWindowFunctions.h.
#include "records/PageWindowFunctions.h"

#include "appbase/Alerts.h"
#include "appbase/PositionSavingWindow.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "records/QRXDatabaseModule.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <typeinfo>

namespace QRXDatabaseModule {
namespace {

struct Texts {
  QRX_TEXT(QRXDatabaseModule, kTableDoesNotExist, "Table [1] does not exist !");
  QRX_TEXT(QRXDatabaseModule, kUnknownControl, "QRXPageControlInterface inconnu : ");
};

// A closed page window that is not deleted yet is no open window: showing
// it again would bring back the values the user gave up when closing it.
std::vector<QRXPageWindowInterface*> topLevelPageWindows() {
  // Used only while no openPageWindows service is installed. The interface is no QObject, so a
  // page window is found by dynamic_cast across from QWidget, which needs both to be bases of the
  // same object.
  std::vector<QRXPageWindowInterface*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (const auto* window = qobject_cast<PositionSavingWindow*>(widget); window != nullptr && window->isClosed())
      continue;
    if (auto* page = dynamic_cast<QRXPageWindowInterface*>(widget); page != nullptr && !page->isDiscarded())
      windows.push_back(page);
  }
  return windows;
}

// Depth first through the child widgets; children that are no widgets, such as layouts, are passed
// over. The descent stops at a bound control, which gets the database and answers for its own
// inner widgets. The loop runs on the parent's live child list, so SetDatabase must not add or
// remove siblings of the control.
void propagateInto(QWidget* parent, const QRXDatabasePtr& database) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr) continue;
    if (auto* control = dynamic_cast<QRXBoundControlInterface*>(widget)) {
      control->SetDatabase(database);
    } else {
      propagateInto(widget, database);
    }
  }
}

}  // namespace

// One object for the whole program, made at the first call and returned by reference, so what the
// application installs is seen by later calls. A service not installed is an empty std::function,
// and calling it would throw: test it first.
PageWindowServices& pageWindowServices() {
  static PageWindowServices services;
  return services;
}

QRXPageWindowInterface* QRXOpenPageWindow(const QRXDatabasePtr& database, const QString& table, qint64 rowID,
                                          bool useDefaultWindow, const QString& text) {
  return QRXOpenPageWindow(database, table, rowID, nullptr, useDefaultWindow, text);
}

QRXPageWindowInterface* QRXOpenPageWindow(const QRXDatabasePtr& database, const QString& table, qint64 rowID,
                                          QRXBoundControlInterface* returnRowIDTo, bool useDefaultWindow,
                                          const QString& text) {
  PageWindowServices& services = pageWindowServices();
  // A copy of the list, so showPageWindow may reorder or close windows without disturbing the
  // loop.
  const std::vector<QRXPageWindowInterface*> open = QRXOpenPageWindows();
  for (QRXPageWindowInterface* window : open) {
    if (window == nullptr) continue;
    // "Clients" with row id 12 matches an open window on "clients" and 12; the factory is then not
    // called.
    if (window->pageTableName().compare(table, Qt::CaseInsensitive) == 0 && window->pageRowID() == rowID) {
      window->showPageWindow();
      return window;
    }
  }
  if (!services.newPageWindow) return nullptr;
  QRXPageWindowInterface* window = services.newPageWindow(database, table, rowID, useDefaultWindow, text);
  if (window == nullptr) return nullptr;
  window->setReturnRowIDControl(returnRowIDTo);
  // The order matters: BeforeEditing takes the lock and loads the record, only then can
  // discardIfUnread tell whether the reading failed, and the before-editing events run on a loaded
  // record. After a discard the window is on its way out, so the pointer is not touched again.
  window->BeforeEditing();
  if (window->discardIfUnread()) return nullptr;
  window->CallWindowbeforeediting();
  window->showPageWindow();
  return window;
}

std::vector<QRXPageWindowInterface*> QRXOpenPageWindows() {
  const PageWindowServices& services = pageWindowServices();
  // An installed list is passed on as it stands; closed and discarded windows are filtered out
  // only in topLevelPageWindows.
  return services.openPageWindows ? services.openPageWindows() : topLevelPageWindows();
}

void QRXPropagateDatabase(QWidget* container, const QRXDatabasePtr& database) {
  if (container != nullptr) propagateInto(container, database);
}

// No database, an unknown table and a table without a key all give ""; only the unknown table is
// alerted.
QString QRXGetPrimaryKeyForTable(const QRXDatabasePtr& database, const QString& table) {
  if (database == nullptr) return QString();
  const std::shared_ptr<QRXTable> model = database->GetTable(table);
  if (model == nullptr) {
    Utilitaires::Alerte(Texts::kTableDoesNotExist().replace(QLatin1String("[1]"), table), QString(), false);
    return QString();
  }
  const std::shared_ptr<QRXField> key = model->GetPrimaryKey();
  return key != nullptr ? key->ColumnName : QString();
}

bool QRXHasListOrder(qint64 databaseIndex, const QString& table) {
  const std::shared_ptr<QRXTable> model = QRXGetTable(databaseIndex, table);
  return model != nullptr && model->HasListOrder();
}

bool isQRXPCIVisible(QObject* control) {
  auto* widget = qobject_cast<QWidget*>(control);
  if (widget == nullptr) {
    // typeid on a dereferenced null pointer throws, hence the test for null first.
    const QString type = control != nullptr ? QString::fromLatin1(typeid(*control).name()) : QStringLiteral("nil");
    Utilitaires::Alerte(Texts::kUnknownControl(), type, false);
    return false;
  }
  QWidget* parent = widget->parentWidget();
  if (parent == nullptr) return true;
  // The control may be a page itself, or lie on a page of the panel.
  QWidget* page = widget;
  // Two layouts are recognised: the control is itself a page (its parent is the stack), or lies
  // directly on one (its grandparent is the stack). Anything deeper, such as a control in a group
  // box on a page, finds no stack and counts as visible.
  auto* panel = qobject_cast<QStackedWidget*>(parent);
  if (panel == nullptr) {
    page = parent;
    panel = qobject_cast<QStackedWidget*>(parent->parentWidget());
  }
  // A tab panel's pages sit on a QStackedWidget of its own: they count as
  // visible, as every tab-panel page does.
  if (panel == nullptr || qobject_cast<QTabWidget*>(panel->parentWidget()) != nullptr) return true;
  return panel->currentWidget() == page;
}

bool isQRXPCIVisible(QRXBoundControlInterface* control) {
  // A null control also fails this cast and is reported below as "nil".
  if (auto* object = dynamic_cast<QObject*>(control)) return isQRXPCIVisible(object);
  Utilitaires::Alerte(Texts::kUnknownControl(),
                      control != nullptr ? QString::fromLatin1(typeid(*control).name()) : QStringLiteral("nil"), false);
  return false;
}

// A null window fails the cast too and gives -1, while 0 is a page window whose new record is not
// stored yet.
qint64 GetCurrentRowID(QWidget* window) {
  auto* page = dynamic_cast<QRXPageWindowInterface*>(window);
  return page != nullptr ? page->pageRowID() : -1;
}

}  // namespace QRXDatabaseModule
