// QRXReplaceWindow: the dialog in which the user replaces the value of one
// field in every record a record list holds (its current filter, not only
// the rows selected in it). The list's Replace… command makes one per
// press and shows it as a sheet over the list's window.
//
// The user chooses a field, then either values of it in the value list
// (tab "List", with their counts) or a typed search (tab "Value", where
// the found text alone may be replaced), types the replacement and
// presses Replace…: after a confirmation that counts the records, one
// UPDATE writes exactly the records counted (the search and the
// replacement find the text by one rule, ignoring letter case), and the
// list reads its visible page again (and counts its records again when its
// filter names the field).
//
// The files: QRXReplaceWindow.cpp (the layout table, construction,
// accessors, opening, Cancel, the splitters), _lists.cpp (the field and
// value lists and the WHERE clause), _replace.cpp (Replace…). The SQL and
// the texts are plain functions in ReplaceStatements (list layer). The
// controls are a layout table (replaceDesign) built by the designed
// windows' builder; the windows layer installs the window as the record
// lists' replace dialog (qrxapp::registerWindowsLayer).
//
// The restriction to the list's records is written once, by
// SQLRestrictionToRows over the selection the list hands over: its ids
// while they are few, else its own query as a sub-select, so neither the
// window nor its statements read the ids of a long list.
#pragma once

#include "db/QRXDatabase.h"
#include "grid/CommonListBoxOwner.h"
#include "list/CCQRXList.h"
#include "list/ListEditing.h"
#include "list/ReplaceStatements.h"
#include "platform/Localization.h"
#include "records/QRXSelection.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

class CommonListBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QRXWindowSplitter;
class QTabWidget;
class QTextEdit;

class QRXReplaceWindow : public QDialog, public CCQRXListReplaceDialog, public CommonListBoxOwner {
  Q_OBJECT

public:
  QRX_TEXT(QRXReplaceWindow, Label1_Text, "Replace values in the Field :");
  QRX_TEXT(QRXReplaceWindow, Label2_Text, "Having the Value(s):");
  QRX_TEXT(QRXReplaceWindow, Label3_Text, "With the Value :");
  QRX_TEXT(QRXReplaceWindow, Label4_Text, "In the actual selection of [1] record[2] of the table \"[3]\"");
  QRX_TEXT(QRXReplaceWindow, Label6_Text, "Containing the Value :");
  QRX_TEXT(QRXReplaceWindow, OKButton_Caption, "Replace\u2026");
  QRX_TEXT(QRXReplaceWindow, TabPanelValues_Panels_List, "List");
  QRX_TEXT(QRXReplaceWindow, TabPanelValues_Panels_Value, "Value");
  QRX_TEXT(QRXReplaceWindow, kValue, "Value");
  QRX_TEXT(QRXReplaceWindow, kCount, "Count");
  QRX_TEXT(QRXReplaceWindow, RBReplaceOnlyValue_Caption, "Replace only the found value");
  QRX_TEXT(QRXReplaceWindow, RBReplaceWholeField_Caption, "Replace the whole field");
  QRX_TEXT(QRXReplaceWindow, kWarningYoureAboutToReplaceTheValueOfTheField4For1Record2InTheTable3,
           "*** WARNING \n*** You're about to replace\nthe value of the field \"[4]\" \nfor the [1] record[2] "
           "containing [6] \nin the table \"[3]\".");
  QRX_TEXT(QRXReplaceWindow, kWithTheValue5, "with the value \"[5]\"");
  QRX_TEXT(QRXReplaceWindow, kThisWillReplace7Record8, "This will replace [7] record[8].");
  QRX_TEXT(QRXReplaceWindow, kAreYouSureYouWantToContinue, "\u00CAtes vous sur de vouloir continuer ?");
  QRX_TEXT(QRXReplaceWindow, kReplace, "Replace");
  // The window's title and the replacement's help tag.
  QRX_TEXT(QRXReplaceWindow, kTitle, "Replace");
  QRX_TEXT(QRXReplaceWindow, kReplacementHelpTag,
           "Type here the desired replacement value. You can use NULL to remove any previously stored value.");

