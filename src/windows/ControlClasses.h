// The registry of control classes the designed-window builder can make,
// by the class name a layout record gives. Each layer fills it with the
// classes it owns, as a table of (name, maker) rows: the windows layer's
// own (labels, buttons, check and radio boxes, text fields and areas, popup
// menus, list boxes, group boxes, separators, tab panels, progress bars,
// the record list, the navigation toolbar and the splitter bar) are there
// from the start; the fields layer adds its bound fields and pickers
// through qrxapp::registerFieldsLayer(). So the builder includes no layer
// above it.
//
// A maker creates the control as a child of parent from the record (its
// caption, value, items, binding and settings) and answers it; the builder
// then names, places, orders and shows it. The binding a maker reads is
// already complete: a record that named none has the one its name spells.
// Main thread only.
#pragma once

#include "windows/DesignLayout.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class CCQRXListOwner;

namespace qrxwindows {

using ControlMaker = std::function<QWidget*(QWidget* parent, const ControlRecord& record, CCQRXListOwner* listOwner)>;

struct ControlClass {
  QString name;
  ControlMaker make;
};

// Adds a layer's classes; a name registered before is replaced, so that a
// program can stand a class of its own in for a framework one.
void registerControlClasses(const std::vector<ControlClass>& classes);
// The maker of a class; none when no layer registered it.
ControlMaker controlMaker(const QString& className);
// The registered class names, sorted.
QStringList availableControlClasses();

// The windows layer's own classes (the registry's first rows).
std::vector<ControlClass> windowsControlClasses();

}  // namespace qrxwindows
