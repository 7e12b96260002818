// CCPREFControl: the base of every preference panel. A panel is a widget of
// controls laid out as one unit (its layout table, built on the panel
// itself) that copies the stored values into its controls when it is told
// to read, and its controls' values back into the store when it is told to
// save. Where the values live is each panel's own business.
//
// The application registers each panel once while it opens
// (QRXApplication::AddPreferencePanel); the preferences window embeds the
// registered panels, each on a page of its own, and makes the panels it
// lists read at every showing and save at its OK. Until a window embeds it,
// a panel belongs to whoever made it (the preferences layer's factories give
// it to a keeper that lives as long as the application object).
//
// Callers use the Do… operations; a panel class answers the protected
// Hook_ReadThePreferences and Hook_SaveThePreferences.
#pragma once

#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QWidget>
#include <vector>

class CCPREFControl : public QWidget {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFControl, kMustDefine, "must define !");

  explicit CCPREFControl(QWidget* parent = nullptr);

  // The panel's title: its row in the preferences window's list, and the key
  // the window finds it by. Every panel class answers its own.
  virtual QString mPreferenceNameDisplay();
  virtual void HideMe();
  // Raise the panel class's hooks (nothing when it has none).
  virtual void DoReadThePreferences();
  virtual void DoSaveThePreferences();
  // True for a panel listed only to administrators.
  virtual bool mIsAdminPreference();
  // Whether OK should make the panel save: true unless the panel can tell
  // that nothing was changed since it read.
  virtual bool HasChangesToSave();

protected:
  virtual void Hook_ReadThePreferences() {}
  virtual void Hook_SaveThePreferences() {}

  // Gives the panel its designed size and builds its layout table on it.
  void buildDesign(int width, int height, const std::vector<qrxwindows::ControlRecord>& records);
};
