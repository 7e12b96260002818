// The styled-text editor window: layout, its one area and the close policy.
#include "fields/pickers/WindowQRXTextEditor.h"

#include "appbase/Alerts.h"
#include "appbase/Captions.h"
#include "appbase/SimpleApplication.h"
#include "windows/QRXPageWindow.h"

#include <QCloseEvent>

WindowQRXTextEditor::WindowQRXTextEditor(const QString& text, QRXDatabaseModule::QRXEditStyledTextReturn r,
                                         const QString& title, QWidget* parent)
    : PositionSavingWindow(parent), r(std::move(r)) {
  Layout();
  CreateControls();
  if (!title.isEmpty()) setWindowTitle(title);
  mText->SetValue(text);
  show();
}

WindowQRXTextEditor::~WindowQRXTextEditor() = default;

void WindowQRXTextEditor::Layout() {
  setWindowTitle(Utilitaires::kUntitled());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  resize(600, 400);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
}

void WindowQRXTextEditor::CreateControls() { _CreateControls0(); }

// The area fills the window and follows its size; the style commands of
// the menu bar act on it while the window is in front.
void WindowQRXTextEditor::_CreateControls0() {
  mText = new QRXTextArea(this);
  mText->setObjectName(QStringLiteral("QRXtheText"));
  mText->SetStyled(true);
  mText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mText->setTabChangesFocus(true);
  mText->setLineWrapMode(QTextEdit::WidgetWidth);
  setCentralWidget(mText);
  mText->BindMenuHandlers(this);
}

void WindowQRXTextEditor::SetContentsChanged(bool changed) { mContentsChanged = changed; }

bool WindowQRXTextEditor::Event_CancelClose(bool /*appQuitting*/) {
  if (!mContentsChanged || mReturned) return false;
  switch (Utilitaires::YesNoCancelInWindow(this, QRXPageWindow::kQRXSaveChanges(), QString())) {
    case 0: return true;
    case 1:
      // Once only: a second close of the closed window asks nothing.
      mReturned = true;
      if (r && mText) r(mText->GetValue());
      return false;
    default: return false;
  }
}

bool WindowQRXTextEditor::MayQuit() {
  if (Event_CancelClose(true)) return false;
  mReturned = true;  // Yes has handed the text over; No drops it
  return true;
}

void WindowQRXTextEditor::closeEvent(QCloseEvent* event) {
  SimpleApplication* app = SimpleApplication::instance();
  if (Event_CancelClose(app != nullptr && app->appQuitting())) {
    event->ignore();
    return;
  }
  PositionSavingWindow::closeEvent(event);
  event->accept();
}
