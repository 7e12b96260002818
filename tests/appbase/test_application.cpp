// The application base: the order of start-up and quit, version and About
// texts, the Window menu, menus placed before Help, preference panels, and
// the Quit/Continue dialog for exceptions nothing caught.
#include "appbase/Exceptions.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/QRXWindowMenu.h"
#include "appbase/SimpleApplication.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The tests run SimpleApplication through subclasses that record what happens and when. This one
// notes each hook call as a text that also holds the state at that moment, so comparing the event
// list checks both the order of the steps and what was ready at each. The fixture supplies a menu
// bar, a temporary preference folder and an exit function that stores codes, so start-up, quit and
// error handling can run inside the test program.
class RecordingApp : public SimpleApplication {
public:
  QStringList events;
  QWidget* panel = nullptr;
  // Content of the preference file as it stood when Close was called, which shows what had been
  // written by then. It stays empty if the file cannot be opened.
  QByteArray fileAtClose;

  QString NameOfLocalPreferenceFile() override { return QStringLiteral("Recording Prefs"); }

protected:
  void DefineApplicationPreferencesModules() override {
    // The store counts as open when Prefs and the global pointer are the same non-null object.
    // menuBar() is tested first so that windowMenu() is not asked for without a bar, as happens in
    // the test that opens with a null one.
    events << QStringLiteral("panels: store %1, window menu %2")
                  .arg(Utilitaires::mLocalPreferences && Prefs == Utilitaires::mLocalPreferences ? "open" : "none",
                       menuBar() && windowMenu() ? "built" : "none");
    // Tests that set no panel pass null here, which AddPreferencePanel ignores.
    AddPreferencePanel(panel);
  }
  void Open() override {
    events << QStringLiteral("open: window menu %1, %2 panel(s)")
                  .arg(windowMenu() ? "built" : "none")
                  .arg(mPreferences.size());
  }
  void Close() override {
    QFile f(Prefs->filePath());
    if (f.open(QIODevice::ReadOnly)) fileAtClose = f.readAll();
    events << QStringLiteral("close");
  }
};

class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Redirected before the application exists, so its preference file is created in the temporary
    // folder.
    Preference::overrideConfigFolder(dir.path());
    app = std::make_unique<RecordingApp>();
    bar = std::make_shared<MenuBar>();
    bar->append(MenuItem::create(QStringLiteral("FileMenu"), QStringLiteral("File")));
    bar->append(MenuItem::create(QStringLiteral("EditMenu"), QStringLiteral("Edit")));
    app->setMenuBar(bar);
    // A quit stores its code instead of ending the test program. The lambda captures the fixture,
    // so TearDown must take it out before the fixture is destroyed.
    SimpleApplication::setExitFunction([this](int code) { exitCodes.push_back(code); });
  }
  void TearDown() override {
    // The application goes first, while the preference folder and the exit function it may use are
    // still in place; the global links are cleared after it.
    app.reset();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    SimpleApplication::setExitFunction(nullptr);
  }
  QStringList topLevelNames() const {
    QStringList names;
    for (int i = 0; i < bar->count(); ++i) names << bar->item(i)->name();
    return names;
  }
  // Not part of SetUp, because several tests need a bar without a Help menu.
  MenuItem::Ptr help() {
    auto h = MenuItem::create(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    bar->append(h);
    return h;
  }

  // Declared first and so destroyed last: the folder outlives the application and the menu bar.
  QTemporaryDir dir;
  std::unique_ptr<RecordingApp> app;
  MenuBar::Ptr bar;
  std::vector<int> exitCodes;
};

// ------------------------------------------------------------ life cycle

