// The console window (see ConsoleWindow.h).
//
// The content is kept as the caller wrote it (lines ended by CR) and the
// text area is only appended to: rewriting the whole control at each line
// would make a long batch run quadratic.
#include "appbase/ConsoleWindow.h"

#include "appbase/MenuModel.h"
#include "platform/Services.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QPointer<ConsoleWindow> gConsole;

}  // namespace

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
  MenuCommands::bind(this, QStringLiteral("FichierImprimer"), [this] { return _FichierImprimer_Action(); });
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

bool ConsoleWindow::_FichierImprimer_Action() {
  // A fresh setup each time: the console does not use the application's
  // stored page setup.
  QPrinter printer(QPrinter::HighResolution);
  if (!platform::printing().pageSetup(printer, this)) return true;
  if (!platform::printing().printDialog(printer, this)) return true;
  printOn(printer);
  return true;
}

void ConsoleWindow::printOn(QPrinter& printer) const {
  QTextDocument document;
  document.setDefaultFont(consoleText_->font());
  document.documentLayout()->setPaintDevice(&printer);
  document.setPlainText(consoleText_->toPlainText());
  const qreal width = std::floor(7.5 * printer.logicalDpiX());
  const qreal blockHeight = 10.0 * printer.logicalDpiY();
  document.setTextWidth(width);
  const qreal total = document.size().height();
  QPainter painter(&printer);
  for (qreal top = 0; top < total; top += blockHeight) {
    if (top > 0) printer.newPage();
    painter.save();
    painter.translate(0, -top);
    document.drawContents(&painter, QRectF(0, top, width, blockHeight));
    painter.restore();
  }
}
