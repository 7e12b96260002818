// The login dialog: its layout table, its construction on the
// users-and-groups database and its four handlers (see WindowLogin.h).
#include "users/WindowLogin.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "db/engine/RecordSet.h"
#include "records/Session.h"
#include "users/LoginCheck.h"
#include "users/UsersControlClasses.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>

using namespace qrxwindows;

std::vector<ControlRecord> WindowLogin::loginDesign() {
  ControlRecord canvas = control(qrxusers::classes::Canvas, "Canvas1", QString(), 20, 20, 60, 68);
  canvas.flags = NoFocus;
  ControlRecord password = control(classes::TextField, "TFPassword", QString(), 204, 52, 218, 22);
  password.flags = Password;
  ControlRecord message = control(classes::Label, "LabelIncorrectPassword", QString(), 20, 117, 402, 20);
  message.flags = AlignCenter;
  ControlRecord ok = control(classes::PushButton, "BtnOK", Utilitaires::kOK(), 342, 149, 80, 20);
  ok.flags = DefaultButton;
  return {
      canvas,
      control(classes::Label, "Label1", kLabel1Name(), 92, 21, 100, 20),
      control(qrxusers::classes::ComboBox, "CBName", QString(), 204, 20, 218, 20),
      control(classes::Label, "Label2", kLabel2Password(), 92, 53, 100, 20),
      password,
      message,
      control(classes::PushButton, "BtnCancel", Utilitaires::kCancel(), 250, 149, 80, 20),
      ok,
      control(classes::PushButton, "BtnQuit", SimpleApplication::kFileQuit(), 20, 149, 98, 20),
  };
}

WindowLogin::WindowLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint) {
  setObjectName(QStringLiteral("WindowLogin"));
  // Nobody is logged in yet: no other window's menus may be reached.
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(kLoginWindow());
  // The design's size where the screen holds it, never larger; on a smaller
  // screen the window is fitted to it and its content scrolls.
  const QSize design(kWidth, kHeight);
  qrxusers::registerUsersControlClasses();
  buildControls(scrolledContentArea(*this, design, QStringLiteral("ContentArea")), loginDesign(), nullptr);
  WindowPlacement::setScrollingDesign(*this, design, true);
  resize(design);
  // Return always means OK, whichever button has the focus.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  BtnOK()->setDefault(true);
  QLabel* line = LabelIncorrectPassword();
  QPalette red = line->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  line->setPalette(red);
  QFont sans = line->font();
  sans.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("sans-serif")});
  sans.setStyleHint(QFont::SansSerif);
  line->setFont(sans);
  connect(BtnOK(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnOK_Action(); }); });
  connect(BtnCancel(), &QPushButton::clicked, this,
          [this] { SimpleApplication::guard([this] { BtnCancel_Action(); }); });
  connect(BtnQuit(), &QPushButton::clicked, this, [this] { SimpleApplication::guard([this] { BtnQuit_Action(); }); });
  Canvas1_Open();
}

WindowLogin::~WindowLogin() = default;

// ------------------------------------------------------------ construction

void WindowLogin::Constructor(const QRXDatabasePtr& database) {
  mDatabase = database;
  if (!database) {
    DoCloseWindow();
    return;
  }
  completeTitle();
  if (!database->HasUsersAndGroups()) {
    DoCloseWindow();
    return;
  }
  fillNames();
  LabelIncorrectPassword()->clear();
}

// "Login Window @ Locale (Version …)" for a local file; a server gives its
// host as the place, with the lock sign in front when it is encrypted.
void WindowLogin::completeTitle() {
  QString title = windowTitle();
  if (mDatabase->isSSL()) title = kSecureConnection() + title;
  const QString place = mDatabase->IsLocale ? kLocale() : mDatabase->Host();
  SimpleApplication* app = SimpleApplication::instance();
  const QString version = app ? app->CompleteApplicationVersionNumber() : QString();
  setWindowTitle(title + QStringLiteral(" @ ") + place + QStringLiteral(" (") + version + QLatin1Char(')'));
}

// Every user is listed, in the engine's order of the names; only the names
// are read, never a password or a signature.
void WindowLogin::fillNames() {
  QStringList names;
  if (RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select user_name from __users order by user_name asc")))
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) names << rows->IdxField(1).StringValue();
  QComboBox* combo = CBName();
  if (auto* model = qobject_cast<QStringListModel*>(combo->model()))
    model->setStringList(names);
  else
    combo->addItems(names);
  combo->setCurrentIndex(-1);
  combo->clearEditText();
}

