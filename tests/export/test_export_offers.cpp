// The export module base and its offers, with fake modules: File > Export
// offers the modules flagged for the application (one without a dialog,
// several in registry order, Cancel runs nothing) and runs them on no list;
// the database a module reads through its list; a module that does not
// override RunExport; and the layer's registration of the table export.
#include "app/AppTestSupport.h"
#include "export/ExportLayerRegistration.h"
#include "export/FileTypesExportText.h"
#include "export/QRXExportTabuledText.h"
#include "list/CCQRXList.h"

#include <QWidget>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList gRuns;

class FakeExport : public QRXExportClass {
public:
  FakeExport(const QString& name, bool app) {
    mDisplayName = name;
    mCanExportFromApplication = app;
  }
  void RunExport(const QString& table) override {
    gRuns << q("%1 [%2] list %3 db %4")
                 .arg(mDisplayName, table, mCCQRXList ? q("set") : q("none"))
                 .arg(GetDatabaseIndex());
  }
};

class ExportOffers : public apptest::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    gRuns.clear();
    for (const char* name : {"one.sqlite", "two.sqlite"}) {
      auto file = SQLiteDatabase::create(sqliteFile(q(name)));
      ASSERT_TRUE(file->CreateDatabaseFile());
      ASSERT_TRUE(
          file->SQLExecute(q("CREATE TABLE album (\n  albumid INTEGER PRIMARY KEY,\n  title VARCHAR(160)\n);")));
      file->Close();
    }
    program = &makeApp();
    QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(sqliteFile(q("one.sqlite"))), q("one"), false);
    QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(sqliteFile(q("two.sqlite"))), q("two"), false);
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  void choose(std::optional<int> row) {
    dialogs().choiceAnswers.push_back(row ? std::optional<QList<int>>(QList<int>{*row}) : std::nullopt);
  }
  QStringList offered() {
    if (dialogs().choiceRequests.empty()) return {q("no chooser")};
    QStringList rows;
    for (const QStringList& row : dialogs().choiceRequests.back().rows) rows << row.join(u'\t');
    return rows;
  }
  QRXApplication* program = nullptr;
};

TEST_F(ExportOffers, FileExportOffersFlaggedModulesInOrderAndRunsThemOnNoList) {
  auto tabs = std::make_shared<FakeExport>(q("Tabs"), true);
  program->AddExportModule(tabs);
  program->AddExportModule(std::make_shared<FakeExport>(q("Records only"), false));
  program->AddExportModule(tabs);  // the same object is offered once

  // One module: no dialog. A list left from an earlier run from a list is
  // cleared: the module reads database 1.
  QWidget window;
  CCQRXList earlier(&window);
  earlier.mListDatabaseIndex = 2;
  tabs->mCCQRXList = &earlier;
  EXPECT_EQ(tabs->GetDatabaseIndex(), 2);
  program->_FichierExporter_Action();
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  EXPECT_EQ(gRuns, QStringList{q("Tabs [] list none db 1")});

  // Several: chosen among them in registry order; Cancel runs nothing.
  program->AddExportModule(std::make_shared<FakeExport>(q("Second"), true));
  program->AddExportModule(std::make_shared<FakeExport>(q("tabs"), true));  // same name, other module
  choose(std::nullopt);
  program->_FichierExporter_Action();
  EXPECT_EQ(offered(), (QStringList{q("Tabs"), q("Second"), q("tabs")}));
  EXPECT_EQ(gRuns.size(), 1);
  choose(0);
  program->_FichierExporter_Action();
  EXPECT_EQ(gRuns,
            (QStringList{q("Tabs [] list none db 1"), q("Tabs [] list none db 1"), q("tabs [] list none db 1")}));
}

TEST_F(ExportOffers, AModuleReadsItsListsDatabaseOrTheFirst) {
  FakeExport module(q("Tabs"), true);
  EXPECT_EQ(module.GetDatabaseIndex(), 1);
  EXPECT_EQ(module.GetDatabase(), QRXDatabaseModule::QRXGetDatabase(1));
  QWidget window;
  auto* list = new CCQRXList(&window);
  list->mListDatabaseIndex = 2;
  module.mCCQRXList = list;
  EXPECT_EQ(module.GetDatabaseIndex(), 2);
  EXPECT_EQ(module.GetDatabase(), QRXDatabaseModule::QRXGetDatabase(2));
  list->mListDatabaseIndex = 7;  // not registered
  EXPECT_EQ(module.GetDatabase(), nullptr);
  EXPECT_EQ(module.GetDatabaseIndex(), -1);
  delete list;  // a closed list reads as none
  EXPECT_EQ(module.GetDatabaseIndex(), 1);
}

TEST_F(ExportOffers, AModuleWithoutItsOwnRunTellsTheProgrammer) {
  QRXExportClass base;
  EXPECT_FALSE(base.CanExportFromTable(q("album")));
  base.RunExport(q("album"));
  EXPECT_EQ(dialogs().shownTexts(), QStringList{q("You must override this function !")});
}

TEST_F(ExportOffers, TheLayerRegistersTheTableExport) {
  qrxexport::registerExportLayer();
  const QRXExportClassPtr module = framework().newExportModule(q("QRXExportTabuledText"));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->mDisplayName, q("Export Tabuled Text File…"));
  EXPECT_TRUE(module->mCanExportFromApplication);
  EXPECT_TRUE(module->CanExportFromTable(q("anything")));
  EXPECT_NE(framework().newExportModule(q("QRXExportTabuledText")), module);  // one object per registry
  EXPECT_EQ(FileTypesExportText::TextCommaSeparatedValues().name, q("text/comma-separated-values"));
}

}  // namespace
