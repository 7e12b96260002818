// The update offer dialog: its layout table, its icon and notes, and its
// four answers (see QRXWindowDownloadAndUpdate.h).
#include "update/QRXWindowDownloadAndUpdate.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/SimpleApplication.h"
#include "users/UsersControlClasses.h"
#include "util/Encodings.h"
#include "util/RTFTextDocument.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace qrxwindows;
using WksUITools::LockBottom;
using WksUITools::LockLeft;
using WksUITools::LockRight;
using WksUITools::LockTop;

// Positions are pixels in the kWidth by kHeight design (736 by 456) and leave a 20-pixel margin:
// BtnOK ends at 536 + 180 = 716, and its bottom at 416 + 20 = 436. Records that need flags are
// named first, because control() is not given any; the others are built directly in the returned
// list.
std::vector<ControlRecord> QRXWindowDownloadAndUpdate::updateDesign() {
  ControlRecord ok = control(classes::PushButton, "BtnOK", BtnOK_Caption(), 536, 416, 180, 20, LockBottom | LockRight);
  ok.flags = DefaultButton;
  ControlRecord canvas = control(qrxusers::classes::Canvas, "Canvas1", QString(), 20, 20, 60, 68);
  canvas.flags = NoFocus;
  // Locked on all sides, so this area takes up the window's growth. It ends at 133 + 271 = 404, 12
  // pixels above the button row at 416.
  ControlRecord details = control(classes::TextArea, "TAUpdateDetails", QString(), 20, 133, 696, 271,
                                  WksUITools::LockAll);
  details.flags = ReadOnly;
  ControlRecord title = control(classes::Label, "LabelUpdateTitle", LabelUpdateTitle_Text(), 92, 20, 624, 68,
                                LockTop | LockLeft | LockRight);
  title.flags = WordWrap;
  ControlRecord whatsnew = control(classes::Label, "LabelWhatsnew", LabelWhatsnew_Text(), 20, 100, 696, 21,
                                   LockTop | LockLeft | LockRight);
  whatsnew.flags = WordWrap;
  // The order of this list, not that of the variables above, sets creation and focus order:
  // BtnCancel comes first, then BtnOK.
  return {
      control(classes::PushButton, "BtnCancel", BtnCancel_Caption(), 344, 416, 180, 20, LockBottom | LockRight),
      ok,
      control(classes::PushButton, "BtnQuit", SimpleApplication::kFileQuit(), 20, 416, 98, 20, LockBottom | LockLeft),
      canvas,
      details,
      title,
      whatsnew,
      control(classes::PushButton, "BtnOpenURL", BtnOpenURL_Caption(), 132, 416, 200, 20, LockBottom | LockRight),
  };
}

// The steps depend on their order: the controls must exist before the accessors below are used,
// since their results are dereferenced without a null check. CustomizeWindowHint drops the
// platform's default title bar hints, leaving the ones listed here.
QRXWindowDownloadAndUpdate::QRXWindowDownloadAndUpdate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint) {
  setObjectName(QStringLiteral("QRXWindowDownloadAndUpdate"));
  setWindowTitle(kUpdateAvailable());
  setWindowModality(Qt::ApplicationModal);
  resize(kWidth, kHeight);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  // Comes before buildControls because the table asks for a canvas of the qrxusers classes.
  qrxusers::registerUsersControlClasses();
  buildControls(this, updateDesign(), nullptr);
  // Takes the design size the table's positions were drawn for, which is also the size set by
  // resize above.
  WksUITools::KeepLocks(this, QSize(kWidth, kHeight));
  // Return always means Download and Update, whichever button has the focus.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  BtnOK()->setDefault(true);
  for (QLabel* label : {LabelUpdateTitle(), LabelWhatsnew()}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  QTextEdit* notes = TAUpdateDetails();
  notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Black on white is set for all three colour groups, so a dark theme or an inactive window does
  // not change the notes' colours. palette() yields a copy, hence the setPalette afterwards.
  QPalette paper = notes->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    paper.setColor(group, QPalette::Base, Qt::white);
    paper.setColor(group, QPalette::Text, Qt::black);
  }
  notes->setPalette(paper);
  if (NamedPictures::Picture picture = NamedPictures::txticon()) Canvas1()->setBackdrop(QPixmap::fromImage(*picture));
  connect(BtnCancel(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnCancel_Action(); }); });
  connect(BtnOK(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnOK_Action(); }); });
  connect(BtnQuit(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnQuit_Action(); }); });
  connect(BtnOpenURL(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnOpenURL_Action(); }); });
  // Called last, once Canvas1 has its fallback picture. A missing icon is therefore reported
  // during construction, before the caller can set the texts.
  Canvas1_Open();
}

