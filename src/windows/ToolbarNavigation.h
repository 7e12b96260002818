// ToolbarNavigation: the toolbar of record page windows as built, before it
// knows its window: ten tool items in a fixed order (the icon of the page,
// a separator, First, Prev., Next, Last, a flexible space, Cancel, OK and
// "OK && Next"), each an action of the bar so that an item's index is its
// place in actions(). QRXToolbarNavigation binds it to its page window and
// gives the items their work.
#pragma once

#include "platform/Localization.h"

#include <QToolBar>

class QAction;

class ToolbarNavigation : public QToolBar {
  Q_OBJECT

public:
  // The captions belong to the navigation bar placed on windows.
  QRX_TEXT(QRXToolbarNavigation, kFirstButton, "First");
  QRX_TEXT(QRXToolbarNavigation, kPreviousButton, "Prev.");
  QRX_TEXT(QRXToolbarNavigation, kNextButton, "Next");
  QRX_TEXT(QRXToolbarNavigation, kLastButton, "Last");
  // Two ampersands: an action shows them as one.
  QRX_TEXT(QRXToolbarNavigation, kOkNextButton, "OK && Next");

  explicit ToolbarNavigation(QWidget* parent = nullptr);
  ~ToolbarNavigation() override;

  // The items, in their order in the bar (index 0 to 9).
  QAction* ToolItemIcon = nullptr;
  QAction* ToolItem2 = nullptr;  // separator
  QAction* ToolItemFirst = nullptr;
  QAction* ToolItemPrec = nullptr;
  QAction* ToolItemNext = nullptr;
  QAction* ToolItemLast = nullptr;
  QAction* ToolItem1 = nullptr;  // flexible space
  QAction* ToolItemCancel = nullptr;
  QAction* ToolItemOk = nullptr;
  QAction* ToolItemOkNext = nullptr;

  // Shows or hides the icon item and the separator after it: hidden until
  // a page gives its icon.
  void showIconItem(bool shown);

protected:
  // A flat bar in the window's colour with a line below it. The style's
  // gradient is filled in strips on worker threads, which made painting
  // the bar cost more than the rest of a page's opening.
  void paintEvent(QPaintEvent* event) override;

private:
  QAction* addButton(const QString& name, const QString& caption);
  QAction* addFlexibleSpace(const QString& name);
};
