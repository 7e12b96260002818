// The built-in module run from a real record list: the window it opens on
// the file, with the list's database, table and file set before the
// exploration, shown in front; two imports open at once.
#include "ImportTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <optional>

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
  // The exploration ran on the file: guessed, cut into "source", shown.
  EXPECT_TRUE(dialogs().shownTexts().isEmpty());
  EXPECT_EQ(w.LabelEncodage()->text(), q("ASCII"));
  EXPECT_EQ(w.LabelNbFields()->text(), q("2  Fields"));
  EXPECT_EQ(w.LabelNbRecords()->text(), q("2  Records"));
  EXPECT_EQ(w.PopupMenuSeparators()->currentIndex(), 0);
  ASSERT_NE(w.mSourceDB, nullptr);
  EXPECT_EQ(w.mNumberOfSourceFields, 2);
  EXPECT_EQ(w.ListMappings()->Cell(0, 0), q("3"));
  EXPECT_EQ(w.ListMappings()->Cell(1, 0), q("Kind of Blue"));
  EXPECT_EQ(w.DCSource()->mCaption, q("1/2"));
  // Nothing is written to the destination before Import.
  EXPECT_EQ(scratch.count(q("album")), 2);
}

// A file that cannot be imported is said in one message naming it, and no
// window opens: one that cannot be read, an empty one, and one whose text
// holds a NUL (in UTF-8 or UTF-16), which would lose the values after it.
TEST_P(ImportOpen, AFileThatCannotBeImportedOpensNoWindowAndSaysWhy) {
  CCQRXList& list = albums();
  auto module = builtInModule();
  module->mCCQRXList = &list;
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar c : q("a\tb\rc") + QChar(0) + q("d\te\r")) utf16.append(reinterpret_cast<const char*>(&c), 2);
  const QString nul = q("It holds a NUL character, which no text file holds.");
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no file
    QString message;
    QString explanation;  // empty: any reason
  };
  const std::vector<Case> cases = {
      {"missing.txt", std::nullopt, q("The import file cannot be read: "), {}},
      {"empty.txt", QByteArray(), q("The import file is empty: "), q("")},
      {"nul.txt", QByteArray("Abba\tABBA\rBeat\0les\tx\rCCR\ty\r", 27), q("The import file is not a text file: "), nul},
      {"nul16.txt", utf16, q("The import file is not a text file: "), nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().messages.clear();
    const QString path = c.bytes ? writeBytes(q(c.name), *c.bytes) : dir.filePath(q(c.name));
    module->RunImport(path, q("album"));
    EXPECT_TRUE(importWindows().empty());
    ASSERT_EQ(dialogs().messages.size(), 1u);
    EXPECT_EQ(dialogs().messages[0].message, c.message + path);
    if (c.explanation.isNull()) {
      EXPECT_FALSE(dialogs().messages[0].explanation.isEmpty());
    } else {
      EXPECT_EQ(dialogs().messages[0].explanation, c.explanation);
    }
  }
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
  // Each window explored its own file into a source of its own.
  ASSERT_NE(windows[0]->mSourceDB, nullptr);
  ASSERT_NE(windows[1]->mSourceDB, nullptr);
  EXPECT_NE(windows[0]->mSourceDB, windows[1]->mSourceDB);
  QStringList firstValues;
  for (WindowImportTabuledText* w : windows)
    firstValues << w->ListMappings()->Cell(0, 0) + q(" ") + w->ListMappings()->Cell(1, 0);
  firstValues.sort();
  EXPECT_EQ(firstValues, (QStringList{q("3 Kind of Blue"), q("5 Bitches Brew")}));
  // The module keeps no window: closing one leaves the other.
  windows[0]->close();
  EXPECT_EQ(importWindows().size(), 1u);
  EXPECT_EQ(module->mCCQRXList.data(), &list);
}

INSTANTIATE_TEST_SUITE_P(Import, ImportOpen, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
