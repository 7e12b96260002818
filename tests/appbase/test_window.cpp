// The window base: geometry restored and saved through the preference
// store, the Window menu entry, the window's own menus before Help while
// it is active, Paste Array, and unique window titles.
#include "appbase/Captions.h"
#include "appbase/Exceptions.h"
#include "appbase/PositionSavingWindow.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Returns only once the window counts as active: setActiveWindow changes Qt's own record at once
// instead of waiting for the window system, and processEvents delivers what the change queued.
// Tests can check the menus straight afterwards.
void activate(QWidget& w) {
  w.show();
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  QCoreApplication::processEvents();
}

// Answers the window base's hooks from plain members. A test must set them before show(), because
// the stored geometry is looked up by name when the window opens. The events list keeps the order
// in which Open and Close arrive.
class NamedWindow : public PositionSavingWindow {
public:
  QString preferenceName;
  bool sizeOnly = false;
  QStringList events;

protected:
  QString NameOfPreference() override { return preferenceName; }
  bool SaveSizeOnlyOfWindow() override { return sizeOnly; }
  void Open() override { events << QStringLiteral("open"); }
  void Close() override { events << QStringLiteral("close"); }
};

// A grid as the window base sees it.
class FakeGrid : public QWidget, public PasteArrayTarget {
public:
  using QWidget::QWidget;
  // The defaults describe a grid that qualifies for Paste Array: focused, able to take several
  // rows and columns, and with a real cell. A test changes just the answer it is about.
  bool focused = true;
  bool multiple = true;
  Utilitaires::CellCoordinates cell{2, 1};
  // One row and column pair per paste, so the size also tells how often a paste arrived.
  std::vector<std::pair<qint64, qint64>> pastedAt;

  bool hasFocusForPaste() const override { return focused; }
  Utilitaires::CellCoordinates GetFocusedCell() const override { return cell; }
  void HandlePasteArray(const Utilitaires::CellCoordinates& at) override { pastedAt.emplace_back(at.Row, at.Column); }
  bool canPasteMultipleRowColumns() const override { return multiple; }
};

// Gives each test its own preference folder, application and menu bar. The bar starts with File
// and Edit only; the application adds the Window menu when it opens, so Window stands third.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Redirected before the application exists, so that preferences opened during its start
    // already live in the temporary folder.
    Preference::overrideConfigFolder(dir.path());
    app = std::make_unique<SimpleApplication>();
    bar = std::make_shared<MenuBar>();
    edit = MenuItem::create(QStringLiteral("EditMenu"), QStringLiteral("Edit"));
    // The order matters to the Paste Array tests: EditPaste is at index 4, so the item offered
    // after it must appear at index 5, pushing EditClear to 6.
    for (const char* name : {"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste", "EditClear"})
      edit->append(MenuItem::create(QString::fromLatin1(name), QString::fromLatin1(name)));
    bar->append(MenuItem::create(QStringLiteral("FileMenu"), QStringLiteral("File")));
    bar->append(edit);
    // The bar has to be in place before Event_Open, which runs the application's opening and
    // leaves the Window menu in it.
    app->setMenuBar(bar);
    app->Event_Open();
    app->menuTimer().stop();  // passes run when the test asks
  }
  // The application goes first, while the preferences and the folder override it may still use are
  // in place. The static application pointer and the global preferences are then cleared so that
  // nothing carries over into the next test.
  void TearDown() override {
    app.reset();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  QStringList topLevelNames() const {
    QStringList names;
    for (int i = 0; i < bar->count(); ++i) names << bar->item(i)->name();
    return names;
  }
  // Valid only between SetUp and TearDown, which resets the pointer dereferenced here.
  Preference& prefs() { return *Utilitaires::mLocalPreferences; }
  // Plays the part of an earlier session. The keys must match those the window base reads: left
  // for "albums" is "_windowpos_left_albums". The numbers describe the area inside the frame, as
  // geometry() does, not the frame itself.
  void storeGeometry(const QString& key, int left, int top, int width, int height) {
    prefs().SetPrefValue(QStringLiteral("_windowpos_left_") + key, left, true);
    prefs().SetPrefValue(QStringLiteral("_windowpos_top_") + key, top, true);
    prefs().SetPrefValue(QStringLiteral("_windowpos_width_") + key, width, true);
    prefs().SetPrefValue(QStringLiteral("_windowpos_height_") + key, height, true);
  }
  // The key is joined on after arg() has filled in the %1, so a percent sign in a window's name
  // would not be taken for a placeholder. "width" and "tracks" give "_windowpos_width_tracks".
  qint64 stored(const char* what, const QString& key) {
    return prefs().GetPrefIntegerValue(QStringLiteral("_windowpos_%1_").arg(QLatin1String(what)) + key);
  }

  // Declared first and therefore destroyed last: the folder is still on disk while the members
  // below go away.
  QTemporaryDir dir;
  std::unique_ptr<SimpleApplication> app;
  MenuBar::Ptr bar;
  MenuItem::Ptr edit;
};