TEST_F(ApplicationTest, OpensInOrderAndWritesThePreferencesBeforeTheSubclassCloses) {
  // Set before Event_Open, which copies the desktop's locale into mCurrentLocale.
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::French, QLocale::France);
  QWidget panel;
  app->panel = &panel;
  app->Event_Open();
  EXPECT_EQ(app->mCurrentLocale, QLocale(QLocale::French, QLocale::France));
  // The two texts fix the start-up order: the store is open before the panels are defined, the
  // Window menu is built after them, and Open comes last and sees both the menu and the panel.
  EXPECT_EQ(app->events, (QStringList{"panels: store open, window menu none", "open: window menu built, 1 panel(s)"}));
  EXPECT_EQ(app->Prefs->filePath(), dir.path() + QStringLiteral("/" QRX_BUNDLE_IDENTIFIER "/Recording Prefs"));
  EXPECT_TRUE(app->menuTimer().isActive());

  Utilitaires::SetPrefValue(QStringLiteral("k"), QStringLiteral("v"), true);  // deferred
  app->Event_Close();
  EXPECT_EQ(app->events.last(), QStringLiteral("close"));
  // These bytes were read inside Close, so finding the entry set above at the end of the file
  // shows that Event_Close writes deferred values before it calls the subclass.
  EXPECT_TRUE(app->fileAtClose.endsWith(QByteArray::fromHex("010101"
                                                            "6b"
                                                            "010101"
                                                            "76")));
  EXPECT_FALSE(app->menuTimer().isActive());
}

TEST_F(ApplicationTest, PreferencePanelsAreListedOnceInRegistrationOrder) {
  QWidget a, b;
  app->AddPreferencePanel(&a);
  app->AddPreferencePanel(nullptr);
  app->AddPreferencePanel(&b);
  app->AddPreferencePanel(&a);
  // Four calls leave two entries: null is skipped, and adding a again neither duplicates it nor
  // moves it from its first place.
  ASSERT_EQ(app->mPreferences.size(), 2);
  EXPECT_EQ(app->mPreferences[0].data(), &a);
  EXPECT_EQ(app->mPreferences[1].data(), &b);
}

// --------------------------------------------------------------- version

TEST_F(ApplicationTest, VersionTexts) {
  struct Case {
    int major, minor, bug, stage, nonRelease;
    const char* text;
  };
  // Stages 0, 1 and 2 add ∂, α and ß, and stage 3 adds no mark. A zero minor is left out after a
  // non-zero major (1.0.0 gives "1") but kept after major 0 ("0.0"). A non-zero last number
  // follows in brackets. The trailing space belongs to the text, except for the unknown stage 9,
  // which has none.
  const Case cases[] = {
      {1, 0, 0, 3, 0, "Version 1 "},        {3, 0, 2, 3, 0, "Version 3.2 "},      {1, 2, 3, 2, 0, "Version 1.2.3ß "},
      {0, 5, 0, 0, 1, "Version 0.5∂  (1)"}, {2, 1, 0, 1, 7, "Version 2.1α  (7)"}, {0, 0, 0, 0, 0, "Version 0.0∂ "},
      {1, 4, 0, 9, 0, "Version 1.4"},
  };
  for (const Case& c : cases) {
    app->setVersion(c.major, c.minor, c.bug, c.stage, c.nonRelease);
    EXPECT_EQ(app->CompleteApplicationVersionNumber(), QString::fromUtf8(c.text)) << c.text;
  }
  app->setVersion(0, 5, 0, 0, 1);
  // Splitting at spaces gives "Version", "0.5∂", "" and "(1)", so code that takes piece 1 depends
  // on the single space after "Version".
  EXPECT_EQ(app->CompleteApplicationVersionNumber().split(QLatin1Char(' ')).at(1), QStringLiteral("0.5∂"));
}

// Fixes the date that the About text shows, which would otherwise depend on the executable. Day 25
// cannot be read as a month, and the one-digit month 3 shows whether a locale pads with zeros.
class PinnedDateApp : public RecordingApp {
public:
  QDateTime executableCreationDate() const override { return QDateTime(QDate(2020, 3, 25), QTime(14, 7)); }
};

