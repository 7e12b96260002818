// The search layer's control classes (see SearchControlClasses.h).
#include "search/SearchControlClasses.h"

#include "windows/ControlClasses.h"

#include <QToolButton>

namespace qrxsearch {
namespace {

// Supplies a checkable tool button as a control class for designed windows. The maker takes the
// first state from the record's value, then the toggled signal keeps the arrow in step with the
// check state; registration hands over the maker only while the name is still free.
void pointArrow(QToolButton* triangle, bool open) { triangle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow); }

QWidget* makeDisclosureTriangle(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QToolButton(parent);
  control->setCheckable(true);
  control->setAutoRaise(true);
  const bool open = record.value == QLatin1String("1") ||
                    record.value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  control->setChecked(open);
  // setChecked ran before toggled was connected, so the first arrow is set by hand.
  pointArrow(control, open);
  QObject::connect(control, &QToolButton::toggled, control, [control](bool on) { pointArrow(control, on); });
  return control;
}

}  // namespace

void registerSearchControlClasses() {
  if (qrxwindows::controlMaker(QLatin1String(classes::DisclosureTriangle))) return;
  qrxwindows::registerControlClasses({{QLatin1String(classes::DisclosureTriangle), makeDisclosureTriangle}});
}

}  // namespace qrxsearch
