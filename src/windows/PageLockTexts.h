// What a page window says of the record's lock when it is not this
// window's to use: taken over while the window had it, or kept busy by
// another program's work.
#pragma once

#include "platform/Localization.h"

class PageLockTexts {
public:
  // "[1]" the user who holds the lock now.
  QRX_TEXT(QRXPageWindow, kLockTakenOverBy,
           "This record is now held by '[1]': its lock was taken over while this window had it open. Your changes "
           "were not saved; they stay on the page.");
  QRX_TEXT(QRXPageWindow, kRecordIsBusy,
           "This record is busy: another program is working on it. Try again in a moment.");
};
