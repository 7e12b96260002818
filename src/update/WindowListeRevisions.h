// WindowListeRevisions: the versions history. It lists every entry of the
// update folder's listing (the version folders, and whatever else the
// folder holds) newest first, shows the selected version's release notes
// as plain text, and offers two commands on a version in the list's
// contextual menu: download it into a folder on the Desktop
// (QRXApplication::DownloadUpdate) or open its folder on the server in the
// user's browser. It only reads the server, never shows a message, and
// keeps no place of its own: each opening is a new window, filled once.
//
// The window is a designed window (versionsDesign): the list, a splitter
// bar and the notes area, with their edge locks.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "grid/CommonListBoxOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QStringList>
#include <vector>

class CommonListBox;
class QRXWindowSplitter;
class QTextEdit;

class WindowListeRevisions : public PositionSavingWindow, public CommonListBoxOwner {
  Q_OBJECT
public:
  QRX_TEXT(WindowListeRevisions, kWindowVersionsTitle, "Applications Versions History");
  QRX_TEXT(WindowListeRevisions, kListVersionsHeader, "Versions");
  QRX_TEXT(WindowListeRevisions, kDownloadVersion, "Download…");
  QRX_TEXT(WindowListeRevisions, kDownloadWithCurrentBrowser, "Download with current Browser");

  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;

  explicit WindowListeRevisions(QWidget* parent = nullptr);
  ~WindowListeRevisions() override;

  bool SavePositionOfWindow() override { return false; }

  // ---- events
  // Fills the list from the update folder's listing; the first row, when
  // there is one, is selected and its notes shown.
  void Event_Open();
  // Shows the selected version's notes; they stay as they were when none
  // can be fetched.
  void ListboxVersions_Change();
  void ListboxVersions_ConstructContextualMenu(std::vector<platform::MenuItem>& base);
  void ListboxVersions_ContextualMenuAction(const platform::MenuItem& item);

  // 1 when first is the older, -1 when it is the newer, 0 when equal: the
  // leading numbers of the first four "."-separated fields (a field without
  // one counts as 0; what follows the number is ignored).
  static int VersionCompare(const QString& first, const QString& second);
  // The listing's names as the list shows them: newest first (equal ones
  // in listing order), one trailing "/" removed, "lastversion" left out.
  static QStringList listedVersions(const QStringList& names);

  // ---- the controls
  CommonListBox* ListboxVersions() const;
  QRXWindowSplitter* QRXWindowSplitter1() const;
  QTextEdit* TextAreaDetails() const;

  // The window's layout table, in creation and focus order.
  static std::vector<qrxwindows::ControlRecord> versionsDesign();

protected:
  // The window's first showing; the grid's Open event keeps its default.
  void Open() override { Event_Open(); }
  using CommonListBoxOwner::Open;

  // The list's events.
  void Change(CommonListBox&) override;
  bool ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& base, qint64 x, qint64 y) override;
  bool ContextualMenuAction(CommonListBox&, const platform::MenuItem& item) override;

private:
  QString selectedVersion() const;
};
