// QRXTabPanel: the tab panel of record page windows that holds included
// record lists, one or more per tab. It keeps the lists of the shown tab up
// to date and focused when it opens and whenever the user changes tab,
// reports its loss of focus to its page window like a bound control, and
// answers which lists lie on a tab. With showRecordCountInTab set, the page
// window writes each tab's record count into its caption while it prepares
// a record.
//
// Tabs are numbered from 1 in the operations below (the panel number a
// control on that tab has, WksUITools::TabPanelIndex); currentIndex() is
// the 0-based index of the shown tab. The panel keeps no registry of its
// lists: a list lies on tab n when it belongs to the panel's window and its
// panel number is n, whichever panel is its parent.
//
// Opening: the window that holds the panel calls Event_Open once its
// controls exist (the page window's finishing step does it); tab changes
// made before, while the tabs are added, are not events.
#pragma once

#include "db/QRXDatabase.h"

#include <QTabWidget>
#include <vector>

class CCQRXList;
class QRXTabPanel;

// The events the panel raises to the window that holds it; unanswered,
// they do nothing.
class QRXTabPanelOwner {
public:
  virtual ~QRXTabPanelOwner() = default;
  // The shown tab changed; its lists are redrawn already.
  virtual void Change(QRXTabPanel&) {}
  // The panel opened; the first tab's lists are redrawn already.
  virtual void Open(QRXTabPanel&) {}
};

class QRXTabPanel : public QTabWidget {
  Q_OBJECT

public:
  explicit QRXTabPanel(QWidget* parent = nullptr);

  void setPanelOwner(QRXTabPanelOwner* owner) { mOwner = owner; }

  // Properties, in declaration order.
  bool showRecordCountInTab = false;
  QRXDatabasePtr mDatabase;  // kept for the holder; the panel does not read it

  // Handlers of the panel's Change, Open and LostFocus events.
  virtual void Event_Change();
  virtual void Event_Open();
  virtual void Event_LostFocus();
  // Each list on the tab redraws its rows (with a new count when recount is
  // set) and its grid takes the focus; the last list keeps it.
  virtual void RedrawCCQRXListInsidePanel(int tab, bool recount);
  // The lists on the tab, in the order of the window's objects.
  virtual std::vector<CCQRXList*> GetCCQRXListInsidePanel(int tab);
  virtual int CountCCQRXListInsidePanel(int tab);
  virtual void SetDatabase(const QRXDatabasePtr& database) { mDatabase = database; }

  bool isOpened() const { return mOpened; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QRXTabPanelOwner* mOwner = nullptr;
  bool mOpened = false;
};
