// Shared set-up of the users layer's tests: an administration fixture on a
// scratch SQLite file or PostgreSQL database (names with quotes, blanks and
// accents, hashed, plain, empty and NULL passwords, users in no, one and two
// groups, rights rows on tables whose names need quotes), the application
// object the dialog asks for its version, icon and quit, and a driver that
// acts inside each login dialog's modal loop.
#pragma once

#include "app/AppTestSupport.h"
#include "db/structure/CountingDatabase.h"
#include "records/test_records_fixture.h"
#include "support/AdministrationFixture.h"

#include "app/FrameworkRegistry.h"
#include "users/UsersLayerRegistration.h"
#include "users/WindowLogin.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>

namespace userstest {

using recordstest::alerts;

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A table whose name needs quotes, as the rights rows name it.
inline QString quotedTableName() { return q("the \"artists\"; all"); }
// A table name longer than the 80 bytes an older version kept of it.
inline QString longTableName() { return QStringLiteral("archive_of_every_invoice_line_").repeated(4); }

// A small signature picture, stored as PNG bytes.
inline QByteArray signaturePng() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline qrxtest::Administration administration() {
  using qrxtest::FixtureUser;
  qrxtest::Administration a;
  a.groups = {{q("Staff")}, {q("O'Brien's team")}, {q("Direction générale"), true}};
  const auto user = [](const char* name, std::optional<QString> password, QStringList groups) {
    FixtureUser u;
    u.name = q(name);
    u.password = std::move(password);
    u.hashed = true;
    u.groups = std::move(groups);
    return u;
  };
  FixtureUser clerk = user("clerk", q("Open Sesame"), {q("Staff")});
  clerk.trace = true;
  clerk.showDisconnect = true;
  clerk.oid = 42;
  clerk.signature = signaturePng();
  FixtureUser legacy = user("legacy", q("old secret"), {q("Staff")});
  legacy.hashed = false;
  FixtureUser boss = user("boss", q("Chief!"), {q("Staff"), q("O'Brien's team")});
  boss.admin = true;
  a.users = {clerk,
             user("O'Neil", q("it's me"), {q("Staff")}),
             user("Anne Marie", q("pass word"), {q("O'Brien's team")}),
             user("José", q("sécurité"), {q("Direction générale")}),
             user("Dup", q("secret"), {q("Staff")}),
             user("DUP", q("secret"), {q("Staff")}),
             user("disabled", std::nullopt, {q("Staff")}),
             user("blank", QString(""), {q("Staff")}),
             legacy,
             user("loner", q("alone"), {}),
             boss};
  qrxtest::FixtureRight readOnly;
  readOnly.write = readOnly.remove = false;
  const auto right = [](const qrxtest::FixtureRight& base, const QString& group, const QString& table,
                        const QString& field) {
    qrxtest::FixtureRight r = base;
    r.group = group, r.table = table, r.field = field;
    return r;
  };
  qrxtest::FixtureRight full;
  qrxtest::FixtureRight adminField;
  adminField.admin = true;
  a.rights = {right(full, q("Staff"), q("artist"), q("*")),
              right(readOnly, q("Staff"), q("album"), q("title")),
              right(full, q("Staff"), longTableName(), q("*")),
              right(readOnly, q("O'Brien's team"), quotedTableName(), q("*")),
              right(adminField, q("O'Brien's team"), q("artist"), q("name")),
              right(full, q("Direction générale"), q("plain"), q("*"))};
  return a;
}

// The application the dialog asks for its version, its icon and the quit.
class LoginApp : public apptest::ScriptedApp {
public:
  QPixmap icon;
  int quits = 0;
  bool QuitApplication() override {
    ++quits;
    return apptest::ScriptedApp::QuitApplication();
  }

protected:
  QPixmap DefineApplicationIcon() override { return icon; }
};

// Acts once in each login dialog that comes up modally, in order; a dialog
// for which no step is left is a failure and is closed. Steps run inside
// the dialog's own event loop, as a user's actions would.
class LoginDriver : public QObject {
public:
  using Step = std::function<void(WindowLogin&)>;
  explicit LoginDriver(std::deque<Step> steps) : mSteps(std::move(steps)) {
    connect(&mTimer, &QTimer::timeout, this, &LoginDriver::poll);
    mTimer.start(0);
  }
  int dialogs = 0;
  bool allDone() const { return mSteps.empty(); }

private:
  void poll() {
    auto* w = qobject_cast<WindowLogin*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible() || w->property("driven").toBool()) return;
    w->setProperty("driven", true);
    ++dialogs;
    if (mSteps.empty()) {
      ADD_FAILURE() << "an unexpected login dialog";
      w->reject();
      return;
    }
    Step step = std::move(mSteps.front());
    mSteps.pop_front();
    step(*w);
  }
  std::deque<Step> mSteps;
  QTimer mTimer;
};

// A user's typing: the name, the password, then Return (or another key).
inline void type(WindowLogin& w, const QString& name, const QString& password, Qt::Key key = Qt::Key_Return) {
  QTest::keyClicks(w.CBName()->lineEdit(), name);
  QTest::keyClicks(w.TFPassword(), password);
  QTest::keyClick(w.TFPassword(), key);
}

