// The framework's message dialog: an icon, a message, a smaller
// explanation beneath it and up to three buttons (action, cancel,
// alternate). It answers 1 for the action button, 2 for cancel, 3 for the
// alternate button and 0 when it was closed by none of them. It is what
// ShowMessageDialog shows once the dialog windows are installed.
#pragma once

#include "platform/Localization.h"
#include "platform/Services.h"

#include <QDialog>

class QLabel;
class QPushButton;

class MessageDialog : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(MessageDialog, kDefaultAlternate, "Don't Save");

  explicit MessageDialog(QWidget* parent = nullptr);

  // Applies a request: icon, texts, captions (one character or less keeps
  // the default caption; an empty cancel or alternate caption hides that
  // button) and which button takes Return.
  void apply(const platform::MessageRequest& request);

  QLabel* iconLabel() const { return icon_; }
  QLabel* messageLabel() const { return message_; }
  QLabel* explanationLabel() const { return explanation_; }
  QPushButton* actionButton() const { return action_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* alternateButton() const { return alternate_; }

  // Shows the dialog modally and answers the button code.
  int showModal();
  int answer() const { return answer_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void finish(int code);

  QLabel* icon_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* explanation_ = nullptr;
  QPushButton* action_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* alternate_ = nullptr;
  int answer_ = 0;
};
