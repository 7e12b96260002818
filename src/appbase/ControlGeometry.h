// Control geometry: place and size of any object of a window's control tree
// through one set of functions, whether it holds a control, an embedded
// container control or a window, and the edge locks that decide how a
// control follows when the control or window holding it changes size.
//
// Coordinates. A control's Left and Top are measured in its holder: the
// nearest enclosing window or container control (see SetContainerControl),
// whatever plain widgets lie in between. A window's Left and Top are its
// place on the screen. The parent control of a control is the widget that
// directly holds it, or none when that is the holder itself.
//
// Locks. Every control has the four flags LockLeft, LockTop, LockRight and
// LockBottom (LockLeft | LockTop unless set). When its parent grows by dW,
// a control locked right shifts by dW, or stretches by dW when also locked
// left; likewise vertically with the bottom and top locks. Windows laid out
// by absolute position call Place() for each control; the edges then follow
// the user's resizing of the window by themselves.
#pragma once

#include <QList>
#include <QSize>
#include <QtGlobal>

class QObject;
class QWidget;

namespace WksUITools {

enum Lock : unsigned { LockNone = 0, LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };
using Locks = unsigned;
constexpr Locks LockAll = LockLeft | LockTop | LockRight | LockBottom;

// Sets the lock flags of a control and makes its parent keep them when it
// is resized (by the user, by a layout or by Resize).
void SetLocks(QWidget* control, Locks locks);
Locks GetLocks(const QWidget* control);

// Places a control at (left, top) with the given size, in its parent's
// coordinates, with its locks.
void Place(QWidget* control, int left, int top, int width, int height, Locks locks = LockLeft | LockTop);

// Makes a widget re-lay out its children by their locks whenever its size
// changes. designSize is the size the children's places were given for
// (the widget's current size when invalid). Calling it again only updates
// the size.
void KeepLocks(QWidget* widget, QSize designSize = QSize());

// Marks a widget as a container control: it is the holder of the controls
// inside it, and is placed among its own holder's controls like a control.
void SetContainerControl(QWidget* widget, bool isContainer = true);
bool IsContainerControl(const QObject* object);
// Page and tab panels lay out their own children: Resize leaves them alone.
bool IsPagePanel(const QObject* object);

// The window or container control whose coordinates the control's place is
// measured in; the widget itself for a window.
QWidget* Holder(const QWidget* control);
// The controls of a holder in index order: every widget inside it, depth
// first, not looking into windows or nested container controls (which are
// themselves listed).
QList<QWidget*> HolderControls(const QWidget* holder);

// Getters answer 0, setters do nothing and CtrlParent answers none for an
// object that is neither a control nor a window.
qint64 CtrlLeft(const QObject* object);
qint64 CtrlTop(const QObject* object);
qint64 CtrlWidth(const QObject* object);
qint64 CtrlHeight(const QObject* object);
void CtrlSetLeft(QObject* object, qint64 value);
void CtrlSetTop(QObject* object, qint64 value);
QObject* CtrlParent(const QObject* object);

// Resizes a control (or container control) after re-laying out its direct
// children by their locks; a page panel's children are left to the panel.
void Resize(QWidget* control, qint64 width, qint64 height);

}  // namespace WksUITools
