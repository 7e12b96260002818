// QRXSortWindow: the sort dialog of a record list. The list's Sort command
// makes one for each use (through the factory registerSearchLayer()
// installs), shows it over the window holding the list and, when it ends
// with OK, takes mSQLSortString as its sort clause ("" sends the list back
// to its default sort). The dialog never queries records itself.
//
// The grid holds the sort keys in order, the first row the primary key: a
// field cell ("table.field", chosen from the tables the list's query
// names: its own and those its join brings in) and a direction cell (the
// ascending or descending caption). The rows are plain texts, whoever
// wrote them (the menus, a .sort file): the composition
// (qrxsearch::ComposeSQLSort) writes a row only when its field cell names
// a field of such a table, and the direction only from the two captions. Rows are reordered by dragging them.
//
// .sort files are the model-file layout of SearchFiles.h with two cells a
// row, each row line ending with a tab; opening a file appends its rows.
//
// Its controls are a layout table (sortDesign) built by the designed
// windows' builder; the table's order is the tab order.
#pragma once

#include "grid/CommonListBoxOwner.h"
#include "list/CCQRXList.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QPointer>
#include <optional>
#include <vector>

class CommonListBox;
namespace qrxsearch {
struct ModelFileTexts;
}
class QLabel;
class QPushButton;
class QToolButton;

class QRXSortWindow : public QDialog, public CCQRXListSortDialog, public CommonListBoxOwner {
  Q_OBJECT
public:
  QRX_TEXT(QRXSortWindow, kSort, "Sort");
  QRX_TEXT(QRXSortWindow, kSortTitle, "Sort columns according to :");
  // The direction captions the cells hold and the composition compares
  // them with (without regard to case).
  QRX_TEXT(QRXSortWindow, kSortAscending, "Ascending");
  QRX_TEXT(QRXSortWindow, kSortDescending, "Descending");
  QRX_TEXT(QRXSortWindow, kTheTableDoesNotExist, "The table does not exist");
  QRX_TEXT(QRXSortWindow, kThisSortHasBeenMadeForTheTable, "This sort has been made for the table ");
  // The .sort files' own failures; the file's path is the explanation.
  QRX_TEXT(QRXSortWindow, kTheSortCouldNotBeSaved, "The sort could not be saved.");
  QRX_TEXT(QRXSortWindow, kThisFileCannotBeReadAsText, "This file cannot be read as text.");
  QRX_TEXT(QRXSortWindow, kThisFileIsNotASavedSort, "This file is not a saved sort.");
  QRX_TEXT(QRXSortWindow, kThisSortHasTooManyRows, "This sort announces more than 1000 rows.");

  static constexpr int kWidth = 546;
  static constexpr int kHeight = 268;
  // The cells of a row.
  static constexpr int kCells = 2;

  explicit QRXSortWindow(QWidget* parent = nullptr);
  ~QRXSortWindow() override;

  // The list's side of the contract: keeps the list and runs the dialog,
  // modal for the list's window and placed over it; returns when it hides.
  void show(CCQRXList& parentList, QWidget* window) override;
  // The first half of show: keeps the list.
  void attach(CCQRXList& parentList);

  // The rows as the list's sort text; "" without rows that resolve.
  virtual QString ComposeSQLSort();

  // ---- the controls' handlers
  void OKButton_Action();
  void CancelButton_Action();
  void ListboxAdvancedSort_Open();
  void ListboxAdvancedSort_Change();
  bool ListboxAdvancedSort_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
  void PlusBtn_Open();
  void PlusBtn_Action();
  void MoinsBtn_Open();
  void MoinsBtn_Action();
  void SaveBtn_Open();
  void SaveBtn_Action();
  void OpenBtn_Open();
  void OpenBtn_Action();
  // The name a new .sort file is offered under.
  QString defaultSortFileName() const;

  // The menus of the cells: the list's own table and the tables its join
  // names (as ListQueries::tablesJoinedByName reads them), each with
  // a submenu of its columns whose items carry "table.field" as their tag
  // (a table without columns is a leaf); the two directions.
  std::vector<platform::MenuItem> fieldMenu() const;
  std::vector<platform::MenuItem> directionMenu() const;

  // ---- the controls
  CommonListBox* ListboxAdvancedSort() const;
  QPushButton* OKButton() const;
  QPushButton* CancelButton() const;
  QLabel* Label1() const;
  QToolButton* PlusBtn() const;
  QToolButton* MoinsBtn() const;
  QToolButton* SaveBtn() const;
  QToolButton* OpenBtn() const;

  // The dialog's layout table, in tab order.
  static std::vector<qrxwindows::ControlRecord> sortDesign();

  QPointer<CCQRXList> mParentCCQRXList;

  // QDialog's own show, which show(list, window) would hide.
  using QDialog::show;

protected:
  // The grid's events (CommonListBoxOwner).
  void Open(CommonListBox&) override { ListboxAdvancedSort_Open(); }
  void Change(CommonListBox&) override { ListboxAdvancedSort_Change(); }
  bool CellClick(CommonListBox&, qint64 row, qint64 column, qint64 x, qint64 y) override {
    return ListboxAdvancedSort_CellClick(row, column, x, y);
  }
  // Escape and the close box end the dialog as Cancel does.
  void reject() override;

private:
  void configureGrid();
  void connectHandlers();
  void openControls();
  static qrxsearch::ModelFileTexts fileTexts();
  template <class T>
  T* controlNamed(const char* name) const;

  QString mAliasStartTable;
  QString mRealStartTable;
};