QRXWindowDownloadAndUpdate::~QRXWindowDownloadAndUpdate() = default;

// RTF is loaded into the area's existing document. Anything else goes through setPlainText, so
// HTML-like markup in the notes shows literally instead of being interpreted.
void QRXWindowDownloadAndUpdate::SetReleaseNotes(const QString& notes) {
  QTextEdit* area = TAUpdateDetails();
  if (Utilitaires::IsRTFText(notes))
    Utilitaires::RTFTextDocument::loadRTF(notes.toUtf8(), *area->document());
  else
    area->setPlainText(notes);
}

// ---------------------------------------------------------------- handlers

void QRXWindowDownloadAndUpdate::BtnCancel_Action() { answer("CANCEL"); }
void QRXWindowDownloadAndUpdate::BtnOK_Action() { answer("OK"); }
void QRXWindowDownloadAndUpdate::BtnQuit_Action() { answer("QUIT"); }
void QRXWindowDownloadAndUpdate::BtnOpenURL_Action() { answer("OPENURL"); }

// Every button ends with Accepted, so exec()'s return value cannot tell them apart; callers
// compare actionResult, as checkForUpdateAtStartup does. It is set before done(), which ends the
// modal loop. The download or quit itself happens in the caller, after the dialog has closed.
void QRXWindowDownloadAndUpdate::answer(const char* result) {
  actionResult = QString::fromLatin1(result);
  done(QDialog::Accepted);
}

// The canvas keeps txticon, set when it was made, when the application
// has no icon of its own.
void QRXWindowDownloadAndUpdate::Canvas1_Open() {
  // Without an application object the icon is a null pixmap, which takes the same path as an
  // application without an icon.
  SimpleApplication* app = SimpleApplication::instance();
  const QPixmap icon = app ? app->GetApplicationIcon() : QPixmap();
  if (!icon.isNull()) {
    Canvas1()->setBackdrop(icon);
    return;
  }
  Utilitaires::Alerte(kPleaseProvideAnApplicationIcon(), QString(), false);
}

// Both Continue and Download with Browser could take Escape; Escape means
// "not now", which is Continue. The close box leaves actionResult empty.
void QRXWindowDownloadAndUpdate::keyPressEvent(QKeyEvent* event) {
  // QDialog's own handling would reject the dialog and leave actionResult empty. Clicking the
  // button instead runs the connected handler, so Escape yields "CANCEL".
  if (event->matches(QKeySequence::Cancel)) {
    BtnCancel()->click();
    return;
  }
  // The base class handles Return by clicking the default button, BtnOK.
  QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- controls

template <class T>
T* QRXWindowDownloadAndUpdate::controlNamed(const char* name) const {
  // Matches both object name and type, and gives null if either differs. A control renamed or
  // retyped in updateDesign must be changed in its accessor below too.
  return findChild<T*>(QLatin1String(name));
}

QPushButton* QRXWindowDownloadAndUpdate::BtnCancel() const { return controlNamed<QPushButton>("BtnCancel"); }
QPushButton* QRXWindowDownloadAndUpdate::BtnOK() const { return controlNamed<QPushButton>("BtnOK"); }
QPushButton* QRXWindowDownloadAndUpdate::BtnQuit() const { return controlNamed<QPushButton>("BtnQuit"); }
qrxusers::Canvas* QRXWindowDownloadAndUpdate::Canvas1() const { return controlNamed<qrxusers::Canvas>("Canvas1"); }
QTextEdit* QRXWindowDownloadAndUpdate::TAUpdateDetails() const { return controlNamed<QTextEdit>("TAUpdateDetails"); }
QLabel* QRXWindowDownloadAndUpdate::LabelUpdateTitle() const { return controlNamed<QLabel>("LabelUpdateTitle"); }
QLabel* QRXWindowDownloadAndUpdate::LabelWhatsnew() const { return controlNamed<QLabel>("LabelWhatsnew"); }
QPushButton* QRXWindowDownloadAndUpdate::BtnOpenURL() const { return controlNamed<QPushButton>("BtnOpenURL"); }
