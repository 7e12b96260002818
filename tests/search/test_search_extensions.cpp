// Search extensions: the application's registry (an empty reference, the
// same object twice, two objects of one name), the base that applies
// nowhere, the values sorted, and the events a subclass leaves unanswered.
#include "ScriptedExtension.h"

#include "app/AppTestSupport.h"
#include "grid/CommonListBox.h"
#include "search/SearchComposition.h"

using namespace searchtest;
using qrxsearch::SearchRow;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(SearchExtensions, TheRegistryKeepsEachObjectOnceInRegistrationOrder) {
  apptest::ScriptedApp program;
  // first and twin agree in name and table, so only the identity of the object can tell them
  // apart. A registry that compared names would drop twin and leave two entries instead of three.
  auto first = std::make_shared<ScriptedExtension>();
  first->mDisplayName = q("Sold");
  first->table = q("album");
  auto twin = std::make_shared<ScriptedExtension>();
  twin->mDisplayName = q("Sold");
  twin->table = q("album");
  auto nowhere = std::make_shared<QRXSearchExtension>();  // the base: no table
  nowhere->mDisplayName = q("Base");

  // Five calls leave three entries: the null adds nothing, and the second call with first neither
  // adds an entry nor moves the one at index 0.
  program.AddSearchExtension(nullptr);
  program.AddSearchExtension(first);
  program.AddSearchExtension(nowhere);
  program.AddSearchExtension(first);
  program.AddSearchExtension(twin);
  ASSERT_EQ(program.mSearchExtensions.size(), 3u);
  EXPECT_EQ(program.mSearchExtensions[0], first);
  EXPECT_EQ(program.mSearchExtensions[1], nowhere);
  EXPECT_EQ(program.mSearchExtensions[2], twin);

  // Both objects of one name are offered, in order; the base never is.
  EXPECT_EQ(program.GetSearchExtensionsForTable(q("album")), (std::vector<QRXSearchExtensionPtr>{first, twin}));
  EXPECT_TRUE(program.GetSearchExtensionsForTable(q("artist")).empty());
  EXPECT_FALSE(nowhere->CanSearchIntoTable(q("album")));
  // An empty table name is no match for the base either, though it has no table of its own.
  EXPECT_FALSE(nowhere->CanSearchIntoTable(QString()));
}

TEST(SearchExtensions, ValuesComeBackSortedAndTheTestsAsAnswered) {
  ScriptedExtension extension;
  // The mixed case matters: by character code "C" would come before "a", so the expected a, b, C
  // holds only if the sort ignores case.
  extension.values = QStringList({q("b"), q("C"), q("a")});
  extension.tests = QStringList({q("is"), q("is not")});
  EXPECT_EQ(extension.GetPossibleValuesForSearch(q("x")), QStringList({q("a"), q("b"), q("C")}));
  EXPECT_EQ(extension.GetPossibleTestForSearch(), QStringList({q("is"), q("is not")}));
  extension.compose = [](const QString& value) { return q("1=") + value; };
  EXPECT_EQ(extension.GetSearchSQLString(q("1")), q("1=1"));
  // The log follows the order of the calls above, so reordering them breaks this line. Asking for
  // the tests leaves no entry in it.
  EXPECT_EQ(extension.asked, QStringList({q("values x"), q("compose 1")}));
}

TEST(SearchExtensions, UnansweredEventsGiveNoArrayAndTheEmptyText) {
  QRXSearchExtension base;
  // has_value() keeps "no answer" apart from an answered but empty list, which would also look
  // empty to a size check.
  EXPECT_FALSE(base.GetPossibleTestForSearch().has_value());
  EXPECT_FALSE(base.GetPossibleValuesForSearch(q("a")).has_value());
  EXPECT_TRUE(base.GetSearchSQLString(q("a")).isEmpty());
  EXPECT_TRUE(base.mCCQRXList.isNull());
  EXPECT_FALSE(base.mCanSearchIntoApplication);
  // Unlike the extension in the sorting test, this one never has its values set, and that alone
  // makes it give no array.
  ScriptedExtension silent;  // answers no array either
  EXPECT_FALSE(silent.GetPossibleValuesForSearch(q("a")).has_value());
}

TEST(SearchExtensions, RowTagsHoldTheFieldOrTheExtension) {
  auto extension = std::make_shared<ScriptedExtension>();
  CommonListBox grid;
  grid.setColumnCount(4);
  grid.AddRow({q("And"), q("Sold"), q("is"), q("3")});
  grid.setRowTag(0, qrxsearch::rowTag(QRXSearchExtensionPtr(extension)));
  grid.AddRow({q(""), q("x.y"), q(""), q("")});
  // A tag of a foreign type, here a plain string, costs the row only its tag: searchRows still
  // returns the row, with both pointers null, so its indexes keep matching the grid's.
  grid.setRowTag(1, QVariant(q("not a tag")));
  const std::vector<SearchRow> rows = qrxsearch::searchRows(grid);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].tagExtension, extension);
  EXPECT_EQ(rows[0].tagField, nullptr);
  EXPECT_EQ(rows[0].value, q("3"));
  EXPECT_EQ(rows[1].tagExtension, nullptr);
  EXPECT_EQ(rows[1].tagField, nullptr);
}

}  // namespace