// --------------------------------------------------------------- geometry

TEST_F(WindowTest, GeometryIsRestoredAtOpenAndSavedAtClose) {
  // Stored before show(), since opening is the moment of restoring.
  storeGeometry(QStringLiteral("albums"), 120, 80, 640, 420);
  NamedWindow w;
  w.preferenceName = QStringLiteral("albums");
  // Differs from the stored geometry in all four numbers, so a value that was not restored would
  // show.
  w.setGeometry(10, 10, 300, 200);
  w.show();
  EXPECT_EQ(w.geometry(), QRect(120, 80, 640, 420));
  EXPECT_EQ(w.events, QStringList{"open"});

  // Again four new numbers, so that saving cannot pass by leaving the old ones in place.
  w.setGeometry(200, 150, 500, 300);
  w.close();
  EXPECT_EQ(w.events, (QStringList{"open", "close"}));
  // Written to the file, not only kept in memory.
  Preference reread(QStringLiteral("SimpleApplication Pref"), QString(), QString());
  EXPECT_EQ(reread.GetPrefIntegerValue(QStringLiteral("_windowpos_left_albums")), 200);
  EXPECT_EQ(reread.GetPrefIntegerValue(QStringLiteral("_windowpos_top_albums")), 150);
  EXPECT_EQ(reread.GetPrefIntegerValue(QStringLiteral("_windowpos_width_albums")), 500);
  EXPECT_EQ(reread.GetPrefIntegerValue(QStringLiteral("_windowpos_height_albums")), 300);
}

TEST_F(WindowTest, RestoringAppliesOnlyWhatQualifies) {
  // Left 0 and negative top keep the designed place; the size is raised to
  // the minimum size.
  storeGeometry(QStringLiteral("small"), 0, -5, 100, 90);
  NamedWindow w;
  w.preferenceName = QStringLiteral("small");
  w.setMinimumSize(320, 240);
  w.setGeometry(30, 40, 400, 300);
  w.show();
  // Position and size are judged apart: 0 and -5 are refused and leave 30, 40, while the stored
  // 100 x 90 is still used, raised to 320 x 240, instead of the designed 400 x 300.
  EXPECT_EQ(w.geometry(), QRect(30, 40, 320, 240));

  // A window that cannot be resized gets back its position only.
  storeGeometry(QStringLiteral("fixed"), 70, 60, 900, 900);
  NamedWindow fixed;
  fixed.preferenceName = QStringLiteral("fixed");
  fixed.setFixedSize(250, 150);
  fixed.show();
  EXPECT_EQ(fixed.geometry(), QRect(70, 60, 250, 150));
}

