// QRXWindowSplitter: a thin bar the user drags to share its holder's space
// between the controls on its two sides. A bar taller than wide is
// vertical and moves left and right; otherwise it is horizontal and moves
// up and down. Moving it (by the mouse or by Reposition) moves the edges of
// the controls beside it by the same amount, through the control geometry
// functions: either the controls the holder attached, or, when none are
// attached, every control of the bar's own parent lying within the bar's
// extent.
//
// The holder attaches its controls when the bar raises Open (the first
// time it is shown); Moved follows with 0, then with every displacement
// applied. For each control it adjusts, the bar remembers on which side it
// lies, so a control never changes sides while the bar is dragged past it;
// ResetDocks forgets the sides.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QPainter;

class QRXWindowSplitter : public QWidget {
  Q_OBJECT
public:
  explicit QRXWindowSplitter(QWidget* parent = nullptr);

  // Smallest Left (Top) the bar may reach, and smallest distance kept
  // between its right (bottom) edge and the holder's.
  qint64 MinTopLeft = 0;
  qint64 MinBottomRight = 0;

  // Attaches a control (or container control); a move-only control is
  // shifted whole instead of being resized. Nothing is ever detached.
  void Attach(QWidget* control, bool moveOnly);
  // Moves the bar so that its Left (vertical) or Top (horizontal) becomes
  // position, within the limits; ignored while the bar is disabled.
  void Reposition(qint64 position);
  qint64 Position() const;
  void ResetDocks();

  bool IsVertical() const { return width() < height(); }

signals:
  void Open();
  void Moved(qint64 displacement);

protected:
  void PickCursor();
  // Apply an already limited displacement to the controls, then the bar.
  void VerticalSplit(qint64 d);
  void HorizontalSplit(qint64 d);
  virtual void DrawHandlePoint(QPainter& g, qint64 x, qint64 y);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void drag(qint64 d);
  void split(qint64 d, bool vertical);
  bool liesAfter(QWidget* control, bool vertical);
  void forget(QObject* control);

  qint64 mXAnchor = 0;
  qint64 mYAnchor = 0;
  QHash<const QObject*, bool> dockingSide;
  QList<QPointer<QWidget>> mAttached;
  QList<QPointer<QWidget>> mCtrlsToMove;
  QSet<const QObject*> attachedSet_;
  QSet<const QObject*> moveOnlySet_;
  bool opened_ = false;
};
