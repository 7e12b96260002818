// The preference panel base (see CCPREFControl.h).
#include "prefs/CCPREFControl.h"

// Forwards the public read and save calls to the hooks a panel class overrides, answers defaults
// for whatever the class leaves alone, and builds a layout table directly on the panel once its
// size is fixed.
CCPREFControl::CCPREFControl(QWidget* parent) : QWidget(parent) {}

QString CCPREFControl::mPreferenceNameDisplay() { return kMustDefine(); }

void CCPREFControl::HideMe() { hide(); }

void CCPREFControl::DoReadThePreferences() { Hook_ReadThePreferences(); }

void CCPREFControl::DoSaveThePreferences() { Hook_SaveThePreferences(); }

bool CCPREFControl::mIsAdminPreference() { return false; }

bool CCPREFControl::HasChangesToSave() { return true; }

void CCPREFControl::buildDesign(int width, int height, const std::vector<qrxwindows::ControlRecord>& records) {
  setFixedSize(width, height);
  qrxwindows::buildControls(this, records, nullptr);
}
