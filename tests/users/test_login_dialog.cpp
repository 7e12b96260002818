// The login dialog, offscreen and driven from inside its modal loop: its
// layout, title and list of names, Return and Escape, a wrong password and
// then the right one, Cancel after a failure, the PostgresApp message, the
// icon, the close box, Quit, and a dialog that closes itself because it has
// no users database. On SQLite and PostgreSQL administration fixtures.
#include "UsersTestSupport.h"

#include "appbase/NamedPictures.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "users/LoginCheck.h"
#include "users/UsersControlClasses.h"

#include <QFontMetrics>

using namespace userstest;
using namespace QRXDatabaseModule;

namespace {

class LoginDialog : public UsersTest {
protected:
  QString version() { return app->CompleteApplicationVersionNumber(); }
  static QStringList listed(WindowLogin& w) {
    QStringList names;
    for (int i = 0; i < w.CBName()->count(); ++i) names << w.CBName()->itemText(i);
    return names;
  }
  static bool red(QLabel* label) { return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0); }
};

// A server database reached over SSL or not, as the title shows it.
class ServerDatabase : public QRXDatabase {
public:
  explicit ServerDatabase(bool ssl) {
    mIsSSL = ssl;
    auto connection = PostgreSQLDatabase::create();
    connection->setHost(QStringLiteral("db.example.org"));
    mDatabase = connection;
  }
};

