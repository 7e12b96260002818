// Checks of the store's list windows that run on the sample file and on a
// PostgreSQL copy alike, on database 1 of the started application (the
// tests pin the English, United States locale).
#pragma once

#include "app/QRXApplication.h"
#include "appbase/MenuModel.h"
#include "db/QRXTable.h"
#include "db/engine/RecordSet.h"
#include "demo/DesignedListWindows.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"
#include "support/Doubles.h"
#include "util/Numbers.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace demotest {

inline DesignedListWindow* storeList(const char* table) {
  return qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, QString::fromUtf8(table), false));
}

// The Tracks list's Unit Price and the Invoices list's Total show, on
// every row of their first page, the amount the database holds, written
// as an amount of the locale (two decimals, thousands grouped); one
// amount is made large enough to be grouped.
inline void expectAmountColumnsReadBack() {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_TRUE(db);
  struct Column {
    const char* table;
    const char* key;
    const char* amount;
    int column;
  };
  const QRegularExpression amountShape(QStringLiteral("^\\d{1,3}(,\\d{3})*\\.\\d{2}$"));
  for (const Column& c : {Column{"track", "TrackId", "UnitPrice", 7}, Column{"invoice", "InvoiceId", "Total", 4}}) {
    SCOPED_TRACE(c.table);
    DesignedListWindow* window = storeList(c.table);
    ASSERT_TRUE(window);
    CCQRXList* list = window->CCQRXList1();
    CommonListBox* grid = list->inListbox();
    ASSERT_GT(grid->RowCount(), 1);
    const qint64 grouped = grid->RowTag(0).toLongLong();
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("UPDATE %1 SET %2=1234.5 WHERE %3=%4")
                                   .arg(QLatin1String(c.table), QLatin1String(c.amount), QLatin1String(c.key))
                                   .arg(grouped)));
    list->RedrawListbox(false, false);
    ASSERT_EQ(grid->RowTag(0).toLongLong(), grouped);
    EXPECT_EQ(grid->Cell(0, c.column), QStringLiteral("1,234.50"));

    QStringList ids;
    for (qint64 r = 0; r < grid->RowCount(); ++r) ids << QString::number(grid->RowTag(r).toLongLong());
    const RecordSetPtr rows = db->SQLSelect(
        QStringLiteral("SELECT %1,%2 FROM %3 WHERE %1 IN (%4)")
            .arg(QLatin1String(c.key), QLatin1String(c.amount), QLatin1String(c.table), ids.join(u',')));
    ASSERT_TRUE(rows);
    QHash<qint64, qint64> held;  // id -> amount in ten-thousandths
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
      held.insert(rows->IdxField(1).IntegerValue(), Utilitaires::ToCurrency(rows->IdxField(2).StringValue()).raw());
    ASSERT_EQ(held.size(), grid->RowCount());
    for (qint64 r = 0; r < grid->RowCount(); ++r) {
      const QString shown = grid->Cell(r, c.column);
      EXPECT_TRUE(amountShape.match(shown).hasMatch()) << shown.toStdString();
      EXPECT_EQ(Utilitaires::ToCurrency(shown).raw(), held.value(grid->RowTag(r).toLongLong(), -1))
          << shown.toStdString();
    }
  }
}

// The first value of a query's first row as a number; -1 without one.
inline qint64 firstNumber(QRXDatabase& db, const QString& sql) {
  const RecordSetPtr rows = db.SQLSelect(sql);
  if (!rows) return -1;
  rows->MoveFirst();
  return rows->IsEOF() ? -1 : rows->IdxField(1).IntegerValue();
}