// Puts the session globals in a state no login writes, so that a test can
// tell whether anything changed them.
inline void markSession() {
  using namespace QRXDatabaseModule;
  QRXCurrentUserID = 777;
  QRXCurrentUserRights = {true, true, true, 9};
  QRXCurrentUserSignature = QImage(1, 1, QImage::Format_RGB32);
  QRXCurrentGroupID = {99};
  QRXCurrentGroupRights = {QRXGroupRights{q("marker"), q("*")}};
}

inline bool sessionMarked() {
  using namespace QRXDatabaseModule;
  return QRXCurrentUserID == 777 && QRXCurrentUserRights.user_oid == 9 && QRXCurrentUserRights.is_admin &&
         !QRXCurrentUserSignature.isNull() && QRXCurrentGroupID == QList<qint64>{99} &&
         QRXCurrentGroupRights.size() == 1 && QRXCurrentGroupRights[0].tableName == q("marker");
}

// Nobody logged in and nothing of the last user left.
inline bool sessionEmpty() {
  using namespace QRXDatabaseModule;
  return QRXCurrentUserID == -1 && !QRXCurrentUserRights.is_admin && !QRXCurrentUserRights.trace_user &&
         QRXCurrentUserRights.user_oid == 0 && QRXCurrentUserSignature.isNull() && QRXCurrentGroupID.isEmpty() &&
         QRXCurrentGroupRights.empty();
}

// An administrator of the fixture is logged in (traced or not), and the
// group read at the login may read, write and delete every administration
// table, as an administrator's group is given them.
inline void logInAdministrator(qint64 userID, bool traced = false) {
  using namespace QRXDatabaseModule;
  QRXCurrentUserID = userID;
  QRXCurrentUserRights = {};
  QRXCurrentUserRights.is_admin = true;
  QRXCurrentUserRights.trace_user = traced;
  QRXCurrentGroupID = {1};
  QRXCurrentGroupRights.clear();
  for (const char* table : {"__users", "__groups", "__users_of_groups", "__rights_of_groups", "__user_logs"})
    QRXCurrentGroupRights.push_back({q(table), q("*"), true, true, true, true, true, true});
}

// A database registered before the users-and-groups database, which then
// is database 2. It has the administration tables, a group "Decoy" and a
// membership of that group for each user id given, but no user, so it never
// counts as the users-and-groups database: a list that read it would show
// "Decoy".
class DecoyFirst {
public:
  bool install(const QList<qint64>& userIDs) {
    why.clear();
    const QString path = mDir.filePath(QStringLiteral("decoy.sqlite"));
    auto file = SQLiteDatabase::create(path);
    if (!file->CreateDatabaseFile()) return false;
    file->Close();
    QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(path), QStringLiteral("decoy"), false);
    auto& registry = QRXDatabaseModule::theQrxDatabases;
    std::rotate(registry.begin(), registry.end() - 1, registry.end());
    mDatabase = registry.front();
    if (!mDatabase->Connect()) return failed("connect");
    if (mDatabase->StructureInstallUsersAndGroups(false) != 0) return failed("tables");
    // Memberships of users this database does not hold.
    QString sql = QStringLiteral(
        "PRAGMA foreign_keys=OFF;insert into __groups (id_group,group_name,is_admin) values (900,'Decoy',1);");
    for (qint64 id : userIDs)
      sql += QStringLiteral("insert into __users_of_groups (id_user,id_group) values (%1,900);").arg(id);
    sql += userTables;
    if (!mDatabase->mDatabase->SQLExecute(sql)) return failed("rows");
    mDatabase->Refresh(true);
    QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
    if (!QRXDatabaseModule::QRXHasUsersAndGroups(1)) return failed("no users and groups");
    if (QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex() != 2) return failed("not database 2");
    return true;
  }
  QString why;
  // Statements making tables of its own, run before its model is read.
  QString userTables;

private:
  bool failed(const char* step) {
    why = QLatin1String(step) + QStringLiteral(": ") + (mDatabase ? mDatabase->ErrorMessage() : QString());
    return false;
  }
  QTemporaryDir mDir;
  QRXDatabasePtr mDatabase;
};

// Both engines with the administration fixture installed in database 1
// and an application object; the framework registry emptied afterwards.
class UsersTest : public recordstest::BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*db, administration(), &error)) << error.toStdString();
    app = std::make_unique<LoginApp>();
    app->setVersion(0, 5, 0, SimpleApplication::Development, 1);
  }
  void TearDown() override {
    app.reset();
    framework() = FrameworkRegistry{};
    QRXDatabaseModule::QRXCurrentUserSignature = QImage();
    BothEngines::TearDown();
  }

  qint64 idOf(const char* name) { return qrxtest::fixtureUserID(*db, q(name)); }
  qint64 groupOf(const char* name) { return qrxtest::fixtureGroupID(*db, q(name)); }

  // Runs the dialog modally; drive acts from inside its loop. A dialog the
  // drive left open is closed, so that the test ends, and noted.
  void run(WindowLogin& w, const std::function<void()>& drive) {
    leftOpen = false;
    QTimer::singleShot(0, &w, [&] {
      drive();
      if (w.isVisible()) {
        leftOpen = true;
        w.reject();
      }
    });
    w.ShowModal();
  }

  std::unique_ptr<LoginApp> app;
  bool leftOpen = false;
};

}  // namespace userstest
