// The up/down arrows control.
#include "fields/pickers/UpDownArrows.h"

#include <QToolButton>

// Stacks two auto-repeating tool buttons and re-emits their clicks as Up and Down, so holding one
// keeps stepping.
UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent), mUp(new QToolButton(this)), mDown(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* button : {mUp, mDown}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  mUp->setArrowType(Qt::UpArrow);
  mDown->setArrowType(Qt::DownArrow);
  connect(mUp, &QToolButton::clicked, this, &UpDownArrows::Up);
  connect(mDown, &QToolButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent*) {
  // Halves round down and the lower button takes the rest: a height of 25 splits into 12 and 13.
  const int upper = height() / 2;
  mUp->setGeometry(0, 0, width(), upper);
  mDown->setGeometry(0, upper, width(), height() - upper);
}
