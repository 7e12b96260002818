// The progress of a long write of a list (a drop, a paste down a column),
// which the user may stop: polled before each record, and shown once the
// write has run long enough for the user to wait on it (a quick write
// flashes no window). The bar moves only once shown: each move lets the
// event loop run, which a hidden window does not need. A stop is the
// caller's to undo: it rolls its transaction back.
#pragma once

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "platform/Services.h"

#include <QString>
#include <QWidget>

class ListWriteProgress {
public:
  ListWriteProgress(const QString& message, size_t records, QWidget* window)
      : mThermo(message, static_cast<double>(records), true, window), mStarted(platform::clock().microseconds()) {}
  // True when the user stopped the write.
  bool stopped() {
    if (!mShown && platform::clock().microseconds() - mStarted >= kShownAfterMicroseconds) {
      mThermo.show();
      mThermo.SetValue(static_cast<double>(mDone));
      mShown = true;
    }
    ++mDone;
    if (mShown) mThermo.Increment(1);
    return Utilitaires::gUserCanceled;
  }

private:
  static constexpr qint64 kShownAfterMicroseconds = 500000;
  Thermo mThermo;
  qint64 mStarted;
  qint64 mDone = 0;
  bool mShown = false;
};
