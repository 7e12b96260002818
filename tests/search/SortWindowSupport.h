// Shared set-up of the sort dialog's tests: the music store of the find
// rows' tests (a second database with a table of its own), and a sort
// dialog attached to a record list, shown offscreen.
#pragma once

#include "FindRowsSupport.h"

#include "search/QRXSortWindow.h"

namespace sortwindow {

using findrows::q;

class SortWindowTest : public findrows::FindRows {
protected:
  void TearDown() override {
    s.reset();
    findrows::FindRows::TearDown();
  }

  QRXSortWindow& openSort() {
    s = std::make_unique<QRXSortWindow>();
    s->attach(*list);
    s->QDialog::show();
    return *s;
  }

  CommonListBox& rows() const { return *s->ListboxAdvancedSort(); }
  QStringList row(qint64 r) const { return {rows().Cell(r, 0), rows().Cell(r, 1)}; }
  QList<QStringList> allRows() const {
    QList<QStringList> all;
    for (qint64 r = 0; r < rows().RowCount(); ++r) all << row(r);
    return all;
  }
  void clickSort(qint64 r, qint64 column) {
    qrxtest::doubles().clock->advanceMs(2000);
    const QRect cell = rows().visualRect(rows().model()->index(int(r), int(column)));
    QTest::mouseClick(rows().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  std::unique_ptr<QRXSortWindow> s;
};

}  // namespace sortwindow
