// The shared one-line question window (see AskDialog.h).
#include "appbase/AskDialog.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace WksUITools;

namespace {
// Keeps one question window for the whole run and lends it to each caller in turn. A caller takes
// it from shared(), sets its texts, calls showModal, which blocks until an answer, then reads
// answeredOK and result. OK, Cancel, Escape and a close request end in one of two slots, which
// store the outcome before ending the modal loop. The pointer clears itself if the window is
// destroyed, so shared() then builds a new one.
QPointer<AskDialog> gShared;
}

AskDialog* AskDialog::shared() {
  if (!gShared) gShared = new AskDialog;
  return gShared;
}

AskDialog::AskDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("AskDialog"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(376, 141);

  myIcon_ = new QLabel(this);
  myIcon_->setObjectName(QStringLiteral("myIcon"));
  myIcon_->setFocusPolicy(Qt::NoFocus);
  myIcon_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Place(myIcon_, 20, 20, 60, 68);

  message_ = new QLabel(QStringLiteral("message"), this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(message_, 114, 20, 242, 32);

  reponse_ = new QLineEdit(this);
  reponse_->setObjectName(QStringLiteral("Reponse"));
  Place(reponse_, 114, 62, 242, 22);

  ok_ = new QPushButton(Utilitaires::kOK(), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);
  Place(ok_, 296, 101, 60, 20);

  cancel_ = new QPushButton(Utilitaires::kCancel(), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  // With autoDefault off, Return still presses OK while Cancel has the focus.
  cancel_->setAutoDefault(false);
  Place(cancel_, 217, 101, 70, 20);

  setTabOrder(reponse_, ok_);
  setTabOrder(ok_, cancel_);
  connect(ok_, &QPushButton::clicked, this, &AskDialog::OK_Action);
  connect(cancel_, &QPushButton::clicked, this, &AskDialog::Cancel_Action);
}

void AskDialog::setMasked(bool masked) { reponse_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal); }

void AskDialog::setPicture(const QPixmap& picture) {
  // Scaled to fit without distortion: a 128 by 128 picture in the 60 by 68 label becomes 60 by 60.
  myIcon_->setPixmap(picture.scaled(myIcon_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void AskDialog::showModal() {
  // Reset before the loop starts, so the last question's answer cannot be taken for this one's.
  result_.clear();
  answeredOK_ = false;
  reponse_->setFocus();
  // With the proposed answer selected, the first key typed replaces it.
  reponse_->selectAll();
  exec();
}

void AskDialog::OK_Action() {
  result_ = reponse_->text();
  answeredOK_ = true;
  done(Accepted);
}

void AskDialog::Cancel_Action() {
  result_.clear();
  answeredOK_ = false;
  done(Rejected);
}

bool AskDialog::Event_KeyDown(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return false;
  Cancel_Action();
  return true;
}

void AskDialog::keyPressEvent(QKeyEvent* event) {
  if (!Event_KeyDown(event)) QDialog::keyPressEvent(event);
}

void AskDialog::closeEvent(QCloseEvent* event) {
  // The window has no close box; a close asked by the system counts as Cancel
  // and only hides it, so the shared window survives.
  event->ignore();
  Cancel_Action();
}
