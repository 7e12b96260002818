// The list's Sort… command end to end through the real dialog, on SQLite
// and PostgreSQL: the chosen sort orders the list's first page (the list's
// own table through its alias, a joined table whose names need quotes),
// OK with an empty grid goes back to the default sort, and Cancel keeps
// the sort.
#include "SearchTestSupport.h"

#include "search/QRXSortWindow.h"

#include <QPushButton>

using namespace searchtest;

namespace {

class SortList : public SearchFixture {
protected:
  void SetUp() override {
    SearchFixture::SetUp();
    qrxsearch::registerSearchLayer();
  }
  void TearDown() override {
    CCQRXList::setSortDialogFactory({});
    SearchFixture::TearDown();
  }

  // Runs Sort… on the list; inside the dialog's loop, the rows are added
  // and the dialog ends with OK, or with Cancel.
  void sort(const QList<QStringList>& rows, bool ok = true) {
    QRXSortWindow* seen = nullptr;
    QTimer::singleShot(0, [&] {
      seen = qobject_cast<QRXSortWindow*>(QApplication::activeModalWidget());
      if (seen == nullptr) return;
      EXPECT_EQ(seen->mParentCCQRXList.data(), list);
      EXPECT_EQ(seen->windowModality(), Qt::WindowModal);
      EXPECT_EQ(seen->ListboxAdvancedSort()->RowCount(), 0);  // every use starts empty
      for (const QStringList& row : rows) seen->ListboxAdvancedSort()->AddRow(row);
      (ok ? seen->OKButton() : seen->CancelButton())->click();
    });
    ASSERT_TRUE(list->_EditionTrier_Action());
    ASSERT_NE(seen, nullptr) << "no sort dialog was shown";
  }
  // The album ids of the first page, top to bottom.
  QStringList ids() const {
    QStringList shown;
    const CommonListBox* grid = list->inListbox();
    for (qint64 r = 0; r < grid->RowCount(); ++r) shown << grid->Cell(r, 0);
    return shown;
  }
};

TEST_P(SortList, TheChosenSortOrdersTheFirstPageAndAnEmptyGridRestoresTheDefault) {
  albums();
  EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5"}));
  sort({{q("album.tracks"), q("Descending")}});
  EXPECT_EQ(list->mSortClause, q("al.tracks desc"));
  EXPECT_EQ(ids(), QStringList({"4", "2", "1", "3", "5"}));

  // A joined table whose names need quotes, then a tie-break; the album
  // without a genre sorts where the engine puts NULL.
  sort({{q("Music Genre.Name; Label"), q("Descending")}, {q("album.tracks"), q("ascending")}});
  EXPECT_EQ(list->mSortClause, q("\"Music Genre\".\"Name; Label\" desc,al.tracks asc"));
  QStringList withGenre = ids();
  withGenre.removeAll(q("4"));
  EXPECT_EQ(withGenre, QStringList({"5", "2", "3", "1"}));

  // Cancel keeps the sort.
  const QStringList sorted = ids();
  sort({{q("album.albumid"), q("Descending")}}, false);
  EXPECT_EQ(list->mSortClause, q("\"Music Genre\".\"Name; Label\" desc,al.tracks asc"));
  EXPECT_EQ(ids(), sorted);

  // Rows that resolve to nothing compose nothing: the default sort.
  sort({{q("album.title; DROP TABLE album"), q("Ascending")}, {QString(), QString()}});
  EXPECT_EQ(list->mSortClause, q("al.albumid asc"));
  EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5"}));

  sort({{q("album.price"), QString()}});
  sort({});
  EXPECT_EQ(list->mSortClause, q("al.albumid asc"));
  EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "5"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SortList,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL), engineName);

}  // namespace
