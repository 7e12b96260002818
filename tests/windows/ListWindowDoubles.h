// List windows of the tests' own classes, so that their class names (the
// toolbar preference keys) are their own.
#pragma once

#include "list/CCQRXList.h"
#include "windows/QRXListWindow.h"

#include <QToolBar>

// A list window with a toolbar and no list (a class outside any namespace:
// its meta-object name is the bare class name).
class ToolbarListWindow : public QRXListWindow {
  Q_OBJECT
public:
  ToolbarListWindow() { bar = addToolBar(QStringLiteral("tools")); }
  QToolBar* bar = nullptr;
};

// A customers list whose first name and representative are edited in
// place, as a designed list window configures them.
class EditableCustomersWindow : public QRXListWindow {
  Q_OBJECT
public:
  EditableCustomersWindow() {
    list = new CCQRXList(this);
    setCentralWidget(list);
    list->mListDatabaseIndex = 1;
    list->mTableName = QStringLiteral("customer");
    list->mColumnFields = QStringLiteral("customer.CustomerId,customer.FirstName,customer.SupportRepId");
    list->mColumnsCount = 3;
    list->mSortClause = QStringLiteral("customer.CustomerId asc");
    list->mEditableColumns = QStringLiteral("F,T,T");
    resize(600, 400);
  }
  CCQRXList* list = nullptr;
};
