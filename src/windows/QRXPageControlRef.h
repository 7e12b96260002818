// A bound control as a page window holds it: the control's binding
// interface, guarded by the widget's life. A control destroyed while the
// window lives (a page rebuilt, a container removed) then reads as none
// instead of leaving a dangling interface in the window's arrays.
#pragma once

#include "records/QRXPageControlInterface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QRXPageControlRef {
public:
  QRXPageControlRef() = default;
  // A control that is no QObject cannot be guarded and is held as none.
  explicit QRXPageControlRef(QRXPageControlInterface* control)
      : mControl(control), mObject(dynamic_cast<QObject*>(control)) {}

  QRXPageControlInterface* get() const { return mObject ? mControl : nullptr; }
  QRXPageControlInterface* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The control as a widget; none for a gone control.
  QWidget* widget() const { return qobject_cast<QWidget*>(mObject.data()); }

  friend bool operator==(const QRXPageControlRef& a, const QRXPageControlRef& b) { return a.get() == b.get(); }

private:
  QRXPageControlInterface* mControl = nullptr;
  QPointer<QObject> mObject;
};
