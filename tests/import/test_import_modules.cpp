// The import module and option bases with fake classes, the built-in module
// as the layer registers it, and the options the import window offers for
// a destination field.
#include "ImportTestSupport.h"

namespace {

using namespace importtest;

// An option for the fields of one table, tagged, recording the database it
// had each time it was asked.
class TableOption : public QRXImportOption {
public:
  TableOption(const QString& table, const QString& tag) : mTable(table), mTag(tag) {}
  QStringList asked;  // "table.field@database name"

protected:
  bool IsOptionAvailableToTableField(const QString& tableFieldName, const std::shared_ptr<QRXField>& field) override {
    // The call is logged before the answer is worked out, so a refused field leaves an entry too;
    // without a database the entry ends in "@none".
    asked << tableFieldName + q("@") + (mDatabase ? mDatabase->mDisplayedName : q("none"));
    // The table is the text before the first dot, so "Music Genre.Name; Label" is compared as
    // "Music Genre", in any case. A null field is refused whatever its name.
    return field && tableFieldName.section(u'.', 0, 0).compare(mTable, Qt::CaseInsensitive) == 0;
  }
  QString DisplayName() override { return q("Upper case for ") + mTable; }
  QString TagOfOption() override { return mTag; }
  QVariant ExecuteOption(const QString& source) override { return source.toUpper(); }

private:
  QString mTable;
  QString mTag;
};

// An option and a module that answer none of their events.
class SilentOption : public QRXImportOption {};
// Stands for a program's own module below, and shows what the base class does when nothing is
// overridden.
class SilentModule : public QRXImportClass {};

// Overrides the protected event alone; the test reads its answer through the public
// GetAllowedFileTypes().
class FileTypesModule : public QRXImportClass {
protected:
  QString AllowedFileTypes() override { return q("Text (*.txt *.tab)"); }
};

class ImportModules : public ImportFixture {};

TEST_P(ImportModules, AnOptionAnswersThroughItsEventsAndIsFoundByItsTagInAnyCase) {
  auto upper = std::make_shared<TableOption>(q("album"), q("ABC"));
  auto silent = std::make_shared<SilentOption>();
  app->AddImportOption(silent);
  app->AddImportOption(upper);
  app->AddImportOption(upper);  // the same object again
  // Three calls leave two entries, since an option already in the list is not added again.
  ASSERT_EQ(app->mImportOptions.size(), 2u);

  EXPECT_EQ(app->GetImportOptionByTag(q("abc")), upper);
  EXPECT_EQ(app->GetImportOptionByTag(q("Abc")), upper);
  // The silent option is registered and its tag is empty, yet an empty tag must find nothing
  // rather than match it.
  EXPECT_EQ(app->GetImportOptionByTag(QString()), nullptr);
  EXPECT_EQ(app->GetImportOptionByTag(q("abd")), nullptr);
  EXPECT_EQ(app->ExecuteOptionImport(q("abc"), q("blue train")).toString(), q("BLUE TRAIN"));
  // With no option to run, the result is an invalid QVariant, which a caller can tell from an
  // empty text.
  EXPECT_FALSE(app->ExecuteOptionImport(q("xyz"), q("blue train")).isValid());
  EXPECT_EQ(upper->GetDisplayName(), q("Upper case for album"));

  // Unanswered events: never offered, no name, no tag, no value.
  const auto title = db->GetField(q("album.title"));
  EXPECT_FALSE(silent->CheckIsOptionAvailableToTableField(q("album.title"), title));
  // This overload hands over the database before the option is asked, so it stays set on an option
  // that then refuses the field.
  EXPECT_FALSE(silent->CheckIsOptionAvailableToTableField(db, q("album.title"), title));
  EXPECT_EQ(silent->mDatabase, db);  // kept even so
  EXPECT_TRUE(silent->GetDisplayName().isEmpty());
  EXPECT_TRUE(silent->GetTagOfOption().isEmpty());
  EXPECT_FALSE(silent->GetValueToImport(q("x")).isValid());
}

TEST_P(ImportModules, AskingWithoutADatabaseKeepsTheOneGivenBefore) {
  auto upper = std::make_shared<TableOption>(q("album"), q("ABC"));
  // Set before the first question, because the option writes this name into its log as it is
  // asked.
  db->mDisplayedName = q("store");
  const auto title = db->GetField(q("album.title"));
  EXPECT_TRUE(upper->CheckIsOptionAvailableToTableField(db, q("album.title"), title));
  // Neither a null database nor the overload without one may clear the stored pointer; if either
  // did, its log entry would read "album.title@none".
  EXPECT_TRUE(upper->CheckIsOptionAvailableToTableField(nullptr, q("album.title"), title));
  EXPECT_TRUE(upper->CheckIsOptionAvailableToTableField(q("album.title"), title));
  EXPECT_EQ(upper->asked, (QStringList{q("album.title@store"), q("album.title@store"), q("album.title@store")}));
  EXPECT_EQ(upper->mDatabase, db);
}

TEST_P(ImportModules, TheWindowOffersAnOptionOnlyWhereItAppliesAndWithItsDatabase) {
  auto albums = std::make_shared<TableOption>(q("album"), q("A"));
  auto genres = std::make_shared<TableOption>(q("Music Genre"), q("G"));
  app->AddImportOption(albums);
  app->AddImportOption(genres);
  app->AddImportOption(std::make_shared<SilentOption>());
  db->mDisplayedName = q("store");

  WindowImportTabuledText window;
  window.Constructor(false);
  window.mDatabase = db;
  const auto offered = window.AvailableImportOptions(q("album.title"), db->GetField(q("album.title")));
  EXPECT_EQ(offered, (std::vector<QRXImportOptionPtr>{albums}));
  // Table and field are passed apart here, as the field's own name holds a semicolon and a space.
  const auto forGenre = window.AvailableImportOptions(q("Music Genre.Name; Label"),
                                                      db->GetField(q("Music Genre"), q("Name; Label")));
  EXPECT_EQ(forGenre, (std::vector<QRXImportOptionPtr>{genres}));
  // Every option was asked, with the window's database already kept.
  EXPECT_EQ(albums->asked, (QStringList{q("album.title@store"), q("Music Genre.Name; Label@store")}));
  EXPECT_EQ(genres->mDatabase, db);
}

TEST_P(ImportModules, TheBaseModuleSaysItMustBeOverriddenAndAsksItsSubclassForFileTypes) {
  SilentModule module;
  module.RunImport(scratch.path(), q("album"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages.front().message, q("You must override this function !"));
  EXPECT_TRUE(dialogs().messages.front().explanation.isEmpty());
  // The message is all the base run does; the fixture's two albums are still the only ones.
  EXPECT_EQ(scratch.count(q("album")), 2);
  EXPECT_FALSE(module.CanImportToTable(q("album")));
  EXPECT_TRUE(module.GetAllowedFileTypes().isEmpty());
  EXPECT_EQ(FileTypesModule().GetAllowedFileTypes(), q("Text (*.txt *.tab)"));
}

TEST_P(ImportModules, TheBuiltInModuleTakesEveryTableButIsNeverOfferedByFileImport) {
  app->AddImportModule(std::make_shared<SilentModule>());  // a program's module before the start-up's
  // At this point back() is the program's module; after DefineImportModules() it is the built-in
  // one, which is appended behind it.
  app->mImportModules.back()->mDisplayName = q("Program Import");
  app->mImportModules.back()->mCanImportToApplication = true;
  app->DefineImportModules();
  ASSERT_EQ(app->mImportModules.size(), 2u);
  const QRXImportClassPtr builtIn = app->mImportModules.back();
  EXPECT_EQ(builtIn->className(), q("QRXImportTabuledText"));
  EXPECT_EQ(builtIn->mDisplayName, q("Import Tabuled Text File\u2026"));
  // This flag keeps the built-in module out of the File > Import list checked below, where the
  // program's module, with the flag set, appears.
  EXPECT_FALSE(builtIn->mCanImportToApplication);
  EXPECT_TRUE(builtIn->mOpenFileAtImport);
  for (const QString& table : {q("album"), q("Music Genre"), q("no such table"), QString()})
    EXPECT_TRUE(builtIn->CanImportToTable(table)) << table.toStdString();
  // The yes comes from the built-in module, as a SilentModule refuses every table: one accepting
  // module is enough.
  EXPECT_TRUE(app->CanImportToTable(q("album")));

  // Registered twice (the same object): listed once.
  app->AddImportModule(builtIn);
  EXPECT_EQ(app->mImportModules.size(), 2u);

  // File > Import lists the program's module only; cancelling it ends there.
  app->_FichierImporter_Action();
  // The module is chosen before a file is asked for, so a cancelled choice leaves no file request
  // and no window.
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  EXPECT_EQ(dialogs().choiceRequests.front().rows, (std::vector<QStringList>{{q("Program Import")}}));
  EXPECT_TRUE(dialogs().fileRequests.empty());
  EXPECT_TRUE(importWindows().empty());
}

TEST_P(ImportModules, TheApplicationsWishForTheFirstLineButtonLeavesItHidden) {
  struct Program : apptest::ScriptedApp {
    bool Hook_ShowCreateFieldsFromHeadersTextImport() override { return true; }
  };
  // Destroys the fixture's application before the new one is built; assigning directly would
  // construct the second while the first still existed.
  app.reset();
  app = std::make_unique<Program>();
  app->DefineImportModules();
  ASSERT_EQ(app->mImportModules.size(), 1u);
  QRXImportClassPtr builtIn = app->mImportModules.front();
  // The list must be set before RunImport(), which opens no window without one.
  builtIn->mCCQRXList = &albums();
  builtIn->RunImport(importFile(q("in.txt"), q("1\tBlue\r")), q("album"));
  ASSERT_EQ(importWindows().size(), 1u);
  EXPECT_FALSE(importWindows().front()->BtnFirstLineIsColumnName()->isVisible());
}

// Each run lacks one thing: first the list, then the file, and last a list of the right kind, as
// listWindow replaces the record list while the file is valid again. All three end without a
// message, so the checks can wait until after the last.
TEST_P(ImportModules, WithoutAListOrAFileTheBuiltInModuleOpensNothing) {
  QRXImportTabuledText module;
  module.Constructor(false, false);
  const QString file = importFile(q("in.txt"), q("1\tBlue\r"));
  module.RunImport(file, q("album"));  // no list
  module.mCCQRXList = &albums();
  module.RunImport(QString(), q("album"));  // no file
  module.mCCQRXList = &listWindow;          // not a record list
  module.RunImport(file, q("album"));
  EXPECT_TRUE(importWindows().empty());
  EXPECT_TRUE(dialogs().messages.empty());
}

// These tests run on SQLite alone; an engine added to this list would run each of them once more
// on it.
INSTANTIATE_TEST_SUITE_P(Import, ImportModules, testing::Values(Engine::SQLite), engineName);

}  // namespace