// The table's list, the record of that id selected by a click, Edit ▸
// Switch to Table ▸ destination: the list window of that class the switch
// opened, or none.
inline void switchFromOneRecord(MenuBar& bar, const char* table, qint64 id, const char* destination,
                                const char* windowClass, CCQRXList** opened) {
  *opened = nullptr;
  DesignedListWindow* source = storeList(table);
  ASSERT_TRUE(source);
  CCQRXList* list = source->CCQRXList1();
  CommonListBox* grid = list->inListbox();
  qint64 row = -1;
  for (qint64 r = 0; r < grid->RowCount() && row < 0; ++r)
    if (grid->RowTag(r).toLongLong() == id) row = r;
  ASSERT_GE(row, 0);
  qrxtest::doubles().clock->advanceMs(2000);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->gridModel().index(int(row), 0)).center());
  ASSERT_EQ(list->GetSelectedSelection()->ToString(), QString::number(id));

  list->hasFocus = true;  // an offscreen window never gets the keyboard focus
  MenuCommands::noteActivated(source);
  MenuCommands::runEnablingPass(&bar);
  const MenuItem::Ptr switchTo = bar.child(QStringLiteral("EditMenuBasculerVers"));
  ASSERT_TRUE(switchTo);
  MenuItem::Ptr entry;
  for (int i = 0; i < switchTo->count(); ++i)
    if (switchTo->item(i)->text().compare(QString::fromUtf8(destination), Qt::CaseInsensitive) == 0)
      entry = switchTo->item(i);
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->isEnabled());
  MenuCommands::dispatch(*entry);

  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString::fromUtf8(windowClass) && widget->isVisible())
      if (auto* window = qobject_cast<DesignedListWindow*>(widget)) *opened = window->CCQRXList1();
}

