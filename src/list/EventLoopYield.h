// The event loop's turn during a long walk of a list's records (deleting,
// merging, reading a search's result): at most every 20 ms, without user
// input, so that the window repaints and timers fire while no click can
// start another command meanwhile. A caller that let it run must check
// that its list is still there.
#pragma once

#include "platform/Services.h"

#include <QCoreApplication>

class EventLoopYield {
public:
  void pass() {
    const qint64 now = platform::clock().microseconds();
    if (now - mLast < kIntervalMicros) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mLast = platform::clock().microseconds();
  }

private:
  static constexpr qint64 kIntervalMicros = 20000;
  qint64 mLast = platform::clock().microseconds();
};
