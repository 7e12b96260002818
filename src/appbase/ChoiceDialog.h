// ChoiceDialog: the pick-from-a-list window behind SelectFromList. A new
// window serves each question: the caller sets the question, the list's
// selection mode, check-box mode, columns and rows, shows it modally and
// reads result: the first-column text of the chosen row, or of the chosen
// rows in list order joined by "|" (no escaping: a "|" inside a text makes
// the answer ambiguous, as callers know), or "" after Cancel.
//
// In check-box mode column 0 carries a check box per row, clicks in the
// list toggle boxes instead of selecting rows, and a "Check All" box
// checks or unchecks every row.
#pragma once

#include "platform/Localization.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Type-ahead shared by the list dialogs: a key from "0" to "z" (letters of
// either case) selects the first row whose first column-0 character is not
// before it, with the row before it scrolled to the top. Answers whether
// the key was one the type-ahead takes (matched or not).
bool ChoiceListTypeAhead(QTreeWidget* list, const QString& keyText);

// Column widths given as "85%,15%": each part a percentage of the list's
// width or a number of pixels; applied now and whenever the list resizes.
void SetListColumnWidths(QTreeWidget* list, const QString& widths);

// The prompt above a list dialog's list takes the height its wrapped text
// needs: the dialog grows by what the prompt lacks and the list moves down
// by as much, keeping its height. Run before the dialog is shown.
void FitChoicePrompt(QWidget* dialog, QLabel* prompt, QWidget* list);
// The dialog widens until the list's longest item shows whole, as far as
// its screen's room allows: the end of an item is often what tells it from
// the others. The list, locked to both sides, widens with it. Run before
// the dialog is shown.
void FitChoiceItems(QWidget* dialog, QTreeWidget* list);

class ChoiceDialog : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(ChoiceDialog, kCheckAll, "Check All");

  explicit ChoiceDialog(QWidget* parent = nullptr);

  QLabel* myIcon() const { return myIcon_; }
  QLabel* Message() const { return message_; }
  QPushButton* OK() const { return ok_; }
  QPushButton* Cancel() const { return cancel_; }
  QTreeWidget* ListReponses() const { return list_; }
  QCheckBox* cbSelectAllCheckBox() const { return selectAll_; }

  QString result() const { return result_; }
  // The rows the answer was made of, in list order (the seam answers them).
  QList<int> chosenRows() const { return chosenRows_; }

  bool isSelectedWithCheckBoxes() const { return checkBoxes_; }
  void setIsSelectedWithCheckBoxes(bool on);
  qint64 numberOfSelectedCheckBoxes() const;

  // Several rows may be selected (true) or only one.
  void setMultipleSelection(bool multiple);
  bool multipleSelection() const;
  void setPicture(const QPixmap& picture);
  // Appends a row (its check box unchecked in check-box mode).
  QTreeWidgetItem* AddRow(const QStringList& cells);

  void EnableOKButton();
  void EnableSelectAllCheckBox();

  // Shows the window modally; true when it ended with an answer (OK or a
  // double click) rather than Cancel, Escape or the close box. The prompt
  // is fitted to its text first (FitChoicePrompt).
  bool showModal();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private slots:
  void OK_Action();
  void Cancel_Action();
  void ListReponses_DoubleClick();
  void ListReponses_Change();
  void cbSelectAllCheckBox_Action();

private:
  bool ListReponses_CellClick(int row, int column);
  bool Event_KeyDown(QKeyEvent* event);
  void Event_Open();
  QList<int> selectedRows() const;

  QLabel* myIcon_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QCheckBox* selectAll_ = nullptr;
  QString result_;
  QList<int> chosenRows_;
  bool checkBoxes_ = false;
};