TEST_F(ApplicationTest, AboutTextShowsVersionAndDateOrWithOptionTheFrontWindowSize) {
  // The fixture's application is destroyed first, so two application objects do not exist side by
  // side.
  app.reset();
  auto pinned = std::make_unique<PinnedDateApp>();
  pinned->setVersion(0, 5, 0, 0, 1);
  // Assigned by hand because Event_Open, which normally fills it, is not run here.
  pinned->mCurrentLocale = QLocale(QLocale::English, QLocale::UnitedKingdom);
  EXPECT_EQ(pinned->GetAboutMenuVersionInfos(), QStringLiteral("Version 0.5∂  (1) from 25/03/2020 @ 14:07"));

  // The date reads as a date in every locale: digits, the whole year, the
  // locale's order and marks, even where its short form names the month
  // (the C locale's "d MMM yyyy") or begins with the year.
  const struct {
    QLocale locale;
    const char* date;
  } locales[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "3/25/2020"},
      {QLocale::c(), "25/03/2020"},
      {QLocale(QLocale::German, QLocale::Germany), "25.03.2020"},
      {QLocale(QLocale::Japanese, QLocale::Japan), "2020/03/25"},
      {QLocale(QLocale::Korean, QLocale::SouthKorea), "2020. 3. 25."},
  };
  for (const auto& l : locales) {
    pinned->mCurrentLocale = l.locale;
    const QString text = pinned->GetAboutMenuVersionInfos();
    // Only the part up to " @ " is compared, since the time after it may also be written
    // differently from one locale to another.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Version 0.5∂  (1) from ") + QString::fromUtf8(l.date) + QStringLiteral(" @ ")))
        << text.toStdString();
  }

  qrxtest::doubles().keys->held = platform::Option;
  // With Option held the version is replaced by the size of the front window; with no such window
  // the text is empty.
  EXPECT_EQ(pinned->GetAboutMenuVersionInfos(), QString());
  QWidget window;
  window.resize(800, 600);
  window.show();
  window.activateWindow();
  // Qt has to regard the window as active before it can be found as the front one, so it is set
  // explicitly and the pending events are processed before the question is asked.
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  EXPECT_EQ(pinned->GetAboutMenuVersionInfos(), QStringLiteral("dimensions 800X600"));
}

// ----------------------------------------------------------- Window menu

TEST_F(ApplicationTest, TheWindowMenuHoldsItsFixedItemsBeforeHelp) {
  // Help is added before the Window menu is installed, so the menu has to be inserted in front of
  // it and not just appended.
  help();
  app->InstallWindowMenu();
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "WindowMenu", "HelpMenu"}));
  MenuItem::Ptr menu = app->windowMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->text(), QStringLiteral("Window"));
  ASSERT_EQ(menu->count(), 4);
  const char* texts[] = {"Minimize", "Zoom", "Show/Hide Toolbar", "-"};
  const char* tags[] = {"mini", "zoom", "showhidetoolbar", ""};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->item(i)->text(), QString::fromUtf8(texts[i]));
    // The fourth item is the separator, for which the text alone is checked.
    if (i < 3) {
      EXPECT_NE(std::dynamic_pointer_cast<QRXWindowMenu>(menu->item(i)), nullptr);
      EXPECT_EQ(menu->item(i)->tag().toString(), QString::fromLatin1(tags[i]));
      // The commands start disabled; UpdateMenus is what enables them when there is a window to
      // act on.
      EXPECT_FALSE(menu->item(i)->isEnabled());
    }
  }
  EXPECT_EQ(menu->item(0)->keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
}

