// QRXFindWindow: the find dialog of a record list. The list's Find command
// makes one for each use (through the factory registerSearchLayer()
// installs), shows it over the window holding the list and, when it ends
// with OK, applies what it produced: the condition composed from the
// advanced rows (mSQLSearchString), else the text typed in the search field
// (FindFieldText), which the list puts into its where-clause template;
// either may be kept to the records the list held before (the check box).
// The dialog never queries records itself.
//
// Two modes: simple (622 × 87: the search field, the recent-searches
// button, the triangle and its label, the check box, OK and Cancel) and
// advanced, 250 points taller, which also shows the grid of criterion rows
// and the buttons that add, remove, save and load rows. The heights change
// relative to the current height, so a size the user gave keeps its extra
// in both modes.
//
// Its controls are a layout table (findDesign) built by the designed
// windows' builder; the table's order is the tab order. The rows' handlers
// (QRXFindWindow_rows.cpp), the recent searches and .search files
// (QRXFindWindow_recent.cpp) build on this file; the composition of the
// rows is SearchComposition.h.
#pragma once

#include "db/QRXDatabase.h"
#include "grid/CommonListBoxOwner.h"
#include "list/CCQRXList.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

class CommonListBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrxsearch {
struct ComposedSearch;
struct ModelFileTexts;
}  // namespace qrxsearch

class QRXFindWindow : public QDialog, public CCQRXListFindDialog, public CommonListBoxOwner {
  Q_OBJECT
public:
  // Connectors and tests: the captions the rows hold and the composition
  // compares them with (without regard to case).
  QRX_TEXT(QRXFindWindow, kEt, "And");
  QRX_TEXT(QRXFindWindow, kOu, "Or");
  QRX_TEXT(QRXFindWindow, kSauf, "Except");
  QRX_TEXT(QRXFindWindow, kEstEgalA, "is equal to");
  QRX_TEXT(QRXFindWindow, kEstSupérieurÀ, "is more than");
  QRX_TEXT(QRXFindWindow, kEstInférieurÀ, "is less than");
  QRX_TEXT(QRXFindWindow, kContient, "contains");
  QRX_TEXT(QRXFindWindow, kNeContientPas, "does not contain");
  QRX_TEXT(QRXFindWindow, kCommencePar, "begins with");
  QRX_TEXT(QRXFindWindow, kFinitPar, "ends with");
  QRX_TEXT(QRXFindWindow, kEstDifférentDe, "is different from");
  QRX_TEXT(QRXFindWindow, kEstVrai, "is True");
  QRX_TEXT(QRXFindWindow, kEstFaux, "is False");
  QRX_TEXT(QRXFindWindow, kEstVide, "is Empty");
  QRX_TEXT(QRXFindWindow, kEstNonVide, "is Not Empty");
  // Captions and messages.
  QRX_TEXT(QRXFindWindow, kSearch, "Search");
  QRX_TEXT(QRXFindWindow, kTheTableDoesNotExist, "The table does not exist");
  QRX_TEXT(QRXFindWindow, kThisSearchHasBeenMadeForTheTable, "This search has been made for the table ");
  QRX_TEXT(QRXFindWindow, kClearTheList, "Clear the list");
  QRX_TEXT(QRXFindWindow, kAdvancedSearch, "Advanced\u2026");
  QRX_TEXT(QRXFindWindow, kEtOu, "And/or");
  QRX_TEXT(QRXFindWindow, kChamp, "Field");
  QRX_TEXT(QRXFindWindow, kTest, "Test");
  QRX_TEXT(QRXFindWindow, kValeur, "Value");
  // OK refuses a value it cannot read rather than search with a condition
  // that would show every record: the reader's sentence, then this with
  // the row's number as the explanation.
  QRX_TEXT(QRXFindWindow, kUnreadableValueInRow, "Nothing was searched: correct the value in row ");
  QRX_TEXT(QRXFindWindow, kNothingWasSearched, "Nothing was searched: correct the value typed.");
  // Shown where the dialog is a window of its own (Linux has no sheets).
  QRX_TEXT(QRXFindWindow, kWindowTitle, "Find");
  // The .search files' own failures; the file's path is the explanation.
  QRX_TEXT(QRXFindWindow, kTheSearchCouldNotBeSaved, "The search could not be saved.");
  QRX_TEXT(QRXFindWindow, kThisFileCannotBeReadAsText, "This file cannot be read as text.");
  QRX_TEXT(QRXFindWindow, kThisFileIsNotASavedSearch, "This file is not a saved search.");
  QRX_TEXT(QRXFindWindow, kThisSearchHasTooManyRows, "This search announces more than 1000 rows.");

