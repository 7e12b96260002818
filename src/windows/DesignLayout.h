// Designed windows are data: per window a table of control records in
// creation order, which is also the tab order. One builder reads a table
// and, for each record, makes the control through the registry of control
// classes (ControlClasses.h, by class name), names it, places it with its
// edge locks (WksUITools::Place), gives it its tab index, binding and help
// tag and applies its settings. Every framework window whose controls are
// listed with their geometry is such a table, and so are the designed
// windows of a program.
//
// Geometry. Left and top are measured in the area the table is built on
// (a window's content), also for a control inside a group box or on a tab
// of a tab panel: the builder moves it into its holder's coordinates. Its
// locks keep its distances to the edges of that holder (the group box, the
// tab's page, else the area). A holder's record comes before the records of
// the controls it holds.
//
// Binding. A record carries its binding (table, field, join clause,
// database index); a record that names no table and no field takes the
// binding its name spells: a control named QRXTF<Table>_<Field>, digits
// allowed after the field, is bound to that table and field
// (conventionalBinding() reads them from the name).
//
// A record whose class is not registered, or whose holder is not built,
// creates nothing: the builder lists its name, so that a window says what
// it lacks instead of standing something else in for it.
#pragma once

#include "appbase/ControlGeometry.h"

#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QMainWindow;
class QWidget;
class CCQRXListOwner;