TEST_F(ApplicationTest, WindowItemsTakeCmdDigitsByCountAndNeverRenumber) {
  app->InstallWindowMenu();
  std::vector<std::unique_ptr<QWidget>> windows;
  for (int i = 0; i < 10; ++i) {
    windows.push_back(std::make_unique<QWidget>());
    windows.back()->setWindowTitle(QStringLiteral("W%1").arg(i + 1));
    app->AddWindowToWindowMenu(windows.back().get());
  }
  MenuItem::Ptr menu = app->windowMenu();
  // Four fixed items plus ten windows; window entries therefore start at index 4.
  ASSERT_EQ(menu->count(), 14);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(menu->item(4 + i)->text(), QStringLiteral("W%1").arg(i + 1));
    EXPECT_EQ(menu->item(4 + i)->shortcut(), QStringLiteral("Cmd-%1").arg(i + 1));
    EXPECT_EQ(menu->item(4 + i)->windowTag(), windows[size_t(i)].get());
  }
  // The digits end at Cmd-9, so the tenth window is listed without a shortcut.
  EXPECT_TRUE(menu->item(13)->shortcut().isEmpty());

  // Adding again changes nothing; removing takes every item of the window.
  app->AddWindowToWindowMenu(windows[0].get());
  EXPECT_EQ(menu->count(), 14);
  // Removes W10 down to W3, leaving W1 and W2. The stranger was not listed, so the count stays at
  // 4 + 2 = 6.
  for (int i = 9; i >= 2; --i) app->RemoveWindowFromWindowMenu(windows[size_t(i)].get());
  QWidget stranger;
  app->RemoveWindowFromWindowMenu(&stranger);
  ASSERT_EQ(menu->count(), 6);

  // A and B open (Cmd-1, Cmd-2); A closes, C opens: C repeats Cmd-2.
  app->RemoveWindowFromWindowMenu(windows[0].get());
  QWidget c;
  c.setWindowTitle(QStringLiteral("C"));
  app->AddWindowToWindowMenu(&c);
  ASSERT_EQ(menu->count(), 6);
  EXPECT_EQ(menu->item(4)->shortcut(), QStringLiteral("Cmd-2"));
  // The digit is the number of listed windows plus one. W2 alone was left, so C gets 1 + 1 = 2,
  // while W2 keeps the Cmd-2 it was given earlier.
  EXPECT_EQ(menu->item(5)->shortcut(), QStringLiteral("Cmd-2"));
}

TEST_F(ApplicationTest, WindowItemsGoToTheLastWindowMenuAndNeedOne) {
  QWidget w;
  w.setWindowTitle(QStringLiteral("Albums"));
  app->AddWindowToWindowMenu(&w);  // no Window menu: nothing happens
  EXPECT_EQ(bar->count(), 2);
  auto first = std::make_shared<QRXWindowMenu>(QStringLiteral("First"));
  auto second = std::make_shared<QRXWindowMenu>(QStringLiteral("Second"));
  bar->append(first);
  bar->append(second);
  app->AddWindowToWindowMenu(&w);
  EXPECT_EQ(first->count(), 0);
  // This menu was made by hand and not by InstallWindowMenu, so it has no fixed items and the
  // window is at index 0.
  ASSERT_EQ(second->count(), 1);
  EXPECT_EQ(second->item(0)->text(), QStringLiteral("Albums"));
}

TEST_F(ApplicationTest, WindowItemsEnableThemselvesAndBringTheirWindowForward) {
  app->InstallWindowMenu();
  QWidget w;
  w.setWindowTitle(QStringLiteral("Tracks"));
  app->AddWindowToWindowMenu(&w);
  MenuItem::Ptr menu = app->windowMenu();
  app->UpdateMenus();
  EXPECT_FALSE(menu->item(0)->isEnabled());  // no front window to minimise
  EXPECT_FALSE(menu->item(2)->isEnabled());  // nor a toolbar to toggle
  // A window entry is enabled although its window has not been shown yet.
  EXPECT_TRUE(menu->item(4)->isEnabled());
  // The window was never shown before this, so its being visible afterwards can only come from the
  // entry's action.
  EXPECT_TRUE(MenuCommands::dispatch(*menu->item(4)));
  EXPECT_TRUE(w.isVisible());
  QApplication::setActiveWindow(&w);
  QCoreApplication::processEvents();
  app->UpdateMenus();
  EXPECT_TRUE(menu->item(0)->isEnabled());
  EXPECT_TRUE(menu->item(1)->isEnabled());
}

// ------------------------------------------------------------- Help menu

