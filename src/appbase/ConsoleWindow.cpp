// The console window (see ConsoleWindow.h).
//
// The content is kept as the caller wrote it (lines ended by CR) and the
// text area is only appended to: rewriting the whole control at each line
// would make a long batch run quadratic.
#include "appbase/ConsoleWindow.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

namespace {
QPointer<ConsoleWindow> gConsole;
}

ConsoleWindow::ConsoleWindow() {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("ConsoleWindow");
  setWindowTitle(kTitle());
  resize(537, 442);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  consoleText_ = new QPlainTextEdit(this);
  consoleText_->setObjectName("ConsoleText");
  consoleText_->setReadOnly(true);
  consoleText_->setTabChangesFocus(true);
  consoleText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = consoleText_->font();
  font.setPointSize(12);
  consoleText_->setFont(font);
  setCentralWidget(consoleText_);
}

ConsoleWindow* ConsoleWindow::instance() {
  if (!gConsole) {
    gConsole = new ConsoleWindow;
    gConsole->show();
  }
  return gConsole;
}

ConsoleWindow* ConsoleWindow::existing() { return gConsole; }

void ConsoleWindow::AppendText(const QString& text) {
  text_ += text;
  // Insert at the end without moving the user's selection or the view.
  QScrollBar* vbar = consoleText_->verticalScrollBar();
  QScrollBar* hbar = consoleText_->horizontalScrollBar();
  const int v = vbar->value(), h = hbar->value();
  QTextCursor cursor(consoleText_->document());
  cursor.movePosition(QTextCursor::End);
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  cursor.insertText(shown);
  vbar->setValue(v);
  hbar->setValue(h);
}

void ConsoleWindow::AppendTextWithNewLine(const QString& text) { AppendText(text + QLatin1Char('\r')); }