  static constexpr int kWidth = 622;
  static constexpr int kHeight = 87;
  static constexpr int kAdvancedExtra = 250;
  // The recent searches a table keeps.
  static constexpr qsizetype kMaxRecentSearches = 15;

  // Constructor: keeps the table and the flag first (the opening handlers
  // read them), then builds the controls in simple mode and runs their
  // opening handlers.
  QRXFindWindow(const QString& realTable, bool hasRecentSearches, QWidget* parent = nullptr);
  ~QRXFindWindow() override;

  // The list's side of the contract: keeps the list, runs the opening steps
  // that need it, selects the search field's text and runs the dialog,
  // modal for the list's window and placed over it; returns when it hides.
  void show(CCQRXList& parentList, QWidget* window) override;
  // The first half of show: keeps the list and runs the opening steps that
  // need it (the newest recent search is shown again).
  void attach(CCQRXList& parentList);
  // The list's database took the search confirmed with OK: it joins the
  // recent searches. A search the database refused never does, so the
  // dialog does not open on it again.
  void searchApplied() override;

  // ---- the dialog's own operations
  // The advanced rows as one condition; "" in simple mode or without rows.
  virtual QString ComposeSQLSearch();
  virtual void ExpandOrShrink();
  virtual void Expand();
  virtual void Shrink();
  bool advancedMode() const { return mAdvancedMode; }
  // The readable title and the stored form of the search the list
  // applies: the advanced rows when they compose a condition, else the
  // typed text, whichever mode shows (QRXFindWindow_recent.cpp).
  virtual QString ComposeSearchTitle();
  virtual QString ComposeSearchContent();

  // ---- the controls' handlers
  void OKButton_Action();
  void CancelButton_Action();
  void DisclosureAdvanced_Action();
  bool Label1_MouseDown();
  // The criterion rows (QRXFindWindow_rows.cpp). The grid's events reach
  // them through the CommonListBoxOwner answers below.
  void ListboxAdvancedSearch_Open();
  void ListboxAdvancedSearch_Change();
  bool ListboxAdvancedSearch_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
  std::optional<ChoiceDictionary> ListboxAdvancedSearch_ValuesForPopupMenu(qint64 row, qint64 column);
  bool ListboxAdvancedSearch_ConstructContextualMenu(std::vector<platform::MenuItem>& base, qint64 x, qint64 y);
  bool ListboxAdvancedSearch_ContextualMenuAction(const platform::MenuItem& item);
  void PlusBtn_Open();
  void PlusBtn_Action();
  void MoinsBtn_Open();
  void MoinsBtn_Action();
  // The recent searches and .search files (QRXFindWindow_recent.cpp). The
  // button's menu is shown through the popup seam; its rows are the
  // titles newest first, a separator and "Clear List", each item named by
  // its row number.
  void BevelButtonRecentSearches_Open();
  void BevelButtonRecentSearches_Action(qint64 menuRow);
  std::vector<platform::MenuItem> recentSearchesMenu() const;
  void SaveBtn_Open();
  void SaveBtn_Action();
  void OpenBtn_Open();
  void OpenBtn_Action();
  // The name a new .search file is offered under.
  QString defaultSearchFileName() const;