// The entries' enabling by their tag: the title item (no tag) and window
// entries are enabled; an unknown text tag makes a disabled entry that does
// nothing but still counts as handled.
TEST_F(ApplicationTest, WindowMenuEntriesEnableByTheirTag) {
  struct Case {
    QVariant tag;
    bool enabled;
  };
  const Case cases[] = {{QVariant(), true},
                        {QVariant(QStringLiteral("other")), false},
                        {QVariant(QStringLiteral("showhidetoolbar")), false}};
  for (const Case& c : cases) {
    QRXWindowMenu item(QStringLiteral("entry"), c.tag);
    // Starts from the opposite state, so the expected one must have been set by enableMenu.
    item.setEnabled(!c.enabled);
    item.enableMenu();
    EXPECT_EQ(item.isEnabled(), c.enabled) << c.tag.toString().toStdString();
    // True for the disabled entries as well: the command counts as handled and is not passed on.
    EXPECT_TRUE(item.action());
  }
}

TEST_F(ApplicationTest, MenusGoJustBeforeAVisibleHelpMenuAndComeBackOut) {
  auto a = MenuItem::create(QStringLiteral("A"), QStringLiteral("A"));
  auto b = MenuItem::create(QStringLiteral("B"), QStringLiteral("B"));
  // No Help menu: to the end, and removed from the end.
  EXPECT_EQ(app->HelpMenuPosition(), -1);
  // With the position -1 the menu goes to the end of the bar.
  app->AppendMenuItemBeforeHelpMenu(a);
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "A"}));
  app->RemoveLastMenuItems(1);
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu"}));

  MenuItem::Ptr h = help();
  // A menu after Help tells "just before Help" apart from "before the end".
  bar->append(MenuItem::create(QStringLiteral("After"), QStringLiteral("After")));
  h->setName(QStringLiteral("helpmenu"));  // letter case does not matter
  EXPECT_EQ(app->HelpMenuPosition(), 2);
  app->AppendMenuItemBeforeHelpMenu(a);
  // B goes directly before Help and so after A: repeated calls keep their order, and Help moves
  // from index 2 to 4.
  app->AppendMenuItemBeforeHelpMenu(b);
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "A", "B", "helpmenu", "After"}));
  app->RemoveLastMenuItems(0);
  EXPECT_EQ(bar->count(), 6);
  // Counted back from Help and not from the end of the bar: A and B go, while "After" stays. The
  // caller must pass the number of menus it added, since whatever stands before Help is removed.
  app->RemoveLastMenuItems(2);
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "helpmenu", "After"}));

  // A hidden Help menu is no Help menu.
  h->setVisible(false);
  EXPECT_FALSE(app->HasHelpMenu());
  app->AppendMenuItemBeforeHelpMenu(a);
  EXPECT_EQ(topLevelNames().last(), QStringLiteral("A"));
}

TEST_F(ApplicationTest, MenuOperationsNeedAMenuBar) {
  app->setMenuBar(nullptr);
  // A missing bar raises an exception, whereas -1 means that there is a bar without a Help menu.
  EXPECT_THROW(app->HelpMenuPosition(), NilObjectException);
  EXPECT_THROW(app->InstallWindowMenu(), NilObjectException);
  EXPECT_THROW(app->RemoveLastMenuItems(1), NilObjectException);
}

// ----------------------------------------------------- unhandled errors

