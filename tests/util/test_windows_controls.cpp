// Tests of the window, control and keyboard helpers: modifier keys and the
// tick wait through the platform doubles, finding controls, container
// controls and toolbars, the front window, positions in the window,
// paragraphs of a styled text and popup menus chosen by text.
#include "util/WindowsAndControls.h"

#include "platform/Errors.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Utilitaires;

TEST(Keyboard, ModifierKeysAreTheLiveState) {
  auto& keys = *qrxtest::doubles().keys;
  keys.held = platform::Option | platform::Shift;
  EXPECT_TRUE(OptionKeyIsDown());
  EXPECT_TRUE(ShiftKeyIsDown());
  EXPECT_FALSE(CommandKeyIsDown());
  EXPECT_FALSE(ControlKeyIsDown());
  keys.held = platform::Command | platform::Control;
  EXPECT_TRUE(CommandKeyIsDown());
  EXPECT_TRUE(ControlKeyIsDown());
  EXPECT_FALSE(OptionKeyIsDown());
  qrxtest::doubles().clock->doubleClick = 27;
  EXPECT_EQ(doubleClickTime(), 27);
}

TEST(WaitTicks, RunsTheEventLoopUntilTheTicksHavePassed) {
  auto& clock = *qrxtest::doubles().clock;
  // Every pass of the event loop the clock moves on by one tick (about 17 ms).
  QTimer ticker;
  int timerRuns = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++timerRuns;
    clock.advanceMs(17);
  });
  ticker.start(1);
  const qint64 start = clock.ticks();
  WaitTicks(3);
  EXPECT_GT(clock.ticks(), start + 3);
  EXPECT_GT(timerRuns, 0);  // events were handled during the wait
  // 0 waits for the next tick.
  const qint64 before = clock.ticks();
  WaitTicks(0);
  EXPECT_GT(clock.ticks(), before);
  // A negative count returns at once, running nothing.
  ticker.stop();
  const int runs = timerRuns;
  WaitTicks(-1);
  EXPECT_EQ(timerRuns, runs);
}

TEST(Controls, FindByNameContainersAndToolbars) {
  QWidget window;
  auto* first = new QPushButton(&window);
  first->setObjectName("OKButton");
  auto* panel = new QWidget(&window);
  MarkContainerControl(panel);
  auto* inner = new QLabel(panel);
  inner->setObjectName("okbutton");  // same name, later in the order
  auto* nested = new QWidget(panel);
  MarkContainerControl(nested);

  EXPECT_EQ(GetControlByName(&window, "okBUTTON"), first);
  EXPECT_EQ(GetControlByName(&window, "missing"), nullptr);
  EXPECT_EQ(GetControlByName(nullptr, "OKButton"), nullptr);
  EXPECT_EQ(ContainerControls(&window), (QList<QWidget*>{panel, nested}));
  EXPECT_TRUE(ContainerControls(nullptr).isEmpty());
  EXPECT_TRUE(IsContainerControl(panel));
  EXPECT_FALSE(IsContainerControl(first));

  EXPECT_FALSE(HasToolbar(&window));
  QMainWindow main;
  QToolBar* bar = main.addToolBar("Navigation");
  EXPECT_EQ(GetToolbar(&main), bar);
  EXPECT_TRUE(HasToolbar(&main));
  EXPECT_THROW(GetToolbar(nullptr), platform::NilObjectError);
}

