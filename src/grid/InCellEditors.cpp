// In-cell choice editors (see InCellEditors.h).
#include "grid/InCellEditors.h"

#include "grid/CommonListBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// Lays a combo box inside a small container so that a grid cell can be edited by choice. A user's
// change in the box runs NotifyAssociatedListbox(), which writes shownText() into the cell and
// reports it; GetValue() and GetKey() work back from that same text to the dictionary. The holder
// must set theRow and theColumn first, as both start at -1.
constexpr int kDesignWidth = 200;
constexpr int kDesignHeight = 22;
constexpr int kInnerHeight = 20;
}  // namespace

InCellEditor::InCellEditor(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent)
    : QWidget(parent), AssociatedListbox(grid), theValuesDict(values) {
  resize(kDesignWidth, kDesignHeight);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

void InCellEditor::fillRows() {
  const QSignalBlocker quiet(mBox);
  for (qsizetype i = 0; i < theValuesDict.count(); ++i) mBox->addItem(theValuesDict.value(i).toString());
}

void InCellEditor::NotifyAssociatedListbox() {
  if (!AssociatedListbox) return;
  AssociatedListbox->setCell(theRow, theColumn, shownText());
  AssociatedListbox->NotifyChange(theRow, theColumn, AssociatedListbox->Cell(theRow, theColumn));
}

// Returns the dictionary's own value, not the typed text: with "Red" offered, a typed "red" gives
// "Red".
QVariant InCellEditor::GetValue() const {
  const QString shown = shownText();
  for (qsizetype i = 0; i < theValuesDict.count(); ++i)
    if (theValuesDict.value(i).toString().compare(shown, Qt::CaseInsensitive) == 0) return theValuesDict.value(i);
  return QVariant();
}

// Works from the shown text alone, not the chosen row: with 1 → "A" and 2 → "A", picking the
// second row still gives key 1.
QVariant InCellEditor::GetKey() const {
  const QVariant value = GetValue();
  if (!value.isValid()) return QVariant();
  for (qsizetype i = 0; i < theValuesDict.count(); ++i)
    if (theValuesDict.value(i) == value) return theValuesDict.key(i);
  return QVariant();
}

// ------------------------------------------------------------- combo box

CCCombobox::CCCombobox(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent)
    : InCellEditor(values, grid, parent) {
  mBox = new QComboBox(this);
  mBox->setObjectName(QStringLiteral("CB"));
  // Must come before the completer calls below, as a box that is not editable has no completer.
  mBox->setEditable(true);
  mBox->setInsertPolicy(QComboBox::NoInsert);
  mBox->setGeometry(0, 0, kDesignWidth, kInnerHeight);
  fillRows();
  // Completion among the offered values, as the box's own completer does it.
  mBox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  mBox->completer()->setCompletionMode(QCompleter::InlineCompletion);
  connect(mBox, &QComboBox::editTextChanged, this, [this] { NotifyAssociatedListbox(); });
  // Picking the row already current can leave the text as it was, so editTextChanged stays silent
  // and only this signal reports the pick.
  connect(mBox, &QComboBox::activated, this, [this] { NotifyAssociatedListbox(); });
  mBox->setFocus();
}

void CCCombobox::SetTextAndFocus(const QString& text) {
  {
    // Showing the cell's own text is not a change of the cell.
    const QSignalBlocker quiet(mBox);
    // Clears the current row first; done after setEditText(), this could wipe the text just set.
    mBox->setCurrentIndex(-1);
    mBox->setEditText(text);
  }
  mBox->setFocus();
}

QString CCCombobox::shownText() const { return mBox->currentText(); }

void CCCombobox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Follows the container's width; the height stays that of the design.
  mBox->setGeometry(0, 0, width(), kInnerHeight);
}

// ------------------------------------------------------------ popup menu

CCPopupMenu::CCPopupMenu(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent)
    : InCellEditor(values, grid, parent) {
  mBox = new QComboBox(this);
  mBox->setObjectName(QStringLiteral("PM"));
  mBox->setGeometry(0, 1, kDesignWidth, kInnerHeight);
  fillRows();
  connect(mBox, &QComboBox::activated, this, [this] { NotifyAssociatedListbox(); });
}

void CCPopupMenu::SetTextAndFocus(const QString& text) {
  {
    const QSignalBlocker quiet(mBox);
    // Stays -1, which deselects, when no row matches; the loop stops at the first match, so of "a"
    // and "A" the upper one wins.
    int found = -1;
    for (int i = 0; i < mBox->count() && found < 0; ++i)
      if (mBox->itemText(i).compare(text, Qt::CaseInsensitive) == 0) found = i;
    mBox->setCurrentIndex(found);
  }
  mBox->setFocus();
}

QString CCPopupMenu::shownText() const { return mBox->currentIndex() < 0 ? QString() : mBox->currentText(); }

// At the design height of 22 the box gets 20; for a container lower than 2 the height is held at
// 0.
void CCPopupMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Anchored on all four sides, one pixel kept above and below.
  mBox->setGeometry(0, 1, width(), std::max(0, height() - 2));
}
