// The wait cursor for the life of a scope: a long step (an export, the
// exploration of an import file) shows it and puts the pointer back however
// it ends.
#pragma once

#include <QGuiApplication>

class WaitCursor {
public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
