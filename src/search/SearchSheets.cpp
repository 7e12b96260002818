// The find and sort dialogs' sheet helpers (see SearchSheets.h).
#include "search/SearchSheets.h"

#include <QDialog>
#include <QPixmap>
#include <QToolButton>
#include <QWindow>

namespace qrxsearch {

void runAsSheet(QDialog& dialog, QWidget* window) {
  if (window != nullptr && window->window() != nullptr) {
    QWidget* top = window->window();
    dialog.setWindowModality(Qt::WindowModal);
    dialog.winId();
    top->winId();
    if (dialog.windowHandle() && top->windowHandle()) dialog.windowHandle()->setTransientParent(top->windowHandle());
    const QRect over = top->geometry();
    dialog.move(over.x() + (over.width() - dialog.width()) / 2, over.y());
  }
  dialog.exec();
}

void setButtonPicture(QToolButton* button, const NamedPictures::Picture& picture) {
  if (picture) button->setIcon(QPixmap::fromImage(*picture));
}

}  // namespace qrxsearch
