// QRXWindowDownloadAndUpdate: the dialog in which the start-up check offers
// a newer published version. It shows the application's icon, the offer
// text, the release notes and four buttons, and hands the user's choice
// back in actionResult; it decides nothing itself.
//
// The caller builds it, sets LabelUpdateTitle's text and the release notes
// (SetReleaseNotes), shows it modally and reads actionResult:
//   "OK"       Download and Update (also Return)
//   "CANCEL"   Continue without downloading (also Escape)
//   "OPENURL"  Download with Browser
//   "QUIT"     Quit
//   empty      closed by its close box
// Its controls are a layout table (updateDesign) built by the designed
// windows' builder; their locks keep the buttons on the bottom edge and let
// the notes grow with the window.
#pragma once

#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

namespace qrxusers {
class Canvas;
}

class QRXWindowDownloadAndUpdate : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(QRXWindowDownloadAndUpdate, kUpdateAvailable, "Update Available");
  QRX_TEXT(QRXWindowDownloadAndUpdate, BtnCancel_Caption, "Continue without downloading");
  QRX_TEXT(QRXWindowDownloadAndUpdate, BtnOK_Caption, "Download and Update");
  QRX_TEXT(QRXWindowDownloadAndUpdate, LabelUpdateTitle_Text, "An update is available");
  QRX_TEXT(QRXWindowDownloadAndUpdate, LabelWhatsnew_Text, "Here are the changes :");
  QRX_TEXT(QRXWindowDownloadAndUpdate, BtnOpenURL_Caption, "Download with Browser");
  QRX_TEXT(QRXWindowDownloadAndUpdate, kPleaseProvideAnApplicationIcon, "Please provide an Application Icon");

  static constexpr int kWidth = 736;
  static constexpr int kHeight = 456;

  explicit QRXWindowDownloadAndUpdate(QWidget* parent = nullptr);
  ~QRXWindowDownloadAndUpdate() override;

  QString actionResult;

  // RTF notes become styled text, any other text plain text; an empty text
  // leaves the area empty.
  void SetReleaseNotes(const QString& notes);

  // ---- the controls' handlers
  void BtnCancel_Action();
  void BtnOK_Action();
  void BtnQuit_Action();
  void Canvas1_Open();
  void BtnOpenURL_Action();

  // ---- the controls
  QPushButton* BtnCancel() const;
  QPushButton* BtnOK() const;
  QPushButton* BtnQuit() const;
  qrxusers::Canvas* Canvas1() const;
  QTextEdit* TAUpdateDetails() const;
  QLabel* LabelUpdateTitle() const;
  QLabel* LabelWhatsnew() const;
  QPushButton* BtnOpenURL() const;

  // The dialog's layout table, in creation and focus order.
  static std::vector<qrxwindows::ControlRecord> updateDesign();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void answer(const char* result);
  template <class T>
  T* controlNamed(const char* name) const;
};
