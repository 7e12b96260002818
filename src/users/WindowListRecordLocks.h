// WindowListRecordLocks: the record locks held now, for an administrator:
// who holds which record of which table, since when and on which computer.
// Releasing a lock is deleting its row (the list's minus button and its
// Delete command): the holder's page stays open, and the next user to open
// the record takes it. A lock whose holder is gone is taken over by the
// next user anyway (records/Locks.h); this window is for the others, and
// for seeing who works on what.
//
// Its one control, the record list CCQRXList1, is a layout table
// (recordLocksDesign) built by the designed windows' builder, on the
// users-and-groups database; each activation counts the rows again, since
// locks come and go as users open and close pages.
//
// Made through QRXListWindow::make<WindowListRecordLocks>() and hidden
// until its opener shows it.
#pragma once

#include "list/CCQRXListOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"
#include "windows/QRXListWindow.h"

#include <optional>
#include <vector>

class WindowListRecordLocks : public QRXListWindow, public CCQRXListOwner {
  Q_OBJECT

public:
  QRX_TEXT(WindowListRecordLocks, kTitle, "Record Locks");
  QRX_TEXT(WindowListRecordLocks, kUser, "User");
  QRX_TEXT(WindowListRecordLocks, kTable, "Table");
  QRX_TEXT(WindowListRecordLocks, kRecord, "Record");
  QRX_TEXT(WindowListRecordLocks, kSince, "Since");
  QRX_TEXT(WindowListRecordLocks, kComputer, "Computer");
  QRX_TEXT(WindowListRecordLocks, kRecordGone, "(no longer there)");

  static constexpr int kWidth = 700;
  static constexpr int kHeight = 400;

  WindowListRecordLocks();
  ~WindowListRecordLocks() override;

  static std::vector<qrxwindows::ControlRecord> recordLocksDesign();
  CCQRXList* CCQRXList1() const;

protected:
  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList& list) override;
  // The locked record in words: its number, or its key's values for a
  // table whose records are named by them (the lock keeps a digest).
  std::optional<QString> FormatRawCell(CCQRXList& list, RecordSet& row, qint64 rowIndex, qint64 column,
                                       const QString& value, const QString& code) override;
  void Hook_Activate() override;
};
