// The import layer's control classes (see ImportControlClasses.h).
#include "import/ImportControlClasses.h"

#include "appbase/ControlGeometry.h"
#include "fields/pickers/CCQRXDataControl.h"
#include "windows/ControlClasses.h"

#include <QFrame>

namespace qrximport {
namespace {

// Supplies the maker functions that turn a window record into a control, and hands them to the
// class registry. registerImportControlClasses() asks the registry for each name first and passes
// on just the makers it lacks, so an earlier registration stays in force.
QWidget* makeDataControl(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  auto* control = new CCQRXDataControl(parent);
  control->mCaption = record.text;
  bool ok = false;
  const qint64 size = record.value.trimmed().toLongLong(&ok);
  // A value such as " 12 " sets 12; empty, non-numeric, zero or negative text leaves the control's
  // own size.
  if (ok && size > 0) control->mCaptionTextSize = size;
  return control;
}

QWidget* makePlacard(QWidget* parent, const qrxwindows::ControlRecord&, CCQRXListOwner*) {
  auto* control = new QFrame(parent);
  control->setFrameShape(QFrame::StyledPanel);
  control->setFrameShadow(QFrame::Raised);
  // The controls it holds are placed, and keep their locks, in it.
  WksUITools::SetContainerControl(control);
  return control;
}

}  // namespace

void registerImportControlClasses() {
  std::vector<qrxwindows::ControlClass> missing;
  if (!qrxwindows::controlMaker(QLatin1String(classes::DataControl)))
    missing.push_back({QLatin1String(classes::DataControl), makeDataControl});
  if (!qrxwindows::controlMaker(QLatin1String(classes::Placard)))
    missing.push_back({QLatin1String(classes::Placard), makePlacard});
  // Once both names are registered, a repeated call has nothing to add and leaves the registry
  // alone.
  if (!missing.empty()) qrxwindows::registerControlClasses(missing);
}

}  // namespace qrximport
