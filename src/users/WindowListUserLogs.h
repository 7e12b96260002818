// WindowListUserLogs: the list window of __user_logs, the trace of what
// users did. It shows the log rows newest first, each with the user's name
// and the name of the group the row was written for (empty when none); a
// row whose user was removed is left out by the join. An administrator
// searches the log, opens a row (always in the generic page window) and
// deletes rows; nothing adds or edits a log row here.
//
// Its one control, the record list CCQRXList1, is a layout table
// (userLogsDesign) built by the designed windows' builder. The list's
// template, joins and sort are the layout's own SQL; a searched text enters
// the template through the list's own escaping, so it is only ever looked
// for. The list reads the users-and-groups database, one page per redraw.
//
// The program writes log rows as users work, in no page and no list: each
// activation of the window counts the rows again (keeping the place the
// user scrolled to), so that the count always matches the rows shown.
//
// Made through QRXListWindow::make<WindowListUserLogs>() and hidden until
// its opener shows it; each call makes one more window.
#pragma once

#include "list/CCQRXListOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"
#include "windows/QRXListWindow.h"

#include <vector>

class WindowListUserLogs : public QRXListWindow, public CCQRXListOwner {
  Q_OBJECT

public:
  QRX_TEXT(WindowListUserLogs, kCCQRXList1ID, "ID");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1Datetime, "Date & time");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1GroupName, "Group Name");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1UserName, "User Name");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1Table, "Table");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1RecordID, "Record ID");
  QRX_TEXT(WindowListUserLogs, kCCQRXList1Action, "Action");

  static constexpr int kWidth = 960;
  static constexpr int kHeight = 495;

  WindowListUserLogs();
  ~WindowListUserLogs() override;

  // The window's layout table.
  static std::vector<qrxwindows::ControlRecord> userLogsDesign();

  CCQRXList* CCQRXList1() const;
  // The users-and-groups database; none when no database is registered
  // under its index (the list then stays on database 1).
  virtual QRXDatabasePtr CCQRXList1_HandleSpecificQRXDatabase(CCQRXList& list);

protected:
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList& list) override;
  void Hook_Activate() override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
};
