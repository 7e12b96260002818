// The control classes the users layer adds to the designed windows' class
// registry (windows/ControlClasses.h) for its dialogs: "Canvas", a control
// that draws a picture as its backdrop and takes no focus, and "ComboBox",
// an editable text with a drop-down list that completes from its items.
//
// A record's items fill the combo box's list and its value, when it is a
// row number, chooses that row; without one the text stays empty, so no
// entry is shown before the user types or picks one. The canvas starts
// without a picture; its window gives it one (setBackdrop).
#pragma once

#include "windows/ControlClasses.h"

#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <vector>

class QMainWindow;
class CCQRXListOwner;

namespace qrxusers {

namespace classes {
inline constexpr char Canvas[] = "Canvas";
inline constexpr char ComboBox[] = "ComboBox";
}  // namespace classes

class Canvas : public QWidget {
  Q_OBJECT
public:
  explicit Canvas(QWidget* parent = nullptr);
  // Drawn at the top left, at its own size, under anything else drawn.
  void setBackdrop(const QPixmap& picture);
  QPixmap backdrop() const { return mBackdrop; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap mBackdrop;
};

std::vector<qrxwindows::ControlClass> usersControlClasses();

// Adds the classes above that no layer or program registered yet: a class a
// program stood in under the same name is kept. Called by the users layer's
// registration and by each window that needs them, so that such a window
// works however it was made.
void registerUsersControlClasses();
// The same for the classes the administration pages name: the users
// layer's and the fields layer's bound fields (fields/FieldControlClasses.h).
void registerPageControlClasses();

// Builds a window's layout table on a new central area of the design's
// size, whose controls then keep their edge locks when the window is
// resized. A record the builder could not make is the program's fault:
// NilObjectException names them.
QWidget* buildWindowContent(QMainWindow& window, const std::vector<qrxwindows::ControlRecord>& design,
                            CCQRXListOwner* listOwner, QSize size);

}  // namespace qrxusers