TEST(Controls, PositionsAddOnlyAnEmbeddedContainer) {
  QWidget window;
  auto* direct = new QWidget(&window);
  direct->move(12, 7);
  auto* container = new QWidget(&window);
  MarkContainerControl(container);
  container->move(30, 40);
  auto* inContainer = new QWidget(container);
  inContainer->move(5, 6);
  auto* group = new QGroupBox(container);
  group->move(100, 100);
  auto* inGroup = new QWidget(group);
  inGroup->move(8, 9);

  EXPECT_EQ(GetLeftOfAllParents(direct), 12);
  EXPECT_EQ(GetTopOfAllParents(direct), 7);
  EXPECT_EQ(GetLeftOfAllParents(inContainer), 35);
  EXPECT_EQ(GetTopOfAllParents(inContainer), 46);
  EXPECT_EQ(GetLeftOfAllParents(inGroup), 8);  // a group box adds nothing
  EXPECT_EQ(GetTopOfAllParents(inGroup), 9);
  EXPECT_EQ(GetLeftOfAllParents(nullptr), 0);
  // A container that is a window of its own is not embedded.
  QWidget topContainer;
  MarkContainerControl(&topContainer);
  auto* child = new QWidget(&topContainer);
  child->move(4, 4);
  EXPECT_EQ(GetLeftOfAllParents(child), 4);
}

TEST(Windows, FrontWindowSkipsPalettesAndHiddenWindows) {
  InstallWindowOrderTracking();
  QWidget document;
  document.setWindowTitle("Document");
  QWidget palette(nullptr, Qt::Tool);
  QWidget hidden;
  document.show();
  palette.show();
  QApplication::setActiveWindow(&document);
  QApplication::setActiveWindow(&palette);  // the palette is in front
  EXPECT_EQ(FrameKind(&palette), FrameFloating);
  EXPECT_EQ(FrameKind(&document), FrameDocument);
  EXPECT_EQ(FrontWindow(0), &document);
  EXPECT_EQ(FrontWindow(1), nullptr);

  QWidget second;
  second.show();
  QApplication::setActiveWindow(&second);
  EXPECT_EQ(FrontWindow(0), &second);
  EXPECT_EQ(FrontWindow(1), &document);
  QApplication::setActiveWindow(&document);
  EXPECT_EQ(FrontWindow(0), &document);
  EXPECT_EQ(FrontWindow(1), &second);

  document.hide();
  second.hide();
  EXPECT_EQ(FrontWindow(0), nullptr);  // only the palette is left

  QDialog dialog;
  dialog.setModal(true);
  EXPECT_EQ(FrameKind(&dialog), FrameMovableModal);
  dialog.setProperty(kFrameKindProperty, FrameSheet);
  EXPECT_EQ(FrameKind(&dialog), FrameSheet);
}

TEST(StyledText, ParagraphFromCharPosition) {
  QTextDocument doc;
  doc.setPlainText("abc\ndef\ngh");  // paragraphs at 0, 4 and 8
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 0), 0);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 3), 0);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 4), 0);  // end of one and start of the next: the earlier
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 5), 1);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 9), 2);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 10), 2);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, 11), -1);
  EXPECT_EQ(ParagraphFromCharPosition(&doc, -1), -1);
  EXPECT_THROW(ParagraphFromCharPosition(nullptr, 0), platform::NilObjectError);
}

TEST(Popups, SetTextSelectsIgnoringCase) {
  QComboBox popup;
  popup.addItems({"Alpha", "Beta", "beta"});
  SetText(&popup, "BETA");
  EXPECT_EQ(popup.currentIndex(), 1);
  SetText(&popup, "gamma");
  EXPECT_EQ(popup.currentIndex(), -1);
  EXPECT_THROW(SetText(nullptr, "x"), platform::NilObjectError);
}

TEST(Preferences, AppearencePrefsNeedBothKeys) {
  SetPreferenceExistsFunction(nullptr);
  EXPECT_THROW(HasAppearencePrefs(), platform::NilObjectError);
  QStringList stored;
  QStringList asked;
  SetPreferenceExistsFunction([&](const QString& key) {
    asked << key;
    return stored.contains(key);
  });
  stored = {"AppearenceEditButton"};
  EXPECT_FALSE(HasAppearencePrefs());
  EXPECT_EQ(asked, (QStringList{"AppearenceAddRemoveButton"}));  // the second is not asked
  stored = {"AppearenceAddRemoveButton"};
  EXPECT_FALSE(HasAppearencePrefs());
  stored = {"AppearenceAddRemoveButton", "AppearenceEditButton"};
  EXPECT_TRUE(HasAppearencePrefs());
  SetPreferenceExistsFunction(nullptr);
}
