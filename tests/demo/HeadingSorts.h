// The lists of the music-store program, every heading of each sorted in
// both directions (list/HeadingSorts.h says how each page is checked).
#pragma once

#include "list/HeadingSorts.h"

#include "app/QRXApplication.h"
#include "demo/DesignedListWindows.h"
#include "demo/MusicStore.h"
#include "windows/QRXWindowListDefaut.h"

namespace demotest {

// Every designed list of the program, then the default list of every
// table of the store, on database 1 of the started application.
inline void expectEveryStoreListSorts() {
  for (const musicstore::ListWindowDesign& design : musicstore::listWindowDesigns()) {
    SCOPED_TRACE(design.windowClass.toStdString());
    auto* window = qobject_cast<DesignedListWindow*>(
        QRXApp()->GetWindowListForTableName(1, design.factoryTable.toLower(), false));
    ASSERT_TRUE(window);
    listtest::expectEveryHeadingSorts(*window->CCQRXList1());
  }
  for (const QString& table : musicstore::musicStoreTables()) {
    SCOPED_TRACE(QStringLiteral("default list of ").toStdString() + table.toStdString());
    auto* window = new QRXWindowListDefaut(1, table);  // closed with the test's other windows
    listtest::expectEveryHeadingSorts(*window->CCQRXList1());
  }
}

}  // namespace demotest
