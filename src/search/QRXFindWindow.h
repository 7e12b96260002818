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

#include "grid/CommonListBoxOwner.h"
#include "list/CCQRXList.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <vector>

class CommonListBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrxsearch {
struct ComposedSearch;
}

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
  // OK refuses a date it cannot read rather than search with a condition
  // that would show every record; followed by the row's number, the value
  // is the explanation.
  QRX_TEXT(QRXFindWindow, kUnreadableDateInRow, "This date cannot be read, in row ");
  QRX_TEXT(QRXFindWindow, kWindowTitle, "Chercher");

  static constexpr int kWidth = 622;
  static constexpr int kHeight = 87;
  static constexpr int kAdvancedExtra = 250;

  // Constructor: keeps the table and the flag first (the opening handlers
  // read them), then builds the controls in simple mode and runs their
  // opening handlers.
  QRXFindWindow(const QString& realTable, bool hasRecentSearches, QWidget* parent = nullptr);
  ~QRXFindWindow() override;

  // The list's side of the contract: keeps the list, runs the opening steps
  // that need it, selects the search field's text and runs the dialog,
  // modal for the list's window and placed over it; returns when it hides.
  void show(CCQRXList& parentList, QWidget* window) override;

  // ---- the dialog's own operations
  // The advanced rows as one condition; "" in simple mode or without rows.
  virtual QString ComposeSQLSearch();
  virtual void ExpandOrShrink();
  virtual void Expand();
  virtual void Shrink();
  bool advancedMode() const { return mAdvancedMode; }

  // ---- the controls' handlers
  void OKButton_Action();
  void CancelButton_Action();
  void DisclosureAdvanced_Action();
  bool Label1_MouseDown();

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
  // Escape and the close box end the dialog as Cancel does.
  void reject() override;

private:
  QRX_TEXT(QRXFindWindow, kRecentSearchesHelp, "Shows recent searches and allows to recall them.");
  QRX_TEXT(QRXFindWindow, kRecentSearchesClearList, "Clear List");
  QRX_TEXT(QRXFindWindow, kSearchSelected, "Search in selected Records");

  qrxsearch::ComposedSearch composeAdvancedSearch();
  void configureGrid();
  void connectHandlers();
  // The opening steps that need the calling list (the restore of the
  // newest recent search), and the recording of the search at OK: the
  // recent searches build on these.
  void openingStepsWithList();
  void recordRecentSearch();
  template <class T>
  T* controlNamed(const char* name) const;

  QString mRealStartTable;
  QString mAliasStartTable;
  bool mAdvancedMode = false;
  bool mHasRecentSearches = false;
};
