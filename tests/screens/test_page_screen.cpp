// A page window keeps clear of the menu bar of the screen it stands on, not
// of the primary screen's (ScreensTestSupport.h: the small screen's top is
// 100 lower than the primary's).
#include "ScreensTestSupport.h"
#include "windows/WindowsTestSupport.h"

#include "windows/QRXToolbarNavigation.h"

#include <memory>

namespace {

using namespace screenstest;
using windowstest::q;

// A page standing on the small screen, a little under its top, is moved
// clear of where that screen's menu bar would be (the primary screen's top
// is 100 higher).
class SmallScreensPage : public windowstest::PageTestWithPreferences {};

TEST_P(SmallScreensPage, APageKeepsClearOfTheMenuBarOfItsOwnScreen) {
  expectTwoScreens();
  Utilitaires::SetPrefValue(q("ShowToolbarFor:QRXPageWindow"), "1");
  const struct {
    const char* name;
    QRect frame;
    int top;
  } cases[] = {{"under the small screen's top", QRect(kSmall.x() + 40, kSmall.top() + 10, 300, 200), kSmall.top() + 35},
               {"clear of it", QRect(kSmall.x() + 40, kSmall.top() + 40, 300, 200), kSmall.top() + 40},
               {"under the large screen's top", QRect(40, 10, 640, 400), kLarge.top() + 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<windowstest::TestPage> page(
        QRXPageWindow::make<windowstest::TestPage>(db, q("customer"), 1, [frame = c.frame](windowstest::TestPage& p) {
          p.setGeometry(frame);
          new QRXToolbarNavigation(&p);
        }));
    page->show();
    EXPECT_EQ(page->geometry().top(), c.top);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SmallScreensPage, testing::Values(recordstest::Engine::SQLite),
                         recordstest::engineName);

}  // namespace
