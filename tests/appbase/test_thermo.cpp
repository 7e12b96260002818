// The progress window: bar steps, when the event loop gets a turn, the
// remaining-time estimate on the fake clock, and the Stop button.
#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "support/Doubles.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Whether the event loop ran between arm() and ran(): a queued call only
// runs when someone processes events.
class LoopProbe {
public:
  void arm() {
    ran_ = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [flag = ran_] { *flag = true; }, Qt::QueuedConnection);
  }
  bool ran() const { return *ran_; }
  ~LoopProbe() { QCoreApplication::processEvents(); }

private:
  std::shared_ptr<bool> ran_ = std::make_shared<bool>(false);
};

class ThermoTest : public ::testing::Test {
protected:
  qrxtest::FakeClock& clock() { return *qrxtest::doubles().clock; }
};

TEST_F(ThermoTest, ConstructorsBuildTheWindow) {
  Utilitaires::gUserCanceled = true;
  Thermo shown("", 50, false);
  EXPECT_TRUE(shown.isVisible());
  EXPECT_FALSE(Utilitaires::gUserCanceled);
  EXPECT_EQ(shown.windowTitle(), "Progress Window");
  EXPECT_EQ(shown.Message()->text(), QString::fromUtf8("Work in progress\u2026"));
  EXPECT_EQ(shown.Thermobar()->maximum(), 200);
  EXPECT_EQ(shown.Thermobar()->value(), 0);
  EXPECT_EQ(shown.BtnStop()->text(), "Abort");
  EXPECT_FALSE(shown.BtnStop()->isDefault());
  EXPECT_FALSE(shown.TempsRestant()->isVisibleTo(&shown));
  EXPECT_EQ(shown.TempsRestant()->text(), "000:00:00");
  EXPECT_EQ(shown.size(), QSize(326, 103));
  EXPECT_EQ(shown.startDate(), clock().now());
  EXPECT_TRUE(shown.ThermoTimer()->isActive());
  EXPECT_EQ(shown.ThermoTimer()->interval(), 100);

  Thermo later("Copying");
  EXPECT_FALSE(later.isVisible());
  EXPECT_EQ(later.longMax(), 0);
  EXPECT_EQ(later.Message()->text(), "Copying");
  Thermo hidden("Hidden", 10, true);
  EXPECT_FALSE(hidden.isVisible());
}

TEST_F(ThermoTest, TheBarMovesAndTheLoopRunsOnlyWhenTheStepChanges) {
  Thermo thermo("Import", 1000, false);
  LoopProbe probe;
  probe.arm();
  thermo.SetValue(2);  // 0.4 of a step: still step 0
  EXPECT_EQ(thermo.Thermobar()->value(), 0);
  EXPECT_FALSE(probe.ran());
  thermo.SetValue(5);
  EXPECT_EQ(thermo.Thermobar()->value(), 1);
  EXPECT_TRUE(probe.ran());
  probe.arm();
  thermo.SetValue(6);  // 1.2: the same step
  EXPECT_FALSE(probe.ran());
  EXPECT_EQ(thermo.longValue(), 6);
}

TEST_F(ThermoTest, IncrementsWalkTheWholeBar) {
  constexpr int n = 37;
  Thermo thermo("Items", n, false);
  int last = 0;
  for (int i = 0; i < n; ++i) {
    thermo.Increment(1);
    EXPECT_GE(thermo.Thermobar()->value(), last);
    last = thermo.Thermobar()->value();
  }
  EXPECT_EQ(thermo.Thermobar()->value(), 200);
  EXPECT_EQ(thermo.oldIntegerValue(), 200);
  thermo.Increment(5);  // beyond the maximum: not clamped, but the bar stays full
  EXPECT_EQ(thermo.longValue(), n + 5);
  EXPECT_EQ(thermo.Thermobar()->value(), 200);
}

TEST_F(ThermoTest, NoMaximumShowsABusyBarWithoutDividingByZero) {
  Thermo thermo("Downloading");  // maximum 0, as the update download starts
  thermo.show();
  thermo.SetEnableStop(false);
  EXPECT_FALSE(thermo.BtnStop()->isEnabled());
  EXPECT_EQ(thermo.Thermobar()->maximum(), 0);  // busy indicator
  thermo.SetValue(4096);
  EXPECT_EQ(thermo.oldIntegerValue(), 0);
  clock().advanceMs(30000);
  thermo.ThermoTimer_Action();
  EXPECT_FALSE(thermo.TempsRestant()->isVisibleTo(&thermo));

  thermo.SetMaximum(8192);
  EXPECT_EQ(thermo.Thermobar()->maximum(), 200);
  thermo.SetValue(4096);
  EXPECT_EQ(thermo.Thermobar()->value(), 100);
}

TEST_F(ThermoTest, EstimateAppearsAfterTenWholeSeconds) {
  Thermo thermo("Work", 100, false);
  thermo.SetValue(25);
  clock().advanceMs(10999);
  thermo.ThermoTimer_Action();
  EXPECT_FALSE(thermo.TempsRestant()->isVisibleTo(&thermo));
  clock().advanceMs(1);  // 11 whole seconds
  thermo.ThermoTimer_Action();
  EXPECT_TRUE(thermo.TempsRestant()->isVisibleTo(&thermo));
  EXPECT_EQ(thermo.TempsRestant()->text(), "0:00:33");
  clock().advanceMs(9000);  // 20 s at 25 of 100: 60 s left
  thermo.ThermoTimer_Action();
  EXPECT_EQ(thermo.TempsRestant()->text(), "0:01:00");
}