TEST_F(WindowTest, NewWindowsCascadeBesideThePaletteAndSavedPlacesOffTheScreensComeBack) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Stays open through the whole test, because the cascade starts beside it. With no stored place
  // it takes the top left corner of the available area.
  PositionSavingWindow palette(nullptr, Qt::Tool);
  palette.resize(130, 280);
  palette.show();
  EXPECT_EQ(palette.frameGeometry().topLeft(), area.topLeft());

  NamedWindow first;
  first.preferenceName = QStringLiteral("first");
  first.resize(300, 200);
  first.show();
  // QRect::right() is the last column inside the rectangle, so the first free one is one further:
  // a frame 130 wide starting at 0 has right() 129, and the window starts at 130.
  EXPECT_EQ(first.frameGeometry().topLeft(), QPoint(palette.frameGeometry().right() + 1, area.top()));
  NamedWindow second;
  second.preferenceName = QStringLiteral("second");
  second.resize(300, 200);
  second.show();
  const int step = WindowPlacement::kCascadeStep;
  EXPECT_EQ(second.frameGeometry().topLeft(), first.frameGeometry().topLeft() + QPoint(step, step));
  for (const NamedWindow* w : {&first, &second}) {
    EXPECT_TRUE(area.contains(w->frameGeometry()));
    EXPECT_FALSE(w->frameGeometry().intersects(palette.frameGeometry()));
  }

  // Saved on a screen that is gone: brought back wholly onto this one.
  storeGeometry(QStringLiteral("far"), 5000, 4000, 300, 200);
  NamedWindow far;
  far.preferenceName = QStringLiteral("far");
  far.show();
  EXPECT_EQ(far.size(), QSize(300, 200));
  EXPECT_TRUE(area.contains(far.frameGeometry()));
  // Moved back only as far as needed: it lay beyond the right and bottom edges, so it ends up
  // touching both, with its size unchanged.
  EXPECT_EQ(far.frameGeometry().bottomRight(), area.bottomRight());
  // Saved where it shows whole: kept there.
  storeGeometry(QStringLiteral("near"), 200, 150, 300, 200);
  NamedWindow near;
  near.preferenceName = QStringLiteral("near");
  near.show();
  EXPECT_EQ(near.geometry(), QRect(200, 150, 300, 200));
}

// A window with OK at its bottom right, where a dialog-like window holds it.
class WindowWithOK : public NamedWindow {
public:
  // Row 0 and column 0 take all the spare space, which pins OK to the far corner. It is thus the
  // first thing lost when the window reaches past the screen. The widgets own the button; the
  // pointer is good as long as the window lives.
  WindowWithOK() {
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    ok = new QPushButton(QStringLiteral("OK"), content);
    grid->addWidget(ok, 1, 1);
    setCentralWidget(content);
  }
  QPushButton* ok = nullptr;
};

