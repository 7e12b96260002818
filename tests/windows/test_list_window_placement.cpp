// The staggered placement of default list windows on an SQLite file: two
// or three windows of different tables, unplaced or restored from the same
// saved position, each stand one step down and right of the one before; a
// window opening where none stands keeps its place.
#include "WindowsTestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXWindowListDefaut.h"

#include <QPointer>
#include <QTemporaryDir>
#include <optional>

using namespace windowstest;
using recordstest::Engine;

namespace {

class ListWindowPlacement : public PageTest {
protected:
  void TearDown() override {
    for (QPointer<QWidget>& window : windows)
      if (window) delete window.data();
    Utilitaires::mLocalPreferences.reset();
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Preference::overrideConfigFolder(QString());
    PageTest::TearDown();
  }
  QRXWindowListDefaut* open(const char* table) {
    auto* window = new QRXWindowListDefaut(1, q(table));
    windows.emplace_back(window);
    return window;
  }
  // A preference store in which default list windows were last left at
  // (left, top).
  void savedAt(int left, int top) {
    Preference::overrideConfigFolder(dir.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("prefs"), QString(), QString());
    // The lists read their appearance from the open store, as in a running application.
    Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
    Utilitaires::mLocalPreferences->SetPrefIntegerValue(q("_windowpos_left_QRXWindowListDefaut"), left, true);
    Utilitaires::mLocalPreferences->SetPrefIntegerValue(q("_windowpos_top_QRXWindowListDefaut"), top, true);
  }

  QTemporaryDir dir;
  std::vector<QPointer<QWidget>> windows;
};

TEST_P(ListWindowPlacement, EachNewWindowStandsOneStepFromThePrevious) {
  struct Case {
    const char* name;
    std::optional<QPoint> saved;
  };
  for (const Case& c : {Case{"unplaced", std::nullopt}, Case{"restored", QPoint(100, 60)}}) {
    SCOPED_TRACE(c.name);
    if (c.saved) savedAt(c.saved->x(), c.saved->y());
    const QPoint first = open("customer")->pos();
    if (c.saved) {
      EXPECT_EQ(first, *c.saved);
    }
    const int step = QRXListWindow::kStaggerStep;
    EXPECT_EQ(open("employee")->pos(), first + QPoint(step, step));
    EXPECT_EQ(open("invoice")->pos(), first + QPoint(2 * step, 2 * step));
    for (QPointer<QWidget>& window : windows) delete window.data();
    windows.clear();
  }
}

TEST_P(ListWindowPlacement, AWindowWhosePlaceIsFreeKeepsIt) {
  QRXWindowListDefaut* first = open("customer");
  const QPoint unplaced = first->pos();
  first->move(unplaced + QPoint(200, 90));  // moved away by the user
  EXPECT_EQ(open("employee")->pos(), unplaced);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListWindowPlacement, testing::Values(Engine::SQLite), recordstest::engineName);

}  // namespace
