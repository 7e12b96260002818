// QRXToolbarNavigation: the navigation toolbar placed on record page
// windows. When it opens it binds itself to its page window (none on any
// other window), keeps "OK && Next" only on a page built to show it and
// opened for a new record, and puts the named pictures on its items. A
// click calls the page's own operations (moves, save, delete of an early
// insert, close) and writes one user-log line; the four move items are
// enabled from the cursor of the page's selection, which the bar shares.
//
// "OK && Next" saves the new record and offers the page again for the next
// one: the stored row is read back, every column but the kept ones (and
// always the key and the two date stamps) is set to NULL in memory, the
// page is filled from it and stands for a new record again. The emptied
// columns' controls and the key are emptied by the bar itself, since a
// text field keeps its text for a NULL value.
#pragma once

#include "db/engine/RecordSet.h"
#include "records/QRXSelection.h"
#include "windows/ToolbarNavigation.h"

#include <QPointer>
#include <QStringList>

class QRXPageWindow;

class QRXToolbarNavigation : public ToolbarNavigation {
  Q_OBJECT

public:
  explicit QRXToolbarNavigation(QWidget* parent = nullptr);
  ~QRXToolbarNavigation() override;

  QPointer<QRXPageWindow> mPageWindow;  // none on a window that is no page window
  RecordSetPtr mRecordSet;              // the page's record set at opening; not read afterwards
  QRXSelectionPtr mSelection;           // the page's selection object itself
  bool showDeleteIcon = false;          // design property, read by nothing

  // The toolbar's opening: runs once, from the page's finishing step or,
  // on another window, at the bar's first show.
  virtual void Event_Open();
  bool isOpened() const { return mOpened; }
  // A clicked item (compared by identity with the item properties).
  virtual void Event_Action(QAction* item);
  // Sets First, Next, Prev. and Last to enabled (both: the argument itself).
  virtual void EnableAllNavigationButtons(bool enabled);
  virtual void DisableAllNavigationButtons(bool enabled);
  // First and Prev. unless the cursor is on the first row id, Next and Last
  // unless on the last; all four off without a selection.
  virtual void EnableToolbarItems();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QRX_TEXT(QRXToolbarNavigation, kUserHitsOkAndNext, "User hits OK and next");

  void okAndNext(QRXPageWindow& page);
  RecordSetPtr storedRowForNext(QRXPageWindow& page);
  static void eraseForNext(RecordSet& row, const QStringList& keep, const QStringList& erase);
  static void emptyErasedControls(QRXPageWindow& page, const QStringList& keep, const QStringList& erase);

  bool mOpened = false;
};
