// What the find and sort dialogs share as sheets over a record list's
// window: running modally for that window only, placed over it; Return as
// OK; the grid of rows; the row buttons' pictures; and asking for, reading
// and writing their model files (.search, .sort) with the alerts a user
// sees when that fails.
#pragma once

#include "appbase/NamedPictures.h"
#include "platform/Services.h"
#include "search/SearchFiles.h"

#include <QString>
#include <optional>
#include <vector>

class CCQRXList;
class CommonListBox;
class CommonListBoxOwner;
class QDialog;
class QPushButton;
class QToolButton;
class QWidget;

namespace qrxsearch {

// Runs the dialog modal for the window holding window (when there is one)
// and placed over it (WindowPlacement::placeOver: on the screen, fitted to
// a screen smaller than it); returns when the dialog hides. The dialog is not that
// window's child: the caller owns it, and it may outlive the window.
void runAsSheet(QDialog& dialog, QWidget* window);

// Return always means OK, whichever button has the focus.
void makeDefaultButton(QDialog& dialog, QPushButton* ok);

// The settings of a grid of rows beyond its layout record: the column
// widths, single selection, rows reordered by dragging, no horizontal
// scroll bar, cells filled by the dialog (none typed in unless the dialog
// says so), rows removed by the dialog's minus button and never with
// Delete, no heading sort (a heading click would reorder the rows).
void setUpRowsGrid(CommonListBox& grid, const QString& columnWidths, CommonListBoxOwner* owner);

// The minus button's removal: the selected row goes and the row that
// followed it (now at its index) is selected; after the last row, none.
// Nothing without a selection.
void removeSelectedRow(CommonListBox& grid);

// The button's icon from a named picture; a missing picture leaves it as
// it is.
void setButtonPicture(QToolButton* button, const NamedPictures::Picture& picture);

// The texts a dialog's model-file alerts show (its own class's).
struct ModelFileTexts {
  QString couldNotBeSaved;     // a failed write; the path and reason follow
  QString cannotBeReadAsText;  // no UTF-8 text, or no file; the path follows
  QString notAModel;           // text that is no model of this dialog; the path follows
  QString tableDoesNotExist;   // line 1's first word is no table of the list's database (or not the list's)
  QString madeForTheTable;     // its explanation, followed by line 1
  QString tooManyRows;         // line 2 beyond the cap; the path follows
};

// Asks for a file to save under suggestedName and writes the file there
// whole or not at all; a failure is alerted. Nothing when the user cancels.
void saveModelFileAsked(QWidget* parent, const QString& suggestedName, const ModelFile& file,
                        const ModelFileTexts& texts);

// Asks for a file to open and reads it as rows of cellsPerRow cells for the
// list: line 1's first word must name a table of the list's database, and
// with listsTableOnly the list's own table (a search made for another
// table names fields the list's query does not have). Every refusal is
// alerted; nullopt then and when the user cancels.
std::optional<ModelFile> openModelFileAsked(QWidget* parent, const CCQRXList& list, int cellsPerRow,
                                            const ModelFileTexts& texts, bool listsTableOnly);

// A field menu as the list's user may search or sort by it: a field item
// (named "table.field") stays when the user may read that field, a table's
// submenu while it keeps an item; any other item stays.
std::vector<platform::MenuItem> readableFieldItems(std::vector<platform::MenuItem> items, const CCQRXList& list);

}  // namespace qrxsearch
