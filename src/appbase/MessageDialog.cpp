// The message dialog (see MessageDialog.h).
#include "appbase/MessageDialog.h"

#include "appbase/Alerts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Default, like a value outside the enumerators, leaves the switch and goes on to the application
// icon below.
QIcon iconFor(platform::DialogIcon icon, const QStyle* style) {
  switch (icon) {
    case platform::DialogIcon::Note: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case platform::DialogIcon::Caution: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case platform::DialogIcon::Stop: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case platform::DialogIcon::Ask: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case platform::DialogIcon::Default: break;
  }
  // The default icon is the application's own, as on the desktops where a
  // plain alert shows who is speaking.
  const QIcon app = QApplication::windowIcon();
  // An application that has set no window icon has a null one here; the information icon then
  // fills the label instead of leaving it blank.
  return app.isNull() ? style->standardIcon(QStyle::SP_MessageBoxInformation) : app;
}

}  // namespace

// Builds the widgets once; apply() then sets them for each request. The widgets are children of
// the dialog, so Qt deletes them with it.
MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MessageDialog"));
  setModal(true);
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("myIcon"));
  icon_->setFixedSize(64, 64);
  icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  explanation_ = new QLabel(this);
  explanation_->setObjectName(QStringLiteral("Explanation"));
  explanation_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  explanation_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  action_ = new QPushButton(Utilitaires::kOK(), this);
  action_->setObjectName(QStringLiteral("ActionButton"));
  cancel_ = new QPushButton(Utilitaires::kCancel(), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  alternate_ = new QPushButton(kDefaultAlternate(), this);
  alternate_->setObjectName(QStringLiteral("AlternateButton"));
  // An explicitly hidden child stays hidden when the dialog is shown, so before any apply() only
  // the action button appears.
  cancel_->hide();
  alternate_->hide();
  connect(action_, &QPushButton::clicked, this, [this] { finish(1); });
  connect(cancel_, &QPushButton::clicked, this, [this] { finish(2); });
  connect(alternate_, &QPushButton::clicked, this, [this] { finish(3); });

  auto* texts = new QVBoxLayout;
  texts->addWidget(message_);
  texts->addWidget(explanation_);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(icon_, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  // The stretch after the alternate button keeps it at one end of the row, apart from cancel and
  // action.
  buttons->addWidget(alternate_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(action_);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addLayout(buttons);
  setMinimumWidth(420);
}

// Sets every text and visibility afresh, so one dialog can serve several requests in turn.
void MessageDialog::apply(const platform::MessageRequest& r) {
  icon_->setPixmap(iconFor(r.icon, style()).pixmap(64, 64));
  message_->setText(r.message);
  explanation_->setText(r.explanation);
  explanation_->setVisible(!r.explanation.isEmpty());
  action_->setText(r.actionCaption.size() > 1 ? r.actionCaption : Utilitaires::kOK());
  // Visibility and caption use different tests: "" hides the button, "x" shows it with the default
  // caption, and "Discard" shows as given.
  cancel_->setVisible(!r.cancelCaption.isEmpty());
  cancel_->setText(r.cancelCaption.size() > 1 ? r.cancelCaption : Utilitaires::kCancel());
  alternate_->setVisible(!r.alternateCaption.isEmpty());
  alternate_->setText(r.alternateCaption.size() > 1 ? r.alternateCaption : kDefaultAlternate());
  // Cancel takes Return only when it is also shown; otherwise the default would be a hidden
  // button.
  QPushButton* byDefault = (r.cancelIsDefault && !r.cancelCaption.isEmpty()) ? cancel_ : action_;
  action_->setDefault(byDefault == action_);
  cancel_->setDefault(byDefault == cancel_);
  alternate_->setDefault(false);
  // Push buttons in a QDialog start out auto-default, which would let a focused button take over
  // as default from the one chosen above.
  action_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  alternate_->setAutoDefault(false);
}

// Clears the last answer first, since closing by the title bar does not pass through finish() and
// must give 0. The result of exec() is not enough: codes 0, 2 and 3 all end as Rejected.
int MessageDialog::showModal() {
  answer_ = 0;
  exec();
  return answer_;
}

// The code is stored before done(), which emits the finished signals, so that a slot reading
// answer() already sees it.
void MessageDialog::finish(int code) {
  answer_ = code;
  done(code == 1 ? Accepted : Rejected);
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  // Escape presses the cancel button when there is one; otherwise it only
  // dismisses the dialog, which answers 0.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // isVisibleTo() tells whether the button is hidden within the dialog, whatever the dialog's
    // own state. click() takes the same path as the mouse and so answers 2.
    if (cancel_->isVisibleTo(this))
      cancel_->click();
    else
      finish(0);
    return;
  }
  // Return still reaches QDialog, which presses the default button set in apply().
  QDialog::keyPressEvent(event);
}
