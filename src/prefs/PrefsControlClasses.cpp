// The preferences layer's control classes (see PrefsControlClasses.h).
#include "prefs/PrefsControlClasses.h"

#include "appbase/FileChooserButton.h"
#include "appbase/QRXWindowSplitter.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "windows/ControlClasses.h"

#include <QStackedWidget>

namespace qrxprefs {
namespace {

// The stack gets its empty page 0 first, so count() is 1 when the value is read and only "0"
// passes the checks below.
QWidget* makePagePanel(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QStackedWidget(parent);
  control->addWidget(new QWidget(control));
  bool ok = false;
  const int page = record.value.trimmed().toInt(&ok);
  // A value such as "3", an empty text or a non-number is passed over, and page 0 stays current.
  if (ok && page >= 0 && page < control->count()) control->setCurrentIndex(page);
  return control;
}

QWidget* makeChooseFileButton(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  return new ChooseFileButton(record.text, parent);
}

// The record is left unread: a text or value given in a layout has no effect here.
QWidget* makeDatabaseLocationPanel(QWidget* parent, const qrxwindows::ControlRecord&, CCQRXListOwner*) {
  return new CCPREFDatabaseLocation(parent);
}

QWidget* makeWindowSplitter(QWidget* parent, const qrxwindows::ControlRecord&, CCQRXListOwner*) {
  return new QRXWindowSplitter(parent);
}

// The lookup comes first so that a maker already registered under the name stays, which lets
// registerPrefsControlClasses() run repeatedly.
void registerIfMissing(const char* name, const qrxwindows::ControlMaker& make) {
  if (!qrxwindows::controlMaker(QLatin1String(name))) qrxwindows::registerControlClasses({{QLatin1String(name), make}});
}

}  // namespace

// Both windows' constructors call this before buildControls(), as their layouts name these
// classes.
void registerPrefsControlClasses() {
  registerIfMissing(classes::PagePanel, makePagePanel);
  registerIfMissing(classes::ChooseFileButton, makeChooseFileButton);
  registerIfMissing(classes::DatabaseLocationPanel, makeDatabaseLocationPanel);
  registerIfMissing(classes::WindowSplitter, makeWindowSplitter);
}

}  // namespace qrxprefs
