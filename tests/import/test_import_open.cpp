// The built-in module run from a real record list: the window it opens on
// the file, with the list's database, table and file set before the
// exploration, shown in front; two imports open at once.
#include "ImportTestSupport.h"

#include <QCheckBox>

namespace {

using namespace importtest;

class ImportOpen : public ImportFixture {
protected:
  std::shared_ptr<QRXImportTabuledText> builtInModule() {
    app->DefineImportModules();
    EXPECT_EQ(app->mImportModules.size(), 1u);
    return std::dynamic_pointer_cast<QRXImportTabuledText>(app->mImportModules.front());
  }
};

TEST_P(ImportOpen, RunImportOpensTheWindowOnTheListsTableDatabaseAndFile) {
  CCQRXList& list = albums();
  auto module = builtInModule();
  ASSERT_NE(module, nullptr);
  module->mCCQRXList = &list;
  const QString file = importFile(q("albums.txt"), q("3\tKind of Blue\r4\tHighway 61\r"));
  module->RunImport(file, list.mRealTableName());

  ASSERT_EQ(importWindows().size(), 1u);
  WindowImportTabuledText& w = *importWindows().front();
  EXPECT_EQ(w.windowTitle(), q("Import a Tabuled Text File in album"));
  EXPECT_EQ(w.mDatabase, db);
  EXPECT_EQ(w.mDestinationTable, q("album"));
  EXPECT_EQ(w.mParent.data(), &list);
  EXPECT_EQ(w.inputFile, file);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(w.cbGroupInsert()->isChecked(), isPostgres());
  // The exploration ran with the four set (it is not built yet and says so).
  EXPECT_EQ(dialogs().shownTexts().size(), 1);
  EXPECT_TRUE(dialogs().shownTexts().front().startsWith(q("InputFileToSourceDB: ")));
  EXPECT_EQ(scratch.count(q("album")), 2);
}

TEST_P(ImportOpen, TwoImportsOpenAtOnceEachWithItsOwnFileAndTable) {
  CCQRXList& list = albums();
  auto module = builtInModule();
  module->mCCQRXList = &list;
  const QString first = importFile(q("first.txt"), q("3\tKind of Blue\r"));
  const QString second = importFile(q("second; \"quoted\" name.txt"), q("5\tBitches Brew\r"));
  module->RunImport(first, q("album"));
  module->RunImport(second, q("Music Genre"));

  const auto windows = importWindows();
  ASSERT_EQ(windows.size(), 2u);
  QStringList opened;
  for (WindowImportTabuledText* w : windows) opened << w->mDestinationTable + q(" <- ") + w->inputFile;
  opened.sort();
  EXPECT_EQ(opened, (QStringList{q("Music Genre <- ") + second, q("album <- ") + first}));
  EXPECT_NE(windows[0]->ListMappings(), windows[1]->ListMappings());
  // The module keeps no window: closing one leaves the other.
  windows[0]->close();
  EXPECT_EQ(importWindows().size(), 1u);
  EXPECT_EQ(module->mCCQRXList.data(), &list);
}

INSTANTIATE_TEST_SUITE_P(Import, ImportOpen, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
