// The events a CommonListBox raises to the window or control that holds it.
// Every event has the answer of an unhandled event as its default (false,
// 0, empty text, no dictionary), so a holder overrides only what it needs
// and a holder that handles nothing still gets a working grid.
//
// A holder is usually the window that owns the grid, and Qt deletes a
// window's children after the window's own destructor has run: the grids
// would then report their last focus change to a holder that is gone. So an
// owner detaches itself from its grids when it is destroyed.
//
// The drag and menu events below are the one form of these events for every
// holder: record lists drag records out and take dropped records and files,
// reorder their rows by hand and build their contextual menu; the report
// window moves columns by dragging their headings. Coordinates are the
// grid's own (its top-left corner is 0, 0; the heading is part of it).
#pragma once

#include "grid/GridTypes.h"
#include "platform/Services.h"

#include <QPainter>
#include <QPointer>
#include <QtCore/qnamespace.h>
#include <optional>
#include <vector>

class CommonListBox;
class QDrag;
class QMimeData;

// A drawing surface handed to a paint or print event: the painter has its
// origin on the area's top-left corner and is clipped to Width × Height.
struct GridGraphics {
  QPainter& g;
  int Width = 0;
  int Height = 0;
};

class CommonListBoxOwner {
public:
  CommonListBoxOwner() = default;
  CommonListBoxOwner(const CommonListBoxOwner&) = delete;
  CommonListBoxOwner& operator=(const CommonListBoxOwner&) = delete;
  virtual ~CommonListBoxOwner();