// The key column's values of a query, sorted.
inline std::vector<qint64> sortedIds(QRXDatabase& db, const QString& sql) {
  std::vector<qint64> ids;
  if (const RecordSetPtr rows = db.SQLSelect(sql))
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) ids.push_back(rows->IdxField(1).IntegerValue());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Employees list, a support representative selected, Edit ▸ Switch to
// Table ▸ customer: the customers the database's join through the foreign
// key gives (customer.SupportRepId → employee.EmployeeId), without a word.
inline void expectSwitchFromAnEmployeeListsTheirCustomers(MenuBar& bar) {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_TRUE(db);
  const qint64 employee = firstNumber(*db, QStringLiteral("SELECT min(SupportRepId) FROM customer"));
  ASSERT_GT(employee, 0);
  CCQRXList* customers = nullptr;
  switchFromOneRecord(bar, "employee", employee, "customer", "WindowListeCustomers", &customers);
  ASSERT_TRUE(customers);
  const std::vector<qint64> expected = sortedIds(
      *db, QStringLiteral("SELECT c.CustomerId FROM customer c JOIN employee e ON c.SupportRepId=e.EmployeeId "
                          "WHERE e.EmployeeId=%1")
               .arg(employee));
  ASSERT_FALSE(expected.empty());
  std::vector<qint64> shown = customers->GetActualListOfRowID();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(customers->mActualRecordCount, qint64(expected.size()));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

// The Genres and Media Types lists set no search template: a find searches
// the names they show, in any letter case (as the database finds them),
// and a text found nowhere shows no record.
inline void expectTheListsWithoutATemplateSearchTheirNames() {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_TRUE(db);
  for (const char* table : {"genre", "mediatype"}) {
    SCOPED_TRACE(table);
    DesignedListWindow* window = storeList(table);
    ASSERT_TRUE(window);
    CCQRXList* list = window->CCQRXList1();
    ASSERT_TRUE(list->mWhereClause.isEmpty());
    const RecordSetPtr first = db->SQLSelect(QStringLiteral("SELECT Name FROM %1 ORDER BY 1").arg(table));
    ASSERT_TRUE(first && !first->IsEOF());
    const QString part = first->IdxField(1).StringValue().mid(1, 3).toUpper();
    const qint64 expected = firstNumber(
        *db, QStringLiteral("SELECT count(*) FROM %1 WHERE lower(Name) LIKE '%%2%'").arg(table, part.toLower()));
    ASSERT_GT(expected, 0) << part.toStdString();
    list->FindRows(part);
    EXPECT_EQ(list->mActualRecordCount, expected) << part.toStdString();
    list->FindRows(QStringLiteral("zzzz"));
    EXPECT_EQ(list->mActualRecordCount, 0);
    EXPECT_EQ(list->inListbox()->RowCount(), 0);
  }
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

// Playlists list, playlist 1 selected by a click, Edit ▸ Switch to Table ▸
// playlisttrack: the new list holds the link rows of that playlist alone,
// and Show All gives every link row back.
inline void expectSwitchToTheLinkTableKeepsTheSelection(MenuBar& bar) {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_TRUE(db);
  CCQRXList* linkList = nullptr;
  switchFromOneRecord(bar, "playlist", 1, "playlisttrack", "WindowListePlaylistTracks", &linkList);
  ASSERT_TRUE(linkList);
  const std::vector<qint64> expected = sortedIds(
      *db, QStringLiteral("SELECT PlaylistTrackId FROM playlisttrack WHERE PlaylistId=1"));
  ASSERT_FALSE(expected.empty());
  std::vector<qint64> shown = linkList->GetActualListOfRowID();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(linkList->mActualRecordCount, qint64(expected.size()));
  const qint64 all = db->GetTable(QStringLiteral("playlisttrack"))->CountRecords(false);
  EXPECT_EQ(linkList->mDBRecordCount, all);
  EXPECT_LT(linkList->mActualRecordCount, all);
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();

  ASSERT_TRUE(linkList->_EditionShowAllMenu_Action());
  EXPECT_EQ(linkList->mActualRecordCount, all);
}

// A customer without a sales rep (as "Create new…" from an invoice makes
// one), so one of its invoices too, and a track without album and genre:
// the Customers, Invoices and Tracks lists count every record of their
// table and show these with empty cells where the link brings nothing; a
// search of "is Empty" on a field the link brings finds the record whose
// link is empty.
inline void expectRecordsWithEmptyLinksListed() {
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_TRUE(db);
  const qint64 customer = firstNumber(*db, QStringLiteral("SELECT min(CustomerId) FROM invoice"));
  const qint64 invoice = firstNumber(
      *db, QStringLiteral("SELECT min(InvoiceId) FROM invoice WHERE CustomerId=%1").arg(customer));
  const qint64 track = firstNumber(*db, QStringLiteral("SELECT max(TrackId) FROM track"));
  ASSERT_GT(customer, 0);
  ASSERT_GT(track, 0);
  ASSERT_TRUE(
      db->SQLExecute(QStringLiteral("UPDATE customer SET SupportRepId=NULL WHERE CustomerId=%1").arg(customer)));
  ASSERT_TRUE(
      db->SQLExecute(QStringLiteral("UPDATE track SET AlbumId=NULL, GenreId=NULL WHERE TrackId=%1").arg(track)));

  struct Listed {
    const char* table;
    const char* key;
    qint64 id;
    std::vector<int> emptyColumns;  // the cells of the linked records
  };
  for (const Listed& c : {Listed{"customer", "CustomerId", customer, {8}}, Listed{"invoice", "InvoiceId", invoice, {5}},
                          Listed{"track", "TrackId", track, {2, 3, 4}}}) {
    SCOPED_TRACE(c.table);
    DesignedListWindow* window = storeList(c.table);
    ASSERT_TRUE(window);
    CCQRXList* list = window->CCQRXList1();
    list->RedrawListbox(true, false);
    const qint64 all = firstNumber(*db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table)));
    EXPECT_EQ(list->mDBRecordCount, all);
    EXPECT_EQ(list->mActualRecordCount, all);
    list->RestrictRows(list->GetRealTableName() + u'.' + QLatin1String(c.key) + u'=' + QString::number(c.id));
    EXPECT_EQ(list->mActualRecordCount, 1);
    const CommonListBox* grid = list->inListbox();
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->RowTag(0).toLongLong(), c.id);
    EXPECT_FALSE(grid->Cell(0, 1).isEmpty());
    for (const int column : c.emptyColumns) EXPECT_TRUE(grid->Cell(0, column).isEmpty()) << column;
  }

  // The track's artist and genre are empty: each search finds that track
  // alone among the tracks.
  CCQRXList* tracks = storeList("track")->CCQRXList1();
  for (const char* field : {"artist.Name", "genre.Name", "album.Title"}) {
    SCOPED_TRACE(field);
    const qrxsearch::ComposedSearch found = qrxsearch::composeSearch(
        {{QString(), QLatin1String(field), QRXFindWindow::kEstVide(), QString(), db->GetField(QLatin1String(field)),
          nullptr}},
        {tracks->modelTableName(), tracks->GetAliasTableName(), db, tracks->mJoinClause});
    ASSERT_FALSE(found.condition.isEmpty());
    tracks->RestrictRows(found.condition);
    EXPECT_EQ(tracks->mActualRecordCount, 1);
    ASSERT_EQ(tracks->inListbox()->RowCount(), 1);
    EXPECT_EQ(tracks->inListbox()->RowTag(0).toLongLong(), track);
  }
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

}  // namespace demotest
