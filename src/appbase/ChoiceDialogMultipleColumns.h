// ChoiceDialogMultipleColumns: picks one row of a list with headings and
// any number of columns. Each row carries a tag (a record's row id); the
// answer, result, is the chosen row's tag, -1 after Cancel or Escape, and
// 0 when the window was closed by its close box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ChoiceDialogMultipleColumns : public QDialog {
  Q_OBJECT
public:
  explicit ChoiceDialogMultipleColumns(QWidget* parent = nullptr);

  QLabel* myIcon() const { return myIcon_; }
  QLabel* Message() const { return message_; }
  QPushButton* OK() const { return ok_; }
  QPushButton* Cancel() const { return cancel_; }
  QTreeWidget* ListReponsesMultColumns() const { return list_; }

  qint64 result() const { return result_; }
  // The row the answer came from, or -1.
  int chosenRow() const { return chosenRow_; }

  void setPicture(const QPixmap& picture);
  void setHeadings(const QStringList& headings);
  // Appends a row; tag is what result answers when the row is chosen.
  QTreeWidgetItem* AddRow(const QStringList& cells, qint64 tag);
  // A row without a tag answers 0.
  QTreeWidgetItem* AddRow(const QStringList& cells);

  // Shows the window modally; true when a row was chosen.
  bool showModal();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private slots:
  void OK_Action();
  void Cancel_Action();
  void ListReponsesMultColumns_DoubleClick();
  void ListReponsesMultColumns_Change();

private:
  bool Event_KeyDown(QKeyEvent* event);
  void Event_Open();
  void answerRow(int row);

  QLabel* myIcon_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTreeWidget* list_ = nullptr;
  qint64 result_ = 0;
  int chosenRow_ = -1;
};