namespace qrxwindows {

struct ListConfiguration;

// The class names of the controls the windows layer makes itself; the
// layers above it register their own (the fields layer: "QRXTextField",
// "CCQRXDateControl", "QRXPopupMenu", …).
namespace classes {
inline constexpr char Label[] = "Label";              // caption
inline constexpr char PushButton[] = "PushButton";    // caption
inline constexpr char BevelButton[] = "BevelButton";  // caption, or the pencil picture
inline constexpr char CheckBox[] = "CheckBox";        // caption; value "1" or "true": checked
inline constexpr char RadioButton[] = "RadioButton";  // caption; value "1" or "true": chosen
inline constexpr char TextField[] = "TextField";      // value: its text
inline constexpr char TextArea[] = "TextArea";        // value: its text
inline constexpr char PopupMenu[] = "PopupMenu";      // items; value: the chosen row
inline constexpr char ListBox[] = "CommonListBox";    // caption: headings; items: rows; value: the chosen row
inline constexpr char GroupBox[] = "GroupBox";        // caption; holds controls
inline constexpr char Separator[] = "Separator";      // horizontal when wider than high
inline constexpr char TabPanel[] = "TabPanel";        // caption: the tabs; value: the tab shown; holds controls
inline constexpr char ProgressBar[] = "ProgressBar";  // value and maximum
inline constexpr char RecordList[] = "CCQRXList";     // its ListConfiguration
inline constexpr char NavigationToolbar[] = "QRXToolbarNavigation";
inline constexpr char WindowSplitter[] = "QRXWindowSplitter";  // the bar that resizes the controls beside it
// caption: the cue text; value: the name of the list it filters; items: its
// search columns, one expression a row
inline constexpr char SearchField[] = "CCQRXSearchField";
}  // namespace classes

// Settings a record switches on beyond its class's defaults.
enum ControlFlag : unsigned {
  NoFlags = 0,
  ReadOnly = 1,              // read-only and disabled
  RemoteSearchContains = 2,  // a text field's mAllowRemoteSearch on, searching anywhere in the column
  PencilIcon = 4,            // the bevel button shows pencilIcon, has no caption, takes no focus
  Disabled = 8,
  NoFocus = 16,             // never takes the keyboard focus
  Password = 32,            // a text field that shows no characters
  DefaultButton = 64,       // the push button Return presses
  MultipleSelection = 128,  // a list box whose rows can be chosen together
  AlignCenter = 256,        // a label's or text field's text centred
  AlignRight = 512,         // … or right-aligned
  WordWrap = 1024,          // a label's caption on several lines
  PasswordColumn = 2048,    // a stored password: masked, shows nothing, writes a hash when typed
  RecentSearches = 4096,    // a quick search field that keeps and offers its recent searches
  SpellCheck = 8192,        // a text area that checks the spelling as the user types
};

struct Binding {
  QString table;
  QString field;
  QString join;  // the layout's own SQL, carriage returns included
  qint64 databaseIndex = 1;
};

// The foreign table whose code and label columns fill a pop-up menu.
struct ForeignRows {
  QString table;
  QString codeField;
  QString valueField;
};

struct ControlRecord {
  QString name;
  QString controlClass;
  QString text;  // caption; a tab panel's tab captions or a list box's headings joined by Tab
  int left = 0, top = 0, width = 0, height = 0;
  WksUITools::Locks locks = WksUITools::LockLeft | WksUITools::LockTop;
  Binding binding;
  unsigned flags = NoFlags;
  const ListConfiguration* list = nullptr;  // CCQRXList records
  ForeignRows foreign;                      // QRXPopupMenu and QRXComboBox records
  QString value;                            // initial value or state (see the classes above)
  QStringList items;                        // a popup menu's or list box's rows, a row's cells joined by Tab
  int maximum = 100;                        // a progress bar's
  QString helpTag;                          // shown when the pointer rests on the control
  QString parent;                           // the group box or tab panel holding it; empty: the area
  int page = 0;                             // the tab (from 0) of a tab panel parent
  int tabIndex = -1;                        // a design's own tab index; -1: the record's place in the table
};

// Record makers, so that the window tables read like the designs.
ControlRecord label(const char* name, const char* text, int left, int top, int width, int height);
ControlRecord textField(const char* name, const char* table, const char* field, int left, int top, int width,
                        int height, unsigned flags = NoFlags, const char* join = "",
                        WksUITools::Locks locks = WksUITools::LockLeft | WksUITools::LockTop);
ControlRecord recordList(const char* name, const ListConfiguration& list, int left, int top, int width, int height,
                         WksUITools::Locks locks = WksUITools::LockAll);
ControlRecord pencilButton(const char* name, int left, int top, int width, int height);
ControlRecord popupMenu(const char* name, const char* table, const char* field, const ForeignRows& foreign, int left,
                        int top, int width, int height);
ControlRecord dateControl(const char* name, const char* table, const char* field, int left, int top, int width,
                          int height);
ControlRecord navigationToolbar(const char* name);
// Any class: name, class, caption and place; the other settings are set on
// the record made.
ControlRecord control(const char* controlClass, const char* name, const QString& text, int left, int top, int width,
                      int height, WksUITools::Locks locks = WksUITools::LockLeft | WksUITools::LockTop);

// The table and field a QRXTF<Table>_<Field>[digits] name binds; empty
// texts for any other name.
QPair<QString, QString> conventionalBinding(const QString& controlName);

// Builds the records' controls on area (the window's content, at the size
// the design gives it), in order, tab index by position in the table
// unless the record gives its own.
// Lists are configured and report to owner. A control its class makes
// outside its holder (the navigation toolbar, made on the window, which
// places it at the top when it finishes) is neither placed nor given a tab
// index. Answers the names of the records that created nothing.
QStringList buildControls(QWidget* area, const std::vector<ControlRecord>& records, CCQRXListOwner* owner);

// The content area of a designed window, made the window's content inside
// a scroller (a main window's central widget, else the whole of the
// window): the area is never smaller than the design, so that its controls
// never overlap (their locks keep their distances to its edges when it
// grows with the window), and a window made smaller than the design
// scrolls it. The area is named objectName and has the design's size until
// the window is shown. A window that must keep its design as its least
// size where the screen holds it gives it to
// WindowPlacement::setScrollingDesign.
QWidget* scrolledContentArea(QWidget& window, QSize design, const QString& objectName);
// The scrolled content area of the window, none for a window without one.
QWidget* scrolledContentOf(const QWidget& window);

}  // namespace qrxwindows
