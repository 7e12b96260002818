// QRXWindowListDefaut: the list window the framework shows for a table
// without a designed one. One record list, "CCQRXList1", fills the window
// and gets only the table and database: its columns, clauses and links are
// empty, so it takes the table's columns from the schema when it opens.
//
// Once its first page is read, each column is made as wide as its heading
// and the values of that page need (at most kMaxColumnWidth), measured
// from the grid's texts: no query is sent for it.
//
// The window finishes and shows itself at the end of construction.
#pragma once

#include "db/QRXDatabase.h"
#include "windows/QRXListWindow.h"

class QRXTable;

class QRXWindowListDefaut : public QRXListWindow {
  Q_OBJECT

public:
  static constexpr int kDesignWidth = 741;
  static constexpr int kDesignHeight = 495;
  // The widest a column is made for its values; a longer value is cut.
  static constexpr int kMaxColumnWidth = 320;

  QRXWindowListDefaut(qint64 databaseIndex, const QString& tableName);
  // The table's own name and database; which database the list finally
  // queries is decided by its opening.
  QRXWindowListDefaut(qint64 databaseIndex, const QRXTable& table);

  // The database of the QRXTable given to the second constructor.
  QRXDatabasePtr mQRXDatabase;

  CCQRXList* CCQRXList1() const { return mList; }
  CCQRXList* GetCCQRXList() override { return mList; }

  // Sets the logged-in user's administrator flag when the list has a
  // database object. Raising it needs a user who is an administrator
  // already; lowering it always works.
  void SetAdmin(bool flag);

protected:
  void Hook_Open() override;

private:
  QRXWindowListDefaut();
  void fitColumnsToFirstPage();
  void Layout();
  void CreateControls();
  void _CreateControls0();

  CCQRXList* mList = nullptr;
  bool mFollowsRows = false;  // rows read later widen the columns
};
