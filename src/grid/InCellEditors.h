// The choice editors a grid lays over one of its cells: CCCombobox (free
// text with completion among the offered values) and CCPopupMenu (one of
// the offered values). The holder supplies the values as key → shown value;
// each change in the editor writes the shown text into the cell and tells
// the grid, and the holder asks for the key of what is shown.
//
// Both are small containers, as designed 200 × 22, that the grid resizes to
// the cell when it places them. They do not take the focus themselves; the
// inner control does.
#pragma once

#include "grid/GridTypes.h"

#include <QPointer>
#include <QWidget>

class CommonListBox;
class QComboBox;

class InCellEditor : public QWidget {
  Q_OBJECT
public:
  qint64 theRow = -1;
  qint64 theColumn = -1;
  QPointer<CommonListBox> AssociatedListbox;
  ChoiceDictionary theValuesDict;

  // Writes the shown text into the grid's cell and tells the grid.
  void NotifyAssociatedListbox();
  // The first offered value whose text equals the shown text, ignoring case;
  // invalid when none does.
  QVariant GetValue() const;
  // The first key whose value equals GetValue(); invalid when none does.
  QVariant GetKey() const;

  virtual void SetTextAndFocus(const QString& text) = 0;
  // The text the editor writes into the cell.
  virtual QString shownText() const = 0;
  QComboBox* box() const { return mBox; }

protected:
  InCellEditor(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent);
  void fillRows();
  QComboBox* mBox = nullptr;
};

class CCCombobox : public InCellEditor {
  Q_OBJECT
public:
  CCCombobox(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent = nullptr);
  QComboBox* CB() const { return mBox; }
  // Any text, offered or not, then the focus.
  void SetTextAndFocus(const QString& text) override;
  QString shownText() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
};

class CCPopupMenu : public InCellEditor {
  Q_OBJECT
public:
  CCPopupMenu(const ChoiceDictionary& values, CommonListBox* grid, QWidget* parent = nullptr);
  QComboBox* PM() const { return mBox; }
  // Selects the first row whose text equals the text, ignoring case (no row
  // when none does), then the focus.
  void SetTextAndFocus(const QString& text) override;
  QString shownText() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
};
