// Windows, controls and the keyboard: waiting while the event loop runs, the
// live modifier keys, finding a window's controls, container controls and
// toolbar, the front window, a control's place in its window, the paragraph
// under a position of a styled text, choosing a popup menu's row by text,
// and whether the appearance preferences exist.
//
// Everything environmental goes through the platform services (clock, key
// state), so tests drive it with doubles.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QObject;
class QTextDocument;
class QToolBar;
class QWidget;

namespace Utilitaires {

// Lets the event loop run until count ticks (1/60 s) have passed; 0 waits
// for the next tick, a negative count returns at once.
void WaitTicks(qint64 count);
// The double-click interval in ticks.
qint64 doubleClickTime();

// Whether the modifier is held right now (not as recorded with an event).
bool OptionKeyIsDown();
bool CommandKeyIsDown();
bool ControlKeyIsDown();
bool ShiftKeyIsDown();

// ------------------------------------------------------ container controls

// A container control is a widget that groups controls and is placed on a
// window as one control (a preference panel, a field container). Widgets
// are marked with the dynamic property kContainerControlProperty, so any
// layer can mark them without a common base class.
inline constexpr const char* kContainerControlProperty = "qrxContainerControl";
void MarkContainerControl(QWidget* widget, bool isContainer = true);
bool IsContainerControl(const QObject* object);

// The first control of the window (depth first, in child order) whose
// object name equals name, letter case ignored; none for a null window.
QWidget* GetControlByName(QWidget* window, const QString& name);
// Every container control of the window, in the same order.
QList<QWidget*> ContainerControls(QWidget* window);
// The window's first toolbar, or none. A null window raises NilObjectError.
QToolBar* GetToolbar(QWidget* window);
bool HasToolbar(QWidget* window);

// --------------------------------------------------------------- windows

// Frame kinds of windows. Document, movable modal and modal dialog windows
// are the ones FrontWindow counts; a window may declare its kind with the
// dynamic property kFrameKindProperty (an int), otherwise it follows from
// its Qt window type and modality.
enum WindowFrameKind : int {
  FrameDocument = 0,
  FrameMovableModal = 1,
  FrameModalDialog = 2,
  FrameFloating = 3,
  FramePlainBox = 4,
  FrameSheet = 8,
  FrameDrawer = 9,
};
inline constexpr const char* kFrameKindProperty = "qrxFrameKind";
int FrameKind(const QWidget* window);

// The n-th (0 = first) visible document, movable modal or modal dialog
// window from the front, or none. The front-to-back order is the order of
// activation, most recent first; windows never activated come last.
QWidget* FrontWindow(qint64 n = 0);
// Starts following window activations for FrontWindow. FrontWindow starts
// it on first use; the application calls it at start-up so that the order
// is known from the first window on.
void InstallWindowOrderTracking();

// A control's left (top) in its window: its own, plus its parent's when the
// parent is a container control placed on a window. 0 for a null control.
qint64 GetLeftOfAllParents(const QWidget* control);
qint64 GetTopOfAllParents(const QWidget* control);

// The 0-based paragraph whose range (start to the start of the next, both
// included) holds the position; -1 when none does.
qint64 ParagraphFromCharPosition(const QTextDocument* text, qint64 position);

// Clears the popup menu's selection, then selects the first row whose text
// equals the given text, letter case ignored.
void SetText(QComboBox* popup, const QString& text);

// True when both appearance preferences ("AppearenceAddRemoveButton" and
// "AppearenceEditButton") exist in the local preference store. The store
// belongs to the application base, which hands its PreferenceExists over
// with SetPreferenceExistsFunction; without one the store is not open and
// platform::NilObjectError is raised.
bool HasAppearencePrefs();
void SetPreferenceExistsFunction(std::function<bool(const QString&)> function);

}  // namespace Utilitaires
