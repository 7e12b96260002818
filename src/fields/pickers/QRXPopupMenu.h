// QRXPopupMenu: a pop-up menu (a non-editable combo box) bound to one
// column of a page window's record; the column receives the code of the
// picked row or its text (see BoundChoiceBox). The track page's media type
// and genre are two of them, filled from their foreign tables.
//
// In search mode (LineTextForAllValues answers a text) the menu starts with
// an all-values row and a separator, every further row is tagged with the
// integer code of its foreign record, and ComposeSQLSearch turns the pick
// into a condition; SetValue and GetValue then exchange the tag as decimal
// text ("" for the all-values row).
//
// A menu on a window that is no page window fills nothing from the
// database and writes nothing. The events are virtuals with empty
// answers, raised at the steps of the same names.
#pragma once

#include "fields/BoundChoiceBox.h"

class QRXPopupMenu : public BoundChoiceBox {
  Q_OBJECT

public:
  explicit QRXPopupMenu(QWidget* parent = nullptr);

  // "(Table.Field=code) and (condition)", or with the row's text as a
  // quoted literal when texts are stored; empty for the all-values row or
  // none. searchText is not used.
  QString ComposeSQLSearch(const QString& condition, const QString& searchText);
  bool HasFirstLineSearchAll() const { return mHasFirstLineSearchAll; }

protected:
  // The menu's events.
  virtual void GotFocus() {}
  virtual void LostFocus() {}
  virtual void Open() {}
  virtual void UserChangedPopupMenuValue() {}
  virtual QString LineTextForAllValues() { return {}; }
  virtual void Change() {}

  void OpenRows() override;
  QString ValueOfRow(int row) const override;
  int RowOfValue(const QString& value) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void fillSearchRows(const QString& allValuesText);
  void onCurrentIndexChanged(int row);
  // The search-mode tag of a row, none for the all-values row, the
  // separator and an untagged row.
  std::optional<qint64> tagOfRow(int row) const;

  bool mHasFirstLineSearchAll = false;
};