  // ---- the controls, in the order they are created
  CommonListBox* ListboxAdvancedSearch() const;
  QPushButton* OKButton() const;
  QPushButton* CancelButton() const;
  QLineEdit* FindField() const;
  QToolButton* DisclosureAdvanced() const;
  QLabel* Label1() const;
  QToolButton* MoinsBtn() const;
  QToolButton* SaveBtn() const;
  QToolButton* OpenBtn() const;
  QToolButton* PlusBtn() const;
  QToolButton* BevelButtonRecentSearches() const;
  QCheckBox* cbSearchInSelectionBox() const;

  // The dialog's layout table, in tab order.
  static std::vector<qrxwindows::ControlRecord> findDesign();

  QPointer<CCQRXList> mParentCCQRXList;
  QStringList mRecentSearchesTitles;
  QStringList mRecentSearchesContents;
  QString mRealTable;

  // QDialog's own show, which show(list, window) would hide.
  using QDialog::show;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The grid's events (CommonListBoxOwner).
  void Open(CommonListBox&) override { ListboxAdvancedSearch_Open(); }
  void Change(CommonListBox&) override { ListboxAdvancedSearch_Change(); }
  bool CellClick(CommonListBox&, qint64 row, qint64 column, qint64 x, qint64 y) override {
    return ListboxAdvancedSearch_CellClick(row, column, x, y);
  }
  std::optional<ChoiceDictionary> ValuesForPopupMenu(CommonListBox&, qint64 row, qint64 column) override {
    return ListboxAdvancedSearch_ValuesForPopupMenu(row, column);
  }
  bool ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& base, qint64 x, qint64 y) override {
    return ListboxAdvancedSearch_ConstructContextualMenu(base, x, y);
  }
  bool ContextualMenuAction(CommonListBox&, const platform::MenuItem& item) override {
    return ListboxAdvancedSearch_ContextualMenuAction(item);
  }
  // Escape and the close box end the dialog as Cancel does.
  void reject() override;

private:
  QRX_TEXT(QRXFindWindow, kRecentSearchesHelp, "Shows recent searches and allows to recall them.");
  QRX_TEXT(QRXFindWindow, kRecentSearchesClearList, "Clear List");
  QRX_TEXT(QRXFindWindow, kSearchSelected, "Search in selected Records");

  qrxsearch::ComposedSearch composeAdvancedSearch();
  // The grid, an open cell editor's text stored in its cell first.
  CommonListBox* committedGrid() const;
  // The list applies the advanced rows (they compose a condition), not the
  // typed text.
  bool appliesAdvancedRows();
  void configureGrid();
  void connectHandlers();
  void setDesignHeight(int height);
  // The opening steps that need the calling list (the restore of the
  // newest recent search), and the recording of the search the list
  // applied: the recent searches build on these.
  void openingStepsWithList();
  void recordRecentSearch();
  void DisplaySelectedSearch(qint64 menuRow);
  void AddOneLineToAdvancedSearch(const QString& line);
  // The application's search extensions for a table; none without an
  // application object.
  static std::vector<QRXSearchExtensionPtr> extensionsFor(const QString& table);
  // The database rows are tagged in: the list's, else database 1.
  QRXDatabasePtr rowsDatabase() const;
  void showRestoredSearch(const QString& content);
  void storeRecentSearches();
  static qrxsearch::ModelFileTexts fileTexts();
  void openControls();
  // The menus of a row's cells (QRXFindWindow_rows.cpp).
  std::vector<platform::MenuItem> connectorMenu() const;
  std::vector<platform::MenuItem> testMenu(qint64 row) const;
  const std::vector<platform::MenuItem>& fieldMenu();
  void applyMenuChoice(qint64 row, qint64 column, const platform::MenuItem& chosen);
  std::optional<platform::MenuItem> popUp(const std::vector<platform::MenuItem>& items, const QPoint& at);
  template <class T>
  T* controlNamed(const char* name) const;

  QString mRealStartTable;
  QString mAliasStartTable;
  bool mAdvancedMode = false;
  bool mHasRecentSearches = false;
  // The row whose value cell was pressed, until the release; -1 for none.
  qint64 mValueCellPressed = -1;
  // The field menu, built on first need: the schema does not change while
  // the dialog is open.
  std::optional<std::vector<platform::MenuItem>> mFieldMenu;
};
