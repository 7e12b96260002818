// A pair of small up and down arrow buttons stacked in one control, as the
// calendar's year arrows and the date field's stepper. They never take the
// keyboard focus; pressing one emits Up or Down.
#pragma once

#include <QWidget>

class QToolButton;

class UpDownArrows : public QWidget {
  Q_OBJECT
public:
  explicit UpDownArrows(QWidget* parent = nullptr);
  QToolButton* upButton() const { return mUp; }
  QToolButton* downButton() const { return mDown; }

signals:
  void Up();
  void Down();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QToolButton* mUp;
  QToolButton* mDown;
};
