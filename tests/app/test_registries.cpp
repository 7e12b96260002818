// The module registries: built-ins first (made through the framework
// registry), then the program's modules; adding once, removing by class
// name, the Boolean queries that ask every module, search extensions and
// import options by tag.
#include "AppTestSupport.h"

namespace {

using apptest::AppTest;

// Fake modules named as the built-ins, counting the questions they get.
struct QRXImportTabuledText : QRXImportClass {
  // The flag comes from the factory's second argument, so the answer of CanImportToApplication
  // shows what the program passed when it made the module.
  explicit QRXImportTabuledText(bool toApplication) { mCanImportToApplication = toApplication; }
  bool CanImportToTable(const QString&) override { return true; }
};
// The only export fake that sets the application flag, so a true CanExportFromApplication after
// the built-ins are defined comes from this module.
struct QRXExportTabuledText : QRXExportClass {
  QRXExportTabuledText() { mCanExportFromApplication = true; }
  bool CanExportFromTable(const QString&) override { return true; }
};
struct QRXExportRecords : QRXExportClass {
  bool CanExportFromTable(const QString&) override { return true; }
};
struct QRXExportTabuledTextColonnesListe : QRXExportClass {};
// Derived from QRXExportRecords yet with a class name of its own, which lets the removal test tell
// matching by name from matching by type.
struct SpecialExportRecords : QRXExportRecords {};
struct QRXPrintAutomaticReport : QRXPrintClass {
  bool CanPrintFromTable(const QString&) override { return true; }
};
struct QRXPrintPage : QRXPrintClass {
  bool CanPrintFromTable(const QString&) override { return true; }
};
// Counts how often it is asked, so a test can see whether a query stopped at the first true
// answer.
struct CountingPrint : QRXPrintClass {
  int asked = 0;
  bool answer = false;
  bool CanPrintFromApplication() override {
    ++asked;
    return answer;
  }
};
// Answers for the exact, lower case table name only.
struct ArtistSearch : QRXSearchExtension {
  bool CanSearchIntoTable(const QString& table) override { return table == QLatin1String("artist"); }
};
// The imported value is prefixed with the option's own tag, so a result such as UPPER:v tells
// which option produced it. The counter shows whether a lookup reached the option at all.
struct TaggedOption : QRXImportOption {
  QString tag;
  int asked = 0;
  explicit TaggedOption(const QString& t) : tag(t) {}
  QString GetTagOfOption() override {
    ++asked;
    return tag;
  }
  QVariant GetValueToImport(const QString& source) override { return tag + QLatin1Char(':') + source; }
};

// Fills the framework registry with factories, not with modules: each call of a factory makes a
// new object. The pointer is kept inside the import factory, so what it points to must live as
// long as that factory may be called; null means the caller does not want the value.
void registerBuiltIns(std::optional<bool>* createFieldsSeen = nullptr) {
  FrameworkRegistry& f = framework();
  f.newTabuledTextImport = [createFieldsSeen](bool createFields, bool toApplication) {
    if (createFieldsSeen) *createFieldsSeen = createFields;
    return std::make_shared<QRXImportTabuledText>(toApplication);
  };
  f.exportModules[QStringLiteral("QRXExportTabuledText")] = [] { return std::make_shared<QRXExportTabuledText>(); };
  f.exportModules[QStringLiteral("QRXExportRecords")] = [] { return std::make_shared<QRXExportRecords>(); };
  f.exportModules[QStringLiteral("QRXExportTabuledTextColonnesListe")] = [] {
    return std::make_shared<QRXExportTabuledTextColonnesListe>();
  };
  f.printModules[QStringLiteral("QRXPrintAutomaticReport")] = [] {
    return std::make_shared<QRXPrintAutomaticReport>();
  };
  f.printModules[QStringLiteral("QRXPrintPage")] = [] { return std::make_shared<QRXPrintPage>(); };
}

template <typename T>
QStringList classNames(const std::vector<std::shared_ptr<T>>& registry) {
  // Keeps the registry's order, so comparing the names also checks the order of registration.
  QStringList names;
  for (const auto& m : registry) names << m->className();
  return names;
}

TEST_F(AppTest, BuiltInsComeFirstAndAnswerTheApplicationLevelQueries) {
  std::optional<bool> createFields;
  registerBuiltIns(&createFields);
  // The hook adds its module while the export modules are being defined; the expected list below
  // has it last, after the three built-ins.
  struct Program : apptest::ScriptedApp {
    void Hook_DefineApplicationExportModules() override { AddExportModule(std::make_shared<SpecialExportRecords>()); }
  } program;
  program.DefineImportModules();
  program.DefineImportOptions();
  program.DefineExportModules();
  program.DefinePrintModules();
  program.DefineSearchExtensionModules();

  EXPECT_EQ(createFields, std::optional<bool>(false));  // the hook unanswered
  EXPECT_EQ(classNames(program.mImportModules), QStringList{"QRXImportTabuledText"});
  EXPECT_EQ(classNames(program.mExportModules),
            (QStringList{"QRXExportTabuledText", "QRXExportRecords", "QRXExportTabuledTextColonnesListe",
                         "SpecialExportRecords"}));
  EXPECT_EQ(classNames(program.mPrintModules), (QStringList{"QRXPrintAutomaticReport", "QRXPrintPage"}));
  // False because the program passed false to the import factory. The print query is false as
  // well, since neither print fake overrides CanPrintFromApplication, although both accept any
  // table.
  EXPECT_FALSE(program.CanImportToApplication());
  EXPECT_TRUE(program.CanExportFromApplication());
  EXPECT_FALSE(program.CanPrintFromApplication());
  EXPECT_TRUE(program.CanPrintFromTable(QStringLiteral("anything")));
  EXPECT_TRUE(program.CanImportToTable(QStringLiteral("anything")));
  EXPECT_TRUE(program.GetSearchExtensionsForTable(QStringLiteral("artist")).empty());
  EXPECT_EQ(program.GetImportOptionByTag(QStringLiteral("x")), nullptr);

  // A second definition registers a second set of new objects.
  program.DefinePrintModules();
  // Duplicates are judged by object and not by class, so the two fresh print modules join the two
  // already there.
  EXPECT_EQ(program.mPrintModules.size(), 4u);
}

// Relies on the framework registry being empty when a test begins, as registerBuiltIns is not
// called here. Defining modules without factories must then leave the lists empty and the queries
// false.
TEST_F(AppTest, WithoutTheUpperLayersNoBuiltInIsRegistered) {
  apptest::ScriptedApp program;
  program.DefineImportModules();
  program.DefineExportModules();
  program.DefinePrintModules();
  EXPECT_TRUE(program.mImportModules.empty());
  EXPECT_TRUE(program.mExportModules.empty());
  EXPECT_TRUE(program.mPrintModules.empty());
  EXPECT_FALSE(program.CanExportFromApplication());
}

// Identity decides: null and a pointer already in the list are ignored, while another object of
// the same class is accepted, which takes the export list from 1 to 2.
TEST_F(AppTest, AddingIgnoresNothingAndTheSameObjectTwice) {
  apptest::ScriptedApp program;
  auto records = std::make_shared<QRXExportRecords>();
  program.AddExportModule(records);
  program.AddExportModule(nullptr);
  program.AddExportModule(records);
  ASSERT_EQ(program.mExportModules.size(), 1u);
  program.AddExportModule(std::make_shared<QRXExportRecords>());
  EXPECT_EQ(program.mExportModules.size(), 2u);
  auto option = std::make_shared<TaggedOption>(QStringLiteral("t"));
  program.AddImportOption(option);
  program.AddImportOption(option);
  program.AddSearchExtension(nullptr);
  EXPECT_EQ(program.mImportOptions.size(), 1u);
  EXPECT_TRUE(program.mSearchExtensions.empty());
}

TEST_F(AppTest, RemovingByClassNameTakesEveryModuleOfThatClassOnly) {
  registerBuiltIns();
  apptest::ScriptedApp program;
  program.DefineExportModules();
  program.AddExportModule(std::make_shared<QRXExportRecords>());
  program.AddExportModule(std::make_shared<SpecialExportRecords>());

  // Three built-ins and two added modules make five, and an empty name removes none of them.
  program.RemoveExportModule(QString());
  EXPECT_EQ(program.mExportModules.size(), 5u);
  // The name matches whatever its case and takes both QRXExportRecords objects, the built-in and
  // the added one, leaving 5 - 2 = 3. SpecialExportRecords stays because its own class name
  // differs, though it derives from the removed class.
  program.RemoveExportModule(QStringLiteral("qrxexportrecords"));
  EXPECT_EQ(classNames(program.mExportModules),
            (QStringList{"QRXExportTabuledText", "QRXExportTabuledTextColonnesListe", "SpecialExportRecords"}));
  program.DefinePrintModules();
  program.RemovePrintModule(QStringLiteral("QRXPRINTPAGE"));
  EXPECT_EQ(classNames(program.mPrintModules), QStringList{"QRXPrintAutomaticReport"});
  program.DefineImportModules();  // nothing registered by the import layer here
  program.RemoveImportModule(QStringLiteral("QRXImportTabuledText"));
  EXPECT_TRUE(program.mImportModules.empty());
}

TEST_F(AppTest, EveryModuleIsAskedEvenAfterATrueAnswer) {
  apptest::ScriptedApp program;
  auto first = std::make_shared<CountingPrint>();
  auto second = std::make_shared<CountingPrint>();
  // The true answer comes from the first module on purpose. A query that stopped there would leave
  // the second counter at 0, so joining the answers with a short-circuiting "or" that skips the
  // call would fail this test.
  first->answer = true;
  program.AddPrintModule(first);
  program.AddPrintModule(second);
  EXPECT_TRUE(program.CanPrintFromApplication());
  EXPECT_EQ(first->asked, 1);
  EXPECT_EQ(second->asked, 1);
}

TEST_F(AppTest, SearchExtensionsAndImportOptionsAreFoundByTableAndTag) {
  apptest::ScriptedApp program;
  auto search = std::make_shared<ArtistSearch>();
  program.AddSearchExtension(search);
  EXPECT_EQ(program.GetSearchExtensionsForTable(QStringLiteral("artist")), std::vector<QRXSearchExtensionPtr>{search});
  EXPECT_TRUE(program.GetSearchExtensionsForTable(QStringLiteral("album")).empty());

  // Two tags that differ only in case, to show that the lookup ignores case and that the option
  // added first wins.
  auto upper = std::make_shared<TaggedOption>(QStringLiteral("UPPER"));
  auto lower = std::make_shared<TaggedOption>(QStringLiteral("upper"));
  program.AddImportOption(upper);
  program.AddImportOption(lower);
  EXPECT_EQ(program.GetImportOptionByTag(QString()), nullptr);
  // Without a matching option the import gives an invalid variant, not an empty text.
  EXPECT_FALSE(program.ExecuteOptionImport(QString(), QStringLiteral("v")).isValid());
  EXPECT_EQ(upper->asked, 0);  // an empty tag asks no option
  EXPECT_EQ(program.GetImportOptionByTag(QStringLiteral("Upper")), upper);
  // The tag asked for is spelled exactly as that of the second option, yet the value carries the
  // prefix of the first: order of registration counts for more than an exact match.
  EXPECT_EQ(program.ExecuteOptionImport(QStringLiteral("upper"), QStringLiteral("v")).toString(), "UPPER:v");
  EXPECT_EQ(program.GetImportOptionByTag(QStringLiteral("none")), nullptr);
  EXPECT_FALSE(program.ExecuteOptionImport(QStringLiteral("none"), QStringLiteral("v")).isValid());
}

TEST_F(AppTest, ListsAndPageWindowsSeeTheRegistriesThroughTheirServices) {
  registerBuiltIns();
  apptest::ScriptedApp program;
  program.DefinePrintModules();
  program.DefineExportModules();
  auto& services = QRXDatabaseModule::pageWindowServices();
  // All three callbacks must be set before the lines below call them; the assertion ends the test
  // if one is not.
  ASSERT_TRUE(services.printModules && services.exportModules && services.importModules);
  // The vectors hold shared pointers, so equality means the service hands out the very same module
  // objects, not equal copies.
  EXPECT_EQ(services.printModules(), program.mPrintModules);
  EXPECT_EQ(services.exportModules().size(), 3u);
  // An import factory is registered, but DefineImportModules was not called, so the program has no
  // import module to show.
  EXPECT_TRUE(services.importModules().empty());
}

}  // namespace
