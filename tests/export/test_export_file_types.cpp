// The text file types of the exports: their descriptions as built once at
// start, the dialog filters, and the separator a chosen file's type gives.
#include "ExportTestSupport.h"

namespace {

using exporttest::q;

// Types are compared by address elsewhere in these tests, so a second call must return the same
// object and not an equal copy.
TEST(ExportFileTypes, AreBuiltOnceAsDescribedAndAnswerTheSameObjects) {
  // Each test makes this call itself, so it can run alone or in any order.
  FileTypesExportText::_Initialize();
  const ExportFileType& tsv = FileTypesExportText::TextTabSeparatedValues();
  const ExportFileType& plain = FileTypesExportText::TextPlain();
  const ExportFileType& csv = FileTypesExportText::TextCommaSeparatedValues();
  EXPECT_EQ(&tsv, &FileTypesExportText::TextTabSeparatedValues());
  EXPECT_EQ(&csv, &FileTypesExportText::TextCommaSeparatedValues());

  // Holds only what differs between the types; the values they share are written out in the loop.
  struct Expected {
    const ExportFileType* type;
    const char *name, *displayName, *extensions, *creator, *uti;
  };
  // The first type parts its extensions with a comma, the second with semicolons, and the filters
  // below show both split. Plain text lists .txt last, yet its filter begins with it.
  const Expected expected[] = {
      {&tsv, "text/tab-separated-values", "Tab-separated text", ".tsv,.txt", "XCEL", ""},
      {&plain, "text/plain", "Plain text",
       ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "????", "public.text"},
      {&csv, "text/comma-separated-values", "Semicolon-separated text", ".csv", "XCEL", ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.type->name, q(e.name));
    EXPECT_EQ(e.type->displayName, q(e.displayName));
    EXPECT_EQ(e.type->extensions, q(e.extensions));
    EXPECT_EQ(e.type->macType, q("TEXT"));
    EXPECT_EQ(e.type->macCreator, q(e.creator));
    EXPECT_TRUE(e.type->mimeType.isEmpty());
    EXPECT_TRUE(e.type->imported);
    EXPECT_TRUE(e.type->conformsTo.isEmpty());
    EXPECT_EQ(e.type->uniformTypeIdentifier, q(e.uti));
  }
  EXPECT_EQ(csv.extensionList(), QStringList{".csv"});

  FileTypesExportText::_Initialize();  // a second call adds nothing
  // Fatal, since the indexing that follows needs three entries. The order matters too: both of the
  // first two types hold .txt, and a lookup by file name answers the earlier one.
  ASSERT_EQ(FileTypesExportText::AllFileTypes().size(), 3u);
  EXPECT_EQ(FileTypesExportText::AllFileTypes()[0], &tsv);
  EXPECT_EQ(FileTypesExportText::AllFileTypes()[2], &csv);
  // Each name is followed by a semicolon, the last one included.
  EXPECT_EQ(FileTypesExportText::All(), q("text/tab-separated-values;text/plain;text/comma-separated-values;"));
  // The dialogs offer the types by the names a user reads, never as MIME
  // strings, each with the extension a name without one is given first.
  EXPECT_EQ(FileTypesExportText::NameFilters(),
            (QStringList{q("Tab-separated text (*.tsv *.txt)"),
                         q("Plain text (*.txt *.asc *.ascii *.bas *.c *.class *.cp *.cpp *.h *.hp *.hpp *.i3 *.java "
                           "*.m2 *.m3 *.mak *.text)"),
                         q("Semicolon-separated text (*.csv)")}));
}

// Lookup ignores case and goes by the last extension only: "a.csv.bak" is judged by .bak, which no
// type holds, so its type is null and its separator falls back to Tab.
TEST(ExportFileTypes, TheChosenFilesTypeGivesTheSeparator) {
  FileTypesExportText::_Initialize();
  const struct {
    const char* path;
    const ExportFileType* type;
    const char* separator;
  } cases[] = {
      {"/tmp/a.csv", &FileTypesExportText::TextCommaSeparatedValues(), ";"},
      {"/tmp/A.CSV", &FileTypesExportText::TextCommaSeparatedValues(), ";"},
      {"/tmp/a.txt", &FileTypesExportText::TextTabSeparatedValues(), "\t"},  // the first type holding .txt
      {"/tmp/a.tsv", &FileTypesExportText::TextTabSeparatedValues(), "\t"},
      {"/tmp/a.java", &FileTypesExportText::TextPlain(), "\t"},
      {"/tmp/Export album 2024-03-15 103000", nullptr, "\t"},
      {"/tmp/a.csv.bak", nullptr, "\t"},
  };
  // Type and separator are asked for separately from the same path, so the two answers are checked
  // to agree, also where there is no type.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileTypesExportText::TypeOfFile(q(c.path)), c.type);
    EXPECT_EQ(FileTypesExportText::SeparatorForFile(q(c.path)), q(c.separator));
  }
}

}  // namespace
