// The application's text console: one window with one read-only text area
// to which messages are appended. Alerte writes here in batch mode, so an
// unattended run (an import) keeps a record of what it would have shown.
// There is one console per application, created on first use; closing it
// discards its text and the next use creates a fresh one.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "platform/Localization.h"

#include <QString>
#include <functional>

class QPlainTextEdit;
class QPrinter;

class ConsoleWindow : public PositionSavingWindow {
  Q_OBJECT
public:
  QRX_TEXT(ConsoleWindow, kTitle, "Console");

  // The application's console, created (and shown) when none exists.
  static ConsoleWindow* instance();
  // The console if one is open, else none; never creates one.
  static ConsoleWindow* existing();

  QPlainTextEdit* ConsoleText() const { return consoleText_; }

  // The whole content, with the carriage returns (character 13) that the
  // appending operations wrote.
  QString text() const { return text_; }

  void AppendText(const QString& text);
  // The text followed by a carriage return.
  void AppendTextWithNewLine(const QString& text);

  // File > Print: page setup, then the printer dialog, then the text, 7.5
  // inches wide in blocks 10 inches high, one block a page. Cancelling
  // either dialog prints nothing. Always handled.
  bool _FichierImprimer_Action();

  // Prints the text on a printer that is already set up.
  void printOn(QPrinter& printer) const;

private:
  ConsoleWindow();

  QPlainTextEdit* consoleText_ = nullptr;
  QString text_;
};
