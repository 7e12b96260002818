// QRXTransparentButton: a clickable zone without a look of its own, laid
// over part of a picture its parent shows. Up, it draws nothing and the
// picture shows through; held down, it shows the part of its parent under
// it in inverted colours; released, it raises Action to its window. The
// pointer over it is the pointing finger.
//
// The pressed picture is a snapshot of the parent alone (its children, the
// zones among them, are not drawn into it), made anew on every press. The
// press waits 10 ticks with the event loop running so that even a quick
// click shows; the release may be handled inside that wait.
#pragma once

#include <QImage>
#include <QWidget>

class QRXTransparentButton : public QWidget {
  Q_OBJECT
public:
  explicit QRXTransparentButton(QWidget* parent = nullptr);

  // The pressed-state picture; null while the zone is up.
  QImage backPicture;

signals:
  void Action(QRXTransparentButton* sender);

protected:
  virtual bool MouseDown(qint64 x, qint64 y);
  virtual void MouseUp(qint64 x, qint64 y);
  virtual void MouseEnter();
  virtual void MouseExit();
  virtual void Paint(QPainter& g);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool mPressed = false;
};
