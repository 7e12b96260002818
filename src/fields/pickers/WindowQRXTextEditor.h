// WindowQRXTextEditor: a document window that edits one styled text in its
// one area, QRXtheText, for application code that wants a long text edited
// in a window of its own. The caller hands it the text, a return delegate
// and a title; the edited text leaves only through the delegate, once, when
// the user closes the window after a change and answers Yes to "Save
// changes ?". The window reads and writes no database.
//
// The area marks the window changed (it knows the window through
// QRXStyledTextEditorWindow); the window never sets or clears the flag
// itself. The text comes back as RTF while it holds several style runs and
// as plain text otherwise.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "fields/QRXTextArea.h"

#include <QPointer>
#include <functional>

namespace QRXDatabaseModule {
// Receives the edited text of a styled-text editor.
using QRXEditStyledTextReturn = std::function<void(const QString&)>;
}  // namespace QRXDatabaseModule

class WindowQRXTextEditor : public PositionSavingWindow, public QRXStyledTextEditorWindow {
  Q_OBJECT
public:
  // Builds the window with its area, keeps the delegate, sets the title
  // unless it is empty ("Untitled" then), loads the text and shows itself.
  WindowQRXTextEditor(const QString& text, QRXDatabaseModule::QRXEditStyledTextReturn r, const QString& title,
                      QWidget* parent = nullptr);
  ~WindowQRXTextEditor() override;

  QRXTextArea* QRXtheText() const { return mText; }

  bool ContentsChanged() const override { return mContentsChanged; }
  void SetContentsChanged(bool changed) override;

  // The close policy: true keeps the window open. Without a change the
  // window closes; otherwise Yes hands the text to the delegate and
  // closes, No closes, Cancel stays. Whether the application is quitting
  // changes nothing.
  virtual bool Event_CancelClose(bool appQuitting);
  // The same question, asked before a quit closes anything; its answer
  // stands for the quit's close.
  bool MayQuit() override;

  QRXDatabaseModule::QRXEditStyledTextReturn r;

protected:
  virtual void Layout();
  virtual void CreateControls();
  void closeEvent(QCloseEvent* event) override;

private:
  void _CreateControls0();

  QPointer<QRXTextArea> mText;
  bool mContentsChanged = false;
  bool mReturned = false;
};