TEST_P(LoginDialog, TheLayoutAsDesignedWithTheFocusOrder) {
  WindowLogin w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Login Window"));
  EXPECT_EQ(w.size(), QSize(442, 189));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // not resizable
  EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  const std::vector<std::pair<QWidget*, QRect>> places = {
      {w.Canvas1(), {20, 20, 60, 68}},      {w.Label1(), {92, 21, 100, 20}},
      {w.CBName(), {204, 20, 218, 20}},     {w.Label2(), {92, 53, 100, 20}},
      {w.TFPassword(), {204, 52, 218, 22}}, {w.LabelIncorrectPassword(), {20, 117, 402, 20}},
      {w.BtnCancel(), {250, 149, 80, 20}},  {w.BtnOK(), {342, 149, 80, 20}},
      {w.BtnQuit(), {20, 149, 98, 20}}};
  for (const auto& [control, place] : places) {
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
  }
  EXPECT_EQ(w.Label1()->text(), QStringLiteral("Name"));
  EXPECT_EQ(w.Label2()->text(), QStringLiteral("Password"));
  EXPECT_EQ(w.BtnCancel()->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(w.BtnOK()->text(), QStringLiteral("OK"));
  EXPECT_EQ(w.BtnQuit()->text(), QStringLiteral("Quit"));
  EXPECT_TRUE(w.BtnOK()->isDefault());
  EXPECT_TRUE(w.CBName()->isEditable());
  EXPECT_EQ(w.TFPassword()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(red(w.LabelIncorrectPassword()));
  EXPECT_TRUE(w.LabelIncorrectPassword()->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(w.Canvas1()->focusPolicy(), Qt::NoFocus);

  // The keyboard goes from the name to the password, Cancel, OK and Quit.
  QStringList order;
  const QStringList focusable = {"CBName", "TFPassword", "BtnCancel", "BtnOK", "BtnQuit"};
  QWidget* next = w.CBName();
  for (int i = 0; i < 40 && order.size() < focusable.size(); ++i, next = next->nextInFocusChain()) {
    QWidget* control = next;
    while (control && !focusable.contains(control->objectName())) control = control->parentWidget();
    if (control && (control->focusPolicy() & Qt::TabFocus) &&
        (order.isEmpty() || order.last() != control->objectName()))
      order << control->objectName();
  }
  EXPECT_EQ(order, focusable);
}

TEST_P(LoginDialog, TheNamesInTheEnginesOrderAndNothingTyped) {
  auto counting = scratch.otherClient<CountingDatabase>();
  ASSERT_TRUE(counting);
  counting->statements.clear();  // the schema load
  WindowLogin w;
  w.Constructor(counting);
  EXPECT_EQ(w.mDatabase, counting);
  // Only the names are read: no password or signature is loaded.
  EXPECT_EQ(counting->statements.filter(QStringLiteral("__users ")),
            QStringList{"select user_name from __users order by user_name asc"});
  QStringList engineOrder;
  RecordSetPtr rows = scratch.query(QStringLiteral("select user_name from __users order by user_name asc"));
  ASSERT_TRUE(rows);
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) engineOrder << rows->IdxField(1).StringValue();
  EXPECT_EQ(listed(w), engineOrder);
  EXPECT_EQ(engineOrder.size(), 11);
  EXPECT_TRUE(engineOrder.contains(q("Dup")) && engineOrder.contains(q("DUP")));
  EXPECT_TRUE(engineOrder.contains(q("José")) && engineOrder.contains(q("O'Neil")));
  EXPECT_EQ(w.CBName()->currentText(), QString());
  EXPECT_EQ(w.TFPassword()->text(), QString());
  EXPECT_EQ(w.LabelIncorrectPassword()->text(), QString());
  if (!isPostgres()) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Login Window @ Locale (") + version() + u')');
  }
  EXPECT_FALSE(w.closedThroughDoCloseWindow());
}

TEST_P(LoginDialog, ReturnLogsInAndEscapeCancels) {
  QRXEndSession();
  WindowLogin first;
  first.Constructor(db);
  run(first, [&] { type(first, q("clerk"), q("Open Sesame")); });
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(first.result(), QDialog::Accepted);
  EXPECT_EQ(QRXCurrentUserID, idOf("clerk"));

  WindowLogin second;
  second.Constructor(db);
  run(second, [&] { QTest::keyClick(second.CBName()->lineEdit(), Qt::Key_Escape); });
  EXPECT_FALSE(leftOpen);
  EXPECT_TRUE(second.closedThroughDoCloseWindow());
  EXPECT_TRUE(sessionEmpty());
}

// The dialog often comes up as the ending user's windows close: it takes
// the activation and puts the keyboard into Name, whatever window had them.
TEST_P(LoginDialog, ItTakesTheFocusIntoNameWhenShown) {
  QWidget other;
  QLineEdit typing(&other);
  other.show();
  other.activateWindow();
  typing.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  WindowLogin w;
  w.Constructor(db);
  QWidget* active = nullptr;
  QWidget* focused = nullptr;
  run(w, [&] {
    // The dialog's activation, then the keyboard in one of its fields.
    QTest::qWaitForWindowActive(&w);
    QTest::qWaitFor([&] { return w.isAncestorOf(QApplication::focusWidget()); });
    active = QApplication::activeWindow();
    focused = QApplication::focusWidget();
    if (focused) QTest::keyClicks(focused, q("clerk"));
  });
  EXPECT_EQ(active, &w);
  EXPECT_TRUE(focused == w.CBName() || focused == w.CBName()->lineEdit());
  EXPECT_EQ(w.CBName()->currentText(), q("clerk"));
  EXPECT_EQ(typing.text(), QString());
}

// A user whose password is right but who is in no group is told why, and
// may try again as somebody else.
TEST_P(LoginDialog, AUserInNoGroupIsToldWhyAndMayTryAgain) {
  QRXEndSession();
  WindowLogin w;
  w.Constructor(db);
  run(w, [&] {
    type(w, q("loner"), q("alone"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.LabelIncorrectPassword()->text(), q("This user belongs to no group and cannot log in."));
    // Whole in its line.
    const QFontMetrics metrics(w.LabelIncorrectPassword()->font());
    EXPECT_LE(metrics.horizontalAdvance(w.LabelIncorrectPassword()->text()), w.LabelIncorrectPassword()->width());
    EXPECT_EQ(QRXCurrentUserID, -1);
    w.CBName()->lineEdit()->clear();
    w.TFPassword()->clear();
    type(w, q("clerk"), q("Open Sesame"));
  });
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(QRXCurrentUserID, idOf("clerk"));
}

TEST_P(LoginDialog, AWrongPasswordKeepsTheFieldsAndTheRightOneThenCloses) {
  QRXEndSession();
  WindowLogin w;
  w.Constructor(db);
  run(w, [&] {
    type(w, q("O'NEIL"), q("its me"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.LabelIncorrectPassword()->text(), QStringLiteral("Incorrect user or password."));
    EXPECT_TRUE(red(w.LabelIncorrectPassword()));
    EXPECT_EQ(w.CBName()->currentText(), q("O'NEIL"));
    EXPECT_EQ(w.TFPassword()->text(), q("its me"));
    EXPECT_EQ(QRXCurrentUserID, -1);
    w.TFPassword()->clear();
    QTest::keyClicks(w.TFPassword(), q("it's me"));
    w.BtnOK()->click();
  });
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(QRXCurrentUserID, idOf("O'Neil"));
}

TEST_P(LoginDialog, CancelAfterAFailureLeavesNobodyAndNoFlagOfTheLastUser) {
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("boss"), q("Chief!")));  // the last session's administrator
  ASSERT_TRUE(QRXCurrentUserRights.is_admin);
  WindowLogin w;
  w.Constructor(db);
  run(w, [&] {
    type(w, q("boss"), q("chief!"));
    EXPECT_TRUE(QRXCurrentUserRights.is_admin);  // a failed check changes nothing
    w.BtnCancel()->click();
  });
  EXPECT_FALSE(leftOpen);
  EXPECT_TRUE(sessionEmpty());
}

TEST_P(LoginDialog, ThePostgresAppMessageGivesWayToAFailedTry) {
  qrxusers::registerUsersLayer();
  db->connectWithPostgresApp = true;
  LoginDriver driver({[&](WindowLogin& w) {
    EXPECT_EQ(w.LabelIncorrectPassword()->text(), QStringLiteral("Connect with PostgresApp"));
    EXPECT_TRUE(red(w.LabelIncorrectPassword()));
    type(w, q("clerk"), q("nope"));
    EXPECT_EQ(w.LabelIncorrectPassword()->text(), QStringLiteral("Incorrect user or password."));
    w.BtnCancel()->click();
  }});
  EXPECT_FALSE(framework().runLogin(db));
  EXPECT_EQ(driver.dialogs, 1);
  EXPECT_TRUE(driver.allDone());
}

TEST_P(LoginDialog, WithoutAnApplicationIconItAlertsAndShowsTheDefaultPicture) {
  {
    WindowLogin w;
    EXPECT_EQ(alerts(), QStringList{"Please provide an Application Icon"});
    const NamedPictures::Picture picture = NamedPictures::txticon();
    ASSERT_TRUE(picture);
    EXPECT_EQ(w.Canvas1()->backdrop().toImage(), QPixmap::fromImage(*picture).toImage());
  }
  QPixmap icon(16, 16);
  icon.fill(Qt::green);
  app->icon = icon;
  WindowLogin w;
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(w.Canvas1()->backdrop().toImage(), icon.toImage());
}

TEST_P(LoginDialog, TheCloseBoxChangesNothing) {
  markSession();
  WindowLogin w;
  w.Constructor(db);
  run(w, [&] {
    QTest::keyClicks(w.CBName()->lineEdit(), q("clerk"));
    w.close();
  });
  EXPECT_FALSE(leftOpen);
  EXPECT_FALSE(w.closedThroughDoCloseWindow());
  EXPECT_TRUE(sessionMarked());
}

TEST_P(LoginDialog, QuitEndsTheProgramWithCodeZeroAndChangesNothing) {
  // The program's situation: a session ended inside the event loop, and the
  // next login dialog's Quit.
  qrxusers::registerUsersLayer();
  markSession();
  LoginDriver driver({[&](WindowLogin& w) {
    QTest::keyClicks(w.CBName()->lineEdit(), q("clerk"));
    w.BtnQuit()->click();
    EXPECT_TRUE(sessionMarked());
  }});
  QTimer::singleShot(0, [&] {
    framework().runLogin(db);
    if (app->quits == 0) QCoreApplication::exit(7);  // the dialog closed without quitting
  });
  const int code = QApplication::exec();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(app->quits, 1);
  EXPECT_EQ(driver.dialogs, 1);
  EXPECT_TRUE(sessionMarked());
}

TEST_P(LoginDialog, WithoutADatabaseOrUsersItClosesAtOnce) {
  qrxusers::registerUsersLayer();
  markSession();
  EXPECT_FALSE(framework().runLogin(nullptr));  // nothing shown: no driver needed
  EXPECT_TRUE(sessionEmpty());

  ASSERT_TRUE(scratch.exec(QStringLiteral("delete from __users_of_groups")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("delete from __users")));
  db->Refresh(true);
  markSession();
  WindowLogin w;
  w.Constructor(db);
  EXPECT_TRUE(w.closedThroughDoCloseWindow());
  EXPECT_TRUE(sessionEmpty());
  EXPECT_EQ(w.CBName()->count(), 0);
  bool shown = false;
  QTimer::singleShot(0, &w, [&] {
    shown = w.isVisible();
    w.reject();
  });
  w.ShowModal();
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginDialog,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

// The title names the place of the database and its encryption.
TEST(LoginDialogTitle, APlaceAndALockForEachKindOfDatabase) {
  LoginApp app;
  app.setVersion(2, 1, 3, SimpleApplication::Final, 0);
  const QString version = app.CompleteApplicationVersionNumber();
  struct Case {
    QRXDatabasePtr database;
    QString title;
  };
  auto local = std::make_shared<QRXDatabase>();
  local->IsLocale = true;
  const std::vector<Case> cases = {
      {local, "Login Window @ Locale (" + version + ")"},
      {std::make_shared<ServerDatabase>(true), q("\U0001F510 Login Window @ db.example.org (") + version + ")"},
      {std::make_shared<ServerDatabase>(false), "Login Window @ db.example.org (" + version + ")"},
  };
  for (const Case& c : cases) {
    WindowLogin w;
    w.Constructor(c.database);
    EXPECT_EQ(w.windowTitle(), c.title);
    EXPECT_TRUE(w.closedThroughDoCloseWindow());  // none of them has users and groups
  }
}

}  // namespace
