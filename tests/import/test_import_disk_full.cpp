// An import into an SQLite file that has no room left part way through the
// rows (the connection's max_page_count stands for a full disk: SQLite
// answers SQLITE_FULL either way): the run ends with one alert saying it
// was cut short, that nothing of it was written and that the disk is
// full; the table holds what it held and the list keeps its rows.
#include "ImportRunSupport.h"

namespace {

using namespace importtest;

class ImportDiskFull : public ImportRunFixture {};

TEST_P(ImportDiskFull, TheRunCutShortSaysTheDiskIsFullAndWritesNothing) {
  CCQRXList& list = sales();
  ASSERT_EQ(list.inListbox()->RowCount(), 2);
  RecordSetPtr pages = db->SQLSelect(q("PRAGMA page_count"));
  ASSERT_TRUE(pages && !pages->IsEOF());
  const qint64 used = pages->IdxField(1).IntegerValue();
  ASSERT_TRUE(db->SQLExecute(q("PRAGMA max_page_count = ") + QString::number(used + 2)));
  prepare(q("sale"), 2, lines(3000), {{q("sale.note"), {}, {}}});

  pressImport();

  const QStringList said = shown();
  ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.first().startsWith(q("The import was cut short: nothing of it was written. The disk holding the "
                                        "database is full.")))
      << said.first().toStdString();
  EXPECT_TRUE(windowClosed());
  EXPECT_EQ(list.inListbox()->RowCount(), 2);
  EXPECT_EQ(scratch.count(q("sale")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportDiskFull, testing::Values(Engine::SQLite), engineName);

}  // namespace