TEST_F(ApplicationTest, AnEscapingErrorShowsQuitContinueAndContinueKeepsRunning) {
  qrxtest::doubles().dialogs->messageAnswers = {2};  // Continue
  // guard catches what the callable throws, asks Quit or Continue, and returns false, so the
  // caller knows that the work was not completed.
  EXPECT_FALSE(SimpleApplication::guard(
      [] { throw NilObjectException(QStringLiteral("no table"), QStringLiteral("called without one")); }));
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  const platform::MessageRequest& shown = qrxtest::doubles().dialogs->messages[0];
  // The exception's type, message and explanation are joined by line breaks into the message
  // itself.
  EXPECT_EQ(shown.message, QStringLiteral("An error of type 'NilObjectException' occured. You can go on with some "
                                          "risks, or quit now.\nno table\ncalled without one"));
  EXPECT_EQ(shown.actionCaption, QStringLiteral("Quit"));
  EXPECT_EQ(shown.cancelCaption, QStringLiteral("Continue"));
  EXPECT_TRUE(shown.alternateCaption.isEmpty());
  EXPECT_EQ(shown.parent, nullptr);
  EXPECT_TRUE(exitCodes.empty());

  // From inside the event loop as well, and events keep flowing after it.
  qrxtest::doubles().dialogs->messageAnswers = {2};
  bool later = false;
  // The guard sits inside the timer's function because an exception must not pass through Qt's
  // event loop.
  QTimer::singleShot(0, [] { SimpleApplication::guard([] { throw std::out_of_range("row 12"); }); });
  QTimer::singleShot(0, [&] { later = true; });
  // Limited to 200 passes, so a timer that does not fire fails the test instead of hanging it.
  for (int i = 0; i < 200 && !later; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(later);
  // The first dialog of this test is still recorded, so the one from the event loop is the second.
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 2u);
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages[1].message.startsWith(
      QStringLiteral("An error of type 'std::out_of_range' occured.")));
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(ApplicationTest, QuitAfterAnUnhandledErrorEndsWithANonZeroCode) {
  qrxtest::doubles().dialogs->messageAnswers = {1};  // Quit
  // The replaced exit function returns, so the call comes back here with true, meaning handled;
  // the stored code must differ from 0 to report a failure.
  EXPECT_TRUE(app->Event_UnhandledException(std::make_exception_ptr(std::runtime_error("boom"))));
  ASSERT_EQ(exitCodes.size(), 1u);
  EXPECT_NE(exitCodes[0], 0);
  // A null exception pointer is not an error to report: the result is false and no second dialog
  // appears.
  EXPECT_FALSE(app->Event_UnhandledException(nullptr));
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
}

TEST_F(ApplicationTest, AnErrorDuringOpenStopsTheLaterSteps) {
  app->setMenuBar(nullptr);  // InstallWindowMenu will fail
  qrxtest::doubles().dialogs->messageAnswers = {2};
  // InstallWindowMenu runs between the panels and Open, and throws without a bar. The exception
  // leaves Event_Open, so Open and the start of the menu timer are skipped; choosing Continue does
  // not resume them.
  EXPECT_FALSE(SimpleApplication::guard([this] { app->Event_Open(); }));
  ASSERT_EQ(app->events.size(), 1);  // panels defined, Open never raised
  EXPECT_TRUE(app->events[0].startsWith(QStringLiteral("panels:")));
  EXPECT_FALSE(app->menuTimer().isActive());
}

}  // namespace

// Qt's exit() does nothing before the event loop runs: a quit asked for
// during the start-up is kept, the loop is not entered, and Close runs.
TEST_F(ApplicationTest, AQuitRequestedBeforeTheLoopSkipsIt) {
  struct QuittingApp : RecordingApp {
    void Open() override {
      RecordingApp::Open();
      // Open runs before the event loop, so this request has to be remembered. The different code
      // 3 on the next line shows which of the two is kept.
      requestQuit(0);
      requestQuit(3);  // the first request stands
    }
  };
  app.reset();
  auto quitting = std::make_unique<QuittingApp>();
  // SetUp gave the bar to the destroyed application; without one here, the start-up would stop at
  // the Window menu and not reach Open.
  quitting->setMenuBar(bar);
  EXPECT_EQ(quitting->run(), 0);
  // An optional, because 0 is a valid exit code and must differ from "no quit requested".
  EXPECT_EQ(quitting->pendingQuit(), std::optional<int>(0));
  ASSERT_EQ(quitting->events.size(), 3);  // panels, open, close
  EXPECT_EQ(quitting->events.last(), "close");
}