  static constexpr int kWidth = 682;
  static constexpr int kHeight = 436;

  // Keeps the four arguments, builds the controls and opens the window
  // (title, field names, empty value list and replacement). Shows nothing.
  QRXReplaceWindow(const QRXDatabasePtr& database, const QString& table, const QRXSelectionPtr& selection,
                   CCQRXList& list);
  ~QRXReplaceWindow() override;

  // Runs the window modal for window's top-level window, placed over it
  // (WindowPlacement::placeOver: fitted to a screen smaller than it);
  // returns when it hides.
  void show(QWidget* window) override;

  // The window's layout table, in creation and focus order.
  static std::vector<qrxwindows::ControlRecord> replaceDesign();

  // ---------------------------------------------------------------- properties
  QString mTableName;
  QRXSelectionPtr mSelection;
  QRXDatabasePtr mDatabase;
  QPointer<CCQRXList> mCCQRXList;
  // The search as the confirmation shows it, and the values chosen in the
  // value list as they are stored (quoted when written); set by Replace….
  QString possibleValues;
  QStringList origValues;

  // ---------------------------------------------------------------- controls
  QLabel* Label1() const;
  CommonListBox* ListFields() const;
  QLabel* Label3() const;
  QTextEdit* TextAreaReplacementValue() const;
  QPushButton* OKButton() const;
  QPushButton* CancelButton() const;
  QRXWindowSplitter* QRXWindowSplitterH() const;
  QRXWindowSplitter* QRXWindowSplitterV() const;
  QLabel* LabelTitle() const;
  QTabWidget* TabPanelValues() const;
  CommonListBox* ListValues() const;
  QLabel* Label2() const;
  QLabel* Label6() const;
  QLineEdit* TextFieldValue() const;
  // Member 0 "Replace only the found value", member 1 "Replace the whole
  // field"; any other index raises the out-of-bounds error.
  QRadioButton* RBReplaceOnlyValue(int index) const;

  // ---------------------------------------------------------------- handlers
  void ListFields_Change();
  void TextAreaReplacementValue_TextChange() {}
  void OKButton_Action();
  void CancelButton_Action();
  void QRXWindowSplitterV_Open();
  void ListValues_DoubleClick();
  void ListValues_Open();
  void Event_Open();

  // Fills the value list with the field's values among the records and
  // their counts (the NULL row shown empty).
  void PopulateListValues(const QString& fieldName);
  // The WHERE clause of the chosen field and the search gathered by
  // Replace…; none when the typed search is no value of the field
  // (*refusal, when given, says why).
  std::optional<QString> PopulateWhereClause(TypedValues::Refusal* refusal = nullptr);

  // The field chosen in ListFields; empty when none.
  QString chosenField() const;
  // The user may read the field of the table: only such a field is offered,
  // has its values listed or is searched (the list's reading, else the
  // database's reader).
  bool mayRead(const QString& fieldName) const;
  // The value list's row that stands for NULL.
  bool isNullRow(qint64 row) const;
  // The value a row of the value list stands for, as stored (its text is
  // an amount in the user's locale for an amount field).
  QString storedValue(qint64 row) const;

protected:
  // CommonListBoxOwner
  void Change(CommonListBox& grid) override;
  void DoubleClick(CommonListBox& grid, qint64 row) override;
  void Open(CommonListBox& grid) override;

private:
  void applySettings();
  void bindEvents();
  template <class T>
  T* control(const char* name) const;
  // "key IN (…)" over the records, written once.
  QString rowRestriction();
  ListEditing::EngineLiterals engineLiterals() const;
  void gatherSearch();
  // The search gathered by Replace…, with the tab shown and the mode.
  ReplaceStatements::Search search() const;
  bool mayReplace(const QRXField& field);
  std::optional<qint64> countOfRecords(const QRXTable& table, const QString& where);

  std::optional<QString> mRestriction;
  bool mNullChosen = false;  // the value list's NULL row, gathered with origValues
  QRadioButton* mRadio[2] = {nullptr, nullptr};
};