TEST_F(ThermoTest, EstimateFormatAndEdges) {
  struct Case {
    qint64 elapsedMs;
    double value, maximum;
    const char* shown;  // nullptr: stays hidden
  } cases[] = {
      {7507000, 1, 2, "2:05:07"},  // 7507 s left
      {40000, 1, 2, "0:00:40"},
      {60000, 0, 100, nullptr},      // nothing done yet: no estimate
      {60000, 150, 100, "0:00:00"},  // beyond the maximum: nothing left
  };
  for (const Case& c : cases) {
    qrxtest::installFreshDoubles();
    Thermo thermo("Work", c.maximum, false);
    thermo.SetValue(c.value);
    qrxtest::doubles().clock->advanceMs(c.elapsedMs);
    thermo.ThermoTimer_Action();
    if (c.shown) {
      EXPECT_TRUE(thermo.TempsRestant()->isVisibleTo(&thermo)) << c.shown;
      EXPECT_EQ(thermo.TempsRestant()->text(), c.shown);
    } else {
      EXPECT_FALSE(thermo.TempsRestant()->isVisibleTo(&thermo)) << c.value;
    }
  }
}

TEST_F(ThermoTest, MessagesRedrawOnlyWhenTheyChange) {
  Thermo thermo("copying table", 10, false);
  LoopProbe probe;
  probe.arm();
  thermo.SetMessage("Copying Table");  // differs only in letter case
  EXPECT_EQ(thermo.Message()->text(), "Copying Table");
  EXPECT_FALSE(probe.ran());
  thermo.SetMessage("Copying index");
  EXPECT_TRUE(probe.ran());
}

TEST_F(ThermoTest, StopRaisesTheFlagAndLeavesTheWindowOpen) {
  Thermo thermo("Long job", 10, false);
  EXPECT_FALSE(Utilitaires::gUserCanceled);
  thermo.BtnStop()->click();
  EXPECT_TRUE(Utilitaires::gUserCanceled);
  EXPECT_TRUE(thermo.isVisible());
  EXPECT_TRUE(thermo.BtnStop()->isEnabled());
  thermo.close();
  EXPECT_FALSE(thermo.ThermoTimer()->isActive());
  Utilitaires::gUserCanceled = false;
}

// Escape asks the work to stop, as the button does, and leaves the window
// to the work that closes it; a work that cannot stop ignores it.
TEST_F(ThermoTest, EscapeActsAsStopAndKeepsTheWindow) {
  for (const bool stoppable : {true, false}) {
    Thermo thermo("Long job", 10, false);
    thermo.SetEnableStop(stoppable);
    int clicks = 0;
    QObject::connect(thermo.BtnStop(), &QPushButton::clicked, [&] { ++clicks; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&thermo, &escape);
    EXPECT_EQ(Utilitaires::gUserCanceled, stoppable);
    EXPECT_EQ(clicks, stoppable ? 1 : 0);
    EXPECT_TRUE(thermo.isVisible());
    EXPECT_TRUE(thermo.ThermoTimer()->isActive());
    thermo.close();  // the work's own close still closes
    EXPECT_FALSE(thermo.isVisible());
    Utilitaires::gUserCanceled = false;
  }
}

// An owner may delete the window while the loop runs inside one of its
// calls (a window deleted on close): the call touches nothing afterwards.
TEST_F(ThermoTest, AWindowDeletedWhileTheLoopRunsIsNotTouchedAgain) {
  const auto deletedDuring = [](const std::function<void(Thermo&)>& call) {
    QPointer<Thermo> thermo = new Thermo("Work", 100, false);
    thermo->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, thermo, [thermo] { delete thermo.data(); });
    call(*thermo);
    return thermo.isNull();
  };
  EXPECT_TRUE(deletedDuring([](Thermo& t) { t.SetValue(50); }));
  EXPECT_TRUE(deletedDuring([](Thermo& t) { t.Increment(30); }));
  EXPECT_TRUE(deletedDuring([](Thermo& t) { t.SetMessage("Another step"); }));
  EXPECT_TRUE(deletedDuring([](Thermo& t) { t.Reset("Again"); }));
  EXPECT_TRUE(deletedDuring([](Thermo& t) { t.SetMaximum(500); }));
}

TEST_F(ThermoTest, ResetKeepsTheMaximumAndTheShownEstimate) {
  Thermo thermo("First pass", 100, false);
  thermo.SetValue(50);
  clock().advanceMs(12000);
  thermo.ThermoTimer_Action();
  ASSERT_EQ(thermo.TempsRestant()->text(), "0:00:12");
  thermo.Reset("");
  EXPECT_EQ(thermo.Message()->text(), "");  // no default text here
  EXPECT_EQ(thermo.longMax(), 100);
  EXPECT_EQ(thermo.Thermobar()->value(), 0);
  EXPECT_EQ(thermo.startDate(), clock().now());
  thermo.SetValue(10);
  clock().advanceMs(5000);
  thermo.ThermoTimer_Action();
  EXPECT_TRUE(thermo.TempsRestant()->isVisibleTo(&thermo));
  EXPECT_EQ(thermo.TempsRestant()->text(), "0:00:12");  // unchanged for ten seconds
}

}  // namespace