// Each case opens one window with a wanted size, a minimum and perhaps a stored place, then
// compares its whole frame with the expected one.
TEST_F(WindowTest, AWindowLargerThanTheScreenOpensFittedToItWithItsBottomRightButtonWithinReach) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // As in the program, the palette is open: the window manager's frame is
  // known.
  PositionSavingWindow palette(nullptr, Qt::Tool);
  palette.resize(130, 280);
  palette.show();
  const QRect p = palette.frameGeometry(), inside = palette.geometry();
  // What the frame adds to a window's size, left plus right and top plus bottom. With a border of
  // 1 on both sides, an inner area from 1 to 130 in a frame from 0 to 131 gives (1 - 0) + (131 -
  // 130) = 2. The windows tested are expected to have the same frame as the palette.
  const QSize frameOf(inside.left() - p.left() + p.right() - inside.right(),
                      inside.top() - p.top() + p.bottom() - inside.bottom());
  const QSize larger = area.size() + QSize(300, 200);
  const QPoint besidePalette(p.right() + 1, area.top());
  // A window too wide for the screen takes the whole area, the palette's place included. One that
  // is only too tall keeps its width and its place beside the palette, and just its height is cut.
  const struct {
    const char* name;
    QSize size;
    QSize minimum;
    bool saved;
    QRect expected;  // the frame; invalid: the window's own size
  } cases[] = {
      {"larger than the screen", larger, QSize(64, 64), false, area},
      {"taller than the screen", QSize(300, area.height() + 90), QSize(64, 64), false,
       QRect(besidePalette, QSize(300 + frameOf.width(), area.height()))},
      // Saved on a larger screen, at a place that lies on this one.
      {"saved larger than the screen", larger, QSize(64, 64), true, area},
      // Its minimum size wins: the title bar and the left stay at hand.
      {"minimum height larger than the screen", larger, QSize(64, area.height() + 40), false,
       QRect(area.topLeft(), QSize(area.width(), area.height() + 40 + frameOf.height()))},
      {"smaller than the screen", QSize(320, 240), QSize(64, 64), false, QRect()},
      {"saved smaller than the screen", QSize(320, 240), QSize(64, 64), true, QRect()},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowWithOK w;
    // A separate name for each case, "fitted1" onwards, so that a geometry kept for one window is
    // not restored into the next.
    w.preferenceName = QStringLiteral("fitted%1").arg(++n);
    w.setMinimumSize(c.minimum);
    // The place itself lies on the screen, so only the size decides whether it can be kept: the
    // small window stays at 40, 30 and the large one is moved to the corner.
    if (c.saved) storeGeometry(w.preferenceName, area.left() + 40, area.top() + 30, c.size.width(), c.size.height());
    w.resize(c.size);
    w.show();
    // Lets pending resize and layout events arrive before the frame and the button's place are
    // read.
    QCoreApplication::processEvents();
    const QRect frame = w.frameGeometry();
    if (!c.expected.isValid()) {
      EXPECT_EQ(w.size(), c.size);
      if (c.saved) EXPECT_EQ(w.geometry().topLeft(), QPoint(area.left() + 40, area.top() + 30));
      EXPECT_TRUE(area.contains(frame));
      continue;
    }
    EXPECT_EQ(frame, c.expected);
    // A window whose minimum is taller than the screen cannot be contained in it, and OK may lie
    // below the edge, so the checks further down do not apply. What must hold is that the title
    // bar can still be reached.
    if (c.minimum.height() > area.height()) {
      EXPECT_TRUE(WindowPlacement::titleBarWithinReach(frame, area));
      continue;
    }
    EXPECT_TRUE(area.contains(frame));
    // OK is on the screen and nothing of the window covers it.
    const QRect ok(w.ok->mapToGlobal(QPoint(0, 0)), w.ok->size());
    EXPECT_TRUE(area.contains(ok));
    // childAt() takes window coordinates and returns the topmost visible child at that point, so
    // it gives OK only when no other child lies over its centre.
    EXPECT_EQ(w.childAt(w.mapFromGlobal(ok.center())), w.ok);
  }
}

TEST_F(WindowTest, SizeOnlyWindowsHiddenToolbarsAndSharedNames) {
  NamedWindow sizeOnly;
  sizeOnly.preferenceName = QStringLiteral("palette");
  sizeOnly.sizeOnly = true;
  sizeOnly.setGeometry(50, 60, 333, 222);
  sizeOnly.show();
  sizeOnly.close();
  // The missing left key together with the stored width shows that the size alone was written.
  EXPECT_FALSE(prefs().PrefExists(QStringLiteral("_windowpos_left_palette")));
  EXPECT_EQ(stored("width", QStringLiteral("palette")), 333);

  NamedWindow withToolbar;
  withToolbar.preferenceName = QStringLiteral("tracks");
  withToolbar.addToolBar(QStringLiteral("nav"));
  withToolbar.setGeometry(50, 60, 400, 300);
  withToolbar.show();
  withToolbar.GetToolbar()->hide();
  withToolbar.close();
  // With its toolbar hidden at close, the window stores a top 56 greater than its own: 60 becomes
  // 116.
  EXPECT_EQ(stored("top", QStringLiteral("tracks")), 60 + 56);

  // Two windows answering the same name share one geometry; a window
  // giving no name is stored under its class name.
  NamedWindow first, second;
  first.preferenceName = second.preferenceName = QStringLiteral("shared");
  first.setGeometry(11, 12, 313, 214);
  first.show();
  first.close();
  // Shown only after the first has closed, as closing is what writes the shared geometry. It was
  // given no geometry of its own, so all four numbers come from the store.
  second.show();
  EXPECT_EQ(second.geometry(), QRect(11, 12, 313, 214));
  PositionSavingWindow plain;
  plain.setGeometry(21, 22, 323, 224);
  plain.show();
  plain.close();
  EXPECT_EQ(stored("width", QStringLiteral("PositionSavingWindow")), 323);
}

