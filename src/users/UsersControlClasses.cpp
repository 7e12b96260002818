// The users layer's control classes for designed windows (see
// UsersControlClasses.h).
#include "users/UsersControlClasses.h"

#include "appbase/Exceptions.h"
#include "fields/FieldControlClasses.h"
#include "windows/DesignLayout.h"

#include <QComboBox>
#include <QCompleter>
#include <QMainWindow>
#include <QPainter>
#include <QStringListModel>

namespace qrxusers {

// Supplies a picture canvas and an editable combo box to designed windows, and builds such windows
// from their tables. usersControlClasses pairs each class name with its maker, and registerMissing
// passes on only names that have no maker yet, so repeated registration does no harm. Register a
// window's classes before buildWindowContent, which throws when a control could not be built.
Canvas::Canvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Canvas::setBackdrop(const QPixmap& picture) {
  mBackdrop = picture;
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  if (mBackdrop.isNull()) return;
  QPainter painter(this);
  // The picture is not scaled: whatever exceeds the canvas is cut off at the right and bottom.
  painter.drawPixmap(0, 0, mBackdrop);
}

namespace {

QWidget* makeCanvas(QWidget* parent, const qrxwindows::ControlRecord&, CCQRXListOwner*) { return new Canvas(parent); }

QWidget* makeComboBox(QWidget* parent, const qrxwindows::ControlRecord& record, CCQRXListOwner*) {
  auto* control = new QComboBox(parent);
  control->setEditable(true);
  // What the user types is a value, never a new entry of the list.
  control->setInsertPolicy(QComboBox::NoInsert);
  // A string list model: a list of thousands of entries fills in one pass.
  control->setModel(new QStringListModel(record.items, control));
  // completer() is null on a combo box that is not editable, so setEditable has to come first.
  control->completer()->setCompletionMode(QCompleter::InlineCompletion);
  control->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  bool isRow = false;
  const int row = record.value.trimmed().toInt(&isRow);
  // Setting the model makes Qt select the first entry, hence the explicit -1. With three items,
  // "2" selects the last one, while "3", "abc" or an empty value selects none.
  control->setCurrentIndex(isRow && row < control->count() ? row : -1);
  if (control->currentIndex() < 0) control->clearEditText();
  return control;
}

}  // namespace

std::vector<qrxwindows::ControlClass> usersControlClasses() {
  return {{QLatin1String(classes::Canvas), makeCanvas}, {QLatin1String(classes::ComboBox), makeComboBox}};
}

namespace {

void registerMissing(const std::vector<qrxwindows::ControlClass>& rows) {
  std::vector<qrxwindows::ControlClass> missing;
  for (const qrxwindows::ControlClass& row : rows)
    if (!qrxwindows::controlMaker(row.name)) missing.push_back(row);
  qrxwindows::registerControlClasses(missing);
}

}  // namespace

void registerUsersControlClasses() { registerMissing(usersControlClasses()); }

// The users layer goes first, so its maker would win if both layers named the same class.
void registerPageControlClasses() {
  registerUsersControlClasses();
  registerMissing(qrxfields::fieldControlClasses());
}

QWidget* buildWindowContent(QMainWindow& window, const std::vector<qrxwindows::ControlRecord>& design,
                            CCQRXListOwner* listOwner, QSize size) {
  QWidget* area = qrxwindows::scrolledContentArea(window, size, QStringLiteral("ContentArea"));
  const QStringList missing = qrxwindows::buildControls(area, design, listOwner);
  if (!missing.isEmpty())
    throw NilObjectException(window.objectName(),
                             QStringLiteral("controls not built: ") + missing.join(QStringLiteral(", ")));
  // The locks are set up once the controls exist, with the design's size as their reference.
  WksUITools::KeepLocks(area, size);
  return area;
}

}  // namespace qrxusers
