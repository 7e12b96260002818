// The application object itself: the defaults of a subclass that answers
// no hook, the accessors and their type check, and what the object installs
// in the layers below it (and takes back when it goes).
#include "AppTestSupport.h"

#include "db/QRXDatabase.h"

#include <QGuiApplication>

namespace {

using apptest::AppTest;

class HookLess : public QRXApplication {};

TEST_F(AppTest, AHookLessSubclassGetsEveryDefault) {
  HookLess bare;
  EXPECT_TRUE(bare.OpenDatabasesAtStartup());
  EXPECT_TRUE(bare.confirmDatabaseAtStartup());
  EXPECT_EQ(bare.GetSavedMenuBar(), nullptr);
  EXPECT_EQ(bare.GetQRXServerSchema(), QString());
  EXPECT_EQ(bare.GetQRXServerUserName(), QString());
  EXPECT_EQ(bare.GetQRXServerPassword(), QString());
  EXPECT_EQ(bare.GetQRXServerIPPort(), 0);
  EXPECT_FALSE(bare.HasCogilogDB());
  EXPECT_FALSE(bare.ForceReadCogilogTableDefinition());
  EXPECT_EQ(bare.ChooseBestIPforQRXServer(), QString());  // no address given, no probe
  EXPECT_EQ(bare.GetFindWindowMaxLinkLevel(), 0);
  EXPECT_EQ(bare.GetAlternatePrimaryKeyForTable(QStringLiteral("artist"), QStringLiteral("ArtistId")), "ArtistId");
  EXPECT_FALSE(bare.HasOnlineUpdate());
  EXPECT_FALSE(bare.IsOnlineUpdateAvailable());
  EXPECT_FALSE(bare.DoesHaveQRXAdminRights());
  EXPECT_TRUE(bare.ReallyLinkedField(1, QStringLiteral("t"), QStringLiteral("f")));
  EXPECT_FALSE(bare.appQuitting());
  // Without the database hooks answered, the framework's own definition
  // runs: with no location preference, nothing is registered.
  Utilitaires::InitPreferences();
  bare.DefineDatabases();
  EXPECT_EQ(QRXDatabaseModule::QRXCountDatabases(), -1);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
}

TEST_F(AppTest, TheAccessorAnswersTheRunningApplicationOrRaises) {
  EXPECT_THROW(QRXApp(), IllegalCastException);  // none running
  {
    SimpleApplication plain;
    EXPECT_THROW(QRXApp(), IllegalCastException);
    EXPECT_THROW(QRXAppAs<apptest::ScriptedApp>(), platform::IllegalCastError);
  }
  apptest::ScriptedApp& program = makeApp(false);
  EXPECT_EQ(QRXApp(), &program);
  EXPECT_EQ(QRXAppAs<apptest::ScriptedApp>(), &program);
  {
    HookLess other;  // the latest object is the running one
    EXPECT_EQ(QRXApp(), &other);
    EXPECT_THROW(QRXAppAs<apptest::ScriptedApp>(), IllegalCastException);
  }
}

TEST_F(AppTest, TheObjectInstallsItselfBelowAndTakesItBack) {
  {
    apptest::ScriptedApp program;
    EXPECT_EQ(QRXDatabaseModule::QRXRegistryApp(), &program);
    const QRXDatabaseApplicationHooks& hooks = QRXDatabase::applicationHooks();
    ASSERT_TRUE(hooks.DefineLinks && hooks.HasCogilogDB && hooks.ForceReadCogilogTableDefinition &&
                hooks.CanUserSeeTableField);
    program.hasCogilog = true;
    EXPECT_TRUE(hooks.HasCogilogDB());
    int linkCalls = 0;
    program.linksHook = [&linkCalls](QRXDatabase&) { ++linkCalls; };
    QRXDatabase database;
    hooks.DefineLinks(database);
    EXPECT_EQ(linkCalls, 1);
    const auto& services = QRXDatabaseModule::pageWindowServices();
    EXPECT_TRUE(services.newPageWindow && services.newListWindow && services.appQuitting);
    EXPECT_FALSE(services.appQuitting());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  }
  EXPECT_FALSE(QRXDatabase::applicationHooks().DefineLinks);
  EXPECT_FALSE(QRXDatabaseModule::pageWindowServices().newPageWindow);
  EXPECT_NE(QRXDatabaseModule::QRXRegistryApp(), nullptr);  // the default one answers again
}

}  // namespace