// ------------------------------------------------------------ Window menu

TEST_F(WindowTest, AnOpenWindowIsListedInTheWindowMenuUntilItCloses) {
  MenuItem::Ptr menu = app->windowMenu();
  ASSERT_TRUE(menu);
  NamedWindow a, b;
  a.setWindowTitle(QStringLiteral("artist"));
  b.setWindowTitle(QStringLiteral("album"));
  a.show();
  b.show();
  // Four fixed items come first, so open windows start at index 4, in the order they were shown.
  ASSERT_EQ(menu->count(), 6);
  EXPECT_EQ(menu->item(4)->text(), QStringLiteral("artist"));
  EXPECT_EQ(menu->item(4)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(menu->item(5)->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_2));
  a.close();
  ASSERT_EQ(menu->count(), 5);
  // The entry of the second window moves up from 5 to 4. The tag is compared, not the text, to
  // show which window the entry stands for.
  EXPECT_EQ(menu->item(4)->windowTag(), &b);
  {
    // Destroyed without close(): the entry must go all the same, or the menu would keep a pointer
    // to a window that no longer exists.
    NamedWindow destroyedOpen;
    destroyedOpen.show();
    EXPECT_EQ(menu->count(), 6);
  }
  EXPECT_EQ(menu->count(), 5);
}

TEST(UniqueWindowTitle, AddsTheFirstFreeNumberToTheTitleOnEntry) {
  struct Case {
    QStringList others;
    QString title;
    QString expected;
  };
  // Titles are compared without regard to letter case, and a number is added only if the title
  // itself is taken. It is always added to the title as it was on entry: with "Albums (1)" and
  // "Albums (1) (1)" in use, "Albums (1)" becomes "Albums (1) (2)", not "Albums (2)".
  const Case cases[] = {
      {{}, "Albums", "Albums"},
      {{"albums"}, "Albums", "Albums (1)"},
      {{"Albums (1)"}, "Albums", "Albums"},
      {{"Albums", "Albums (1)"}, "Albums", "Albums (2)"},
      {{"Albums (1)", "Albums (1) (1)"}, "Albums (1)", "Albums (1) (2)"},
      {{""}, "", " (1)"},
  };
  for (const Case& c : cases) {
    // Destroyed at the end of each round, so the titles of one case do not count in the next.
    std::vector<std::unique_ptr<QWidget>> others;
    for (const QString& t : c.others) {
      others.push_back(std::make_unique<QWidget>());
      others.back()->setWindowTitle(t);
      others.back()->show();
    }
    QWidget window;
    window.setWindowTitle(c.title);
    // The window is itself open under the title being checked and must not count as its own rival:
    // in the first case "Albums" stays as it is.
    window.show();
    Utilitaires::UniqueWindowTitle(&window);
    EXPECT_EQ(window.windowTitle(), c.expected) << c.title.toStdString();
  }
  EXPECT_THROW(Utilitaires::UniqueWindowTitle(nullptr), NilObjectException);
}

// --------------------------------------------------- the window's menus

