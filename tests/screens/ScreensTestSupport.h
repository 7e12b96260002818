// What the tests on two screens share: the offscreen platform is given two
// screens (screens.json), a large primary one at the origin and a small
// one of 400 × 300 beside it, 100 lower; each test first checks that the
// platform made them.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace screenstest {

// Set before the test runner makes the application, which reads it.
inline const bool kTwoScreens = [] {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QRX_SCREENS_CONFIG);
  return true;
}();

inline const QRect kLarge(0, 0, 1600, 1000);
inline const QRect kSmall(1600, 100, 400, 300);

inline std::string text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

inline void expectTwoScreens() {
  ASSERT_TRUE(kTwoScreens);
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "the offscreen platform did not read " QRX_SCREENS_CONFIG;
  ASSERT_EQ(screens[0]->availableGeometry(), kLarge);
  ASSERT_EQ(screens[1]->availableGeometry(), kSmall);
}

}  // namespace screenstest