void WindowLogin::Canvas1_Open() {
  const QPixmap icon = SimpleApplication::instance() ? SimpleApplication::instance()->GetApplicationIcon() : QPixmap();
  if (!icon.isNull()) {
    Canvas1()->setBackdrop(icon);
    return;
  }
  if (NamedPictures::Picture picture = NamedPictures::txticon()) Canvas1()->setBackdrop(QPixmap::fromImage(*picture));
  Utilitaires::Alerte(kPleaseProvideAnApplicationIcon(), QString(), false);
}

// ---------------------------------------------------------------- running

void WindowLogin::ShowModal() {
  if (!mDoCloseWindowRan) exec();
}

void WindowLogin::DoCloseWindow() {
  QRXDatabaseModule::QRXEndSession();
  mDoCloseWindowRan = true;
  close();
}

// ---------------------------------------------------------------- handlers

void WindowLogin::BtnOK_Action() {
  QString refusal;
  if (CheckUserPassword(refusal)) {
    accept();
    return;
  }
  LabelIncorrectPassword()->setText(refusal);
  QApplication::beep();
}

void WindowLogin::BtnCancel_Action() { DoCloseWindow(); }

void WindowLogin::BtnQuit_Action() {
  if (QRXApplication* app = QRXApp()) app->QuitApplication();
}

// refusal: what the message line says when the check refuses.
bool WindowLogin::CheckUserPassword(QString& refusal) {
  using qrxusers::LoginRefusal;
  const QString name = CBName()->currentText();
  LoginRefusal why = LoginRefusal::None;
  const bool accepted = qrxusers::CheckUserPassword(name, TFPassword()->text(), &why);
  const qint64 wait = qrxusers::loginWaitSeconds(name);
  const auto inWords = [wait](const QString& one, QString several) {
    return wait == 1 ? one : several.replace(QStringLiteral("[1]"), QString::number(wait));
  };
  switch (why) {
    case LoginRefusal::NoGroup: refusal = kLabelUserInNoGroup(); break;
    case LoginRefusal::Waiting: refusal = inWords(kStillWaitingOneSecond(), kStillWaiting()); break;
    default:
      refusal = wait > 0 ? inWords(kRefusedNextTryInOneSecond(), kRefusedNextTryIn()) : kLabelIncorrectPassword();
      break;
  }
  return accepted;
}

void WindowLogin::showEvent(QShowEvent* event) {
  // Centred on its screen by the dialog's own placing, then fitted to a
  // screen smaller than its design.
  QDialog::showEvent(event);
  WindowPlacement::keepOnScreen(*this);
  takeFocus();
  // Once more when the window system has shown it: some managers hand the
  // activation back to the window that had it.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) takeFocus();
  });
}

// Name gets the focus unless a field of the dialog already has it.
void WindowLogin::takeFocus() {
  raise();
  activateWindow();
  if (!isAncestorOf(focusWidget())) CBName()->setFocus(Qt::ActiveWindowFocusReason);
}

// Escape is Cancel (DoCloseWindow), not the plain rejection the close box
// and a quitting application use, which leave the session globals alone.
void WindowLogin::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    BtnCancel()->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- controls

template <class T>
T* WindowLogin::controlNamed(const char* name) const {
  return findChild<T*>(QLatin1String(name));
}

qrxusers::Canvas* WindowLogin::Canvas1() const { return controlNamed<qrxusers::Canvas>("Canvas1"); }
QLabel* WindowLogin::Label1() const { return controlNamed<QLabel>("Label1"); }
QComboBox* WindowLogin::CBName() const { return controlNamed<QComboBox>("CBName"); }
QLabel* WindowLogin::Label2() const { return controlNamed<QLabel>("Label2"); }
QLineEdit* WindowLogin::TFPassword() const { return controlNamed<QLineEdit>("TFPassword"); }
QLabel* WindowLogin::LabelIncorrectPassword() const { return controlNamed<QLabel>("LabelIncorrectPassword"); }
QPushButton* WindowLogin::BtnQuit() const { return controlNamed<QPushButton>("BtnQuit"); }
QPushButton* WindowLogin::BtnCancel() const { return controlNamed<QPushButton>("BtnCancel"); }
QPushButton* WindowLogin::BtnOK() const { return controlNamed<QPushButton>("BtnOK"); }