  virtual void DoubleClick(CommonListBox&, qint64 /*row*/) {}
  virtual bool SpecificDeleteLines(CommonListBox&) { return false; }
  virtual void EnableMenuItems(CommonListBox&) {}
  virtual void AfterPasteArray(CommonListBox&, qint64 /*row*/, qint64 /*column*/, const QString& /*text*/) {}
  virtual void GotFocus(CommonListBox&) {}
  virtual bool HandleSortColumn(CommonListBox&, qint64 /*column*/) { return false; }
  virtual QString TextForRupture(CommonListBox&, qint64 /*column*/, const QString& /*breakText*/, bool /*isBreakRow*/) {
    return QString();
  }
  virtual void CellDoubleClic(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {}
  virtual bool KeyDown(CommonListBox&, const QString& /*key*/) { return false; }
  virtual qint64 AddRecordAtEndOfList(CommonListBox&, qint64 /*row*/, qint64 /*column*/) { return 0; }
  virtual qint64 AddRecordAfterCurrent(CommonListBox&, qint64 /*row*/, qint64 /*column*/) { return 0; }
  virtual void MouseMove(CommonListBox&, qint64 /*x*/, qint64 /*y*/) {}
  // A wheel turn over the grid, in scroll units (a notch is the desktop's
  // wheelScrollLines units; positive deltaY scrolls down, positive deltaX
  // right); true: the holder scrolled, the grid does not.
  virtual bool MouseWheel(CommonListBox&, qint64 /*x*/, qint64 /*y*/, qint64 /*deltaX*/, qint64 /*deltaY*/) {
    return false;
  }
  virtual bool SortColumn(CommonListBox&, qint64 /*column*/) { return false; }
  virtual bool CellKeyDown(CommonListBox&, qint64 /*row*/, qint64 /*column*/, const QString& /*key*/) { return false; }
  virtual void LostFocus(CommonListBox&) {}
  virtual std::optional<ChoiceDictionary> ValuesForPopupMenu(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {
    return std::nullopt;
  }
  virtual void CellAction(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {}
  virtual qint64 ColumnPrintWidth(CommonListBox&, qint64 /*column*/) { return 0; }
  virtual qint64 PrintRowHeight(CommonListBox&) { return 0; }
  virtual bool PrintRow(CommonListBox&, GridGraphics&, qint64 /*page*/, qint64 /*pageCount*/, qint64 /*lineOnPage*/,
                        qint64 /*row*/) {
    return false;
  }
  virtual qint64 PrintHeaderHeight(CommonListBox&) { return 0; }
  virtual bool PrintHeader(CommonListBox&, GridGraphics&, qint64 /*page*/, qint64 /*pageCount*/) { return false; }
  virtual qint64 PrintFooterHeight(CommonListBox&) { return 0; }
  virtual bool PrintFooter(CommonListBox&, GridGraphics&, qint64 /*page*/, qint64 /*pageCount*/) { return false; }
  virtual void ScrolledX(CommonListBox&, qint64 /*previousPositionX*/) {}
  virtual bool CellBackgroundPaint(CommonListBox&, GridGraphics&, qint64 /*row*/, qint64 /*column*/) { return false; }
  virtual void Scrolled(CommonListBox&, qint64 /*previousPosition*/) {}
  virtual bool ContextualMenuActionOfEditCell(CommonListBox&, const platform::MenuItem& /*hitItem*/) { return false; }
  virtual bool ConstructContextualMenuOfEditCell(CommonListBox&, std::vector<platform::MenuItem>& /*base*/,
                                                 qint64 /*x*/, qint64 /*y*/) {
    return false;
  }
  virtual void CellLostFocus(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {}
  virtual void CellGotFocus(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {}
  virtual bool DoPasteArray(CommonListBox&, qint64 /*row*/, qint64 /*column*/, const QString& /*text*/) {
    return false;
  }
  virtual bool SelectAllRecords(CommonListBox&) { return false; }
  virtual bool DoCopyTheList(CommonListBox&) { return false; }
  virtual bool CellClick(CommonListBox&, qint64 /*row*/, qint64 /*column*/, qint64 /*x*/, qint64 /*y*/) {
    return false;
  }
  virtual std::optional<ChoiceDictionary> ValuesForCombobox(CommonListBox&, qint64 /*row*/, qint64 /*column*/) {
    return std::nullopt;
  }
  virtual bool MouseDown(CommonListBox&, qint64 /*x*/, qint64 /*y*/) { return false; }
  virtual bool CellTextPaint(CommonListBox&, GridGraphics&, qint64 /*row*/, qint64 /*column*/, qint64 /*x*/,
                             qint64 /*y*/) {
    return false;
  }
  virtual void Open(CommonListBox&) {}

  // ------------------------------------------------------------ drags
  // A press the holder claimed in MouseDown (true) sends the moves of the
  // pressed button here, and nothing else of that press reaches the grid:
  // no click, no selection, no sorting by the heading.
  virtual void MouseDrag(CommonListBox&, qint64 /*x*/, qint64 /*y*/) {}
  // A selected row was pressed and moved past the start distance, in a grid
  // whose EnableDrag is set. The holder fills the drag (its data, picture
  // and hot spot) and answers true to start it; the grid then runs it and
  // the drop handlers run before the grid's own handling of the press ends.
  // False: no drag leaves the grid (a grid that reorders its rows still
  // drags them within itself).
  virtual bool DragRow(CommonListBox&, QDrag& /*drag*/, qint64 /*row*/) { return false; }
  // A drag of an accepted type (the grid's AcceptRawDataDrop and
  // AcceptFileDrop) enters the grid; true refuses it.
  virtual bool DragEnter(CommonListBox&, const QMimeData& /*data*/, Qt::DropAction /*action*/) { return false; }
  // An entered drag moves: the pointer's position and the row and column
  // under it (-1 for none: the heading has no row); true refuses a drop
  // at this place.
  virtual bool DragOver(CommonListBox&, qint64 /*x*/, qint64 /*y*/, qint64 /*row*/, qint64 /*column*/,
                        const QMimeData& /*data*/, Qt::DropAction /*action*/) {
    return false;
  }
  // An entered drag is dropped where DragOver left it acceptable.
  virtual void DropObject(CommonListBox&, qint64 /*x*/, qint64 /*y*/, qint64 /*row*/, qint64 /*column*/,
                          const QMimeData& /*data*/, Qt::DropAction /*action*/) {}
  // Selected rows were dragged within a grid whose EnableDragReorder is
  // set and dropped so that the first of them lands on newPosition (rows
  // counted after the move; parentRow is -1, the grid has no folders).
  // Raised before anything moves. True: the holder took care of the order,
  // and the grid moves nothing; false: the grid moves the rows itself,
  // unless the holder filled the grid anew during the event.
  virtual bool DragReorderRows(CommonListBox&, qint64 /*newPosition*/, qint64 /*parentRow*/) { return false; }

  // ------------------------------------------------------------ contextual menu
  // The user asks for the grid's contextual menu (a secondary click or the
  // menu key outside an in-cell editor). The holder appends its items to
  // base; the grid shows base when it holds any item, whatever the answer,
  // and hands the chosen leaf to ContextualMenuAction. The grid has no item
  // of its own, so an unhandled choice changes nothing.
  virtual bool ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& /*base*/, qint64 /*x*/,
                                       qint64 /*y*/) {
    return false;
  }
  virtual bool ContextualMenuAction(CommonListBox&, const platform::MenuItem& /*item*/) { return false; }

  // Platform events the grid does not handle itself, passed on unchanged.
  virtual void Change(CommonListBox&) {}

private:
  friend class CommonListBox;
  std::vector<QPointer<CommonListBox>> mGrids;  // the grids that report here
};
