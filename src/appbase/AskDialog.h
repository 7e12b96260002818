// AskDialog: the one-line question window behind Demander. There is one
// shared window, created at the first question and hidden (never closed)
// after each answer, so the next question reuses it: the caller sets the
// question, the proposed answer and the masking every time.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class AskDialog : public QDialog {
  Q_OBJECT
public:
  // The shared window, created when none exists.
  static AskDialog* shared();

  QLabel* myIcon() const { return myIcon_; }
  QLabel* Message() const { return message_; }
  QLineEdit* Reponse() const { return reponse_; }
  QPushButton* OK() const { return ok_; }
  QPushButton* Cancel() const { return cancel_; }

  // The answer of the last question: the typed text after OK, empty after
  // Cancel or Escape.
  QString result() const { return result_; }
  void clearResult() { result_.clear(); }
  // Whether the last question was answered with OK.
  bool answeredOK() const { return answeredOK_; }

  void setMasked(bool masked);
  void setPicture(const QPixmap& picture);

  // Shows the window modally; returns when it is hidden again.
  void showModal();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private slots:
  void OK_Action();
  void Cancel_Action();

private:
  explicit AskDialog(QWidget* parent = nullptr);
  // Escape acts as Cancel; other keys go on to the dialog.
  bool Event_KeyDown(QKeyEvent* event);

  QLabel* myIcon_ = nullptr;
  QLabel* message_ = nullptr;
  QLineEdit* reponse_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString result_;
  bool answeredOK_ = false;
};
