// What the tests of in-place editing, adding and the plus and minus
// buttons share: an owner that records the cell and adding events and
// answers what a test sets, and a table of every common column kind whose
// names need quoting, added to the list fixture's database.
#pragma once

#include "ListEditingSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace listtest {

class CellOwner : public EditingOwner {
public:
  // Cell events.
  bool stopWrite = false;
  std::optional<ChoiceDictionary> combo, popup;  // given for comboColumn / popupColumn
  qint64 comboColumn = -1, popupColumn = -1;
  QStringList asked;  // "ValuesForCombobox row,column,rowID" and the popup's
  bool BeforeCellAction(CCQRXList&, qint64 row, qint64 column, qint64 rowID) override {
    events << q("BeforeCellAction %1,%2,%3").arg(row).arg(column).arg(rowID);
    return stopWrite;
  }
  void AfterCellAction(CCQRXList&, qint64 row, qint64 column, qint64 rowID) override {
    events << q("AfterCellAction %1,%2,%3").arg(row).arg(column).arg(rowID);
  }
  std::optional<ChoiceDictionary> ValuesForCombobox(CCQRXList&, qint64 row, qint64 column, qint64 rowID) override {
    asked << q("ValuesForCombobox %1,%2,%3").arg(row).arg(column).arg(rowID);
    return column == comboColumn ? combo : std::nullopt;
  }
  std::optional<ChoiceDictionary> ValuesForPopupMenu(CCQRXList&, qint64 row, qint64 column, qint64 rowID) override {
    asked << q("ValuesForPopupMenu %1,%2,%3").arg(row).arg(column).arg(rowID);
    return column == popupColumn ? popup : std::nullopt;
  }

  // Adding: the page windows asked for (taken over), the default values.
  QStringList opened;  // "index table rowID"
  QMap<QString, QString> defaults;
  bool HandleOpenPageWindow(CCQRXList&, qint64 databaseIndex, const QString& table, qint64 rowID) override {
    opened << q("%1 %2 %3").arg(databaseIndex).arg(table).arg(rowID);
    return true;
  }
  void AddRecordDefaultValues(CCQRXList&, DatabaseRecord& record) override {
    events << q("AddRecordDefaultValues");
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) record.Column(it.key(), it.value());
  }
};

// A shown list that reports to a CellOwner, with the grid's editing state.
class CellListFixture : public ListFixture {
protected:
  // The list drawn in an active window, the events so far forgotten.
  CCQRXList& drawn(CCQRXList& l) {
    l.setListOwner(&cells);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    l.RedrawListbox(true, false);
    cells.events.clear();
    return l;
  }
  Utilitaires::CellCoordinates editing() { return grid().GetFocusedCell(); }
  // Escape in the open editor, if any.
  void endEditing() {
    if (!grid().isEditingCell()) return;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
  }

  CellOwner cells;
};

// A table of every common kind, with a table name and column names that
// SQL must quote, its system columns, and three rows.
inline QStringList kindsSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return {q(R"(
CREATE TABLE "Genre; Mix" (
  "Genre Id" %1,
  name VARCHAR(120),
  rating INTEGER,
  score DOUBLE PRECISION,
  price %2,
  active BOOLEAN,
  flag INTEGER,
  flagtext VARCHAR(8),
  released DATE,
  playtime %3,
  artistid INTEGER REFERENCES artist (artistid),
  _modificationdate %4,
  __last_user_id INTEGER
))")
              .arg(lite ? q("INTEGER PRIMARY KEY AUTOINCREMENT") : q("serial PRIMARY KEY"),
                   lite ? q("CURRENCY") : q("money"), lite ? q("TIME") : q("time"),
                   lite ? q("TIMESTAMP") : q("timestamptz")),
          q(R"(INSERT INTO "Genre; Mix" (name,rating,score,price,active,flag,flagtext,released,playtime,artistid)
VALUES ('Rock',5,1.5,2.5,%1,0,'%2','2020-01-05','10:30:00',1),
       ('Jazz',3,2.5,3,%3,1,'%4','2021-02-06','11:00:00',2),
       ('Blues',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL))")
              .arg(lite ? q("0") : q("false"), lite ? q("0") : q("false"), lite ? q("1") : q("true"),
                   lite ? q("1") : q("true"))};
}

// A CellListFixture whose database holds the kinds table too.
class KindsListFixture : public CellListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const QString& sql : kindsSchema(GetParam())) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db->Refresh(true);
  }
};

// Text of a column of a row of the kinds table read on the probe connection.
inline QString kindValue(recordstest::ScratchDatabase& scratch, const QString& column, qint64 id) {
  const RecordSetPtr rows = scratch.query(q("select %1 from \"Genre; Mix\" where \"Genre Id\"=%2").arg(column).arg(id));
  if (!rows || rows->RecordCount() != 1) return q("<no row>");
  const DatabaseField value = rows->IdxField(1);
  return value.IsNull() ? q("<NULL>") : value.StringValue();
}

}  // namespace listtest
