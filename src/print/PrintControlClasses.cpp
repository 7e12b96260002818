// The print layer's control classes (see PrintControlClasses.h).
#include "print/PrintControlClasses.h"

#include "appbase/QRXWindowSplitter.h"
#include "fields/FieldControlClasses.h"
#include "print/FieldTreeBox.h"
#include "windows/ControlClasses.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace qrxprint {
namespace {

// Supplies the makers of two control classes and enters them in the designed-window builder's
// registry. The builder reaches the makers through that registry, by class name, and each returns
// a new control created under the given parent.
QWidget* makeHierarchicalListBox(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  auto* control = new FieldTreeBox(parent);
  control->setColumnCount(1);
  control->setHeaderLabels({record.text});
  // A record without text shows no heading row at all, not an empty one.
  control->setHeaderHidden(record.text.isEmpty());
  control->setSelectionMode((record.flags & qrxwindows::MultipleSelection) ? QAbstractItemView::ExtendedSelection
                                                                           : QAbstractItemView::SingleSelection);
  return control;
}

QWidget* makeSplitter(QWidget* parent, const qrxwindows::ControlRecord&, CCQRXListOwner*) {
  return new QRXWindowSplitter(parent);
}

}  // namespace

void registerPrintControlClasses() {
  if (!qrxwindows::controlMaker(QStringLiteral("QRXTextArea")))
    qrxwindows::registerControlClasses(qrxfields::fieldControlClasses());
  // Both classes below are entered by one call, so finding the list box answers for the splitter
  // too, and a repeated registration adds nothing.
  if (qrxwindows::controlMaker(QLatin1String(classes::HierarchicalListBox))) return;
  qrxwindows::registerControlClasses({{QLatin1String(classes::HierarchicalListBox), makeHierarchicalListBox},
                                      {QLatin1String(classes::WindowSplitter), makeSplitter}});
}

}  // namespace qrxprint