TEST_F(WindowTest, TheWindowsMenusStandBeforeHelpOnlyWhileItIsActive) {
  // The fixture's bar has no Help menu, and the window's menus need one to stand before.
  bar->append(MenuItem::create(QStringLiteral("HelpMenu"), QStringLiteral("Help")));
  const QStringList initial = topLevelNames();
  auto own = std::make_shared<MenuBar>();
  own->append(MenuItem::create(QStringLiteral("RecordMenu"), QStringLiteral("Record")));
  own->append(MenuItem::create(QStringLiteral("ViewMenu"), QStringLiteral("View")));
  NamedWindow w;
  w.setWindowMenuBar(own);
  NamedWindow other;
  activate(w);
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "WindowMenu", "RecordMenu", "ViewMenu", "HelpMenu"}));
  // Because copies are inserted, the window's own bar stays complete and can supply them again at
  // the next activation.
  EXPECT_NE(bar->child(QStringLiteral("RecordMenu")).get(), own->item(0).get());  // copies go in
  // Rendered in the window's menu bar too.
  EXPECT_EQ(w.menuBar()->actions().size(), 6);
  w.ShowWindowMenuBar();  // shown already: nothing more
  EXPECT_EQ(bar->count(), 6);

  // This window has no menus of its own, so the bar must return exactly to its initial order.
  activate(other);
  EXPECT_EQ(topLevelNames(), initial);

  // A menu added after the window's (a text area's Format menu) survives
  // the window's deactivation.
  activate(w);
  auto format = MenuItem::create(QStringLiteral("FormatMenu"), QStringLiteral("Format"));
  // The bar now reads File, Edit, Window, Record, View, Format, Help. Removing the two entries
  // just before Help would take View and Format, so the window's menus have to be recognised as
  // its own, not counted back from Help.
  app->AppendMenuItemBeforeHelpMenu(format);
  w.close();
  EXPECT_EQ(topLevelNames(), (QStringList{"FileMenu", "EditMenu", "WindowMenu", "FormatMenu", "HelpMenu"}));
}

// ------------------------------------------------------------ Paste Array

TEST_F(WindowTest, PasteArrayIsOfferedOnlyForTabularTextInAFocusedGridCell) {
  NamedWindow w;
  auto* grid = new FakeGrid(&w);
  w.setCentralWidget(grid);
  activate(w);
  // The window has found the grid among its children; the passes below rely on that.
  EXPECT_EQ(w.countCommonListbox(), 1);

  struct Case {
    const char* clipboard;
    bool focused;
    Utilitaires::CellCoordinates cell;
    bool multiple;
    unsigned modifiers;
    bool offered;
  };
  // A tab, a carriage return or a line feed is enough by itself to make text tabular. Each refused
  // row differs from the first in one respect: plain text, Option held, a grid for single cells,
  // row -1, or no focus. Row 0 is a real cell.
  const Case cases[] = {
      {"a\tb", true, {0, 0}, true, platform::NoModifier, true},
      {"a\rb", true, {3, 2}, true, platform::NoModifier, true},
      {"a\nb", true, {3, 2}, true, platform::NoModifier, true},
      {"ab", true, {0, 0}, true, platform::NoModifier, false},
      {"a\tb", true, {0, 0}, true, platform::Option, false},
      {"a\tb", true, {0, 0}, false, platform::NoModifier, false},
      {"a\tb", true, {-1, 0}, true, platform::NoModifier, false},
      {"a\tb", false, {0, 0}, true, platform::NoModifier, false},
  };
  for (const Case& c : cases) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    grid->focused = c.focused;
    grid->cell = c.cell;
    grid->multiple = c.multiple;
    qrxtest::doubles().keys->held = c.modifiers;
    app->UpdateMenus();
    // When not offered, the item is absent from the menu, not merely disabled.
    MenuItem::Ptr item = edit->child(QStringLiteral("EditArrayPaste"));
    EXPECT_EQ(item != nullptr, c.offered) << c.clipboard << " row " << c.cell.Row;
    if (item) {
      EXPECT_EQ(edit->indexOf(item.get()), 5);
      EXPECT_EQ(item->text(), QStringLiteral("Paste Array"));
      EXPECT_EQ(item->keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
      EXPECT_TRUE(item->isEnabled());
    }
    // Never more than one, whatever the number of passes.
    int count = 0;
    for (int i = 0; i < edit->count(); ++i) count += edit->item(i)->name() == QLatin1String("EditArrayPaste");
    EXPECT_LE(count, 1);
  }
}

TEST_F(WindowTest, PasteArrayPastesIntoTheGridFoundAtTheCellItReportsNow) {
  NamedWindow w;
  auto* grid = new FakeGrid(&w);
  w.setCentralWidget(grid);
  activate(w);
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r3\t4"));
  app->UpdateMenus();
  MenuItem::Ptr item = edit->child(QStringLiteral("EditArrayPaste"));
  ASSERT_TRUE(item);
  // Moved from 2, 1 after the pass that offered the item: the paste must ask the grid for its cell
  // when the command runs, not reuse the one seen earlier.
  grid->cell = {4, 3};
  EXPECT_TRUE(MenuCommands::dispatch(*item));
  ASSERT_EQ(grid->pastedAt.size(), 1u);
  EXPECT_EQ(grid->pastedAt[0], (std::pair<qint64, qint64>(4, 3)));

  // With no grid found at the last pass the command is not handled.
  grid->focused = false;
  // This pass finds no focused grid, so the one found before must be forgotten, although it still
  // exists.
  app->UpdateMenus();
  EXPECT_FALSE(MenuCommands::dispatch(QStringLiteral("EditArrayPaste")));
}

TEST_F(WindowTest, OpeningTheEditMenuOffersPasteArrayWithoutRebuildingTheBar) {
  NamedWindow w;
  auto* grid = new FakeGrid(&w);
  w.setCentralWidget(grid);
  activate(w);
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2"));
  ASSERT_EQ(w.menuBar()->actions().size(), 3);
  // Edit is the second of File, Edit and Window. The QPointer turns null if the menu is deleted,
  // which is how a replaced menu would be noticed below.
  QPointer<QMenu> editMenu = w.menuBar()->actions().at(1)->menu();
  ASSERT_TRUE(editMenu);
  Q_EMIT editMenu->aboutToShow();  // what the user opening the menu does
  ASSERT_TRUE(editMenu);           // the opening menu was refilled, not replaced
  // Fatal on failure, since at(5) needs at least six actions.
  ASSERT_GT(editMenu->actions().size(), 5);
  EXPECT_EQ(editMenu->actions().at(5)->text(), QStringLiteral("Paste Array"));
  EXPECT_TRUE(editMenu->actions().at(5)->isEnabled());

  // Further passes leave the offered item in place: nothing to rebuild.
  const quint64 structure = MenuItem::structureRevision();
  // Taking the item out and putting it back would look the same in the menu but would change the
  // revision, so an equal revision shows that the passes left the structure alone.
  app->UpdateMenus();
  app->UpdateMenus();
  EXPECT_EQ(MenuItem::structureRevision(), structure);
  EXPECT_EQ(editMenu->actions().at(5)->text(), QStringLiteral("Paste Array"));
}

TEST_F(WindowTest, TheWindowMenuCommandsActOnTheFrontWindow) {
  MenuItem::Ptr menu = app->windowMenu();
  NamedWindow w;
  w.addToolBar(QStringLiteral("nav"));
  activate(w);
  // The pass brings the toolbar item up to date with the front window, which has a toolbar to
  // hide.
  app->UpdateMenus();
  MenuItem::Ptr toolbarItem = menu->item(2);
  ASSERT_TRUE(toolbarItem->isEnabled());

  EXPECT_TRUE(MenuCommands::dispatch(*toolbarItem));
  EXPECT_TRUE(w.GetToolbar()->isHidden());
  // Existence is checked separately, because reading false could also come from a key that was
  // never written. The key ends in PositionSavingWindow although the window is a NamedWindow.
  EXPECT_TRUE(prefs().PrefExists(QStringLiteral("ShowToolbarFor:PositionSavingWindow")));
  EXPECT_FALSE(prefs().GetPrefBoolValue(QStringLiteral("ShowToolbarFor:PositionSavingWindow")));
  // With Option held the same command toggles the toolbar back but records the choice under
  // AllWindows instead of the window's class.
  qrxtest::doubles().keys->held = platform::Option;
  EXPECT_TRUE(MenuCommands::dispatch(*toolbarItem));
  EXPECT_FALSE(w.GetToolbar()->isHidden());
  EXPECT_TRUE(prefs().GetPrefBoolValue(QStringLiteral("ShowToolbarFor:AllWindows")));

  EXPECT_TRUE(MenuCommands::dispatch(*menu->item(1)));  // Zoom
  EXPECT_TRUE(w.isMaximized());
  EXPECT_TRUE(MenuCommands::dispatch(*menu->item(0)));  // Minimize
  EXPECT_TRUE(w.isMinimized());
}

}  // namespace
